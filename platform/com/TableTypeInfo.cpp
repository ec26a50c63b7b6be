/*
 * Answers ITypeInfo queries from lists held in memory. The two Create functions fill a
 * TableTypeInfo through AddFunc or AddImplType and then hand it out; after that its lists are only
 * read, so the queries take no lock. Members are found by scanning the function list, and
 * implemented types by their position in the other list. Descriptors are allocated for each
 * request and have to come back through the matching Release method of this class.
 */
#include "platform/com/TableTypeInfo.h"

#include "platform/com/comutil.h"

#include <atomic>
#include <string>
#include <vector>

using vesk::com::AllocBstr;
using vesk::com::NamesEqualNoCase;
using vesk::com::StrView;

namespace {

// One member in one invoke kind. Several entries may share an id and a name, for example the get
// and put forms of a property, so the lookups below have to choose between them.
struct FuncInfo {
    MEMBERID id;
    std::u16string name;
    INVOKEKIND kind;
    VARTYPE result;
    std::vector<DispParam> params;
    std::vector<std::u16string> paramNames;
};

// A single allocation owns both the descriptor and the parameter array it points into. The array
// must not be resized once lprgelemdescParam has been set, or that pointer would dangle.
struct FuncDescBlock {
    FUNCDESC desc;  // first, so the block is freed through the FUNCDESC pointer
    std::vector<ELEMDESC> params;
};

class TableTypeInfo final : public ITypeInfo {
public:
    TableTypeInfo(TYPEKIND kind, const GUID& guid, std::u16string_view name) : kind_(kind), guid_(guid), name_(name) {}

    void AddFunc(FuncInfo f) { funcs_.push_back(std::move(f)); }
    // Takes its own reference, which the destructor gives back. The order of calls fixes the index
    // under which each type is later found.
    void AddImplType(ITypeInfo* info, INT flags)
    {
        info->AddRef();
        impl_.push_back({info, flags});
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT GetTypeAttr(TYPEATTR** attr) override
    {
        if (!attr) return E_INVALIDARG;
        auto* a = new TYPEATTR{};
        a->guid = guid_;
        a->typekind = kind_;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->cFuncs = static_cast<WORD>(funcs_.size());
        a->cImplTypes = static_cast<WORD>(impl_.size());
        // Seven pointers are the three IUnknown and four IDispatch methods, which makes 56 bytes
        // with 8-byte pointers.
        a->cbSizeVft = kind_ == TKIND_DISPATCH ? static_cast<WORD>(7 * sizeof(void*)) : 0;
        a->cbAlignment = sizeof(void*);
        a->wTypeFlags = kind_ == TKIND_DISPATCH ? TYPEFLAG_FDISPATCHABLE : TYPEFLAG_FCANCREATE;
        a->wMajorVerNum = 1;
        *attr = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

    HRESULT GetTypeComp(ITypeComp** comp) override
    {
        if (comp) *comp = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override
    {
        if (!desc) return E_INVALIDARG;
        if (index >= funcs_.size()) return TYPE_E_ELEMENTNOTFOUND;
        const FuncInfo& f = funcs_[index];
        auto* block = new FuncDescBlock{};
        block->params.resize(f.params.size());
        // Counts the optional parameters for cParamsOpt: one required and two optional ones give
        // cParams 3 and cParamsOpt 2.
        SHORT optional = 0;
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            block->params[i].tdesc.vt = f.params[i].vt;
            block->params[i].paramdesc.wParamFlags =
                static_cast<USHORT>(PARAMFLAG_FIN | (f.params[i].optional ? PARAMFLAG_FOPT : 0));
            if (f.params[i].optional) ++optional;
        }
        FUNCDESC& d = block->desc;
        d.memid = f.id;
        d.lprgelemdescParam = block->params.empty() ? nullptr : block->params.data();
        d.funckind = FUNC_DISPATCH;
        d.invkind = f.kind;
        d.callconv = CC_STDCALL;
        d.cParams = static_cast<SHORT>(f.params.size());
        d.cParamsOpt = optional;
        // A member without a result is stored as VT_EMPTY but described to callers as returning
        // VT_VOID.
        d.elemdescFunc.tdesc.vt = f.result == VT_EMPTY ? static_cast<VARTYPE>(VT_VOID) : f.result;
        *desc = &block->desc;
        return S_OK;
    }
    // The cast undoes what GetFuncDesc did, so only pointers obtained there may be passed.
    // Deleting the block frees the parameter array as well.
    void ReleaseFuncDesc(FUNCDESC* desc) override { delete reinterpret_cast<FuncDescBlock*>(desc); }

    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count) return E_INVALIDARG;
        *count = 0;
        // Of the entries sharing this id, the one with the most parameter names is used, so a put
        // form with an extra argument is preferred to a shorter get form. On a tie the first entry
        // stays.
        const FuncInfo* f = nullptr;
        for (const auto& fi : funcs_)
            if (fi.id == id && (!f || fi.paramNames.size() > f->paramNames.size())) f = &fi;
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        if (maxNames == 0) return S_OK;
        // The member's name comes first and its parameters follow in order until the array is
        // full. With maxNames 2 and three parameters, the caller gets the member, the first
        // parameter and a count of 2.
        names[(*count)++] = AllocBstr(f->name);
        for (const auto& p : f->paramNames) {
            if (*count >= maxNames) break;
            names[(*count)++] = AllocBstr(p);
        }
        return S_OK;
    }

    // The index itself serves as the reference handle, and GetRefTypeInfo uses it to index the
    // same list.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override
    {
        if (!ref) return E_INVALIDARG;
        if (index >= impl_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *ref = index;
        return S_OK;
    }

    HRESULT GetImplTypeFlags(UINT index, INT* flags) override
    {
        if (!flags) return E_INVALIDARG;
        if (index >= impl_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *flags = impl_[index].flags;
        return S_OK;
    }

    // The first name is a member and the rest are its parameters, whose ids are their zero-based
    // positions. For a member with parameters a and b, asking for the member and "B" gives the
    // member's id and 1. An unknown name does not stop the loop: its id becomes MEMBERID_NIL, the
    // others are still resolved, and the call returns DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        HRESULT hr = S_OK;
        const FuncInfo* owner = nullptr;
        ids[0] = MEMBERID_NIL;
        for (const auto& f : funcs_)
            if (NamesEqualNoCase(f.name, StrView(names[0]))) {
                ids[0] = f.id;
                if (!owner || f.paramNames.size() > owner->paramNames.size()) owner = &f;
            }
        if (ids[0] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
        for (UINT n = 1; n < count; ++n) {
            ids[n] = MEMBERID_NIL;
            if (owner)
                for (std::size_t p = 0; p < owner->paramNames.size(); ++p)
                    if (NamesEqualNoCase(owner->paramNames[p], StrView(names[n]))) ids[n] = static_cast<MEMBERID>(p);
            if (ids[n] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT Invoke(PVOID instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        // The untyped instance is cast straight to IDispatch, so the caller must pass exactly that
        // interface pointer and not another interface of the same object.
        if (!instance || kind_ != TKIND_DISPATCH) return E_INVALIDARG;
        return static_cast<IDispatch*>(instance)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result,
                                                         excep, argErr);
    }

    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override
    {
        const std::u16string* found = nullptr;
        // MEMBERID_NIL asks about the type itself. Otherwise the first entry with the id will do,
        // since only its name is read.
        if (id == MEMBERID_NIL) found = &name_;
        else
            for (const auto& f : funcs_)
                if (f.id == id) {
                    found = &f.name;
                    break;
                }
        if (!found) return TYPE_E_ELEMENTNOTFOUND;
        if (name) *name = AllocBstr(*found);
        if (doc) *doc = nullptr;
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }

    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override
    {
        if (!info) return E_INVALIDARG;
        *info = nullptr;
        if (ref >= impl_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *info = impl_[ref].info;
        (*info)->AddRef();
        return S_OK;
    }

    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override
    {
        if (lib) *lib = nullptr;
        if (index) *index = 0;
        return E_NOTIMPL;
    }

private:
    // Private, so that objects end only through Release. It returns the references taken by
    // AddImplType.
    ~TableTypeInfo() override
    {
        for (auto& i : impl_) i.info->Release();
    }

    struct Impl {
        ITypeInfo* info;
        INT flags;
    };
    // Starts at one for the creator, which is why the Create functions hand the object out without
    // another AddRef.
    std::atomic<ULONG> refs_{1};
    TYPEKIND kind_;
    GUID guid_;
    std::u16string name_;
    std::vector<FuncInfo> funcs_;
    std::vector<Impl> impl_;
};

// Compares the whole value, not single bits: a member marked as both method and property get
// matches no case and is described as INVOKE_FUNC.
INVOKEKIND KindOf(WORD kind)
{
    switch (kind) {
    case DISPATCH_PROPERTYGET: return INVOKE_PROPERTYGET;
    case DISPATCH_PROPERTYPUT: return INVOKE_PROPERTYPUT;
    case DISPATCH_PROPERTYPUTREF: return INVOKE_PROPERTYPUTREF;
    default: return INVOKE_FUNC;
    }
}

}  // namespace

HRESULT CreateDispatchTypeInfo(const DispatchTable& table, REFIID iid, std::u16string_view name, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    auto* info = new TableTypeInfo(TKIND_DISPATCH, iid, name);
    for (const auto& m : table.Members()) {
        FuncInfo f{m.id, m.name, KindOf(m.kind), m.result, m.params, {}};
        for (const auto& p : m.params) f.paramNames.emplace_back(p.name);
        info->AddFunc(std::move(f));
    }
    *out = info;
    return S_OK;
}

HRESULT CreateClassTypeInfo(REFCLSID clsid, std::u16string_view name, ITypeInfo* defaultInterface,
                            ITypeInfo* eventInterface, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    if (!defaultInterface) return E_INVALIDARG;
    auto* info = new TableTypeInfo(TKIND_COCLASS, clsid, name);
    // Added first, so the default interface has index 0 and the event interface, when there is
    // one, index 1.
    info->AddImplType(defaultInterface, IMPLTYPEFLAG_FDEFAULT);
    if (eventInterface) info->AddImplType(eventInterface, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    *out = info;
    return S_OK;
}
