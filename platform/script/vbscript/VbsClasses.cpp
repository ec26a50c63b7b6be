// Script classes and the global object as the host sees them.
#include "platform/script/vbscript/VbsInternal.h"

#include "platform/script/vbscript/VbsParser.h"
#include "platform/script/vbscript/VbsRuntimeObjects.h"

namespace vbs {

using vesk::com::FoldName;

// The script's global name space for the host: procedures and variables.
class GlobalObject : public IDispatch {
public:
    // owner_ points at the interpreter's pointer to itself, which ~Interpreter sets to null. A
    // host may therefore keep this object longer than the interpreter; GetIDsOfNames and Invoke
    // then answer E_UNEXPECTED.
    explicit GlobalObject(std::shared_ptr<Interpreter*> owner) : owner_(std::move(owner)) {}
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
        if (n == 0) delete this;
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
        Interpreter* interp = *owner_;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (!interp) return E_UNEXPECTED;
        const std::u16string name = FoldName(vesk::com::StrView(names[0]));
        // A name gets an id only if it stands for a procedure or a global variable at this moment.
        // The id is its place in names_ plus one, and entries are only ever appended, so an id
        // handed out earlier keeps its meaning.
        if (!interp->HasProc(name) && !interp->GlobalVariable(name)) return DISP_E_UNKNOWNNAME;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) {
                ids[0] = static_cast<DISPID>(i + 1);
                // Only names[0] is looked up. Further names stand for named arguments, which are
                // not supported: their ids stay DISPID_UNKNOWN and the call reports failure.
                return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
            }
        }
        names_.push_back(name);
        ids[0] = static_cast<DISPID>(names_.size());
        return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override
    {
        Interpreter* interp = *owner_;
        if (!interp) return E_UNEXPECTED;
        if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
        const std::u16string& name = names_[id - 1];
        if (!params) return E_INVALIDARG;
        // For calls and reads a procedure wins over a variable of the same name; a put goes on to
        // the variable below.
        if (interp->HasProc(name) && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
            std::vector<Value> args;
            // rgvarg holds the arguments right to left with the named ones first, so counting down
            // restores script order: with cArgs 3 and cNamedArgs 1 this reads index 2, then 1.
            for (UINT i = params->cArgs; i-- > params->cNamedArgs;) {
                Value v;
                VariantCopyInd(&v, &params->rgvarg[i]);
                args.push_back(std::move(v));
            }
            if (!interp->Running()) interp->ClearInterrupt();
            try {
                Value r = interp->CallGlobal(name, std::move(args));
                if (result) {
                    VariantClear(result);
                    *result = r.Detach();
                }
                return S_OK;
            } catch (const RunError& e) {
                // Inside a running script the error is parked in innerError_, where RaiseInvoke
                // finds it whole, with its position. Otherwise it goes to the host's hook, if
                // there is one.
                if (interp->Running()) interp->innerError_ = std::make_unique<RunError>(e);
                else if (interp->Hooks().reportError) interp->Hooks().reportError(e);
                FillExcepInfo(excep, e);
                return DISP_E_EXCEPTION;
            } catch (const Interrupted&) {
                interp->innerInterrupt_ = true;
                return E_ABORT;
            }
        }
        Value* var = interp->GlobalVariable(name);
        if (!var) return DISP_E_MEMBERNOTFOUND;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params->cArgs < 1) return DISP_E_PARAMNOTOPTIONAL;
            return VariantCopyInd(var, &params->rgvarg[0]);
        }
        if (result) {
            VariantClear(result);
            return VariantCopy(result, var);
        }
        return S_OK;
    }

private:
    ~GlobalObject() = default;
    std::shared_ptr<Interpreter*> owner_;
    ULONG refs_ = 1;
    std::vector<std::u16string> names_;
};

IDispatch* CreateGlobalObject(std::shared_ptr<Interpreter*> owner) { return new GlobalObject(std::move(owner)); }

Value Interpreter::NewInstance(const std::u16string& name)
{
    auto it = classes_.find(name);
    if (it == classes_.end()) {
        // Script classes are searched first, so a script's own class of this name hides the
        // built-in one. Other unknown names raise 429.
        if (name == u"regexp") return Value::Object(CreateVbsRegExp());
        Raise(429);
    }
    auto* inst = new ClassInstance(self_, it->second, instances_);
    // obj takes over the reference the instance was created with. If Class_Initialize raises,
    // unwinding releases the instance through obj.
    Value obj = Value::Object(inst);
    if (it->second->init) {
        Args none;
        CallProc(*it->second->init, none, inst);
    }
    return obj;
}

void Interpreter::TerminateInstance(ClassInstance* self)
{
    const Proc* term = self->info_->term;
    // ~Interpreter clears alive_ before it releases anything, so no script code starts while the
    // interpreter is being torn down.
    if (!term || !alive_) return;
    Args none;
    try {
        CallProc(*term, none, self);
    } catch (const RunError&) {
        // An error in Class_Terminate has nowhere to go.
    } catch (const Interrupted&) {
        innerInterrupt_ = true;
    }
}

HRESULT Interpreter::InvokeInstance(ClassInstance* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* excep)
{
    auto& info = *self->info_;
    // DISPID_VALUE is translated to the class's default member; real ids are the index in members
    // plus one, as Declare assigned them.
    if (id == DISPID_VALUE) {
        if (info.defaultId == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        id = info.defaultId;
    }
    if (id < 1 || static_cast<std::size_t>(id) > info.members.size()) return DISP_E_MEMBERNOTFOUND;
    const auto& m = info.members[id - 1];
    if (!params) return E_INVALIDARG;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    Args args;
    const UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT i = params->cArgs; i-- > params->cNamedArgs;) {
        Arg a;
        VARIANT& v = params->rgvarg[i];
        // A by-reference variant is bound rather than copied, so a ByRef parameter writes into the
        // caller's variable. InvokeDispId sends script variables in this form.
        if (v.vt == (VT_BYREF | VT_VARIANT)) a.ref = static_cast<Value*>(v.pvarVal);
        else VariantCopyInd(&a.value, &v);
        args.push_back(std::move(a));
    }
    (void)positional;
    Value putValue;
    if (put) {
        // A put must carry exactly one named argument, DISPID_PROPERTYPUT, whose value lies at
        // rgvarg[0]. The loop above stopped before it, so args holds just the index arguments.
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
        VariantCopyInd(&putValue, &params->rgvarg[0]);
    } else if (params->cNamedArgs) {
        return DISP_E_NONAMEDARGS;
    }
    try {
        Value r;
        if (m.field) {
            Variable& var = self->fields_[m.field->item.name];
            if (put) {
                // Without arguments the whole field is replaced; with arguments one element of the
                // array it holds is written.
                if (args.empty()) {
                    var.v = std::move(putValue);
                } else if (IsArray(var.v)) {
                    *ArrayElement(var.v, args) = std::move(putValue);
                } else {
                    return DISP_E_BADPARAMCOUNT;
                }
            } else if (args.empty()) {
                r = var.v;
            } else {
                r = ApplyArgs(var.v, args, Expr{});
            }
        } else if (put) {
            // A Set prefers Property Set and falls back to Property Let; a plain put prefers Let
            // and falls back to Set. Whenever Set is chosen the value must be an object, or 424 is
            // raised.
            const Proc* p = (flags & DISPATCH_PROPERTYPUTREF) && m.set ? m.set : m.let ? m.let : m.set;
            if (!p) return DISP_E_MEMBERNOTFOUND;
            if (p == m.set && !IsObject(putValue)) Raise(424);
            CallProc(*p, args, self, &putValue);
        } else {
            const Proc* p = m.get ? m.get : m.method;
            if (!p) return DISP_E_MEMBERNOTFOUND;
            r = CallProc(*p, args, self);
        }
        if (result) {
            VariantClear(result);
            *result = r.Detach();
        }
        return S_OK;
    } catch (const RunError& e) {
        // Kept beside the EXCEPINFO because that cannot carry the script position; RaiseInvoke
        // rethrows this copy when the caller is script code of the same interpreter.
        innerError_ = std::make_unique<RunError>(e);
        FillExcepInfo(excep, e);
        return DISP_E_EXCEPTION;
    } catch (const Interrupted&) {
        innerInterrupt_ = true;
        return E_ABORT;
    }
}

}  // namespace vbs
