/*
 * Converts text between UTF-8, UTF-16 and UTF-32 one code point at a time. A decoder reads a code
 * point and moves the index on, and an appender writes it in the target form; UTF-32 needs only
 * one of the two steps. Both sides turn bad values into U+FFFD. The validity checks walk the input
 * without building output.
 */
#include "platform/base/utf.h"

namespace vesk {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; advances i past what was consumed. An
// invalid sequence consumes one byte and yields U+FFFD.
char32_t DecodeUtf8(std::string_view s, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int need;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; return kReplacement; }
    for (int k = 1; k <= need; ++k) {
        // A sequence cut off by the end gives up its first byte only, so a final E2 82 yields two
        // replacements.
        if (i + k >= s.size()) { ++i; return kReplacement; }
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // min catches overlong forms: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to the
    // surrogate 0xD800 and is refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
    i += need + 1;
    return cp;
}

char32_t DecodeUtf16(std::u16string_view s, std::size_t& i)
{
    const char16_t u = s[i++];
    if (u < 0xD800 || u > 0xDFFF) return u;
    if (u >= 0xDC00) return kReplacement;               // lone trail surrogate
    if (i >= s.size()) return kReplacement;              // lead at the end
    const char16_t t = s[i];
    // The second unit is not consumed, so D800 0041 yields U+FFFD and then the letter A.
    if (t < 0xDC00 || t > 0xDFFF) return kReplacement;   // lead without trail
    ++i;
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(t) - 0xDC00);
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // The decoders never return such a value; this check is for UTF-32 input, which arrives
    // unchecked.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Example: 0x1F600 becomes 0xF600; its top bits 0x3D give D83D and its low ten bits 0x200
        // give DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: a UTF-8 sequence never has fewer bytes than its UTF-16 form has units,
    // and a bad byte becomes one unit.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) { out += static_cast<char16_t>(b); ++i; continue; }
        AppendUtf16(out, DecodeUtf8(utf8, i));
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    // A lower bound only: one unit can need three bytes, so the string may still grow.
    out.reserve(utf16.size());
    std::size_t i = 0;
    while (i < utf16.size()) {
        if (utf16[i] < 0x80) { out += static_cast<char>(utf16[i++]); continue; }
        AppendUtf8(out, DecodeUtf16(utf16, i));
    }
    return out;
}

std::u32string Utf16ToUtf32(std::u16string_view utf16)
{
    std::u32string out;
    out.reserve(utf16.size());
    std::size_t i = 0;
    while (i < utf16.size()) out += DecodeUtf16(utf16, i);
    return out;
}

std::u16string Utf32ToUtf16(std::u32string_view utf32)
{
    std::u16string out;
    out.reserve(utf32.size());
    for (char32_t cp : utf32) AppendUtf16(out, cp);
    return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) out += DecodeUtf8(utf8, i);
    return out;
}

std::string Utf32ToUtf8(std::u32string_view utf32)
{
    std::string out;
    out.reserve(utf32.size());
    for (char32_t cp : utf32) AppendUtf8(out, cp);
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) { ++i; continue; }
        const std::size_t before = i;
        const char32_t cp = DecodeUtf8(bytes, i);
        // A genuine U+FFFD is three bytes long; a replacement consumed one.
        if (cp == kReplacement && i - before == 1) return false;
    }
    return true;
}

bool IsValidUtf16(std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A lead must have a trail right after it; the extra step then passes over that trail,
            // which would otherwise be reported as unpaired.
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::size_t StrLen16(const char16_t* s)
{
    // A null pointer counts as an empty string.
    if (!s) return 0;
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace vesk
