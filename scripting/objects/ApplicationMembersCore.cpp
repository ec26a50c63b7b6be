// The Application's members about the program itself, its folders and
// settings, the main window and its panels, and open documents.
#include "scripting/objects/ApplicationMemberTable.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/AppServices.h"
#include "app/shared/CXPoint.h"
#include "app/shared/CXRect.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/utf.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/win/sysparams.h"
#include "platform/mfc/CWinApp.h"
#include "scripting/CXApplication.h"
#include "scriptobjects/data/CXDocument.h"
#include "scriptobjects/ui/CXMenu.h"

#include <cstdio>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using enum HostKind;
using enum HostThread;

// True for a plain put and for a put by reference. A writable property has one handler for both
// directions, and this test picks the branch.
bool Putting(const HostCall& call) { return (call.dispatch.Flags() & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

// Takes the length from the CString instead of looking for a terminator, so a NUL inside the text
// is kept.
std::u16string Text(const CString& s) { return std::u16string(s.GetString(), s.GetLength()); }

// Whether the path names an existing folder; a symbolic link to a folder counts, because stat
// follows links.
bool IsFolder(const std::u16string& path)
{
    // stat reads only up to the first NUL, so "/tmp", a NUL and "x" would be tested as "/tmp" and
    // pass while the caller went on to store the longer text.
    if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
    struct stat info {};
    return ::stat(vesk::Utf16ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Drops one separator at most: "/a/b/" becomes "/a/b", but "/a//" becomes "/a/". The size test
// keeps the root "/" from turning into an empty path.
std::u16string WithoutTrailingSeparator(std::u16string path)
{
    if (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
    return path;
}

// Paths as the program writes them: '/' between the parts.
std::u16string Slashed(std::u16string path)
{
    for (auto& c : path)
        if (c == u'\\') c = u'/';
    return path;
}

// The value a property write gives.
std::u16string PutText(const HostCall& call)
{
    // The conversion goes into a variant of its own, so the script's argument stays as it was. A
    // value that cannot become text gives an empty string, which the callers must expect.
    VARIANT text;
    VariantInit(&text);
    std::u16string result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&call.Any(0)), 0, VT_BSTR)) && text.bstrVal)
        result.assign(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    return result;
}

// Reading the type has a side effect: the object asked is remembered in g_pLastTypedObject before
// the name is returned.
void Type(HostCall& call)
{
    g_pLastTypedObject = call.owner;
    call.Return(std::u16string_view(u"Application"));
}

void Path(HostCall& call) { call.Return(Slashed(Text(g_programPath))); }

void BuildNumber(HostCall& call)
{
    // Only the leading digits count: "123b4" gives 123, and a text that is empty or starts with
    // anything but a digit gives 0.
    long number = 0;
    for (int i = 0; i < g_buildNumber.GetLength() && g_buildNumber[i] >= u'0' && g_buildNumber[i] <= u'9'; ++i)
        number = number * 10 + (g_buildNumber[i] - u'0');
    call.Return(number);
}

void Trace(HostCall& call)
{
    // A value that cannot be read as a boolean turns tracing off, since false is the fallback.
    if (Putting(call)) g_bTraceScripts = VariantToBool(call.Any(0), false) ? 1 : 0;
    else call.Return(g_bTraceScripts != 0);
}

// Serves two rows, workingDirectory and MyProjectsDirectory, so a write through either name
// changes what both return.
void ProjectsFolder(HostCall& call)
{
    if (!Putting(call)) return call.Return(Slashed(Text(g_myProjectsPath)));
    const std::u16string path = PutText(call);
    if (!IsFolder(path)) return; // anything else leaves the folder as it was
    g_myProjectsPath = WithoutTrailingSeparator(path).c_str();
    // The named folder is set in the same step as the global; changing only one would leave
    // "MyProjects" and this property pointing at different folders.
    SetNamedDirectory(u"MyProjects", g_myProjectsPath, 0);
}

void RunCount(HostCall& call) { call.Return(static_cast<long>(g_runCount)); }

// Guards g_lastDirectory. One Application object serves every script and the row is marked Caller,
// not UI, so reads and writes can come from different threads.
std::mutex g_lastDirectoryLock;
// Empty until a script first writes an existing folder to lastDirectory.
std::u16string g_lastDirectory;

void LastDirectory(HostCall& call)
{
    // Taken before the read as well: Return is given a view into g_lastDirectory, and another
    // thread's write must not replace the text during that call.
    std::lock_guard lock(g_lastDirectoryLock);
    if (!Putting(call)) return call.Return(std::u16string_view(g_lastDirectory));
    const std::u16string path = PutText(call);
    // A path that is no folder is dropped silently and the earlier value stays.
    if (IsFolder(path)) g_lastDirectory = WithoutTrailingSeparator(path);
}

CWinApp* App() { return AfxGetApp(); }

// The login name of the user running the program.
std::u16string LoginName()
{
    // The account entry comes first, looked up by real user id. The name is copied at once,
    // because getpwuid returns storage that a later call may overwrite. The cut at 260 counts
    // UTF-8 bytes, not characters, as it comes before the conversion.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return vesk::Utf8ToUtf16(std::string(entry->pw_name).substr(0, 260));
    // Only when the account database has no name for the user is the environment asked; without
    // that too the name is empty.
    if (const char* name = ::getenv("USER")) return vesk::Utf8ToUtf16(std::string(name).substr(0, 260));
    return {};
}

// Reads or writes one entry of the "User" section. Without an application object a write is
// dropped and a read starts from empty text, which the login name may still replace when
// loginFallback is set.
void ProfileEntry(HostCall& call, const char16_t* entry, bool loginFallback)
{
    CWinApp* app = App();
    if (Putting(call)) {
        if (app) app->WriteProfileString(u"User", entry, PutText(call).c_str());
        return;
    }
    std::u16string value = app ? Text(app->GetProfileString(u"User", entry, u"")) : std::u16string();
    // The login name stands in for an empty entry but is not stored.
    if (value.empty() && loginFallback) value = LoginName();
    call.Return(std::u16string_view(value));
}

void UserName(HostCall& call) { ProfileEntry(call, u"Name", true); }
// No login name here: an organization that was never set reads as empty text.
void UserOrganization(HostCall& call) { ProfileEntry(call, u"Organization", false); }

void DataPath(HostCall& call)
{
    if (!Putting(call)) return call.Return(Slashed(Text(g_dataPath)));
    // The separator goes first, so the check, the creation and the stored value all use the same
    // spelling of the path.
    const std::u16string path = WithoutTrailingSeparator(PutText(call));
    // A missing folder is created rather than refused. Empty text and text with a NUL skip this
    // step and end in the message below, because IsFolder rejects both.
    if (path.find(u'\0') == std::u16string::npos && !path.empty() && !IsFolder(path))
        CreateDirectoryPath(path.c_str());
    // Asked again after the creation, since that can fail, for example for lack of rights or
    // because a file has that name.
    if (!IsFolder(path)) {
        // Settings written to a folder that is not there would be lost:
        // the data folder stays the one that works.
        AppServices::MessageBox(CString(u"The Data Path, \"") + path.c_str() + u"\", is not a valid path", MB_OK);
        return;
    }
    g_dataPath = path.c_str();
}

void ShuttingDown(HostCall& call) { call.Return(g_bShuttingDown != 0); }

void Mode(HostCall& call) { call.Return(std::u16string_view(u"release")); }

void Name(HostCall& call)
{
    if (!Putting(call)) call.Return(std::u16string_view(kAppName)); // a write is accepted and ignored
}

// Shared by the rows whose answer is fixed at false: projectLoading, solutionSupportInstalled and
// solutionSupportEnabled.
void False(HostCall& call) { call.Return(false); }


// The panel's state as the main window keeps it (before the main window
// exists: the saved preference); a write shows or hides it.
void PanelVisible(HostCall& call, UINT message, const int& state)
{
    // A write does not touch `state` here; it only sends the message. What a later read returns
    // depends on the main window having updated the variable.
    if (Putting(call)) {
        SendToMainFrame(message, 0, VariantToBool(call.Any(0), false) ? 1 : 0);
        return;
    }
    call.Return(state != 0);
}
// The two property rows have kNoTarget, so Guarded does not stop them while there is no main
// window and a read still answers from the variable. The showOutputPanel and showWorkspacePanel
// methods have a message target and answer empty then.
void OutputPanelVisible(HostCall& call) { PanelVisible(call, UM_SHOW_OUTPUT_PANEL, g_bShowOutputPanel); }
void WorkspacePanelVisible(HostCall& call) { PanelVisible(call, UM_SHOW_WORKSPACE_PANEL, g_bShowProjectPanel); }

// The result is the main window's answer to the message, not the state that was asked for.
void ShowOutputPanel(HostCall& call) { call.Return(SendToMainFrame(UM_SHOW_OUTPUT_PANEL, 0, call.Bool(0) ? 1 : 0) != 0); }
void ShowWorkspacePanel(HostCall& call)
{
    call.Return(SendToMainFrame(UM_SHOW_WORKSPACE_PANEL, 0, call.Bool(0) ? 1 : 0) != 0);
}

void ScreenSize(HostCall& call)
{
    // A maximized window reaches past the screen area by its frame on both sides, so the frame is
    // taken off twice: 1936 with a frame of 8 gives 1920.
    const long width = ::GetSystemMetrics(SM_CXMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CXFRAME);
    const long height = ::GetSystemMetrics(SM_CYMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CYFRAME);
    call.ReturnObject((new CXPoint(width, height))->GetIDispatch(FALSE));
}

// The main window's screen rectangle for an empty text or "main" (any
// case); zeros for every name that names no window here.
void GetWindowRect(HostCall& call)
{
    RECT r{};
    std::u16string which;
    const VARIANT& value = call.Any(0);
    // Only text held directly is read. Any other argument, such as the number 5, leaves `which`
    // empty and so means the main window.
    if (V_VT(&value) == VT_BSTR && value.bstrVal) which = value.bstrVal;
    // Folds A to Z only, which is enough to match "main".
    for (auto& c : which)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    HWND main = GetMainFrameWindow();
    // Without a main window the rectangle keeps the zeros it started with, and the script still
    // gets a Rect object.
    if ((call.Missing(0) || which.empty() || which == u"main") && main) ::GetWindowRect(main, &r);
    call.ReturnObject((new CXRect(r))->GetIDispatch(FALSE));
}

// WM_COMMAND with the command id to the main window, sent or posted.
void SendCommand(HostCall& call)
{
    // The first argument is not used; the command id is the second and the optional asynchronous
    // flag the third.
    const long command = call.Int(1);
    const bool async = !call.Missing(2) && VariantToBool(call.Any(2), false);
    HWND main = GetMainFrameWindow();
    if (!main) return;
    if (async) {
        // The low word of WM_COMMAND's wParam is the id and the high word a notification code, so
        // the mask keeps stray upper bits from being read as a code: 0x18003 goes out as 0x8003.
        // Nothing is posted while closing.
        if (!g_bShuttingDown) ::PostMessage(main, WM_COMMAND, static_cast<WPARAM>(command & 0xFFFF), 0);
        return;
    }
    // The sent form returns only after the command has been handled, so the script sees its
    // effects on the next line.
    SendToMainFrame(WM_COMMAND, static_cast<WPARAM>(command & 0xFFFF), 0);
}

void SetWindowRect(HostCall& call)
{
    auto* rect = dynamic_cast<CXRect*>(VariantToObject(call.Any(0), RUNTIME_CLASS(CXRect)));
    if (!rect) return; // anything but a Rect object does nothing
    RECT r = rect->ToRect();
    // The message carries the address of a local, which works only because it is sent; a posted
    // message would read the rectangle after this function had returned.
    SendToMainFrame(UM_SET_WINDOW_RECT, 0, reinterpret_cast<LPARAM>(&r));
}

void GetActiveMdiWindow(HostCall& call)
{
    // The document is borrowed for reading its path and no reference is taken. With no active
    // document the script gets empty text, not an error.
    auto* document = reinterpret_cast<CDocument*>(SendToMainFrame(UM_GET_ACTIVE_DOCUMENT, 0, 0));
    if (!document) return call.Return(std::u16string_view());
    const CString path = document->GetPathName();
    call.Return(std::u16string_view(path.GetString(), path.GetLength()));
}

void WindowAtTab(HostCall& call)
{
    // The main window hands over the new Window object's one reference.
    auto* window = reinterpret_cast<IDispatch*>(SendToMainFrame(UM_GET_WINDOW_AT_TAB, 0, call.Int(0)));
    // A null answer leaves the result empty. Otherwise no AddRef is due, as the reference received
    // passes on to the script.
    if (window) call.ReturnObject(window);
}

void MoveWindowToTab(HostCall& call)
{
    const VARIANT& window = call.Any(0);
    // Only an object held directly is accepted; one passed by reference, a null object or any
    // other value does nothing.
    if (V_VT(&window) != VT_DISPATCH || !window.pdispVal) return;
    // The pointer is lent for the length of the send; the script's argument keeps the object alive
    // meanwhile.
    SendToMainFrame(UM_MOVE_WINDOW_TO_TAB, reinterpret_cast<WPARAM>(window.pdispVal), call.Int(1));
}

void WindowId(HostCall& call)
{
    CWnd* main = g_pMainFrame;
    // 0 while there is no main window.
    call.Return(static_cast<long>(reinterpret_cast<intptr_t>(main ? main->m_hWnd : nullptr)));
}

void ShowNoteWindow(HostCall& call)
{
    // The cast relies on InvokeApplication, which sets `owner` to the CXApplication before it runs
    // a handler from this table.
    auto* app = static_cast<CXApplication*>(call.owner);
    std::u16string text = call.Str(0);
    // The answer is cleared below instead of being returned, so the script gets no value although
    // the row declares a variant.
    VARIANT none = app->ShowNoteWindow(text.c_str(), call.Any(1), call.Any(2), call.Any(3));
    VariantClear(&none);
}

void PostStatusMessage(HostCall& call)
{
    if (g_bShuttingDown) return; // nothing is posted while closing
    // Allocated on the heap because a posted message is handled after this call has ended. Nothing
    // here frees it: it goes with the message.
    auto* text = new PostedString;
    text->text = call.Str(0).c_str();
    PostToMainFrame(UM_POST_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text));
}

void DrawMenuBar(HostCall&) { CXMenu::DrawMainMenuBar(); }

void SendPlain(UINT message) { SendToMainFrame(message, 0, 0); }
void ReleaseFileLocks(HostCall&) { SendPlain(UM_RELEASE_FILE_LOCKS); }
void AcquireFileLocks(HostCall&) { SendPlain(UM_ACQUIRE_FILE_LOCKS); }

void AutoSave(HostCall&)
{
    // Does nothing until start-up is complete, and nothing again once closing has begun.
    if (g_bStartupComplete && !g_bShuttingDown) SendToMainFrame(UM_AUTO_SAVE, 1, 0);
}

void BackupAll(HostCall& call)
{
    const std::u16string folder = call.Path(0);
    if (!folder.empty() && !IsFolder(folder)) CreateDirectoryPath(folder.c_str());
    // The folder is tested again after the attempt to create it. A failure is reported as a line
    // in the output and raises no script error, so the script runs on.
    if (IsFolder(folder)) {
        SendToMainFrame(UM_BACKUP_ALL, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        return;
    }
    WriteOutput(CString(u"Error: to Folder path \"") + folder.c_str() + u"\" is not valid in call to backupAll\r\n");
}

void LockPanelUpdate(HostCall& call) { LockWorkspacePanelUpdate(call.Bool(0)); }

void SetStartupOptions(HostCall& call)
{
    if (!g_bStartingUp) return; // only a start-up still under way takes them
    // Bits 1 and 2 are independent, so 3 sets both options. A missing argument counts as 0, and a
    // clear bit never switches an option off.
    const long flags = call.Missing(0) ? 0 : VariantToInt(call.Any(0), 0);
    if (flags & 1) g_bShowTipAtStartup = 1;
    if (flags & 2) g_startupShowMaximized = 1;
}

void JScriptVersion(HostCall& call) { call.Return(0L); }

// The date this build was released.
constexpr int kReleaseYear = 2026, kReleaseMonth = 12, kReleaseDay = 1;
void ReleaseDate(HostCall& call)
{
    char text[32];
    // Month and day are padded to two digits, so a month of 3 prints as "03".
    std::snprintf(text, sizeof text, "%4i-%02i-%02i", kReleaseYear, kReleaseMonth, kReleaseDay);
    call.Return(vesk::Utf8ToUtf16(text));
}

// Document object
// A new Document for the path when a document of that path is open; else empty.
void GetOpenedDocument(HostCall& call)
{
    const CString path(call.Str(0).c_str());
    // The answer serves only as yes or no here; the new Document object is tied to the open one by
    // its path alone.
    if (path.IsEmpty() || !SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(path.GetString()))) return;
    auto* document = new CXDocument;
    document->SetPathName(path);
    call.ReturnObject(document->GetIDispatch(FALSE)); // the creator's reference passes to the result
}
// Document object end

// Application.defaultFileType: the document manager's default type, read and
// set on the user-interface thread; a "." goes before a type without one.
void DefaultFileType(HostCall& call)
{
    const bool putting = Putting(call);
    CString type = putting ? CString(PutText(call).c_str()) : CString();
    // "txt" becomes ".txt", and an empty write becomes "." alone.
    if (putting && (type.IsEmpty() || type[0] != u'.')) type = u"." + type;
    // The lambda works on this function's locals by reference, and a read uses `type` afterwards,
    // so the call has to finish before RunOnMainThread returns.
    RunOnMainThread([&] {
        auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
        // With no application object, or a manager of another class, a write has no effect and a
        // read returns empty text.
        if (!manager) return;
        if (putting)
            manager->SetDefaultTemplate(type);
        else
            type = manager->GetDefaultTemplate();
    });
    if (!putting) call.Return(type.View());
}

// An open document of an existing file comes to the front in its first
// view, when that view shows.
void SetActiveMdiWindow(HostCall& call)
{
    const CString path(call.Str(0).c_str());
    // A path that names no existing file ends here, even if a document of that name is open.
    if (path.IsEmpty() || ::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return;
    auto* document =
        reinterpret_cast<CDocument*>(SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(path.GetString())));
    if (!document) return;
    POSITION position = document->GetFirstViewPosition();
    CView* view = position ? document->GetNextView(position) : nullptr;
    // A view without a window, or one that is hidden, is left alone and no other view of the
    // document is tried.
    if (view && view->m_hWnd && ::IsWindowVisible(view->m_hWnd))
        SendToMainFrame(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(view));
}

constexpr HostParam S = PStr, I = PInt, B = PBool, A = PAny;
// An optional parameter without a default value. Property rows use it for the value of a write,
// which a read does not pass.
constexpr HostParam V = Opt(kNone);

// ApplicationMemberRows keeps pointers to these rows, so the table must live as long as the
// program. A row with a MessageTarget answers empty while the main window is missing; handlers of
// rows without one must cope with that themselves.
const HostMemberRow kRows[] = {
    {u"type", Property, {}, VT_BSTR, false, Caller, kNoTarget, false, Type},
    {u"path", Property, {}, VT_BSTR, false, Caller, kNoTarget, false, Path},
    {u"buildNumber", Property, {}, VT_I4, false, Caller, kNoTarget, false, BuildNumber},
    {u"trace", Property, {V}, VT_BOOL, false, Caller, kNoTarget, false, Trace},
    {u"workingDirectory", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, ProjectsFolder},
    {u"runCount", Property, {}, VT_I4, false, Caller, kNoTarget, false, RunCount},
    {u"defaultFileType", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, DefaultFileType},
    {u"lastDirectory", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, LastDirectory},
    {u"userName", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, UserName},
    {u"userOrganization", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, UserOrganization},
    {u"dataPath", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, DataPath},
    {u"shuttingDown", Property, {}, VT_BOOL, false, Caller, kNoTarget, false, ShuttingDown},
    {u"outputPanelVisible", Property, {V}, VT_BOOL, false, Caller, kNoTarget, false, OutputPanelVisible},
    {u"workspacePanelVisible", Property, {V}, VT_BOOL, false, Caller, kNoTarget, false, WorkspacePanelVisible},
    {u"mode", Property, {}, VT_BSTR, false, Caller, kNoTarget, false, Mode},
    {u"name", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, Name},
    {u"projectLoading", Property, {}, VT_BOOL, false, Caller, kNoTarget, false, False},
    {u"MyProjectsDirectory", Property, {V}, VT_BSTR, false, Caller, kNoTarget, false, ProjectsFolder},
    {u"showOutputPanel", Method, {B}, VT_BOOL, false, UI, MessageTarget(UM_SHOW_OUTPUT_PANEL), false, ShowOutputPanel},
    {u"showWorkspacePanel", Method, {B}, VT_BOOL, false, UI, MessageTarget(UM_SHOW_WORKSPACE_PANEL), false,
     ShowWorkspacePanel},
    {u"drawMenuBar", Method, {}, VT_EMPTY, false, UI, kNoTarget, false, DrawMenuBar},
    {u"getScreenSize", Method, {}, VT_DISPATCH, false, Caller, kNoTarget, false, ScreenSize},
    {u"setWindowRect", Method, {V}, VT_EMPTY, false, UI, MessageTarget(UM_SET_WINDOW_RECT), false, SetWindowRect},
    {u"getWindowRect", Method, {V}, VT_DISPATCH, false, UI, kNoTarget, false, GetWindowRect},
    {u"getWindowID", Method, {}, VT_I4, false, Caller, kNoTarget, false, WindowId},
    {u"showNoteWindow", Method, {S, V, V, V}, VT_VARIANT, false, UI, kNoTarget, false, ShowNoteWindow},
    {u"postStatusMessage", Method, {S}, VT_EMPTY, false, UI, MessageTarget(UM_POST_STATUS_TEXT), false,
     PostStatusMessage},
    {u"getActiveMDIWindow", Method, {}, VT_BSTR, false, UI, MessageTarget(UM_GET_ACTIVE_DOCUMENT), false,
     GetActiveMdiWindow},
    {u"setActiveMDIWindow", Method, {S}, VT_EMPTY, false, UI, MessageTarget(UM_ACTIVATE_EDITOR), false,
     SetActiveMdiWindow},
    {u"getWindowAtMDITabIndex", Method, {I}, VT_VARIANT, false, UI, MessageTarget(UM_GET_WINDOW_AT_TAB), false,
     WindowAtTab},
    {u"moveWindowToMDITabIndex", Method, {A, I}, VT_EMPTY, false, UI, MessageTarget(UM_MOVE_WINDOW_TO_TAB), false,
     MoveWindowToTab},
    {u"getOpenedDocument", Method, {S}, VT_VARIANT, false, UI, ClassTarget(u"Document"), false, GetOpenedDocument},
    {u"backupAll", Method, {S}, VT_EMPTY, false, UI, MessageTarget(UM_BACKUP_ALL), true, BackupAll},
    {u"autoSave", Method, {}, VT_EMPTY, false, UI, MessageTarget(UM_AUTO_SAVE), false, AutoSave},
    {u"releaseFileLocks", Method, {}, VT_EMPTY, false, UI, MessageTarget(UM_RELEASE_FILE_LOCKS), false,
     ReleaseFileLocks},
    {u"acquireFileLocks", Method, {}, VT_EMPTY, false, UI, MessageTarget(UM_ACQUIRE_FILE_LOCKS), false,
     AcquireFileLocks},
    {u"lockWorkspacePanelUpdate", Method, {B}, VT_EMPTY, false, Caller, kNoTarget, false, LockPanelUpdate},
    {u"sendCommand", Method, {A, I, V}, VT_EMPTY, false, UI, kNoTarget, true, SendCommand},
    {u"setStartupOptions", Method, {V}, VT_EMPTY, false, Caller, kNoTarget, true, SetStartupOptions},
    {u"getJScriptVersion", Method, {}, VT_I4, false, Caller, kNoTarget, false, JScriptVersion},
    {u"getReleaseDate", Method, {}, VT_BSTR, false, Caller, kNoTarget, false, ReleaseDate},
    {u"solutionSupportInstalled", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, False},
    {u"solutionSupportEnabled", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, False},
};

// The panel-update lock.
std::mutex g_panelLock;
// Null until the first lock; the same event then serves every later lock.
HANDLE g_panelEvent = nullptr;
// A flag, not a count: two locks are undone by one release, from whichever caller it comes.
bool g_panelLocked = false;

} // namespace

std::span<const HostMemberRow> ApplicationCoreMembers() { return kRows; }

void LockWorkspacePanelUpdate(bool lock)
{
    std::lock_guard guard(g_panelLock);
    if (lock) {
        // Manual reset, so a release lets every waiting worker through and the event stays
        // signalled until the next lock resets it.
        if (!g_panelEvent) g_panelEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        ::ResetEvent(g_panelEvent);
        g_panelLocked = true;
    } else if (g_panelLocked) {
        ::SetEvent(g_panelEvent);
        // Reached only while a lock is held, which also means the event exists. A release without
        // a lock does nothing.
        g_panelLocked = false;
    }
}

// The answer describes the moment of the call; another thread may lock or release right after it.
bool WorkspacePanelUpdateLocked()
{
    std::lock_guard guard(g_panelLock);
    return g_panelLocked;
}

// Null as long as nobody has locked, so callers must check before waiting. The handle is shared
// and must not be closed by them, since the next lock resets the same event.
HANDLE WorkspacePanelUpdateEvent()
{
    std::lock_guard guard(g_panelLock);
    return g_panelEvent;
}
