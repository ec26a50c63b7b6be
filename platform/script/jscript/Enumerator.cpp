// Enumerator(collection): atEnd, item, moveNext and moveFirst over the
// collection's DISPID_NEWENUM enumerator.
#include "platform/com/ComPtr.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

namespace vesk::jscript {

namespace {

// Position of one script enumerator. Fetch reads one element ahead into current, so atEnd is
// already known when the script asks. The state owns a reference on items and the contents of
// current; a null items stands for an empty collection and keeps atEnd true.
struct EnumState {
    IEnumVARIANT* items = nullptr;
    VARIANT current{};
    bool atEnd = true;

    // Counts as an element only when Next returns S_OK and delivers exactly one, so an enumerator
    // that fails also ends the loop. With two elements the constructor's Fetch reads the first,
    // moveNext the second, and the next moveNext sets atEnd.
    void Fetch()
    {
        VariantClear(&current);
        ULONG fetched = 0;
        atEnd = !items || items->Next(1, &current, &fetched) != S_OK || fetched != 1;
        if (atEnd) VariantClear(&current);
    }
};

// Runs inside a garbage collection, where a COM Release could run foreign code that comes back
// into the engine. The cleanup is therefore queued, and it captures only the state, since obj is
// gone by then.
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

const JSClassOps kEnumOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, EnumFinalize, nullptr, nullptr, nullptr};
// Slot 0 holds the EnumState. Foreground finalization keeps EnumFinalize off the collector's
// helper threads.
const JSClass kEnumClass = {"Enumerator", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                          &kEnumOps, nullptr, nullptr, nullptr};

// Compares the class before reading the slot, because a script can call these methods on any
// object. Null means an exception has been raised, so the caller must return false.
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
    // Stored before anything can fail, so that the early returns below leave the state to the
    // finalizer.
    JS::SetReservedSlot(obj, 0, JS::PrivateValue(state));
    // A missing, null or undefined argument gives an empty enumerator, not an error.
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
        // punkVal and pdispVal share storage in the VARIANT, so one read serves both types.
        // QueryInterface adds the reference that the finalizer releases.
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
    // Once at the end, moveNext does nothing; only moveFirst can leave that state.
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

}  // namespace

bool DefineEnumerator(JSContext* cx, JS::HandleObject global)
{
    return JS_InitClass(cx, global, nullptr, &kEnumClass, EnumeratorCtor, 1, nullptr, kEnumMethods, nullptr, nullptr);
}

}  // namespace vesk::jscript
