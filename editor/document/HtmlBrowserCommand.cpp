#include "editor/document/HtmlBrowserCommand.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"

std::u16string BrowserProgramName(const std::u16string& browserPath)
{
    const std::size_t cut = browserPath.find_last_of(u"/\\");
    return cut == std::u16string::npos ? browserPath : browserPath.substr(cut + 1);
}

std::u16string BrowserPageArgument(const std::u16string& page)
{
    if (page.find_first_of(u" \t\r\n\"") == std::u16string::npos) return page;
    // The program's start-up splits the line: within quotes, a quote and
    // the backslashes right before it are escaped.
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : page) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    return out + u"\"";
}

std::u16string BrowserCommandLine(const std::u16string& browserPath, const std::u16string& page)
{
    return BrowserProgramName(browserPath) + u" " + BrowserPageArgument(page);
}

bool CanRunBrowser(const CString& browserPath, const CString& documentPath)
{
    if (browserPath.IsEmpty() || documentPath.IsEmpty()) return false;
    return ::GetFileAttributes(browserPath) != INVALID_FILE_ATTRIBUTES;
}
