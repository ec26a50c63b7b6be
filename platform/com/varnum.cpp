// Numbers between variant types: exact integer, currency and decimal
// arithmetic, parsing and formatting of numeric text.
#include "platform/com/varnum.h"

#include "platform/com/comutil.h"

#include "platform/base/locale.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vesk::com {

namespace {

using u128 = unsigned __int128;
// Largest coefficient of a DECIMAL, which spreads 96 bits over Hi32 and Lo64:
// 79228162514264337593543950335, a number of 29 digits.
const u128 kDecimalMax = (static_cast<u128>(1) << 96) - 1;

// Exact for n up to 38; 10^39 no longer fits in 128 bits, so callers must keep n below that.
u128 Pow10(int n)
{
    u128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Divides by 10^digits, rounding half to even.
u128 DivRoundEven(u128 value, int digits)
{
    if (digits <= 0) return value;
    // The largest 128-bit value is about 3.4 * 10^38, less than half of 10^39, so dividing by
    // 10^39 or more rounds to zero. The test also keeps Pow10 within its range.
    if (digits > 38) return 0;
    const u128 p = Pow10(digits);
    u128 q = value / p;
    const u128 rem = value % p;
    const u128 half = p / 2;
    // A tie goes up only when the quotient is odd: 25 over one digit gives 2, 35 gives 4.
    if (rem > half || (rem == half && (q & 1))) ++q;
    return q;
}

// Reduces a decimal to fit 96 bits and 28 places, then trims trailing zeros
// of the fraction. False when the integer part does not fit.
bool NormalizeDecimal(Number& n)
{
    // Each pass gives up one fraction digit. Once no fraction digit is left and the coefficient is
    // still too large, the number cannot be held; n may already have been changed when false is
    // returned.
    while (n.scale > 28 || n.mag > kDecimalMax) {
        if (n.scale <= 0) return false;
        n.mag = DivRoundEven(n.mag, 1);
        --n.scale;
    }
    if (n.scale < 0) {
        // A negative scale stands for trailing integer zeros, which are written out into the
        // coefficient because DECIMAL has no negative scale. Testing against a tenth of the limit
        // first keeps the product within 96 bits.
        for (; n.scale < 0; ++n.scale) {
            if (n.mag > kDecimalMax / 10) return false;
            n.mag *= 10;
        }
    }
    // A negative value that rounded away to nothing must not keep its sign.
    if (n.mag == 0) n.negative = false;
    return true;
}

// Builds a decimal from digit text and a power of ten, rounding digits beyond
// what the type holds. Large 10^-k with many digits first drop to 38 digits.
bool DecimalFromDigits(const std::string& digits, int exp10, bool negative, Number& out)
{
    out = Number{};
    out.kind = Number::Decimal;
    out.negative = negative;
    std::string d = digits;
    // Keep at most 38 significant digits in the 128-bit accumulator.
    if (d.size() > 38) {
        // Every digit cut from the end makes the kept number ten times smaller, so the exponent
        // grows by the same count.
        const int drop = static_cast<int>(d.size()) - 38;
        // Round half to even on the dropped tail.
        const char first = d[38];
        bool beyond = false;
        for (std::size_t i = 39; i < d.size(); ++i) beyond |= d[i] != '0';
        d.resize(38);
        exp10 += drop;
        // The first dropped digit decides, except for an exact tie: a 5 followed only by zeros
        // rounds up only if the last kept digit is odd.
        bool up = first > '5' || (first == '5' && (beyond || ((d.back() - '0') & 1)));
        u128 m = 0;
        for (char c : d) m = m * 10 + static_cast<unsigned>(c - '0');
        // Even 38 nines plus one is just 10^38, which still fits in the accumulator.
        if (up) ++m;
        out.mag = m;
    } else {
        u128 m = 0;
        for (char c : d) m = m * 10 + static_cast<unsigned>(c - '0');
        out.mag = m;
    }
    out.scale = -exp10;
    // The coefficient is at most 10^38, so with 67 or more places the value is no larger than
    // 10^-29 and rounds to zero at 28 places. Settling it here also spares NormalizeDecimal a long
    // loop for exponents such as -100000.
    if (out.scale > 28 + 38) {
        out.mag = 0;
        out.scale = 0;
    }
    return NormalizeDecimal(out);
}

// "%.*e" of a double: significant digits and the decimal exponent of the first.
void RealDigits(double value, int digits, std::string& mantissa, int& exponent)
{
    char buf[64];
    // The precision counts digits after the point, hence digits - 1. For 1234.5 and 15 digits the
    // text is 1.23450000000000e+03, which ends as mantissa "12345" and exponent 3. The sign is
    // dropped, and callers must deal with infinities and NaN beforehand.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    mantissa.clear();
    const char* p = buf;
    // Keeping digits only also skips the decimal mark, whichever one the C locale prints.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
}

// Widens char by char, which is correct only for ASCII text such as the digits, signs and
// exponents built here.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0 || c == 0x3000; }

// Uses just the first character of the locale's text, and the fallback when that text is empty.
char16_t LocaleChar(LCID lcid, LCTYPE type, char16_t fallback)
{
    const std::u16string& text = CachedLocaleInfo(lcid, type);
    return text.empty() ? fallback : text[0];
}

// Writes the coefficient with '.' as the mark whatever the locale, because ToReal parses this text
// again and FormatNumber puts in the local separator itself.
std::string DecimalText(u128 mag, int scale, bool negative)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    } while (mag);
    if (scale > 0) {
        while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
        // The padding above guarantees a digit before the point: 5 with scale 2 becomes "005" and
        // then "0.05". Trailing fraction zeros are cut next, so 1500 with scale 3 ends as "1.5".
        digits.insert(digits.end() - scale, '.');
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    // Zero is written without a sign even if the flag is set.
    if (negative && digits != "0") digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace

char16_t DecimalSeparator(LCID lcid) { return LocaleChar(lcid, LOCALE_SDECIMAL, u'.'); }
char16_t ThousandSeparator(LCID lcid) { return LocaleChar(lcid, LOCALE_STHOUSAND, u','); }

// Joins the two parts into one 96-bit coefficient; the value is mag / 10^scale, with the sign kept
// apart.
Number Number::FromDecimal(const DECIMAL& d)
{
    Number n;
    n.kind = Decimal;
    n.mag = (static_cast<u128>(d.Hi32) << 64) | d.Lo64;
    n.scale = d.scale;
    n.negative = (d.sign & DECIMAL_NEG) != 0;
    return n;
}

double Number::ToReal() const
{
    switch (kind) {
    case Int: return static_cast<double>(i);
    case UInt: return static_cast<double>(u);
    case Real: return r;
    case Currency: return static_cast<double>(static_cast<long double>(i) / 10000.0L);
    case Decimal: {
        // Going through text lets from_chars round once to the nearest double. Converting mag and
        // then dividing by a power of ten could round twice.
        const std::string text = DecimalText(mag, scale, negative);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    }
    }
    return 0;
}

// Currency keeps its amount times 10000 in i, so it can share the integer test; for a decimal the
// coefficient alone decides, whatever its scale or sign.
bool Number::IsZero() const
{
    switch (kind) {
    case Int: case Currency: return i == 0;
    case UInt: return u == 0;
    case Real: return r == 0;
    case Decimal: return mag == 0;
    }
    return true;
}

// Matches the whole tag, so strings, VT_NULL, objects, arrays and by-reference values return false
// with out untouched; the caller has to dereference or parse first.
bool NumberFromVariant(const VARIANT& v, Number& out)
{
    switch (v.vt) {
    case VT_EMPTY: out = Number::FromInt(0); return true;
    case VT_I1: out = Number::FromInt(v.cVal); return true;
    case VT_UI1: out = Number::FromInt(v.bVal); return true;
    case VT_I2: out = Number::FromInt(v.iVal); return true;
    case VT_UI2: out = Number::FromInt(v.uiVal); return true;
    case VT_I4: out = Number::FromInt(v.lVal); return true;
    case VT_UI4: out = Number::FromInt(v.ulVal); return true;
    case VT_INT: out = Number::FromInt(v.intVal); return true;
    case VT_UINT: out = Number::FromInt(v.uintVal); return true;
    case VT_I8: out = Number::FromInt(v.llVal); return true;
    // The one integer type here whose values may exceed the signed 64-bit range, so it stays
    // unsigned.
    case VT_UI8: out = Number::FromUInt(v.ullVal); return true;
    // True is -1 in a VARIANT, and any nonzero boolVal counts as true.
    case VT_BOOL: out = Number::FromInt(v.boolVal ? -1 : 0); return true;
    case VT_R4: out = Number::FromReal(v.fltVal); return true;
    case VT_R8: out = Number::FromReal(v.dblVal); return true;
    case VT_DATE: out = Number::FromReal(v.date); return true;
    case VT_CY: out = Number::FromCy(v.cyVal.int64); return true;
    case VT_DECIMAL: out = Number::FromDecimal(v.decVal); return true;
    default: return false;
    }
}

// Rounds to a whole number and then checks it against lo and hi; out is written only on success.
// The 128-bit intermediate holds both signed and unsigned 64-bit input, so one comparison at the
// end serves every kind but Real.
HRESULT ToSigned(const Number& n, long long lo, long long hi, long long& out)
{
    __int128 v = 0;
    switch (n.kind) {
    case Number::Int: v = n.i; break;
    case Number::UInt: v = n.u; break;
    case Number::Real: {
        if (std::isnan(n.r)) return DISP_E_OVERFLOW;
        // In the default rounding mode ties go to the even number, matching DivRoundEven: 2.5
        // gives 2 and 3.5 gives 4. Infinities pass through and fail the range test below.
        const long double r = std::nearbyint(static_cast<long double>(n.r));
        if (r < static_cast<long double>(lo) || r > static_cast<long double>(hi)) return DISP_E_OVERFLOW;
        out = static_cast<long long>(r);
        return S_OK;
    }
    case Number::Currency: {
        const bool neg = n.i < 0;
        // Widened before negating, since the smallest 64-bit value has no positive counterpart in
        // 64 bits. An amount of -2.5 is stored as -25000; its magnitude rounds to 2 and the result
        // is -2.
        const u128 m = neg ? static_cast<u128>(-static_cast<__int128>(n.i)) : static_cast<u128>(n.i);
        const u128 q = DivRoundEven(m, 4);
        v = neg ? -static_cast<__int128>(q) : static_cast<__int128>(q);
        break;
    }
    case Number::Decimal: {
        const u128 q = DivRoundEven(n.mag, n.scale);
        // Magnitudes up to 2^63 are let through because the negative limit needs that one;
        // anything larger is refused before the cast to a signed type.
        if (q > static_cast<u128>(std::numeric_limits<long long>::max()) + 1) return DISP_E_OVERFLOW;
        v = n.negative ? -static_cast<__int128>(q) : static_cast<__int128>(q);
        break;
    }
    }
    if (v < lo || v > hi) return DISP_E_OVERFLOW;
    out = static_cast<long long>(v);
    return S_OK;
}

// UInt, Real and Decimal are handled here because they can exceed the signed 64-bit maximum and
// still fit hi. Int and Currency cannot, so they go through ToSigned at its full range.
HRESULT ToUnsigned(const Number& n, unsigned long long hi, unsigned long long& out)
{
    if (n.kind == Number::UInt) {
        if (n.u > hi) return DISP_E_OVERFLOW;
        out = n.u;
        return S_OK;
    }
    if (n.kind == Number::Real) {
        if (std::isnan(n.r)) return DISP_E_OVERFLOW;
        const long double r = std::nearbyint(static_cast<long double>(n.r));
        // The test follows the rounding, so -0.4 becomes negative zero, which is not below 0, and
        // is accepted as 0.
        if (r < 0 || r > static_cast<long double>(hi)) return DISP_E_OVERFLOW;
        out = static_cast<unsigned long long>(r);
        return S_OK;
    }
    if (n.kind == Number::Decimal) {
        const u128 q = DivRoundEven(n.mag, n.scale);
        // Likewise a negative decimal is refused only if something is left after rounding.
        if (q != 0 && n.negative) return DISP_E_OVERFLOW;
        if (q > hi) return DISP_E_OVERFLOW;
        out = static_cast<unsigned long long>(q);
        return S_OK;
    }
    long long s;
    const HRESULT hr = ToSigned(n, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), s);
    if (FAILED(hr)) return hr;
    if (s < 0 || static_cast<unsigned long long>(s) > hi) return DISP_E_OVERFLOW;
    out = static_cast<unsigned long long>(s);
    return S_OK;
}

HRESULT ToR4(const Number& n, float& out)
{
    const double r = n.ToReal();
    // Only finite values can overflow; infinities and NaN are passed on as they are.
    if (std::isfinite(r) && std::fabs(r) > FLT_MAX) return DISP_E_OVERFLOW;
    out = static_cast<float>(r);
    return S_OK;
}

// The result is the amount times 10000, the fixed scale of currency: 1.25 becomes 12500.
HRESULT ToCurrency(const Number& n, long long& out)
{
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    switch (n.kind) {
    case Number::Currency: out = n.i; return S_OK;
    case Number::Int:
        // Checked before multiplying, since signed overflow would be undefined. The largest whole
        // amount accepted is 922337203685477.
        if (n.i > kMax / 10000 || n.i < kMin / 10000) return DISP_E_OVERFLOW;
        out = n.i * 10000;
        return S_OK;
    case Number::UInt:
        if (n.u > static_cast<unsigned long long>(kMax / 10000)) return DISP_E_OVERFLOW;
        out = static_cast<long long>(n.u) * 10000;
        return S_OK;
    case Number::Real: {
        if (std::isnan(n.r)) return DISP_E_OVERFLOW;
        // Scaling comes before rounding so that four decimal places survive.
        const long double r = std::nearbyint(static_cast<long double>(n.r) * 10000.0L);
        if (r < static_cast<long double>(kMin) || r > static_cast<long double>(kMax)) return DISP_E_OVERFLOW;
        out = static_cast<long long>(r);
        return S_OK;
    }
    case Number::Decimal: {
        u128 m = n.mag;
        // Surplus places are rounded off in a single step. 1.23455 has mag 123455 and scale 5;
        // dropping one digit leaves a tie after the odd 12345, so the result is 12346, or 1.2346.
        if (n.scale > 4) m = DivRoundEven(m, n.scale - 4);
        else
            for (int s = n.scale; s < 4; ++s) {
                // Stops as soon as the amount is out of range, which also keeps the multiplication
                // from running past 128 bits.
                if (m > static_cast<u128>(kMax)) return DISP_E_OVERFLOW;
                m *= 10;
            }
        // The negative side reaches one further than the positive, down to -2^63.
        if (m > static_cast<u128>(kMax) + (n.negative ? 1 : 0)) return DISP_E_OVERFLOW;
        out = n.negative ? static_cast<long long>(-static_cast<__int128>(m)) : static_cast<long long>(m);
        return S_OK;
    }
    }
    return DISP_E_OVERFLOW;
}

HRESULT ToDecimal(const Number& n, DECIMAL& out)
{
    Number d;
    switch (n.kind) {
    case Number::Decimal: d = n; break;
    case Number::Int:
        d.kind = Number::Decimal;
        d.negative = n.i < 0;
        // Negating in 128 bits keeps the smallest 64-bit value representable.
        d.mag = d.negative ? static_cast<u128>(-static_cast<__int128>(n.i)) : static_cast<u128>(n.i);
        break;
    case Number::UInt: d.kind = Number::Decimal; d.mag = n.u; break;
    case Number::Currency:
        d.kind = Number::Decimal;
        d.negative = n.i < 0;
        d.mag = d.negative ? static_cast<u128>(-static_cast<__int128>(n.i)) : static_cast<u128>(n.i);
        d.scale = 4;
        if (!NormalizeDecimal(d)) return DISP_E_OVERFLOW;
        break;
    case Number::Real: {
        // The bound is 2^96 as a double, just above the largest DECIMAL. NaN and infinities are
        // stopped here as well, before RealDigits would look for digits in them.
        if (!std::isfinite(n.r) || std::fabs(n.r) >= 7.9228162514264338e28) return DISP_E_OVERFLOW;
        if (n.r == 0) {
            d.kind = Number::Decimal;
            break;
        }
        // Fifteen significant digits, as a real converts everywhere else.
        std::string digits;
        int exponent;
        RealDigits(n.r, 15, digits, exponent);
        // RealDigits places the point after the first digit, while DecimalFromDigits wants a power
        // of ten for the last one. For 1234.5 that is "12345" with 3 - 5 + 1 = -1, giving mag
        // 12345 and scale 1.
        if (!DecimalFromDigits(digits, exponent - static_cast<int>(digits.size()) + 1, n.r < 0, d))
            return DISP_E_OVERFLOW;
        break;
    }
    }
    // In a VARIANT the decimal's reserved first word is the vt field, so a caller passing the
    // decVal of a variant must set vt after this call.
    out = DECIMAL{};
    out.scale = static_cast<BYTE>(d.scale);
    out.sign = d.negative ? DECIMAL_NEG : 0;
    out.Hi32 = static_cast<ULONG>(d.mag >> 64);
    out.Lo64 = static_cast<ULONGLONG>(d.mag);
    return S_OK;
}

// Tries the &H and &O forms first, then decimal text. The result takes the most exact kind that
// holds it: Int, UInt, Decimal, and Real last. Text left over after the number is a type mismatch,
// and out is set only on success.
HRESULT ParseNumber(std::u16string_view text, LCID lcid, int hexBits, Number& out)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    const std::u16string_view t = text.substr(b, e - b);
    if (t.empty()) return DISP_E_TYPEMISMATCH;

    // The value is wrapped by hexBits after the digits are read. With 16, &HFFFF is 65535 and
    // becomes 65535 - 65536 = -1, &H7FFF stays 32767, and &H10000 is beyond the width and stays
    // 65536. With 0 nothing is wrapped.
    if (t[0] == u'&' && t.size() > 2) {
        // Setting bit 0x20 turns an upper-case ASCII letter into lower case, so &H and &h are read
        // alike.
        const char16_t kind = t[1] | 0x20;
        const int base = kind == u'h' ? 16 : kind == u'o' ? 8 : 0;
        if (!base) return DISP_E_TYPEMISMATCH;
        unsigned long long v = 0;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const char16_t c = t[i];
            int d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (base == 16 && (c | 0x20) >= u'a' && (c | 0x20) <= u'f') d = (c | 0x20) - u'a' + 10;
            else return DISP_E_TYPEMISMATCH;
            // Catches the digits 8 and 9 in octal text.
            if (d >= base) return DISP_E_TYPEMISMATCH;
            // Tests whether the next step would pass 64 bits before taking it, as the unsigned
            // product would otherwise wrap unnoticed.
            if (v > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(d)) / base)
                return DISP_E_OVERFLOW;
            v = v * base + static_cast<unsigned>(d);
        }
        // Text of the type's width wraps into its signed range, as a literal would.
        if (hexBits > 0 && hexBits < 64 && v < (1ULL << hexBits) && v >= (1ULL << (hexBits - 1)))
            out = Number::FromInt(static_cast<long long>(v) - static_cast<long long>(1ULL << hexBits));
        else if (hexBits == 64)
            out = Number::FromInt(static_cast<long long>(v));
        else if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            out = Number::FromUInt(v);
        else
            out = Number::FromInt(static_cast<long long>(v));
        return S_OK;
    }

    const char16_t point = DecimalSeparator(lcid);
    const char16_t thousands = ThousandSeparator(lcid);
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == u'+' || t[i] == u'-') {
        negative = t[i] == u'-';
        ++i;
    }
    std::string digits;
    int fraction = 0;
    bool anyDigit = false, seenPoint = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Leading zeros are not stored, so they do not count against the digit limits below.
            // For "0.05" only "5" is kept, but fraction still reaches 2, which makes the power of
            // ten -2.
            if (!(digits.empty() && c == u'0')) digits += static_cast<char>(c);
            if (seenPoint) ++fraction;
        } else if (c == point && !seenPoint) {
            // Tested before the thousands mark, so if a locale used one character for both, its
            // first occurrence would be the decimal point.
            seenPoint = true;
        } else if (c == thousands && !seenPoint && anyDigit) {
            // Separators are skipped without checking the size of the groups, so with a comma
            // "1,23" reads as 123; they are accepted only after a digit and before the decimal
            // point.
            continue;
        } else {
            break;
        }
    }
    if (!anyDigit) return DISP_E_TYPEMISMATCH;
    long long exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            expNegative = t[i] == u'-';
            ++i;
        }
        if (i >= t.size() || t[i] < u'0' || t[i] > u'9') return DISP_E_TYPEMISMATCH;
        // All exponent digits are consumed, but adding them up stops at six digits, so a very long
        // exponent cannot overflow and still reads as huge.
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - u'0');
        if (expNegative) exponent = -exponent;
    }
    if (i != t.size()) return DISP_E_TYPEMISMATCH;

    // Zeros dropped while reading the fraction still count as its places.
    const long long exp10 = exponent - fraction;
    // Only zeros were read, so the result is a plain integer 0 whatever the sign, the fraction or
    // the exponent.
    if (digits.empty()) {
        out = Number::FromInt(0);
        return S_OK;
    }
    // Whole numbers of up to 20 digits, the length of the largest unsigned 64-bit value, are tried
    // as exact integers. "12e2" has digits "12" and exp10 2 and becomes 1200. If 64 bits are not
    // enough, the code below takes over.
    if (exp10 >= 0 && static_cast<long long>(digits.size()) + exp10 <= 20) {
        unsigned long long v = 0;
        bool fits = true;
        constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
        for (char c : digits) {
            const unsigned d = static_cast<unsigned>(c - '0');
            if (v > (kMax - d) / 10) fits = false;
            else v = v * 10 + d;
        }
        for (long long k = 0; k < exp10 && fits; ++k) {
            if (v > kMax / 10) fits = false;
            else v *= 10;
        }
        if (fits) {
            if (!negative) {
                out = v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ? Number::FromUInt(v)
                                                                                                  : Number::FromInt(static_cast<long long>(v));
                return S_OK;
            }
            if (v <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1) {
                // The unsigned subtraction wraps to the two's complement of v, which also works
                // for 2^63, where negating a signed value would overflow.
                out = Number::FromInt(static_cast<long long>(0 - v));
                return S_OK;
            }
        }
    }
    const std::string real = digits + "e" + std::to_string(exp10);
    double r = 0;
    const auto res = std::from_chars(real.data(), real.data() + real.size(), r);
    if (res.ec == std::errc::result_out_of_range && exp10 > 0) return DISP_E_OVERFLOW;
    if (res.ec == std::errc::result_out_of_range) r = 0;
    if (negative) r = -r;
    // A fraction short enough for a decimal stays exact, so that rounding to
    // integers and currency sees the written digits, not their binary value.
    Number dec;
    const long long intDigits = static_cast<long long>(digits.size()) + exp10;
    // A DECIMAL has at most 28 places and 29 digits. "2.5" arrives as "25" with exp10 -1 and is
    // kept as mag 25, scale 1. A 29-digit integer above the 96-bit limit still fails in
    // DecimalFromDigits and becomes a Real.
    if (exp10 >= -28 && digits.size() <= 29 && intDigits <= 29 &&
        DecimalFromDigits(digits, static_cast<int>(exp10), negative, dec)) {
        out = dec;
        // The nearest double goes along in r, while the kind stays Decimal and mag and scale hold
        // the exact value.
        out.r = r;
        return S_OK;
    }
    out = Number::FromReal(r);
    return S_OK;
}

// Builds the text with '.' and swaps in the locale's separator at the end. Trailing zeros are
// already gone from the mantissa, so whole numbers get theirs back here.
std::u16string FormatReal(double value, int digits, LCID lcid)
{
    if (value == 0 || std::isnan(value)) return u"0";
    if (std::isinf(value)) return value > 0 ? u"1.#INF" : u"-1.#INF";
    std::string mantissa;
    int exponent;
    RealDigits(value, digits, mantissa, exponent);
    const char point = '.';
    std::string s = value < 0 ? "-" : "";
    // Fixed notation covers exponents from -4 up to digits - 1. With 15 digits, 0.0001 stays fixed
    // and 0.00001 becomes 1E-05, while 1E+15 is the first power of ten written with an exponent.
    if (exponent < -4 || exponent >= digits) {
        s += mantissa[0];
        if (mantissa.size() > 1) {
            s += point;
            s.append(mantissa, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        s += e;
    } else if (exponent < 0) {
        s += "0";
        s += point;
        // The first significant digit stands at place -exponent, so one zero fewer goes before it:
        // 0.00125 has exponent -3 and gets two.
        s.append(static_cast<std::size_t>(-exponent - 1), '0');
        s += mantissa;
    } else {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= intDigits) {
            s += mantissa;
            // For 1200 the mantissa is "12" and the exponent 3, so two zeros fill up the four
            // integer digits.
            s.append(intDigits - mantissa.size(), '0');
        } else {
            s.append(mantissa, 0, intDigits);
            s += point;
            s.append(mantissa, intDigits);
        }
    }
    std::u16string out = Ascii(s);
    const char16_t sep = DecimalSeparator(lcid);
    if (sep != u'.')
        for (auto& c : out)
            if (c == u'.') c = sep;
    return out;
}

// Integers have no separator to replace, and FormatReal localises its own text, so those kinds
// return at once; only Currency and Decimal go on to the replacement below. Thousands marks are
// not inserted.
std::u16string FormatNumber(const Number& n, LCID lcid)
{
    std::u16string out;
    switch (n.kind) {
    case Number::Int: return Ascii(std::to_string(n.i));
    case Number::UInt: return Ascii(std::to_string(n.u));
    case Number::Real: return FormatReal(n.r, 15, lcid);
    case Number::Currency: {
        const bool neg = n.i < 0;
        const u128 m = neg ? static_cast<u128>(-static_cast<__int128>(n.i)) : static_cast<u128>(n.i);
        // The stored amount is read as a decimal with four places, so 12500 prints as 1.25.
        out = Ascii(DecimalText(m, 4, neg));
        break;
    }
    case Number::Decimal: out = Ascii(DecimalText(n.mag, n.scale, n.negative)); break;
    }
    const char16_t sep = DecimalSeparator(lcid);
    if (sep != u'.')
        for (auto& c : out)
            if (c == u'.') c = sep;
    return out;
}

}  // namespace vesk::com
