/*
 * Runs an MDI child frame around a single view: its menu and icon, its window text, the text of
 * its window tab and what follows from its activation. Title updates go through SetFrameTitle,
 * which writes the window text, rebuilds m_strTabCaption and hands it to the tab control found
 * through the frame's parent window. OnSize records the visible frame's state in the shared
 * g_childShowCmd, and ActivateFrame reads it back. Activation, deactivation and focus change
 * nothing in the main window directly; they post requests to it.
 */
#include "mainframe/frames/CLayoutFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/dialogs/CWindowsDialog.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"

IMPLEMENT_DYNCREATE(CLayoutFrame, COXMDIChildWndSizeDock)

BEGIN_MESSAGE_MAP(CLayoutFrame, COXMDIChildWndSizeDock)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_MDIACTIVATE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(UM_FRAME_GET_TAB_TEXT, OnGetTabText)
    ON_MESSAGE(UM_FRAME_TITLE_CHANGED, OnTitleChanged)
    ON_MESSAGE(WM_MDIREFRESHMENU, OnRefreshMenu)
END_MESSAGE_MAP()

namespace {

COXTabClientWnd* WindowTabs(CWnd* child)
{
    // The parent of an MDI child is the MDI client window. FromHandlePermanent finds only an
    // object already attached to that handle, so a plain client gives null, and callers must test
    // for it.
    HWND client = child && child->m_hWnd ? ::GetParent(child->m_hWnd) : nullptr;
    auto* tabs = client ? dynamic_cast<COXTabClientWnd*>(CWnd::FromHandlePermanent(client)) : nullptr;
    return tabs && tabs->IsAttached() ? tabs : nullptr;
}

// The type's activation script: its handler folder's "onActivate.script".
CString ActivationScript(CDocument* doc)
{
    auto* type = doc ? dynamic_cast<CEditorMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    if (!type || type->m_strHandlerFolder.IsEmpty()) return CString();
    return type->m_strHandlerFolder + u"/onActivate.script";
}

} // namespace

CLayoutFrame::~CLayoutFrame() = default;

BOOL CLayoutFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The type's menu is made first: the frame takes it as its shared menu.
    auto* tpl = pContext ? dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr;
    if (tpl) tpl->LoadTypeMenu();
    if (!COXMDIChildWndSizeDock::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // Sent after the base call because WM_SETICON needs the created window.
    if (HICON icon = tpl ? tpl->GetTypeIcon() : nullptr)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

void CLayoutFrame::ActivateFrame(int nCmdShow)
{
    // -1 asks for no particular state, so the shared one applies: once a visible child was
    // maximized, the next frame activated with -1 comes up maximized too.
    COXMDIChildWndSizeDock::ActivateFrame(nCmdShow == -1 ? g_childShowCmd : nCmdShow);
}

// --- Captions and titles ---------------------------------------------------------------

const CString& CLayoutFrame::BuildTabCaption(LPCTSTR given)
{
    // Emptied first, so that a frame without a view or document gives an empty caption. The
    // returned reference is to the member, which the next call overwrites.
    m_strTabCaption.Empty();
    CView* view = GetActiveView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return m_strTabCaption;
    ChildCaptionParts parts;
    parts.title = doc->GetTitle();
    parts.given = given ? given : u"";
    parts.windowNumber = CWindowsDialog::CountViewFrameIndex(view);
    parts.modified = doc->IsModified() != FALSE;
    parts.includeFileType = g_bIncludeFileTypesInShortTitles != 0;
    parts.abbreviationLength = g_mdiTabAbbreviationLength;
    m_strTabCaption = LayoutFrameCaption(parts);
    return m_strTabCaption;
}

void CLayoutFrame::SetFrameTitle(LPCTSTR text)
{
    CString current;
    GetWindowText(current);
    // An equal text is not set again, but the tab caption is rebuilt in any case: it also depends
    // on the settings and the modified flag.
    if (current != text) SetWindowText(text);
    BuildTabCaption(text);
    if (g_bShuttingDown) return;
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->UpdateTabTitle(this, m_strTabCaption);
}

void CLayoutFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main window is told before the checks below, so a hidden or closing child does not hold
    // up its title.
    if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !m_hWnd || !IsWindowVisible() || m_bClosing || !bAddToTitle) return;
    CView* view = GetActiveView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return;
    CString title = doc->GetTitle();
    // A "*" already in the document's title is taken off, since the number goes before it:
    // "a.txt*" in a modified document's second frame becomes "a.txt(2)*".
    if (title.Right(1) == u"*") title = title.Left(title.GetLength() - 1);
    if (IsIconic()) {
        title = BuildTabCaption(u"");
    } else {
        if (const int number = CWindowsDialog::CountViewFrameIndex(view); number > 1) {
            CString n;
            n.Format(u"(%i)", number);
            title += n;
        }
        if (doc->IsModified()) title += u"*";
    }
    SetFrameTitle(title);
}

// Gives the address of the member, not a copy; the text behind it changes with the next rebuild.
LRESULT CLayoutFrame::OnGetTabText(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(&BuildTabCaption(u"")); }

LRESULT CLayoutFrame::OnTitleChanged(WPARAM, LPARAM lParam)
{
    SetFrameTitle(lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"");
    return reinterpret_cast<LRESULT>(&m_strTabCaption);
}

LRESULT CLayoutFrame::OnRefreshMenu(WPARAM, LPARAM) { return 0; }

// --- Size, focus, activation -----------------------------------------------------------

void CLayoutFrame::OnSize(UINT nType, int cx, int cy)
{
    COXMDIChildWndSizeDock::OnSize(nType, cx, cy);
    // A minimized frame has no client area to lay out.
    if (nType != SIZE_MINIMIZED) RecalcLayout(FALSE);
    if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
    // Sizes that arrive while the frame is hidden, as during creation, must not overwrite the
    // shared state. Minimizing is not recorded either, so later frames do not open as icons.
    if (!m_hWnd || !IsWindowVisible()) return;
    if (nType == SIZE_RESTORED) g_childShowCmd = SW_SHOWNORMAL;
    else if (nType == SIZE_MAXIMIZED) g_childShowCmd = SW_SHOWMAXIMIZED;
}

void CLayoutFrame::OnDestroy()
{
    // Done before the base call, while the window still has the parent through which WindowTabs
    // finds the control.
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->RemoveTab(this);
    COXMDIChildWndSizeDock::OnDestroy();
}

void CLayoutFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    COXMDIChildWndSizeDock::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    CView* view = GetActiveView();
    // The type's script hears of the activation and of the deactivation alike.
    const CString script = ActivationScript(view ? view->GetDocument() : nullptr);
    if (script.IsEmpty() || script.GetLength() >= MAX_PATH) return;
    // A type without the script is not asked to run it at every activation.
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) return;
    // The post returns before the message is handled, so both strings are made on the heap and
    // outlive this call; they are not freed here.
    PostToMainFrame(UM_POST_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(new CString(script)),
                    reinterpret_cast<LPARAM>(new CString()));
}

void CLayoutFrame::OnSetFocus(CWnd* pOldWnd)
{
    COXMDIChildWndSizeDock::OnSetFocus(pOldWnd);
    // The window tab follows the focus. A frame whose tab is in front already
    // asks nothing, so that the tab's own activation does not post again.
    if (!SendToMainFrame(UM_IS_ACTIVE_WINDOW_TAB, 0, reinterpret_cast<LPARAM>(this)))
        PostToMainFrame(UM_UPDATE_WINDOW_TAB, reinterpret_cast<WPARAM>(this), 0);
}

void RegisterLayoutFrameClass() { RegisterEditorTemplateClass(RUNTIME_CLASS(CLayoutFrame)); }
