// VBArray: a SAFEARRAY from the program, read by the script (dimensions,
// lbound, ubound, getItem, toArray).
#include "platform/com/ComPtr.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

namespace vesk::jscript {

namespace {

void VBArrayFinalize(JS::GCContext*, JSObject* obj)
{
    auto* sa = JS::GetMaybePtrFromReservedSlot<SAFEARRAY>(obj, 0);
    if (sa) RunAfterCollection([sa] { SafeArrayDestroy(sa); });
}

const JSClassOps kVBArrayOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, VBArrayFinalize, nullptr, nullptr, nullptr};
const JSClass kVBArrayClass = {"VBArray", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                          &kVBArrayOps, nullptr, nullptr, nullptr};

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

bool DefineVBArray(JSContext* cx, JS::HandleObject global)
{
    return JS_InitClass(cx, global, nullptr, &kVBArrayClass, VBArrayCtor, 1, nullptr, kVBArrayMethods, nullptr, nullptr);
}

}  // namespace vesk::jscript
