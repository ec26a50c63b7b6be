/*
 * Builds IEnumVARIANT objects over a fixed list of values. One overload takes over a vector, the
 * other copies an array and passes the copies to the first.
 */
#include "platform/com/EnumVariant.h"

#include "platform/com/EnumSnapshot.h"

namespace {

struct VariantTraits {
    using Interface = IEnumVARIANT;
    using Item = VARIANT;
    static void Copy(VARIANT& to, const VARIANT& from)
    {
        // The destination may be uninitialised caller memory, and VariantCopy clears it before
        // writing.
        VariantInit(&to);
        VariantCopy(&to, &from);
    }
    static void Free(VARIANT& v) { VariantClear(&v); }
};
using Enum = vesk::com::EnumSnapshot<VariantTraits>;

}  // namespace

HRESULT CreateEnumVariant(std::vector<VARIANT>&& items, IEnumVARIANT** out)
{
    if (!out) return E_POINTER;
    auto snapshot = std::make_shared<Enum::Items>();
    snapshot->items = std::move(items);
    // The snapshot now owns the values, so the caller's vector is left empty.
    items.clear();
    *out = Enum::Create(std::move(snapshot));
    return S_OK;
}

HRESULT CreateEnumVariant(const VARIANT* items, ULONG count, IEnumVARIANT** out)
{
    if (!out || (count && !items)) return E_POINTER;
    std::vector<VARIANT> copies(count);
    for (ULONG i = 0; i < count; ++i) {
        VariantInit(&copies[i]);
        const HRESULT hr = VariantCopy(&copies[i], &items[i]);
        if (FAILED(hr)) {
            // Until the snapshot takes over, the copies belong to this function and must be
            // released on failure.
            for (auto& v : copies) VariantClear(&v);
            return hr;
        }
    }
    return CreateEnumVariant(std::move(copies), out);
}
