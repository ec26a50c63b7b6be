#pragma once

#include "platform/mfc/afxdisp.h"
#include "platform/script/activscp.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CXParseScript;
class CXScript;
class CStopScriptCommand;
struct ScriptRunEnd;

// Lets go of the holder's reference to a CXScript.
struct CXScriptRelease {
    void operator()(CXScript* script) const;
};
// One reference to a CXScript.
using CXScriptPtr = std::unique_ptr<CXScript, CXScriptRelease>;

// Where the named items of every engine come from. The Host object is made
// per script; the others are made once for the process by the first script.
// Until the program installs its own, a script gets a small Host (type,
// getParameter, getData), an Application object (type) and the File
// toolbox, and no other process-wide objects.
struct ScriptObjectFactory {
    // This script's Host object, with one reference.
    IDispatch* (*newHost)(CXScript* script) = nullptr;
    // The process-wide object of that name ("Java", "XML", "File", "Browser",
    // "Application", "Dialog", "CSharp", "HelpEngine"), one reference, or null.
    IDispatch* (*newShared)(const std::u16string& name) = nullptr;
};
void SetScriptObjectFactory(const ScriptObjectFactory& factory);
// Makes the "Browser" object (the project panel's part, installed with the
// panel); asked when a script first looks for it.
void SetBrowserObjectMaker(IDispatch* (*make)());
// Drops the process-wide objects (at shut-down); the next script makes them anew.
void ReleaseSharedScriptObjects();

// Hosts one script file in a scripting engine; the engine's site. Reference
// counted through its automation interface (created with one reference);
// scripts see its members `type` and `Interrupt`.
class CXScript : public CCmdTarget, public IActiveScriptSite {
    DECLARE_DYNAMIC(CXScript)
public:
    CXScript();
    ~CXScript() override;
    CXScript(const CXScript&) = delete;
    CXScript& operator=(const CXScript&) = delete;

    bool Load(const std::u16string& path);
    void Start();
    // Connects the engine and waits (up to 50 times 200 ms) for it to report so.
    void StartEngine();
    HRESULT CreateEngine(const std::u16string& language, const std::u16string& path);
    bool AddUnit(CXParseScript* parser);
    // More code for the running engine (generator and template code); true
    // when the engine accepts it. Its errors count as the last unit's.
    bool ParseText(const std::u16string& text);
    void Close();
    HRESULT Interrupt();
    IDispatch* GetScriptDispatch(); // one reference for the caller
    // A copy of `source` loaded and started on the calling thread, with the
    // same named items; null when the file no longer loads.
    static CXScriptPtr CloneForThread(const CXScript& source);

    // Runs `function` (DoCommand by default) on a worker thread of its own,
    // registered as a stop entry keyed by the file. Takes over the caller's
    // reference; false when the same file already runs or the worker cannot
    // start (the reference is then let go).
    static bool RunAsync(CXScriptPtr script, const std::u16string& function, int intArgument,
                         const VARIANT* variantArgument);

    // Once start-up is over: the calling (user-interface) thread's script
    // context is made and one worker waits ready with its own, so that the
    // user's first script, synchronous or not, starts without making one.
    static void PrepareEngines();

    // Named items offered to the engine beside the program's own.
    void AddNamedObject(const std::u16string& name, IDispatch* object);

    // Parameters and data blocks of the script file and its includes, for the Host object.
    const CXParseScript* Parser() const { return parser_.get(); }
    // This script's Host object (no reference added).
    IDispatch* HostObject() const { return host_; }

    // Automation members.
    BSTR GetType();
    BOOL InterruptMember();
    DECLARE_DISPATCH_MAP()

public:
    // IActiveScriptSite (not reference counted: the CXScript's own count decides)
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }
    HRESULT GetLCID(LCID* lcid) override;
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) override;
    HRESULT GetDocVersionString(BSTR* version) override;
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE state) override;
    HRESULT OnScriptError(IActiveScriptError* error) override;
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }

    std::u16string Path;
    std::atomic<int> Aborted{0};
    // Set when the run is stopped, even before its engine runs: it then skips its call.
    std::atomic<int> StopRequested{0};

private:
    struct Named {
        std::u16string name;
        IDispatch* object;
    };
    HRESULT AddNamedItems();
    static void ScriptThreadProc(CXScript* script, CStopScriptCommand* entry, std::shared_ptr<ScriptRunEnd> end);

    std::u16string functionName_ = u"DoCommand";
    int intArgument_ = -1;
    VARIANT variantArgument_;
    HANDLE startedEvent_; // manual reset; set while the engine reports connected
    std::mutex engineLock_; // Interrupt comes from another thread
    IActiveScript* engine_ = nullptr;
    IActiveScriptParse* engineParse_ = nullptr;
    std::vector<CXParseScript*> units_;
    std::unique_ptr<CXParseScript> parser_;
    std::vector<Named> named_;
    IDispatch* host_ = nullptr;

    // The site's window: the main window of the calling thread.
    struct SiteWindow final : IActiveScriptSiteWindow {
        CXScript* owner;
        explicit SiteWindow(CXScript* o) : owner(o) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner->QueryInterface(riid, ppv); }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 0; }
        HRESULT GetWindow(HWND* window) override;
        HRESULT EnableModeless(BOOL enable) override;
    } siteWindow_{this};
};

inline CXScriptPtr NewScript() { return CXScriptPtr(new CXScript); }

class COutputEdit;
// Where script errors go (null: the current output tab); a generation run
// points it at its own output while it runs.
extern std::atomic<COutputEdit*> g_scriptErrorOutput;

// Whether a script start that waits for its engine dispatches the thread's
// messages meanwhile (callers that run scripts from painting clear it).
extern std::atomic<bool> g_pumpWhileStarting;

// Every asynchronous run is listed in the program's stop list while it runs
// (CStopScriptCommand), keyed by its file.
bool IsScriptRunRegistered(const std::u16string& path);
// Stops the run of the file as the Stop menu does: takes it off the list,
// interrupts it and waits up to a second for it to end, dispatching the
// thread's messages meanwhile; false when none is listed.
bool StopScriptRun(const std::u16string& path);
// Thread start seam for tests of the failure path: returns false to refuse.
using ScriptThreadStarter = bool (*)();
void SetScriptThreadStarterForTest(ScriptThreadStarter starter);
// Waits (up to timeoutMs) until no asynchronous script thread runs.
bool WaitForScriptThreads(int timeoutMs);
// The asynchronous script runs under way (started and not yet ended).
int RunningScriptCount();
// Interrupts every listed run without waiting for the runs to end (the
// caller waits with WaitForScriptThreads or its own message-serving wait);
// each run takes its entry off the list as it ends.
void InterruptAllScriptRuns();
