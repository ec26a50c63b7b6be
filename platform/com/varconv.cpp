// VariantChangeType, the Var*From* conversions and variant comparison.
#include "platform/base/locale.h"
#include "platform/com/comutil.h"
#include "platform/com/oaidl.h"
#include "platform/com/varnum.h"
#include "platform/com/variant_internal.h"

#include <cmath>
#include <cstring>
#include <limits>

using vesk::com::Number;

namespace {

// Converts variants between automation types and compares them through a small set of shared
// helpers. VariantChangeTypeEx takes a dereferenced private copy of the source, Coerce picks a
// route by target type, and the finished value moves into the destination after success. Numeric
// routes meet in a Number: ParseNumber or NumberFromVariant fills it, and NumberToVariant stores
// it under the target's range. The Var*From* functions are thin entries to the same helpers, so a
// change in one helper reaches both. VarCmp settles Null, object and string cases first, then
// orders numbers exactly where it can.
constexpr double kMinDate = -657434.0;
// The last representable day with nearly all of its time of day, so the upper bound can be tested
// inclusively.
constexpr double kMaxDate = 2958465.99999999;

// Owns a variant for the length of a conversion.
struct Holder {
    VARIANT v;
    // VariantClear in the destructor needs a valid vt, so the variant is initialized before
    // anything can fail.
    Holder() { VariantInit(&v); }
    ~Holder() { VariantClear(&v); }
    // A copied Holder would clear the same string or interface pointer twice.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
};

// Width handed to ParseNumber for integer targets. Types without an integer width get 0, as does
// the boolean parse.
int HexBits(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 8;
    case VT_I2: case VT_UI2: return 16;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: return 32;
    case VT_I8: case VT_UI8: return 64;
    default: return 0;
    }
}

// The bounds stay unset on E_INVALIDARG, so callers that ignore the result must pass one of the
// listed types, as NumberToVariant does.
HRESULT SignedRange(VARTYPE vt, long long& lo, long long& hi)
{
    switch (vt) {
    case VT_I1: lo = -128; hi = 127; return S_OK;
    case VT_I2: lo = -32768; hi = 32767; return S_OK;
    case VT_I4: case VT_INT: lo = std::numeric_limits<LONG>::min(); hi = std::numeric_limits<LONG>::max(); return S_OK;
    case VT_I8: lo = std::numeric_limits<long long>::min(); hi = std::numeric_limits<long long>::max(); return S_OK;
    default: return E_INVALIDARG;
    }
}

// VT_UI8 is served by the default branch, so an unrelated type would silently get the 64-bit
// maximum too.
unsigned long long UnsignedMax(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1: return 0xFF;
    case VT_UI2: return 0xFFFF;
    case VT_UI4: case VT_UINT: return 0xFFFFFFFFULL;
    default: return std::numeric_limits<unsigned long long>::max();
    }
}

// A boolean converts to an unsigned type as all bits set.
bool BoolToUnsigned(const VARIANT& in, VARTYPE vt, VARIANT& out)
{
    if (in.vt != VT_BOOL) return false;
    if (vt != VT_UI1 && vt != VT_UI2 && vt != VT_UI4 && vt != VT_UINT && vt != VT_UI8) return false;
    // True becomes 255 for VT_UI1 and 65535 for VT_UI2, with no range check involved.
    const unsigned long long v = in.boolVal ? UnsignedMax(vt) : 0;
    out.vt = vt;
    // Clears the full eight bytes first, so a narrow store leaves no old data beside it.
    out.ullVal = 0;
    switch (vt) {
    case VT_UI1: out.bVal = static_cast<BYTE>(v); break;
    case VT_UI2: out.uiVal = static_cast<USHORT>(v); break;
    case VT_UI4: out.ulVal = static_cast<ULONG>(v); break;
    case VT_UINT: out.uintVal = static_cast<UINT>(v); break;
    default: out.ullVal = v; break;
    }
    return true;
}

// A numeric target from a number (stores into out on success).
HRESULT NumberToVariant(const Number& n, VARTYPE vt, VARIANT& out)
{
    HRESULT hr = S_OK;
    // Overwrites the payload without releasing it, so out must not own a string or an interface on
    // entry. The type tag is written last, which leaves vt as it was when a range check fails.
    out.llVal = 0;
    switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8: {
        long long lo, hi, v;
        SignedRange(vt, lo, hi);
        // The narrowing casts below rely on ToSigned having held v between lo and hi.
        hr = vesk::com::ToSigned(n, lo, hi, v);
        if (FAILED(hr)) return hr;
        if (vt == VT_I1) out.cVal = static_cast<CHAR>(v);
        else if (vt == VT_I2) out.iVal = static_cast<SHORT>(v);
        else if (vt == VT_I4) out.lVal = static_cast<LONG>(v);
        else if (vt == VT_INT) out.intVal = static_cast<INT>(v);
        else out.llVal = v;
        break;
    }
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: case VT_UI8: {
        unsigned long long v;
        hr = vesk::com::ToUnsigned(n, UnsignedMax(vt), v);
        if (FAILED(hr)) return hr;
        if (vt == VT_UI1) out.bVal = static_cast<BYTE>(v);
        else if (vt == VT_UI2) out.uiVal = static_cast<USHORT>(v);
        else if (vt == VT_UI4) out.ulVal = static_cast<ULONG>(v);
        else if (vt == VT_UINT) out.uintVal = static_cast<UINT>(v);
        else out.ullVal = v;
        break;
    }
    case VT_R4: {
        float f;
        hr = vesk::com::ToR4(n, f);
        if (FAILED(hr)) return hr;
        out.fltVal = f;
        break;
    }
    case VT_R8: out.dblVal = n.ToReal(); break;
    case VT_DATE: {
        const double d = n.ToReal();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(d >= kMinDate && d <= kMaxDate)) return DISP_E_OVERFLOW;
        out.date = d;
        break;
    }
    case VT_CY: {
        long long c;
        hr = vesk::com::ToCurrency(n, c);
        if (FAILED(hr)) return hr;
        out.cyVal.int64 = c;
        break;
    }
    case VT_DECIMAL: {
        DECIMAL d;
        hr = vesk::com::ToDecimal(n, d);
        if (FAILED(hr)) return hr;
        // A DECIMAL overlays the whole VARIANT including vt, so this store destroys the type tag.
        // Setting out.vt after the switch restores it; the order must stay.
        out.decVal = d;
        break;
    }
    // Any nonzero number is True, so 0.5 gives VARIANT_TRUE without being rounded first.
    case VT_BOOL: out.boolVal = n.IsZero() ? VARIANT_FALSE : VARIANT_TRUE; break;
    default: return DISP_E_TYPEMISMATCH;
    }
    out.vt = vt;
    return S_OK;
}

// Gate for the numeric part of Coerce. The list has to match the cases of NumberToVariant: a type
// missing here is reported as DISP_E_BADVARTYPE before its case there is reached.
bool IsNumericTarget(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_UINT: case VT_UI8: case VT_R4: case VT_R8: case VT_DATE: case VT_CY: case VT_DECIMAL: case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// Accepts the words true and false in any letter case, then falls back to a number, so "0" is
// False and "5" is True. A parse error from ParseNumber is passed on unchanged.
HRESULT BoolFromText(std::u16string_view text, LCID lcid, VARIANT_BOOL& out)
{
    // Spaces and tabs are trimmed for the word comparison; ParseNumber below still receives the
    // original text.
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
    const auto t = text.substr(b, e - b);
    if (vesk::com::NamesEqualNoCase(t, u"true")) {
        out = VARIANT_TRUE;
        return S_OK;
    }
    if (vesk::com::NamesEqualNoCase(t, u"false")) {
        out = VARIANT_FALSE;
        return S_OK;
    }
    Number n;
    const HRESULT hr = vesk::com::ParseNumber(text, lcid, 0, n);
    if (FAILED(hr)) return hr;
    out = n.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// Booleans and dates have their own text syntax and leave early. Everything else is parsed into a
// Number and shares the range checks of NumberToVariant, so text and numeric sources fail alike on
// overflow.
HRESULT TextToVariant(std::u16string_view text, LCID lcid, VARTYPE vt, VARIANT& out)
{
    if (vt == VT_BOOL) {
        VARIANT_BOOL b;
        const HRESULT hr = BoolFromText(text, lcid, b);
        if (FAILED(hr)) return hr;
        out.llVal = 0;
        out.boolVal = b;
        out.vt = VT_BOOL;
        return S_OK;
    }
    if (vt == VT_DATE) {
        // A string view need not end in a null character, but VarDateFromStr takes a terminated
        // string, hence the copy.
        const std::u16string copy(text);
        DATE d;
        const HRESULT hr = VarDateFromStr(copy.c_str(), lcid, 0, &d);
        if (FAILED(hr)) return hr;
        out.date = d;
        out.vt = VT_DATE;
        return S_OK;
    }
    Number n;
    const HRESULT hr = vesk::com::ParseNumber(text, lcid, HexBits(vt), n);
    if (FAILED(hr)) return hr;
    return NumberToVariant(n, vt, out);
}

// Produces the text for a conversion to VT_BSTR and for the VarBstrFrom* functions. Types with
// their own format are handled first; the rest must be readable as a Number or the result is
// DISP_E_TYPEMISMATCH.
HRESULT VariantToText(const VARIANT& in, LCID lcid, USHORT flags, std::u16string& text)
{
    switch (in.vt) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_BOOL:
        // Either flag selects the same English words. Without them a boolean prints as its numeric
        // value, -1 or 0.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) text = in.boolVal ? u"True" : u"False";
        else text = in.boolVal ? u"-1" : u"0";
        return S_OK;
    // Seven digits suit a Single. Widened to double, 0.1f is about 0.10000000149, and formatting
    // it with more digits would show that tail.
    case VT_R4: text = vesk::com::FormatReal(in.fltVal, 7, lcid); return S_OK;
    case VT_DATE: {
        BSTR b = nullptr;
        const HRESULT hr = VarBstrFromDate(in.date, lcid, 0, &b);
        if (FAILED(hr)) return hr;
        text.assign(vesk::com::BstrView(b));
        // The text has been copied, so the temporary BSTR is released here.
        SysFreeString(b);
        return S_OK;
    }
    default: {
        Number n;
        if (!vesk::com::NumberFromVariant(in, n)) return DISP_E_TYPEMISMATCH;
        text = vesk::com::FormatNumber(n, lcid);
        return S_OK;
    }
    }
}

// The value behind an object's DISPID_VALUE, for coercions of objects.
HRESULT ValueOfObject(IDispatch* object, LCID lcid, VARIANT& out)
{
    // A null object has no value to read, so it is a type mismatch and not an empty value.
    if (!object) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXCEPINFO excep{};
    const HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &out, &excep, nullptr);
    // Runs on success and failure alike, so strings the object placed in the exception record are
    // released.
    ExcepInfoClear(&excep);
    if (FAILED(hr)) {
        // The callee may have stored something before failing; the caller gets back an empty
        // variant.
        VariantClear(&out);
        // An exception raised by the object stays visible to the caller, while other failures,
        // such as a missing default property, are folded into a type mismatch.
        return hr == DISP_E_EXCEPTION ? hr : DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Expects a source without VT_BYREF and an empty out that owns nothing. The order of the tests
// matters: identical types first, then arrays, then objects, then the target type. On success the
// caller owns whatever out holds.
HRESULT Coerce(const VARIANT& in, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out, int depth)
{
    // Comes before the array test, so an array can still be copied to its own exact type. An
    // object asked for as VT_DISPATCH is likewise copied without reading its value.
    if (in.vt == vt) return VariantCopy(&out, &in);
    // Nothing is stored, because out already arrives empty.
    if (vt == VT_EMPTY) return S_OK;
    if ((in.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;

    // A request for VT_UNKNOWN concerns the object itself and is answered by QueryInterface below,
    // so its value is not read.
    if (in.vt == VT_DISPATCH && vt != VT_UNKNOWN) {
        // Depths 0 to 4 may each read one object. A chain whose fifth value is yet another object
        // is refused, which stops an object that returns itself from recursing forever.
        if ((flags & VARIANT_NOVALUEPROP) || depth > 4) return DISP_E_TYPEMISMATCH;
        Holder value;
        HRESULT hr = ValueOfObject(in.pdispVal, lcid, value.v);
        if (FAILED(hr)) return hr;
        Holder plain;
        // A property may hand back a VT_BYREF value. Removing the reference keeps the precondition
        // for the recursive call.
        hr = VariantCopyInd(&plain.v, &value.v);
        if (FAILED(hr)) return hr;
        return Coerce(plain.v, lcid, flags, vt, out, depth + 1);
    }

    switch (vt) {
    case VT_NULL: return DISP_E_TYPEMISMATCH;
    case VT_BSTR: {
        if (in.vt == VT_NULL || in.vt == VT_ERROR || in.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
        std::u16string text;
        const HRESULT hr = VariantToText(in, lcid, flags, text);
        if (FAILED(hr)) return hr;
        out.bstrVal = vesk::com::AllocBstr(text);
        if (!out.bstrVal) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    case VT_DISPATCH:
        // Empty converts to a null object pointer, whereas a null VT_UNKNOWN fails below.
        if (in.vt == VT_EMPTY) {
            out.pdispVal = nullptr;
            out.vt = VT_DISPATCH;
            return S_OK;
        }
        if (in.vt == VT_UNKNOWN && in.punkVal) {
            IDispatch* d = nullptr;
            if (FAILED(in.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
                return DISP_E_TYPEMISMATCH;
            // QueryInterface has already added the reference that out now owns, so there is no
            // further AddRef.
            out.pdispVal = d;
            out.vt = VT_DISPATCH;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
        if (in.vt == VT_EMPTY) {
            out.punkVal = nullptr;
            out.vt = VT_UNKNOWN;
            return S_OK;
        }
        if (in.vt == VT_DISPATCH) {
            IUnknown* u = nullptr;
            // A null object skips the query and yields a null VT_UNKNOWN with S_OK.
            if (in.pdispVal && FAILED(in.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u))))
                return DISP_E_TYPEMISMATCH;
            out.punkVal = u;
            out.vt = VT_UNKNOWN;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_ERROR:
        return DISP_E_TYPEMISMATCH;
    default:
        break;
    }
    // Reached by targets that are neither handled above nor numeric.
    if (!IsNumericTarget(vt)) return DISP_E_BADVARTYPE;
    // Strings must leave here, since they need the locale and the text rules of TextToVariant.
    if (in.vt == VT_BSTR) return TextToVariant(vesk::com::BstrView(in.bstrVal), lcid, vt, out);
    // Must run before the Number route, which would put the boolean through the unsigned range
    // check instead of setting all bits.
    if (BoolToUnsigned(in, vt, out)) return S_OK;
    Number n;
    if (!vesk::com::NumberFromVariant(in, n)) return DISP_E_TYPEMISMATCH;
    return NumberToVariant(n, vt, out);
}

// Shared body of the Var*FromStr functions. The field pointer selects the union member that
// TextToVariant fills for vt, so the two arguments must agree. The local variant needs no clearing
// because the types used own no memory, and *out is left alone on failure.
template <class T>
HRESULT FromText(LPCOLESTR text, LCID lcid, VARTYPE vt, T* out, T VARIANT::*field)
{
    if (!text || !out) return E_INVALIDARG;
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = TextToVariant(vesk::com::StrView(text), lcid, vt, v);
    if (SUCCEEDED(hr)) *out = v.*field;
    return hr;
}

// Allocates the result, which the caller releases with SysFreeString. A formatting error leaves
// *out untouched; a failed allocation sets it to null.
HRESULT TextResult(const VARIANT& in, LCID lcid, USHORT flags, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    std::u16string text;
    const HRESULT hr = VariantToText(in, lcid, flags, text);
    if (FAILED(hr)) return hr;
    *out = vesk::com::AllocBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!vesk::com::IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    // Null and Empty are let through separately as targets, and Coerce decides what they mean.
    if ((vt & VT_BYREF) || !(vt == VT_EMPTY || vt == VT_NULL || vesk::com::IsValidVariantType(vt)))
        return DISP_E_BADVARTYPE;
    // A private copy of the value: dest may be src, and dest is kept on failure.
    Holder in;
    HRESULT hr = VariantCopyInd(&in.v, src);
    if (FAILED(hr)) return hr;
    // The result is built here, so a failure in Coerce releases partial work and leaves dest as it
    // was.
    Holder out;
    hr = Coerce(in.v, lcid, flags, vt, out.v, 0);
    if (FAILED(hr)) return hr;
    // Releases the old value of dest only once the new one is ready. If dest is also src, the copy
    // held by in is unaffected.
    hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    // Moves the value bytewise, so ownership passes to dest without another string copy or AddRef.
    std::memcpy(static_cast<void*>(dest), &out.v, sizeof(VARIANT));
    // Without this the destructor of out would free what dest now owns.
    out.v.vt = VT_EMPTY;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt)
{
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

// ---------------------------------------------------------------------------
HRESULT VarI1FromStr(LPCOLESTR s, LCID l, ULONG, CHAR* o) { return FromText(s, l, VT_I1, o, &VARIANT::cVal); }
// In this group the unnamed ULONG flags are ignored, and each VT constant must match the type of
// the field beside it.
HRESULT VarUI1FromStr(LPCOLESTR s, LCID l, ULONG, BYTE* o) { return FromText(s, l, VT_UI1, o, &VARIANT::bVal); }
HRESULT VarI2FromStr(LPCOLESTR s, LCID l, ULONG, SHORT* o) { return FromText(s, l, VT_I2, o, &VARIANT::iVal); }
HRESULT VarUI2FromStr(LPCOLESTR s, LCID l, ULONG, USHORT* o) { return FromText(s, l, VT_UI2, o, &VARIANT::uiVal); }
HRESULT VarI4FromStr(LPCOLESTR s, LCID l, ULONG, LONG* o) { return FromText(s, l, VT_I4, o, &VARIANT::lVal); }
HRESULT VarUI4FromStr(LPCOLESTR s, LCID l, ULONG, ULONG* o) { return FromText(s, l, VT_UI4, o, &VARIANT::ulVal); }
HRESULT VarI8FromStr(LPCOLESTR s, LCID l, ULONG, LONGLONG* o) { return FromText(s, l, VT_I8, o, &VARIANT::llVal); }
HRESULT VarUI8FromStr(LPCOLESTR s, LCID l, ULONG, ULONGLONG* o) { return FromText(s, l, VT_UI8, o, &VARIANT::ullVal); }
HRESULT VarR4FromStr(LPCOLESTR s, LCID l, ULONG, FLOAT* o) { return FromText(s, l, VT_R4, o, &VARIANT::fltVal); }
HRESULT VarR8FromStr(LPCOLESTR s, LCID l, ULONG, DOUBLE* o) { return FromText(s, l, VT_R8, o, &VARIANT::dblVal); }
HRESULT VarCyFromStr(LPCOLESTR s, LCID l, ULONG, CY* o) { return FromText(s, l, VT_CY, o, &VARIANT::cyVal); }
// Goes through BoolFromText, so both "true" and "12" give VARIANT_TRUE.
HRESULT VarBoolFromStr(LPCOLESTR s, LCID l, ULONG, VARIANT_BOOL* o) { return FromText(s, l, VT_BOOL, o, &VARIANT::boolVal); }

HRESULT VarDecFromStr(LPCOLESTR text, LCID lcid, ULONG, DECIMAL* out)
{
    if (!text || !out) return E_INVALIDARG;
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = TextToVariant(vesk::com::StrView(text), lcid, VT_DECIMAL, v);
    if (SUCCEEDED(hr)) {
        *out = v.decVal;
        // This word shares storage with the variant's vt and still holds VT_DECIMAL after the
        // copy, so it is zeroed for the caller.
        out->wReserved = 0;
    }
    return hr;
}

// This and the following functions set just vt and the matching field, which is all VariantToText
// reads. The variant owns nothing and is not cleared.
HRESULT VarBstrFromI4(LONG value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromI8(LONGLONG value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_I8;
    v.llVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromUI8(ULONGLONG value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_UI8;
    v.ullVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromR4(FLOAT value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    // Keeping VT_R4 instead of widening to VT_R8 selects the seven-digit format.
    v.vt = VT_R4;
    v.fltVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromR8(DOUBLE value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromCy(CY value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_CY;
    v.cyVal = value;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromDec(const DECIMAL* value, LCID lcid, ULONG, BSTR* out)
{
    if (!value) return E_INVALIDARG;
    VARIANT v;
    v.decVal = *value;
    // Has to follow the decVal store, which writes over the same bytes as vt.
    v.vt = VT_DECIMAL;
    return TextResult(v, lcid, 0, out);
}

HRESULT VarBstrFromBool(VARIANT_BOOL value, LCID lcid, ULONG, BSTR* out)
{
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value;
    // With this flag the result is "True" or "False"; a plain VariantChangeType to a string gives
    // "-1" or "0".
    return TextResult(v, lcid, VARIANT_ALPHABOOL, out);
}

HRESULT VarI4FromR8(DOUBLE value, LONG* out)
{
    if (!out) return E_INVALIDARG;
    long long v;
    // A double outside the LONG range is reported through hr, and *out then keeps its old value.
    const HRESULT hr = vesk::com::ToSigned(Number::FromReal(value), std::numeric_limits<LONG>::min(),
                                           std::numeric_limits<LONG>::max(), v);
    if (SUCCEEDED(hr)) *out = static_cast<LONG>(v);
    return hr;
}

HRESULT VarR8FromCy(CY value, DOUBLE* out)
{
    if (!out) return E_INVALIDARG;
    *out = Number::FromCy(value.int64).ToReal();
    return S_OK;
}

HRESULT VarCyFromR8(DOUBLE value, CY* out)
{
    if (!out) return E_INVALIDARG;
    long long c;
    const HRESULT hr = vesk::com::ToCurrency(Number::FromReal(value), c);
    // CY holds the amount times 10,000, so 1.5 is stored as 15000.
    if (SUCCEEDED(hr)) out->int64 = c;
    return hr;
}

HRESULT VarR8FromDec(const DECIMAL* value, DOUBLE* out)
{
    if (!value || !out) return E_INVALIDARG;
    *out = Number::FromDecimal(*value).ToReal();
    return S_OK;
}

HRESULT VarDecFromR8(DOUBLE value, DECIMAL* out)
{
    if (!out) return E_INVALIDARG;
    return vesk::com::ToDecimal(Number::FromReal(value), *out);
}

HRESULT VarDecFromI8(LONGLONG value, DECIMAL* out)
{
    if (!out) return E_INVALIDARG;
    return vesk::com::ToDecimal(Number::FromInt(value), *out);
}

// ---------------------------------------------------------------------------
// Comparison
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags)
{
    const auto a = vesk::com::BstrView(left), b = vesk::com::BstrView(right);
    // Empty operands are settled before CompareString, so a null BSTR equals "" and sorts below
    // any text.
    if (a.empty() || b.empty()) return a.empty() && b.empty() ? VARCMP_EQ : a.empty() ? VARCMP_LT : VARCMP_GT;
    const int r = CompareString(lcid, flags, a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    switch (r) {
    case CSTR_LESS_THAN: return VARCMP_LT;
    case CSTR_EQUAL: return VARCMP_EQ;
    case CSTR_GREATER_THAN: return VARCMP_GT;
    // CompareString reports failure with 0, which lands here.
    default: return E_INVALIDARG;
    }
}

namespace {

// NaN gives 0, because both comparisons are false; this is how two equal infinities, whose
// difference is NaN, come out as equal in VarCmp.
int Sign(long double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

HRESULT FromOrder(int order) { return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ; }

// Both exact (integers, currency, decimals): compare as scaled 128-bit values.
bool ExactCompare(const Number& a, const Number& b, int& order)
{
    // Writes a number as an integer and a count of decimal places. Currency 1.5 becomes 15000 with
    // scale 4, and reals return false since they have no exact decimal scale here.
    auto scaled = [](const Number& n, __int128& mag, int& scale) {
        switch (n.kind) {
        case Number::Int: mag = n.i; scale = 0; return true;
        case Number::UInt: mag = n.u; scale = 0; return true;
        case Number::Currency: mag = n.i; scale = 4; return true;
        case Number::Decimal: mag = static_cast<__int128>(n.mag); if (n.negative) mag = -mag; scale = n.scale; return true;
        default: return false;
        }
    };
    __int128 ma, mb;
    int sa, sb;
    if (!scaled(a, ma, sa) || !scaled(b, mb, sb)) return false;
    // Up to 28 places on magnitudes under 2^96 can exceed 128 bits; fall back then.
    while (sa < sb) {
        // Below this bound a multiplication by ten stays under 2^124 and cannot overflow. For Long
        // 2 against currency 1.5, the 2 grows to 20000 at scale 4 and is compared with 15000.
        if (ma > static_cast<__int128>(1) << 120 || ma < -(static_cast<__int128>(1) << 120)) return false;
        ma *= 10;
        ++sa;
    }
    while (sb < sa) {
        if (mb > static_cast<__int128>(1) << 120 || mb < -(static_cast<__int128>(1) << 120)) return false;
        mb *= 10;
        ++sb;
    }
    order = ma < mb ? -1 : ma > mb ? 1 : 0;
    return true;
}

}  // namespace

// Returns a VARCMP_* code on success, so callers cannot treat the result as a plain S_OK. Both
// operands are copied first and the caller's variants are not changed.
HRESULT VarCmp(LPVARIANT left, LPVARIANT right, LCID lcid, ULONG flags)
{
    if (!left || !right) return E_INVALIDARG;
    Holder l, r;
    HRESULT hr = VariantCopyInd(&l.v, left);
    if (SUCCEEDED(hr)) hr = VariantCopyInd(&r.v, right);
    if (FAILED(hr)) return hr;
    for (Holder* h : {&l, &r}) {
        if (h->v.vt == VT_DISPATCH) {
            Holder value;
            hr = ValueOfObject(h->v.pdispVal, lcid, value.v);
            if (FAILED(hr)) return hr;
            // Replaces the object by its value, with references removed. Just one level is read: a
            // value that is itself an object ends as a type mismatch below.
            hr = VariantCopyInd(&h->v, &value.v);
            if (FAILED(hr)) return hr;
        }
    }
    const VARTYPE a = l.v.vt, b = r.v.vt;
    // Tested before the unsupported types, so Null against an array is VARCMP_NULL and not an
    // error.
    if (a == VT_NULL || b == VT_NULL) return VARCMP_NULL;
    if ((a & VT_ARRAY) || (b & VT_ARRAY) || a == VT_UNKNOWN || b == VT_UNKNOWN || a == VT_ERROR || b == VT_ERROR ||
        a == VT_DISPATCH || b == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    const bool sa = a == VT_BSTR, sb = b == VT_BSTR;
    if (sa || sb) {
        if (sa && sb) return VarBstrCmp(l.v.bstrVal, r.v.bstrVal, lcid, flags);
        // Empty reads as "" beside a string; any number is below any string.
        if (a == VT_EMPTY) return VarBstrCmp(nullptr, r.v.bstrVal, lcid, flags);
        if (b == VT_EMPTY) return VarBstrCmp(l.v.bstrVal, nullptr, lcid, flags);
        // No conversion is attempted, so the number 10 is below the string "9".
        return sa ? VARCMP_GT : VARCMP_LT;
    }
    Number na, nb;
    if (!vesk::com::NumberFromVariant(l.v, na) || !vesk::com::NumberFromVariant(r.v, nb)) return DISP_E_TYPEMISMATCH;
    int order;
    if (ExactCompare(na, nb, order)) return FromOrder(order);
    // Reached when an operand is real or the scaling would overflow; precision is then that of a
    // double.
    const double da = na.ToReal(), db = nb.ToReal();
    // NaN has no order, so the comparison answers as it does for Null.
    if (std::isnan(da) || std::isnan(db)) return VARCMP_NULL;
    return FromOrder(Sign(static_cast<long double>(da) - static_cast<long double>(db)));
}
