// Pieces of the interpreter shared by its sources: call frames, classes and
// their instances.
#pragma once

#include "platform/script/vbscript/VbsInterpreter.h"

#include "platform/com/comutil.h"
#include "platform/script/vbscript/VbsRuntimeObjects.h"

#include <mutex>
#include <unordered_set>

namespace vbs {

// The variables of one running procedure (or of the global code).
struct Frame {
    unsigned long long id = 0;  // unique per frame, for the variable caches of the syntax tree
    std::unordered_map<std::u16string, Variable> own;
    std::unordered_map<std::u16string, Variable>* vars = &own;
    std::unordered_map<std::u16string, Value*> refs;
    ClassInstance* me = nullptr;
    const Proc* proc = nullptr;
    const Program* program = nullptr;
    Value ret;
    bool resumeNext = false;
    std::vector<Value> with;
};

// A class as the runtime knows it: member ids and procedures.
struct ClassInfo {
    ClassP def;
    struct Member {
        std::u16string raw;
        const ClassField* field = nullptr;
        const Proc* method = nullptr;  // Sub or Function
        const Proc* get = nullptr;
        const Proc* let = nullptr;
        const Proc* set = nullptr;
        bool isPublic = false;
    };
    std::vector<Member> members;  // DISPID = index + 1
    std::unordered_map<std::u16string, DISPID> ids;
    DISPID defaultId = DISPID_UNKNOWN;
    const Proc* init = nullptr;
    const Proc* term = nullptr;
};

// The instances of one interpreter's classes that are alive, shared with
// them so that each can leave it whenever it goes.
struct InstanceList {
    std::mutex lock;
    std::unordered_set<ClassInstance*> live;
};

// An instance of a script class, reachable from the host through IDispatch.
class ClassInstance : public IDispatch {
public:
    ClassInstance(std::shared_ptr<Interpreter*> owner, std::shared_ptr<ClassInfo> info,
                  std::shared_ptr<InstanceList> list)
        : owner_(std::move(owner)), info_(std::move(info)), list_(std::move(list))
    {
        if (list_) {
            std::lock_guard guard(list_->lock);
            list_->live.insert(this);
        }
        for (auto& f : info_->def->fields) {
            Variable& v = fields_[f.item.name];
            if (f.item.isArray && !f.item.bounds.empty()) {
                std::vector<SAFEARRAYBOUND> b;
                for (auto it = f.item.bounds.begin(); it != f.item.bounds.end(); ++it) {
                    LONG n = 0;
                    VarI4FromR8((*it)->value.vt == VT_I2 ? (*it)->value.iVal : (*it)->value.vt == VT_I4 ? (*it)->value.lVal : (*it)->value.dblVal, &n);
                    b.push_back({static_cast<ULONG>(n + 1), 0});
                }
                v.v.vt = VT_ARRAY | VT_VARIANT;
                v.v.parray = CreateVariantArray(b.data(), b.size());
                v.fixedArray = true;
            }
        }
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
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
        if (n == 0) {
            Interpreter* interp = *owner_;
            if (interp && info_->term && !terminated_) {
                terminated_ = true;
                refs_ = 1;  // alive while Class_Terminate runs
                interp->TerminateInstance(this);
                if (--refs_ != 0) return refs_;
            }
            delete this;
        }
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        auto it = info_->ids.find(vesk::com::FoldName(vesk::com::StrView(names[0])));
        if (it == info_->ids.end() || !info_->members[it->second - 1].isPublic) hr = DISP_E_UNKNOWNNAME;
        else ids[0] = it->second;
        if (count > 1) hr = DISP_E_UNKNOWNNAME;
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        if (argErr) *argErr = 0;
        Interpreter* interp = *owner_;
        if (!interp) return E_UNEXPECTED;
        return interp->InvokeInstance(this, id, flags, params, result, excep);
    }

    std::shared_ptr<Interpreter*> owner_;
    std::shared_ptr<ClassInfo> info_;
    std::unordered_map<std::u16string, Variable> fields_;

private:
    ~ClassInstance()
    {
        if (!list_) return;
        std::lock_guard guard(list_->lock);
        list_->live.erase(this);
    }
    std::shared_ptr<InstanceList> list_;
    ULONG refs_ = 1;
    bool terminated_ = false;
};

// A run-time error as an exception for a caller through IDispatch.
inline void FillExcepInfo(EXCEPINFO* excep, const RunError& e)
{
    if (!excep) return;
    *excep = EXCEPINFO{};
    excep->scode = VbsErrorScode(e.number);
    excep->bstrDescription = vesk::com::AllocBstr(e.description);
    excep->bstrSource = vesk::com::AllocBstr(e.source);
}

// The script's global name space for the host: procedures and variables.
IDispatch* CreateGlobalObject(std::shared_ptr<Interpreter*> owner);

inline bool IsObject(const VARIANT& v) { return v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN; }
inline bool IsArray(const VARIANT& v) { return (v.vt & VT_ARRAY) != 0; }

inline SAFEARRAY* ArrayOf(const VARIANT& v)
{
    if (v.vt & VT_BYREF) return v.pparray ? *v.pparray : nullptr;
    return v.parray;
}

}  // namespace vbs
