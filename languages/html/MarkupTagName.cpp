/*
 * Reads a tag's name in one pass from the character after '<', which selects the set of characters
 * that may follow. The index and the name are shared with the take lambda, so each branch
 * continues where the last character was added.
 */
#include "languages/html/MarkupTagName.h"

#include <cwctype>

namespace {

bool IsAlnum(char16_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

} // namespace

std::u16string MarkupTagName(const std::u16string& t)
{
    if (t.empty() || t[0] != u'<') return {};
    std::u16string name;
    size_t i = 1;
    auto take = [&](auto accepts) {
        while (i < t.size() && accepts(t[i])) name += t[i++];
    };
    if (i < t.size() && t[i] == u'%') {
        name += t[i++];
        take([](char16_t c) { return c == u'=' || c == u'?' || c == u'@'; });
    } else if (i < t.size() && t[i] == u'?') {
        name += t[i++];
        take([](char16_t c) { return IsAlnum(c); });
    } else if (i < t.size() && t[i] == u'!') {
        name += t[i++];
        take([](char16_t c) { return IsAlnum(c) || c == u'!' || c == u'-'; });
    } else {
        // The slash stays in the name: "</a:b>" gives "/a:b", and a lone "<" gives an empty name.
        if (i < t.size() && t[i] == u'/') name += t[i++];
        take([](char16_t c) {
            return IsAlnum(c) || c == u'-' || c == u'.' || c == u':' || c == u';' || c == u'_';
        });
    }
    return name;
}
