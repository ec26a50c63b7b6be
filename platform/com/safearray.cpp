// SAFEARRAY: descriptors, data, bounds, locks, elements, redim and copies.
//
// A descriptor is allocated with a 16-byte prefix whose last four bytes hold
// the element type (FADF_HAVEVARTYPE), as the layout has always kept it.
#include "platform/com/oaidl.h"
#include "platform/com/variant_internal.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Builds and manages arrays whose descriptor and element data are separate heap blocks. Creation
// allocates the descriptor, fills in the bounds, then allocates zeroed data sized from them;
// destruction clears and frees the data before the descriptor. The feature flags decide how
// elements are copied and released, so they must match what the data really holds. Element access
// turns indices into a byte offset through one shared helper, and the lock count makes destroying
// and resizing fail while it is above zero.
constexpr std::size_t kPrefix = 16;

// Types that own something get a flag of their own, which the clear and copy code branches on.
// Other types are treated as plain bytes.
USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
    }
}

// Only SafeArrayCreate asks this. A type carrying the VT_ARRAY or VT_BYREF bit matches no case and
// is refused.
bool ElementTypeAllowed(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_UNKNOWN: case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

// Bounds in the caller's numbering: dimension 1 is the leftmost, stored last.
SAFEARRAYBOUND& Bound(SAFEARRAY* psa, UINT dim) { return psa->rgsabound[psa->cDims - dim]; }

// Saturates at the largest ULONG instead of wrapping, and SafeArrayAllocData refuses that value.
// For example 70000 by 70000 is 4900000000, above 4294967295, so the result is 4294967295. The
// product cannot overflow 64 bits, since n fits in 32 bits before each multiplication.
ULONG ElementCount(const SAFEARRAY* psa)
{
    unsigned long long n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        n *= psa->rgsabound[i].cElements;
        if (n > std::numeric_limits<ULONG>::max()) return std::numeric_limits<ULONG>::max();
    }
    return static_cast<ULONG>(n);
}

// Reads in front of the descriptor, so psa must come from SafeArrayAllocDescriptorEx, which puts
// the prefix there.
VARTYPE StoredType(const SAFEARRAY* psa)
{
    VARTYPE vt;
    std::memcpy(&vt, reinterpret_cast<const unsigned char*>(psa) - 4, sizeof vt);
    return vt;
}

// Frees what elements [first, first+count) own and zeroes them.
void ClearElements(SAFEARRAY* psa, ULONG first, ULONG count)
{
    // Widened before multiplying so that large arrays do not wrap at 32 bits. The caller keeps the
    // range inside the allocated data.
    auto* base = static_cast<unsigned char*>(psa->pvData) + static_cast<std::size_t>(first) * psa->cbElements;
    for (ULONG i = 0; i < count; ++i) {
        void* e = base + static_cast<std::size_t>(i) * psa->cbElements;
        if (psa->fFeatures & FADF_BSTR) SysFreeString(*static_cast<BSTR*>(e));
        else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            if (auto* u = *static_cast<IUnknown**>(e)) u->Release();
        } else if (psa->fFeatures & FADF_VARIANT) VariantClear(static_cast<VARIANT*>(e));
    }
    // Zero bytes read as a null BSTR, a null interface or a VT_EMPTY variant, so clearing the same
    // elements again releases nothing.
    std::memset(base, 0, static_cast<std::size_t>(count) * psa->cbElements);
}

// Copies count elements with ownership (strings duplicated, interfaces AddRef'd).
HRESULT CopyElements(const SAFEARRAY* from, SAFEARRAY* to, ULONG count)
{
    const std::size_t bytes = static_cast<std::size_t>(count) * from->cbElements;
    if (from->fFeatures & FADF_BSTR) {
        auto* src = static_cast<BSTR*>(from->pvData);
        auto* dst = static_cast<BSTR*>(to->pvData);
        for (ULONG i = 0; i < count; ++i) {
            // The old value is overwritten without being freed, so target elements must own
            // nothing on entry. Setting null first also leaves a valid element if the allocation
            // fails.
            dst[i] = nullptr;
            if (src[i]) {
                // Copying by byte length keeps embedded NULs and odd lengths.
                dst[i] = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src[i]), SysStringByteLen(src[i]));
                if (!dst[i]) return E_OUTOFMEMORY;
            }
        }
    } else if (from->fFeatures & FADF_VARIANT) {
        auto* src = static_cast<VARIANT*>(from->pvData);
        auto* dst = static_cast<VARIANT*>(to->pvData);
        for (ULONG i = 0; i < count; ++i) {
            VariantInit(&dst[i]);
            const HRESULT hr = VariantCopy(&dst[i], &src[i]);
            if (FAILED(hr)) return hr;
        }
    } else {
        // The pointers are copied first and then each non-null one gains a reference for the new
        // array.
        std::memcpy(to->pvData, from->pvData, bytes);
        if (from->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            auto* dst = static_cast<IUnknown**>(to->pvData);
            for (ULONG i = 0; i < count; ++i)
                if (dst[i]) dst[i]->AddRef();
        }
    }
    return S_OK;
}

// Turns one index per dimension, leftmost first, into a byte offset. With bounds of 3 elements
// from 1 and 4 elements from 0, indices (2, 1) give 1 * 1 + 1 * 3 = 4, which is byte 16 for 4-byte
// elements.
HRESULT OffsetOf(SAFEARRAY* psa, const LONG* indices, std::size_t* offset)
{
    if (!psa || !indices) return E_INVALIDARG;
    std::size_t index = 0, stride = 1;
    for (UINT d = 1; d <= psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = Bound(psa, d);
        // Subtracting in 64 bits keeps extreme indices and lower bounds from overflowing. An empty
        // dimension rejects every index.
        const long long rel = static_cast<long long>(indices[d - 1]) - b.lLbound;
        if (rel < 0 || rel >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
        index += static_cast<std::size_t>(rel) * stride;
        stride *= b.cElements;
    }
    *offset = index * psa->cbElements;
    return S_OK;
}

}  // namespace

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // cDims is stored in a USHORT, hence the upper limit.
    if (cDims == 0 || cDims > 65535) return E_INVALIDARG;
    // SAFEARRAY already contains one bound, so only the remaining cDims - 1 are added.
    const std::size_t size = kPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, size));
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block + kPrefix - 4, &vt, sizeof vt);
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    psa->cDims = static_cast<USHORT>(cDims);
    // VT_EMPTY leaves the features and element size at zero. The caller must then set cbElements
    // before SafeArrayAllocData, which rejects zero.
    if (vt != VT_EMPTY) {
        psa->fFeatures = FeaturesFor(vt);
        psa->cbElements = static_cast<ULONG>(vesk::com::ScalarSize(vt));
    }
    *out = psa;
    return S_OK;
}

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out) { return SafeArrayAllocDescriptorEx(VT_EMPTY, cDims, out); }

HRESULT SafeArrayAllocData(SAFEARRAY* psa)
{
    // The bounds must be filled in already, as they give the size. Any earlier pvData is replaced
    // without being freed.
    if (!psa || psa->cbElements == 0) return E_INVALIDARG;
    const ULONG n = ElementCount(psa);
    if (n == std::numeric_limits<ULONG>::max()) return E_OUTOFMEMORY;
    // Zeroed memory gives every element a valid empty value. An empty array still gets room for
    // one element, so that a null result means only failure.
    psa->pvData = std::calloc(n ? n : 1, psa->cbElements);
    return psa->pvData ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    if (psa->pvData) {
        ClearElements(psa, 0, ElementCount(psa));
        // Data marked static, embedded or automatic is not on this heap: its elements are cleared,
        // but the block and pvData stay.
        if (!(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) {
            std::free(psa->pvData);
            psa->pvData = nullptr;
        }
    }
    return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // The block starts at the prefix, so that address, not psa, goes to free. The data is not
    // touched here and must be destroyed first.
    std::free(reinterpret_cast<unsigned char*>(psa) - kPrefix);
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds)
{
    if (!bounds || !ElementTypeAllowed(vt)) return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa))) return nullptr;
    // The caller's bounds run left to right while the descriptor stores them right to left, so
    // bounds[0] lands in the last slot.
    for (UINT d = 1; d <= cDims; ++d) Bound(psa, d) = bounds[d - 1];
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    // Destroying a null array is a success, unlike in the two partial destroy functions.
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr)) return hr;
    return SafeArrayDestroyDescriptor(psa);
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt)
{
    if (!psa || !vt) return E_INVALIDARG;
    // The stored type is preferred; without it only the owning kinds can be told from their flags,
    // and plain data yields E_INVALIDARG.
    if (psa->fFeatures & FADF_HAVEVARTYPE) *vt = StoredType(psa);
    else if (psa->fFeatures & FADF_BSTR) *vt = VT_BSTR;
    else if (psa->fFeatures & FADF_UNKNOWN) *vt = VT_UNKNOWN;
    else if (psa->fFeatures & FADF_DISPATCH) *vt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_VARIANT) *vt = VT_VARIANT;
    else return E_INVALIDARG;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* lbound)
{
    if (!psa || !lbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *lbound = Bound(psa, nDim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* ubound)
{
    if (!psa || !ubound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    // An empty dimension reports an upper bound one below its lower bound: 0 elements from 1 give
    // 0.
    const SAFEARRAYBOUND& b = Bound(psa, nDim);
    *ubound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    // The count stops at 65535 although the field is wider.
    if (psa->cLocks == 0xFFFF) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data)
{
    if (!psa || !data) return E_INVALIDARG;
    // The lock stays held on success, so each successful call needs one SafeArrayUnaccessData.
    const HRESULT hr = SafeArrayLock(psa);
    *data = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Takes no lock, so the pointer is good only until the array is resized or its data destroyed.
// Hold a lock while using it.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element)
{
    if (!element) return E_INVALIDARG;
    std::size_t offset;
    const HRESULT hr = OffsetOf(psa, indices, &offset);
    if (FAILED(hr)) return hr;
    *element = static_cast<unsigned char*>(psa->pvData) + offset;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* pv)
{
    if (!pv) return E_INVALIDARG;
    std::size_t offset;
    HRESULT hr = OffsetOf(psa, indices, &offset);
    if (FAILED(hr)) return hr;
    SafeArrayLock(psa);
    void* e = static_cast<unsigned char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = *static_cast<BSTR*>(e);
        // A null string is a valid element and comes out as null with S_OK, so only a failed copy
        // of a non-null string is an error.
        BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy) hr = E_OUTOFMEMORY;
        else *static_cast<BSTR*>(pv) = copy;
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* out = static_cast<VARIANT*>(pv);
        // The output is initialised, not cleared, so whatever pv held before is not released.
        VariantInit(out);
        hr = VariantCopy(out, static_cast<VARIANT*>(e));
    } else {
        std::memcpy(pv, e, psa->cbElements);
        if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
            if (auto* u = *static_cast<IUnknown**>(pv)) u->AddRef();
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* pv)
{
    std::size_t offset;
    HRESULT hr = OffsetOf(psa, indices, &offset);
    if (FAILED(hr)) return hr;
    SafeArrayLock(psa);
    void* e = static_cast<unsigned char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        auto s = static_cast<BSTR>(pv);
        // Copying before the old string is freed lets pv be the element's own string, and leaves
        // the element unchanged when memory runs out.
        BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy) hr = E_OUTOFMEMORY;
        else {
            SysFreeString(*static_cast<BSTR*>(e));
            *static_cast<BSTR*>(e) = copy;
        }
    } else if (psa->fFeatures & FADF_VARIANT) {
        if (!pv) hr = E_INVALIDARG;
        else hr = VariantCopy(static_cast<VARIANT*>(e), static_cast<VARIANT*>(pv));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* u = static_cast<IUnknown*>(pv);
        // The new reference is taken before the old one is dropped; otherwise storing the same
        // pointer again could destroy the object.
        if (u) u->AddRef();
        if (auto* old = *static_cast<IUnknown**>(e)) old->Release();
        *static_cast<IUnknown**>(e) = u;
    } else {
        if (!pv) hr = E_INVALIDARG;
        else std::memcpy(e, pv, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound)
{
    if (!psa || !newBound) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    if (psa->fFeatures & FADF_FIXEDSIZE) return DISP_E_ARRAYISLOCKED;
    // The rightmost dimension varies slowest, so its elements form one tail.
    SAFEARRAYBOUND& last = psa->rgsabound[0];
    const ULONG oldCount = ElementCount(psa);
    // slice is the number of elements for one step of the rightmost dimension. When that dimension
    // is empty, oldCount is 0 and cannot be divided, so the other dimensions are multiplied
    // instead.
    const ULONG slice = last.cElements ? oldCount / last.cElements : [&] {
        unsigned long long n = 1;
        for (USHORT i = 1; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
        return static_cast<ULONG>(n);
    }();
    // For bounds 3 by 4, oldCount is 12 and slice is 3. Growing the last dimension to 6 gives 18,
    // so elements 12 to 17 are zeroed below; shrinking it to 2 gives 6, so elements 6 to 11 are
    // cleared.
    const unsigned long long newCount = static_cast<unsigned long long>(slice) * newBound->cElements;
    if (newCount > std::numeric_limits<ULONG>::max() / (psa->cbElements ? psa->cbElements : 1)) return E_OUTOFMEMORY;
    // The cut elements must release what they own before realloc, since they cannot be reached
    // afterwards.
    if (newCount < oldCount) ClearElements(psa, static_cast<ULONG>(newCount), oldCount - static_cast<ULONG>(newCount));
    void* data = std::realloc(psa->pvData, (newCount ? newCount : 1) * psa->cbElements);
    if (!data) return E_OUTOFMEMORY;
    // realloc leaves the added memory unset, and later clears or puts would treat garbage there as
    // pointers to release.
    if (newCount > oldCount)
        std::memset(static_cast<unsigned char*>(data) + static_cast<std::size_t>(oldCount) * psa->cbElements, 0,
                    static_cast<std::size_t>(newCount - oldCount) * psa->cbElements);
    psa->pvData = data;
    // Changed only once the new block exists, so the bounds keep describing the data if realloc
    // fails. The lower bound is replaced too.
    last = *newBound;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!psa) return S_OK;
    // Without a stored type the descriptor is made as VT_EMPTY, and the features and element size
    // come from the source below.
    VARTYPE vt = VT_EMPTY;
    if (psa->fFeatures & FADF_HAVEVARTYPE) vt = StoredType(psa);
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayAllocDescriptorEx(vt, psa->cDims, &copy);
    if (FAILED(hr)) return hr;
    // The copy's data is on the heap whatever the source used, so these flags must go, or its data
    // would not be freed and it could not be resized. The lock count starts at zero.
    copy->fFeatures = psa->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | FADF_FIXEDSIZE);
    copy->cbElements = psa->cbElements;
    std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
    if (psa->pvData) {
        hr = SafeArrayAllocData(copy);
        if (SUCCEEDED(hr)) hr = CopyElements(psa, copy, ElementCount(psa));
        if (FAILED(hr)) {
            // SafeArrayAllocData zeroed the elements, so those not yet reached are empty and a
            // partial copy can be destroyed normally.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target)
{
    if (!source || !target || source->cDims != target->cDims || source->cbElements != target->cbElements)
        return E_INVALIDARG;
    // Only the element counts must agree; lower bounds may differ, and the target keeps its own.
    for (USHORT i = 0; i < source->cDims; ++i)
        if (source->rgsabound[i].cElements != target->rgsabound[i].cElements) return E_INVALIDARG;
    const ULONG n = ElementCount(source);
    // CopyElements overwrites without freeing, so the target's old values are released first. If
    // the copy then fails, they are already gone.
    ClearElements(target, 0, n);
    return CopyElements(source, target, n);
}
