/*
 * Resolves member names to DISPIDs and serves get, put, call, delete and enumeration on one list
 * of entries. Callers first turn a name into an id through GetDispID, which can also create the
 * member, then pass that id to InvokeEx; Invoke and GetIDsOfNames are thin routes into the same
 * two. Entries stay in the list until the object dies, and deletion only clears the value and sets
 * a flag, so ids and entry pointers remain valid meanwhile. Puts pass through two overridable
 * hooks, and calls run the object stored in the member with this object as the script's "this".
 */
#include "templates/runtime/IDispatchExImpl.h"

#include "platform/base/wstring.h"

#include <cwctype>

namespace {
// Private interface id that only FromDispatch asks for, which lets it tell these objects from
// other automation objects.
const IID kImplIid = {0x7d1c3f52, 0x49a1, 0x4c0e, {0x9a, 0x4e, 0x31, 0x6b, 0x5d, 0x20, 0x8e, 0x11}};

// Compares one UTF-16 unit at a time, so only case pairs of equal length can match.
bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}
} // namespace

CIDispatchExEntry::CIDispatchExEntry(std::u16string name, DISPID id) : name(std::move(name)), dispid(id)
{
    // The value must be a valid empty VARIANT from the start, because both the destructor and the
    // first put call VariantClear on it.
    VariantInit(&value);
}

CIDispatchExEntry::~CIDispatchExEntry() { VariantClear(&value); }

IDispatchExImpl::IDispatchExImpl() = default;

IDispatchExImpl::~IDispatchExImpl()
{
    // Members go in creation order, releasing what they hold.
    for (auto& entry : entries_) entry.reset();
}

// Returns a borrowed pointer: the reference taken by QueryInterface is dropped at once, so the
// result is good only while the caller keeps `object` alive.
IDispatchExImpl* IDispatchExImpl::FromDispatch(IDispatch* object)
{
    if (!object) return nullptr;
    IDispatchExImpl* impl = nullptr;
    if (FAILED(object->QueryInterface(kImplIid, reinterpret_cast<void**>(&impl))) || !impl) return nullptr;
    impl->Release();
    return impl;
}

HRESULT IDispatchExImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IDispatchEx || riid == kImplIid) {
        *ppv = static_cast<IDispatchEx*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG IDispatchExImpl::AddRef() { return ++refs_; }

ULONG IDispatchExImpl::Release()
{
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT IDispatchExImpl::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT IDispatchExImpl::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    if (index != 0) return DISP_E_BADINDEX;
    *info = nullptr;
    return S_OK;
}

// Every name is tried even after a failure; those not found get DISPID_UNKNOWN in their slot and
// the call as a whole reports DISP_E_UNKNOWNNAME.
HRESULT IDispatchExImpl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!ids) return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        const HRESULT hr = GetDispID(names ? names[i] : nullptr, fdexNameCaseInsensitive, &ids[i]);
        if (FAILED(hr) && result == S_OK) result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT IDispatchExImpl::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* excep, UINT* argErr)
{
    if (argErr) *argErr = 0;
    return InvokeEx(id, lcid, flags, params, result, excep, nullptr);
}

// Returns deleted entries too, so callers must check the flag themselves. Without
// fdexNameCaseSensitive the oldest entry matching in any case wins: with "Name" created before
// "name", a lookup of "name" finds "Name".
CIDispatchExEntry* IDispatchExImpl::FindEntry(std::u16string_view name, DWORD flags)
{
    // Only the part before the first NUL counts, matching how GetDispID cuts the key it stores.
    const size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos) name = name.substr(0, nul);
    for (const auto& entry : entries_)
        if ((flags & fdexNameCaseSensitive) ? entry->name == name : EqualNoCase(entry->name, name)) return entry.get();
    return nullptr;
}

CIDispatchExEntry* IDispatchExImpl::ById(DISPID id)
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

HRESULT IDispatchExImpl::GetDispID(BSTR name, DWORD grfdex, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    const std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    if (CIDispatchExEntry* entry = FindEntry(text, grfdex)) {
        // With fdexNameEnsure a deleted member gives back its old id but stays deleted; the put in
        // InvokeEx is what revives it.
        if (entry->deleted && !(grfdex & fdexNameEnsure)) return DISP_E_UNKNOWNNAME;
        *id = entry->dispid;
        return S_OK;
    }
    if (!(grfdex & fdexNameEnsure)) return DISP_E_UNKNOWNNAME;
    while (byId_.count(next_)) ++next_;
    const DISPID assigned = next_;
    next_ = assigned < 0 ? 0 : assigned + 1;
    // When there is no NUL, find returns npos and min picks the full length; "ab" followed by NUL
    // and "c" is stored as "ab".
    std::u16string key(text.substr(0, std::min(text.size(), text.find(u'\0'))));
    entries_.push_back(std::make_unique<CIDispatchExEntry>(std::move(key), assigned));
    // The map holds plain pointers into entries_. They survive growth of the vector because each
    // entry is a separate heap object owned by a unique_ptr.
    byId_[assigned] = entries_.back().get();
    *id = assigned;
    return S_OK;
}

// The get, put and method blocks are tested in turn, not as alternatives, and the last one that
// runs sets the return value. For example, METHOD together with PROPERTYGET and one argument first
// yields E_INVALIDARG from the get, which the outcome of the call then replaces.
HRESULT IDispatchExImpl::InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* excep, IServiceProvider*)
{
    if (((flags & DISPATCH_CONSTRUCT) || (flags & 0xFFFF) == 0) && !constructed_) {
        constructed_ = true;
        return E_ACCESSDENIED;
    }
    HRESULT hr = E_FAIL;
    if (flags & DISPATCH_PROPERTYGET) {
        if (!result || (params && params->cArgs != 0)) {
            hr = E_INVALIDARG;
        } else {
            // The caller must pass an initialised VARIANT, since its old content is released here.
            // For a deleted member it then stays VT_EMPTY and the get succeeds.
            hr = VariantClear(result);
            if (SUCCEEDED(hr)) {
                CIDispatchExEntry* entry = ById(id);
                if (!entry) hr = DISP_E_MEMBERNOTFOUND;
                else if (entry->deleted) hr = S_OK;
                else hr = VariantCopy(result, &entry->value);
            }
        }
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // A put takes exactly one argument, either unnamed or named DISPID_PROPERTYPUT.
        const bool one = params && params->rgvarg &&
                         ((params->cArgs == 1 && params->cNamedArgs == 0) ||
                          (params->cArgs == 1 && params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                           params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT));
        if (!one) {
            hr = params && params->cArgs == 0 ? E_POINTER : DISP_E_PARAMNOTOPTIONAL;
            if (params && params->cArgs > 1) hr = DISP_E_PARAMNOTOPTIONAL;
        } else if (CIDispatchExEntry* entry = ById(id); !entry) {
            hr = DISP_E_MEMBERNOTFOUND;
        } else {
            // Both hooks see this private copy, which also keeps the new value alive while the old
            // one is released. The hook before the put runs ahead of any change, so a refusal
            // leaves value and deleted flag as they were.
            VARIANT copy;
            VariantInit(&copy);
            VariantCopy(&copy, &params->rgvarg[0]);
            bool allow = true;
            OnBeforePut(entry->name, copy, allow);
            if (!allow) {
                hr = E_ACCESSDENIED;
            } else {
                entry->deleted = false;
                hr = VariantClear(&entry->value);
                if (SUCCEEDED(hr)) hr = VariantCopy(&entry->value, &params->rgvarg[0]);
                if (SUCCEEDED(hr)) OnAfterPut(entry->name, copy);
            }
            VariantClear(&copy);
        }
    }
    if (flags & DISPATCH_METHOD) {
        CIDispatchExEntry* entry = ById(id);
        hr = !entry || entry->deleted ? DISP_E_MEMBERNOTFOUND : Call(*entry, lcid, flags, params, result, excep);
    }
    return hr;
}

// Runs the object held in the member through its default method. Any value other than a non-null
// VT_DISPATCH is a type mismatch.
HRESULT IDispatchExImpl::Call(CIDispatchExEntry& entry, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excep)
{
    VARIANT function;
    VariantInit(&function);
    // The copy holds its own reference, so the function survives even if the script it runs
    // overwrites or deletes this member.
    VariantCopy(&function, &entry.value);
    if (function.vt != VT_DISPATCH || !function.pdispVal) {
        VariantClear(&function);
        return DISP_E_TYPEMISMATCH;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    DISPPARAMS* given = params ? params : &none;
    // Keeps this object alive during the call, which may drop the last outside reference.
    AddRef();
    IDispatchEx* ex = nullptr;
    function.pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex));
    bool hasThis = false;
    // A caller that already supplies "this" keeps it: the arguments are then forwarded untouched.
    for (UINT i = 0; i < given->cNamedArgs; ++i)
        if (given->rgdispidNamedArgs && given->rgdispidNamedArgs[i] == DISPID_THIS) hasThis = true;
    HRESULT hr;
    if (ex && !hasThis) {
        // Named arguments come first in rgvarg, so "this" takes slot 0 and the others move up by
        // one. Two arguments become three, with the originals in slots 1 and 2.
        std::vector<VARIANT> args(given->cArgs + 1);
        for (VARIANT& v : args) VariantInit(&v);
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = static_cast<IDispatchEx*>(this);
        // This reference belongs to args[0] and is given back by the VariantClear loop after the
        // call.
        AddRef();
        for (UINT i = 0; i < given->cArgs; ++i) VariantCopy(&args[i + 1], &given->rgvarg[i]);
        DISPID named = DISPID_THIS;
        DISPPARAMS withThis{args.data(), &named, given->cArgs + 1, 1};
        hr = ex->InvokeEx(DISPID_VALUE, 0x400, flags, &withThis, result, excep, nullptr);
        for (VARIANT& v : args) VariantClear(&v);
    } else {
        hr = function.pdispVal->Invoke(DISPID_VALUE, IID_NULL, lcid, flags, given, result, excep, nullptr);
    }
    if (ex) ex->Release();
    VariantClear(&function);
    // May destroy this object and `entry` with it, so nothing but the local hr is used afterwards.
    Release();
    return hr;
}

// Deleting an unknown name succeeds. The entry itself must stay, as byId_ and enumeration still
// refer to it.
HRESULT IDispatchExImpl::DeleteMemberByName(BSTR name, DWORD grfdex)
{
    CIDispatchExEntry* entry = FindEntry(name ? std::u16string_view(name) : std::u16string_view(), grfdex);
    if (!entry) return S_OK;
    VariantClear(&entry->value);
    entry->deleted = true;
    return S_OK;
}

HRESULT IDispatchExImpl::DeleteMemberByDispID(DISPID id)
{
    CIDispatchExEntry* entry = ById(id);
    if (!entry) return S_OK;
    VariantClear(&entry->value);
    entry->deleted = true;
    return S_OK;
}

HRESULT IDispatchExImpl::GetMemberProperties(DISPID, DWORD, DWORD* grfdex)
{
    if (!grfdex) return E_POINTER;
    *grfdex = fdexPropCanGet | fdexPropCanPut | fdexPropCanPutRef | fdexPropCanCall | fdexPropCanConstruct |
              fdexPropCanSourceEvents;
    return S_OK;
}

// Gives the spelling used when the member was created, in a new BSTR that the caller frees.
HRESULT IDispatchExImpl::GetMemberName(DISPID id, BSTR* name)
{
    if (!name) return E_POINTER;
    *name = nullptr;
    CIDispatchExEntry* entry = ById(id);
    if (!entry || entry->deleted) return DISP_E_MEMBERNOTFOUND;
    *name = SysAllocStringLen(entry->name.data(), static_cast<UINT>(entry->name.size()));
    return S_OK;
}

HRESULT IDispatchExImpl::GetNextDispID(DWORD, DISPID id, DISPID* next)
{
    if (!next) return E_POINTER;
    *next = 0;
    size_t start = 0;
    if (id != DISPID_STARTENUM) {
        // Position is found by id among all entries, deleted ones included, so a script may delete
        // the current member while enumerating. With ids 0, 1, 2 and 1 deleted, asking after 0
        // gives 2.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->dispid == id) start = i + 1;
    }
    for (size_t i = start; i < entries_.size(); ++i) {
        if (!entries_[i]->deleted) {
            *next = entries_[i]->dispid;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT IDispatchExImpl::GetNameSpaceParent(IUnknown**) { return E_NOTIMPL; }

void IDispatchExImpl::OnBeforePut(const std::u16string&, const VARIANT&, bool& allow) { allow = true; }
void IDispatchExImpl::OnAfterPut(const std::u16string&, const VARIANT&) {}
