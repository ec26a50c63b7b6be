// The JScript engine: IActiveScript and IActiveScriptParse over a
// SpiderMonkey global of its own. The engine belongs to the thread that
// gives it its site; from other threads only InterruptScriptThread,
// GetScriptState, GetScriptThreadState and Close work (a Close while the
// script runs stops it, and its thread lets go of everything as it unwinds);
// the rest fail with E_UNEXPECTED.
#pragma once

#include "platform/script/activscp.h"
#include "platform/script/jscript/JsRuntime.h"

#include <deque>

namespace vesk::jscript {

class JScriptEngine final : public IActiveScript, public IActiveScriptParse {
public:
    JScriptEngine();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetScriptSite(IActiveScriptSite* site) override;
    HRESULT GetScriptSite(REFIID riid, void** ppv) override;
    HRESULT SetScriptState(SCRIPTSTATE state) override;
    HRESULT GetScriptState(SCRIPTSTATE* state) override;
    HRESULT Close() override;
    HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) override;
    HRESULT AddTypeLib(REFGUID typeLib, DWORD major, DWORD minor, DWORD flags) override;
    HRESULT GetScriptDispatch(LPCOLESTR itemName, IDispatch** dispatch) override;
    HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID* id) override;
    HRESULT GetScriptThreadID(DWORD win32ThreadId, SCRIPTTHREADID* id) override;
    HRESULT GetScriptThreadState(SCRIPTTHREADID id, SCRIPTTHREADSTATE* state) override;
    HRESULT InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info, DWORD flags) override;
    HRESULT Clone(IActiveScript** clone) override;

    HRESULT InitNew() override;
    HRESULT AddScriptlet(LPCOLESTR defaultName, LPCOLESTR code, LPCOLESTR itemName, LPCOLESTR subItemName,
                         LPCOLESTR eventName, LPCOLESTR delimiter, DWORD_PTR sourceContextCookie,
                         ULONG startingLineNumber, DWORD flags, BSTR* name, EXCEPINFO* excepInfo) override;
    HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR itemName, IUnknown* context, LPCOLESTR delimiter,
                            DWORD_PTR sourceContextCookie, ULONG startingLineNumber, DWORD flags, VARIANT* result,
                            EXCEPINFO* excepInfo) override;

    // The engine whose global this is (null once the engine let it go).
    static JScriptEngine* OfGlobal(JSObject* global);

    bool InterruptPending() const { return interrupt_.load(std::memory_order_relaxed); }

    // Around every entry into script code (parsed text or a call from the
    // program): the site hears OnEnterScript/OnLeaveScript and an interrupt
    // reaches the code. Enter fails when closed or on another thread.
    HRESULT EnterCall();
    void LeaveCall();
    // A failed run: reports the pending exception to the site when toSite
    // (SCRIPT_E_REPORTED), else fills excepInfo (DISP_E_EXCEPTION). An
    // interrupted run gives E_ABORT.
    HRESULT Failure(JSContext* cx, bool toSite, EXCEPINFO* excepInfo);
    // Script objects handed to the program let go of their objects when
    // the engine closes, so that no cycle through the program outlives it.
    void TrackHolder(RootHolder* h)
    {
        std::lock_guard lock(holdersLock_);
        handedOut_.insert(h);
    }
    void ForgetHolder(RootHolder* h)
    {
        std::lock_guard lock(holdersLock_);
        handedOut_.erase(h);
    }
    // Script code running on this engine right now (any thread).
    bool Running() const { return running_.load() > 0; }
    // Global members of named items, looked up for the global's resolve hook.
    bool ResolveGlobalMember(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolved);

private:
    struct Item {
        std::u16string name;
        DWORD flags;
        IDispatch* disp = nullptr;  // once fetched from the site
        bool defined = false;
    };
    // A piece of parsed text; errors map back to it by its file name.
    struct Segment {
        std::u16string text;
        DWORD_PTR cookie;
        ULONG startLine;
        std::string fileName;
    };

    ~JScriptEngine();
    HRESULT CheckThread() const;
    HRESULT EnsureGlobal();
    HRESULT EnsureItems(JSContext* cx);
    HRESULT Run(const Segment& seg, bool expression, VARIANT* result, EXCEPINFO* excepInfo);
    HRESULT CompileOnly(const Segment& seg, EXCEPINFO* excepInfo);
    HRESULT ReportToSite(EXCEPINFO& info, const char* fileName, ULONG line, LONG column);
    void ChangeState(SCRIPTSTATE state);
    void ReleaseAll();
    void Shutdown();

    std::atomic<ULONG> refs_{1};
    std::atomic<SCRIPTSTATE> state_{SCRIPTSTATE_UNINITIALIZED};
    std::atomic<bool> interrupt_{false};
    std::atomic<int> running_{0};
    std::mutex interruptLock_;
    std::mutex shutdownLock_;
    bool shutDown_ = false;
    EXCEPINFO interruptInfo_{};
    bool hasInterruptInfo_ = false;

    IActiveScriptSite* site_ = nullptr;
    std::shared_ptr<JsThread> thread_;
    RootHolder* global_ = nullptr;
    std::vector<Item> items_;
    std::mutex holdersLock_;
    std::unordered_set<RootHolder*> handedOut_;
    std::deque<Segment> segments_;
    std::vector<size_t> pending_;  // segments waiting for the started state
    int nextSegment_ = 0;
};

}  // namespace vesk::jscript
