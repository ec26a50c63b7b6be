#include "mainframe/frames/CPadFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/view/EditorMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "mainframe/dialogs/CWindowsDialog.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

IMPLEMENT_DYNCREATE(CPadFrame, COXMDIChildWndSizeDock)

BEGIN_MESSAGE_MAP(CPadFrame, COXMDIChildWndSizeDock)
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
    ON_WM_SIZE()
    ON_MESSAGE(UM_FRAME_GET_TAB_TEXT, OnGetTabText)
    ON_MESSAGE(UM_FRAME_TITLE_CHANGED, OnTitleChanged)
    ON_MESSAGE(UM_EDITOR_IS_MODIFIED, OnIsModified)
    ON_MESSAGE(UM_CREATE_SCRIPT_TOOLBAR, OnCreateScriptToolbar)
    ON_MESSAGE(WM_MDIREFRESHMENU, OnRefreshMenu)
    ON_MESSAGE(UM_PADFRAME_TAB_SELECTED, OnNoPages)
    ON_MESSAGE(UM_PADFRAME_SAVE_TABS, OnNoPages)
    ON_MESSAGE(UM_PADFRAME_GET_FIRST_VIEW, OnNoPages)
    ON_MESSAGE(UM_PADFRAME_UNDOCK, OnUndock)
END_MESSAGE_MAP()

namespace {

// A dynamic splitter with scroll bars, visible.
constexpr DWORD kSplitterStyle = 0x50300001;
// A hidden top bar with tool tips, fly-by help and a dynamic size.
constexpr DWORD kScriptBarStyle = 0x40002834;

// The document a caption or title names: a source page's linked document
// stands for it.
CDocument* CaptionDocument(CView* view)
{
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (auto* editor = dynamic_cast<CEditorsDoc*>(doc); editor && editor->m_pLinkedDocument &&
                                                        editor->m_pLinkedDocument != editor)
        return editor->m_pLinkedDocument;
    return doc;
}

CString DocumentAlias(CDocument* doc)
{
    auto* editor = dynamic_cast<CEditorsDoc*>(doc);
    return editor ? editor->m_strAlias : CString();
}

COXTabClientWnd* WindowTabs(CWnd* child)
{
    HWND client = child && child->m_hWnd ? ::GetParent(child->m_hWnd) : nullptr;
    auto* tabs = client ? dynamic_cast<COXTabClientWnd*>(CWnd::FromHandlePermanent(client)) : nullptr;
    return tabs && tabs->IsAttached() ? tabs : nullptr;
}

} // namespace

CPadFrame::CPadFrame() = default;
CPadFrame::~CPadFrame() = default;

BOOL CPadFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!COXMDIChildWndSizeDock::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    auto* tpl = pContext ? dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr;
    if (HICON icon = tpl ? tpl->GetTypeIcon() : nullptr)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

BOOL CPadFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // A frame made without a view class (by run-time class alone) has no splitter.
    if (!pContext || !pContext->m_pNewViewClass) return COXMDIChildWndSizeDock::OnCreateClient(lpcs, pContext);
    return m_wndSplitter.Create(this, 2, 2, CSize(25, 25), pContext, kSplitterStyle, AFX_IDW_PANE_FIRST);
}

void CPadFrame::ActivateFrame(int nCmdShow)
{
    COXMDIChildWndSizeDock::ActivateFrame(nCmdShow == -1 ? g_childShowCmd : nCmdShow);
}

// --- Captions and titles ---------------------------------------------------------------

const CString& CPadFrame::BuildTabCaption()
{
    m_strTabCaption.Empty();
    CView* view = GetActiveView();
    if (!view) return m_strTabCaption;
    CDocument* doc = CaptionDocument(view);
    ChildCaptionParts parts;
    if (doc) {
        parts.title = doc->GetTitle();
        parts.path = doc->GetPathName();
        parts.alias = DocumentAlias(doc);
    }
    parts.windowNumber = CWindowsDialog::CountViewFrameIndex(view);
    parts.modified = IsAnyPageModified() != FALSE;
    parts.includeFileType = g_bIncludeFileTypesInShortTitles != 0;
    parts.abbreviationLength = g_mdiTabAbbreviationLength;
    m_strTabCaption = PadFrameCaption(parts);
    return m_strTabCaption;
}

void CPadFrame::SetFrameTitle(LPCTSTR text)
{
    CString current;
    GetWindowText(current);
    if (current != text) SetWindowText(text);
    BuildTabCaption();
    if (g_bShuttingDown) return;
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->UpdateTabTitle(this, m_strTabCaption);
}

void CPadFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main window names the active document and keeps the window tabs.
    if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !m_hWnd || !IsWindowVisible() || m_bClosing) return;
    if (!bAddToTitle) return;
    CView* view = GetActiveView();
    CDocument* doc = CaptionDocument(view);
    if (!view || !doc) return;
    CString title;
    if (IsIconic()) {
        title = BuildTabCaption();
    } else {
        title = doc->GetTitle();
        if (title.Right(1) == u"*") title = title.Left(title.GetLength() - 1);
        title += DocumentAlias(doc);
        if (const int number = CWindowsDialog::CountViewFrameIndex(view); number > 1) {
            CString n;
            n.Format(u"(%i)", number);
            title += n;
        }
        if (doc->IsModified()) title += u"*";
    }
    SetFrameTitle(title);
    if (m_bDocked && m_wndViewBar.m_hWnd) m_wndViewBar.SetWindowText(title);
}

LRESULT CPadFrame::OnGetTabText(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(&BuildTabCaption());
}

LRESULT CPadFrame::OnTitleChanged(WPARAM, LPARAM lParam)
{
    SetFrameTitle(lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"");
    return reinterpret_cast<LRESULT>(&m_strTabCaption);
}

BOOL CPadFrame::IsAnyPageModified()
{
    CView* view = GetActiveView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    return doc && doc->IsModified() ? TRUE : FALSE;
}

LRESULT CPadFrame::OnIsModified(WPARAM, LPARAM) { return IsAnyPageModified(); }

LRESULT CPadFrame::OnRefreshMenu(WPARAM, LPARAM) { return 0; }

// The frame shows one view and no pages: the page requests have nothing to do.
LRESULT CPadFrame::OnNoPages(WPARAM, LPARAM) { return 0; }

LRESULT CPadFrame::OnUndock(WPARAM, LPARAM)
{
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->RemoveTab(this);
    // Closed by the main window's own request: no second request.
    m_nClosePosted = kCloseAnswering;
    const HWND self = m_hWnd;
    COXMDIChildWndSizeDock::OnClose();
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_nClosePosted = kCloseIdle;
    return 0;
}

// --- Show state ---------------------------------------------------------------------

void CPadFrame::OnSize(UINT nType, int cx, int cy)
{
    COXMDIChildWndSizeDock::OnSize(nType, cx, cy);
    if (!m_hWnd || !IsWindowVisible()) return;
    OnUpdateFrameTitle(TRUE);
    if (nType != SIZE_MINIMIZED) RecalcLayout(FALSE);
    if (nType == SIZE_RESTORED) g_childShowCmd = SW_SHOWNORMAL;
    else if (nType == SIZE_MAXIMIZED) g_childShowCmd = SW_SHOWMAXIMIZED;
}

void CPadFrame::LoadShowCmd()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    g_childShowCmd = static_cast<int>(app->GetProfileInt(u"Settings", u"ShowCmd", g_childShowCmd));
    g_savedChildShowCmd = g_childShowCmd;
}

void CPadFrame::SaveShowCmd()
{
    CWinApp* app = AfxGetApp();
    if (!app || g_childShowCmd == g_savedChildShowCmd) return;
    app->WriteProfileInt(u"Settings", u"ShowCmd", g_childShowCmd);
    g_savedChildShowCmd = g_childShowCmd;
}

// --- Closing ------------------------------------------------------------------------

void CPadFrame::OnClose()
{
    if (m_nClosePosted == kCloseAnswering) {
        // The main window itself closes the frame while it answers.
        COXMDIChildWndSizeDock::OnClose();
        return;
    }
    // A second click while the request waits would ask twice.
    if (m_nClosePosted == kClosePosted) return;
    CView* view = GetActiveView();
    const LPARAM request = reinterpret_cast<LPARAM>(view);
    if (m_bCloseBoxClicked) {
        // The close box's request runs after the click, once.
        m_nClosePosted = kClosePosted;
        if (!PostToMainFrame(UM_CLOSE_VIEW, 0x10001, request)) m_nClosePosted = kCloseIdle;
        return;
    }
    // A close that program code sends (the window list, scripts) is answered
    // before the sender goes on, so that it sees whether the frame went.
    m_nClosePosted = kClosePosted;
    const HWND self = m_hWnd;
    SendToMainFrame(UM_CLOSE_VIEW, 0x10001, request);
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_nClosePosted = kCloseIdle;
}

void CPadFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The close box closes the frame the frame's own way.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        const HWND self = m_hWnd;
        m_bCloseBoxClicked = TRUE;
        SendMessage(WM_CLOSE);
        if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_bCloseBoxClicked = FALSE;
        return;
    }
    COXMDIChildWndSizeDock::OnSysCommand(nID, lParam);
}

CPadFrame::CloseAnswer::CloseAnswer(CWnd* frame)
{
    if (auto* pad = dynamic_cast<CPadFrame*>(frame); pad && pad->m_hWnd) {
        m_hFrame = pad->m_hWnd;
        pad->m_nClosePosted = kCloseAnswering;
    }
}

CPadFrame::CloseAnswer::~CloseAnswer()
{
    // Still there: the close was refused (or cancelled), so the close box
    // must work again.
    if (!m_hFrame || !::IsWindow(m_hFrame)) return;
    if (auto* pad = dynamic_cast<CPadFrame*>(CWnd::FromHandlePermanent(m_hFrame))) pad->m_nClosePosted = kCloseIdle;
}

// --- Script toolbars ----------------------------------------------------------------

LRESULT CPadFrame::OnCreateScriptToolbar(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptToolBarRequest*>(lParam);
    // Every request takes an id, also one that makes no bar.
    const UINT id = static_cast<UINT>(m_nNextToolbarId++);
    if (!request || request->placement != 1) return 0;
    auto* bar = new COXCoolToolBar;
    if (!bar->Create(this, kScriptBarStyle, id)) {
        delete bar;
        return 0;
    }
    bar->m_bAutoDelete = TRUE;
    if (request->resourceId) bar->LoadToolBar(request->resourceId);
    bar->ModifyStyle(0, TBSTYLE_FLAT);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(bar);
    return reinterpret_cast<LRESULT>(bar);
}

void RegisterPadFrameClass() { RegisterEditorTemplateClass(RUNTIME_CLASS(CPadFrame)); }
