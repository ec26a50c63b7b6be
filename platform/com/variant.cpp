// VARIANT life cycle: init, clear, copy.
#include "platform/com/oaidl.h"
#include "platform/com/variant_internal.h"

#include <cstring>

namespace vesk::com {

// Keeps the ownership rules of a VARIANT: what a value owns is released once on clear and
// duplicated on copy, while anything marked VT_BYREF is only borrowed. Each operation first sorts
// the type tag: plain values take a short path, and less common tags go through the validity check
// before a union member is touched. The copy routines finish the new value in a local variable,
// clear the destination next and move the bits in last, so a failure on the way leaves the
// destination as it was. A destination must therefore already hold an initialised value.
bool IsValidScalarType(VARTYPE t)
{
    switch (t) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN:
    case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT: case VT_RECORD:
        return true;
    default:
        return false;
    }
}

bool IsValidVariantType(VARTYPE vt)
{
    // Only the base type, VT_ARRAY and VT_BYREF may be set; a tag with another modifier bit, such
    // as VT_VECTOR, is refused.
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    if (!IsValidScalarType(base)) return false;
    if ((vt & (VT_ARRAY | VT_BYREF)) == 0) return base != VT_VARIANT;  // a bare VT_VARIANT holds nothing
    // VT_EMPTY and VT_NULL have no value to point at or to store as elements, so they cannot be
    // combined with either modifier.
    if ((vt & VT_BYREF) && !(vt & VT_ARRAY)) return base != VT_EMPTY && base != VT_NULL;
    return base != VT_EMPTY && base != VT_NULL;
}

}  // namespace vesk::com

using vesk::com::IsValidVariantType;

void VariantInit(VARIANTARG* v)
{
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
}

namespace {

// The common types, known valid at a glance: a value held in the VARIANT
// itself, a string or an object. Copies and clears of them, made many times
// per script call, skip the general check.
enum class Common { No, Plain, Owned };

// The whole tag is compared, modifier bits included, so VT_I4 is Plain but VT_I4 | VT_BYREF falls
// to No and takes the general check.
inline Common CommonType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_ERROR: case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT:
        return Common::Plain;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN:
        return Common::Owned;
    default:
        return Common::No;
    }
}

}  // namespace

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v) return E_INVALIDARG;
    const Common common = CommonType(v->vt);
    if (common == Common::Plain) {
        v->vt = VT_EMPTY;
        return S_OK;
    }
    if (common == Common::No && !IsValidVariantType(v->vt)) return DISP_E_BADVARTYPE;
    // A by-reference value belongs to someone else, so only the tag is reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray) {
                const HRESULT hr = SafeArrayDestroy(v->parray);
                // When the array cannot be destroyed the tag and pointer stay in place, so the
                // caller still owns it.
                if (FAILED(hr)) return hr;
            }
        } else {
            switch (v->vt) {
            case VT_BSTR: SysFreeString(v->bstrVal); break;
            case VT_DISPATCH: case VT_UNKNOWN:
                if (v->punkVal) v->punkVal->Release();
                break;
            default: break;
            }
        }
    }
    v->vt = VT_EMPTY;
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    const Common common = CommonType(src->vt);
    // Neither side owns anything here, so there is nothing to release or duplicate and the bits
    // can be overwritten directly.
    if (common == Common::Plain && CommonType(dest->vt) == Common::Plain) {
        std::memcpy(static_cast<void*>(dest), src, sizeof(VARIANT));
        return S_OK;
    }
    if (common == Common::No && !IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    // The bitwise copy still shares its pointers with src; the branches below replace or add a
    // reference to the owned ones.
    std::memcpy(static_cast<void*>(&copy), src, sizeof copy);
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            if (src->parray) {
                const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                // Copying by byte length keeps embedded nulls and an odd trailing byte, which a
                // copy up to the terminator would lose.
                copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
                if (!copy.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) {
            if (copy.punkVal) copy.punkVal->AddRef();
        }
    }
    // Clearing comes after the duplicate exists because releasing dest may also free what src
    // lives in.
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(static_cast<void*>(dest), &copy, sizeof copy);
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    if (!src->byref) return E_INVALIDARG;
    VARIANT value;
    VariantInit(&value);
    const VARTYPE base = src->vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        // One level only: a reference to a reference is not followed.
        const VARIANT* inner = src->pvarVal;
        if (inner->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
        // The inner variant may itself be a reference to a plain type, such as VT_I4 | VT_BYREF,
        // and this call resolves it; the test above keeps the recursion from going deeper.
        const HRESULT hr = VariantCopyInd(&value, inner);
        if (FAILED(hr)) return hr;
    } else {
        // Borrows the referenced value without owning it, so it is never cleared; VariantCopy
        // below makes the owned duplicate.
        VARIANT shallow;
        VariantInit(&shallow);
        shallow.vt = base;
        if (base & VT_ARRAY) {
            shallow.parray = *src->pparray;
        } else {
            const std::size_t size = vesk::com::ScalarSize(base);
            if (size == 0) return DISP_E_BADVARTYPE;
            if (base == VT_DECIMAL) {
                shallow.decVal = *src->pdecVal;
                // DECIMAL shares its first word with vt, so the assignment above overwrote the tag
                // and it has to be set again.
                shallow.vt = VT_DECIMAL;
            } else {
                std::memcpy(&shallow.llVal, src->byref, size);
            }
        }
        const HRESULT hr = VariantCopy(&value, &shallow);
        if (FAILED(hr)) return hr;
    }
    if (dest == src) {
        // In place: the reference is replaced, what it pointed to is not ours.
        std::memcpy(static_cast<void*>(dest), &value, sizeof value);
        return S_OK;
    }
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&value);
        return hr;
    }
    std::memcpy(static_cast<void*>(dest), &value, sizeof value);
    return S_OK;
}
