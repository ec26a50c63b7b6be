#include "mainframe/CMainFrame.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileFormatChoice.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/StartupResources.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/CTheApp.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/fileops.h"
#include "platform/base/thread.h"
#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"

#include <cstdlib>
#include <mutex>
#include <string>


IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_COPYDATA()
    ON_MESSAGE(UM_RELEASE_MUTEX, OnReleaseMutex)
    ON_MESSAGE(UM_POST_LOAD_PROJECT, OnPostLoadProject)
    ON_MESSAGE(UM_SIGNAL_EVENT, OnSignalEvent)
    ON_MESSAGE(UM_APPEND_OUTPUT, OnAppendOutput)
    ON_MESSAGE(UM_POST_OUTPUT_TEXT, OnPostOutputText)
    ON_MESSAGE(UM_CLEAR_OUTPUT, OnClearOutput)
    ON_MESSAGE(UM_UPDATE_MAIN_TOOLBAR, OnUpdateMainToolbar)
    ON_MESSAGE(UM_REGISTER_STOP_COMMAND, OnRegisterStopCommand)
    ON_MESSAGE(UM_DELETE_FILE_LATER, OnDeleteFileLater)
    ON_MESSAGE(UM_NEW_DOCUMENT, OnNewDocument)
    ON_MESSAGE(UM_POST_NAMED_OBJECT, OnReleasePosted)
    ON_MESSAGE(UM_POST_INVOKE_CALLBACK, OnReleasePosted)
    ON_MESSAGE(UM_POST_RUN_EVENT_SCRIPT_TEXT, OnReleasePosted)
    ON_MESSAGE(UM_POST_SCRIPT_CALL, OnReleasePosted)
    ON_MESSAGE(UM_RUN_SCRIPT_EVENT, OnRunScriptEvent)
    ON_MESSAGE(UM_ACTIVATE_EDITOR, OnActivateEditor)
END_MESSAGE_MAP()

namespace {

constexpr int kOutputHeight = 160;

} // namespace

CMainFrame::CMainFrame() { m_strTitle = kAppName; }

CMainFrame::~CMainFrame()
{
    if (m_hOutputFont) ::DeleteObject(m_hOutputFont);
}

void CMainFrame::RegisterResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterMenuTemplate(kMenuResource,
                             {
                                 {MF_POPUP, 0, u"&File",
                                  {
                                      {MF_STRING, ID_FILE_NEW, u"&New ...\tCtrl+N"},
                                      {MF_STRING, ID_FILE_OPEN, u"&Open...\tCtrl+O"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_APP_EXIT, u"E&xit"},
                                  }},
                                 {MF_POPUP, 0, u"&Help",
                                  {
                                      {MF_STRING, 109, u"&Tip of the Day..."},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_APP_ABOUT, u"&About..."},
                                  }},
                             });
        // Every shortcut the menus show. The framework loads this table with
        // the frame, under the menu's resource id.
        RegisterAcceleratorTable(kMenuResource, {
                                                    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
                                                    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
                                                });
    });
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    // Other instances find the program by this class alone.
    cs.lpszClass = kMainWindowClass;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    RegisterResources();
    if (HMENU menu = ::LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(kMenuResource))) {
        ::SetMenu(m_hWnd, menu);
        m_hMenuDefault = menu;
    }
    m_hWndOutput = ::CreateWindowEx(WS_EX_CLIENTEDGE, u"Edit", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                    0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kOutputId)),
                                    AfxGetInstanceHandle(), nullptr);
    m_hWndStatus = ::CreateWindowEx(0, STATUSCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                    m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_STATUS_BAR)),
                                    AfxGetInstanceHandle(), nullptr);
    if (!m_hWndOutput || !m_hWndStatus) return -1;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Monospace", 10);
    m_hOutputFont = ::CreateFontIndirect(&lf);
    if (m_hOutputFont) ::SendMessage(m_hWndOutput, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOutputFont), FALSE);
    ::SendMessage(m_hWndStatus, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Ready"));
    // From here on output lines of every thread come to this window.
    g_pMainFrame = this;
    RecalcLayout();
    return 0;
}

void CMainFrame::RecalcLayout(BOOL)
{
    if (m_bInRecalcLayout || !m_hWnd) return;
    m_bInRecalcLayout = TRUE;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    int bottom = client.bottom;
    if (m_hWndStatus) {
        // The status bar sizes itself to the parent's width on WM_SIZE.
        ::SendMessage(m_hWndStatus, WM_SIZE, 0, 0);
        CRect bar;
        ::GetWindowRect(m_hWndStatus, &bar);
        bottom -= bar.Height();
        ::MoveWindow(m_hWndStatus, 0, bottom, client.Width(), bar.Height(), TRUE);
    }
    int outputTop = bottom;
    if (m_hWndOutput) {
        const int height = bottom - client.top > 2 * kOutputHeight ? kOutputHeight : (bottom - client.top) / 2;
        outputTop = bottom - height;
        ::MoveWindow(m_hWndOutput, 0, outputTop, client.Width(), height, TRUE);
    }
    if (m_hWndMDIClient) ::MoveWindow(m_hWndMDIClient, 0, client.top, client.Width(), outputTop - client.top, TRUE);
    m_bInRecalcLayout = FALSE;
}

void CMainFrame::BuildMainMenu(int nCmdShow)
{
    ShowWindow(nCmdShow);
    UpdateWindow();
}

BOOL CMainFrame::TranslateFrameAccelerators(MSG*) { return FALSE; }

CString CMainFrame::OutputText() const
{
    if (!m_hWndOutput) return CString();
    const int n = ::GetWindowTextLength(m_hWndOutput);
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    ::GetWindowText(m_hWndOutput, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(n));
    return CString(buf.c_str());
}

void CMainFrame::AppendOutput(const OutputRequest& request)
{
    if (!m_hWndOutput || g_bShuttingDown) return;
    CString text = request.text;
    // Kinds -2, 1 and -3 make a line of their own.
    if ((request.kind == -2 || request.kind == 1 || request.kind == -3) && !text.IsEmpty() &&
        text.Right(1) != u"\n")
        text += u"\r\n";
    const int end = ::GetWindowTextLength(m_hWndOutput);
    ::SendMessage(m_hWndOutput, EM_SETSEL, end, end);
    ::SendMessage(m_hWndOutput, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(LPCTSTR(text)));
}

LRESULT CMainFrame::OnAppendOutput(WPARAM, LPARAM lParam)
{
    if (lParam) AppendOutput(*reinterpret_cast<const OutputRequest*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnPostOutputText(WPARAM, LPARAM lParam)
{
    ReceivePostedOutputText(m_hWnd, reinterpret_cast<OutputRequest*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnDeleteFileLater(WPARAM wParam, LPARAM lParam)
{
    if (auto* request = reinterpret_cast<DeleteFileLaterRequest*>(lParam)) ::DeleteFile(request->fileName);
    ReleasePostedPayload(UM_DELETE_FILE_LATER, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnNewDocument(WPARAM, LPARAM lParam)
{
    if (!lParam) return 0;
    return reinterpret_cast<LRESULT>(OpenNewDocumentRequest(*reinterpret_cast<const FileFormatChoice*>(lParam)));
}

LRESULT CMainFrame::OnReleasePosted(WPARAM wParam, LPARAM lParam)
{
    // The script-side receivers of these posts (named notifications, script
    // callbacks and posted script runs) join the main window with the script
    // objects; until then the record is freed as they would free it.
    ReleasePostedPayload(static_cast<UINT>(GetCurrentMessage()->message), wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnActivateEditor(WPARAM, LPARAM lParam)
{
    // The view may have gone since the request was made: only a view still
    // in the application's list of editor views is touched.
    void* wanted = reinterpret_cast<void*>(lParam);
    if (!wanted || !EditorViewList().Find(wanted)) return 0;
    auto* view = static_cast<CView*>(wanted);
    if (!::IsWindow(view->m_hWnd)) return 0;
    CFrameWnd* frame = view->GetParentFrame();
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        if (child->IsIconic()) child->MDIRestore();
        child->MDIActivate();
    }
    if (frame) frame->SetActiveView(view);
    view->SetFocus();
    return 1;
}

LRESULT CMainFrame::OnRunScriptEvent(WPARAM, LPARAM lParam)
{
    RunPostedScriptEvent(reinterpret_cast<PostedScriptEvent*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnRegisterStopCommand(WPARAM wParam, LPARAM lParam) { return LinkStopCommand(wParam, lParam); }

LRESULT CMainFrame::OnClearOutput(WPARAM, LPARAM)
{
    if (m_hWndOutput) ::SetWindowText(m_hWndOutput, u"");
    return 0;
}

LRESULT CMainFrame::OnUpdateMainToolbar(WPARAM, LPARAM) { return 0; }

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyData)
{
    CString request;
    if (!ReadHandOverRequest(pCopyData, request)) return FALSE;
    if (!IsWindowEnabled()) return FALSE;  // a modal loop runs: the request is dropped
    CTheApp* app = TheApp();
    if (!app) return FALSE;
    if (!app->m_bStartupDone) {
        app->m_pendingRequests.AddTail(request);
        return TRUE;
    }
    return app->OnDDECommand(request.GetBuffer());
}

LRESULT CMainFrame::OnReleaseMutex(WPARAM, LPARAM)
{
    if (CTheApp* app = TheApp()) app->ReleaseInstanceMutex();
    return 0;
}

LRESULT CMainFrame::OnPostLoadProject(WPARAM, LPARAM lParam)
{
    auto* path = reinterpret_cast<LPTSTR>(lParam);
    if (CTheApp* app = TheApp()) app->LoadProject(path);
    free(path);
    return 0;
}

LRESULT CMainFrame::OnSignalEvent(WPARAM, LPARAM)
{
    // The shared wait is an auto-reset event: set for nobody, it would
    // release the next wait too early.
    if (g_bStartupScriptDone && g_nSharedWaitWaiters > 0 && g_appEvents.waitEvent) ::SetEvent(g_appEvents.waitEvent);
    return 0;
}

void CMainFrame::OnClose()
{
    if (g_bShuttingDown) return;
    g_bShuttingDown = 1;
    if (!RunPreCleanupScript()) {
        g_bShuttingDown = 0;
        return;
    }
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The open project is saved and closed first; a failed save or a
        // refused close keeps the program open with the project.
        auto* manager = dynamic_cast<CExpressDocManager*>(app->m_pDocManager);
        if ((manager && !manager->CanCloseProjects()) || !app->SaveAllModified()) {
            g_bShuttingDown = 0;
            return;
        }
    }
    StopAllCommands();
    RunCleanupScript();
    g_bStartupComplete = 0;
    const HWND self = m_hWnd;
    CMDIFrameWnd::OnClose();  // the frame is deleted with its window
    if (::IsWindow(self)) g_bShuttingDown = 0;  // something kept the window
}

void CMainFrame::OnDestroy()
{
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
    // Output after this window is gone still reaches the log.
    SetOutputSink(LogFileOutputSink());
    DiscardPostedOutputText(m_hWnd);
    // Posts still queued for this window die with it: their records are
    // freed as their receivers would have.
    MSG msg;
    while (::PeekMessage(&msg, m_hWnd, WM_APP, 0xBFFF, PM_REMOVE)) {
        if (msg.message == UM_POST_LOAD_PROJECT) free(reinterpret_cast<LPTSTR>(msg.lParam));
        else ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
    }
    CMDIFrameWnd::OnDestroy();
}
