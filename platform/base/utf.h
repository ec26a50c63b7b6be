// Conversions between UTF-8, UTF-16 and UTF-32.
//
// Every conversion accepts any input: an invalid sequence (a bad byte, a
// truncated sequence, an overlong form, a lone surrogate) becomes U+FFFD, one
// replacement per offending unit, and conversion goes on. Nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u32string Utf16ToUtf32(std::u16string_view utf16);
std::u16string Utf32ToUtf16(std::u32string_view utf32);
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view utf32);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when the units contain no unpaired surrogate.
bool IsValidUtf16(std::u16string_view units);

// Length of a NUL-terminated UTF-16 string.
std::size_t StrLen16(const char16_t* s);

} // namespace vesk
