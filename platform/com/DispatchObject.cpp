/*
 * Answers automation calls from two sources: a member table, own or shared, and a list of members
 * added at run time. Name lookups ask the table first and then the list, while calls by DISPID go
 * to the list when FindExpando maps the id to an entry and otherwise to the table. A run-time
 * member's DISPID is kFirstExpandoId plus its list index, so entries are marked deleted rather
 * than erased, which keeps the ids stable. Type information is built on request from the same
 * table.
 */
#include "platform/com/DispatchObject.h"

#include "platform/com/TableTypeInfo.h"
#include "platform/com/comutil.h"

#include <algorithm>

using vesk::com::AllocBstr;
using vesk::com::BstrView;
using vesk::com::NamesEqualNoCase;

DispatchObject::DispatchObject() = default;

DispatchObject::DispatchObject(std::shared_ptr<const DispatchTable> table) : shared_(std::move(table)) {}

DispatchObject::~DispatchObject()
{
    // An Expando holds a plain VARIANT that frees nothing by itself, so strings and object
    // references are cleared by hand.
    for (auto& e : expandoList_) VariantClear(&e.value);
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The id given to SetInterfaceInfo is answered with the same pointer as IDispatch. Excluding
    // IID_NULL keeps an object whose id was left null from answering to it.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IDispatchEx || (riid == iid_ && riid != IID_NULL))
        *ppv = static_cast<IDispatchEx*>(this);
    else if (riid == IID_IProvideClassInfo && hasClassInfo_)
        *ppv = static_cast<IProvideClassInfo*>(this);
    else
        return QueryExtraInterface(riid, ppv);
    AddRef();
    return S_OK;
}

// An override must AddRef what it returns, because QueryInterface passes its result on without
// reaching its own AddRef.
HRESULT DispatchObject::QueryExtraInterface(REFIID, void** ppv)
{
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return ++refs_; }

ULONG DispatchObject::Release()
{
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG n = --refs_;
    if (n == 0) {
        // Held during the final clean-up so that passing `this` around in it
        // cannot bring the count back to zero a second time.
        refs_ = 1;
        OnFinalRelease();
        delete this;
    }
    return n;
}

void DispatchObject::SetInterfaceInfo(REFIID iid, std::u16string name)
{
    iid_ = iid;
    interfaceName_ = std::move(name);
}

// The event table is kept as a bare pointer, so it must stay alive for as long as GetClassInfo may
// be called.
void DispatchObject::SetClassInfo(REFCLSID clsid, std::u16string name, const DispatchTable* eventTable,
                                  const IID& eventIid)
{
    hasClassInfo_ = true;
    clsid_ = clsid;
    className_ = std::move(name);
    eventTable_ = eventTable;
    eventIid_ = eventIid;
}

// ---------------------------------------------------------------------------
HRESULT DispatchObject::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_INVALIDARG;
    *count = 1;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    // There is a single type description, so index 0 is the only valid one.
    if (index != 0) return DISP_E_BADINDEX;
    return CreateDispatchTypeInfo(GetTable(), iid_, interfaceName_, info);
}

HRESULT DispatchObject::GetClassInfo(ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    if (!hasClassInfo_) return E_NOTIMPL;
    ITypeInfo* iface = nullptr;
    ITypeInfo* events = nullptr;
    HRESULT hr = CreateDispatchTypeInfo(GetTable(), iid_, interfaceName_, &iface);
    // Without an event table, events stays null and the class is described with its main interface
    // alone.
    if (SUCCEEDED(hr) && eventTable_) hr = CreateDispatchTypeInfo(*eventTable_, eventIid_, u"", &events);
    if (SUCCEEDED(hr)) hr = CreateClassTypeInfo(clsid_, className_, iface, events, info);
    // Both local references are dropped on success and on failure alike.
    if (iface) iface->Release();
    if (events) events->Release();
    return hr;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = GetTable().GetIDsOfNames(names, count, ids);
    // Run-time members are tried only when the table does not know the first name, so a table
    // member wins over an expando of the same name.
    if (ids[0] == DISPID_UNKNOWN && expandos_) {
        const bool exact = GetTable().CaseSensitive();
        const auto name = vesk::com::StrView(names[0]);
        for (std::size_t i = 0; i < expandoList_.size(); ++i) {
            const Expando& e = expandoList_[i];
            if (!e.deleted && (exact ? e.name == name : NamesEqualNoCase(e.name, name))) {
                // The third expando, at index 2, gets 0x40000002.
                ids[0] = kFirstExpandoId + static_cast<DISPID>(i);
                // An expando has no named parameters.
                hr = count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
                break;
            }
        }
    }
    return hr;
}

// Deleted entries are returned too, which is what lets a later assignment revive them. The pointer
// leads into the vector, so it is valid only until GetDispID adds another member.
DispatchObject::Expando* DispatchObject::FindExpando(DISPID id)
{
    if (id < kFirstExpandoId) return nullptr;
    const std::size_t index = static_cast<std::size_t>(id - kFirstExpandoId);
    return index < expandoList_.size() ? &expandoList_[index] : nullptr;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excep, UINT* argErr)
{
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (Expando* e = FindExpando(id)) return InvokeExpando(*e, lcid, flags, params, result, excep, nullptr);
    // The table may call back into this object, even release it: stay alive.
    AddRef();
    const HRESULT hr = GetTable().Invoke(static_cast<DispatchObject*>(this), id, lcid, flags, params, result, excep, argErr);
    Release();
    return hr;
}

HRESULT DispatchObject::InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* excep, IServiceProvider* caller)
{
    if (Expando* e = FindExpando(id)) return InvokeExpando(*e, lcid, flags, params, result, excep, caller);
    // Only expandos can be constructed; a table member is refused before its handler could run as
    // an ordinary call.
    if (flags & DISPATCH_CONSTRUCT) return DISP_E_MEMBERNOTFOUND;
    // As in Invoke, the extra reference keeps the object alive if a handler releases it.
    AddRef();
    const HRESULT hr = GetTable().Invoke(static_cast<DispatchObject*>(this), id, lcid, flags, params, result, excep, nullptr, caller);
    Release();
    return hr;
}

// Tries a put first, then a call on a stored object, then a read. With both DISPATCH_METHOD and
// DISPATCH_PROPERTYGET set, a member holding an object is therefore run, while one holding a
// number is simply read.
HRESULT DispatchObject::InvokeExpando(Expando& e, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* excep, IServiceProvider* caller)
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        const VARIANT* value = nullptr;
        // Named arguments come first in rgvarg, so index n fits both arrays.
        for (UINT n = 0; n < params->cNamedArgs; ++n)
            if (params->rgdispidNamedArgs[n] == DISPID_PROPERTYPUT) value = &params->rgvarg[n];
        if (!value) return DISP_E_PARAMNOTOPTIONAL;
        VARIANT copy;
        VariantInit(&copy);
        // VariantCopyInd follows a by-reference argument, so the member stores the value and not a
        // pointer to the caller's variable. Copying before the old value is cleared leaves the
        // member unchanged on failure.
        const HRESULT hr = VariantCopyInd(&copy, value);
        if (FAILED(hr)) return hr;
        VariantClear(&e.value);
        e.value = copy;
        e.deleted = false;
        return S_OK;
    }
    if (result) VariantInit(result);
    if ((flags & (DISPATCH_METHOD | DISPATCH_CONSTRUCT)) && e.value.vt == VT_DISPATCH && e.value.pdispVal) {
        // A stored function: run the object's default member with our arguments.
        IDispatch* target = e.value.pdispVal;
        // The called function may reassign or delete this very member, so the target needs its own
        // reference, and e is not used after the call.
        target->AddRef();
        IDispatchEx* ex = nullptr;
        HRESULT hr;
        const WORD kind = (flags & DISPATCH_CONSTRUCT) ? DISPATCH_CONSTRUCT : DISPATCH_METHOD;
        // IDispatchEx is preferred because it can pass caller on; plain IDispatch has no parameter
        // for it.
        if (SUCCEEDED(target->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex)))) {
            hr = ex->InvokeEx(DISPID_VALUE, lcid, kind, params, result, excep, caller);
            ex->Release();
        } else {
            hr = target->Invoke(DISPID_VALUE, IID_NULL, lcid, kind, params, result, excep, nullptr);
        }
        target->Release();
        return hr;
    }
    if (flags & DISPATCH_PROPERTYGET) {
        // A plain value takes no index: one positional argument gives 1 - 0 = 1 and is refused.
        if (params->cArgs - params->cNamedArgs > 0) return DISP_E_BADPARAMCOUNT;
        return result ? VariantCopy(result, &e.value) : S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT DispatchObject::GetDispID(BSTR name, DWORD grfdex, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    const auto text = BstrView(name);
    // A case flag from the caller overrides the table's own setting, and the case-sensitive flag
    // wins if both are given.
    const bool exact = (grfdex & fdexNameCaseSensitive) ? true
                       : (grfdex & fdexNameCaseInsensitive) ? false
                                                            : GetTable().CaseSensitive();
    if (SUCCEEDED(GetTable().IdOfName(text, exact, id))) return S_OK;
    for (std::size_t i = 0; i < expandoList_.size(); ++i) {
        Expando& e = expandoList_[i];
        if (exact ? e.name != text : !NamesEqualNoCase(e.name, text)) continue;
        if (e.deleted) {
            // A deleted name counts as unknown unless the caller asks to ensure it; then the old
            // entry returns with its former DISPID and an empty value.
            if (!(grfdex & fdexNameEnsure)) break;
            e.deleted = false;
        }
        *id = kFirstExpandoId + static_cast<DISPID>(i);
        return S_OK;
    }
    if (!(grfdex & fdexNameEnsure) || !expandos_) return DISP_E_UNKNOWNNAME;
    Expando e{std::u16string(text), {}, false};
    VariantInit(&e.value);
    // The value is still empty here, so the plain copy into the vector shares no string or object.
    expandoList_.push_back(e);
    *id = kFirstExpandoId + static_cast<DISPID>(expandoList_.size() - 1);
    return S_OK;
}

HRESULT DispatchObject::DeleteMemberByName(BSTR name, DWORD grfdex)
{
    DISPID id;
    // The ensure flag is removed so that a delete cannot create the name or revive a deleted
    // member. An unknown name gives S_FALSE, not an error.
    if (FAILED(GetDispID(name, grfdex & ~fdexNameEnsure, &id))) return S_FALSE;
    return DeleteMemberByDispID(id);
}

HRESULT DispatchObject::DeleteMemberByDispID(DISPID id)
{
    Expando* e = FindExpando(id);
    if (!e) return S_FALSE;  // table members cannot be deleted
    VariantClear(&e->value);
    // The entry keeps its name and its place, so the DISPIDs of later members do not shift.
    e->deleted = true;
    return S_OK;
}

HRESULT DispatchObject::GetMemberProperties(DISPID id, DWORD grfdexFetch, DWORD* grfdex)
{
    if (!grfdex) return E_POINTER;
    *grfdex = 0;
    DWORD props = 0;
    // This also matches deleted expandos, which report the same abilities as live ones.
    if (FindExpando(id)) {
        props = fdexPropCanGet | fdexPropCanPut | fdexPropCanPutRef | fdexPropCanCall | fdexPropCannotConstruct |
                fdexPropCannotSourceEvents | fdexPropDynamicType;
    } else {
        if (!GetTable().FirstWithId(id)) return DISP_E_UNKNOWNNAME;
        const DispatchTable& t = GetTable();
        // Each ability sets either its can or its cannot bit, and grfdexFetch then selects the
        // bits the caller asked for.
        props |= t.Find(id, DISPATCH_PROPERTYGET) ? fdexPropCanGet : fdexPropCannotGet;
        props |= t.Find(id, DISPATCH_PROPERTYPUT) ? fdexPropCanPut : fdexPropCannotPut;
        props |= t.Find(id, DISPATCH_PROPERTYPUTREF) ? fdexPropCanPutRef : fdexPropCannotPutRef;
        props |= t.Find(id, DISPATCH_METHOD) ? fdexPropCanCall : fdexPropCannotCall;
        props |= fdexPropCannotConstruct | fdexPropCannotSourceEvents;
    }
    *grfdex = props & grfdexFetch;
    return S_OK;
}

HRESULT DispatchObject::GetMemberName(DISPID id, BSTR* name)
{
    if (!name) return E_POINTER;
    *name = nullptr;
    // A deleted expando still gives its name, since its entry remains in the list.
    if (Expando* e = FindExpando(id)) {
        *name = AllocBstr(e->name);
        return S_OK;
    }
    if (const DispMember* m = GetTable().FirstWithId(id)) {
        *name = AllocBstr(m->name);
        return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::GetNextDispID(DWORD grfdex, DISPID id, DISPID* next)
{
    if (!next) return E_POINTER;
    *next = DISPID_STARTENUM;
    // One sequence: table members (when all are asked for), then expandos.
    std::vector<DISPID> order;
    // Table members without a name are left out. The order is rebuilt on each call, so no
    // enumeration state is kept between calls.
    if (grfdex & fdexEnumAll)
        for (DISPID t : GetTable().Ids())
            if (!GetTable().FirstWithId(t)->name.empty()) order.push_back(t);
    for (std::size_t i = 0; i < expandoList_.size(); ++i)
        if (!expandoList_[i].deleted) order.push_back(kFirstExpandoId + static_cast<DISPID>(i));
    std::size_t start = 0;
    // Say expandos 0x40000000 to 0x40000002 exist and the middle one was deleted after the caller
    // received it: the scan passes the table members and 0x40000000, then stops at 0x40000002. An
    // id that is neither listed nor a deleted expando gives E_INVALIDARG.
    if (id != DISPID_STARTENUM) {
        // A member deleted since the caller saw it still marks the place.
        if (Expando* e = FindExpando(id); e && e->deleted) {
            while (start < order.size() && (order[start] < kFirstExpandoId || order[start] < id)) ++start;
        } else {
            auto it = std::find(order.begin(), order.end(), id);
            if (it == order.end()) return E_INVALIDARG;
            start = static_cast<std::size_t>(it - order.begin()) + 1;
        }
    }
    // At the end, next stays DISPID_STARTENUM and S_FALSE tells the caller to stop.
    if (start >= order.size()) return S_FALSE;
    *next = order[start];
    return S_OK;
}

HRESULT DispatchObject::GetNameSpaceParent(IUnknown** parent)
{
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return E_NOTIMPL;
}
