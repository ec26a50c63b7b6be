#include "app/shell/CTheApp.h"
#include "projects/ftp/SiteTable.h"

#include "app/documents/OpenDocRegistry.h"

#include "app/shell/CAboutBox.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "editor/document/CEditorsDoc.h"
#include "app/shell/CEditorsModule.h"
#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileIdentity.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CHtmlMultiDocTemplate.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/templates/COutputMultiDocTemplate.h"
#include "app/shared/PathRoutines.h"
#include "app/workspace/ProjectHost.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/CSplashWnd.h"
#include "app/shell/StartUp.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/StartupResources.h"
#include "app/shell/WebEditSetup.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/templates/CWebBrowserMultiDocTemplate.h"
#include "browser/designer/DesignerComClasses.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "app/shared/CXMapFile.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CLoadProgress.h" // Long load progress
#include "editor/lines/SyntaxColors.h"
#include "app/shell/MainFrameSeam.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/profile.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/base/wstring.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/html/BrowserEngine.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocManager.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/CrossProcess.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/keyboard.h"
#include "platform/win/mdi.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostPreferences.h"
#include "scripting/objects/ScriptingLifecycle.h"

#include <cstdlib>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CTheApp, CWinApp)

namespace {

constexpr UINT ID_HELP_TIP_OF_THE_DAY = 109;
constexpr DWORD kSplashMilliseconds = 3001;

CTheApp* g_theApp = nullptr;

bool Exists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Calls a named function of a script file with string arguments (in the
// order written); the result, when asked for, is the function's answer.
bool CallScriptFunction(const CString& path, const CString& function, const std::vector<CString>& arguments,
                        VARIANT* result = nullptr)
{
    HostScriptData* data = GetHostScriptData(std::u16string(LPCTSTR(path)));
    if (!data) return false;
    IDispatch* dispatch = data->GetDispatch();
    if (!dispatch) return false;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(LPCTSTR(function));
    bool ok = false;
    if (SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) {
        // DISPPARAMS hold the arguments last first.
        std::vector<VARIANT> args(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i) {
            VARIANT& v = args[arguments.size() - 1 - i];
            ::VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = ::SysAllocString(arguments[i]);
        }
        DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VARIANT answer;
        ::VariantInit(&answer);
        ok = SUCCEEDED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &answer, nullptr, nullptr));
        if (result) *result = answer;
        else ::VariantClear(&answer);
        for (VARIANT& v : args) ::VariantClear(&v);
    }
    dispatch->Release();
    return ok;
}

// The logon handler decides whether this start may go on. The logon dialog
// that asks for the name and password comes with the reusable controls;
// until then the handler is asked with empty texts, so that an installation
// that requires a logon stays closed rather than open.
bool PassLogon()
{
    const CString script = g_toolsPath + EventScript::Logon;
    if (!Exists(script)) return true;
    // Without a display nobody can answer the dialog: the handler gets two
    // empty texts and decides.
    CString userId, secret;
    if (g_pfnAskLogon && !g_pfnAskLogon(userId, secret)) return false;
    if (g_bScriptingShutDown) return true;
    VARIANT user, password, result;
    ::VariantInit(&user);
    ::VariantInit(&password);
    ::VariantInit(&result);
    user.vt = password.vt = VT_BSTR;
    user.bstrVal = ::SysAllocString(userId);
    password.bstrVal = ::SysAllocString(secret);
    const bool called = RunEventScriptArgs(script, &result, &user, &password, nullptr);
    const bool pass = called && VariantToBool(result, false);
    ::VariantClear(&user);
    ::VariantClear(&password);
    ::VariantClear(&result);
    return pass;
}

// File/New's project type runs File/New Project. The editor views have
// given the document manager their own calls already: those stay.
void InstallDocManagerHost()
{
    CExpressDocManager::Host host = CExpressDocManager::GetHost();
    host.newProject = [] {
        if (CTheApp* app = TheApp()) app->OnNewProject();
    };
    CExpressDocManager::SetHost(std::move(host));
}

// What the project document asks of the program that can be served now:
// saving the other documents goes through the document manager. The project
// panel, the window list and the main window's title part come with the
// windows that own them; until then the project host's defaults stand.
void InstallProjectHost()
{
    ProjectHost host;
    host.saveModifiedDocuments = [] {
        CTheApp* app = TheApp();
        auto* manager = app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
        return manager ? manager->SaveModifiedDocuments() : true;
    };
    // The log keeps which project this instance opened, so that a project
    // handed over by another start can be traced.
    host.runNotifyScript = [](const CString& script) {
        if (script.CompareNoCase(EventScript::OpenProject) == 0 && g_currentProject)
            AppendToLogFile(CString(u"Opened the project \"") + g_currentProject->GetPathName() + u"\"\r\n");
        RunNotifyScript(script);
    };
    // The project's title is part 2 of the main window's title; the message
    // finds no window before the main window exists and after it is gone.
    host.setTitlePart = [](const CString& text) {
        SendToMainFrame(UM_SET_TITLE_PART, 2, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    };
    SetProjectHost(std::move(host));
}

// The shell's rename with "rename on collision": a free name beside the
// wanted one when it is taken.
bool RenameFolder(const CString& from, const CString& to)
{
    CString target = to;
    for (int n = 2; Exists(target) && n < 1000; ++n) target.Format(u"%s (%d)", LPCTSTR(to), n);
    return ::MoveFile(from, target) != FALSE;
}

} // namespace

CTheApp* TheApp() { return g_theApp; }

// Close Project
namespace {
// File/Close Project.
constexpr UINT kCmdCloseProject = 40069;
} // namespace
// Close Project end

BEGIN_MESSAGE_MAP(CTheApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_HELP_TIP_OF_THE_DAY, OnHelpTipOfTheDay)
    ON_COMMAND(ID_FILE_NEW, OnFileNewGuarded)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateAfterStartupScript)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateAfterStartupScript)
    ON_UPDATE_COMMAND_UI(ID_HELP_TIP_OF_THE_DAY, OnUpdateHelpTipOfTheDay)
    // Close Project
    ON_COMMAND(kCmdCloseProject, OnCloseProject)
    ON_UPDATE_COMMAND_UI(kCmdCloseProject, OnUpdateCloseProject)
    // Close Project end
    // File and window commands
    ON_COMMAND(CTheApp::kCmdSaveAll, OnFileSaveAll)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdSaveAll, OnUpdateFileSaveAll)
    ON_COMMAND(CTheApp::kCmdCloseAll, OnWindowCloseAll)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetupEditor)
    ON_COMMAND(CTheApp::kCmdTraceScripts, OnTraceScripts)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdTraceScripts, OnUpdateTraceScripts)
    ON_COMMAND(CTheApp::kCmdShowCommandInfo, OnShowCommandInfo)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdShowCommandInfo, OnUpdateShowCommandInfo)
    // File and window commands end
    // Project commands
    ON_COMMAND(CTheApp::kCmdOpenProject, OnOpenProject)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdOpenProject, OnUpdateOpenProject)
    ON_COMMAND(CTheApp::kCmdNewProject, OnNewProject)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdNewProject, OnUpdateNewProject)
    ON_COMMAND(CTheApp::kCmdSaveProject, OnSaveProject)
    ON_UPDATE_COMMAND_UI(CTheApp::kCmdSaveProject, OnUpdateSaveProject)
    // Project commands end
END_MESSAGE_MAP()

CTheApp::CTheApp() : CWinApp(nullptr)
{
    g_theApp = this;
    // The shared routines keep their lists of views and documents in ours.
    SetApplicationLists(&m_editorViews, &m_documentsInTabOrder);
    g_startupDoneEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    g_documentsChangedEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_pszAppName = _wcsdup(kAppName);
    ::InitializeCriticalSection(&g_findInFilesLock);
    WCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    g_programPath = path;
    CString folder = g_programPath;
    TruncateAtLastSeparator(folder);
    RemoveTrailingSeparator(folder);
    g_installPath = folder;
    WCHAR current[MAX_PATH] = {};
    ::GetCurrentDirectory(MAX_PATH, current);
    g_currentUserPath = current;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CTheApp::~CTheApp()
{
    DestroySplash();
    delete m_pSplashWnd;
    m_pSplashWnd = nullptr;
    g_appEvents.Close();
    if (m_hInstanceMutex) ::CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    if (g_startupDoneEvent) ::CloseHandle(g_startupDoneEvent);
    g_startupDoneEvent = nullptr;
    if (g_documentsChangedEvent) ::CloseHandle(g_documentsChangedEvent);
    g_documentsChangedEvent = nullptr;
    ::DeleteCriticalSection(&g_findInFilesLock);
    if (g_theApp == this) {
        SetApplicationLists(nullptr, nullptr);
        g_theApp = nullptr;
    }
}

// --- Start-up -----------------------------------------------------------------

BOOL CTheApp::PreInitInstance()
{
    if (!InitDirectories(*this)) return FALSE;
    // Until the main window shows, output lines (errors of start-up among
    // them) go to the log.
    SetOutputSink(LogFileOutputSink());
    CXMapFile::SetHelpPathsFile(g_helpPaths);
    g_htmlClipboardFormat = ::RegisterClipboardFormat(u"HTML Format");
    ::CoInitialize(nullptr);
    ParseCommandLine(m_cmdInfo);
    if (!g_masterIniPath.IsEmpty() && Exists(g_masterIniPath)) {
        const int mozilla = static_cast<int>(::GetPrivateProfileInt(u"Workspace", u"UseMozillaWebbrowser",
                                                                    g_bUseSystemBrowser ? 0 : 1, g_masterIniPath));
        g_bUseSystemBrowser = mozilla ? 0 : 1;
    }
    InitResources();

    if (HWND running = FindRunningInstance(m_cmdInfo, m_hInstanceMutex)) {
        // A request the running instance could not take ends this start
        // with a failure (the reason is on the standard error and in the log).
        if (!ForwardToInstance(m_cmdInfo, running)) m_nHandOverExitCode = 1;
        // A start that got the mutex by waiting lets the next waiting start
        // have it (one that does not own it releases nothing).
        ReleaseInstanceMutex();
        // This start ends here and leaves every saved state alone.
        g_bStartupScriptRun = 1;
        m_bTipPending = 0;
        g_bSaveStateAtExit = 0;
        return FALSE;
    }
    // This start owns the mutex (it made it, or got it by waiting) until its
    // window shows (UM_RELEASE_MUTEX).

    WNDCLASS wc{};
    wc.style = CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"TarvexHtmlPopup";
    ::RegisterClass(&wc);
    wc.lpszClassName = kMainWindowClass;
    if (!::RegisterClass(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return FALSE;
    m_bMainClassRegistered = 1;
    vesk::PublishWindowClass(kMainWindowClass);

    RegisterScriptEngines();
    InitScripting();
    InstallWebEditServices();
    LoadSettings();
    LoadPreferences();
    // Bookmarks, folding and properties of files kept from earlier runs.
    LoadAuxInfoMap();
    RegisterNamedFolders();
    // A refused logon ends the program without a message.
    if (!PassLogon()) {
        ReleaseScriptingAtEarlyExit();
        return FALSE;
    }

    CCommandLineInfo framework;
    ParseCommandLine(framework);
    // The program's classes are served from the class table for the life of
    // the process; a failure ends start-up.
    AddDesignerComClasses(g_editorsModule);
    const HRESULT registered = g_editorsModule.RegisterClassObjects();
    if (FAILED(registered)) {
        CString text;
        text.Format(u"The automation classes could not be registered (error 0x%08X).\r\n",
                    static_cast<unsigned>(registered));
        AppendToLogFile(text);
        return FALSE;
    }
    // A register or unregister start writes or removes the registry entries
    // and ends.
    if (framework.m_nShellCommand == CCommandLineInfo::AppUnregister) {
        if (FAILED(g_editorsModule.UnregisterServer())) AppendToLogFile(u"Unregistering the automation server failed.\r\n");
        return FALSE;
    }
    if (framework.m_nShellCommand == CCommandLineInfo::AppRegister) {
        if (FAILED(g_editorsModule.RegisterServer())) AppendToLogFile(u"Registering the automation server failed.\r\n");
        return FALSE;
    }
    if (!m_pDocManager) m_pDocManager = new CExpressDocManager;
    return TRUE;
}

int CTheApp::Run()
{
    if (g_mainFrameSeam.messageLoopStarting)
        g_mainFrameSeam.messageLoopStarting(dynamic_cast<CFrameWnd*>(m_pMainWnd));
    return CWinApp::Run();
}

BOOL CTheApp::InitInstance()
{
    if (!PreInitInstance()) return FALSE;
    RegisterDocumentTemplates();
    // Pages show inside the program where the display can show them; the
    // engine keeps its caches and stores in the data folder.
    vesk::html::BrowserEngine::Register(std::u16string(g_dataPath.GetString()));
    if (auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager)) manager->LoadTemplateChoices();
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    vesk::win::EnsureMDIClientClass();

    if (!g_mainFrameSeam.frameClass) InstallMainFrameClasses();
    CObject* object = g_mainFrameSeam.frameClass ? g_mainFrameSeam.frameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return FALSE;
    }
    if (!frame->LoadFrame(g_mainFrameSeam.resourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    if (g_mainFrameSeam.frameCreated) g_mainFrameSeam.frameCreated(frame);
    // The framework keeps no print preview yet; the setting is read for it.
    (void)GetProfileInt(u"Settings", u"PreviewPages", 0);

    if (!g_bKernoEnabled) WriteOutput(u"Tarvex INdex Document Search (Kerno) engine disabled.\r\n", -1, nullptr, 1, 1);
    if (g_bWindows4OrLater) RunInitScript();

    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew ||
        m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
        m_nCmdShow = SW_SHOWNORMAL;
    m_nStartShowCmd = m_nCmdShow;
    const int showCmd = g_startupShowMaximized ? SW_SHOWMAXIMIZED : m_nCmdShow;
    if (g_mainFrameSeam.showWithPlacement) g_mainFrameSeam.showWithPlacement(frame, showCmd);
    else frame->ShowWindow(showCmd);
    frame->PostMessage(UM_RELEASE_MUTEX);
    // Desktop
    if (m_pDocManager) m_pDocManager->RegisterShellFileTypes(FALSE);
    // Desktop end

    if (g_bWindows4OrLater) RunPreStartupScript();
    if (auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager)) manager->ApplyMappedTemplates();
    frame->UpdateWindow();
    frame->DragAcceptFiles(TRUE);

    if (!frame->IsIconic() && m_cmdInfo.m_bShowSplash) {
        if (!m_pSplashWnd) m_pSplashWnd = new CSplashWnd;
        if (m_pSplashWnd->Create(frame)) {
            ::ShowWindow(m_pSplashWnd->m_hWnd, SW_SHOW);
            ::UpdateWindow(m_pSplashWnd->m_hWnd);
            ::SetTimer(m_pSplashWnd->m_hWnd, 1, 300, nullptr);
        }
    }
    m_dwSplashShown = ::GetTickCount();
    g_bEditorsReady = 1;

    if (g_bWindows4OrLater) {
        g_bStartupScriptRun = 1;
        RunStartupScript();
    }

    if (!m_cmdInfo.m_bRunEmbedded && m_pMainWnd) {
        if (!OpenStartupFiles(m_cmdInfo)) return FALSE;
        m_bStartupDone = 1;
        m_nCmdShow = m_nStartShowCmd;
        HandPendingRequests();
        while (!m_pendingFiles.IsEmpty()) {
            const CString file = m_pendingFiles.RemoveHead();
            OpenDocumentFileEx(file, TRUE, TRUE, 0);
        }
        frame->UpdateWindow();
    }

    if (m_pWorkspaceTemplate && !g_currentProject && m_strStartupProject.IsEmpty() && !m_bFileOnCommandLine && g_bReloadWorkspace &&
        !g_reloadWorkspacePath.IsEmpty())
        m_strStartupProject = g_reloadWorkspacePath;

    if (g_bWindows4OrLater) {
        RunRestoreScript();
        frame->PostMessage(UM_SIGNAL_EVENT);
    }
    g_bStartingUp = 0;
    g_bStartupComplete = 1;

    if (!m_strStartupProject.IsEmpty()) {
        if (Exists(m_strStartupProject)) {
            const auto path = reinterpret_cast<LPARAM>(_wcsdup(m_strStartupProject));
            if (!frame->PostMessage(UM_POST_LOAD_PROJECT, 0, path)) ReleasePostedPayload(UM_POST_LOAD_PROJECT, 0, path);
        }
        m_strStartupProject.Empty();
    }
    RunPostStartupScript();

    const CString oldHandlers = g_dataPath + u"/File Templates";
    if (Exists(oldHandlers)) RenameFolder(oldHandlers, g_dataPath + u"/FileHandlers");

    ::SetEvent(g_startupDoneEvent);
    return TRUE;
}

BOOL CTheApp::LoadSettings()
{
    m_bSettingsLoaded = 1;
    LoadAppSettings(*this);
    LoadSyntaxColors();
    LoadSites();
    return TRUE;
}

void CTheApp::SaveSettings()
{
    if (!m_bSettingsLoaded) return;
    SaveAppSettings(*this);
    SaveSyntaxColors();
    SaveSites();
    if (auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager)) manager->SaveTemplateChoices();
}

BOOL CTheApp::OpenStartupFiles(CEditorsCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        m_nCmdShow = SW_SHOWNORMAL;
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: {
        CString path;
        if (!GetFullLongPath(path, info.m_strFileName)) path = info.m_strFileName;
        if (Exists(path)) {
            LPCTSTR ext = FindFileExtension(path);
            // A project or solution opens once the start-up scripts have
            // registered the build types its builds name.
            if (ext && (::lstrcmpi(ext, u".pxv") == 0 || ::lstrcmpi(ext, u".solution") == 0)) {
                m_strStartupProject = path;
            } else if (CDocument* doc = OpenDocumentFile(path)) {
                // "-row=" and "-col=" put the caret in the file (a negative column counts as 0).
                const auto& host = CExpressDocManager::GetHost();
                if (info.m_nRow >= 0 && host.placeCaret)
                    host.placeCaret(*doc, info.m_nRow, info.m_nColumn < 0 ? 0 : info.m_nColumn);
            } else if (!CLoadProgress::LastLoadCancelled()) { // Long load progress: a stop is no failure
                AfxMessageBox(CString(u"Could not open the file: \"") + path +
                                  u"\". \nIf you opened this file from explorer make sure that you\n"
                                  u"have quotes around the %1 argument in explorer's Edit action dialog",
                              MB_OK);
            }
        }
        m_bFileOnCommandLine = 1;
        m_nCmdShow = SW_SHOWNORMAL;
        return TRUE;
    }
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        m_nCmdShow = SW_HIDE;
        OpenDocumentFile(info.m_strFileName);
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = SW_HIDE;
        return TRUE;
    default:
        break;
    }
    if (info.m_bExec) {
        if (info.m_bActivate && m_pMainWnd) {
            const bool normal = m_nCmdShow == -1 || m_nCmdShow == SW_SHOWNORMAL;
            int cmd = m_nCmdShow;
            if (m_pMainWnd->IsIconic() && normal) cmd = SW_RESTORE;
            else if (normal) cmd = SW_SHOW;
            m_pMainWnd->ShowWindow(cmd);
            if (cmd != SW_MINIMIZE) m_pMainWnd->SetForegroundWindow();
        }
        CString script = info.m_strFileName;
        if (!Exists(script)) {
            const bool rooted = !script.IsEmpty() && (script[0] == u'\\' || script[0] == u'/');
            script = g_toolsPath + (rooted ? u"" : u"/") + info.m_strFileName;
        }
        if (Exists(script)) CallScriptFunction(script, info.m_strMethod, {info.m_strParameter});
    }
    return TRUE;
}

// --- Opening ------------------------------------------------------------------

CDocument* CTheApp::OpenDocumentFile(LPCTSTR lpszFileName) { return OpenDocumentFileEx(lpszFileName, TRUE, TRUE, 0); }

CDocument* CTheApp::OpenDocumentFileEx(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState)
{
    if (!m_pDocManager || !path || !*path) return nullptr;
    // The open project is not in the manager's identity table (it opens
    // through its template at start-up too): the same file by any spelling
    // is the open project, never opened a second time.
    if (g_currentProject && !g_currentProject->GetPathName().IsEmpty()) {
        CString wanted, open;
        if (GetFileIdentity(path, wanted) && GetFileIdentity(g_currentProject->GetPathName(), open) && wanted == open)
            return g_currentProject;
    }
    if (auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager))
        return manager->OpenFile(path, makeVisible, activate, viewState);
    return m_pDocManager->OpenDocumentFile(path);
}

CDocument* CTheApp::FindOpenDocument(LPCTSTR path)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager);
    return manager && path ? manager->FindOpenDocument(path) : nullptr;
}

void CTheApp::RegisterDocumentTemplates()
{
    if (!m_pDocManager || m_pWorkspaceTemplate) return;
    InstallProjectHost();
    InstallDocManagerHost();
    // A project's window list: its editor windows with their view states.
    ProjectHost host = GetProjectHost();
    host.restoreWindow = [](const CString& path, CArchive& ar) {
        const EditorDocumentServices& editor = GetEditorDocumentServices();
        CTheApp* app = TheApp();
        CDocument* doc = app ? app->OpenDocumentFileEx(path, TRUE, TRUE, 0) : nullptr;
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        CView* view = pos ? doc->GetNextView(pos) : nullptr;
        return view && editor.loadViewState && editor.loadViewState(view, ar);
    };
    host.activeViewMaximized = []() -> std::optional<bool> {
        auto* main = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
        CMDIChildWnd* child = main && ::IsWindow(main->m_hWnd) ? main->MDIGetActive() : nullptr;
        CView* view = child && ::IsWindow(child->m_hWnd) ? child->GetActiveView() : nullptr;
        if (!view) return std::nullopt;
        CFrameWnd* frame = view->GetParentFrame();
        return !frame || frame->IsZoomed();
    };
    host.writeOpenEditorWindows = [](CArchive& ar) {
        const EditorDocumentServices& editor = GetEditorDocumentServices();
        if (editor.writeOpenEditorWindows) editor.writeOpenEditorWindows(ar);
    };
    SetProjectHost(std::move(host));
    // The editor types come first: on equal confidence the document manager
    // keeps the earlier template, and the project template is tried last.
    // Without the editor's classes (a program part built without the
    // editor) only projects open.
    if (EditorTemplateClass("CSourceDoc") && EditorTemplateClass("CPadFrame")) {
        auto script = [](LPCTSTR typeFolder) { return CString(u"/EventHandlers/") + typeFolder + u"/onCreate.script"; };
        auto add = [this](auto* type) {
            if (type) m_pDocManager->AddDocTemplate(type);
            return type;
        };
        auto make = [&](UINT id, const char* docClass, const char* viewClass, LPCTSTR typeFolder) {
            CRuntimeClass* doc = EditorTemplateClass(docClass);
            CRuntimeClass* view = EditorTemplateClass(viewClass);
            return doc && view ? add(new CEditorMultiDocTemplate(id, doc, view, script(typeFolder)))
                               : static_cast<CEditorMultiDocTemplate*>(nullptr);
        };
        m_pTextTemplate = make(277, "CSourceDoc", "CTextEdit", u"Text file");
        m_pJavaTemplate = make(283, "CSourceDoc", "CJavaSourceEdit", u"Java file");
        CRuntimeClass* htmlDoc = EditorTemplateClass("CHtmlDoc");
        CRuntimeClass* htmlView = EditorTemplateClass("CHtmlEdit");
        if (htmlDoc && htmlView)
            m_pHtmlTemplate = add(new CHtmlMultiDocTemplate(htmlDoc, htmlView, script(u"HTML file")));
        m_pJavaScriptTemplate = make(284, "CSourceDoc", "CJScriptEdit", u"JavaScript file");
        if ((m_pVBScriptTemplate = make(311, "CSourceDoc", "CVBScriptEdit", u"VBScript file")))
            ApplyVBScriptLanguageSettings(*m_pVBScriptTemplate);
        CRuntimeClass* outputDoc = EditorTemplateClass("COutputDoc");
        CRuntimeClass* outputView = EditorTemplateClass("COutputEdit");
        if (outputDoc && outputView)
            m_pOutputTemplate = add(new COutputMultiDocTemplate(outputDoc, outputView, script(u"Output file")));
        m_pScriptTemplate = make(276, "CScriptDoc", "CScriptEdit", u"Script file");
        // The browser types sit between the script and the no-type file.
        const BuiltInBrowserTemplates browser = CreateBuiltInBrowserTemplates();
        m_pWebEditTemplate = add(browser.webEdit);
        m_pKernoTemplate = add(browser.kerno);
        m_pKernoTemplate2 = add(browser.kerno2);
        m_pHtmlDesignerTemplate = add(browser.htmlDesigner);
        if ((m_pLayoutTemplate = add(new CEditorMultiDocTemplate(10, RUNTIME_CLASS(COleLayoutDoc),
                                                                  RUNTIME_CLASS(COleLayoutEdit), script(u"Layout file")))))
            m_pLayoutTemplate->m_bShowInFileNew = FALSE;
        m_pNoTypeTemplate = make(282, "CSourceDoc", "CTextEdit", u"No type file");
    }
    m_pWorkspaceTemplate = new CWorkspaceTemplate;
    m_pDocManager->AddDocTemplate(m_pWorkspaceTemplate);
    // A document's own event scripts lie in its type's handler folder.
    SetDocumentEventFolderLookup([](CDocument* document, CString& folder) {
        auto* type = dynamic_cast<CEditorMultiDocTemplate*>(document ? document->GetDocTemplate() : nullptr);
        if (type && !type->m_strHandlerFolder.IsEmpty()) {
            folder = type->m_strHandlerFolder;
            return true;
        }
        CDocTemplate* other = document ? document->GetDocTemplate() : nullptr;
        if (!other) return false;
        CString typeName;
        other->GetDocString(typeName, CDocTemplate::docName);
        folder = g_installPath + u"/Tools/EventHandlers/" + typeName;
        return true;
    });
}

int CTheApp::LoadProject(LPCTSTR path)
{
    for (LONG n = 0; OnIdle(n); ++n) {
    }
    if (!path || !*path) return 0;
    if (m_pWorkspaceTemplate) {
        if (!m_pWorkspaceTemplate->OpenDocumentFile(path, TRUE)) {
            // A solution that cannot be read has said why.
            if (!CWorkspaceTemplate::IsSolutionPath(path))
                AfxMessageBox(CString(u"Cannot load the project:\n\"") + path + u"\"", MB_OK);
            g_currentProject = nullptr;
        }
    }
    return m_pMainWnd ? m_pMainWnd->PostMessage(UM_SIGNAL_EVENT) : 0;
}

BOOL CTheApp::OnDDECommand(LPTSTR lpszCommand)
{
    // The framework hands the request to the document manager, which knows
    // the open and exec requests of the shell and of a second start.
    if (CWinApp::OnDDECommand(lpszCommand)) return TRUE;
    if (!m_pDocManager) {
        // Until the document types are registered nothing can be carried
        // out; the request is kept in the log so that it is not lost
        // without a trace.
        AppendToLogFile(CString(u"Unknown request: ") + (lpszCommand ? lpszCommand : u"") + u"\r\n");
    }
    return FALSE;
}

// --- The message loop ---------------------------------------------------------

BOOL CTheApp::IsSplashShown() const { return m_pSplashWnd && m_pSplashWnd->m_hWnd && ::IsWindow(m_pSplashWnd->m_hWnd); }

void CTheApp::DestroySplash()
{
    if (!IsSplashShown()) return;
    m_pSplashWnd->DestroyWindow();
    if (m_pMainWnd) m_pMainWnd->UpdateWindow();
}

void CTheApp::HandPendingRequests()
{
    while (!m_pendingRequests.IsEmpty()) {
        CString request = m_pendingRequests.RemoveHead();
        OnDDECommand(request.GetBuffer());
    }
}

BOOL CTheApp::OnIdle(LONG lCount)
{
    if (g_bStartingUp) return FALSE;
    // Requests that came while a dialog or message box was up are carried
    // out once it has gone.
    if (m_bStartupDone && !m_pendingRequests.IsEmpty() && m_pMainWnd && m_pMainWnd->IsWindowEnabled())
        HandPendingRequests();
    BOOL result = FALSE;
    if (lCount == 0) {
        CWinThread::OnIdle(lCount);
        if (g_nReadOnlyUpdateInterval < 1000) g_nReadOnlyUpdateInterval = 5000;
        result = TRUE;
    } else if (lCount == 1) {
        const DWORD now = ::GetTickCount();
        if (now - g_lastDocumentIdle > DWORD(g_nReadOnlyUpdateInterval)) {
            g_lastDocumentIdle = now;
            if (m_pDocManager) m_pDocManager->OnIdle();
        }
    }
    if (!IsSplashShown()) {
        if (!g_bStartupScriptRun) {
            g_bStartupScriptRun = 1;
            RunStartupScript();
        }
        if (m_bTipPending) {
            m_bTipPending = 0;
            if (m_cmdInfo.m_bShowSplash) ShowTipOfTheDay();
        }
        return result;
    }
    // The splash's own timer retires it when its time is up (PreTranslateMessage):
    // idle processing does not keep asking for more while it shows, so the
    // thread sleeps until a message comes.
    if (::GetTickCount() - m_dwSplashShown < kSplashMilliseconds) return result;
    DestroySplash();
    if (m_bTipPending) {
        m_bTipPending = 0;
        if (m_cmdInfo.m_bShowSplash) ShowTipOfTheDay();
    }
    return result;
}

BOOL CTheApp::IsIdleMessage(MSG* pMsg)
{
    if (!CWinApp::IsIdleMessage(pMsg)) return FALSE;
    return pMsg->message != WM_TIMER;
}

BOOL CTheApp::PreTranslateMessage(MSG* pMsg)
{
    // Before the main window exists only a modal dialog (the logon) takes
    // input: it still gets its dialog keys (Tab, Enter, Escape).
    if (!m_pMainWnd) return CWinApp::PreTranslateMessage(pMsg);
    if (g_bUnicodeNumPadInput && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_SUBTRACT) return TRUE;
    const BOOL handled = CWinApp::PreTranslateMessage(pMsg);
    if (IsSplashShown()) {
        switch (pMsg->message) {
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: DestroySplash(); break;
        case WM_TIMER:
            if (pMsg->hwnd == m_pSplashWnd->m_hWnd) {
                const DWORD elapsed = ::GetTickCount() - m_dwSplashShown;
                if (elapsed >= kSplashMilliseconds) {
                    DestroySplash();
                    // A timer tick starts no idle pass: the kick makes the next
                    // one offer the tip and finish the start-up tail.
                    ::PostThreadMessage(::GetCurrentThreadId(), WM_KICKIDLE, 0, 0);
                } else if (kSplashMilliseconds - elapsed < 300) {
                    // The last tick comes when the time is up, not up to a period later.
                    ::SetTimer(pMsg->hwnd, 1, kSplashMilliseconds - elapsed, nullptr);
                }
            }
            break;
        default: break;
        }
    }
    if (handled) return TRUE;
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    return frame && g_mainFrameSeam.translateAccelerators ? g_mainFrameSeam.translateAccelerators(frame, pMsg) : FALSE;
}

BOOL CTheApp::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    if (m_hKeyFilterWnd && lpMsg && lpMsg->message == WM_KEYDOWN &&
        (lpMsg->hwnd == m_hKeyFilterWnd || ::IsChild(m_hKeyFilterWnd, lpMsg->hwnd))) {
        if (::SendMessage(m_hKeyFilterWnd, UM_FORWARD_KEYDOWN, lpMsg->wParam, lpMsg->lParam)) return TRUE;
    }
    return CWinApp::ProcessMessageFilter(code, lpMsg);
}

int CTheApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd)) {
        CMDIChildWnd* child = frame->MDIGetActive();
        if (child && ::IsWindow(child->m_hWnd) && child->IsWindowVisible())
            if (CView* view = child->GetActiveView()) owner = view->m_hWnd;
    }
    if ((nType & MB_ICONMASK) == 0) {
        const UINT buttons = nType & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO)
            nType |= MB_ICONEXCLAMATION;
    }
    // A message box is a modal state: a check of changed files that would
    // ask the user waits while another question is nested in this one.
    EnableModeless(FALSE);
    const int answer = AfxCallMessageBox(owner, lpszPrompt, kAppName, nType);
    EnableModeless(TRUE);
    return answer;
}

void CTheApp::EnableModeless(BOOL bEnable)
{
    if (bEnable) --g_modalStateCount;
    else ++g_modalStateCount;
    CWinApp::EnableModeless(bEnable);
}

BOOL CTheApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Focused panel view
    // Last before the application's own handlers: what the active document
    // and its view did not take.
    if (CWnd* panel = g_pFocusedPanelView; panel && ::IsWindow(panel->m_hWnd) &&
                                           panel->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Focused panel view end
    return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- Commands -----------------------------------------------------------------

void CTheApp::OnAppAbout()
{
    CAboutBox box(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr);
    box.DoModal();
}

void CTheApp::OnHelpTipOfTheDay()
{
    if (g_pfnShowTipOfTheDay) g_pfnShowTipOfTheDay(m_pMainWnd);
}

void CTheApp::OnUpdateHelpTipOfTheDay(CCmdUI* pCmdUI) { pCmdUI->Enable(g_pfnShowTipOfTheDay != nullptr); }

void CTheApp::OnFileNewGuarded()
{
    if (IsSplashShown() || m_bTipPending) return;
    OnFileNew();
}

void CTheApp::OnUpdateAfterStartupScript(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bStartupScriptDone != 0); }

// Close Project
void CTheApp::OnCloseProject()
{
    if (!g_bStartupScriptDone || !g_currentProject || !m_pWorkspaceTemplate) return;
    // The template's close check saves and closes the project; a refusal
    // (a failed save, a document that will not close) keeps it open.
    if (!m_pWorkspaceTemplate->RunCloseScripts()) return;
    m_pWorkspaceTemplate->CloseAllDocuments(FALSE);
    if (const ProjectHost& host = GetProjectHost(); host.setTitlePart) host.setTitlePart(u"");
    g_currentProject = nullptr;
    g_reloadWorkspacePath.Empty();
}

void CTheApp::OnUpdateCloseProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_bStartupScriptDone && g_currentProject);
}
// Close Project end

void CTheApp::ShowTipOfTheDay()
{
    // Written back as soon as it is read, so the file always shows the choice.
    const int show = static_cast<int>(GetProfileInt(u"Tip", u"StartUp", g_bShowTipAtStartup));
    WriteProfileInt(u"Tip", u"StartUp", show);
    if (show && g_pfnShowTipOfTheDay) g_pfnShowTipOfTheDay(m_pMainWnd);
}

void CTheApp::ReleaseInstanceMutex()
{
    if (m_hInstanceMutex) ::ReleaseMutex(m_hInstanceMutex);
}

// --- Shut-down ----------------------------------------------------------------

int CTheApp::ExitInstance()
{
    if (g_bSaveStateAtExit) {
        SaveSettings();
        // The types' own settings (tab and indent values a script changed).
        if (auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager)) manager->SaveTemplateSettings();
    }
    FlushMapFiles();
    // Shut-down error
    // With the main window gone nobody can be told any more; the log has
    // each failure.
    g_bShutdownError = 0;
    // Shut-down error end
    // Every document has closed and written its auxiliary files by now.
    SaveAuxInfoMap();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    m_pWorkspaceTemplate = nullptr;  // the manager owned it
    g_editorsModule.RevokeClassObjects();
    if (m_bMainClassRegistered) {
        ::UnregisterClass(kMainWindowClass, AfxGetInstanceHandle());
        m_bMainClassRegistered = 0;
    }
    const int code = CWinApp::ExitInstance();
    ResetDataFolder();
    return m_nHandOverExitCode ? m_nHandOverExitCode : code;
}

void CTheApp::ResetDataFolder()
{
    if (g_dataPath.IsEmpty()) return;
    if (g_bResetAllData) {
        if (RenameFolder(g_dataPath, g_dataPath + u"_Backup")) CreateDirectoryPath(g_dataPath);
        return;
    }
    if (g_bResetPanels) {
        const CString base = g_dataPath + u"/" + kAppName;
        for (const CString& path : {base + u".ini", base + u".bin", base + u" toolbarstates.map",
                                    g_dataPath + u"/WindowList.map", g_dataPath + u"/restorestate.map",
                                    g_dataPath + u"/workspace.map"})
            ::DeleteFile(path);
    }
    if (g_bResetSolutions && !g_solutionPath.IsEmpty()) {
        WIN32_FIND_DATA fd{};
        HANDLE find = ::FindFirstFile(g_solutionPath + u"/*", &fd);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    ::DeleteFile(g_solutionPath + u"/" + fd.cFileName);
            } while (::FindNextFile(find, &fd));
            ::FindClose(find);
        }
    }
}
