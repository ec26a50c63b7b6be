// Automation objects as script objects: a proxy whose property reads, writes
// and calls go to the object's IDispatch.
//
// A read tries the member as a property first; a member that refuses that
// (a method, or a property that needs arguments such as Item) reads as a
// function which calls it, so obj.Name, obj.Run(1) and obj.Item(1) all work.
// What was learnt about a name is remembered on the proxy, so a method is
// not tried as a property again. The proxy itself is callable: obj(1) calls
// the default member. for (x in obj) walks the object's enumerator
// (DISPID_NEWENUM) and gives each item, or the members of an IDispatchEx
// object without one.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/Proxy.h>
#include <js/PropertyAndElement.h>
#include <js/Symbol.h>

#include <array>

namespace vesk::jscript {

namespace {

// Connects SpiderMonkey's proxy traps to COM: NewDispatchProxy wraps an IDispatch and holds one
// reference until finalize, and DispatchOfProxy gets the pointer back. Reads end in get, which
// resolves a name to a DISPID and keeps either that number or a callable function in a cache on
// the proxy; set and delete_ drop the entry, so the next read learns the name afresh. Script
// arguments pass through ArgList into Invoke, and results return through VariantToJs.
// DefineGlobalMember puts the same reads and writes behind accessors on the global. A trap's
// return value tells success from failure; its answer goes out through a parameter.
constexpr size_t kCacheSlot = 0;        // proxy slot: object of name -> function or dispid
constexpr size_t kCallableSlot = 1;     // proxy slot: whether the object has a default member
// The method read last and its name (an atom, so the same name is the same
// string): a loop calling one method reads it every turn.
constexpr size_t kLastNameSlot = 2;
constexpr size_t kLastMethodSlot = 3;
constexpr size_t kFnTarget = 0;         // method function slots: the proxy
constexpr size_t kFnDispid = 1;         //   and the member's DISPID
constexpr LCID kLcid = 0x0400;          // LOCALE_USER_DEFAULT

// Asked after the name was resolved, so these results are taken to mean that the member exists but
// does not answer a read without arguments; get and GlobalMemberGet then build a function for it.
// Other failures, DISP_E_EXCEPTION among them, are thrown to the script.
bool IsMethodRefusal(HRESULT hr)
{
    return hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL ||
           hr == DISP_E_PARAMNOTFOUND;
}

// Whether parameter index of the member is declared as an array.
bool ParamWantsArray(IDispatch* disp, DISPID id, unsigned index)
{
    UINT count = 0;
    if (FAILED(disp->GetTypeInfoCount(&count)) || count == 0) return false;
    CComPtr<ITypeInfo> info;
    if (FAILED(disp->GetTypeInfo(0, kLcid, &info)) || !info) return false;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) return false;
    // Copied out because the TYPEATTR belongs to the type info and must not be read after
    // ReleaseTypeAttr.
    const WORD funcs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    bool wants = false;
    for (UINT i = 0; i < funcs && !wants; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(i, &fd)) || !fd) continue;
        // One DISPID can have several descriptions, such as a property's getter and setter, so the
        // search goes on past a match that does not want an array. An argument beyond the declared
        // parameters fails the index test before the parameter array is read.
        if (fd->memid == id && index < static_cast<unsigned>(fd->cParams) && fd->lprgelemdescParam)
            wants = (fd->lprgelemdescParam[index].tdesc.vt & VT_ARRAY) != 0;
        info->ReleaseFuncDesc(fd);
    }
    return wants;
}

// Arguments in DISPPARAMS order (last argument first), cleared on scope exit.
class ArgList {
public:
    ~ArgList()
    {
        for (unsigned i = 0; i < count_; ++i) VariantClear(&items_[i]);
    }
    // Converts the script arguments and leaves them owned by the list; false means a conversion
    // failed and the call must not be made. Use it once per list: a second call would initialise
    // over variants that still own values.
    bool Fill(JSContext* cx, IDispatch* disp, DISPID id, const JS::CallArgs& args)
    {
        const unsigned n = args.length();
        // The few arguments of a usual call need no heap.
        if (n > kInline) {
            // Seven or more arguments move to the heap. The vector is not resized after this, so
            // the pointer stays valid while the list is used.
            more_.resize(n);
            items_ = more_.data();
        }
        // All n slots become VT_EMPTY before count_ is set and before any conversion, so a failure
        // halfway still leaves a list the destructor can clear. Slots beyond count_ stay
        // uninitialised and must not be cleared.
        for (unsigned i = 0; i < n; ++i) VariantInit(&items_[i]);
        count_ = n;
        for (unsigned i = 0; i < n; ++i) {
            // With three arguments, i = 0 fills items_[2] and i = 2 fills items_[0].
            VARIANT& slot = items_[n - 1 - i];
            bool ok;
            bool isArray = false;
            if (args[i].isObject()) {
                JS::RootedObject o(cx, &args[i].toObject());
                JS::IsArrayObject(cx, o, &isArray);
            }
            // The type information is asked only for real arrays, since walking it takes several
            // COM calls. It is given i, the position as written in the script, not the reversed
            // slot.
            if (isArray && ParamWantsArray(disp, id, i))
                ok = JsToSafeArray(cx, args[i], &slot);
            else
                ok = JsToVariant(cx, args[i], &slot);
            if (!ok) return false;
        }
        return true;
    }
    VARIANT* Data() { return count_ ? items_ : nullptr; }
    UINT Count() const { return count_; }

private:
    static constexpr unsigned kInline = 6;
    VARIANT few_[kInline];
    std::vector<VARIANT> more_;
    VARIANT* items_ = few_;
    unsigned count_ = 0;
};

class DispatchProxyHandler final : public js::BaseProxyHandler {
public:
    static const char family;
    constexpr DispatchProxyHandler() : js::BaseProxyHandler(&family) {}

    // Builds the descriptor from has and get, so asking for one runs the property's getter in the
    // automation object. Nothing together with a true return means the member does not exist, as
    // opposed to a failure.
    bool getOwnPropertyDescriptor(JSContext* cx, JS::HandleObject proxy, JS::HandleId id,
                                  JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc) const override
    {
        desc.set(mozilla::Nothing());
        bool found = false;
        if (!has(cx, proxy, id, &found)) return false;
        if (!found) return true;
        JS::RootedValue v(cx);
        JS::RootedValue receiver(cx, JS::ObjectValue(*proxy));
        if (!get(cx, proxy, receiver, id, &v)) return false;
        desc.set(mozilla::Some(JS::PropertyDescriptor::Data(
            v, {JS::PropertyAttribute::Configurable, JS::PropertyAttribute::Enumerable, JS::PropertyAttribute::Writable})));
        return true;
    }
    bool defineProperty(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::Handle<JS::PropertyDescriptor> desc,
                        JS::ObjectOpResult& result) const override
    {
        if (!desc.hasValue()) return result.succeed();
        JS::RootedValue v(cx, desc.value());
        JS::RootedValue receiver(cx, JS::ObjectValue(*proxy));
        return set(cx, proxy, id, v, receiver, result);
    }
    bool ownPropertyKeys(JSContext* cx, JS::HandleObject proxy, JS::MutableHandleIdVector props) const override
    {
        CComPtr<IDispatchEx> ex;
        if (FAILED(DispatchOfProxy(proxy)->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex))) || !ex)
            return true;
        DISPID id = DISPID_STARTENUM;
        // Each call gives the id after the one passed in, starting from DISPID_STARTENUM, and a
        // result other than S_OK ends the walk. A member whose name cannot be fetched is left out.
        while (ex->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
            CComBSTR name;
            if (FAILED(ex->GetMemberName(id, &name))) continue;
            JS::RootedString str(cx, NewJsString(cx, name.View()));
            JS::RootedId key(cx);
            if (!str || !JS_StringToId(cx, str, &key) || !props.append(key)) return false;
        }
        return true;
    }
    bool delete_(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::ObjectOpResult& result) const override
    {
        CComPtr<IDispatchEx> ex;
        if (SUCCEEDED(DispatchOfProxy(proxy)->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex))) && ex) {
            CComBSTR name(IdToText(cx, id));
            ex->DeleteMemberByName(name, fdexNameCaseInsensitive);
        }
        ForgetMethod(proxy);
        // has and get consult the cache before the object, so an entry left here would keep a
        // deleted member visible.
        if (JSObject* cache = CacheOf(proxy)) {
            JS::RootedObject c(cx, cache);
            JS::ObjectOpResult ignored;
            JS_DeletePropertyById(cx, c, id, ignored);
        }
        return result.succeed();
    }
    // An ordinary null prototype: lookups end at this proxy and do not fall through to
    // Object.prototype, which is why get supplies toString and valueOf itself.
    bool getPrototypeIfOrdinary(JSContext*, JS::HandleObject, bool* isOrdinary,
                                JS::MutableHandleObject protop) const override
    {
        *isOrdinary = true;
        protop.set(nullptr);
        return true;
    }
    bool preventExtensions(JSContext*, JS::HandleObject, JS::ObjectOpResult& result) const override
    {
        return result.failCantPreventExtensions();
    }
    bool isExtensible(JSContext*, JS::HandleObject, bool* extensible) const override
    {
        *extensible = true;
        return true;
    }

    bool has(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* bp) const override
    {
        *bp = false;
        // The true return means no error; *bp stays false, so symbols are reported as absent.
        if (id.isSymbol()) return true;
        if (JSObject* cache = CacheOf(proxy)) {
            JS::RootedObject c(cx, cache);
            if (!JS_HasOwnPropertyById(cx, c, id, bp)) return false;
            if (*bp) return true;
        }
        std::u16string name = IdToText(cx, id);
        LPOLESTR names[] = {name.data()};
        DISPID dispid;
        *bp = SUCCEEDED(DispatchOfProxy(proxy)->GetIDsOfNames(IID_NULL, names, 1, kLcid, &dispid));
        return true;
    }
    bool hasOwn(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* bp) const override
    {
        return has(cx, proxy, id, bp);
    }

    // Tries, in order, the last method read, the name cache and then the object itself. The first
    // read of a member costs GetIDsOfNames and an Invoke; later ones cost a single Invoke for a
    // property and none for a method, until a write or delete makes the proxy forget the name.
    bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue, JS::HandleId id,
             JS::MutableHandleValue vp) const override
    {
        vp.setUndefined();
        if (id.isSymbol()) return true;
        if (id.isString()) {
            const JS::Value& last = js::GetProxyReservedSlot(proxy, kLastNameSlot);
            if (last.isString() && last.toString() == id.toString()) {
                vp.set(js::GetProxyReservedSlot(proxy, kLastMethodSlot));
                return true;
            }
        }
        IDispatch* disp = DispatchOfProxy(proxy);
        JS::RootedObject cache(cx, CacheOf(proxy));
        if (cache) {
            JS::RootedValue known(cx);
            if (!JS_GetPropertyById(cx, cache, id, &known)) return false;
            // An object is a method function stored by an earlier read; an int32 is the DISPID of
            // a property, whose value is fetched afresh because the automation object can change
            // it at any time.
            if (known.isObject()) {
                RememberMethod(proxy, id, known);
                vp.set(known);
                return true;
            }
            if (known.isInt32()) return InvokeGet(cx, disp, known.toInt32(), id, vp);
        }
        std::u16string name = IdToText(cx, id);
        LPOLESTR names[] = {name.data()};
        DISPID dispid;
        if (FAILED(disp->GetIDsOfNames(IID_NULL, names, 1, kLcid, &dispid))) {
            // Converting the object to a string or number reads these names, and without a
            // substitute function that read would throw below. The function is not cached, so has
            // goes on reporting the name as absent.
            if (name == u"toString" || name == u"valueOf") return DefaultValueFunction(cx, proxy, id, vp);
            // Names the language itself probes read as undefined.
            if (name == u"toJSON" || name == u"then" || name == u"constructor" || name == u"length" ||
                name == u"prototype")
                return true;
            // Unlike a plain script object, where a missing name reads as undefined, an unknown
            // member raises an error, even in a mere test such as `if (obj.Foo)`.
            return ThrowScriptError(cx, JSERR_OBJECT_NOT_SUPPORT_PROPERTY,
                                    u"Object doesn't support this property or method");
        }
        if (!cache) {
            // The null prototype matters: with Object.prototype behind the cache, looking up a
            // name such as toString would find the inherited function and return it as if it were
            // a method of the automation object.
            cache = JS_NewObjectWithGivenProto(cx, nullptr, nullptr);
            if (!cache) return false;
            js::SetProxyReservedSlot(proxy, kCacheSlot, JS::ObjectValue(*cache));
        }
        // A property answers a read without arguments; anything refusing
        // that is called instead.
        CComVariant result;
        EXCEPINFO excep{};
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const HRESULT hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr);
        if (SUCCEEDED(hr)) {
            JS::RootedValue marker(cx, JS::Int32Value(dispid));
            if (!JS_DefinePropertyById(cx, cache, id, marker, JSPROP_ENUMERATE)) return false;
            return VariantToJs(cx, result, vp);
        }
        // A property that threw says why; a member that refuses the read is a method.
        if (!IsMethodRefusal(hr)) return ThrowDispatchError(cx, hr, &excep, name);
        // The refusal is not passed on to the script, so any strings the object put into excep are
        // freed here.
        ExcepInfoClear(&excep);
        JS::RootedObject fn(cx, MakeMethod(cx, proxy, id, dispid));
        if (!fn) return false;
        JS::RootedValue fv(cx, JS::ObjectValue(*fn));
        if (!JS_DefinePropertyById(cx, cache, id, fv, JSPROP_ENUMERATE)) return false;
        RememberMethod(proxy, id, fv);
        vp.set(fv);
        return true;
    }

    bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v, JS::HandleValue,
             JS::ObjectOpResult& result) const override
    {
        IDispatch* disp = DispatchOfProxy(proxy);
        std::u16string name = IdToText(cx, id);
        if (id.isSymbol()) return result.succeed();
        LPOLESTR names[] = {name.data()};
        DISPID dispid;
        HRESULT hr = disp->GetIDsOfNames(IID_NULL, names, 1, kLcid, &dispid);
        if (FAILED(hr)) {
            // An object that takes new members gets one.
            CComPtr<IDispatchEx> ex;
            if (SUCCEEDED(disp->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex))) && ex) {
                CComBSTR bname(name);
                // fdexNameEnsure creates the member when it is missing, so `obj.newName = 1` works
                // on an expandable object. A plain IDispatch keeps the failed hr and the write
                // throws.
                hr = ex->GetDispID(bname, fdexNameEnsure | fdexNameCaseSensitive, &dispid);
            }
            if (FAILED(hr))
                return ThrowScriptError(cx, JSERR_OBJECT_NOT_SUPPORT_PROPERTY,
                                        u"Object doesn't support this property or method");
        }
        CComVariant value;
        if (!JsToVariant(cx, v, &value)) return false;
        // Automation requires the new value of a property put to be a named argument with the id
        // DISPID_PROPERTYPUT, hence one argument of which one is named.
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{&value, &putId, 1, 1};
        EXCEPINFO excep{};
        hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYPUT, &params, nullptr, &excep, nullptr);
        // Some properties take objects only by reference assignment, the `Set` of VBScript. The
        // retry is made only when the plain put was not found, so a put that failed for reasons of
        // its own is not run twice.
        if (hr == DISP_E_MEMBERNOTFOUND && value.vt == VT_DISPATCH) {
            ExcepInfoClear(&excep);
            hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYPUTREF, &params, nullptr, &excep, nullptr);
        }
        if (FAILED(hr)) return ThrowDispatchError(cx, hr, &excep, name);
        // The member may have changed kind (an expando now holding a function).
        ForgetMethod(proxy);
        // Both the last-method slots and the cache entry must go, or a read could return the old
        // function without asking the object.
        if (JSObject* cache = CacheOf(proxy)) {
            JS::RootedObject c(cx, cache);
            JS::ObjectOpResult ignored;
            JS_DeletePropertyById(cx, c, id, ignored);
        }
        return result.succeed();
    }

    bool call(JSContext* cx, JS::HandleObject proxy, const JS::CallArgs& args) const override
    {
        // Both flags are passed because `obj(1)` does not tell whether the default member is a
        // method or a property with arguments.
        return InvokeDispatch(cx, DispatchOfProxy(proxy), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args,
                              args.rval(), u"");
    }
    // Only an object with a default member can be called (obj(1)); others
    // are plain objects to typeof, as automation objects are in JScript.
    bool isCallable(JSObject* obj) const override
    {
        // NewDispatchProxy fills the slot after the proxy exists; until then it holds no boolean
        // and the proxy counts as callable.
        const JS::Value& v = js::GetProxyReservedSlot(obj, kCallableSlot);
        return !v.isBoolean() || v.toBoolean();
    }
    bool isConstructor(JSObject*) const override { return false; }

    // A for-in loop yields keys, so the items of a collection are turned into text: an item
    // holding the number 5 reaches the loop as the string "5".
    bool enumerate(JSContext* cx, JS::HandleObject proxy, JS::MutableHandleIdVector props) const override
    {
        IDispatch* disp = DispatchOfProxy(proxy);
        CComVariant result;
        EXCEPINFO excep{};
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        HRESULT hr = disp->Invoke(DISPID_NEWENUM, IID_NULL, kLcid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                  &result, &excep, nullptr);
        if (FAILED(hr)) {
            // Having no enumerator is an ordinary case, not an error: the error record is freed
            // and the member names are listed instead.
            ExcepInfoClear(&excep);
            return ownPropertyKeys(cx, proxy, props);
        }
        // The enumerator may come back as VT_DISPATCH too; IDispatch derives from IUnknown, so
        // reading punkVal suits both types.
        CComPtr<IEnumVARIANT> items;
        if ((result.vt != VT_UNKNOWN && result.vt != VT_DISPATCH) || !result.punkVal ||
            FAILED(result.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items))) || !items)
            return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object is not a collection");
        for (;;) {
            CComVariant item;
            ULONG fetched = 0;
            if (items->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
            CComVariant text;
            // An item that cannot be converted to text is skipped and the walk goes on with the
            // next one.
            if (FAILED(VariantChangeType(&text, &item, 0, VT_BSTR))) continue;
            JS::RootedString str(cx, NewJsString(cx, vesk::com::BstrView(text.bstrVal)));
            JS::RootedId key(cx);
            if (!str || !JS_StringToId(cx, str, &key) || !props.append(key)) return false;
        }
        return true;
    }
    bool getOwnEnumerablePropertyKeys(JSContext* cx, JS::HandleObject proxy,
                                      JS::MutableHandleIdVector props) const override
    {
        // All listed members count as enumerable, so no descriptor is fetched for each name, which
        // would run every property's getter.
        return ownPropertyKeys(cx, proxy, props);
    }

    const char* className(JSContext*, JS::HandleObject) const override { return "Object"; }
    // Keeps finalize off the engine's background threads, because it may release a COM object, and
    // such an object can be bound to the thread that uses it.
    bool finalizeInBackground(const JS::Value&) const override { return false; }
    void finalize(JS::GCContext*, JSObject* proxy) const override
    {
        IDispatch* disp = DispatchOfProxy(proxy);
        if (!disp) return;
        // A final Release can run the object's own code, which must not re-enter the engine during
        // garbage collection, so the reference goes to ReleaseLater when the thread has a
        // JsThread. Without one it is dropped at once.
        if (JsThread* t = JsThread::CurrentIfAny())
            t->ReleaseLater(disp);
        else
            disp->Release();
    }

    static void RememberMethod(JSObject* proxy, JS::HandleId id, const JS::Value& method)
    {
        // Integer keys have no string to compare, so they stay out of this shortcut and get finds
        // them through the cache.
        if (!id.isString()) return;
        js::SetProxyReservedSlot(proxy, kLastNameSlot, JS::StringValue(id.toString()));
        js::SetProxyReservedSlot(proxy, kLastMethodSlot, method);
    }
    static void ForgetMethod(JSObject* proxy)
    {
        js::SetProxyReservedSlot(proxy, kLastNameSlot, JS::UndefinedValue());
        js::SetProxyReservedSlot(proxy, kLastMethodSlot, JS::UndefinedValue());
    }

    static JSObject* CacheOf(JSObject* proxy)
    {
        const JS::Value& v = js::GetProxyReservedSlot(proxy, kCacheSlot);
        return v.isObject() ? &v.toObject() : nullptr;
    }

private:
    static bool InvokeGet(JSContext* cx, IDispatch* disp, DISPID dispid, JS::HandleId id, JS::MutableHandleValue vp)
    {
        CComVariant result;
        EXCEPINFO excep{};
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const HRESULT hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr);
        if (FAILED(hr)) return ThrowDispatchError(cx, hr, &excep, IdToText(cx, id));
        return VariantToJs(cx, result, vp);
    }
    static JSObject* MakeMethod(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, DISPID dispid);
    static bool DefaultValueFunction(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue vp);
};

const char DispatchProxyHandler::family = 0;
const DispatchProxyHandler kHandler;
// The four reserved slots are the proxy slots numbered 0 to 3 above; adding another needs a higher
// count here.
const JSClass kProxyClass = PROXY_CLASS_DEF("Object", JSCLASS_HAS_RESERVED_SLOTS(4));

// Whether the type information lists a default member; without type
// information the object may have one, so it is taken as callable.
bool HasDefaultMember(IDispatch* disp)
{
    UINT count = 0;
    if (FAILED(disp->GetTypeInfoCount(&count)) || count == 0) return true;
    CComPtr<ITypeInfo> info;
    if (FAILED(disp->GetTypeInfo(0, kLcid, &info)) || !info) return true;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) return true;
    // The count outlives the TYPEATTR, which is released before the functions are walked.
    const WORD funcs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    bool found = false;
    for (UINT i = 0; i < funcs && !found; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(i, &fd)) || !fd) continue;
        found = fd->memid == DISPID_VALUE;
        info->ReleaseFuncDesc(fd);
    }
    return found;
}

// Runs the call for a method function. The object and DISPID come from the function's own slots,
// not from `this`, so `var f = obj.Run; f(1)` still calls obj.
bool MethodCall(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* callee = &args.callee();
    JSObject* target = &js::GetFunctionNativeReserved(callee, kFnTarget).toObject();
    const DISPID dispid = js::GetFunctionNativeReserved(callee, kFnDispid).toInt32();
    IDispatch* disp = DispatchOfProxy(target);
    if (!disp) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object expected");
    ArgList list;
    if (!list.Fill(cx, disp, dispid, args)) return false;
    DISPPARAMS params{list.Data(), nullptr, list.Count(), 0};
    CComVariant result;
    EXCEPINFO excep{};
    // A member that refused a plain read may be a method or a property with arguments, so both
    // flags are set and the object picks; obj.Item(1) relies on this.
    const HRESULT hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result,
                                    &excep, nullptr);
    // The member's name is only wanted for an error's text.
    if (FAILED(hr))
        return ThrowDispatchError(cx, hr, &excep, JsToText(cx, JS_GetFunctionId(JS_GetObjectFunction(callee))));
    return VariantToJs(cx, result, args.rval());
}

// toString / valueOf of an object without such members: its default value.
bool DefaultValueCall(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* target = &js::GetFunctionNativeReserved(&args.callee(), kFnTarget).toObject();
    IDispatch* disp = DispatchOfProxy(target);
    CComVariant result;
    EXCEPINFO excep{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // An object as the default value is not passed on, since a conversion to a string or number
    // needs a primitive. That case and a failed read both give the text "[object]".
    if (FAILED(disp->Invoke(DISPID_VALUE, IID_NULL, kLcid, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr)) ||
        result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) {
        ExcepInfoClear(&excep);
        JSString* s = JS_NewStringCopyZ(cx, "[object]");
        if (!s) return false;
        args.rval().setString(s);
        return true;
    }
    return VariantToJs(cx, result, args.rval());
}

// The function keeps the proxy alive, and the proxy reaches the function through its cache and
// last-method slot. The garbage collector traces both directions, so the cycle does not leak.
JSObject* DispatchProxyHandler::MakeMethod(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, DISPID dispid)
{
    JSFunction* fn = js::NewFunctionByIdWithReserved(cx, MethodCall, 0, 0, id);
    if (!fn) return nullptr;
    JSObject* obj = JS_GetFunctionObject(fn);
    js::SetFunctionNativeReserved(obj, kFnTarget, JS::ObjectValue(*proxy));
    js::SetFunctionNativeReserved(obj, kFnDispid, JS::Int32Value(dispid));
    return obj;
}

bool DispatchProxyHandler::DefaultValueFunction(JSContext* cx, JS::HandleObject proxy, JS::HandleId id,
                                                JS::MutableHandleValue vp)
{
    JSFunction* fn = js::NewFunctionByIdWithReserved(cx, DefaultValueCall, 0, 0, id);
    if (!fn) return false;
    JSObject* obj = JS_GetFunctionObject(fn);
    js::SetFunctionNativeReserved(obj, kFnTarget, JS::ObjectValue(*proxy));
    vp.setObject(*obj);
    return true;
}

// Global members of named items: accessors on the global.
bool GlobalMemberGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject proxy(cx, &js::GetFunctionNativeReserved(&args.callee(), kFnTarget).toObject());
    const DISPID dispid = js::GetFunctionNativeReserved(&args.callee(), kFnDispid).toInt32();
    IDispatch* disp = DispatchOfProxy(proxy);
    JS::RootedString fname(cx, JS_GetFunctionId(JS_GetObjectFunction(&args.callee())));
    const std::u16string name = JsToText(cx, fname);
    CComVariant result;
    EXCEPINFO excep{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Runs on each read while the global name is still an accessor, so a property shows the
    // object's present value.
    const HRESULT hr = disp->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr);
    if (SUCCEEDED(hr)) return VariantToJs(cx, result, args.rval());
    if (!IsMethodRefusal(hr)) return ThrowDispatchError(cx, hr, &excep, name);
    ExcepInfoClear(&excep);
    // A method: from now on the global holds the function itself.
    JS::RootedId id(cx);
    if (!fname || !JS_StringToId(cx, fname, &id)) return false;
    JSFunction* fn = js::NewFunctionByIdWithReserved(cx, MethodCall, 0, 0, id);
    if (!fn) return false;
    JS::RootedObject fobj(cx, JS_GetFunctionObject(fn));
    js::SetFunctionNativeReserved(fobj, kFnTarget, JS::ObjectValue(*proxy));
    js::SetFunctionNativeReserved(fobj, kFnDispid, JS::Int32Value(dispid));
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue fv(cx, JS::ObjectValue(*fobj));
    // Replaces the accessor with a data property, which works because DefineGlobalMember did not
    // define it as permanent. Later reads of the name skip this getter, and a call such as
    // `Run(1)` goes straight to MethodCall.
    if (!JS_DefinePropertyById(cx, global, id, fv, JSPROP_ENUMERATE)) return false;
    args.rval().set(fv);
    return true;
}

bool GlobalMemberSet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject proxy(cx, &js::GetFunctionNativeReserved(&args.callee(), kFnTarget).toObject());
    JS::RootedString fname(cx, JS_GetFunctionId(JS_GetObjectFunction(&args.callee())));
    JS::RootedId id(cx);
    if (!fname || !JS_StringToId(cx, fname, &id)) return false;
    JS::RootedValue value(cx, args.get(0));
    JS::RootedValue receiver(cx, JS::ObjectValue(*proxy));
    JS::ObjectOpResult result;
    // Goes through the proxy handler by name, so a global write gets the same fallbacks as
    // `obj.name = value`, including the reference put for objects.
    if (!kHandler.set(cx, proxy, id, value, receiver, result)) return false;
    args.rval().setUndefined();
    return true;
}

}  // namespace

JSObject* NewDispatchProxy(JSContext* cx, IDispatch* disp)
{
    if (!disp) return nullptr;
    JS::RootedValue priv(cx, JS::PrivateValue(disp));
    JSObject* obj = js::NewProxyObject(cx, &kHandler, priv, nullptr, js::ProxyOptions().setClass(&kProxyClass));
    if (!obj) return nullptr;
    // Taken only once the proxy exists, so a failed creation leaves the reference count untouched;
    // finalize gives it back. The caller keeps its own reference.
    disp->AddRef();
    js::SetProxyReservedSlot(obj, kCallableSlot, JS::BooleanValue(HasDefaultMember(disp)));
    return obj;
}

// Gives null for anything but a proxy of this handler, so it also serves as a type test. The
// pointer is borrowed: no reference is added for the caller.
IDispatch* DispatchOfProxy(JSObject* obj)
{
    if (!obj || !js::IsProxy(obj) || js::GetProxyHandler(obj) != &kHandler) return nullptr;
    const JS::Value& v = js::GetProxyPrivate(obj);
    return v.isUndefined() ? nullptr : static_cast<IDispatch*>(v.toPrivate());
}

// Each global member gets a proxy of its own, with its own reference to item. The accessor
// functions hold that proxy in their slots and so keep the item alive.
bool DefineGlobalMember(JSContext* cx, JS::HandleObject global, JS::HandleId id, IDispatch* item, DISPID dispid)
{
    JS::RootedObject proxy(cx, NewDispatchProxy(cx, item));
    if (!proxy) return false;
    JSFunction* getter = js::NewFunctionByIdWithReserved(cx, GlobalMemberGet, 0, 0, id);
    if (!getter) return false;
    JS::RootedObject getObj(cx, JS_GetFunctionObject(getter));
    JSFunction* setter = js::NewFunctionByIdWithReserved(cx, GlobalMemberSet, 1, 0, id);
    if (!setter) return false;
    JS::RootedObject setObj(cx, JS_GetFunctionObject(setter));
    for (JSObject* f : {getObj.get(), setObj.get()}) {
        js::SetFunctionNativeReserved(f, kFnTarget, JS::ObjectValue(*proxy));
        js::SetFunctionNativeReserved(f, kFnDispid, JS::Int32Value(dispid));
    }
    return JS_DefinePropertyById(cx, global, id, getObj, setObj, JSPROP_ENUMERATE);
}

// Calls one member with the script's arguments and converts the result. The `member` text is used
// only when Invoke fails, and a null disp becomes a script error instead of being called.
bool InvokeDispatch(JSContext* cx, IDispatch* disp, DISPID id, WORD flags, const JS::CallArgs& args,
                    JS::MutableHandleValue rval, std::u16string_view member)
{
    if (!disp) return ThrowScriptError(cx, JSERR_OBJECT_EXPECTED, u"Object expected");
    ArgList list;
    if (!list.Fill(cx, disp, id, args)) return false;
    DISPPARAMS params{list.Data(), nullptr, list.Count(), 0};
    CComVariant result;
    EXCEPINFO excep{};
    const HRESULT hr = disp->Invoke(id, IID_NULL, kLcid, flags, &params, &result, &excep, nullptr);
    if (FAILED(hr)) return ThrowDispatchError(cx, hr, &excep, member);
    return VariantToJs(cx, result, rval);
}

}  // namespace vesk::jscript
