// The functions JScript adds to the language: ActiveXObject and the
// ScriptEngine* functions; Enumerator and VBArray have sources of their own.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

namespace vesk::jscript {

namespace {

// Installs native functions on a script global, with DefineBuiltins as the entry point. Each
// native follows the SpiderMonkey convention: it stores its result through rval and returns true,
// or returns false with an exception pending. ActiveXObject turns a ProgID into a COM object
// wrapped in a dispatch proxy, while the others report fixed engine details or force a collection.
constexpr int kMajorVersion = 5;
constexpr int kMinorVersion = 8;
constexpr int kBuildVersion = 16384;

// ---------------------------------------------------------------------------
// ActiveXObject(progId): a creatable object of the program's class table.
bool ActiveXObjectCtor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!args.isConstructing()) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"ActiveXObject needs new");
    // ToString may run script code, such as an object's own toString, and may throw. A missing
    // argument reads as undefined, so the lookup is for the text "undefined".
    JS::RootedString str(cx, JS::ToString(cx, args.get(0)));
    if (!str) return false;
    const std::u16string progId = JsToText(cx, str);
    CLSID clsid{};
    CComPtr<IDispatch> disp;
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&disp));
    // Failed lookup, failed creation and a null object all give the script one error, whose low
    // word 0x01AD is 429.
    if (FAILED(hr) || !disp) return ThrowScriptError(cx, JSERR_CANT_CREATE_OBJECT, u"Automation server can't create object");
    JSObject* proxy = NewDispatchProxy(cx, disp);
    if (!proxy) return false;
    args.rval().setObject(*proxy);
    return true;
}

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
    // Finalizers queue their COM references in the JsThread, so an object's Release may come only
    // at a later DrainReleases.
    JS_GC(cx);
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// JS_DefineFunctions reads up to the JS_FS_END entry, so new functions go before it.
const JSFunctionSpec kGlobalFunctions[] = {
    JS_FN("ScriptEngine", ScriptEngineFn, 0, 0),
    JS_FN("ScriptEngineMajorVersion", MajorVersionFn, 0, 0),
    JS_FN("ScriptEngineMinorVersion", MinorVersionFn, 0, 0),
    JS_FN("ScriptEngineBuildVersion", BuildVersionFn, 0, 0),
    JS_FN("CollectGarbage", CollectGarbageFn, 0, 0),
    JS_FS_END,
};

}  // namespace

bool DefineBuiltins(JSContext* cx, JS::HandleObject global)
{
    if (!JS_DefineFunctions(cx, global, kGlobalFunctions)) return false;
    // Without JSFUN_CONSTRUCTOR, new ActiveXObject would throw before reaching the native.
    if (!JS_DefineFunction(cx, global, "ActiveXObject", ActiveXObjectCtor, 1, JSFUN_CONSTRUCTOR)) return false;
    return DefineEnumerator(cx, global) && DefineVBArray(cx, global);
}

}  // namespace vesk::jscript
