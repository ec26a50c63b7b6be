/*
 * Runs script files: a script is loaded by a parser, gets an engine for its language and acts as
 * the engine's site, answering for names, state changes and errors. Load comes before Start, which
 * runs the engine on the calling thread. RunAsync hands a loaded script to a worker instead, where
 * ScriptThreadProc makes the engine, calls one function and gives up the run's reference.
 * engineLock_ keeps the engine from vanishing under an Interrupt from another thread. The stop
 * list admits one run per key, g_runningThreads counts the runs, and g_shared holds the objects
 * common to the scripts.
 */
#include "scripting/CXScript.h"
#include "scripting/SharedScriptObjects.h"

#include "app/shared/OutputLines.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/script/ScriptEngines.h"
#include "platform/script/ScriptThreads.h"
#include "scriptobjects/data/CXFileUtilities.h"
// HTML utilities
#include "scriptobjects/data/CXHtmlUtilities.h"
#include "scriptobjects/ui/CXDialog.h"
#include "scriptobjects/data/CXCSharpUtilities.h"
#include "scriptobjects/data/CXJavaUtilities.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/HostScriptData.h"
#include "scripting/CXApplication.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/CStopScriptCommand.h"
#include "scripting/CXHost.h"
#include "scripting/CXParseScript.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

std::mutex g_threadsLock;
std::condition_variable g_threadsDone;
// Guarded by g_threadsLock. A run counts from before its thread starts until its script is closed
// and given up; reaching 0 wakes WaitForScriptThreads.
int g_runningThreads = 0;
ScriptThreadStarter g_starter = nullptr;

std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

std::u16string FromAscii(const char* s)
{
    std::u16string out;
    // The step through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would turn
    // it into 0xFFE9.
    while (*s)
        out += static_cast<char16_t>(static_cast<unsigned char>(*s++));
    return out;
}

ScriptObjectFactory g_factory;

// The process-wide objects, made by the first script; in lookup order.
const char16_t* const kSharedNames[] = {u"CSharp", u"XML", u"Java", u"File", u"Browser",
                                        u"Application", u"Dialog", u"HelpEngine"};
std::mutex g_sharedLock;
// Guarded by g_sharedLock. ReleaseSharedScriptObjects clears it, so a script made after that gets
// new objects.
bool g_sharedMade = false;
std::map<std::u16string, IDispatch*> g_shared; // by upper-case name
IDispatch* (*g_makeBrowser)() = nullptr;         // g_sharedLock

std::u16string Upper(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

void MakeSharedObjects()
{
    // The lock is held while the objects are constructed, so no constructor here may ask for a
    // shared object: std::mutex cannot be taken twice by one thread.
    std::lock_guard lock(g_sharedLock);
    if (g_sharedMade)
        return;
    g_sharedMade = true;
    for (const char16_t* name : kSharedNames) {
        IDispatch* object = nullptr;
        // With a factory set, it makes all of these objects and the built-in choices below are
        // passed over.
        if (g_factory.newShared)
            object = g_factory.newShared(name);
        else if (std::u16string(name) == u"Application")
            object = (new CXApplication)->GetIDispatch(FALSE); // takes the new object's reference
        // File utilities
        else if (std::u16string(name) == u"File")
            object = (new CXFileUtilities)->GetIDispatch(FALSE);
        // HTML utilities
        else if (std::u16string(name) == u"XML")
            object = (new CXHtmlUtilities)->GetIDispatch(FALSE);
        // Dialogs
        else if (std::u16string(name) == u"Dialog")
            object = (new CXDialog)->GetIDispatch(FALSE);
        else if (std::u16string(name) == u"Java")
            object = (new CXJavaUtilities)->GetIDispatch(FALSE);
        else if (std::u16string(name) == u"CSharp")
            object = (new CXCSharpUtilities)->GetIDispatch(FALSE);
        // Names for which nothing was made stay out of the map, so looking them up gives null.
        // Without a factory these are Browser and HelpEngine.
        if (object)
            g_shared[Upper(name)] = object;
    }
}

} // namespace

// The maker is called by SharedObject, with g_sharedLock held, when Browser is asked for and not
// yet there. A null from it is not remembered, so the next request tries again.
void SetBrowserObjectMaker(IDispatch* (*make)())
{
    std::lock_guard lock(g_sharedLock);
    g_makeBrowser = make;
}

namespace {

// One reference for the caller, or null.
IDispatch* SharedObject(const std::u16string& upperName)
{
    // One lock covers both the lookup and the AddRef, so ReleaseSharedScriptObjects cannot free
    // the object between them.
    std::lock_guard lock(g_sharedLock);
    auto it = g_shared.find(upperName);
    // The panel's object comes with the panel, after the first scripts ran.
    if (it == g_shared.end() && upperName == u"BROWSER" && g_makeBrowser && !g_factory.newShared)
        if (IDispatch* browser = g_makeBrowser()) it = g_shared.emplace(upperName, browser).first;
    if (it == g_shared.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

} // namespace

IDispatch* SharedScriptObject(const std::u16string& name)
{
    MakeSharedObjects();
    return SharedObject(Upper(name));
}

namespace {

// Given to engines after Host, in this order; HelpEngine is not.
const char16_t* const kEngineItems[] = {u"Java", u"XML", u"File", u"Browser", u"Application", u"Dialog", u"CSharp"};

// What a thread's end would take with it: its windows and the messages left
// in its queue.
void EndThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    // The windows are collected first because destroying them would disturb the enumeration.
    // IsWindow is asked each time, since destroying one window also destroys its children and the
    // windows it owns.
    for (HWND hwnd : windows)
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
    MSG msg;
    // Messages are removed without being dispatched, so that none reaches the next run on this
    // thread.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

std::atomic<bool> g_pumpWhileStarting{true};
std::atomic<COutputEdit*> g_scriptErrorOutput{nullptr};

void SetScriptObjectFactory(const ScriptObjectFactory& factory) { g_factory = factory; }

void ReleaseSharedScriptObjects()
{
    std::map<std::u16string, IDispatch*> objects;
    {
        std::lock_guard lock(g_sharedLock);
        // The map is emptied under the lock but the objects are released outside it, because a
        // final Release runs a destructor, which may need the lock itself.
        objects.swap(g_shared);
        g_sharedMade = false;
    }
    for (auto& [name, object] : objects)
        object->Release();
}

namespace {
// A program that never shut scripting down still lets the objects go at exit.
struct SharedObjectsAtExit {
    // Declared after g_shared and g_sharedLock, so it is destroyed before them and still finds
    // both in working order.
    ~SharedObjectsAtExit() { ReleaseSharedScriptObjects(); }
} g_sharedAtExit;
} // namespace

// Gives back one reference instead of deleting, since others, such as a Stop in progress, may
// still hold the script.
void CXScriptRelease::operator()(CXScript* script) const
{
    if (script)
        script->ExternalRelease();
}

IMPLEMENT_DYNAMIC(CXScript, CCmdTarget)

BEGIN_DISPATCH_MAP(CXScript, CCmdTarget)
    DISP_PROPERTY_EX(CXScript, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXScript, "Interrupt", InterruptMember, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

BSTR CXScript::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Script");
}

// Also true when nothing was running, because Interrupt then returns S_OK.
BOOL CXScript::InterruptMember() { return SUCCEEDED(Interrupt()); }

namespace {

// The listed stop entry of a file's run, or null; under the stop-list lock.
CStopScriptCommand* FindRunLocked(const std::u16string& key)
{
    // Stop entries of any other type are passed over by the cast.
    const CString k(key.c_str());
    for (CStopCommand* c = g_stopCommands; c; c = c->m_next)
        if (auto* run = dynamic_cast<CStopScriptCommand*>(c); run && c->m_key == k) return run;
    return nullptr;
}

} // namespace

bool IsScriptRunRegistered(const std::u16string& path)
{
    ::EnterCriticalSection(&g_stopListLock);
    // The answer describes the moment of the lookup; the run may end as soon as the lock is left.
    const bool listed = FindRunLocked(ScriptRunKey(path)) != nullptr;
    ::LeaveCriticalSection(&g_stopListLock);
    return listed;
}

bool StopScriptRun(const std::u16string& path)
{
    const std::u16string key = ScriptRunKey(path);
    // Another thread may stop the same entry meanwhile: only one of us wins.
    for (;;) {
        ::EnterCriticalSection(&g_stopListLock);
        CStopScriptCommand* run = FindRunLocked(key);
        ::LeaveCriticalSection(&g_stopListLock);
        if (!run) return false;
        // A false result sends the loop back to look again, and it ends once no entry has the key.
        if (StopRegisteredCommand(run)) return true;
    }
}

void SetScriptThreadStarterForTest(ScriptThreadStarter starter) { g_starter = starter; }

bool WaitForScriptThreads(int timeoutMs)
{
    std::unique_lock lock(g_threadsLock);
    // Returns at once when no run is counted, and false when runs are left after the timeout.
    return g_threadsDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_runningThreads == 0; });
}

int RunningScriptCount()
{
    std::lock_guard lock(g_threadsLock);
    return g_runningThreads;
}

void InterruptAllScriptRuns()
{
    // Under the lock: no run withdraws and deletes its entry meanwhile. The
    // entries stay listed; each run takes its own out as it ends.
    ::EnterCriticalSection(&g_stopListLock);
    for (CStopCommand* c = g_stopCommands; c; c = c->m_next)
        if (auto* run = dynamic_cast<CStopScriptCommand*>(c)) run->Interrupt();
    ::LeaveCriticalSection(&g_stopListLock);
}

// The event is manual-reset and starts unset, so it can mirror the connected state instead of
// being used up by one wait.
CXScript::CXScript() : startedEvent_(CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
    VariantInit(&variantArgument_);
    EnableAutomation();
    // The shared objects must exist before an engine is made, as AddNamedItems offers only those
    // it can find.
    MakeSharedObjects();
    if (g_factory.newHost)
        host_ = g_factory.newHost(this);
    else
        host_ = (new CXHost(this))->GetIDispatch(FALSE); // takes the new object's reference
}

CXScript::~CXScript()
{
    // Closes the engine first, while the Host that it may still call is there.
    Close();
    if (host_) {
        // Detach comes before Release, after which the Host may be gone. A Host from a factory
        // need not be a CXHost; the cast then gives null and this step is skipped.
        if (auto* host = dynamic_cast<CXHost*>(CCmdTarget::FromIDispatch(host_)))
            host->Detach();
        host_->Release();
    }
    VariantClear(&variantArgument_);
    CloseHandle(startedEvent_);
}

bool CXScript::Load(const std::u16string& path)
{
    Path = path;
    auto slash = path.find_last_of(u"/\\");
    std::u16string title = path.substr(slash == std::u16string::npos ? 0 : slash + 1);
    // A path that ends in a slash, such as `tools/`, names no file and is refused before parsing.
    if (title.empty())
        return false;
    parser_ = std::make_unique<CXParseScript>();
    const bool parsed = parser_->Parse(path, this);
    // The Host's members read the file's parameters and data blocks.
    if (auto* host = dynamic_cast<CXHost*>(CCmdTarget::FromIDispatch(host_))) {
        // Copied even when the parse failed, with whatever was read up to the error.
        host->Parameters = parser_->Params;
        host->DataBlocks = parser_->Data;
    }
    return parsed;
}

// Does nothing before Load. Each step needs the one before it: the engine, then the texts of the
// files, then the connected state; a failure skips the rest.
void CXScript::Start()
{
    if (!parser_)
        return;
    // A value left from an earlier run would make OnScriptError swallow the errors of this one.
    Aborted = 0;
    try {
        if (SUCCEEDED(CreateEngine(parser_->Language, parser_->Path)) && parser_->AddToEngine(this))
            StartEngine();
    } catch (CException* e) {
        e->Delete(); // a framework failure on the way leaves the script without a running engine
    }
}

HRESULT CXScript::CreateEngine(const std::u16string& language, const std::u16string& path)
{
    // A script has one engine at a time. Close also empties units_, so the unit numbers start at 1
    // again.
    if (engine_)
        Close();
    const std::u16string lang = Lower(language);
    const char16_t* engineName = nullptr;
    // A file that names no language runs as JScript.
    if (lang.empty() || lang == u"javascript" || lang == u"jscript")
        engineName = u"JScript";
    else if (lang == u"vbscript")
        engineName = u"VBScript";
    // Any other language ends here, including those that the parser accepts; "python" and "perl"
    // get a message without a file position.
    if (!engineName) {
        std::u16string msg;
        if (lang == u"perl" || lang == u"python") {
            msg = u"Cannot create a " + lang + u" script instance\r\n";
            WriteOutput(msg.c_str(), -1);
        } else {
            msg = u"Language \"" + language + u" not recognized";
            WriteLocatedMessage(0, msg.c_str(), path.c_str(), -2, nullptr, 1);
        }
        return E_FAIL;
    }
    IActiveScript* engine = nullptr;
    HRESULT hr = CreateScriptEngine(engineName, &engine);
    if (FAILED(hr) || !engine) {
        // Success without an engine is turned into a failure, so that callers who test the result
        // do not go on.
        if (!FAILED(hr))
            hr = E_FAIL;
        if (std::u16string(engineName) == u"JScript") {
            // The engine is built in: failing to make one is no missing language.
            auto slash = path.find_last_of(u"/\\");
            if (Lower(path.substr(slash == std::u16string::npos ? 0 : slash + 1)) == u"onstartup.script") {
                WriteOutput(u"The attempt to execute the onStartup script automatically was not successful\r\n"
                            u"Before proceeding, execute the onStartup script manually by double-clicking on the "
                            u"startup script\r\nlocated in the Tools panel under EventHandlers\\Startup\\\r\n",
                            -1);
            } else {
                char code[16];
                std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(hr));
                const std::u16string msg = u"Cannot create a JScript instance. Try again (Error: " + FromAscii(code) +
                                           u")\r\n";
                WriteOutput(msg.c_str(), -1);
            }
            return hr;
        }
        std::u16string msg = u"Language \"" + language + u" is not available on this machine";
        WriteLocatedMessage(0, msg.c_str(), path.c_str(), -2, nullptr, 1);
        return hr;
    }
    IActiveScriptParse* parse = nullptr;
    hr = engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse));
    // Without the parsing interface the engine is of no use: it is released, and the members stay
    // null.
    if (FAILED(hr)) {
        engine->Release();
        return hr;
    }
    {
        // Both pointers are set under the lock because Interrupt may look at engine_ from another
        // thread.
        std::lock_guard lock(engineLock_);
        engine_ = engine;
        engineParse_ = parse;
    }
    // The site is set and the engine initialised before any names are added, as the engine turns
    // to the site for the objects behind those names.
    engine_->SetScriptSite(this);
    engineParse_->InitNew();
    return AddNamedItems();
}

bool CXScript::AddUnit(CXParseScript* parser)
{
    Aborted = 0;
    // The unit is listed before its text is parsed, because a syntax error found during the parse
    // already makes OnScriptError look it up.
    units_.push_back(parser);
    ULONG start = (static_cast<ULONG>(units_.size()) << 16) + static_cast<ULONG>(parser->StartLine);
    EXCEPINFO info{};
    HRESULT hr = engineParse_->ParseScriptText(parser->ScriptText.c_str(), nullptr, nullptr, nullptr,
                                               reinterpret_cast<DWORD_PTR>(parser), start, SCRIPTTEXT_ISVISIBLE,
                                               nullptr, &info);
    // The strings of an EXCEPINFO belong to the caller; freeing a null one does nothing.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return SUCCEEDED(hr);
}

// Adds text to the engine that is already there and returns false if there is none. The text is
// not listed as a unit.
bool CXScript::ParseText(const std::u16string& text)
{
    Aborted = 0;
    if (!engineParse_)
        return false;
    // The number of units so far goes into the upper half, and lines count from 1. With no units
    // that half is 0, and OnScriptError then names the script's own Path.
    const ULONG start = (static_cast<ULONG>(units_.size()) << 16) + 1;
    EXCEPINFO info{};
    const HRESULT hr = engineParse_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, start,
                                                     SCRIPTTEXT_ISVISIBLE, nullptr, &info);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return SUCCEEDED(hr);
}

HRESULT CXScript::SiteWindow::GetWindow(HWND* window)
{
    // With no main window the handle is null and the call still succeeds.
    if (!window)
        return E_POINTER;
    *window = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr;
    return S_OK;
}

HRESULT CXScript::SiteWindow::EnableModeless(BOOL enable)
{
    // The engine asks for this around its own modal dialogs, so the main window takes no input
    // while one is open.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::EnableWindow(main->m_hWnd, enable);
    return S_OK;
}

void CXScript::StartEngine()
{
    // The event follows the engine's reports: set while it is connected.
    if (!engine_ || FAILED(engine_->SetScriptState(SCRIPTSTATE_CONNECTED)))
        return;
    // An engine may report the connected state later; meanwhile the thread's
    // windows keep working. Each timeout or burst of input counts once.
    for (int i = 0; i < 50; ++i) {
        // At 200 ms a turn, 50 turns wait 10 seconds at the longest when no input arrives. Giving
        // up is no error: the engine stays as it is.
        const DWORD r = MsgWaitForMultipleObjects(1, &startedEvent_, FALSE, 200, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED)
            return;
        // A timeout just uses up a turn, and so does input while g_pumpWhileStarting is off.
        // WAIT_OBJECT_0 + 1 stands for input, as only one handle is waited for.
        if (r != WAIT_OBJECT_0 + 1 || !g_pumpWhileStarting)
            continue;
        MSG msg;
        // The message is only looked at here, because AfxPumpMessage takes it from the queue
        // itself. That call returns false for a quit message.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!AfxPumpMessage()) {
                ::PostQuitMessage(static_cast<int>(msg.wParam)); // leave the quit to the thread's own loop
                return;
            }
        }
    }
}

// The caller must release the result, which is null when there is no engine.
IDispatch* CXScript::GetScriptDispatch()
{
    IDispatch* d = nullptr;
    if (!engine_ || FAILED(engine_->GetScriptDispatch(nullptr, &d)))
        return nullptr;
    return d;
}

HRESULT CXScript::AddNamedItems()
{
    // The global-members flag is what lets a script call the Host's functions without writing
    // `Host.` before them.
    HRESULT hr = engine_->AddNamedItem(u"Host", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE |
                                                    SCRIPTITEM_GLOBALMEMBERS | SCRIPTITEM_ISPERSISTENT);
    for (const char16_t* name : kEngineItems) {
        IDispatch* object = SharedObject(Upper(name));
        if (!object)
            continue; // not made by this program: scripts do without it
        // The object was fetched only to see whether it exists. The engine gets it later, by name,
        // from GetItemInfo.
        object->Release();
        hr = engine_->AddNamedItem(name, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE | SCRIPTITEM_ISPERSISTENT);
    }
    for (auto& n : named_)
        hr = engine_->AddNamedItem(n.name.c_str(), SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE);
    return hr;
}

// The source's engine is not shared: the copy loads the same file again and starts an engine of
// its own. Null means that the file did not load; a failed start still gives the copy.
CXScriptPtr CXScript::CloneForThread(const CXScript& source)
{
    CXScriptPtr copy(new CXScript);
    // Must come before Start, which registers these names with the new engine.
    copy->named_ = source.named_;
    if (!copy->Load(source.Path))
        return nullptr;
    copy->Start();
    return copy;
}

void CXScript::Close()
{
    // Held to the end, so that an Interrupt from another thread either finishes before the engine
    // goes or finds none.
    std::lock_guard lock(engineLock_);
    if (engineParse_) {
        engineParse_->Release();
        engineParse_ = nullptr;
    }
    if (engine_) {
        SCRIPTTHREADSTATE state = SCRIPTTHREADSTATE_NOTINSCRIPT;
        // Code of this engine may be running on the calling thread right now. It is interrupted
        // first, and Aborted keeps the resulting error from being reported.
        if (SUCCEEDED(engine_->GetScriptThreadState(SCRIPTTHREADID_CURRENT, &state)) &&
            state == SCRIPTTHREADSTATE_RUNNING) {
            EXCEPINFO info{};
            engine_->InterruptScriptThread(SCRIPTTHREADID_ALL, &info, 0);
            Aborted = 1;
        }
        // Close makes the engine let go of its site and named objects; releasing alone could leave
        // the two holding each other.
        engine_->Close();
        engine_->Release();
        engine_ = nullptr;
    }
    // The entries are plain pointers to parsers, valid only for the engine that was given their
    // texts.
    units_.clear();
}

// May be called from another thread. With no engine, or one that is neither started nor connected,
// there is nothing to stop and the result is S_OK.
HRESULT CXScript::Interrupt()
{
    std::lock_guard lock(engineLock_);
    if (!engine_)
        return S_OK;
    SCRIPTSTATE state = SCRIPTSTATE_UNINITIALIZED;
    engine_->GetScriptState(&state);
    if (state != SCRIPTSTATE_STARTED && state != SCRIPTSTATE_CONNECTED)
        return S_OK;
    WriteOutput(u"Script terminated by user\r\n", -1);
    // Set ahead of the interruption, so that the error it raises is not reported and Host::Stopped
    // already answers true.
    Aborted = 1;
    EXCEPINFO info{};
    return engine_->InterruptScriptThread(SCRIPTTHREADID_ALL, &info, 0);
}

// Takes effect with the next engine, since AddNamedItems reads the list only while one is being
// created.
void CXScript::AddNamedObject(const std::u16string& name, IDispatch* object)
{
    named_.push_back({name, object});
}

HRESULT CXScript::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *ppv = static_cast<IActiveScriptSite*>(this);
        return S_OK;
    }
    if (riid == IID_IActiveScriptSiteWindow) {
        *ppv = static_cast<IActiveScriptSiteWindow*>(&siteWindow_);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CXScript::GetLCID(LCID* lcid)
{
    *lcid = 0x800;
    return S_OK;
}

// Names are tried without regard to case: the Host, then the shared objects, then those of
// AddNamedObject. An added object called "File" therefore does not hide an existing shared one.
HRESULT CXScript::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo)
{
    if (item)
        *item = nullptr;
    if (typeInfo)
        *typeInfo = nullptr;
    const std::u16string upper = Upper(name ? name : u"");
    IDispatch* found = nullptr;
    if (upper == u"HOST" && host_) {
        host_->AddRef();
        found = host_;
    } else {
        found = SharedObject(upper);
    }
    if (found) {
        // The reference from the lookup goes to the engine. If the engine did not ask for the
        // object, the reference is given back, and the name still counts as found.
        if ((mask & SCRIPTINFO_IUNKNOWN) && item)
            *item = found;
        else
            found->Release();
        return S_OK;
    }
    std::u16string key = Lower(name ? name : u"");
    for (auto& n : named_) {
        if (Lower(n.name) != key)
            continue;
        if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
            // The engine will release what it receives, so the script's own list needs this extra
            // reference.
            n.object->AddRef();
            *item = n.object;
        }
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT CXScript::GetDocVersionString(BSTR* version)
{
    *version = SysAllocString(u"Version 1.0");
    return S_OK;
}

HRESULT CXScript::OnStateChange(SCRIPTSTATE state)
{
    // StartEngine waits on this event; any other state clears it again.
    if (state == SCRIPTSTATE_CONNECTED)
        SetEvent(startedEvent_);
    else
        ResetEvent(startedEvent_);
    return S_OK;
}

HRESULT CXScript::OnScriptError(IActiveScriptError* error)
{
    // The error that an interruption causes is no fault of the script and stays unreported.
    if (Aborted || !error)
        return S_OK;
    // A script that fails while it holds the workspace panel's updates lets them go.
    LockWorkspacePanelUpdate(false);
    EXCEPINFO info{};
    error->GetExceptionInfo(&info);
    DWORD cookie = 0;
    ULONG lineNumber = 0;
    LONG charPos = 0;
    error->GetSourcePosition(&cookie, &lineNumber, &charPos);
    BSTR lineText = nullptr;
    error->GetSourceLineText(&lineText);

    const int unit = static_cast<short>(lineNumber >> 16);
    const int line = static_cast<short>(lineNumber & 0xffff);
    std::u16string file = Path;
    if (unit >= 1 && unit <= static_cast<int>(units_.size()) && !units_[unit - 1]->Path.empty())
        file = units_[unit - 1]->Path;

    std::u16string src = lineText ? std::u16string(lineText, SysStringLen(lineText)) : std::u16string();
    std::size_t tabs = 0;
    while (tabs < src.size() && src[tabs] == u'\t')
        ++tabs;
    // At least 1, so that a tab never takes up less than one column.
    const int tabWidth = std::max(1, GetTabSizeForFile(file.c_str()));
    std::u16string shown = std::u16string(tabs * tabWidth, u' ') + src.substr(tabs);
    // Each leading tab widens the line by tabWidth - 1 columns. With two tabs, width 4 and
    // character 3, the column is 3 + 2 * 3 = 9, so nine dashes stand before the `v`.
    long c = charPos + static_cast<long>(tabs) * (tabWidth - 1);
    // A column beyond 253 gets no pointer, which leaves that line of the message empty.
    std::u16string pointer = (c >= 0 && c <= 253) ? std::u16string(static_cast<std::size_t>(c), u'-') + u"v" : u"";
    std::u16string d = info.bstrDescription ? std::u16string(info.bstrDescription) : std::u16string();
    int w = info.wCode;
    std::u16string text;
    char code[16];
    std::snprintf(code, sizeof code, "%d", w);
    // The pointer and source line are added when there is source text and the error is not at its
    // first character, or when there is no description to show instead.
    if ((!shown.empty() && charPos > 0) || d.empty())
        text = w ? u"Script Error:" + FromAscii(code) + u"  " + d + u"\n" + pointer + u"\n" + shown
                 : u"Script Error: " + d + u"\n" + pointer + u"\n" + shown;
    else
        text = w ? u"Script Error:" + FromAscii(code) + u"  " + d : u"Script Error:  " + d;
    // The cut falls on the end of the text, so a long source line is shortened before the
    // description is.
    if (text.size() > 1023)
        text.resize(1023);
    if (!file.empty())
        WriteLocatedMessage(line, text.c_str(), file.c_str(), -2, g_scriptErrorOutput.load(), 1);
    else if (!text.empty())
        WriteOutput(text.c_str(), -2);
    SysFreeString(lineText);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return S_OK;
}

void CXScript::PrepareEngines()
{
    vesk::script::PrepareScriptContext();
    vesk::script::KeepScriptThreadWarm(true);
}

// False means that the file is running already or that no thread could be started; the script is
// then let go as the parameter ends. True means that the worker owns it.
bool CXScript::RunAsync(CXScriptPtr script, const std::u16string& function, int intArgument,
                        const VARIANT* variantArgument)
{
    const std::u16string key = ScriptRunKey(script->Path);
    script->Aborted = 0;
    // Shared with the stop entry and the worker, so the event lasts until both are finished with
    // it, whichever ends first.
    auto end = std::make_shared<ScriptRunEnd>();
    // The run's entry in the program's stop list, named after the file.
    const std::u16string path = script->Path;
    const size_t slash = path.find_last_of(u"/\\");
    std::u16string title = path.substr(slash == std::u16string::npos ? 0 : slash + 1);
    // "tools/Build.script" becomes "Build", listed as "Build script". A name whose only dot comes
    // first is kept whole.
    if (const size_t dot = title.rfind(u'.'); dot != std::u16string::npos && dot > 0) title.resize(dot);
    auto* entry = new CStopScriptCommand((title + u" script").c_str(), script.get(), key.c_str(), end);
    {
        // The same file runs already when an older entry has its key: this
        // script ends here.
        ::EnterCriticalSection(&g_stopListLock);
        bool older = false;
        // Entries after this one in the list are older. Looking only at those lets the earlier of
        // two nearly simultaneous runs go on while the later gives way.
        for (CStopCommand* c = entry->m_next; c && !older; c = c->m_next)
            older = dynamic_cast<CStopScriptCommand*>(c) && c->m_key == entry->m_key;
        ::LeaveCriticalSection(&g_stopListLock);
        if (older) {
            if (CStopCommand::Withdraw(entry)) delete entry;
            return false;
        }
    }
    // The arguments are stored before the thread starts, as the worker reads them without a lock.
    script->intArgument_ = intArgument;
    if (variantArgument)
        VariantCopy(&script->variantArgument_, variantArgument);
    // An empty name leaves the function name that the script already has.
    if (!function.empty())
        script->functionName_ = function;
    {
        std::lock_guard lock(g_threadsLock);
        // Counted before the start, so that a worker that ends at once cannot lower the count
        // first, and a waiter does not miss the run.
        ++g_runningThreads;
    }
    bool started = true;
    try {
        // The worker gets a plain pointer while `script` keeps ownership, so that a failed start
        // still lets the script go.
        CXScript* raw = script.get();
        if (g_starter && !g_starter())
            started = false;
        else
            started = vesk::script::RunOnScriptThread([raw, entry, end] { ScriptThreadProc(raw, entry, end); });
    } catch (...) {
        started = false;
    }
    if (!started) {
        // The run never began: its stop entry goes (unless a Stop took it
        // over) and the script is let go.
        if (CStopCommand::Withdraw(entry)) delete entry;
        std::lock_guard lock(g_threadsLock);
        if (--g_runningThreads == 0)
            g_threadsDone.notify_all();
        return false;
    }
    // Only the pointer is dropped here. The script must not be touched any more, since the worker
    // may already have finished with it.
    script.release(); // the worker owns it now
    return true;
}

// Runs on the worker. Whatever fails on the way, the cleanup from the stop entry down to the final
// signal is still carried out.
void CXScript::ScriptThreadProc(CXScript* script, CStopScriptCommand* entry, std::shared_ptr<ScriptRunEnd> end)
{
    // The result is kept because CoUninitialize may only answer a successful CoInitialize.
    const bool ole = SUCCEEDED(CoInitialize(nullptr));
    if (ole && script->parser_ &&
        SUCCEEDED(script->CreateEngine(script->parser_->Language, script->parser_->Path)) &&
        script->parser_->AddToEngine(script)) {
        script->StartEngine();
        // Looked at after StartEngine, because a Stop may have come while the script's top-level
        // code ran; the function is then not called.
        if (IDispatch* d = script->StopRequested ? nullptr : script->GetScriptDispatch()) {
            LPOLESTR name = script->functionName_.data();
            DISPID id = DISPID_UNKNOWN;
            // A script without the named function has still run its top-level code and ends
            // normally.
            if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id))) {
                // DISPPARAMS lists arguments from last to first: args[1] is the function's first
                // argument, the number, and args[0] its second, the variant.
                VARIANT args[2];
                VariantInit(&args[0]);
                VariantInit(&args[1]);
                VariantCopy(&args[0], &script->variantArgument_);
                V_VT(&args[1]) = VT_I4;
                args[1].lVal = script->intArgument_;
                DISPPARAMS params{args, nullptr, 2, 0};
                // One call, one undo step in every view it changes, as a
                // call on the user-interface thread.
                const ScriptCallHooks hooks = GetScriptCallHooks();
                if (hooks.beginEditBatch) hooks.beginEditBatch();
                // No result is asked for; errors of the script come in through OnScriptError.
                d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
                if (hooks.endEditBatch) hooks.endEditBatch();
                VariantClear(&args[0]);
            }
            d->Release();
        }
    }
    // Withdrawn before the script goes; a Stop that took the entry over
    // deletes it itself (it holds its own reference to the script).
    if (CStopCommand::Withdraw(entry)) delete entry;
    // The worker serves other runs next: nothing of this one may stay behind,
    // as if the thread had ended.
    ReleaseThreadScripts();
    EndThreadWindows();
    // Closed here explicitly, so the engine ends on the thread that made it even if a Stop still
    // holds a reference to the script.
    script->Close();
    script->ExternalRelease(); // the run's reference: normally the last
    // Comes after the engine and the script are released, since both still need COM on this
    // thread.
    if (ole)
        CoUninitialize();
    // Counted out before the end is signalled: whoever a Stop returned to
    // finds no run left behind.
    {
        std::lock_guard lock(g_threadsLock);
        if (--g_runningThreads == 0)
            g_threadsDone.notify_all();
    }
    // `end` is this function's own share, so the event is still there although the entry and the
    // script may be gone.
    SetEvent(end->event);
}
