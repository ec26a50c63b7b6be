/*
 * Hosts JScript on SpiderMonkey behind the Active Scripting interfaces. SetScriptSite ties the
 * engine to the calling thread and builds its global object; it has to come before named items and
 * text. ParseScriptText keeps each text as a segment and runs it at once, or checks it and leaves
 * it in pending_ for SetScriptState to run. Runs are bracketed by EnterCall and LeaveCall, which
 * count nesting, keep the engine alive and finish a Close that arrived meanwhile. Errors pass
 * through Failure and TakeException to ReportToSite, which finds the segment by its file name and
 * gives the site the source line.
 */
#include "platform/script/jscript/JScriptEngine.h"

#include "platform/base/thread.h"
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/ScriptEngines.h"

#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Warnings.h>

namespace vesk::jscript {

namespace {

constexpr uint32_t kEngineSlot = 0;  // application slot of the global: the engine

// Null while the slot is undefined: until EnsureGlobal has finished and again after ReleaseAll has
// cut the link.
JScriptEngine* EngineOfGlobal(JSObject* global)
{
    const JS::Value v = JS::GetReservedSlot(global, kEngineSlot);
    return v.isUndefined() ? nullptr : static_cast<JScriptEngine*>(v.toPrivate());
}

// SpiderMonkey calls this when a name is not yet an own property of the global. Leaving resolved
// false lets the lookup go on as usual; symbols and integer ids take that way at once.
bool GlobalResolve(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved)
{
    *resolved = false;
    if (!id.isString()) return true;
    if (JScriptEngine* engine = EngineOfGlobal(obj)) return engine->ResolveGlobalMember(cx, obj, id, resolved);
    return true;
}

const JSClassOps kGlobalOps = {nullptr, nullptr, nullptr, nullptr, GlobalResolve, nullptr,
                               nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook};
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &kGlobalOps, nullptr, nullptr, nullptr};

// Lines of a text without their line breaks (\r\n, \n, \r, U+2028, U+2029).
std::u16string LineOf(std::u16string_view text, long index)
{
    long line = 0;
    size_t start = 0;
    // Runs one step past the text so that a last line without a break is closed by a pretended \n.
    // For "a\r\nb" and index 1, the \r at 1 skips the \n at 2 and sets start to 3; the end at 4
    // then yields "b". An index below zero or beyond the last line gives an empty string.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char16_t c = end ? u'\n' : text[i];
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
            if (line == index) return std::u16string(text.substr(start, i - start));
            if (!end && c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            ++line;
            start = i + 1;
        }
    }
    return {};
}

// The JScript error number of a SpiderMonkey error kind.
HRESULT CodeOfErrorType(int16_t type)
{
    switch (type) {
    case JSEXN_SYNTAXERR: return JSERR_SYNTAX;
    case JSEXN_REFERENCEERR: return JSERR_UNDEFINED;
    case JSEXN_TYPEERR: return JSERR_OBJECT_EXPECTED;
    case JSEXN_RANGEERR: return JSERR_RANGE;
    default: return JSERR_UNCAUGHT;
    }
}

// What the pending exception says, as EXCEPINFO and position. Takes the
// exception off the context.
bool TakeException(JSContext* cx, EXCEPINFO& info, std::string& file, ULONG& line, LONG& column)
{
    JS::ExceptionStack stack(cx);
    // Takes the exception together with its stack, which the report builder needs for the
    // position.
    if (!JS::StealPendingExceptionStack(cx, &stack)) return false;
    JS::ErrorReportBuilder builder(cx);
    // NoSideEffects keeps the builder from running script code, such as a toString of the thrown
    // object, while the error is being handled.
    if (!builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
        JS_ClearPendingException(cx);
        return false;
    }
    JSErrorReport* r = builder.report();
    info = EXCEPINFO{};
    HRESULT code = r ? CodeOfErrorType(r->exnType) : JSERR_UNCAUGHT;
    std::u16string source = r && r->exnType == JSEXN_SYNTAXERR ? u"JScript compilation error" : u"JScript runtime error";
    std::u16string message = r && r->message() ? Utf8ToText(r->message().c_str()) : u"Exception thrown and not caught";
    // An Error we raised for an automation exception (or a script's own
    // Error with a number) carries its code and description.
    JS::HandleValue exn = stack.exception();
    // Proxies are left out because a property lookup on one would run its handler.
    if (exn.isObject() && !js::IsProxy(&exn.toObject())) {
        JS::RootedObject obj(cx, &exn.toObject());
        JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
        // Only own data properties count, so no getter runs. The defaults from the prelude sit on
        // Error.prototype and are not found here; assigning number on an error creates the own
        // property this looks for. The casts go through int64 so that signed and unsigned
        // spellings agree: -2146823266 and 2148144030 give the same HRESULT.
        if (JS_GetOwnPropertyDescriptor(cx, obj, "number", &desc) && desc.isSome() && desc->hasValue() &&
            desc->value().isNumber())
            code = static_cast<HRESULT>(static_cast<uint32_t>(static_cast<int64_t>(desc->value().toNumber())));
        if (JS_GetOwnPropertyDescriptor(cx, obj, "description", &desc) && desc.isSome() && desc->hasValue() &&
            desc->value().isString())
            message = JsToText(cx, desc->value().toString());
        // An automation exception nobody caught reaches the site as it was
        // raised: its program code (exclusive with the scode) and source.
        WORD wCode = 0;
        std::u16string objectSource;
        if (AutomationErrorInfo(cx, obj, &wCode, &objectSource)) {
            info.wCode = wCode;
            if (!objectSource.empty()) source = objectSource;
            if (wCode) code = 0;
        }
        // A failed lookup above may have left an exception of its own; the context has to be free
        // of it on return.
        JS_ClearPendingException(cx);
    } else if (exn.isString()) {
        message = JsToText(cx, exn.toString());
    }
    info.scode = code;
    // The strings now belong to the caller, who has to clear info or pass it on.
    info.bstrDescription = vesk::com::AllocBstr(message);
    info.bstrSource = vesk::com::AllocBstr(source);
    file = r && r->filename ? r->filename : "";
    // Line numbers leave here 0-based, undoing the + 1 given to setFileAndLine. With no report,
    // line and column are 0.
    line = r && r->lineno ? r->lineno - 1 : 0;
    column = r ? static_cast<LONG>(r->column) : 0;
    // Error objects count columns from 1, the parser from 0; sites get 0-based.
    if (r && r->exnType != JSEXN_SYNTAXERR && column > 0) --column;
    return true;
}

}  // namespace

JScriptEngine* JScriptEngine::OfGlobal(JSObject* global) { return EngineOfGlobal(global); }

JScriptEngine::JScriptEngine() = default;

// Shutdown does nothing if Close or the last LeaveCall has already done it.
JScriptEngine::~JScriptEngine()
{
    Shutdown();
    ExcepInfoClear(&interruptInfo_);
}

HRESULT JScriptEngine::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // IUnknown is answered through the IActiveScript base, so that the identity pointer is the
    // same for every query, as COM requires.
    if (riid == IID_IUnknown || riid == IID_IActiveScript) {
        *ppv = static_cast<IActiveScript*>(this);
    } else if (riid == IID_IActiveScriptParse) {
        *ppv = static_cast<IActiveScriptParse*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG JScriptEngine::AddRef() { return ++refs_; }

// The count is kept in a local because refs_ no longer exists after the delete.
ULONG JScriptEngine::Release()
{
    const ULONG r = --refs_;
    if (!r) delete this;
    return r;
}

// Before SetScriptSite there is no thread_, so calls from any thread pass; afterwards only the
// thread that set the site does.
HRESULT JScriptEngine::CheckThread() const
{
    if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
    if (thread_ && !thread_->OnOwnThread()) return E_UNEXPECTED;
    return S_OK;
}

void JScriptEngine::ChangeState(SCRIPTSTATE state)
{
    // Set before the callback, so a site that asks for the state from OnStateChange gets the new
    // one.
    state_ = state;
    if (site_) site_->OnStateChange(state);
}

// Accepts one site for the life of the engine. The calling thread becomes the script thread.
HRESULT JScriptEngine::SetScriptSite(IActiveScriptSite* site)
{
    if (!site) return E_POINTER;
    if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
    if (site_) return E_UNEXPECTED;
    thread_ = JsThread::Current();
    if (!thread_) return E_OUTOFMEMORY;
    // The global comes before the site is taken: if it fails, site_ is still null and the host can
    // call again.
    const HRESULT hr = EnsureGlobal();
    if (FAILED(hr)) return hr;
    site_ = site;
    site_->AddRef();
    ChangeState(SCRIPTSTATE_INITIALIZED);
    return S_OK;
}

HRESULT JScriptEngine::GetScriptSite(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!site_) return S_FALSE;
    return site_->QueryInterface(riid, ppv);
}

HRESULT JScriptEngine::EnsureGlobal()
{
    if (global_) return S_OK;
    JSContext* cx = thread_->Cx();
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        JS_ClearPendingException(cx);
        return E_OUTOFMEMORY;
    }
    JSAutoRealm ar(cx, global);
    if (!JS::InitRealmStandardClasses(cx) || !DefineBuiltins(cx, global)) {
        JS_ClearPendingException(cx);
        return E_OUTOFMEMORY;
    }
    // JScript errors carry a number and a description beside the message.
    static const char16_t kPrelude[] =
        u"Object.defineProperty(Error.prototype, 'description', {configurable: true,"
        u" get: function () { return this.message; }, set: function (v) { this.message = v; }});"
        u"Object.defineProperty(Error.prototype, 'number', {configurable: true, writable: true, value: -2146823266});";
    JS::CompileOptions opts(cx);
    opts.setFileAndLine("prelude", 1);
    JS::SourceText<char16_t> src;
    JS::RootedValue rval(cx);
    if (!src.init(cx, kPrelude, std::char_traits<char16_t>::length(kPrelude), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, opts, src, &rval)) {
        JS_ClearPendingException(cx);
        return E_FAIL;
    }
    // Linked last, so lookups made by the builtins and the prelude find no engine in GlobalResolve
    // and do not reach the named items. The early returns above leave no global pointing to this
    // engine either.
    JS::SetReservedSlot(global, kEngineSlot, JS::PrivateValue(this));
    global_ = thread_->Hold(global);
    return S_OK;
}

// Closing skips the thread check, since a host may close the engine from another thread. All other
// changes need the script thread and a site.
HRESULT JScriptEngine::SetScriptState(SCRIPTSTATE state)
{
    if (state == SCRIPTSTATE_CLOSED) return Close();
    HRESULT hr = CheckThread();
    if (FAILED(hr)) return hr;
    if (!site_) return E_UNEXPECTED;
    switch (state) {
    case SCRIPTSTATE_STARTED:
    case SCRIPTSTATE_CONNECTED: {
        if (state_ == state) return S_FALSE;
        ChangeState(state);
        // Text parsed before the start runs now, in order.
        std::vector<size_t> queue;
        // Moved to a local list first: a script may come back into the engine, and a nested state
        // change must neither run the same text twice nor alter the list being walked.
        queue.swap(pending_);
        for (size_t index : queue) {
            // If a script closed the engine, its LeaveCall has already cleared segments_, so the
            // remaining indexes point to nothing. A text that merely fails does not stop the ones
            // after it.
            if (state_ == SCRIPTSTATE_CLOSED) break;
            Run(segments_[index], false, nullptr, nullptr);
        }
        return S_OK;
    }
    // Keeps the global and everything scripts defined in it. Text parsed from now on waits in
    // pending_ again until the next start.
    case SCRIPTSTATE_DISCONNECTED:
    case SCRIPTSTATE_INITIALIZED:
        if (state_ == state) return S_FALSE;
        ChangeState(state);
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT JScriptEngine::GetScriptState(SCRIPTSTATE* state)
{
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
}

void JScriptEngine::ReleaseAll()
{
    for (Item& item : items_) {
        if (item.disp) item.disp->Release();
    }
    items_.clear();
    if (global_) {
        // The JavaScript heap may be touched only on its own thread and while that thread's
        // context lives. Otherwise only the holder is given up, without a collection.
        if (thread_ && thread_->OnOwnThread() && thread_->Alive()) {
            {
                std::lock_guard lock(holdersLock_);
                // Holders in handedOut_ can outlive the engine in the host's hands. They are reset
                // before the collection, as a root left in place would keep its object, and what
                // that refers to, alive.
                for (RootHolder* h : handedOut_) h->Reset();
                handedOut_.clear();
            }
            JSContext* cx = thread_->Cx();
            // The global can survive this call if something still refers to it; with the slot
            // undefined, GlobalResolve no longer reaches an engine that may be deleted.
            JS::SetReservedSlot(global_->Get(), kEngineSlot, JS::UndefinedValue());
            global_->Destroy();
            global_ = nullptr;
            // Collect now so that the program's objects the script held go
            // when the engine goes, as the host expects.
            if (!thread_->Interrupted()) {
                JS_GC(cx);
                thread_->DrainReleases();
            }
        } else {
            global_->Destroy();
            global_ = nullptr;
        }
    }
    segments_.clear();
    pending_.clear();
}

HRESULT JScriptEngine::Close()
{
    // The atomic exchange lets just one caller go on, even if two threads close at once; the
    // others get S_FALSE. From here EnterCall refuses new calls.
    if (state_.exchange(SCRIPTSTATE_CLOSED) == SCRIPTSTATE_CLOSED) return S_FALSE;
    if (site_) site_->OnStateChange(SCRIPTSTATE_CLOSED);
    if (running_ > 0) {
        // A script still runs (on this thread, below us, or on its own
        // thread): stop it; the last LeaveCall on its thread lets go of
        // everything, as its objects are in use until then.
        interrupt_ = true;
        if (thread_) thread_->RequestInterrupt();
        return S_OK;
    }
    Shutdown();
    return S_OK;
}

// Reached from Close, from the last LeaveCall and from the destructor; the flag under the lock
// makes the release happen once.
void JScriptEngine::Shutdown()
{
    std::lock_guard lock(shutdownLock_);
    if (shutDown_) return;
    shutDown_ = true;
    ReleaseAll();
    // site_ is emptied before the Release, so code that the Release runs finds no site to call.
    if (IActiveScriptSite* site = std::exchange(site_, nullptr)) site->Release();
}

// Only records the name. The object itself is asked for by EnsureItems at the next run or
// GetScriptDispatch. Names are compared exactly, so two that differ in case are both accepted.
HRESULT JScriptEngine::AddNamedItem(LPCOLESTR name, DWORD flags)
{
    const HRESULT hr = CheckThread();
    if (FAILED(hr)) return hr;
    if (!name || !*name) return E_INVALIDARG;
    if (flags & ~SCRIPTITEM_ALL_FLAGS) return E_INVALIDARG;
    if (!site_) return E_UNEXPECTED;
    for (const Item& item : items_) {
        if (item.name == vesk::com::StrView(name)) return E_INVALIDARG;
    }
    items_.push_back(Item{std::u16string(vesk::com::StrView(name)), flags});
    return S_OK;
}

// Fetches the objects of items that have none yet. An item the site cannot supply is passed over
// and asked for again at the next call, so a host may provide it late.
HRESULT JScriptEngine::EnsureItems(JSContext* cx)
{
    JS::RootedObject global(cx, global_->Get());
    // Walks by index because GetItemInfo calls the host, which may add further items meanwhile.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].disp || !site_) continue;
        CComPtr<IUnknown> unk;
        if (FAILED(site_->GetItemInfo(items_[i].name.c_str(), SCRIPTINFO_IUNKNOWN, &unk, nullptr)) || !unk) continue;
        IDispatch* disp = nullptr;
        if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) continue;
        // The item takes over the reference from QueryInterface; ReleaseAll gives it back.
        items_[i].disp = disp;
        if (items_[i].flags & SCRIPTITEM_ISVISIBLE) {
            JS::RootedObject proxy(cx, NewDispatchProxy(cx, disp));
            JS::RootedString str(cx, NewJsString(cx, items_[i].name));
            JS::RootedId id(cx);
            // Read-only and permanent, so a script can neither replace nor delete a host object
            // such as its root item.
            if (!proxy || !str || !JS_StringToId(cx, str, &id) ||
                !JS_DefinePropertyById(cx, global, id, proxy, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT)) {
                JS_ClearPendingException(cx);
                return E_OUTOFMEMORY;
            }
        }
    }
    return S_OK;
}

// Asks the items with global members in the order they were added; the first that knows the name
// wins, and DefineGlobalMember puts it on the global. If none does, resolved stays false and the
// script sees an ordinary undefined name.
bool JScriptEngine::ResolveGlobalMember(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolved)
{
    for (const Item& item : items_) {
        if (!(item.flags & SCRIPTITEM_GLOBALMEMBERS) || !item.disp) continue;
        std::u16string name = IdToText(cx, id);
        LPOLESTR names[] = {name.data()};
        DISPID dispid = DISPID_UNKNOWN;
        if (FAILED(item.disp->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid))) continue;
        if (!DefineGlobalMember(cx, global, id, item.disp, dispid)) return false;
        *resolved = true;
        return true;
    }
    return true;
}

HRESULT JScriptEngine::AddTypeLib(REFGUID, DWORD, DWORD, DWORD) { return TYPE_E_LIBNOTREGISTERED; }

HRESULT JScriptEngine::GetScriptDispatch(LPCOLESTR itemName, IDispatch** dispatch)
{
    if (!dispatch) return E_POINTER;
    *dispatch = nullptr;
    HRESULT hr = CheckThread();
    if (FAILED(hr)) return hr;
    if (!global_) return E_UNEXPECTED;
    // The name is only checked for existence; it does not select a different object.
    if (itemName) {
        bool known = false;
        for (const Item& item : items_) known = known || item.name == vesk::com::StrView(itemName);
        if (!known) return E_INVALIDARG;
    }
    // Items share the one global namespace.
    JSContext* cx = thread_->Cx();
    JS::RootedObject global(cx, global_->Get());
    JSAutoRealm ar(cx, global);
    // Brings in the named items first, so that a host using the dispatch before any run finds them
    // on the global.
    EnsureItems(cx);
    return NewScriptObjectDispatch(cx, global, dispatch);
}

HRESULT JScriptEngine::GetCurrentScriptThreadID(SCRIPTTHREADID* id)
{
    if (!id) return E_POINTER;
    *id = GetCurrentThreadId();
    return S_OK;
}

// Script thread ids are the Win32 thread ids themselves, which lets the state and interrupt calls
// compare them directly.
HRESULT JScriptEngine::GetScriptThreadID(DWORD win32ThreadId, SCRIPTTHREADID* id)
{
    if (!id) return E_POINTER;
    *id = win32ThreadId;
    return S_OK;
}

HRESULT JScriptEngine::GetScriptThreadState(SCRIPTTHREADID id, SCRIPTTHREADSTATE* state)
{
    if (!state) return E_POINTER;
    // The engine has one script thread; the pseudo ids all name it, so a
    // host on another thread can ask whether its script still runs.
    const DWORD owner = thread_ ? thread_->ThreadId() : 0;
    if (id == SCRIPTTHREADID_CURRENT || id == SCRIPTTHREADID_BASE || id == SCRIPTTHREADID_ALL) id = owner;
    if (id != owner) return E_INVALIDARG;
    *state = running_ > 0 ? SCRIPTTHREADSTATE_RUNNING : SCRIPTTHREADSTATE_NOTINSCRIPT;
    return S_OK;
}

HRESULT JScriptEngine::InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info, DWORD flags)
{
    if (flags & ~SCRIPTINTERRUPT_ALL_FLAGS) return E_INVALIDARG;
    // The local copy keeps the JsThread alive through this call, which may come from any thread.
    std::shared_ptr<JsThread> thread = thread_;
    if (!thread) return S_OK;
    // Here the current id means the caller's own thread, so it is refused with E_INVALIDARG from
    // any other; GetScriptThreadState instead maps it to the script thread.
    if (id == SCRIPTTHREADID_CURRENT) id = GetCurrentThreadId();
    if (id != SCRIPTTHREADID_ALL && id != SCRIPTTHREADID_BASE && id != thread->ThreadId()) return E_INVALIDARG;
    // Only a running script is stopped; an idle engine stays usable.
    if (running_ == 0) return S_OK;
    {
        // Failure reads these fields on the script thread while a host thread may be writing them
        // here.
        std::lock_guard lock(interruptLock_);
        ExcepInfoClear(&interruptInfo_);
        hasInterruptInfo_ = info && (flags & SCRIPTINTERRUPT_RAISEEXCEPTION);
        if (hasInterruptInfo_) {
            EXCEPINFO copy = *info;
            ExcepInfoFill(&copy);
            // The assignment copies only the string pointers, which the host owns. Each string is
            // then duplicated, so that interruptInfo_ can be cleared without freeing the host's.
            interruptInfo_ = copy;
            interruptInfo_.bstrSource = copy.bstrSource ? SysAllocString(copy.bstrSource) : nullptr;
            interruptInfo_.bstrDescription = copy.bstrDescription ? SysAllocString(copy.bstrDescription) : nullptr;
            interruptInfo_.bstrHelpFile = copy.bstrHelpFile ? SysAllocString(copy.bstrHelpFile) : nullptr;
            interruptInfo_.pfnDeferredFillIn = nullptr;
        }
    }
    // Raised after the details are stored, so that a script thread that sees the flag also finds
    // the exception it should report.
    interrupt_ = true;
    thread->RequestInterrupt();
    return S_OK;
}

HRESULT JScriptEngine::Clone(IActiveScript** clone)
{
    if (clone) *clone = nullptr;
    return E_NOTIMPL;
}

HRESULT JScriptEngine::InitNew()
{
    const HRESULT hr = CheckThread();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT JScriptEngine::AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORD_PTR, ULONG,
                                    DWORD, BSTR* name, EXCEPINFO*)
{
    if (name) *name = nullptr;
    return E_NOTIMPL;
}

HRESULT JScriptEngine::ParseScriptText(LPCOLESTR code, LPCOLESTR, IUnknown*, LPCOLESTR, DWORD_PTR sourceContextCookie,
                                       ULONG startingLineNumber, DWORD flags, VARIANT* result, EXCEPINFO* excepInfo)
{
    if (result) VariantInit(result);
    if (excepInfo) *excepInfo = EXCEPINFO{};
    HRESULT hr = CheckThread();
    if (FAILED(hr)) return hr;
    if (!site_ || !global_) return E_UNEXPECTED;
    // Segments stay until ReleaseAll, even if they fail to compile, because error reports take the
    // cookie and source line from them.
    Segment& seg = segments_.emplace_back();
    seg.text = code ? std::u16string(vesk::com::StrView(code)) : std::u16string();
    seg.cookie = sourceContextCookie;
    seg.startLine = startingLineNumber;
    // The number makes the name unique; it travels through SpiderMonkey as the script's file name
    // and comes back as the key for ReportToSite.
    seg.fileName = "jscript-text-" + std::to_string(nextSegment_++);
    const bool expression = flags & SCRIPTTEXT_ISEXPRESSION;
    const bool started = state_ == SCRIPTSTATE_STARTED || state_ == SCRIPTSTATE_CONNECTED;
    // An expression runs even before the start, since the caller is waiting for its value and
    // could not get it later.
    if (started || expression) return Run(seg, expression, result, excepInfo);
    // Before the start the text is only checked; it runs on the start.
    hr = CompileOnly(seg, excepInfo);
    // Stored as an index, which stays right when segments_ grows. Text that does not compile is
    // not queued.
    if (SUCCEEDED(hr)) pending_.push_back(segments_.size() - 1);
    return hr;
}

// Each success must be matched by one LeaveCall; a failure has taken nothing and needs none.
HRESULT JScriptEngine::EnterCall()
{
    if (state_ == SCRIPTSTATE_CLOSED || !global_ || JsThread::ProcessExiting()) return E_UNEXPECTED;
    if (!thread_ || !thread_->OnOwnThread()) return RPC_E_WRONG_THREAD_;
    thread_->RunOrphans();
    // The engine outlives every call on its stack: a host may close and
    // release it from inside the call (a dialog the script opened), and the
    // unwinding still needs it.
    AddRef();
    // Calls can nest when the script calls the host and the host calls back. The site hears only
    // of the outermost one.
    if (running_++ == 0 && site_) site_->OnEnterScript();
    thread_->EnterEngine(this);
    return S_OK;
}

void JScriptEngine::LeaveCall()
{
    thread_->LeaveEngine(this);
    if (--running_ == 0) {
        // Cleared by the outermost call only, so that an interrupt unwinds every nested run. It
        // also leaves the engine usable for the next run.
        if (interrupt_) {
            std::lock_guard lock(interruptLock_);
            interrupt_ = false;
            ExcepInfoClear(&interruptInfo_);
            hasInterruptInfo_ = false;
        }
        if (site_) site_->OnLeaveScript();
        thread_->DrainReleases();
        // A Close during the run waited for it to unwind.
        if (state_ == SCRIPTSTATE_CLOSED) Shutdown();
    }
    Release(); // may delete the engine: nothing may follow
}

HRESULT JScriptEngine::CompileOnly(const Segment& seg, EXCEPINFO* excepInfo)
{
    JSContext* cx = thread_->Cx();
    JSAutoRealm ar(cx, global_->Get());
    JS::CompileOptions opts(cx);
    opts.setFileAndLine(seg.fileName.c_str(), seg.startLine + 1);
    JS::SourceText<char16_t> src;
    // Borrowed means SpiderMonkey reads the segment's own buffer without taking it over, so
    // seg.text has to stay unchanged during the compile.
    if (src.init(cx, seg.text.data(), seg.text.size(), JS::SourceOwnership::Borrowed)) {
        JS::RootedScript script(cx, JS::Compile(cx, opts, src));
        if (script) return S_OK;
    }
    // Compiling runs no script, so the call is entered only to report the error: the site's
    // callback may close or release the engine, and EnterCall keeps it alive until LeaveCall.
    if (FAILED(EnterCall())) return E_UNEXPECTED;
    const HRESULT hr = Failure(cx, true, excepInfo);
    LeaveCall();
    return hr;
}

HRESULT JScriptEngine::Run(const Segment& seg, bool expression, VARIANT* result, EXCEPINFO* excepInfo)
{
    HRESULT hr = EnterCall();
    if (FAILED(hr)) return hr;
    JSContext* cx = thread_->Cx();
    {
        JSAutoRealm ar(cx, global_->Get());
        EnsureItems(cx);
        JS::CompileOptions opts(cx);
        opts.setFileAndLine(seg.fileName.c_str(), seg.startLine + 1);
        JS::SourceText<char16_t> src;
        JS::RootedValue rval(cx);
        // A value that JsToVariant cannot convert counts as a script error like one thrown by the
        // text. The result is filled only for expressions.
        if (src.init(cx, seg.text.data(), seg.text.size(), JS::SourceOwnership::Borrowed) &&
            JS::Evaluate(cx, opts, src, &rval)) {
            hr = S_OK;
            if (expression && result && !JsToVariant(cx, rval, result)) hr = Failure(cx, true, excepInfo);
        } else {
            hr = Failure(cx, true, excepInfo);
        }
    }
    LeaveCall();
    return hr;
}

// Turns a failed run into an HRESULT: E_ABORT for an interrupt without details, E_FAIL when
// nothing can be read from the context, otherwise the outcome of ReportToSite. A pending exception
// is taken off the context.
HRESULT JScriptEngine::Failure(JSContext* cx, bool toSite, EXCEPINFO* excepInfo)
{
    if (!JS_IsExceptionPending(cx)) {
        // Uncatchable: an interrupt (or the context ran out of memory).
        if (interrupt_) {
            EXCEPINFO info{};
            bool report = false;
            {
                std::lock_guard lock(interruptLock_);
                if (hasInterruptInfo_) {
                    report = true;
                    // Copies the strings because ReportToSite frees those in info, while
                    // interruptInfo_ must last for outer nested calls until LeaveCall clears it.
                    info = interruptInfo_;
                    info.bstrSource = interruptInfo_.bstrSource ? SysAllocString(interruptInfo_.bstrSource) : nullptr;
                    info.bstrDescription =
                        interruptInfo_.bstrDescription ? SysAllocString(interruptInfo_.bstrDescription) : nullptr;
                    info.bstrHelpFile = interruptInfo_.bstrHelpFile ? SysAllocString(interruptInfo_.bstrHelpFile) : nullptr;
                }
            }
            if (report && toSite) return ReportToSite(info, "", 0, 0);
            ExcepInfoClear(&info);
            return E_ABORT;
        }
        return E_FAIL;
    }
    EXCEPINFO info{};
    std::string file;
    ULONG line = 0;
    LONG column = 0;
    if (!TakeException(cx, info, file, line, column)) return E_FAIL;
    if (toSite) return ReportToSite(info, file.c_str(), line, column);
    if (excepInfo) {
        *excepInfo = info;
    } else {
        ExcepInfoClear(&info);
    }
    return DISP_E_EXCEPTION;
}

// Takes over the strings in info and frees them on every path, so the caller must not use them
// afterwards.
HRESULT JScriptEngine::ReportToSite(EXCEPINFO& info, const char* fileName, ULONG line, LONG column)
{
    DWORD_PTR cookie = 0;
    std::u16string text;
    for (const Segment& seg : segments_) {
        if (seg.fileName == fileName) {
            cookie = seg.cookie;
            // Turns the host's line number into an index within the text. With startLine 10, an
            // error on the third line is 13 to SpiderMonkey and 12 after TakeException; 12 - 10 =
            // 2 picks the third line.
            text = LineOf(seg.text, static_cast<long>(line) - static_cast<long>(seg.startLine));
            break;
        }
    }
    CComPtr<IActiveScriptError> error;
    HRESULT hr = CreateScriptError(info, cookie, line, column, text, &error);
    // Worked out before info is cleared, for use when there is no site. A success code is
    // replaced, since a failed script must not look like a success.
    HRESULT code = ExcepInfoResult(info);
    if (SUCCEEDED(code)) code = E_FAIL;
    ExcepInfoClear(&info);
    if (FAILED(hr)) return hr;
    if (!site_) return code;
    site_->OnScriptError(error);
    // Tells the caller that the site has already been given the error, whatever OnScriptError
    // returned.
    return SCRIPT_E_REPORTED;
}

}  // namespace vesk::jscript

// The new engine has no thread, global or site yet; until SetScriptSite succeeds, ParseScriptText
// returns E_UNEXPECTED.
HRESULT CreateJScriptEngine(IActiveScript** out)
{
    if (!out) return E_POINTER;
    *out = new vesk::jscript::JScriptEngine();
    return S_OK;
}
