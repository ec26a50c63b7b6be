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
#include "app/shared/CodePages.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/CSourceEdit.h"
#include "editor/seams/EditorAppHooks.h"
#include "mainframe/CManagePlaces.h"
#include "mainframe/CFullScreenHandler.h"
#include "mainframe/CMouseWheelWnd.h"
#include "mainframe/COverlayWnd.h"
#include "mainframe/CWindowsDialog.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/stringtable.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/keyboard.h"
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
    ON_WM_NCDESTROY()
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
    ON_MESSAGE(UM_POST_RUN_SCRIPT, OnReleasePosted)
    ON_MESSAGE(UM_POST_EVENT_SCRIPT_ARGS, OnReleasePosted)
    ON_MESSAGE(UM_RUN_SCRIPT_FOR_WINDOW, OnReleasePosted)
    ON_MESSAGE(UM_OPEN_DOCUMENT_AT_LINE, OnReleasePosted)
    ON_MESSAGE(UM_POST_STATUS_TEXT, OnReleasePosted)
    ON_MESSAGE(UM_RUN_SCRIPT_EVENT, OnRunScriptEvent)
    ON_MESSAGE(UM_ACTIVATE_EDITOR, OnActivateEditor)
    ON_MESSAGE(UM_GET_FIND_TARGET, OnGetFindTarget)
    ON_MESSAGE(UM_SET_CARET_POSITION_TEXT, OnSetCaretPositionText)
    ON_MESSAGE(UM_SET_DOCUMENT_STATUS_TEXT, OnSetDocumentStatusText)
    ON_MESSAGE(UM_SET_READONLY_STATE, OnSetReadOnlyState)
    ON_MESSAGE(UM_SET_ENCODING_PANE, OnSetEncodingPane)
    ON_MESSAGE(UM_LINE_END_MENU, OnLineEndMenu)
    ON_COMMAND(CMainFrame::kCmdManagePlaces, OnManagePlaces)
    ON_UPDATE_COMMAND_UI(CMainFrame::kReadOnlyIndicator, OnUpdateReadOnlyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_OVR, OnUpdateOverwriteIndicator)
    ON_COMMAND(CMainFrame::kCmdNextError, OnNextError)
    ON_COMMAND(CMainFrame::kCmdPrevError, OnPrevError)
    ON_MESSAGE(UM_OUTPUT_GO_TO_ERROR, OnOutputGoToError)
    ON_WM_GETMINMAXINFO()
    ON_COMMAND(CMainFrame::kCmdFullScreen, OnFullScreen)
    ON_UPDATE_COMMAND_UI(CMainFrame::kCmdFullScreen, OnUpdateFullScreen)
    ON_COMMAND(CMainFrame::kCmdMoreWindows, OnMoreWindows)
END_MESSAGE_MAP()

namespace {

constexpr int kOutputHeight = 160;

// Commands of the editor views that the Edit and View menus carry.
constexpr UINT kCmdPasteIndent = 347;
constexpr UINT kCmdIndent = 32840;
constexpr UINT kCmdUnindent = 32841;
constexpr UINT kCmdReformat = 32900;
constexpr UINT kCmdReindent = 32901;
constexpr UINT kCmdFindNext = 40066;
constexpr UINT kCmdFindPrevious = 40067;
constexpr UINT kCmdGoTo = 40068;
constexpr UINT kCmdSelectToDelimiter = 40160;
constexpr UINT kCmdGoToDelimiter = 40161;
constexpr UINT kCmdRefreshFolding = 40265;
constexpr UINT kCmdRemoveFolding = 40267;
constexpr UINT kCmdZoomIn = 40430;
constexpr UINT kCmdZoomOut = 40431;
constexpr UINT kCmdZoomNormal = 40626;

// The status bar's panes in order; a separator pane has the id 0.
constexpr UINT kIndicators[CMainFrame::kPaneCount] = {
    ID_SEPARATOR,       ID_SEPARATOR,     ID_SEPARATOR,     ID_SEPARATOR,
    ID_INDICATOR_CAPS,  ID_INDICATOR_NUM, ID_INDICATOR_SCRL, ID_INDICATOR_OVR,
    CMainFrame::kReadOnlyIndicator, ID_SEPARATOR,
};
// Width of each pane (-1: the width of its indicator's text), and whether
// the bar draws it itself.
struct PaneLayout {
    int width;
    bool ownerDrawn;
    LPCTSTR tip;
};
constexpr PaneLayout kPaneLayout[CMainFrame::kPaneCount] = {
    {-1, true, nullptr},
    {200, false, u"File Encoding"},
    {100, false, u"Insertion Caret Line Number and Column"},
    {40, false, u"Operating System File Type"},
    {-1, true, u"Caps Shift Lock Status"},
    {-1, true, u"Num Shift Lock Status"},
    {-1, true, u"Scroll Lock Status"},
    {-1, true, u"Overwrite/Insert Key Status"},
    {-1, true, u"File Read Only Status"},
    {30, true, u"Record Macro Status"},
};

// Whether the main window's active editor view shows the document (any
// editor view for a null document).
bool IsActiveEditorDocument(CDocument* document)
{
    auto* frame = dynamic_cast<CMainFrame*>(g_pMainFrame);
    CSourceEdit* view = frame ? frame->GetActiveSourceEdit() : nullptr;
    if (!view) return false;
    return !document || view->GetDocument() == document;
}

} // namespace

CMainFrame::CMainFrame() { m_strTitle = kAppName; }

CMainFrame::~CMainFrame()
{
    if (m_hOutputFont) ::DeleteObject(m_hOutputFont);
}

// Each shortcut a menu item shows is in the accelerator table below and
// produces that item's command, except the keys the editor view takes
// itself (Del, Tab, Shift+Tab), which do the same there.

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
                                      {MF_STRING, ID_FILE_PRINT, u"&Print...\tCtrl+P"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_APP_EXIT, u"E&xit"},
                                  }},
                                 {MF_POPUP, 0, u"&Edit",
                                  {
                                      {MF_STRING, ID_EDIT_UNDO, u"&Undo\tCtrl+Z"},
                                      {MF_STRING, ID_EDIT_REDO, u"&Redo\tCtrl+Y"},
                                      {MF_STRING, ID_EDIT_REPEAT, u"Repeat\tCtrl+R"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_EDIT_CUT, u"Cu&t\tCtrl+X"},
                                      {MF_STRING, ID_EDIT_COPY, u"&Copy\tCtrl+C"},
                                      {MF_STRING, ID_EDIT_PASTE, u"&Paste\tCtrl+V"},
                                      {MF_STRING, kCmdPasteIndent, u"Paste Indent\tShift+Ctrl+V"},
                                      {MF_POPUP, 0, u"Paste &as HTML",
                                       {
                                           {MF_STRING, 40411, u"&Document"},
                                           {MF_STRING, 40410, u"&Fragment"},
                                       }},
                                      {MF_STRING, ID_EDIT_CLEAR, u"&Delete\tDel"},
                                      {MF_STRING, ID_EDIT_SELECT_ALL, u"Select &All\tCtrl+A"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_EDIT_FIND, u"&Find...\tCtrl+F"},
                                      {MF_STRING, ID_EDIT_REPLACE, u"R&eplace...\tCtrl+H"},
                                      {MF_STRING, kCmdGoTo, u"&Go to...\tCtrl+G"},
                                      {MF_STRING, kCmdGoToDelimiter, u"G&o to Delimiter"},
                                      {MF_STRING, kCmdSelectToDelimiter, u"Se&lect to Delimiter"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, kCmdIndent, u"&Indent\tTab"},
                                      {MF_STRING, kCmdUnindent, u"U&nindent\tShift+Tab"},
                                      // Ctrl+Shift+F reformats; Reindent has its own key.
                                      {MF_STRING, kCmdReindent, u"Re&indent\tCtrl+Shift+D"},
                                      {MF_STRING, kCmdRefreshFolding, u"Refres&h Code Folding"},
                                      {MF_STRING, kCmdRemoveFolding, u"Remo&ve Code Folding"},
                                  }},
                                 {MF_POPUP, 0, u"&View",
                                  {
                                      // The texts name the keys that do each step.
                                      {MF_POPUP, 0, u"Zoom",
                                       {
                                           {MF_STRING, kCmdZoomIn, u"Zoom &In\tShift+Ctrl+'-'"},
                                           {MF_STRING, kCmdZoomOut, u"Zoom O&ut\tCtrl+'-'"},
                                           {MF_STRING, kCmdZoomNormal, u"Zoom &Normal\tShift+Ctrl+Alt+'-'"},
                                       }},
                                      {MF_STRING, ID_WINDOW_SPLIT, u"S&plit"},
                                      {MF_STRING, 40228, u"Smart &Keys..."},
                                      {MF_STRING, kCmdManagePlaces, u"Mana&ge Places..."},
                                      {MF_STRING, kCmdFullScreen, u"F&ull Screen\tShift+Alt+Enter"},
                                  }},
                                 {MF_POPUP, 0, u"&Tools",
                                  {
                                      {MF_STRING, kCmdNextError, u"&Next Error\tF4"},
                                      {MF_STRING, kCmdPrevError, u"&Previous Error\tShift+F4"},
                                  }},
                                 {MF_POPUP, 0, u"&Window",
                                  {
                                      {MF_STRING, kCmdMoreWindows, u"More Windows..."},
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
        constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
        constexpr BYTE kShiftCtrl = FVIRTKEY | FCONTROL | FSHIFT;
        RegisterAcceleratorTable(kMenuResource, {
                                                    {kCtrl, 'N', ID_FILE_NEW},
                                                    {kCtrl, 'O', ID_FILE_OPEN},
                                                    {kCtrl, 'P', ID_FILE_PRINT},
                                                    {kCtrl, 'S', ID_FILE_SAVE},
                                                    {kCtrl, 'Z', ID_EDIT_UNDO},
                                                    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
                                                    {kCtrl, 'Y', ID_EDIT_REDO},
                                                    {kCtrl, 'R', ID_EDIT_REPEAT},
                                                    {kCtrl, 'X', ID_EDIT_CUT},
                                                    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
                                                    {kCtrl, 'C', ID_EDIT_COPY},
                                                    {kCtrl, VK_INSERT, ID_EDIT_COPY},
                                                    {kCtrl, 'V', ID_EDIT_PASTE},
                                                    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
                                                    {kShiftCtrl, 'V', kCmdPasteIndent},
                                                    {kCtrl, 'A', ID_EDIT_SELECT_ALL},
                                                    {kCtrl, 'F', ID_EDIT_FIND},
                                                    {kCtrl, 'H', ID_EDIT_REPLACE},
                                                    {FVIRTKEY, VK_F3, kCmdFindNext},
                                                    {FVIRTKEY | FSHIFT, VK_F3, kCmdFindPrevious},
                                                    {kCtrl, 'G', kCmdGoTo},
                                                    {kShiftCtrl, 'F', kCmdReformat},
                                                    {kShiftCtrl, 'D', kCmdReindent},
                                                    {kShiftCtrl, VK_OEM_MINUS, kCmdZoomIn},
                                                    {kCtrl, VK_OEM_MINUS, kCmdZoomOut},
                                                    {kShiftCtrl | FALT, VK_OEM_MINUS, kCmdZoomNormal},
                                                    {FVIRTKEY, VK_F4, kCmdNextError},
                                                    {FVIRTKEY | FSHIFT, VK_F4, kCmdPrevError},
                                                    {FVIRTKEY | FSHIFT | FALT, VK_RETURN, kCmdFullScreen},
                                                });
        // The read-only indicator's text.
        static const vesk::StringTableEntry kStrings[] = {{kReadOnlyIndicator, u"READ"}};
        vesk::RegisterStringTable(kStrings, 1);
        // Prompts of the special paste commands and New Window.
        static const vesk::StringTableEntry kPasteStrings[] = {
            {kCmdPasteIndent, u"Insert Clipboard contents and auto indent\nPaste and auto indent"},
            {40405, u"Insert clipboard HTML contents\nPaste HTML"},
            {40411, u"Paste the context HTML code plus the HTML code and content copied to the clipboard from a "
                    u"browser."},
            {40410, u"Paste the HTML code and content copied to the clipboard from a browser."},
            {40316, u"Create a new view"},
        };
        vesk::RegisterStringTable(kPasteStrings, std::size(kPasteStrings));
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
    if (!m_hWndOutput || !CreateStatusBar()) return -1;
    HookOutputDoubleClick();
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Monospace", 10);
    m_hOutputFont = ::CreateFontIndirect(&lf);
    if (m_hOutputFont) ::SendMessage(m_hWndOutput, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOutputFont), FALSE);
    SetStatusPaneText(u"Ready");
    // From here on output lines of every thread come to this window.
    g_pMainFrame = this;
    g_pfnIsActiveEditorDocument = IsActiveEditorDocument;
    g_pfnEditorCreatePanMarker = [](CWnd* editor) -> CWnd* {
        auto* marker = new CMouseWheelWnd;
        if (marker->Create(editor)) return marker;
        delete marker;
        return nullptr;
    };
    g_pfnEditorCreateOverlay = [](CWnd* editor) -> CWnd* {
        auto* overlay = new COverlayWnd;
        if (overlay->Create(editor)) return overlay;
        delete overlay;
        return nullptr;
    };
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
    if (m_wndStatusBar.m_hWnd) {
        const int height = m_wndStatusBar.CalcFixedLayout(TRUE, TRUE).cy;
        bottom -= height;
        ::MoveWindow(m_wndStatusBar.m_hWnd, 0, bottom, client.Width(), height, TRUE);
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
    // The receivers of these posts (named notifications, script callbacks,
    // posted script runs, file locations, status texts) join the main window
    // with their subsystems; until then the record is freed as they would
    // free it.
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

LRESULT CMainFrame::OnPostLoadProject(WPARAM wParam, LPARAM lParam)
{
    if (CTheApp* app = TheApp(); app && lParam) app->LoadProject(reinterpret_cast<LPCTSTR>(lParam));
    ReleasePostedPayload(UM_POST_LOAD_PROJECT, wParam, lParam);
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
    // The window's place as it is kept is the one before full screen.
    if (g_fullScreenHandler.IsFullScreen()) g_fullScreenHandler.Leave(this);
    StopAllCommands();
    RunCleanupScript();
    g_bStartupComplete = 0;
    // Requests still queued are not served any more: their records are freed.
    PurgePostedPayloads(m_hWnd);
    const HWND self = m_hWnd;
    CMDIFrameWnd::OnClose();  // the frame is deleted with its window
    if (::IsWindow(self)) g_bShuttingDown = 0;  // something kept the window
}

void CMainFrame::OnDestroy()
{
    if (g_pMainFrame == this) {
        g_pMainFrame = nullptr;
        g_pfnIsActiveEditorDocument = nullptr;
    }
    g_fullScreenHandler.DestroyCloseWindow();
    // Output after this window is gone still reaches the log.
    SetOutputSink(LogFileOutputSink());
    // Posts still queued for this window die with it: their records are
    // freed as their receivers would have.
    PurgePostedPayloads(m_hWnd);
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnNcDestroy()
{
    // What the child windows posted while they were torn down.
    PurgePostedPayloads(m_hWnd);
    CMDIFrameWnd::OnNcDestroy();
}

// --- Status bar ----------------------------------------------------------------------

BOOL CMainFrame::CreateStatusBar()
{
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) return FALSE;
    // Only the read-only indicator's text may be missing here (another
    // program's string table); its pane stays, without text.
    m_wndStatusBar.SetIndicators(kIndicators, kPaneCount);
    if (m_wndStatusBar.GetCount() != kPaneCount) return FALSE;
    for (int i = 0; i < kPaneCount; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        m_wndStatusBar.GetPaneInfo(i, id, style, width);
        if (kPaneLayout[i].ownerDrawn) style |= SBPS_OWNERDRAW;
        if (kPaneLayout[i].width >= 0) width = kPaneLayout[i].width;
        if (i == kPaneRecord) m_wndStatusBar.SetPaneText(i, u"REC");
        m_wndStatusBar.SetPaneInfo(i, id, style, width);
        if (kPaneLayout[i].tip)
            m_wndStatusBar.SendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(i),
                                       reinterpret_cast<LPARAM>(kPaneLayout[i].tip));
    }
    EnableRecordPane(FALSE);
    UpdateOverwritePane();
    m_wndStatusBar.UpdateWindow();
    return TRUE;
}

void CMainFrame::SetStatusPaneText(LPCTSTR text)
{
    if (!m_wndStatusBar.m_hWnd) return;
    CString shown = text ? text : u"";
    const int end = shown.FindOneOf(u"\r\n");
    if (end >= 0) shown = shown.Left(end);
    m_wndStatusBar.SetPaneText(kPaneMessage, shown);
}

namespace {

void EnablePane(CStatusBar& bar, int pane, bool on)
{
    UINT style = bar.GetPaneStyle(pane) & ~SBPS_DISABLED;
    if (!on) style |= SBPS_DISABLED;
    bar.SetPaneStyle(pane, style);
}

} // namespace

void CMainFrame::UpdateOverwritePane()
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneOverwrite, g_bOverwriteMode != 0);
}

void CMainFrame::EnableRecordPane(BOOL on)
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneRecord, on != FALSE);
}

void CMainFrame::OnUpdateOverwriteIndicator(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bOverwriteMode != 0); }

void CMainFrame::OnUpdateReadOnlyIndicator(CCmdUI* pCmdUI)
{
    CSourceEdit* view = GetActiveSourceEdit();
    auto* doc = view ? dynamic_cast<CSourceDoc*>(view->GetDocument()) : nullptr;
    pCmdUI->Enable(doc && doc->IsReadOnly());
}

CSourceEdit* CMainFrame::GetActiveSourceEdit() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? dynamic_cast<CSourceEdit*>(child->GetActiveView()) : nullptr;
}

LRESULT CMainFrame::OnGetFindTarget(WPARAM, LPARAM)
{
    // The output area is no editor yet: find acts on the active child's view.
    return reinterpret_cast<LRESULT>(static_cast<CWnd*>(GetActiveSourceEdit()));
}

LRESULT CMainFrame::OnSetCaretPositionText(WPARAM wParam, LPARAM lParam)
{
    const int column = static_cast<int>(wParam), line = static_cast<int>(lParam);
    CString text;
    if (column != 0 || line != 0) text.Format(u"Ln %i, Col %i", line, column);
    m_wndStatusBar.SetPaneText(kPaneCaret, text);
    return 0;
}

LRESULT CMainFrame::OnSetDocumentStatusText(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown || !m_wndStatusBar.m_hWnd) return 0;
    m_wndStatusBar.SetPaneText(kPaneLineEnd, reinterpret_cast<LPCTSTR>(lParam));
    UINT style = m_wndStatusBar.GetPaneStyle(kPaneLineEnd) & ~SBPS_EMPHASIS;
    if (wParam) style |= SBPS_EMPHASIS;
    m_wndStatusBar.SetPaneStyle(kPaneLineEnd, style);
    return 0;
}

LRESULT CMainFrame::OnSetReadOnlyState(WPARAM wParam, LPARAM lParam)
{
    // The document has recorded its new state before it tells this window.
    CSourceEdit* view = GetActiveSourceEdit();
    if (!view || !lParam || view->GetDocument() != reinterpret_cast<CDocument*>(lParam)) return 0;
    EnablePane(m_wndStatusBar, kPaneReadOnly, wParam != 0);
    m_wndStatusBar.UpdateWindow();
    return 0;
}

LRESULT CMainFrame::OnSetEncodingPane(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown || !m_wndStatusBar.m_hWnd) return 0;
    if (lParam) m_wndStatusBar.SetPaneText(kPaneEncoding, reinterpret_cast<LPCTSTR>(lParam));
    const int codePage = static_cast<int>(wParam);
    if (codePage < 0) {
        m_wndStatusBar.SetPaneText(kPaneEncoding, u"");
        return 0;
    }
    CString name;
    if (!LookupCodePageName(codePage, name)) GetCodePageName(codePage, name);
    // A bare number is no name: the pane keeps what it shows.
    CString number;
    number.Format(u"%d", codePage);
    if (!name.IsEmpty() && name != number) m_wndStatusBar.SetPaneText(kPaneEncoding, name);
    return 0;
}

bool CMainFrame::OnPaneButton(int pane, POINT screen)
{
    CRect rect;
    m_wndStatusBar.GetItemRect(pane, &rect);
    if (rect.IsRectEmpty()) return false;
    m_wndStatusBar.ClientToScreen(&rect);
    return screen.x >= rect.right - kPaneButtonWidth && screen.x < rect.right && screen.y >= rect.top &&
           screen.y < rect.bottom;
}

LRESULT CMainFrame::OnLineEndMenu(WPARAM wParam, LPARAM lParam)
{
    if (!m_wndStatusBar.m_hWnd) return 0;
    const POINT pt{static_cast<short>(LOWORD(wParam)), static_cast<short>(LOWORD(lParam))};
    // A document whose line ends are fixed offers no choice.
    if (m_wndStatusBar.GetPaneStyle(kPaneLineEnd) & SBPS_EMPHASIS) return 0;
    if (!OnPaneButton(kPaneLineEnd, pt)) return 0;
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return 0;
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_WINDOWS, u"Windows (cr/nl)");
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_MAC, u"Mac (cr)");
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_UNIX, u"UNIX (nl)");
    // The choice comes back as WM_COMMAND and is routed like a menu command
    // to the active document.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
    return 0;
}

// --- Output area commands ---------------------------------------------------------------

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (!pHandlerInfo && OnOutputCmdMsg(nID, nCode, pExtra)) return TRUE;
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnOutputCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The clipboard keys are the frame's accelerators: while the output area
    // has the focus they act on it, never on the document behind it.
    if (!m_hWndOutput || ::GetFocus() != m_hWndOutput) return FALSE;
    switch (nID) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_REPEAT:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL:
    case kCmdPasteIndent: break;
    default: return FALSE;
    }
    DWORD start = 0, end = 0;
    ::SendMessage(m_hWndOutput, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // The output is read-only: it can only be copied and selected.
        const bool enabled = nID == ID_EDIT_SELECT_ALL || (nID == ID_EDIT_COPY && start != end);
        static_cast<CCmdUI*>(pExtra)->Enable(enabled);
        return TRUE;
    }
    if (nCode != CN_COMMAND) return FALSE;
    if (nID == ID_EDIT_COPY) ::SendMessage(m_hWndOutput, WM_COPY, 0, 0);
    else if (nID == ID_EDIT_SELECT_ALL) ::SendMessage(m_hWndOutput, EM_SETSEL, 0, -1);
    return TRUE;
}

void CMainFrame::OnManagePlaces()
{
    CManagePlaces dialog(this);
    dialog.DoModal();
}

// --- Full screen and the window list --------------------------------------------------

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CMDIFrameWnd::OnGetMinMaxInfo(info);
    // In full screen the frame stands past the screen on every side.
    if (m_bEnteringFullScreen || g_fullScreenHandler.IsFullScreen()) {
        const SIZE size = CFullScreenHandler::GetMaxTrackSize();
        info->ptMaxSize = POINT{size.cx, size.cy};
        info->ptMaxTrackSize = POINT{size.cx, size.cy};
    }
}

void CMainFrame::OnFullScreen()
{
    if (!g_fullScreenHandler.IsFullScreen()) {
        m_bEnteringFullScreen = TRUE;
        g_fullScreenHandler.Enter(this, CFullScreenHandler::ReadOptions());
        m_bEnteringFullScreen = FALSE;
    } else {
        g_fullScreenHandler.Leave(this);
    }
    if (CMDIChildWnd* child = MDIGetActive())
        if (CView* view = child->GetActiveView()) view->SetFocus();
}

void CMainFrame::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    const bool on = g_fullScreenHandler.IsFullScreen();
    pCmdUI->Enable(on || MDIGetActive() != nullptr);
    pCmdUI->SetCheck(on ? 1 : 0);
}

void CMainFrame::OnMoreWindows()
{
    CWindowsDialog dialog(this);
    dialog.DoModal();
}
