// The program's printf dialect over UTF-16, as the Windows C runtime and
// user32 format wide text, plus the message-insert (%1 %2!d!) and time
// (strftime) formatters built on it.
//
// In these wide functions %s and %c take WIDE arguments (const char16_t*,
// char16_t promoted to int); %S and %C take narrow ones (char*, in the
// process code page); %hs/%hc are always narrow, %ls/%ws/%lc/%wc always wide.
// Integer sizes follow the 64-bit Windows model: no size and `l` read 32 bits
// (LONG and DWORD are 32-bit; a `long` argument is read as its low 32 bits),
// `ll`, `I64` and `q` read 64, `I`, `z`, `t` and `j` read a pointer-sized
// value, `I32` reads 32. %p prints a pointer as 16 uppercase hex digits.
// Floating point follows the modern C runtime: two-digit exponents
// ("1.000000e+00"), "inf" and "nan"; `L` reads a double, as long double is
// double in the Windows model. The '0' flag pads strings and characters
// too. A NULL string argument prints "(null)"; an unknown conversion
// character is copied as it stands.
// %n is refused: the whole call fails (errno EINVAL) rather than write
// through a pointer taken from the argument list.
//
// Arguments that have a GetString() member returning const char16_t* (the
// framework string class) are passed as that pointer, so the idiom
// Format(u"%s", str) works without a cast.
#pragma once

#include "platform/base/windef.h"

#include <concepts>
#include <cstdarg>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>

namespace vesk {

// The whole output of a format, or an empty string when the format is
// refused (NULL format, %n); errno is EINVAL then.
std::u16string FormatV(const char16_t* format, va_list args);
// As FormatV; returns false for a refused format.
bool TryFormatV(std::u16string& out, const char16_t* format, va_list args);

// Narrow text in the process code page to UTF-16. Until the code-page
// services exist the process code page is UTF-8 (the test locale's).
std::u16string AnsiToWide(std::string_view narrow);

// Message inserts as FormatMessage expands them from a string: %1..%99 with
// an optional !printf-format! (default !s!), %0 ends the text, %n is "\r\n",
// %r CR, %t tab, "% " space, %. %! %% the character itself. Each insert
// argument is one pointer-sized slot, as Windows reads them; a '*' width in
// an insert format is not taken from the next insert. Returns false
// (ERROR_INVALID_PARAMETER) when an insert refers past `count` arguments.
bool FormatMessageInserts(std::u16string& out, const char16_t* format,
                          const DWORD_PTR* args, std::size_t count);
// The same, reading the arguments from a va_list: every argument the format
// refers to (up to its highest insert number) must be present.
bool FormatMessageInsertsV(std::u16string& out, const char16_t* format, va_list args);

// strftime with the Windows C runtime's conversions ('#' flag: %#c and %#x
// long date forms, %#d etc. without leading zeros) and its "C" locale
// formats: %c "%m/%d/%y %H:%M:%S", %#c "%A, %B %d, %Y %H:%M:%S",
// %x "%m/%d/%y", %#x "%A, %B %d, %Y", %X "%H:%M:%S". Returns false for an
// unknown conversion (the output is then empty).
bool FormatTime(std::u16string& out, const char16_t* format, const std::tm& tm);

namespace detail {
template <typename T>
decltype(auto) PassFormatArg(const T& value)
{
    if constexpr (requires { { value.GetString() } -> std::convertible_to<const char16_t*>; }) {
        return static_cast<const char16_t*>(value.GetString());
    } else {
        // Other objects would reach the argument list as garbage.
        static_assert(std::is_trivially_copyable_v<T>, "pass text to a format as a character pointer");
        return (value);
    }
}
std::u16string FormatArgs(const char16_t* format, ...);
int wsprintfArgs(LPWSTR buffer, LPCWSTR format, ...);
int swprintfArgs(LPWSTR buffer, std::size_t count, LPCWSTR format, ...);
int snwprintfArgs(LPWSTR buffer, std::size_t count, LPCWSTR format, ...);
} // namespace detail

// FormatV over an argument list.
template <typename... Args>
std::u16string Format(const char16_t* format, Args... args)
{
    return detail::FormatArgs(format, detail::PassFormatArg(args)...);
}

} // namespace vesk

// user32's formatter: at most 1024 characters including the terminating NUL
// are written; returns the number stored without the NUL, or -1 for a
// refused format (the buffer then holds an empty string).
int wvsprintf(LPWSTR buffer, LPCWSTR format, va_list args);
template <typename... Args>
int wsprintf(LPWSTR buffer, LPCWSTR format, Args... args)
{
    return vesk::detail::wsprintfArgs(buffer, format, vesk::detail::PassFormatArg(args)...);
}

// The standard counted form: writes at most `count` characters including a
// terminating NUL, always terminated when count > 0. Returns the length, or
// -1 when the text did not fit (it is then cut to count - 1 characters) or
// the call is invalid (NULL buffer, count 0, refused format).
int vswprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, va_list args);
template <typename... Args>
int swprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, Args... args)
{
    return vesk::detail::swprintfArgs(buffer, count, format, vesk::detail::PassFormatArg(args)...);
}

// The older counted form: writes at most `count` characters; the NUL is
// added only when there is room for it. Returns the length when it fits
// (count when it fits exactly, unterminated), -1 when it was cut to
// `count` characters. A NULL buffer with count 0 returns the length needed.
int _vsnwprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, va_list args);
template <typename... Args>
int _snwprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, Args... args)
{
    return vesk::detail::snwprintfArgs(buffer, count, format, vesk::detail::PassFormatArg(args)...);
}
