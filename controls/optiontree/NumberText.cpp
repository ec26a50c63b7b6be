/*
 * Converts between numbers and the text shown in the editing windows. Reading goes through UTF-8,
 * trims blanks, checks the shape and only then converts; the whole-number reader builds on the
 * same path. Failed reads leave 0 in the result.
 */
#include "controls/optiontree/NumberText.h"

#include "platform/base/utf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace optiontree {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number's shape: -?digits[.digits][e[+-]digits], at least one digit
// before the exponent.
bool IsDecimalNumber(const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point count together, so ".5" and "5." pass but "." and "-" do
    // not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Leftover characters reject the text, as in "12a".
    return i == s.size();
}

} // namespace

bool ReadNumberText(const CString& text, double& value)
{
    value = 0;
    std::string s = vesk::Utf16ToUtf8(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    s = s.substr(begin, end - begin);
    if (!IsDecimalNumber(s)) return false;
    // The shape is checked first because strtod alone would also take "inf", "nan", hexadecimal
    // and a number followed by other text.
    const double read = std::strtod(s.c_str(), nullptr);
    // An exponent too large for a double, as in "1e999", reads as infinity.
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

bool ReadWholeNumberText(const CString& text, long long low, long long high, long long& value)
{
    value = 0;
    double read = 0;
    if (!ReadNumberText(text, read)) return false;
    // Truncated before the range check, so "-0.5" becomes 0 and fits a range that starts at 0.
    read = std::trunc(read);
    if (read < static_cast<double>(low) || read > static_cast<double>(high)) return false;
    value = static_cast<long long>(read);
    return true;
}

namespace {
// Kept per type so that a float is written with its own shortest digits: 0.1f gives "0.1", not the
// longer digits of its double value.
template <typename T>
CString Write(T value)
{
    if (value == 0) value = 0; // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return CString(vesk::Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer))).c_str());
}
} // namespace

CString WriteNumberText(double value)
{
    return Write(value);
}

CString WriteNumberText(float value)
{
    return Write(value);
}

} // namespace optiontree
