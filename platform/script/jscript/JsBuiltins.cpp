// The functions and objects JScript adds to the language: ActiveXObject,
// Enumerator, VBArray and the ScriptEngine* functions.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

#include <functional>

namespace vesk::jscript {

namespace {

constexpr int kMajorVersion = 5;
constexpr int kMinorVersion = 8;
constexpr int kBuildVersion = 16384;

// Work a finalizer must not do during a collection, run after it.
class Deferred final : public IUnknown {
public:
    explicit Deferred(std::function<void()> fn) : fn_(std::move(fn)) {}
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        fn_();
        delete this;
        return 0;
    }

private:
    std::function<void()> fn_;
};

void RunAfterCollection(std::function<void()> fn)
{
    if (JsThread* t = JsThread::CurrentIfAny())
        t->ReleaseLater(new Deferred(std::move(fn)));
    else
        fn();
}

// ---------------------------------------------------------------------------
// ActiveXObject(progId): a creatable object of the program's class table.
bool ActiveXObjectCtor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!args.isConstructing()) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"ActiveXObject needs new");
    JS::RootedString str(cx, JS::ToString(cx, args.get(0)));
    if (!str) return false;
    const std::u16string progId = JsToText(cx, str);
    CLSID clsid{};
    CComPtr<IDispatch> disp;
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&disp));
    if (FAILED(hr) || !disp) return ThrowScriptError(cx, JSERR_CANT_CREATE_OBJECT, u"Automation server can't create object");
    JSObject* proxy = NewDispatchProxy(cx, disp);
    if (!proxy) return false;
    args.rval().setObject(*proxy);
    return true;
}

// ---------------------------------------------------------------------------
// Enumerator(collection): atEnd, item, moveNext, moveFirst over DISPID_NEWENUM.
struct EnumState {
    IEnumVARIANT* items = nullptr;
    VARIANT current{};
    bool atEnd = true;

    void Fetch()
    {
        VariantClear(&current);
        ULONG fetched = 0;
        atEnd = !items || items->Next(1, &current, &fetched) != S_OK || fetched != 1;
        if (atEnd) VariantClear(&current);
    }
};

void EnumFinalize(JS::GCContext*, JSObject* obj)
{
    auto* state = JS::GetMaybePtrFromReservedSlot<EnumState>(obj, 0);
    if (!state) return;
    RunAfterCollection([state] {
        VariantClear(&state->current);
        if (state->items) state->items->Release();
        delete state;
    });
}

const JSClassOps kEnumOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, EnumFinalize, nullptr, nullptr, nullptr};
const JSClass kEnumClass = {"Enumerator", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kEnumOps, nullptr, nullptr, nullptr};

EnumState* EnumOf(JSContext* cx, const JS::CallArgs& args)
{
    if (args.thisv().isObject() && JS::GetClass(&args.thisv().toObject()) == &kEnumClass) {
        if (auto* s = JS::GetMaybePtrFromReservedSlot<EnumState>(&args.thisv().toObject(), 0)) return s;
    }
    ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Enumerator object expected");
    return nullptr;
}

bool EnumeratorCtor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &kEnumClass, args));
    if (!obj) return false;
    auto* state = new EnumState();
    JS::SetReservedSlot(obj, 0, JS::PrivateValue(state));
    if (args.length() > 0 && !args[0].isNullOrUndefined()) {
        IDispatch* disp = args[0].isObject() ? DispatchOfProxy(&args[0].toObject()) : nullptr;
        if (!disp) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object is not a collection");
        CComVariant result;
        EXCEPINFO excep{};
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const HRESULT hr = disp->Invoke(DISPID_NEWENUM, IID_NULL, 0x400, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                        &result, &excep, nullptr);
        if (FAILED(hr)) {
            ExcepInfoClear(&excep);
            return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object is not a collection");
        }
        if ((result.vt != VT_UNKNOWN && result.vt != VT_DISPATCH) || !result.punkVal ||
            FAILED(result.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&state->items))))
            return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object is not a collection");
        state->Fetch();
    }
    args.rval().setObject(*obj);
    return true;
}

bool EnumAtEnd(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EnumState* s = EnumOf(cx, args);
    if (!s) return false;
    args.rval().setBoolean(s->atEnd);
    return true;
}

bool EnumItem(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EnumState* s = EnumOf(cx, args);
    if (!s) return false;
    if (s->atEnd) {
        args.rval().setUndefined();
        return true;
    }
    return VariantToJs(cx, s->current, args.rval());
}

bool EnumMoveNext(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EnumState* s = EnumOf(cx, args);
    if (!s) return false;
    if (!s->atEnd) s->Fetch();
    args.rval().setUndefined();
    return true;
}

bool EnumMoveFirst(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EnumState* s = EnumOf(cx, args);
    if (!s) return false;
    if (s->items) {
        s->items->Reset();
        s->Fetch();
    }
    args.rval().setUndefined();
    return true;
}

const JSFunctionSpec kEnumMethods[] = {
    JS_FN("atEnd", EnumAtEnd, 0, 0),
    JS_FN("item", EnumItem, 0, 0),
    JS_FN("moveNext", EnumMoveNext, 0, 0),
    JS_FN("moveFirst", EnumMoveFirst, 0, 0),
    JS_FS_END,
};

// ---------------------------------------------------------------------------
// VBArray: a SAFEARRAY from the program, read by the script.
void VBArrayFinalize(JS::GCContext*, JSObject* obj)
{
    auto* sa = JS::GetMaybePtrFromReservedSlot<SAFEARRAY>(obj, 0);
    if (sa) RunAfterCollection([sa] { SafeArrayDestroy(sa); });
}

const JSClassOps kVBArrayOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, VBArrayFinalize, nullptr, nullptr, nullptr};
const JSClass kVBArrayClass = {"VBArray", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kVBArrayOps, nullptr, nullptr, nullptr};

SAFEARRAY* ArrayOf(JSContext* cx, const JS::CallArgs& args)
{
    if (args.thisv().isObject()) {
        if (SAFEARRAY* sa = SafeArrayOfVBArray(cx, &args.thisv().toObject())) return sa;
    }
    ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"VBArray expected");
    return nullptr;
}

// One element as a script value.
bool ElementToJs(JSContext* cx, SAFEARRAY* sa, void* element, JS::MutableHandleValue out)
{
    VARTYPE vt = VT_VARIANT;
    SafeArrayGetVartype(sa, &vt);
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | vt;
    ref.byref = element;
    return VariantToJs(cx, ref, out);
}

bool VBArrayCtor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SAFEARRAY* from = args.get(0).isObject() ? SafeArrayOfVBArray(cx, &args.get(0).toObject()) : nullptr;
    if (!from) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"VBArray expected");
    SAFEARRAY* copy = nullptr;
    if (FAILED(SafeArrayCopy(from, &copy))) return ThrowScriptError(cx, E_OUTOFMEMORY, u"Out of memory");
    JSObject* obj = NewVBArray(cx, copy);
    if (!obj) return false;
    args.rval().setObject(*obj);
    return true;
}

bool DimensionArg(JSContext* cx, const JS::CallArgs& args, SAFEARRAY* sa, UINT* dim)
{
    int32_t d = 1;
    if (args.length() > 0 && !JS::ToInt32(cx, args[0], &d)) return false;
    if (d < 1 || static_cast<UINT>(d) > SafeArrayGetDim(sa))
        return ThrowScriptError(cx, JSERR_SUBSCRIPT_RANGE, u"Subscript out of range");
    *dim = static_cast<UINT>(d);
    return true;
}

// lbound(dim) and ubound(dim); the dimension defaults to 1.
template <HRESULT (*Bound)(SAFEARRAY*, UINT, LONG*)>
bool VBArrayBound(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SAFEARRAY* sa = ArrayOf(cx, args);
    UINT dim = 1;
    if (!sa || !DimensionArg(cx, args, sa, &dim)) return false;
    LONG bound = 0;
    Bound(sa, dim, &bound);
    args.rval().setInt32(bound);
    return true;
}

bool VBArrayDimensions(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SAFEARRAY* sa = ArrayOf(cx, args);
    if (!sa) return false;
    args.rval().setInt32(static_cast<int32_t>(SafeArrayGetDim(sa)));
    return true;
}

bool VBArrayGetItem(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SAFEARRAY* sa = ArrayOf(cx, args);
    if (!sa) return false;
    const UINT dims = SafeArrayGetDim(sa);
    if (args.length() != dims) return ThrowScriptError(cx, JSERR_SUBSCRIPT_RANGE, u"Subscript out of range");
    std::vector<LONG> indices(dims);
    for (UINT i = 0; i < dims; ++i) {
        int32_t v = 0;
        if (!JS::ToInt32(cx, args[i], &v)) return false;
        indices[i] = v;
    }
    void* element = nullptr;
    if (FAILED(SafeArrayPtrOfIndex(sa, indices.data(), &element)))
        return ThrowScriptError(cx, JSERR_SUBSCRIPT_RANGE, u"Subscript out of range");
    return ElementToJs(cx, sa, element, args.rval());
}

// Every element in memory order (the leftmost index fastest).
bool VBArrayToArray(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SAFEARRAY* sa = ArrayOf(cx, args);
    if (!sa) return false;
    size_t total = sa->cDims ? 1 : 0;
    for (UINT d = 0; d < sa->cDims; ++d) total *= sa->rgsabound[d].cElements;
    JS::RootedObject arr(cx, JS::NewArrayObject(cx, total));
    if (!arr) return false;
    auto* base = static_cast<BYTE*>(sa->pvData);
    for (size_t i = 0; i < total; ++i) {
        JS::RootedValue v(cx);
        if (!ElementToJs(cx, sa, base + i * sa->cbElements, &v) || !JS_SetElement(cx, arr, static_cast<uint32_t>(i), v))
            return false;
    }
    args.rval().setObject(*arr);
    return true;
}

const JSFunctionSpec kVBArrayMethods[] = {
    JS_FN("lbound", VBArrayBound<SafeArrayGetLBound>, 1, 0),
    JS_FN("ubound", VBArrayBound<SafeArrayGetUBound>, 1, 0),
    JS_FN("dimensions", VBArrayDimensions, 0, 0),
    JS_FN("getItem", VBArrayGetItem, 1, 0),
    JS_FN("toArray", VBArrayToArray, 0, 0),
    JS_FS_END,
};

// ---------------------------------------------------------------------------
bool ScriptEngineFn(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSString* s = JS_NewStringCopyZ(cx, "JScript");
    if (!s) return false;
    args.rval().setString(s);
    return true;
}
bool MajorVersionFn(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setInt32(kMajorVersion);
    return true;
}
bool MinorVersionFn(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setInt32(kMinorVersion);
    return true;
}
bool BuildVersionFn(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setInt32(kBuildVersion);
    return true;
}
bool CollectGarbageFn(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS_GC(cx);
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

const JSFunctionSpec kGlobalFunctions[] = {
    JS_FN("ScriptEngine", ScriptEngineFn, 0, 0),
    JS_FN("ScriptEngineMajorVersion", MajorVersionFn, 0, 0),
    JS_FN("ScriptEngineMinorVersion", MinorVersionFn, 0, 0),
    JS_FN("ScriptEngineBuildVersion", BuildVersionFn, 0, 0),
    JS_FN("CollectGarbage", CollectGarbageFn, 0, 0),
    JS_FS_END,
};

// The VBArray prototype of the realm being set up, kept on the global's
// VBArray constructor so that VariantToJs finds it.
JSObject* VBArrayProto(JSContext* cx)
{
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue ctor(cx);
    JS::RootedValue proto(cx);
    if (!global || !JS_GetProperty(cx, global, "VBArray", &ctor) || !ctor.isObject()) return nullptr;
    JS::RootedObject c(cx, &ctor.toObject());
    if (!JS_GetProperty(cx, c, "prototype", &proto) || !proto.isObject()) return nullptr;
    return &proto.toObject();
}

}  // namespace

JSObject* NewVBArray(JSContext* cx, SAFEARRAY* owned)
{
    JS::RootedObject proto(cx, VBArrayProto(cx));
    JS_ClearPendingException(cx);
    JSObject* obj = JS_NewObjectWithGivenProto(cx, &kVBArrayClass, proto);
    if (!obj) {
        SafeArrayDestroy(owned);
        return nullptr;
    }
    JS::SetReservedSlot(obj, 0, JS::PrivateValue(owned));
    return obj;
}

SAFEARRAY* SafeArrayOfVBArray(JSContext*, JSObject* obj)
{
    if (!obj || JS::GetClass(obj) != &kVBArrayClass) return nullptr;
    return JS::GetMaybePtrFromReservedSlot<SAFEARRAY>(obj, 0);
}

bool DefineBuiltins(JSContext* cx, JS::HandleObject global)
{
    if (!JS_DefineFunctions(cx, global, kGlobalFunctions)) return false;
    if (!JS_DefineFunction(cx, global, "ActiveXObject", ActiveXObjectCtor, 1, JSFUN_CONSTRUCTOR)) return false;
    if (!JS_InitClass(cx, global, nullptr, &kEnumClass, EnumeratorCtor, 1, nullptr, kEnumMethods, nullptr, nullptr))
        return false;
    if (!JS_InitClass(cx, global, nullptr, &kVBArrayClass, VBArrayCtor, 1, nullptr, kVBArrayMethods, nullptr, nullptr))
        return false;
    return true;
}

}  // namespace vesk::jscript
