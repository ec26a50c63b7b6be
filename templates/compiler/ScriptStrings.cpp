/*
 * Turns UTF-16 text into the inside of a double-quoted script literal, character by character, and
 * leaves the surrounding quotes to the caller. The two functions share no state and differ in how
 * they treat control characters.
 */
#include "templates/compiler/ScriptStrings.h"

#include <cstdio>

std::u16string ScriptStringText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (const char16_t c : text) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        case 0x2028: out += u"\\u2028"; break;
        case 0x2029: out += u"\\u2029"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                // 0x01 becomes \x01. Two hex digits are written even for small values, so a digit
                // that follows in the text is not read as part of the escape.
                std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
                for (const char* b = buffer; *b; ++b) out += static_cast<char16_t>(*b);
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::u16string EscapedTemplateText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (const char16_t c : text) {
        if (c == u'\\') out += u"\\\\";
        else if (c == u'"') out += u"\\\"";
        else if (c == u'\r') out += u"\\r";
        else if (c == 0x2028) out += u"\\u2028";
        else if (c == 0x2029) out += u"\\u2029";
        else out += c;
    }
    return out;
}
