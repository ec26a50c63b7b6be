// Variant operators with the automation promotion rules.
#include "platform/com/vararith.h"

#include "platform/com/ComPtr.h"
#include "platform/com/oaidl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Operand kinds in order of arithmetic precedence.
enum Kind { kNull, kEmpty, kBool, kUI1, kI2, kI4, kI8, kR4, kR8, kDate, kCy, kDec, kStr };

// An operand after loading. The kind decides which member counts: i for Boolean, integer and
// Currency kinds, r for reals, dates and decimals, text for kStr. The defaults make an Empty
// operand the integer 0 without further work.
struct Operand {
    Kind kind = kEmpty;
    long long i = 0;  // integers, booleans (-1/0), currency scaled by 10000
    double r = 0;     // reals, dates, decimals
    CComVariant text;  // kStr keeps the text here
};

// The value behind a variant: references followed, objects read through
// their default property.
HRESULT Resolve(const VARIANT* in, CComVariant& out)
{
    // Works on a copy, so neither following a reference nor reading a property changes the
    // caller's variant.
    HRESULT hr = VariantCopyInd(&out, in);
    if (FAILED(hr)) return hr;
    // A default property may itself return an object, so the lookup repeats until a plain value
    // comes out.
    for (int depth = 0; out.vt == VT_DISPATCH || out.vt == VT_UNKNOWN; ++depth) {
        // Bounds the chain: depth 0 to 8 allows nine reads, and an object that keeps answering
        // with objects ends in a type mismatch instead of an endless loop.
        if (depth > 8) return DISP_E_TYPEMISMATCH;
        CComPtr<IDispatch> disp;
        if (out.vt == VT_DISPATCH) disp = out.pdispVal;
        else if (!out.punkVal || FAILED(out.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
            return DISP_E_TYPEMISMATCH;
        // Catches a VT_DISPATCH variant that holds a null pointer, before it is called.
        if (!disp) return DISP_E_TYPEMISMATCH;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        CComVariant value;
        EXCEPINFO ei{};
        hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, &ei,
                          nullptr);
        // Stands before the test of hr so that success and failure both pass through it.
        ExcepInfoClear(&ei);
        // An exception raised by the object is reported as such; other failures, such as having no
        // default property, become a type mismatch of the operand.
        if (FAILED(hr)) return hr == DISP_E_EXCEPTION ? hr : DISP_E_TYPEMISMATCH;
        out = std::move(value);
        // The property may answer with a reference. It is followed into a separate variant first,
        // because the source and the target would otherwise be the same object.
        if (out.vt & VT_BYREF) {
            CComVariant copy;
            VariantCopyInd(&copy, &out);
            out = std::move(copy);
        }
    }
    return S_OK;
}

// Sorts a resolved variant into one of the operand kinds. Types without a kind of their own move
// to one that holds their whole range, so results come out in that wider type. Errors, arrays and
// other types without a case here are a type mismatch.
HRESULT Load(const VARIANT* in, Operand& op)
{
    CComVariant v;
    HRESULT hr = Resolve(in, v);
    if (FAILED(hr)) return hr;
    switch (v.vt) {
    case VT_EMPTY: op.kind = kEmpty; return S_OK;
    case VT_NULL: op.kind = kNull; return S_OK;
    // True is held as -1, all bits set, so arithmetic and bitwise operators can use i directly.
    case VT_BOOL: op.kind = kBool; op.i = v.boolVal ? -1 : 0; return S_OK;
    case VT_UI1: op.kind = kUI1; op.i = v.bVal; return S_OK;
    case VT_I1: op.kind = kI2; op.i = v.cVal; return S_OK;
    case VT_I2: op.kind = kI2; op.i = v.iVal; return S_OK;
    // Unsigned 16-bit values reach 65535, past the Integer limit of 32767, so they count as Long.
    case VT_UI2: op.kind = kI4; op.i = v.uiVal; return S_OK;
    case VT_I4: op.kind = kI4; op.i = v.lVal; return S_OK;
    case VT_INT: op.kind = kI4; op.i = v.intVal; return S_OK;
    // Unsigned 32-bit values reach 4294967295, past the Long limit, so they count as 64-bit
    // integers.
    case VT_UI4: op.kind = kI8; op.i = v.ulVal; return S_OK;
    case VT_UINT: op.kind = kI8; op.i = v.uintVal; return S_OK;
    case VT_I8: op.kind = kI8; op.i = v.llVal; return S_OK;
    case VT_UI8:
        // Above the signed 64-bit maximum there is no integer kind left, so the value goes on as a
        // Double and may lose its low digits.
        if (v.ullVal > static_cast<ULONGLONG>(std::numeric_limits<long long>::max())) {
            op.kind = kR8;
            op.r = static_cast<double>(v.ullVal);
        } else {
            op.kind = kI8;
            op.i = static_cast<long long>(v.ullVal);
        }
        return S_OK;
    case VT_R4: op.kind = kR4; op.r = v.fltVal; return S_OK;
    case VT_R8: op.kind = kR8; op.r = v.dblVal; return S_OK;
    case VT_DATE: op.kind = kDate; op.r = v.date; return S_OK;
    case VT_CY: op.kind = kCy; op.i = v.cyVal.int64; return S_OK;
    // Decimals are calculated as Doubles, so digits beyond a Double's precision are lost here. A
    // failed conversion is returned as the result of the load.
    case VT_DECIMAL: op.kind = kDec; return VarR8FromDec(&v.decVal, &op.r);
    case VT_BSTR: op.kind = kStr; op.text = std::move(v); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Relies on the order of Kind: kEmpty, kBool, kUI1, kI2, kI4 and kI8 are neighbours. Empty counts
// as an integer of value 0; Null does not.
bool IsInteger(Kind k) { return k >= kEmpty && k <= kI8; }

// Text as the Double it reads as.
HRESULT TextToReal(Operand& op)
{
    double r = 0;
    // A null BSTR is legal in automation, so it is replaced by a literal and the conversion
    // receives a pointer to text.
    HRESULT hr = VarR8FromStr(op.text.bstrVal ? op.text.bstrVal : const_cast<OLECHAR*>(u""), LOCALE_USER_DEFAULT, 0,
                              &r);
    // The operand is changed after a successful conversion only; on failure it remains kStr.
    if (FAILED(hr)) return hr;
    op.kind = kR8;
    op.r = r;
    return S_OK;
}

// Text has to go through TextToReal first: a kStr operand would land in the default branch and
// read as its unused i. Currency is scaled back, so i = 12345 gives 1.2345. Integers beyond 2^53
// may be rounded.
double RealOf(const Operand& op)
{
    switch (op.kind) {
    case kR4: case kR8: case kDate: case kDec: return op.r;
    case kCy: return static_cast<double>(op.i) / 10000.0;
    default: return static_cast<double>(op.i);
    }
}

// Sets the type tag alone and frees nothing, so the variant must have been cleared or initialised
// before.
void SetNull(VARIANT* r) { r->vt = VT_NULL; }

// Stores a real result in the type that belongs to kind. It overwrites r without clearing it, so
// callers pass a freshly initialised variant. Kinds without a case become a Double.
HRESULT SetReal(VARIANT* r, Kind kind, double value)
{
    // Rejects infinities and NaN together, so an overflowing sum or product ends as an error and
    // not as a value.
    if (!std::isfinite(value)) return DISP_E_OVERFLOW;
    switch (kind) {
    case kR4:
        // A result too large for a Single is widened to Double rather than refused: 3E38 + 3E38 in
        // Single gives the Double 6E38.
        if (std::fabs(value) > std::numeric_limits<float>::max()) {
            r->vt = VT_R8;
            r->dblVal = value;
        } else {
            r->vt = VT_R4;
            r->fltVal = static_cast<float>(value);
        }
        return S_OK;
    case kDate:
        // Day numbers from 1 January 100 up to, but not including, the day after 31 December 9999.
        // The upper bound is exclusive so that any time on the last day still fits.
        if (value < -657434.0 || value >= 2958466.0) return DISP_E_OVERFLOW;
        r->vt = VT_DATE;
        r->date = value;
        return S_OK;
    case kCy: {
        CY cy;
        HRESULT hr = VarCyFromR8(value, &cy);
        if (FAILED(hr)) return hr;
        r->vt = VT_CY;
        r->cyVal = cy;
        return S_OK;
    }
    case kDec: {
        DECIMAL d;
        HRESULT hr = VarDecFromR8(value, &d);
        if (FAILED(hr)) return hr;
        r->decVal = d;
        // The tag is set after the value because in the automation layout a DECIMAL covers the
        // whole variant, vt included; the other order would overwrite the tag.
        r->vt = VT_DECIMAL;
        return S_OK;
    }
    default:
        r->vt = VT_R8;
        r->dblVal = value;
        return S_OK;
    }
}

// An integer result in `kind` or the next wider type that holds it.
HRESULT SetInteger(VARIANT* r, Kind kind, __int128 value)
{
    // The checks below form a ladder: a value that does not fit moves to the next kind and is
    // tested again. Byte 255 + 1 gives Integer 256, and Integer 32767 + 1 gives Long 32768.
    // Booleans and Empty enter at Integer, so True + True is Integer -2.
    if (kind == kBool || kind == kEmpty) kind = kI2;
    if (kind == kUI1) {
        if (value >= 0 && value <= 255) {
            r->vt = VT_UI1;
            r->bVal = static_cast<BYTE>(value);
            return S_OK;
        }
        kind = kI2;
    }
    if (kind == kI2) {
        if (value >= -32768 && value <= 32767) {
            r->vt = VT_I2;
            r->iVal = static_cast<SHORT>(value);
            return S_OK;
        }
        kind = kI4;
    }
    if (kind == kI4) {
        if (value >= INT32_MIN && value <= INT32_MAX) {
            r->vt = VT_I4;
            r->lVal = static_cast<LONG>(value);
            return S_OK;
        }
        // A Long overflows to Double, not to a 64-bit integer: 2147483647 + 1 gives 2147483648.0.
        r->vt = VT_R8;
        r->dblVal = static_cast<double>(value);
        return S_OK;
    }
    if (value >= INT64_MIN && value <= INT64_MAX) {
        r->vt = VT_I8;
        r->llVal = static_cast<long long>(value);
        return S_OK;
    }
    // 64-bit integers are the end of the ladder; there is no fallback to Double for them.
    return DISP_E_OVERFLOW;
}

// The type of an integer-only result of two integer kinds.
Kind IntegerResult(Kind a, Kind b)
{
    // Two Bytes stay Byte. Otherwise the later kind in the enum wins, with Integer as the minimum,
    // so Byte with Boolean or Empty gives Integer.
    if (a == kUI1 && b == kUI1) return kUI1;
    Kind k = a > b ? a : b;
    if (k <= kUI1) return kI2;
    return k;
}

enum class ArithOp { Add, Sub, Mul };

// Runs +, - and *. Both operands are loaded as copies and the answer is built apart from result,
// so result may be the same variant as an operand.
HRESULT Arith(ArithOp op, LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    if (!left || !right || !result) return E_INVALIDARG;
    Operand a, b;
    HRESULT hr = Load(left, a);
    if (SUCCEEDED(hr)) hr = Load(right, b);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    // Null wins over every other kind, text included, so this test comes before the string cases.
    if (a.kind == kNull || b.kind == kNull) {
        VariantClear(result);
        SetNull(result);
        return S_OK;
    }
    // With + two texts are joined, not added: "1" + "2" is "12". For - and * they are read as
    // numbers below.
    if (op == ArithOp::Add && (a.kind == kStr && b.kind == kStr)) {
        return VarCat(&a.text, &b.text, result);
    }
    // Empty next to text adds nothing: the text is returned as it is, even if it does not read as
    // a number.
    if (op == ArithOp::Add && ((a.kind == kStr && b.kind == kEmpty) || (a.kind == kEmpty && b.kind == kStr))) {
        CComVariant text = a.kind == kStr ? a.text : b.text;
        VariantClear(result);
        return VariantCopy(result, &text);
    }
    // From here on no operand is kStr, which the comparisons of kinds below depend on, since kStr
    // is the highest of them.
    if (a.kind == kStr && FAILED(hr = TextToReal(a))) return hr;
    if (b.kind == kStr && FAILED(hr = TextToReal(b))) return hr;

    if (IsInteger(a.kind) && IsInteger(b.kind)) {
        // 128 bits hold any sum, difference or product of two 64-bit values, so the range can be
        // checked after the calculation, in SetInteger.
        const __int128 x = a.i, y = b.i;
        const __int128 v = op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y;
        hr = SetInteger(&out, IntegerResult(a.kind, b.kind), v);
    } else if (a.kind == kCy || b.kind == kCy) {
        // Decimal outranks Currency, so mixing the two gives a Decimal.
        if (a.kind == kDec || b.kind == kDec) {
            const double x = RealOf(a), y = RealOf(b);
            hr = SetReal(&out, kDec, op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y);
        } else if (op != ArithOp::Mul && (a.kind == kCy || IsInteger(a.kind)) && (b.kind == kCy || IsInteger(b.kind))) {
            // Exact in ten-thousandths.
            const __int128 x = a.kind == kCy ? a.i : static_cast<__int128>(a.i) * 10000;
            // Integers are brought to the Currency scale: 1.5 + 2 is 15000 + 20000 = 35000, which
            // is 3.5.
            const __int128 y = b.kind == kCy ? b.i : static_cast<__int128>(b.i) * 10000;
            const __int128 v = op == ArithOp::Add ? x + y : x - y;
            if (v < INT64_MIN || v > INT64_MAX) return DISP_E_OVERFLOW;
            out.vt = VT_CY;
            out.cyVal.int64 = static_cast<long long>(v);
            hr = S_OK;
        } else {
            // Products, and sums with a real, a date or converted text, go through Double and are
            // then stored as Currency.
            const double x = RealOf(a), y = RealOf(b);
            hr = SetReal(&out, kCy, op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y);
        }
    } else {
        // The later kind in the enum decides the type, so a Date plus a number is a Date.
        Kind k = a.kind > b.kind ? a.kind : b.kind;
        if (k == kDate) {
            // A product with a date is no longer a date, and the difference of two dates is a
            // number of days; both become Double.
            if (op == ArithOp::Mul) k = kR8;
            else if (op == ArithOp::Sub && a.kind == kDate && b.kind == kDate) k = kR8;
        }
        // A Single has 24 significant bits and cannot hold every Long, so this mix is calculated
        // as Double.
        if (k == kR4 && (a.kind == kI4 || a.kind == kI8 || b.kind == kI4 || b.kind == kI8)) k = kR8;
        const double x = RealOf(a), y = RealOf(b);
        hr = SetReal(&out, k, op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y);
    }
    if (FAILED(hr)) return hr;
    // result is replaced after all failure returns, so a failed operation leaves its old value in
    // place.
    VariantClear(result);
    *result = out;
    return S_OK;
}

// Operands of the integer operators (\, Mod): Byte, Integer, Long or
// Long64 values, others rounded half to even to a Long.
HRESULT LoadInteger(LPVARIANT in, Operand& op)
{
    HRESULT hr = Load(in, op);
    // Null comes back with a success code and its kind unchanged; the caller has to test for it
    // before using i.
    if (FAILED(hr) || op.kind == kNull) return hr;
    if (op.kind == kStr && FAILED(hr = TextToReal(op))) return hr;
    if (op.kind == kEmpty || op.kind == kBool) {
        op.kind = kI2;
        return S_OK;
    }
    if (IsInteger(op.kind)) return S_OK;
    // 2.5 becomes 2 and 3.5 becomes 4. Text takes this way too, so "7.5" counts as 8.
    const double r = std::nearbyint(RealOf(op));  // the default mode rounds half to even
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(r >= INT32_MIN && r <= INT32_MAX)) return DISP_E_OVERFLOW;
    op.kind = kI4;
    op.i = static_cast<long long>(r);
    return S_OK;
}

HRESULT IntegerDivision(bool modulo, LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    if (!left || !right || !result) return E_INVALIDARG;
    Operand a, b;
    HRESULT hr = LoadInteger(left, a);
    if (SUCCEEDED(hr)) hr = LoadInteger(right, b);
    if (FAILED(hr)) return hr;
    if (a.kind == kNull || b.kind == kNull) {
        VariantClear(result);
        SetNull(result);
        return S_OK;
    }
    if (b.i == 0) return DISP_E_DIVBYZERO;
    // In 128 bits the smallest 64-bit value divided by -1 is well defined; SetInteger then reports
    // it as an overflow.
    const __int128 x = a.i, y = b.i;
    VARIANT out;
    VariantInit(&out);
    hr = SetInteger(&out, IntegerResult(a.kind, b.kind), modulo ? x % y : x / y);
    if (FAILED(hr)) return hr;
    VariantClear(result);
    *result = out;
    return S_OK;
}

// Operands of the logical operators: Boolean, Byte, Integer, Long, Long64.
HRESULT LoadLogical(LPVARIANT in, Operand& op)
{
    HRESULT hr = Load(in, op);
    if (FAILED(hr) || op.kind == kNull) return hr;
    if (op.kind == kStr) {
        VARIANT_BOOL b;
        // Text becomes a Boolean only if it reads as one and not as a number. "True" gives -1 with
        // kind Boolean, while "12" fails the inner test and goes on as the number 12.
        if (SUCCEEDED(VarBoolFromStr(op.text.bstrVal ? op.text.bstrVal : const_cast<OLECHAR*>(u""),
                                     LOCALE_USER_DEFAULT, 0, &b))) {
            double r = 0;
            if (FAILED(VarR8FromStr(op.text.bstrVal ? op.text.bstrVal : const_cast<OLECHAR*>(u""),
                                    LOCALE_USER_DEFAULT, 0, &r))) {
                op.kind = kBool;
                op.i = b ? -1 : 0;
                return S_OK;
            }
        }
        if (FAILED(hr = TextToReal(op))) return hr;
    }
    // Empty takes part as Integer 0, so the result has a definite type.
    if (op.kind == kEmpty) {
        op.kind = kI2;
        return S_OK;
    }
    if (IsInteger(op.kind)) return S_OK;
    // Reals, dates, decimals and Currency are rounded half to even to a Long, with the same range
    // check as for integer division.
    const double r = std::nearbyint(RealOf(op));
    if (!(r >= INT32_MIN && r <= INT32_MAX)) return DISP_E_OVERFLOW;
    op.kind = kI4;
    op.i = static_cast<long long>(r);
    return S_OK;
}

// Equal kinds are kept, so Boolean And Boolean is Boolean. Different kinds up to 16 bits meet at
// Integer, and otherwise the wider one wins.
Kind LogicalResult(Kind a, Kind b)
{
    if (a == b) return a;
    if ((a == kBool || a == kUI1 || a == kI2) && (b == kBool || b == kUI1 || b == kI2)) return kI2;
    return a > b ? a : b;
}

// Cuts a 64-bit pattern to the width of kind. No range check is needed: Not of Byte 5 arrives as
// -6 and its low eight bits are 250.
HRESULT SetLogical(VARIANT* r, Kind kind, long long bits)
{
    switch (kind) {
    case kBool: r->vt = VT_BOOL; r->boolVal = bits ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    case kUI1: r->vt = VT_UI1; r->bVal = static_cast<BYTE>(bits & 0xFF); return S_OK;
    case kI2: r->vt = VT_I2; r->iVal = static_cast<SHORT>(bits); return S_OK;
    case kI4: r->vt = VT_I4; r->lVal = static_cast<LONG>(bits); return S_OK;
    default: r->vt = VT_I8; r->llVal = bits; return S_OK;
    }
}

// All bits set in the width of the kind.
bool AllOnes(const Operand& op)
{
    // Bytes are loaded unsigned, so their full pattern is 255. The signed kinds and True are
    // sign-extended and show it as -1.
    return op.kind == kUI1 ? op.i == 0xFF : op.i == -1;
}

enum class LogicOp { And, Or, Xor, Eqv, Imp };

// Applies the operators bit by bit, so 1 And 2 is 0 although both are nonzero. Each operand is
// held sign-extended in 64 bits, which lets different widths be combined directly.
HRESULT Logic(LogicOp op, LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    if (!left || !right || !result) return E_INVALIDARG;
    Operand a, b;
    HRESULT hr = LoadLogical(left, a);
    if (SUCCEEDED(hr)) hr = LoadLogical(right, b);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    if (a.kind == kNull || b.kind == kNull) {
        // Null stands for an unknown value: the result is known only where
        // the other operand decides it alone.
        bool decided = false;
        if (a.kind != kNull || b.kind != kNull) {
            const Operand& known = a.kind == kNull ? b : a;
            switch (op) {
            case LogicOp::And:
                // 0 And anything is 0, so Null And 0 is 0, while Null And 5 stays Null.
                if (known.i == 0) decided = SUCCEEDED(SetLogical(&out, known.kind, 0));
                break;
            case LogicOp::Or:
                if (AllOnes(known)) decided = SUCCEEDED(SetLogical(&out, known.kind, known.i));
                break;
            case LogicOp::Imp:
                // Imp is (Not a) Or b: a right side with all bits set, or a left side of 0, gives
                // all bits set whatever the other operand is.
                if (a.kind == kNull && AllOnes(b)) decided = SUCCEEDED(SetLogical(&out, b.kind, b.i));
                if (b.kind == kNull && a.i == 0) decided = SUCCEEDED(SetLogical(&out, a.kind, -1));
                break;
            // Xor and Eqv depend on both operands in every bit, so one Null makes them Null.
            default: break;
            }
        }
        if (!decided) SetNull(&out);
        VariantClear(result);
        *result = out;
        return S_OK;
    }
    long long bits = 0;
    switch (op) {
    case LogicOp::And: bits = a.i & b.i; break;
    case LogicOp::Or: bits = a.i | b.i; break;
    case LogicOp::Xor: bits = a.i ^ b.i; break;
    case LogicOp::Eqv: bits = ~(a.i ^ b.i); break;
    // Both operands are known here. For instance, 5 Imp 3 is ~5 | 3 = -6 | 3 = -5.
    case LogicOp::Imp: bits = ~a.i | b.i; break;
    }
    SetLogical(&out, LogicalResult(a.kind, b.kind), bits);
    VariantClear(result);
    *result = out;
    return S_OK;
}

// Unary operators that keep the operand's type.
enum class UnaryOp { Neg, Abs, Fix, Int };

HRESULT Unary(UnaryOp op, LPVARIANT in, LPVARIANT result)
{
    if (!in || !result) return E_INVALIDARG;
    Operand a;
    HRESULT hr = Load(in, a);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    if (a.kind == kNull) {
        SetNull(&out);
    } else {
        if (a.kind == kStr && FAILED(hr = TextToReal(a))) return hr;
        if (IsInteger(a.kind)) {
            Kind k = a.kind == kUI1 && op != UnaryOp::Neg ? kUI1 : a.kind;
            // A negated Byte becomes Integer even when the value is 0, so the type does not depend
            // on the value. Abs, Fix and Int keep Byte.
            if (k == kUI1 && op == UnaryOp::Neg) k = kI2;
            const __int128 v = a.i;
            switch (op) {
            case UnaryOp::Neg: hr = SetInteger(&out, k, -v); break;
            case UnaryOp::Abs: hr = SetInteger(&out, k, v < 0 ? -v : v); break;
            // Fix and Int have nothing to cut from an integer; Boolean and Empty still come out as
            // Integer.
            default: hr = SetInteger(&out, k, v); break;
            }
        } else if (a.kind == kCy) {
            long long v = a.i;
            switch (op) {
            case UnaryOp::Neg: v = -v; break;
            case UnaryOp::Abs: v = v < 0 ? -v : v; break;
            // Integer division drops the fraction toward zero: -2.5 is -25000, which becomes
            // -20000, or -2.
            case UnaryOp::Fix: v = v / 10000 * 10000; break;
            // Int rounds down, so a negative value with a fraction goes one unit further: -25000
            // becomes -30000, or -3. An exact -20000 is left alone.
            case UnaryOp::Int: v = (v >= 0 || v % 10000 == 0) ? v / 10000 * 10000 : (v / 10000 - 1) * 10000; break;
            }
            out.vt = VT_CY;
            out.cyVal.int64 = v;
        } else {
            double v = a.r;
            switch (op) {
            case UnaryOp::Neg: v = -v; break;
            case UnaryOp::Abs: v = std::fabs(v); break;
            case UnaryOp::Fix: v = std::trunc(v); break;
            case UnaryOp::Int: v = std::floor(v); break;
            }
            // Keeps the operand's kind but checks the range again: negating a date can leave the
            // permitted days and overflow.
            hr = SetReal(&out, a.kind, v);
        }
        if (FAILED(hr)) return hr;
    }
    VariantClear(result);
    *result = out;
    return S_OK;
}

// Both operands as numbers (text read as a Double). S_FALSE when either is
// Null: the result is then Null already.
HRESULT LoadNumbers(LPVARIANT left, LPVARIANT right, LPVARIANT result, Operand& a, Operand& b)
{
    // Checks the pointers for VarDiv and VarPow, which have no checks of their own.
    if (!left || !right || !result) return E_INVALIDARG;
    HRESULT hr = Load(left, a);
    if (SUCCEEDED(hr)) hr = Load(right, b);
    if (FAILED(hr)) return hr;
    if (a.kind == kNull || b.kind == kNull) {
        VariantClear(result);
        SetNull(result);
        return S_FALSE;
    }
    if (a.kind == kStr && FAILED(hr = TextToReal(a))) return hr;
    if (b.kind == kStr && FAILED(hr = TextToReal(b))) return hr;
    return S_OK;
}

}  // namespace

HRESULT VarAdd(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Arith(ArithOp::Add, left, right, result); }
HRESULT VarSub(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Arith(ArithOp::Sub, left, right, result); }
HRESULT VarMul(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Arith(ArithOp::Mul, left, right, result); }

HRESULT VarDiv(LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    Operand a, b;
    HRESULT hr = LoadNumbers(left, right, result, a, b);
    // Turns the S_FALSE that marks a finished Null result into S_OK, so that it does not reach the
    // caller.
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    const double x = RealOf(a), y = RealOf(b);
    // 0 / 0 counts as an overflow, any other number divided by 0 as a division by zero.
    if (y == 0) return x == 0 || std::isnan(x) ? DISP_E_OVERFLOW : DISP_E_DIVBYZERO;
    // The kinds whose values a Single holds exactly.
    auto narrow = [](Kind k) { return k == kR4 || k == kUI1 || k == kI2 || k == kBool || k == kEmpty; };
    // The quotient is a Double by default, even for two integers: 6 / 3 is 2.0. It is a Single
    // only if one side is a Single and both are narrow.
    Kind k = kR8;
    if (a.kind == kDec || b.kind == kDec) k = kDec;
    else if ((a.kind == kR4 || b.kind == kR4) && narrow(a.kind) && narrow(b.kind)) k = kR4;
    VARIANT out;
    VariantInit(&out);
    hr = SetReal(&out, k, x / y);
    if (FAILED(hr)) return hr;
    VariantClear(result);
    *result = out;
    return S_OK;
}

HRESULT VarIdiv(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return IntegerDivision(false, left, right, result); }
HRESULT VarMod(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return IntegerDivision(true, left, right, result); }

HRESULT VarPow(LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    Operand a, b;
    HRESULT hr = LoadNumbers(left, right, result, a, b);
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    const double x = RealOf(a), y = RealOf(b);
    const double v = std::pow(x, y);
    // No real result exists, as for a negative base with a fractional exponent: (-8) ^ 0.5.
    if (std::isnan(v)) return E_INVALIDARG;
    // 0 ^ -1 is a division by zero; an infinite result from another base, as with 10 ^ 400, is an
    // overflow.
    if (std::isinf(v)) return x == 0 ? DISP_E_DIVBYZERO : DISP_E_OVERFLOW;
    VariantClear(result);
    result->vt = VT_R8;
    result->dblVal = v;
    return S_OK;
}

HRESULT VarNeg(LPVARIANT in, LPVARIANT result) { return Unary(UnaryOp::Neg, in, result); }
HRESULT VarAbs(LPVARIANT in, LPVARIANT result) { return Unary(UnaryOp::Abs, in, result); }
// Fix cuts toward zero and Int rounds down, so they differ for negative fractions: -2.5 gives -2
// and -3.
HRESULT VarFix(LPVARIANT in, LPVARIANT result) { return Unary(UnaryOp::Fix, in, result); }
HRESULT VarInt(LPVARIANT in, LPVARIANT result) { return Unary(UnaryOp::Int, in, result); }

// Inverts the bits in the operand's own width: Not 5 is -6, Not True is False, and Empty, loaded
// as Integer 0, gives -1.
HRESULT VarNot(LPVARIANT in, LPVARIANT result)
{
    if (!in || !result) return E_INVALIDARG;
    Operand a;
    HRESULT hr = LoadLogical(in, a);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    if (a.kind == kNull) SetNull(&out);
    else SetLogical(&out, a.kind, ~a.i);
    VariantClear(result);
    *result = out;
    return S_OK;
}

HRESULT VarAnd(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Logic(LogicOp::And, left, right, result); }
HRESULT VarOr(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Logic(LogicOp::Or, left, right, result); }
HRESULT VarXor(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Logic(LogicOp::Xor, left, right, result); }
HRESULT VarEqv(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Logic(LogicOp::Eqv, left, right, result); }
HRESULT VarImp(LPVARIANT left, LPVARIANT right, LPVARIANT result) { return Logic(LogicOp::Imp, left, right, result); }

HRESULT VarCat(LPVARIANT left, LPVARIANT right, LPVARIANT result)
{
    if (!left || !right || !result) return E_INVALIDARG;
    CComVariant a, b;
    // Takes the resolved variants rather than operands, because the conversion to text needs their
    // original types.
    HRESULT hr = Resolve(left, a);
    if (SUCCEEDED(hr)) hr = Resolve(right, b);
    if (FAILED(hr)) return hr;
    // The result is Null only if both sides are; a single Null adds no text.
    if (a.vt == VT_NULL && b.vt == VT_NULL) {
        VariantClear(result);
        SetNull(result);
        return S_OK;
    }
    std::u16string text;
    for (CComVariant* v : {&a, &b}) {
        if (v->vt == VT_NULL || v->vt == VT_EMPTY) continue;
        if (v->vt == VT_ERROR || (v->vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
        if (v->vt != VT_BSTR) {
            // Converts the local copy in place. VARIANT_ALPHABOOL writes a Boolean as a word
            // instead of -1 or 0.
            hr = VariantChangeTypeEx(v, v, LOCALE_USER_DEFAULT, VARIANT_ALPHABOOL, VT_BSTR);
            if (FAILED(hr)) return hr;
        }
        // The stored length is used, so null characters inside the text are kept.
        if (v->bstrVal) text.append(v->bstrVal, SysStringLen(v->bstrVal));
    }
    BSTR joined = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // The new string exists before result is cleared, so running out of memory leaves result
    // unchanged.
    if (!joined) return E_OUTOFMEMORY;
    VariantClear(result);
    result->vt = VT_BSTR;
    result->bstrVal = joined;
    return S_OK;
}

HRESULT VarRound(LPVARIANT in, int decimals, LPVARIANT result)
{
    if (!in || !result) return E_INVALIDARG;
    if (decimals < 0) return E_INVALIDARG;
    Operand a;
    HRESULT hr = Load(in, a);
    if (FAILED(hr)) return hr;
    if (a.kind == kStr && FAILED(hr = TextToReal(a))) return hr;
    VARIANT out;
    VariantInit(&out);
    if (a.kind == kNull) {
        SetNull(&out);
    } else if (IsInteger(a.kind)) {
        // Whole numbers have no decimals to round, so the value passes through; a Boolean or Empty
        // becomes Integer.
        hr = SetInteger(&out, a.kind, a.i);
    } else {
        const double v = RealOf(a);
        double rounded = v;
        // 10^22 is the largest power of ten a Double holds exactly. Beyond it the value is
        // returned as it is.
        if (decimals <= 22) {
            const double scale = std::pow(10.0, decimals);
            const double s = v * scale;
            const double f = std::floor(s);
            const double diff = s - f;
            // Values that print as an exact half are halves: 2.5 * 10^k
            // carries binary noise that must not decide the direction.
            const double eps = 1e-9 * std::max(1.0, std::fabs(s)) * 1e-3;
            double r;
            if (diff > 0.5 + eps) r = f + 1;
            else if (diff < 0.5 - eps) r = f;
            else r = std::fmod(f, 2.0) == 0 ? f : f + 1;
            rounded = r / scale;
        }
        // The kind is kept, so a rounded Currency stays Currency; text was turned into a Double
        // above.
        hr = SetReal(&out, a.kind, rounded);
    }
    if (FAILED(hr)) return hr;
    VariantClear(result);
    *result = out;
    return S_OK;
}
