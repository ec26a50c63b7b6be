// The private messages that run script calls and event scripts, wait, signal
// and serve small requests (files to delete, keys, processes, the stop list).
#include "mainframe/CMainFrame.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WakeUpEvent.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "mainframe/ScriptRequestRecords.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/CTheApp.h"
#include "app/shell/StartupResources.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/templates/SmartKeys.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/EditorMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/com/objbase.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/ddeml.h"
#include "platform/win/keyboard.h"
#include "scripting/CXApplication.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"

#include <climits>
#include <string>

namespace {

// A text as a script argument: a BSTR (empty when there is no text).
struct BstrArg {
    // The constructor copies the text into a BSTR of its own, so the caller's buffer need not
    // outlive this object.
    explicit BstrArg(LPCTSTR text)
    {
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        v.bstrVal = SysAllocString(text ? text : u"");
    }
    // The VT_BSTR tag set in the constructor is what makes VariantClear free the string here.
    ~BstrArg() { VariantClear(&v); }
    // A copy would hold the same BSTR pointer, and the two destructors would free it twice.
    BstrArg(const BstrArg&) = delete;
    BstrArg& operator=(const BstrArg&) = delete;
    VARIANT v;
};

// Shared by the direct path of OnPostScriptCall and by its worker thread. The script's result is
// not asked for, and the request stays with the caller, which deletes it afterwards.
void CallRequestedFunction(CScriptEventRequest* request)
{
    CallScriptFunctionChecked(request->scriptPath, nullptr, request->functionName, &request->argument, nullptr);
}

// The callback's default member with the arguments in script order.
bool InvokeDefaultMember(IDispatch* callback, VARIANT* args, UINT count)
{
    if (!callback) return false;
    // Dispatch calls take their arguments last first.
    std::vector<VARIANT> reversed(count);
    // With two arguments, args[0] lands in reversed[1] and args[1] in reversed[0]. These are plain
    // bitwise copies that own nothing, so they are never cleared; the caller still frees what args
    // holds.
    for (UINT i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
    DISPPARAMS params{count ? reversed.data() : nullptr, nullptr, count, 0};
    VARIANT result;
    VariantInit(&result);
    // Zeroed so that the three strings are null when Invoke fills nothing in; SysFreeString
    // accepts null.
    EXCEPINFO excep{};
    HRESULT hr = E_FAIL;
    try {
        // Member id 0 is the default member, so a script function object is simply called.
        hr = callback->Invoke(0, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &excep, nullptr);
    } catch (...) {
        // A C++ exception out of the callback becomes an ordinary failure, so the clean-up below
        // still runs and nothing unwinds into the window procedure.
        hr = E_FAIL;
    }
    VariantClear(&result);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return SUCCEEDED(hr);
}

// Advise data is acknowledged; nothing else is answered.
HDDEDATA DdeClientCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return type == XTYP_ADVDATA ? reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK)) : nullptr;
}

// Takes the queued messages in [first, last] and dispatches them as the
// thread's own loop would. False when WM_QUIT came (it is posted again).
bool DispatchQueuedRange(UINT first, UINT last)
{
    MSG msg;
    // A range of 0 to 0 means no filter. WM_QUIT is retrieved whatever the range, so the test
    // below is needed for narrowed ranges too.
    while (::PeekMessage(&msg, nullptr, first, last, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // Posting the quit again with its exit code lets the outer loop end as well; the
            // caller must stop pumping now, or it would just take the same message again.
            return false;
        }
        if (msg.message == WM_KICKIDLE) {
            // The idle step stands in for the kick, but not while starting up.
            if (!g_bStartingUp)
                if (CWinApp* app = AfxGetApp())
                    for (LONG count = 0; app->OnIdle(count); ++count) {
                    }
            // The kick is dropped rather than dispatched, during start-up too.
            continue;
        }
        CWinThread* thread = AfxGetThread();
        // A true result from PreTranslateMessage means the message was used up, as an accelerator
        // key is, and must not be dispatched as well.
        if (!thread || !thread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return true;
}

} // namespace

// Answers a message that gets no work done: a payload it carries is still released, as nobody else
// would free it.
LRESULT CMainFrame::Unserved(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HasPostedPayload(message)) ReleasePostedPayload(message, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnDeleteFileLater(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<DeleteFileLaterRequest*>(lParam);
    // A file that cannot go now (still open, say) is tried again when the
    // window object goes.
    if (request && !request->fileName.IsEmpty() && !::DeleteFile(request->fileName) &&
        ::GetFileAttributes(request->fileName) != INVALID_FILE_ATTRIBUTES)
        m_filesToDelete.AddTail(request->fileName);
    // The release comes last because the file name is read from the request above. A file that no
    // longer exists has not been put on the list.
    ReleasePostedPayload(UM_DELETE_FILE_LATER, wParam, lParam);
    return 0;
}

// Once scripting is shut down the event is deleted unrun; otherwise it is handed to
// RunPostedScriptEvent and not touched here again.
LRESULT CMainFrame::OnRunScriptEvent(WPARAM, LPARAM lParam)
{
    auto* event = reinterpret_cast<PostedScriptEvent*>(lParam);
    if (!event) return 0;
    if (g_bScriptingShutDown) {
        delete event;
        return 0;
    }
    RunPostedScriptEvent(event);
    return 0;
}

LRESULT CMainFrame::OnRegisterStopCommand(WPARAM wParam, LPARAM lParam)
{
    LinkStopCommand(wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnReleaseMutex(WPARAM, LPARAM)
{
    if (CTheApp* app = TheApp()) app->ReleaseInstanceMutex();
    return 0;
}

LRESULT CMainFrame::OnSignalEvent(WPARAM, LPARAM)
{
    // The shared wait is an auto-reset event: set for nobody, it would
    // release the next wait too early.
    if (g_bStartupScriptDone && g_nSharedWaitWaiters > 0 && g_appEvents.waitEvent) ::SetEvent(g_appEvents.waitEvent);
    // The last signal of start-up comes once it is complete: from then on
    // the script engines stand ready for the user's first script.
    static bool prepared = false;
    // Signals that arrive before start-up is complete leave the flag unset, so a later one can
    // still do the work. The flag is set before the call, so a signal handled during
    // PrepareEngines does not begin it a second time.
    if (g_bStartupComplete && !prepared && !g_bShuttingDown) {
        prepared = true;
        CXScript::PrepareEngines();
    }
    return 0;
}

// This message and the three after it are accepted without effect: their parameters are ignored
// and the answer is 0.
LRESULT CMainFrame::OnPackMenuNotify(WPARAM, LPARAM) { return 0; }
LRESULT CMainFrame::OnReserved8a50(WPARAM, LPARAM) { return 0; }
LRESULT CMainFrame::OnReserved8a51(WPARAM, LPARAM) { return 0; }
LRESULT CMainFrame::OnReserved8a59(WPARAM, LPARAM) { return 0; }

LRESULT CMainFrame::OnTerminateProcess(WPARAM, LPARAM lParam)
{
    HANDLE process = reinterpret_cast<HANDLE>(lParam);
    DWORD code = 0;
    // A process that has already ended keeps its own exit code. The handle is only used here, not
    // closed.
    if (process && ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE)
        ::TerminateProcess(process, static_cast<UINT>(-1));
    // The answer is 1 even when the handle was null or the process had already ended, so it says
    // nothing about success.
    return 1;
}

LRESULT CMainFrame::OnRunIdleUpdate(WPARAM, LPARAM lParam)
{
    // Before the start-up script has run, or when there is none, a pump
    // here would run idle work that start-up has not made ready for.
    if (lParam || !g_bStartupScriptDone || g_bNoStartupScript) return 0;
    PumpPendingMessages(FALSE);
    return 0;
}

// This handler owns the request, and each path frees it exactly once: here when it is refused, run
// directly or the thread cannot be started, otherwise in RunScriptCallThread.
LRESULT CMainFrame::OnPostScriptCall(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<CScriptEventRequest*>(lParam);
    if (!request) return 0;
    if (g_bShuttingDown || request->scriptPath.IsEmpty()) {
        delete request;
        return 0;
    }
    if (request->onWorkerThread) {
        // Once the thread exists the request belongs to it and may already be gone, so it must not
        // be read after this. Closing the handle does not stop the thread.
        HANDLE thread = ::CreateThread(nullptr, 0, &CMainFrame::RunScriptCallThread, request, 0, nullptr);
        if (thread)
            ::CloseHandle(thread);
        else
            delete request;
        return 0;
    }
    CallRequestedFunction(request);
    delete request;
    return 0;
}

DWORD WINAPI CMainFrame::RunScriptCallThread(LPVOID parameter)
{
    auto* request = static_cast<CScriptEventRequest*>(parameter);
    // COM has to be initialised on each thread that uses it. When that fails the call is dropped,
    // and there is no CoUninitialize to match.
    if (FAILED(::CoInitialize(nullptr))) {
        delete request;
        return 0;
    }
    CallRequestedFunction(request);
    // The request with its argument, then the cached scripts, are released while COM is still up;
    // CoUninitialize has to stay last.
    delete request;
    // The thread's cached scripts go with it.
    ReleaseThreadScripts();
    ::CoUninitialize();
    return 0;
}

// Opens a short client conversation with the named service and topic, sends the command as an
// execute transaction, and closes everything again in reverse order. The request is not freed
// here.
LRESULT CMainFrame::OnDdeExecute(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<DdeExecuteRequest*>(lParam);
    if (!request) return 0;
    // DdeInitialize needs a zero here to register a new instance; another value would be taken for
    // an existing one.
    DWORD instance = 0;
    if (::DdeInitialize(&instance, &DdeClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 0;
    HSZ service = ::DdeCreateStringHandle(instance, request->service, CP_WINUNICODE);
    HSZ topic = ::DdeCreateStringHandle(instance, request->topic, CP_WINUNICODE);
    if (HCONV conv = ::DdeConnect(instance, service, topic, nullptr)) {
        const CString& command = request->command;
        auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char16_t*>(LPCTSTR(command)));
        // The size is in bytes and includes the closing zero: a command of 4 characters gives (4 +
        // 1) * 2 = 10.
        const DWORD size = static_cast<DWORD>((command.GetLength() + 1) * sizeof(char16_t));
        HDDEDATA data = ::DdeCreateDataHandle(instance, bytes, size, 0, nullptr, 0, 0);
        // The length 0xFFFFFFFF says that the first argument is a data handle and not a buffer.
        // The server gets 1000 ms to answer.
        HDDEDATA answer = ::DdeClientTransaction(reinterpret_cast<LPBYTE>(data), 0xFFFFFFFF, conv, nullptr, 0,
                                                 XTYP_EXECUTE, 1000, nullptr);
        ::DdeFreeDataHandle(data);
        // Set once a conversation was opened and the command sent, whatever the server answered.
        request->done = 1;
        if (answer) ::DdeFreeDataHandle(answer);
        ::DdeDisconnect(conv);
    }
    if (service) ::DdeFreeStringHandle(instance, service);
    if (topic) ::DdeFreeStringHandle(instance, topic);
    ::DdeUninitialize(instance);
    // Signalled last, after done has its final value, and also when no server could be reached.
    // The request is not touched afterwards, since the waiting side may go on at once.
    if (request->completion) ::SetEvent(request->completion);
    return 0;
}

LRESULT CMainFrame::OnSetWaitCursor(WPARAM, LPARAM lParam)
{
    CWinApp* app = AfxGetApp();
    // DoWaitCursor keeps a count, so the flag lets only real changes through: the requests 1, 1, 0
    // give one +1 and one -1, and a 0 without an earlier 1 does nothing.
    if (lParam && !m_bWaitCursorOn) {
        m_bWaitCursorOn = true;
        if (app) app->DoWaitCursor(1);
    } else if (!lParam && m_bWaitCursorOn) {
        m_bWaitCursorOn = false;
        if (app) app->DoWaitCursor(-1);
    }
    return 0;
}

// The path and text are read only during the call and not released here, unlike in
// OnPostRunEventScriptText.
LRESULT CMainFrame::OnRunEventScriptText(WPARAM wParam, LPARAM lParam)
{
    auto path = reinterpret_cast<LPCTSTR>(wParam);
    if (!path || g_bShuttingDown) return 0;
    BstrArg text(reinterpret_cast<LPCTSTR>(lParam));
    RunNotifyScriptArg(path, &text.v);
    return 0;
}

LRESULT CMainFrame::OnPostRunEventScriptText(WPARAM wParam, LPARAM lParam)
{
    auto* path = reinterpret_cast<CString*>(wParam);
    auto* text = reinterpret_cast<CString*>(lParam);
    if (path && !g_bShuttingDown) {
        BstrArg arg(text ? LPCTSTR(*text) : nullptr);
        RunNotifyScriptArg(*path, &arg.v);
    }
    // Reached during shutdown and with a null path as well, so the two heap strings are released
    // even when no script ran.
    ReleasePostedPayload(UM_POST_RUN_EVENT_SCRIPT_TEXT, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnPostEventScriptArgs(WPARAM wParam, LPARAM lParam)
{
    auto path = reinterpret_cast<LPCTSTR>(wParam);
    auto* args = reinterpret_cast<VARIANT*>(lParam);
    // The payload is an array of at least three VARIANTs, all of which are passed on.
    if (path && args && !g_bShuttingDown) RunNotifyScriptArgs(path, &args[0], &args[1], &args[2]);
    ReleasePostedPayload(UM_POST_EVENT_SCRIPT_ARGS, wParam, lParam);
    return 0;
}

// Runs the event script with one text and returns its result as a number. The answer is also 0
// when there is no script, it fails, returns nothing or returns something that is no number, so a
// sender cannot tell these from a real 0.
LRESULT CMainFrame::OnCallScriptInt(WPARAM wParam, LPARAM lParam)
{
    auto path = reinterpret_cast<LPCTSTR>(wParam);
    if (!path || g_bShuttingDown) return 0;
    const CString script = ResolveEventScriptPath(path);
    if (script.IsEmpty()) return 0;
    BstrArg text(reinterpret_cast<LPCTSTR>(lParam));
    VARIANT result;
    VariantInit(&result);
    LRESULT answer = 0;
    if (RunOnEventScript(std::u16string(script.View()), &text.v, &result) && V_VT(&result) != VT_EMPTY &&
        V_VT(&result) != VT_ERROR) {
        VARIANT number;
        VariantInit(&number);
        // The conversion follows the Automation rules: the text "12" gives 12, and True gives -1.
        if (SUCCEEDED(VariantChangeType(&number, &result, 0, VT_I4))) answer = number.lVal;
        VariantClear(&number);
    }
    VariantClear(&result);
    return answer;
}

LRESULT CMainFrame::OnInvokeCallback(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<ScriptCallbackRecord*>(wParam);
    if (!record || !record->callback) return 0;
    VARIANT args[2];
    BstrArg text(reinterpret_cast<LPCTSTR>(lParam));
    args[0] = text.v; // the text first, then the stored value (both stay owned here)
    VariantInit(&args[1]);
    // The callback gets its own copy of the stored value, so the record keeps the original for
    // later calls.
    VariantCopy(&args[1], &record->data);
    const bool ok = InvokeDefaultMember(record->callback, args, 2);
    // Only the copy is cleared: args[0] shares its BSTR with text, whose destructor frees it, and
    // clearing both would free it twice.
    VariantClear(&args[1]);
    return ok ? 1 : 0;
}

LRESULT CMainFrame::OnPostInvokeCallback(WPARAM wParam, LPARAM lParam)
{
    auto* callback = reinterpret_cast<IDispatch*>(wParam);
    auto* value = reinterpret_cast<VARIANT*>(lParam);
    if (callback && value && !g_bShuttingDown) {
        VARIANT arg;
        VariantInit(&arg);
        VariantCopy(&arg, value);
        InvokeDefaultMember(callback, &arg, 1); // a failure is nobody's to hear of
        VariantClear(&arg);
    }
    ReleasePostedPayload(UM_POST_INVOKE_CALLBACK, wParam, lParam);
    return 0;
}

// Serves two kinds of sender. An unposted call runs at once with all its arguments and fills the
// sender's result; a posted one is loaded and started asynchronously, so its answer of 1 means
// started, not finished.
LRESULT CMainFrame::OnPostRunScript(WPARAM wParam, LPARAM lParam)
{
    auto* args = reinterpret_cast<ScriptCallArgs*>(lParam);
    if (!args) return 0;
    LRESULT answer = 0;
    if (g_bShuttingDown || !args->scriptPath) {
        // nothing runs
    } else if (!args->posted) {
        // The sender waits: its record, its result.
        answer = CallScriptFunction(args->scriptPath, args->functionName ? args->functionName : u"", args->result,
                                    args->arguments, static_cast<UINT>(args->argumentCount))
                     ? 1
                     : 0;
    } else if (::GetFileAttributes(args->scriptPath) != INVALID_FILE_ATTRIBUTES) {
        CXScriptPtr script(new CXScript);
        if (script->Load(args->scriptPath)) {
            // A posted call passes on the first argument only, or an empty VARIANT when there is
            // none. The local copy is cleared once RunAsync has returned.
            VARIANT argument;
            VariantInit(&argument);
            if (args->arguments && args->argumentCount > 0) VariantCopy(&argument, &args->arguments[0]);
            answer = CXScript::RunAsync(std::move(script), args->functionName ? args->functionName : u"", 0,
                                        &argument)
                         ? 1
                         : 0;
            VariantClear(&argument);
        }
    }
    ReleasePostedPayload(UM_POST_RUN_SCRIPT, wParam, lParam);
    return answer;
}

LRESULT CMainFrame::OnRunScriptForWindow(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<WindowScriptRequest*>(lParam);
    // The window is told first, and during shutdown too; otherwise it would go on holding
    // characters back for a script that never runs.
    if (request) {
        // The editor takes the characters it held back while the script was due.
        if (request->window && ::IsWindow(request->window)) ::SendMessage(request->window, UM_EDITOR_DEFER_CHARS, 0, 0);
        if (!g_bShuttingDown) RunNotifyScriptArgs(request->scriptPath, &request->first, &request->second, nullptr);
    }
    ReleasePostedPayload(UM_RUN_SCRIPT_FOR_WINDOW, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnWaitWithMessages(WPARAM wParam, LPARAM lParam)
{
    const long milliseconds = static_cast<long>(lParam);
    if (milliseconds <= 0) return 0;
    HANDLE wake = GetWakeUpEvent();
    // The unsigned subtraction below stays right when the tick count wraps: a start of 0xFFFFFFF0
    // and a present count of 0x10 give 32 ms.
    const DWORD start = ::GetTickCount();
    DWORD left = static_cast<DWORD>(milliseconds);
    // Nothing of this object is used once the loop runs: a message it
    // dispatches may close the window.
    for (;;) {
        // With one handle, WAIT_OBJECT_0 is the wake-up event and WAIT_OBJECT_0 + 1 means new
        // messages. Keys left in the queue do not end the wait again, as only input that came
        // since the queue was last looked at counts.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &wake, FALSE, left, QS_ALLEVENTS);
        if (r != WAIT_OBJECT_0 + 1) break; // woken, timed out or failed
        // With the keep-keys flag keyboard messages stay queued for whoever
        // reads the keys after the wait.
        const bool alive = wParam ? DispatchQueuedRange(0, WM_KEYFIRST - 1) && DispatchQueuedRange(WM_KEYLAST + 1, UINT_MAX)
                                  : DispatchQueuedRange(0, 0);
        // WM_QUIT ends the wait early, so the outer loop can take the quit posted again.
        if (!alive) break;
        // Time spent dispatching counts as well: of 500 ms with 120 gone, the next wait gets 380,
        // so a steady flow of messages cannot stretch the total by restarting it.
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(milliseconds)) break;
        left = static_cast<DWORD>(milliseconds) - elapsed;
    }
    return 0;
}

LRESULT CMainFrame::OnDeferredCall(WPARAM, LPARAM lParam)
{
    if (auto* request = reinterpret_cast<DeferredKeyRequest*>(lParam)) RunDeferredSmartKey(request);
    return 0;
}

LRESULT CMainFrame::OnPostNamedObject(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<NamedScriptObject*>(lParam);
    // The payload is released below even when either shutdown flag keeps the notification from
    // being sent.
    if (record && !g_bShuttingDown && !g_bScriptingShutDown)
        CXApplication::DispatchNotification(record->name, &record->value);
    ReleasePostedPayload(UM_POST_NAMED_OBJECT, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnSendKey(WPARAM, LPARAM lParam)
{
    // Only the low byte is the key code: 0x10D gives 0x0D. Zero is no key and sends nothing.
    const UINT vk = static_cast<UINT>(lParam) & 0xFF;
    if (!vk) return 0;
    INPUT inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The first entry presses the key and the second lets it go. Both go out in one SendInput
        // call, so no other input can come between them.
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = static_cast<WORD>(vk);
        inputs[i].ki.wScan = static_cast<WORD>(::MapVirtualKey(vk, MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    ::SendInput(2, inputs, sizeof(INPUT));
    return 0;
}

LRESULT CMainFrame::OnForwardToWindow(WPARAM wParam, LPARAM lParam)
{
    // The CWnd object itself must still exist, since its handle is read before IsWindow can check
    // it. The answer is whatever the window returns.
    auto* window = reinterpret_cast<CWnd*>(wParam);
    if (!window || !window->m_hWnd || !::IsWindow(window->m_hWnd)) return 0;
    return ::SendMessage(window->m_hWnd, UM_FORWARD_TO_WINDOW, 0, lParam);
}

LRESULT CMainFrame::OnApplicationNotice(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    // The parameters are swapped on the way: the text in lParam goes first, the one in wParam
    // second.
    return RunApplicationNoticeScript(reinterpret_cast<LPCTSTR>(lParam), reinterpret_cast<LPCTSTR>(wParam)) ? 1 : 0;
}

LRESULT CMainFrame::OnDestroyClipboardMessage(WPARAM, LPARAM)
{
    // Application object: the private clipboard goes with the program's clipboard data.
    ClearPrivateClipboard();
    return 0;
}

// FALSE reports the wheel message as not handled.
BOOL CMainFrame::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

LRESULT CMainFrame::OnRunOnUiThread(WPARAM, LPARAM lParam)
{
    // The sender waits: the work is its own, on its stack.
    const auto* work = reinterpret_cast<const std::function<void()>*>(lParam);
    // An empty function would throw when called. The answer 0 tells the sender that nothing ran, 1
    // that the work has finished.
    if (!work || !*work) return 0;
    (*work)();
    return 1;
}
