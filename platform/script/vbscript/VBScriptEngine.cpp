// The VBScript engine behind the Active Scripting interfaces.
#include "platform/base/thread.h"
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/ScriptEngines.h"
#include "platform/script/vbscript/VBScriptUi.h"
#include "platform/script/vbscript/VbsInternal.h"
#include "platform/script/vbscript/VbsParser.h"
#include "platform/script/vbscript/VbsRuntimeObjects.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

namespace {

// Runs VBScript text for a host through COM interfaces, wrapping one vbs::Interpreter at a time. A
// host sets a site, adds named items, parses text and moves the state: statements parsed before
// the started state wait in pending_, later ones run through Execute, and errors reach the site
// through Report. Reset builds an interpreter whose hooks lead back to the site and to the dialog
// handlers; Retire lets one go, even when its own script closes the engine. The handlers are
// process-wide and guarded by the mutex here, while interruptLock_ guards the hand-over of interp_
// against interrupts from other threads.
std::mutex& UiLock()
{
    static std::mutex m;
    return m;
}
// The caller must hold UiLock while it uses the returned reference, whether it copies the handler
// out or replaces it.
VbsMessageBoxHandler& MessageBoxHandler()
{
    static VbsMessageBoxHandler h;
    return h;
}
VbsInputBoxHandler& InputBoxHandler()
{
    static VbsInputBoxHandler h;
    return h;
}

// Starts with one reference, which belongs to whoever created it, and ends in Release. The
// destructor is private, so outside code can neither delete an engine nor put one on the stack.
class VBScriptEngine final : public IActiveScript, public IActiveScriptParse {
public:
    // The members already have their initial values here, so Reset finds no old interpreter and no
    // named items and just creates the first interpreter.
    VBScriptEngine() { Reset(); }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // Both bases derive from IUnknown, so the object holds two IUnknown pointers. COM identity
        // needs one answer for IID_IUnknown, and that is the IActiveScript side.
        if (riid == IID_IUnknown || riid == IID_IActiveScript) {
            *ppv = static_cast<IActiveScript*>(this);
        } else if (riid == IID_IActiveScriptParse || riid == IID_IActiveScriptParse32) {
            *ppv = static_cast<IActiveScriptParse*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The new count is kept in a local because refs_ no longer exists after the delete.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // IActiveScript
    HRESULT SetScriptSite(IActiveScriptSite* site) override
    {
        if (!site) return E_POINTER;
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        // A second site is refused until SCRIPTSTATE_UNINITIALIZED has released the first.
        if (site_) return E_UNEXPECTED;
        site_ = site;
        LCID lcid = 0;
        // The locale lives in the interpreter's hooks, so it is lost when Reset makes a new
        // interpreter and is read again with the next site. A failed call or an lcid of 0 keeps
        // the hooks' default.
        if (SUCCEEDED(site_->GetLCID(&lcid)) && lcid) interp_->Hooks().lcid = lcid;
        threadId_ = GetCurrentThreadId();
        ChangeState(SCRIPTSTATE_INITIALIZED);
        return S_OK;
    }
    HRESULT GetScriptSite(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!site_) return S_FALSE;
        return site_->QueryInterface(riid, ppv);
    }
    HRESULT SetScriptState(SCRIPTSTATE state) override
    {
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        switch (state) {
        case SCRIPTSTATE_STARTED: case SCRIPTSTATE_CONNECTED: {
            if (!site_) return E_UNEXPECTED;
            if (state_ == state) return S_FALSE;
            // Worked out before ChangeState overwrites state_. Going from connected to started, or
            // from disconnected back to connected, counts as already running and does not drain
            // pending_.
            const bool wasRunning = state_ == SCRIPTSTATE_STARTED || state_ == SCRIPTSTATE_CONNECTED ||
                                    state_ == SCRIPTSTATE_DISCONNECTED;
            ChangeState(state);
            if (!wasRunning) {
                // Code kept until now runs on entering the started state.
                std::vector<vbs::ProgramP> pending = std::move(pending_);
                // A moved-from vector has no promised content, so it is emptied explicitly.
                // Looping over the local list also keeps the iteration valid when a script calls
                // Close, which clears pending_.
                pending_.clear();
                for (auto& p : pending) {
                    // An error in one text does not stop the next. Once a script has closed the
                    // engine the rest cannot run: the loop ends here, or Execute finds interp_
                    // null and refuses.
                    if (Execute(p, nullptr) == SCRIPT_E_REPORTED && state_ == SCRIPTSTATE_CLOSED) break;
                }
            }
            return S_OK;
        }
        case SCRIPTSTATE_DISCONNECTED:
            if (state_ != SCRIPTSTATE_CONNECTED && state_ != SCRIPTSTATE_STARTED) return E_UNEXPECTED;
            ChangeState(state);
            return S_OK;
        case SCRIPTSTATE_INITIALIZED:
            if (!site_) return E_UNEXPECTED;
            // The interpreter and what it holds stay as they are; statements parsed from now on
            // are queued again until the next start.
            ChangeState(state);
            return S_OK;
        case SCRIPTSTATE_UNINITIALIZED:
            // The site goes; persistent named items stay for the next one.
            Reset();
            site_.Release();
            ChangeState(state);
            return S_OK;
        case SCRIPTSTATE_CLOSED:
            return Close();
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT GetScriptState(SCRIPTSTATE* state) override
    {
        if (!state) return E_POINTER;
        *state = state_;
        return S_OK;
    }
    HRESULT Close() override
    {
        if (state_ == SCRIPTSTATE_CLOSED) return S_OK;
        pending_.clear();
        items_.clear();
        Retire();
        // Comes after Retire, so no script of the old interpreter is still running on another
        // thread, and before the site is released, so that the site still hears of the closed
        // state.
        ChangeState(SCRIPTSTATE_CLOSED);
        site_.Release();
        return S_OK;
    }
    HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) override
    {
        if (!name || !*name) return E_INVALIDARG;
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        if (flags & ~SCRIPTITEM_ALL_FLAGS) return E_INVALIDARG;
        const std::u16string n(vesk::com::StrView(name));
        // The interpreter gets the item now; the copy in items_ lets Reset give persistent items
        // to the next interpreter.
        items_.push_back({n, flags});
        interp_->AddNamedItem(n, (flags & SCRIPTITEM_ISVISIBLE) != 0, (flags & SCRIPTITEM_GLOBALMEMBERS) != 0);
        return S_OK;
    }
    HRESULT AddTypeLib(REFGUID, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetScriptDispatch(LPCOLESTR, IDispatch** dispatch) override
    {
        if (!dispatch) return E_POINTER;
        *dispatch = nullptr;
        if (state_ == SCRIPTSTATE_CLOSED || !interp_) return E_UNEXPECTED;
        *dispatch = interp_->GlobalDispatch();
        return S_OK;
    }
    HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID* id) override
    {
        if (!id) return E_POINTER;
        *id = GetCurrentThreadId();
        return S_OK;
    }
    // Script thread ids are plain Win32 thread ids here, so the mapping returns its input.
    HRESULT GetScriptThreadID(DWORD win32ThreadId, SCRIPTTHREADID* id) override
    {
        if (!id) return E_POINTER;
        *id = win32ThreadId;
        return S_OK;
    }
    HRESULT GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE* state) override
    {
        if (!state) return E_POINTER;
        *state = runDepth_.load() > 0 ? SCRIPTTHREADSTATE_RUNNING : SCRIPTTHREADSTATE_NOTINSCRIPT;
        return S_OK;
    }
    // May be called from another thread while a script runs. The run ends in the Interrupted
    // handler of Execute, which picks up interruptInfo_ and either reports it or returns E_ABORT.
    HRESULT InterruptScriptThread(SCRIPTTHREADID, const EXCEPINFO* info, DWORD flags) override
    {
        if (flags & ~SCRIPTINTERRUPT_ALL_FLAGS) return E_INVALIDARG;
        // Keeps Retire from moving interp_ away between the null test and the Interrupt call.
        std::lock_guard lock(interruptLock_);
        if (!interp_) return E_UNEXPECTED;
        // Drops the exception of an earlier interrupt, so that a plain interrupt is not reported
        // with old details.
        interruptInfo_.reset();
        if (info && (flags & SCRIPTINTERRUPT_RAISEEXCEPTION)) {
            vbs::RunError e;
            EXCEPINFO copy = *info;
            e.number = VbsErrorNumber(ExcepInfoResult(copy));
            e.description = std::u16string(vesk::com::BstrView(info->bstrDescription));
            e.source = std::u16string(vesk::com::BstrView(info->bstrSource));
            interruptInfo_ = std::make_unique<vbs::RunError>(std::move(e));
        }
        interp_->Interrupt();
        return S_OK;
    }
    HRESULT Clone(IActiveScript**) override { return E_NOTIMPL; }

    // IActiveScriptParse
    HRESULT InitNew() override
    {
        if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
        return S_OK;
    }
    HRESULT AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORD_PTR, ULONG, DWORD, BSTR*,
                         EXCEPINFO*) override
    {
        return E_NOTIMPL;
    }
    HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR, IUnknown*, LPCOLESTR, DWORD_PTR cookie, ULONG startLine,
                            DWORD flags, VARIANT* result, EXCEPINFO* excep) override
    {
        if (state_ == SCRIPTSTATE_CLOSED || !interp_) return E_UNEXPECTED;
        // Statements leave result untouched from here on, so the caller reads VT_EMPTY for them;
        // only an expression stores a value.
        if (result) VariantInit(result);
        if (excep) *excep = EXCEPINFO{};
        const std::u16string text(vesk::com::StrView(code));
        const bool expression = (flags & SCRIPTTEXT_ISEXPRESSION) != 0;
        vbs::ProgramP program;
        try {
            program = vbs::Parse(text, expression);
        } catch (const vbs::CompileError& ce) {
            vbs::RunError e;
            e.number = ce.number;
            e.description = vbs::ErrorDescription(ce.number);
            e.source = u"VBScript compilation error";
            e.positioned = true;
            e.pos = ce.pos;
            // Lines of the failed text for the report.
            auto lines = std::make_shared<vbs::Program>();
            lines->startLine = static_cast<int>(startLine);
            lines->cookie = cookie;
            std::size_t start = 0;
            for (std::size_t i = 0; i <= text.size(); ++i) {
                // Splits at CR, LF or CRLF, counting CRLF once: "a\r\nb" gives "a" and "b". The
                // extra turn at i == size adds the last line, so an empty text still has one line.
                if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
                    lines->lines.emplace_back(text.substr(start, i - start));
                    if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                    start = i + 1;
                }
            }
            // e.program is a raw pointer; lines stays in scope until Report has returned.
            e.program = lines.get();
            return Report(e, excep);
        }
        program->startLine = static_cast<int>(startLine);
        program->cookie = cookie;
        const bool started = state_ == SCRIPTSTATE_STARTED || state_ == SCRIPTSTATE_CONNECTED ||
                             state_ == SCRIPTSTATE_DISCONNECTED;
        // An expression is evaluated at once in whatever state the engine is, since the caller
        // waits for its value; it is never queued.
        if (expression) return Execute(program, result, true);
        if (!started) {
            pending_.push_back(program);
            return S_OK;
        }
        if (flags & SCRIPTTEXT_DELAYEXECUTION) {
            interp_->Declare(program);
            return S_OK;
        }
        return Execute(program, nullptr);
    }

private:
    ~VBScriptEngine() { Retire(); }

    void Reset()
    {
        vbs::HostHooks hooks;
        // The pointer returned carries the reference from QueryInterface, so it belongs to the
        // interpreter. Null means that the site has no such item or that the item has no
        // IDispatch.
        hooks.namedItem = [this](const std::u16string& name) -> IDispatch* {
            if (!site_) return nullptr;
            IUnknown* unk = nullptr;
            if (FAILED(site_->GetItemInfo(name.c_str(), SCRIPTINFO_IUNKNOWN, &unk, nullptr)) || !unk) return nullptr;
            IDispatch* disp = nullptr;
            unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
            unk->Release();
            return disp;
        };
        hooks.msgBox = [this](const std::u16string& prompt, int buttons, const std::u16string& title) {
            VbsMessageBoxHandler h;
            {
                // The handler is copied under the lock and called outside it, so an open dialog
                // blocks neither other engines nor a change of handler.
                std::lock_guard lock(UiLock());
                h = MessageBoxHandler();
            }
            if (!h) return 1;  // vbOK
            return h(SiteWindow(), prompt, title, buttons);
        };
        hooks.inputBox = [this](const std::u16string& prompt, const std::u16string& title, const std::u16string& def,
                                std::u16string& answer) {
            VbsInputBoxHandler h;
            {
                std::lock_guard lock(UiLock());
                h = InputBoxHandler();
            }
            if (!h) return false;
            return h(SiteWindow(), prompt, title, def, answer);
        };
        hooks.reportError = [this](const vbs::RunError& e) { Report(e, nullptr); };
        // Built before Retire, so that a failure while constructing it leaves the current
        // interpreter in place.
        auto fresh = std::make_unique<vbs::Interpreter>(std::move(hooks));
        Retire();
        {
            std::lock_guard lock(interruptLock_);
            interp_ = std::move(fresh);
        }
        // Persistent named items survive a reset.
        std::vector<Item> keep;
        for (auto& item : items_) {
            if (item.flags & SCRIPTITEM_ISPERSISTENT) {
                keep.push_back(item);
                interp_->AddNamedItem(item.name, (item.flags & SCRIPTITEM_ISVISIBLE) != 0,
                                      (item.flags & SCRIPTITEM_GLOBALMEMBERS) != 0);
            }
        }
        items_ = std::move(keep);
        pending_.clear();
    }

    // Lets the interpreter go. A script running on this thread (the host
    // closing the engine from a call the script made) is stopped and the
    // interpreter freed when the script has unwound; one running on another
    // thread is stopped and waited for.
    void Retire()
    {
        std::unique_ptr<vbs::Interpreter> old;
        {
            std::lock_guard lock(interruptLock_);
            // After this move interp_ is null, so InterruptScriptThread and Execute refuse until
            // Reset installs a new interpreter.
            old = std::move(interp_);
        }
        if (!old) return;
        // Script code runs from ParseScriptText or from the host calling a
        // procedure through the global dispatch.
        if (runDepth_ > 0 || old->ActiveEntries() > 0) {
            old->Interrupt();
            // runThread_ is meaningful while Execute is active. For a call through the global
            // dispatch runDepth_ is 0, and the interpreter knows the thread that entered it.
            const bool here = runDepth_ > 0 ? runThread_ == GetCurrentThreadId()
                                             : old->EntryThread() == GetCurrentThreadId();
            if (here) {
                // Frames of this interpreter are still on the current stack, so waiting would
                // never end and freeing it would pull it from under them.
                retired_.push_back(std::move(old));
                return;
            }
            while (runDepth_.load() > 0 || old->ActiveEntries() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        old.reset();
    }

    HWND SiteWindow()
    {
        if (!site_) return nullptr;
        CComPtr<IActiveScriptSiteWindow> w;
        if (FAILED(site_->QueryInterface(IID_IActiveScriptSiteWindow, reinterpret_cast<void**>(&w))) || !w)
            return nullptr;
        HWND hwnd = nullptr;
        w->GetWindow(&hwnd);
        return hwnd;
    }

    void ChangeState(SCRIPTSTATE s)
    {
        // Set before the site is told, so a site that asks for the state inside OnStateChange gets
        // the new one.
        state_ = s;
        if (site_) site_->OnStateChange(s);
    }

    HRESULT Execute(const vbs::ProgramP& program, VARIANT* result, bool expression = false)
    {
        vbs::Interpreter* in = interp_.get();
        if (!in) return E_UNEXPECTED;
        // An interrupt left from an earlier run must not stop this one, but a nested call must not
        // cancel an interrupt meant for the script around it.
        if (!in->Running()) in->ClearInterrupt();
        // The script may close the engine, which releases site_. This copy keeps the site alive,
        // so that OnLeaveScript matches OnEnterScript.
        CComPtr<IActiveScriptSite> site = site_;
        // The host may drop its last reference during the script; this one keeps the engine alive
        // until Unref runs on leaving the function.
        AddRef();
        struct Unref {
            VBScriptEngine* self;
            ~Unref() { self->Release(); }
        } unref{this};
        if (site) site->OnEnterScript();
        if (runDepth_++ == 0) runThread_ = GetCurrentThreadId();
        HRESULT hr = S_OK;
        try {
            if (expression) {
                vbs::Value v = in->Evaluate(program);
                if (result) {
                    VariantClear(result);
                    *result = v.Detach();
                }
            } else {
                in->Run(program);
            }
        } catch (const vbs::RunError& e) {
            hr = Report(e, nullptr);
        } catch (const vbs::Interrupted&) {
            std::unique_ptr<vbs::RunError> info;
            {
                std::lock_guard lock(interruptLock_);
                info = std::move(interruptInfo_);
            }
            hr = info ? Report(*info, nullptr) : E_ABORT;
        }
        // The outermost run has unwound, so interpreters retired from inside it have no frames
        // left in Execute and can be freed.
        if (--runDepth_ == 0) retired_.clear();
        if (site) site->OnLeaveScript();
        return hr;
    }

    // Gives an error to the site; SCRIPT_E_REPORTED once it has it.
    HRESULT Report(const vbs::RunError& e, EXCEPINFO* excep)
    {
        EXCEPINFO info{};
        vbs::FillExcepInfo(&info, e);
        ULONG line = 0;
        LONG column = 0;
        std::u16string text;
        DWORD_PTR cookie = 0;
        if (e.positioned && e.program) {
            line = static_cast<ULONG>(e.program->startLine + e.pos.line);
            column = e.pos.column;
            cookie = static_cast<DWORD_PTR>(e.program->cookie);
            if (e.pos.line >= 0 && static_cast<std::size_t>(e.pos.line) < e.program->lines.size())
                text = e.program->lines[static_cast<std::size_t>(e.pos.line)];
        }
        HRESULT hr = SCRIPT_E_REPORTED;
        if (site_) {
            CComPtr<IActiveScriptError> err;
            CreateScriptError(info, cookie, line, column, text, &err);
            site_->OnScriptError(err);
        } else if (excep) {
            *excep = info;
            // The strings now belong to the caller, so info is emptied to keep ExcepInfoClear from
            // freeing them.
            info = EXCEPINFO{};
            hr = DISP_E_EXCEPTION;
        }
        ExcepInfoClear(&info);
        return hr;
    }

    struct Item {
        std::u16string name;
        DWORD flags;
    };

    std::atomic<ULONG> refs_{1};
    SCRIPTSTATE state_ = SCRIPTSTATE_UNINITIALIZED;
    CComPtr<IActiveScriptSite> site_;
    std::unique_ptr<vbs::Interpreter> interp_;
    std::mutex interruptLock_;
    // Set by InterruptScriptThread and taken by Execute, both under interruptLock_; null for an
    // interrupt without an exception.
    std::unique_ptr<vbs::RunError> interruptInfo_;
    std::vector<vbs::ProgramP> pending_;
    std::vector<Item> items_;
    DWORD threadId_ = 0;
    // Nesting depth of Execute. It is atomic because Retire may poll it from another thread.
    std::atomic<int> runDepth_{0};
    std::atomic<DWORD> runThread_{0};
    std::vector<std::unique_ptr<vbs::Interpreter>> retired_;
};

}  // namespace

void SetVbsMessageBoxHandler(VbsMessageBoxHandler handler)
{
    std::lock_guard lock(UiLock());
    MessageBoxHandler() = std::move(handler);
}

void SetVbsInputBoxHandler(VbsInputBoxHandler handler)
{
    std::lock_guard lock(UiLock());
    InputBoxHandler() = std::move(handler);
}

HRESULT CreateVBScriptEngine(IActiveScript** out)
{
    if (!out) return E_POINTER;
    *out = new VBScriptEngine;
    return S_OK;
}
