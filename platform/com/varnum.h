// Numbers as the coercions carry them between variant types (layer-internal).
#pragma once

#include "platform/com/oleauto.h"

#include <string>
#include <string_view>

namespace vesk::com {

// One numeric value of any automation type, kept exactly where the type is
// exact: integers as 64-bit values, reals as double, currency as ten-
// thousandths, decimals as a 96-bit magnitude with a scale.
struct Number {
    enum Kind { Int, UInt, Real, Currency, Decimal } kind = Int;
    long long i = 0;            // Int, Currency (scaled by 10000)
    unsigned long long u = 0;   // UInt
    double r = 0;               // Real
    unsigned __int128 mag = 0;  // Decimal magnitude
    int scale = 0;              // Decimal digits after the point
    bool negative = false;      // Decimal sign

    static Number FromInt(long long v) { Number n; n.kind = Int; n.i = v; return n; }
    static Number FromUInt(unsigned long long v) { Number n; n.kind = UInt; n.u = v; return n; }
    static Number FromReal(double v) { Number n; n.kind = Real; n.r = v; return n; }
    static Number FromCy(long long v) { Number n; n.kind = Currency; n.i = v; return n; }
    static Number FromDecimal(const DECIMAL& d);

    double ToReal() const;
    bool IsZero() const;
};

// The value of a variant of a numeric type (EMPTY, BOOL and DATE included);
// false for other types.
bool NumberFromVariant(const VARIANT& v, Number& out);

// Conversions to a target type: S_OK, DISP_E_OVERFLOW.
HRESULT ToSigned(const Number& n, long long lo, long long hi, long long& out);
HRESULT ToUnsigned(const Number& n, unsigned long long hi, unsigned long long& out);
HRESULT ToR4(const Number& n, float& out);
HRESULT ToCurrency(const Number& n, long long& out);
HRESULT ToDecimal(const Number& n, DECIMAL& out);

// Text to a number under the locale's separators; hexBits > 0 lets "&H"
// and "&O" values of up to that many bits wrap to a signed type's range.
HRESULT ParseNumber(std::u16string_view text, LCID lcid, int hexBits, Number& out);
// Reals as automation writes them, with `digits` significant digits.
std::u16string FormatReal(double value, int digits, LCID lcid);
std::u16string FormatNumber(const Number& n, LCID lcid);

// The locale's decimal and thousands separators.
char16_t DecimalSeparator(LCID lcid);
char16_t ThousandSeparator(LCID lcid);

}  // namespace vesk::com
