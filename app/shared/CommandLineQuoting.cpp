/*
 * Quotes one argument, holding back each run of backslashes until the next character shows whether
 * it needs doubling.
 */
#include "app/shared/CommandLineQuoting.h"

std::u16string QuotedCommandLineArgument(const std::u16string& text)
{
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3.
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    return out + u"\"";
}
