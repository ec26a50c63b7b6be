/*
 * Runs functions of script files as event handlers and turns their answers into results for the
 * program. A runner resolves its path to an existing file and passes it with the arguments to
 * Invoke, which gets the script's dispatch object, finds the function's id and makes the call; a
 * missing file or function simply gives false. Runners that need an answer then check it and may
 * show a message box. Notifications go another way, as a heap record posted to the main frame.
 */
#include "app/shared/EventScripts.h"

#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shared/EventScriptsCall.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/CStopCommand.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdTarget.h"
#include "scripting/HostScriptData.h"
#include "scripting/CXScript.h"

#include <atomic>
#include <memory>
#include <vector>

// Shared with the script host, which may define them too.
__attribute__((weak)) int g_bScriptingShutDown = 0;
__attribute__((weak)) int g_bStartupScriptDone = 0;
__attribute__((weak)) int g_bNoStartupScript = 0;
LONG volatile g_runningScriptCalls = 0;

namespace eventscripts {

Arg::Arg(LPCTSTR text)
{
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    v.bstrVal = SysAllocString(text ? text : u"");
    if (!v.bstrVal) v.bstrVal = SysAllocString(u""); // an empty text rather than none
}

Arg::Arg(IDispatch* object)
{
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = object;
    if (object) object->AddRef(); // held for the duration of the call
}

Arg::Arg(bool flag)
{
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    // VARIANT_TRUE is -1, so the flag is mapped rather than stored as 1.
    v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

namespace {

// Interrupts the handler's engine; the script host writes its termination line.
class CEventScriptStop : public CStopCommand {
public:
    // Registration is deferred because registering inside the base constructor would make the
    // entry reachable before script_ and stopped_ are set.
    CEventScriptStop(const CString& path, CXScript* script, std::shared_ptr<std::atomic<bool>> stopped)
        : CStopCommand(u"Event handler " + path, path, DeferRegistration{}), script_(script),
          stopped_(std::move(stopped))
    {
    }
    void Stop() override
    {
        *stopped_ = true; // a handler not yet begun is not begun at all
        // First the interrupt: the handler may be keeping the user-interface
        // thread, which the unregistering below waits for.
        if (script_) script_->Interrupt();
        CStopCommand::Stop();
    }

private:
    CXScript* script_;
    // Shared with Invoke, which still reads the flag after this object may have been deleted.
    std::shared_ptr<std::atomic<bool>> stopped_;
};

} // namespace

// Expects a resolved path and a non-null function name. Returns true only when the handler was
// called and the call succeeded; `result` may be null when no answer is wanted.
bool Invoke(const CString& path, LPCTSTR function, const VARIANT* const* args, UINT count, VARIANT* result,
            bool stoppable)
{
    if (g_bScriptingShutDown || path.IsEmpty()) return false;
    HostScriptData* entry = GetHostScriptData(std::u16string(path.View()));
    if (!entry) return false;
    // This reference is released at the end of the function, so code added after the null check
    // must not return early.
    IDispatch* dispatch = entry->GetDispatch();
    if (!dispatch) return false;

    const std::u16string name = function;
    DISPID local = kDispIdUnknown;
    // The ids of OnEvent and OnNotify are kept in the script's entry, so they are looked up once;
    // other names use the local variable and are looked up at each call. A failed lookup leaves
    // the id unknown, so the next call tries again.
    DISPID* id = &local;
    if (name == u"OnEvent")
        id = &entry->OnEventId;
    else if (name == u"OnNotify")
        id = &entry->OnNotifyId;
    if (*id == kDispIdUnknown) {
        LPOLESTR n = const_cast<LPOLESTR>(function);
        if (FAILED(dispatch->GetIDsOfNames(IID_NULL, &n, 1, 0x400, id))) *id = kDispIdUnknown;
    }
    bool ok = false;
    if (*id != kDispIdUnknown) {
        // Dispatch calls take their arguments last first.
        std::vector<VARIANT> block(count);
        // With three arguments args[0] goes to block[2] and args[2] to block[0]. A null pointer
        // leaves its slot empty, so the other arguments keep their positions.
        for (UINT i = 0; i < count; ++i) {
            VariantInit(&block[count - 1 - i]);
            if (args[i]) VariantCopy(&block[count - 1 - i], args[i]);
        }
        DISPPARAMS params{count ? block.data() : nullptr, nullptr, count, 0};
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        CEventScriptStop* stop = nullptr;
        bool listed = false;
        if (stoppable) {
            stop = new CEventScriptStop(path, entry->CachedScript.get(), stopped);
            listed = stop->Register(); // from here on `stop` may be gone
        }
        // A Stop can arrive as soon as the entry is registered, so the flag is tested before the
        // handler starts.
        if (!*stopped) {
            BeginEditBatch();
            ::InterlockedIncrement(&g_runningScriptCalls);
            ok = SUCCEEDED(dispatch->Invoke(*id, IID_NULL, 0x400, DISPATCH_METHOD, &params, result, nullptr, nullptr));
            ::InterlockedDecrement(&g_runningScriptCalls);
            EndEditBatch();
        }
        // A Stop that took the entry over deletes it itself.
        if (stop && (!listed || CStopCommand::Withdraw(stop))) delete stop;
        // The copies own their texts and object references, so they are cleared even when the call
        // was skipped or failed.
        for (auto& v : block) VariantClear(&v);
    }
    dispatch->Release();
    return ok;
}

void ShowMissingResult(const CString& path)
{
    const CString text = u"Error: the onEvent() function in script \"" + path +
                         u"\" did not return a result. \nonEvent() handlers must return true if they handled the "
                         u"event and false otherwise";
    AppServices::MessageBox(text, MB_OK);
}

void ShowMissingFunctionResult(LPCTSTR function, const CString& path)
{
    const CString text = CString(u"Warning: ") + (function ? function : u"") + u" function in script \"" + path +
                         u"\" did not return a result.";
    AppServices::MessageBox(text, MB_OK);
}

bool AnswerAsBool(const VARIANT& answer, const CString& path)
{
    if (V_VT(&answer) == VT_EMPTY || V_VT(&answer) == VT_ERROR) {
        ShowMissingResult(path);
        return false;
    }
    VARIANT b;
    VariantInit(&b);
    // An answer that cannot be converted, such as the text "abc", counts as false without a
    // message; the number 2 counts as true.
    if (FAILED(VariantChangeType(&b, &answer, 0, VT_BOOL))) return false;
    return b.boolVal != VARIANT_FALSE;
}

} // namespace eventscripts

using namespace eventscripts;

NamedScriptObject::NamedScriptObject() { VariantInit(&value); }
// Releases the object reference that PostNotificationDispatch put into the record.
NamedScriptObject::~NamedScriptObject() { VariantClear(&value); }

CString GetToolsFolder()
{
    CString tools = ExpandNamedPath(u"@Tools", 0);
    // An expansion that is empty or still starts with '@' is treated as unresolved, and the global
    // path is used.
    if (tools.IsEmpty() || tools[0] == u'@') tools = g_toolsPath;
    return tools;
}

namespace {

bool IsFile(const CString& path)
{
    if (path.IsEmpty()) return false;
    const DWORD a = ::GetFileAttributes(path);
    // Folders are ruled out, so a directory that matches the path is not taken for a script.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The spelling the file has on disk, so that the script host's per-path
// cache sees one name for one file however the caller wrote it.
CString OnDisk(const CString& path)
{
    const std::string native = vesk::NativePath(path.GetString());
    return native.empty() ? path : CString(vesk::ProgramPath(native).c_str());
}

} // namespace

CString ResolveEventScriptPath(LPCTSTR path)
{
    CString p = path ? path : u"";
    if (p.IsEmpty()) return p;
    // A file that exists as given wins over one under the Tools folder. Otherwise "a.script" is
    // tried as the Tools folder + "/a.script", and a path that already starts with a separator
    // gets no second one.
    if (!IsFile(p)) {
        CString under = GetToolsFolder();
        if (p[0] != u'\\' && p[0] != u'/') under += u'/';
        p = under + p;
        if (!IsFile(p)) return CString();
    }
    return OnDisk(p);
}

bool RunEventScript(LPCTSTR path, VARIANT* result, const VARIANT* argument)
{
    return RunEventScriptArgs(path, result, argument, nullptr, nullptr);
}

bool RunEventScriptArgs(LPCTSTR path, VARIANT* result, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3)
{
    const CString script = ResolveEventScriptPath(path);
    if (script.IsEmpty()) return false;
    const VARIANT* args[3] = {a1, a2, a3};
    // a3 counts only together with a2: (a1, null, a3) passes a1 alone, while (null, a2, null)
    // passes two arguments, the first one empty.
    const UINT count = a2 ? (a3 ? 3 : 2) : (a1 ? 1 : 0);
    const bool ok = Invoke(script, u"OnEvent", args, count, result);
    // The message does not change the return value, since the handler did run.
    if (ok && result && (V_VT(result) == VT_EMPTY || V_VT(result) == VT_ERROR)) ShowMissingResult(script);
    return ok;
}

// False can mean no script, a failed call or a handler that said false; a caller that must tell
// these apart needs RunEventScriptArgs.
bool RunEventScriptBool(LPCTSTR path, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3)
{
    const CString script = ResolveEventScriptPath(path);
    if (script.IsEmpty()) return false;
    const VARIANT* args[3] = {a1, a2, a3};
    const UINT count = a2 ? (a3 ? 3 : 2) : (a1 ? 1 : 0);
    Arg answer;
    if (!Invoke(script, u"OnEvent", args, count, &answer.v)) return false;
    return AnswerAsBool(answer.v, script);
}

bool CallScriptFunctionChecked(LPCTSTR path, VARIANT* result, LPCTSTR function, const VARIANT* a1,
                               const VARIANT* a2)
{
    const CString script = ResolveEventScriptPath(path);
    // Invoke builds a string from the name, so a null one has to be stopped here.
    if (script.IsEmpty() || !function || !*function) return false;
    const VARIANT* args[2] = {a1, a2};
    const bool ok = Invoke(script, function, args, a2 ? 2 : (a1 ? 1 : 0), result);
    // An empty result is accepted silently here, unlike in RunEventScriptArgs, because a named
    // function need not return anything.
    if (ok && result && V_VT(result) == VT_ERROR) ShowMissingFunctionResult(function, script);
    return ok;
}

bool RunNotifyScript(LPCTSTR path)
{
    const CString script = ResolveEventScriptPath(path);
    return !script.IsEmpty() && Invoke(script, u"OnNotify", nullptr, 0, nullptr);
}

bool RunNotifyScriptArg(LPCTSTR path, const VARIANT* argument)
{
    const CString script = ResolveEventScriptPath(path);
    const VARIANT* args[1] = {argument};
    return !script.IsEmpty() && Invoke(script, u"OnNotify", args, argument ? 1 : 0, nullptr);
}

bool RunNotifyScriptArgs(LPCTSTR path, const VARIANT* a1, const VARIANT* a2, const VARIANT* a3)
{
    const CString script = ResolveEventScriptPath(path);
    const VARIANT* args[3] = {a1, a2, a3};
    // At least two arguments are passed, so a null a1 or a2 reaches the handler as an empty value.
    return !script.IsEmpty() && Invoke(script, u"OnNotify", args, a3 ? 3 : 2, nullptr);
}

bool RunNotifyScriptString(LPCTSTR path, LPCTSTR text)
{
    Arg arg(text);
    return RunNotifyScriptArg(path, &arg.v);
}

IDispatch* GetScriptDispatchOf(CCmdTarget* object)
{
    // The pointer is borrowed, with no reference added; a caller that keeps it must add its own.
    return object ? object->GetIDispatch(FALSE) : nullptr;
}

void PostNotification(CCmdTarget* object, LPCTSTR name)
{
    PostNotificationDispatch(GetScriptDispatchOf(object), name);
}

void PostNotificationDispatch(IDispatch* object, LPCTSTR name)
{
    auto* record = new NamedScriptObject;
    record->name = name ? name : u"";
    V_VT(&record->value) = VT_DISPATCH;
    record->value.pdispVal = object;
    // The record is handled after this function returns, so it needs its own reference; the caller
    // may release the object at once.
    if (object) object->AddRef();
    // Closing or no main window: PostToMainFrame frees the record and nothing runs.
    PostToMainFrame(UM_POST_NAMED_OBJECT, 0, reinterpret_cast<LPARAM>(record));
}
