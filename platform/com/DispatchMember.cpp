/*
 * Turns a member name and arguments in reading order into a late-bound call: GetIDsOfNames finds
 * the DISPID, then Invoke runs it. Get and Call drop the HRESULT, so a failed name lookup shows
 * only as an empty value.
 */
#include "platform/com/DispatchMember.h"

#include <iterator>
#include <vector>

HRESULT DispatchMember::Invoke(IDispatch* object, const char16_t* name, WORD flags,
                               std::initializer_list<CComVariant> args, VARIANT* result, LCID lcid)
{
    // The old content is overwritten, not freed, so result must not own anything on entry.
    if (result) VariantInit(result);
    if (!object) return E_POINTER;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, lcid, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed;
    // Arguments 1, 2 are passed as 2, 1. The copies are shallow and args stays the owner, so none
    // is cleared.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) reversed.push_back(*it);
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, lcid, flags, &params, result, nullptr, nullptr);
}

CComVariant DispatchMember::Get(IDispatch* object, const char16_t* name)
{
    CComVariant value;
    Invoke(object, name, DISPATCH_PROPERTYGET, {}, &value);
    return value;
}

CComVariant DispatchMember::Call(IDispatch* object, const char16_t* name, std::initializer_list<CComVariant> args)
{
    CComVariant value;
    Invoke(object, name, DISPATCH_METHOD, args, &value);
    return value;
}
