#include "platform/script/jscript/JsRuntime.h"

#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/script/jscript/JScriptEngine.h"
#include "platform/script/ScriptThreads.h"

#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/String.h>
#include <js/Symbol.h>
#include <mozilla/Range.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vesk::jscript {

namespace {

// Threads with a context, for the end of the process.
std::mutex& LiveLock()
{
    static std::mutex* m = new std::mutex;  // outlives every static destructor
    return *m;
}
std::vector<JsThread*>& LiveThreads()
{
    static auto* v = new std::vector<JsThread*>;
    return *v;
}
std::atomic<bool> processExiting{false};

void ProcessShutdown()
{
    // SpiderMonkey's helper threads must stop before its static objects are
    // destroyed, or their locks are destroyed while held. Threads still in a
    // script (the process ends under them) are stopped first and get no
    // further runs; the main thread's context already went with its
    // thread-local objects, which end before exit handlers run.
    processExiting = true;
    // A loaded machine may take its time to let the threads go: the wait
    // ends as soon as they did, and a runtime pulled away under a thread
    // that holds one of its locks ends the process in a crash.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    for (;;) {
        bool busy = false;
        {
            std::lock_guard lock(LiveLock());
            for (JsThread* t : LiveThreads()) {
                if (t->RunningDepth() > 0) {
                    busy = true;
                    t->RequestInterrupt();
                }
            }
        }
        if (!busy) break;
        if (std::chrono::steady_clock::now() > deadline) return;  // leave the runtime be rather than pull it away
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Pooled script workers keep their contexts while idle; they must be gone too.
    if (!vesk::script::EndScriptThreads(5000)) return;
    JS_ShutDown();
}

bool ProcessInit()
{
    // JS_Init once per process, undone at exit.
    static const bool ok = [] {
        if (!JS_Init()) return false;
        std::atexit(ProcessShutdown);
        return true;
    }();
    return ok;
}

// The thread's own JsThread. Engines and script objects share it, but its
// context ends with the thread, whoever still holds a reference.
struct ThreadSlot {
    std::shared_ptr<JsThread> thread;
    ~ThreadSlot()
    {
        if (thread) thread->Shutdown();
    }
};
thread_local ThreadSlot tlsSlot;
thread_local bool tlsDead = false;

bool InterruptCallback(JSContext* cx)
{
    auto* t = static_cast<JsThread*>(JS_GetContextPrivate(cx));
    // false without a pending exception ends the script uncatchably.
    return !(t && t->Interrupted());
}

// Stack the script may use: the thread's stack less a margin for the
// program's own frames below and above the script.
size_t StackQuota()
{
    size_t size = 1 << 20;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    const size_t margin = 256 * 1024;
    return size > 2 * margin ? size - margin : size / 2;
}

}  // namespace

std::shared_ptr<JsThread> JsThread::Current()
{
    if (tlsSlot.thread) return tlsSlot.thread;
    if (tlsDead || !ProcessInit()) return nullptr;
    auto t = std::make_shared<JsThread>();
    if (!t->Init()) return nullptr;
    tlsSlot.thread = t;
    return t;
}

JsThread* JsThread::CurrentIfAny() { return tlsSlot.thread.get(); }

bool PrepareThreadContext() { return JsThread::Current() != nullptr; }

void EndThreadContext()
{
    if (std::shared_ptr<JsThread> t = std::move(tlsSlot.thread)) t->Shutdown();
}

bool JsThread::Init()
{
    // Room for scripts that work on whole files; beyond it a script gets an
    // out-of-memory error instead of taking the process down.
    constexpr uint32_t kHeapMaxBytes = 512u * 1024 * 1024;
    JSContext* cx = JS_NewContext(kHeapMaxBytes);
    if (!cx) return false;
    JS_SetNativeStackQuota(cx, StackQuota());
    if (!JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        return false;
    }
    JS_SetContextPrivate(cx, this);
    JS_AddInterruptCallback(cx, InterruptCallback);
    threadId_ = GetCurrentThreadId();
    {
        std::lock_guard live(LiveLock());
        LiveThreads().push_back(this);
    }
    std::lock_guard lock(lock_);
    cx_ = cx;
    return true;
}

JsThread::~JsThread() { RunOrphans(); }

void JsThread::Shutdown()
{
    tlsDead = true;
    RunOrphans();
    shut_ = true;
    JSContext* cx;
    {
        std::lock_guard lock(lock_);
        cx = cx_;
        cx_ = nullptr;
    }
    if (!cx) return;
    for (RootHolder* h : holders_) h->root_.reset();
    exceptionSymbol_.reset();
    holders_.clear();
    JS_DestroyContext(cx);
    {
        std::lock_guard live(LiveLock());
        auto& v = LiveThreads();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    DrainReleases();
}

bool JsThread::OnOwnThread() const { return !shut_ && GetCurrentThreadId() == threadId_; }

bool JsThread::Alive() const
{
    std::lock_guard lock(lock_);
    return cx_ != nullptr;
}

RootHolder* JsThread::Hold(JSObject* obj)
{
    auto* h = new RootHolder(shared_from_this(), cx_, obj);
    holders_.insert(h);
    return h;
}

JS::Symbol* JsThread::ExceptionSymbol()
{
    if (!exceptionSymbol_) {
        JS::Symbol* sym = JS::NewSymbol(cx_, nullptr);
        if (!sym) return nullptr;
        exceptionSymbol_ = std::make_unique<JS::PersistentRooted<JS::Symbol*>>(cx_, sym);
    }
    return exceptionSymbol_->get();
}

void RootHolder::Destroy()
{
    std::shared_ptr<JsThread> t = std::move(thread_);
    if (t && t->OnOwnThread()) {
        t->holders_.erase(this);
        delete this;
        return;
    }
    if (t) {
        std::unique_lock lock(t->lock_);
        if (t->cx_) {
            // Unlinking a root belongs to its thread; it does so at its next run.
            thread_ = t;
            t->orphans_.push_back(this);
            return;
        }
    }
    delete this;  // the context is gone and the root was reset with it
}

void JsThread::RunOrphans()
{
    std::vector<RootHolder*> list;
    {
        std::lock_guard lock(lock_);
        list.swap(orphans_);
    }
    for (RootHolder* h : list) {
        holders_.erase(h);
        h->thread_.reset();
        delete h;
    }
}

void JsThread::DrainReleases()
{
    while (!pendingReleases_.empty()) {
        std::vector<IUnknown*> list;
        list.swap(pendingReleases_);
        for (IUnknown* u : list) u->Release();
    }
}

bool JsThread::ProcessExiting() { return processExiting.load(); }

void JsThread::EnterEngine(JScriptEngine* engine)
{
    running_.push_back(engine);
    ++depth_;
}

void JsThread::LeaveEngine(JScriptEngine* engine)
{
    auto it = std::find(running_.rbegin(), running_.rend(), engine);
    if (it != running_.rend()) running_.erase(std::next(it).base());
    --depth_;
}

bool JsThread::Interrupted() const
{
    if (processExiting.load(std::memory_order_relaxed)) return true;
    return std::any_of(running_.begin(), running_.end(), [](JScriptEngine* e) { return e->InterruptPending(); });
}

void JsThread::RequestInterrupt()
{
    std::lock_guard lock(lock_);
    if (cx_) JS_RequestInterruptCallback(cx_);
}

// ---------------------------------------------------------------------------
namespace {

// An IUnknown whose release runs the work, so it queues with the releases.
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

}  // namespace

void RunAfterCollection(std::function<void()> fn)
{
    if (JsThread* t = JsThread::CurrentIfAny())
        t->ReleaseLater(new Deferred(std::move(fn)));
    else
        fn();
}

// ---------------------------------------------------------------------------
std::u16string JsToText(JSContext* cx, JSString* str)
{
    if (!str) return {};
    std::u16string text(JS_GetStringLength(str), u'\0');
    if (!text.empty() && !JS_CopyStringChars(cx, mozilla::Range<char16_t>(text.data(), text.size()), str)) return {};
    return text;
}

std::u16string IdToText(JSContext* cx, JS::HandleId id)
{
    if (id.isString()) return JsToText(cx, id.toString());
    if (id.isInt()) {
        const std::string s = std::to_string(id.toInt());
        return std::u16string(s.begin(), s.end());
    }
    return {};
}

JSString* NewJsString(JSContext* cx, std::u16string_view text)
{
    return JS_NewUCStringCopyN(cx, text.data(), text.size());
}

std::u16string Utf8ToText(const char* utf8) { return utf8 ? Utf8ToUtf16(utf8) : std::u16string(); }

}  // namespace vesk::jscript

namespace vesk::script {

bool ScriptInterruptedOnThisThread()
{
    const jscript::JsThread* thread = jscript::JsThread::CurrentIfAny();
    return thread && thread->Interrupted();
}

} // namespace vesk::script
