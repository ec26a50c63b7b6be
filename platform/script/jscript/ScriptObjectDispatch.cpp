// Script objects handed to the program: IDispatchEx over a JS object.
// A function is called through DISPID_VALUE; other members are the object's
// properties, reached by name (exactly, or without regard to case when no
// exact name exists). Calls belong to the engine's thread.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/jscript/JScriptEngine.h"

#include <js/PropertyAndElement.h>
#include <js/Wrapper.h>

namespace vesk::jscript {

namespace {

// Private: answers QueryInterface only for our own objects, so a script
// object coming back from the program is recognised.
constexpr IID IID_ScriptObjectDispatch = {0x5E3B1C70, 0x2D4A, 0x4F18, {0x9C, 0x61, 0x7A, 0x0B, 0x3E, 0x52, 0xD1, 0x94}};

class ScriptObjectDispatch final : public IDispatchEx {
public:
    ScriptObjectDispatch(RootHolder* holder, JScriptEngine* engine) : holder_(holder), engine_(engine)
    {
        if (engine_) {
            engine_->AddRef();
            engine_->TrackHolder(holder_);
        }
    }

    JSObject* Object() const { return holder_->Get(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IDispatchEx ||
            riid == IID_ScriptObjectDispatch) {
            *ppv = static_cast<IDispatchEx*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        HRESULT hr = GetDispIdOf(vesk::com::StrView(names[0]), false, false, &ids[0]);
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (SUCCEEDED(hr) && count > 1) hr = DISP_E_UNKNOWNNAME;  // script functions have no named parameters
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override
    {
        return InvokeEx(id, lcid, flags, params, result, excep, nullptr);
    }

    HRESULT GetDispID(BSTR name, DWORD grfdex, DISPID* id) override
    {
        if (!id) return E_POINTER;
        return GetDispIdOf(vesk::com::BstrView(name), grfdex & fdexNameEnsure, grfdex & fdexNameCaseSensitive, id);
    }
    HRESULT InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                     IServiceProvider*) override;
    HRESULT DeleteMemberByName(BSTR name, DWORD grfdex) override
    {
        DISPID id;
        const HRESULT hr = GetDispIdOf(vesk::com::BstrView(name), false, grfdex & fdexNameCaseSensitive, &id);
        return FAILED(hr) ? S_FALSE : DeleteMemberByDispID(id);
    }
    HRESULT DeleteMemberByDispID(DISPID id) override
    {
        if (const HRESULT hr = Usable(); FAILED(hr)) return hr;
        if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
        JSContext* cx = holder_->Thread()->Cx();
        JS::RootedObject obj(cx, Object());
        JSAutoRealm ar(cx, obj);
        JS::ObjectOpResult ok;
        JS::RootedId key(cx);
        if (!NameToId(cx, names_[id - 1], &key) || !JS_DeletePropertyById(cx, obj, key, ok)) {
            JS_ClearPendingException(cx);
            return S_FALSE;
        }
        return ok ? S_OK : S_FALSE;
    }
    HRESULT GetMemberProperties(DISPID, DWORD, DWORD* grfdex) override
    {
        if (grfdex) *grfdex = 0;
        return E_NOTIMPL;
    }
    HRESULT GetMemberName(DISPID id, BSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
        *name = vesk::com::AllocBstr(names_[id - 1]);
        return S_OK;
    }
    HRESULT GetNextDispID(DWORD, DISPID id, DISPID* next) override;
    HRESULT GetNameSpaceParent(IUnknown** parent) override
    {
        if (parent) *parent = nullptr;
        return E_NOTIMPL;
    }

private:
    // E_UNEXPECTED once the engine closed, RPC_E_WRONG_THREAD off its thread.
    HRESULT Usable() const
    {
        if (!holder_->Get()) return E_UNEXPECTED;
        return OwnThread() ? S_OK : RPC_E_WRONG_THREAD_;
    }
    ~ScriptObjectDispatch()
    {
        if (engine_) engine_->ForgetHolder(holder_);
        holder_->Destroy();
        if (engine_) engine_->Release();
    }
  public:
    bool OwnThread() const
    {
        auto t = holder_->Thread();
        return t && t->OnOwnThread() && holder_->Get();
    }

private:
    static bool NameToId(JSContext* cx, const std::u16string& name, JS::MutableHandleId id)
    {
        JS::RootedString str(cx, NewJsString(cx, name));
        return str && JS_StringToId(cx, str, id);
    }
    DISPID IdOfName(const std::u16string& name)
    {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return static_cast<DISPID>(i + 1);
        }
        names_.push_back(name);
        return static_cast<DISPID>(names_.size());
    }
    HRESULT GetDispIdOf(std::u16string_view name, bool ensure, bool caseSensitive, DISPID* id);

    std::atomic<ULONG> refs_{1};
    RootHolder* holder_;
    JScriptEngine* engine_;
    std::vector<std::u16string> names_;  // DISPID n is names_[n - 1]
};

HRESULT ScriptObjectDispatch::GetDispIdOf(std::u16string_view name, bool ensure, bool caseSensitive, DISPID* id)
{
    *id = DISPID_UNKNOWN;
    if (const HRESULT hr = Usable(); FAILED(hr)) return hr;
    JSContext* cx = holder_->Thread()->Cx();
    JS::RootedObject obj(cx, Object());
    JSAutoRealm ar(cx, obj);
    JS::RootedId key(cx);
    const std::u16string text(name);
    bool found = false;
    if (!NameToId(cx, text, &key) || !JS_HasPropertyById(cx, obj, key, &found)) {
        JS_ClearPendingException(cx);
        return DISP_E_UNKNOWNNAME;
    }
    if (found) {
        *id = IdOfName(text);
        return S_OK;
    }
    if (!caseSensitive) {
        JS::Rooted<JS::IdVector> keys(cx, JS::IdVector(cx));
        if (JS_Enumerate(cx, obj, &keys)) {
            for (size_t i = 0; i < keys.length(); ++i) {
                JS::RootedId k(cx, keys[i]);
                const std::u16string candidate = IdToText(cx, k);
                if (vesk::com::NamesEqualNoCase(candidate, text)) {
                    *id = IdOfName(candidate);
                    return S_OK;
                }
            }
        }
        JS_ClearPendingException(cx);
    }
    if (ensure) {
        JS::RootedValue undef(cx);
        if (JS_SetPropertyById(cx, obj, key, undef)) {
            *id = IdOfName(text);
            return S_OK;
        }
        JS_ClearPendingException(cx);
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT ScriptObjectDispatch::GetNextDispID(DWORD, DISPID id, DISPID* next)
{
    if (!next) return E_POINTER;
    *next = DISPID_STARTENUM;
    if (const HRESULT hr = Usable(); FAILED(hr)) return hr;
    JSContext* cx = holder_->Thread()->Cx();
    JS::RootedObject obj(cx, Object());
    JSAutoRealm ar(cx, obj);
    JS::Rooted<JS::IdVector> keys(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, obj, &keys)) {
        JS_ClearPendingException(cx);
        return S_FALSE;
    }
    const std::u16string after = id >= 1 && static_cast<size_t>(id) <= names_.size() ? names_[id - 1] : u"";
    bool passed = id == DISPID_STARTENUM;
    for (size_t i = 0; i < keys.length(); ++i) {
        JS::RootedId k(cx, keys[i]);
        const std::u16string name = IdToText(cx, k);
        if (passed) {
            *next = IdOfName(name);
            return S_OK;
        }
        passed = name == after;
    }
    return S_FALSE;
}

HRESULT ScriptObjectDispatch::InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO* excep, IServiceProvider*)
{
    if (result) VariantInit(result);
    if (excep) *excep = EXCEPINFO{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cNamedArgs > params->cArgs || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
    if (!engine_) return E_UNEXPECTED;
    if (id != DISPID_VALUE && (id < 1 || static_cast<size_t>(id) > names_.size())) return DISP_E_MEMBERNOTFOUND;
    const bool outermost = !engine_->Running();
    HRESULT hr = engine_->EnterCall();
    if (FAILED(hr)) return hr;
    JSContext* cx = holder_->Thread()->Cx();
    {
        JS::RootedObject obj(cx, Object());
        JSAutoRealm ar(cx, obj);
        hr = [&]() -> HRESULT {
            // Named arguments: the calling object and the value of a put.
            JS::RootedValue thisv(cx);
            int putIndex = -1;
            for (UINT n = 0; n < params->cNamedArgs; ++n) {
                const DISPID named = params->rgdispidNamedArgs ? params->rgdispidNamedArgs[n] : 0;
                if (named == DISPID_THIS && !VariantToJs(cx, params->rgvarg[n], &thisv)) return E_FAIL;
                if (named == DISPID_PROPERTYPUT) putIndex = static_cast<int>(n);
            }
            JS::RootedValueVector args(cx);
            const UINT positional = params->cArgs - params->cNamedArgs;
            for (UINT i = 0; i < positional; ++i) {
                JS::RootedValue v(cx);
                if (!VariantToJs(cx, params->rgvarg[params->cArgs - 1 - i], &v) || !args.append(v)) return E_FAIL;
            }
            JS::RootedValue self(cx, JS::ObjectValue(*obj));
            JS::RootedValue out(cx);
            if (id == DISPID_VALUE) {
                if ((flags & DISPATCH_METHOD) && JS::IsCallable(obj)) {
                    if (!JS::Call(cx, thisv, self, JS::HandleValueArray(args), &out)) return E_FAIL;
                } else if (flags & DISPATCH_PROPERTYGET) {
                    JSString* s = JS::ToString(cx, self);
                    if (!s) return E_FAIL;
                    out.setString(s);
                } else {
                    return DISP_E_MEMBERNOTFOUND;
                }
            } else {
                JS::RootedId key(cx);
                if (!NameToId(cx, names_[id - 1], &key)) return E_FAIL;
                if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                    if (putIndex < 0) return DISP_E_PARAMNOTOPTIONAL;
                    JS::RootedValue v(cx);
                    if (!VariantToJs(cx, params->rgvarg[putIndex], &v) || !JS_SetPropertyById(cx, obj, key, v))
                        return E_FAIL;
                    return S_OK;
                }
                JS::RootedValue member(cx);
                if (!JS_GetPropertyById(cx, obj, key, &member)) return E_FAIL;
                if ((flags & DISPATCH_METHOD) && member.isObject() && JS::IsCallable(&member.toObject())) {
                    if (!JS::Call(cx, self, member, JS::HandleValueArray(args), &out)) return E_FAIL;
                } else if ((flags & DISPATCH_PROPERTYGET) || positional == 0) {
                    out = member;
                } else {
                    return DISP_E_TYPEMISMATCH;
                }
            }
            if (result && !JsToVariant(cx, out, result)) return E_FAIL;
            return S_OK;
        }();
        if (hr == E_FAIL) hr = engine_->Failure(cx, outermost, excep);
    }
    engine_->LeaveCall();
    return hr;
}

}  // namespace

HRESULT NewScriptObjectDispatch(JSContext* cx, JS::HandleObject obj, IDispatch** out)
{
    *out = nullptr;
    auto thread = JsThread::Current();
    if (!thread) return E_OUTOFMEMORY;
    JSObject* global = JS::GetNonCCWObjectGlobal(js::UncheckedUnwrap(obj));
    JScriptEngine* engine = JScriptEngine::OfGlobal(global);
    (void)cx;
    *out = new ScriptObjectDispatch(thread->Hold(obj), engine);
    return S_OK;
}

JSObject* ScriptObjectOfDispatch(IDispatch* disp)
{
    void* p = nullptr;
    if (!disp || FAILED(disp->QueryInterface(IID_ScriptObjectDispatch, &p)) || !p) return nullptr;
    auto* own = static_cast<ScriptObjectDispatch*>(static_cast<IDispatchEx*>(p));
    // A script object of another thread's context stays behind its IDispatch.
    JSObject* obj = own->OwnThread() ? own->Object() : nullptr;
    own->Release();
    return obj;
}

}  // namespace vesk::jscript
