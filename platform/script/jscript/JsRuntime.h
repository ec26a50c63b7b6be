// The SpiderMonkey side of the JScript engine, shared by its sources (all
// built with -fno-rtti; nothing outside platform/script/jscript includes
// this).
//
// SpiderMonkey wants one JSContext per thread: each thread that runs scripts
// gets a JsThread, made on first use and torn down when the thread ends. JS
// objects held from C++ (an engine's global, script objects handed to the
// program) are kept in RootHolders that the JsThread resets before its
// context goes, so a holder released late or from another thread never
// touches a dead runtime.
#pragma once

#include "platform/com/oaidl.h"

#include <jsapi.h>
#include <jsfriendapi.h>
#include <js/Conversions.h>
#include <js/Proxy.h>
#include <js/Object.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vesk::jscript {

class JScriptEngine;
class JsThread;

// A rooted JS object owned from C++. Destroy() may be called on any thread.
class RootHolder {
public:
    JSObject* Get() const { return root_.initialized() ? root_.get() : nullptr; }
    // Lets go of the object early (on its thread); Get() is null afterwards.
    void Reset() { root_.reset(); }
    std::shared_ptr<JsThread> Thread() const { return thread_; }
    void Destroy();

private:
    friend class JsThread;
    RootHolder(std::shared_ptr<JsThread> thread, JSContext* cx, JSObject* obj) : thread_(std::move(thread)), root_(cx, obj) {}
    ~RootHolder() = default;
    std::shared_ptr<JsThread> thread_;
    JS::PersistentRootedObject root_;
};

// Ends the calling thread's context now instead of at the thread's end (a
// pooled worker's pool waits for it); later script use on the thread fails.
void EndThreadContext();
// Makes the calling thread's context now, if it has none (its first script
// then starts without that cost); false when none can be made.
bool PrepareThreadContext();

class JsThread : public std::enable_shared_from_this<JsThread> {
public:
    // The calling thread's context, made on first use; null when
    // SpiderMonkey cannot start (out of memory).
    static std::shared_ptr<JsThread> Current();
    // Non-null only on a thread whose JsThread exists.
    static JsThread* CurrentIfAny();

    JsThread() = default;
    ~JsThread();
    // At the end of the owning thread: unroots what C++ still holds and
    // destroys the context.
    void Shutdown();
    JSContext* Cx() const { return cx_; }
    DWORD ThreadId() const { return threadId_; }
    bool OnOwnThread() const;
    bool Alive() const;

    RootHolder* Hold(JSObject* obj);
    // A symbol of this context under which script errors raised for
    // automation exceptions keep the exception's code and source.
    JS::Symbol* ExceptionSymbol();

    // COM references dropped by finalizers wait here: a Release may run
    // program code, which must not happen inside a garbage collection.
    void ReleaseLater(IUnknown* unk) { pendingReleases_.push_back(unk); }
    void DrainReleases();
    // Work handed over by other threads (holders to free); runs here.
    void RunOrphans();

    // Scripts running on this thread, innermost last; the interrupt callback
    // stops them when any was interrupted.
    void EnterEngine(JScriptEngine* engine);
    void LeaveEngine(JScriptEngine* engine);
    bool Interrupted() const;
    int RunningDepth() const { return depth_.load(); }
    // Set once the process is ending: no script starts any more.
    static bool ProcessExiting();
    // From any thread: makes the running script check its interrupt flag soon.
    void RequestInterrupt();

private:
    friend class RootHolder;
    bool Init();

    JSContext* cx_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<bool> shut_{false};
    mutable std::mutex lock_;                // guards cx_ liveness for other threads, and orphans_
    std::vector<RootHolder*> orphans_;
    std::unordered_set<RootHolder*> holders_;  // touched on this thread only
    std::vector<IUnknown*> pendingReleases_;
    std::vector<JScriptEngine*> running_;
    std::atomic<int> depth_{0};
    std::unique_ptr<JS::PersistentRooted<JS::Symbol*>> exceptionSymbol_;
};

// ---------------------------------------------------------------------------
// Text
std::u16string JsToText(JSContext* cx, JSString* str);
std::u16string IdToText(JSContext* cx, JS::HandleId id);
JSString* NewJsString(JSContext* cx, std::u16string_view text);
std::u16string Utf8ToText(const char* utf8);

// ---------------------------------------------------------------------------
// Values. VariantToJs makes automation objects into proxies (or gives back
// the script object a ScriptObjectDispatch stands for); JsToVariant makes
// script objects into IDispatchEx (or gives back the IDispatch behind a
// proxy). Failures leave a pending JS exception.
bool VariantToJs(JSContext* cx, const VARIANT& v, JS::MutableHandleValue out);
bool JsToVariant(JSContext* cx, JS::HandleValue v, VARIANT* out);
// A script array (or VBArray) as a one-dimensional SAFEARRAY of VARIANTs.
bool JsToSafeArray(JSContext* cx, JS::HandleValue v, VARIANT* out);

// Makes a failed dispatch call the script's exception: a DISP_E_EXCEPTION
// becomes an Error with the description as message, `number` the error code
// and `description`; other failures an Error with a fitting text. Returns
// false for the caller to return. When the running script was interrupted
// no exception is set, so that nothing can catch the interruption.
bool ThrowDispatchError(JSContext* cx, HRESULT hr, EXCEPINFO* excep, std::u16string_view member);
bool ThrowScriptError(JSContext* cx, HRESULT code, std::u16string_view message);
// The same for an automation exception with a program code (wCode) and a source.
bool ThrowAutomationError(JSContext* cx, HRESULT code, std::u16string_view message, WORD wCode,
                          std::u16string_view source);
// The program code and source ThrowAutomationError kept on an error, if any.
bool AutomationErrorInfo(JSContext* cx, JS::HandleObject error, WORD* wCode, std::u16string* source);

// Error codes JScript reports (FACILITY_CONTROL).
constexpr HRESULT JSERR_OBJECT_NOT_SUPPORT_PROPERTY = (HRESULT)0x800A01B6L;  // doesn't support this property or method
constexpr HRESULT JSERR_CANT_CREATE_OBJECT = (HRESULT)0x800A01ADL;
constexpr HRESULT JSERR_WRONG_ARG_COUNT = (HRESULT)0x800A01C2L;
constexpr HRESULT JSERR_TYPE_MISMATCH = (HRESULT)0x800A000DL;
constexpr HRESULT JSERR_SUBSCRIPT_RANGE = (HRESULT)0x800A0009L;
constexpr HRESULT JSERR_SYNTAX = (HRESULT)0x800A03EAL;
constexpr HRESULT JSERR_UNDEFINED = (HRESULT)0x800A1391L;
constexpr HRESULT JSERR_OBJECT_EXPECTED = (HRESULT)0x800A138FL;
constexpr HRESULT JSERR_RANGE = (HRESULT)0x800A1398L;
constexpr HRESULT JSERR_UNCAUGHT = (HRESULT)0x800A139EL;
constexpr HRESULT JSERR_OUT_OF_STACK = (HRESULT)0x800A001CL;
constexpr HRESULT RPC_E_WRONG_THREAD_ = (HRESULT)0x8001010EL;

// ---------------------------------------------------------------------------
// Automation objects as script objects.
JSObject* NewDispatchProxy(JSContext* cx, IDispatch* disp);
// The IDispatch behind a proxy (not AddRef'd), or null.
IDispatch* DispatchOfProxy(JSObject* obj);
// Calls a member (or DISPID_VALUE) with script arguments.
bool InvokeDispatch(JSContext* cx, IDispatch* disp, DISPID id, WORD flags, const JS::CallArgs& args,
                    JS::MutableHandleValue rval, std::u16string_view member);
// Named-item members reached as globals: a getter/setter pair on the global.
bool DefineGlobalMember(JSContext* cx, JS::HandleObject global, JS::HandleId id, IDispatch* item, DISPID dispid);

// Script objects as automation objects (IDispatchEx).
HRESULT NewScriptObjectDispatch(JSContext* cx, JS::HandleObject obj, IDispatch** out);
// The script object behind one of ours, or null.
JSObject* ScriptObjectOfDispatch(IDispatch* disp);

// ActiveXObject, Enumerator, VBArray and the ScriptEngine functions.
bool DefineBuiltins(JSContext* cx, JS::HandleObject global);
bool DefineEnumerator(JSContext* cx, JS::HandleObject global);
bool DefineVBArray(JSContext* cx, JS::HandleObject global);
// Work a finalizer must not do during a collection (releasing objects,
// freeing arrays that hold them), run once the collection is over.
void RunAfterCollection(std::function<void()> fn);
// A VBArray over a SAFEARRAY it takes over.
JSObject* NewVBArray(JSContext* cx, SAFEARRAY* owned);
// A VBArray's SAFEARRAY (owned by the object), or null.
SAFEARRAY* SafeArrayOfVBArray(JSContext* cx, JSObject* obj);

// Dates: VT_DATE is local time; script dates count milliseconds from the epoch in UTC.
bool DateToJs(JSContext* cx, DATE date, JS::MutableHandleValue out);
bool JsDateToVariant(JSContext* cx, JS::HandleObject obj, DATE* out);

}  // namespace vesk::jscript
