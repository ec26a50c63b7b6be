// The private messages for the output, workspace and information panels,
// the workspace panel's tabs and the window tabs.
#include "mainframe/CMainFrame.h"

#include "scriptobjects/ui/CXWindow.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WindowTabHold.h"
#include "app/shell/AppSettings.h"
#include "browser/help/CInfoTab.h"
#include "browser/help/TreeItemPaths.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"
#include "projects/WorkspaceTabInfo.h"
#include "projects/views/CProjectView.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/ui/CInfoPanel.h"

namespace {

constexpr UINT kCmdTabMoveFirst = 40342;
constexpr UINT kCmdTabMoveLast = 40343;
constexpr UINT kCmdTabMoveNext = 40344;
constexpr UINT kCmdTabMovePrevious = 40345;
constexpr UINT kCmdTabSort = 40346;

LPCTSTR Text(WPARAM value) { return reinterpret_cast<LPCTSTR>(value); }

// The tab name of a tab path: the text before its first "/".
CString TabNameOf(LPCTSTR path)
{
    CString name = path ? path : u"";
    const int slash = name.Find(u'/');
    return slash >= 0 ? name.Left(slash) : name;
}

// Window tabs
// The number of window tabs; none while the tab client is detached.
int TabCount(const COXTabClientWnd& tabs) { return tabs.IsAttached() ? tabs.m_workspace.GetEntryCount() : 0; }

// The MDI child frame of a window tab, or null.
CMDIChildWnd* TabFrame(const COXTabClientWnd& tabs, int index)
{
    if (index < 0 || index >= TabCount(tabs)) return nullptr;
    return dynamic_cast<CMDIChildWnd*>(tabs.GetTabWindow(index));
}

// The document of the active view of a tab's MDI child frame, or null.
CDocument* TabDocument(const COXTabClientWnd& tabs, int index)
{
    CMDIChildWnd* frame = TabFrame(tabs, index);
    CView* view = frame && ::IsWindow(frame->m_hWnd) ? frame->GetActiveView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

// Whether the window tabs stand in more than one row (a change of the
// space left for them may change their rows).
bool SeveralTabRows(COXTabClientWnd& tabs)
{
    return tabs.IsAttached() && ::IsWindow(tabs.m_workspace.m_hWnd) && (tabs.m_workspace.GetStyle() & TCS_MULTILINE) &&
           tabs.m_workspace.GetRowCount() > 1;
}

// Ids of the information panels' bars: each key keeps the id it was given
// first, from the first id above the program's fixed bars on.
UINT InfoPanelBarId(const CString& key)
{
    static CMapStringToPtr ids;
    static UINT next = 59425;
    void* id = nullptr;
    if (ids.Lookup(key, id)) return static_cast<UINT>(reinterpret_cast<UINT_PTR>(id));
    const UINT fresh = next++;
    ids.SetAt(key, reinterpret_cast<void*>(static_cast<UINT_PTR>(fresh)));
    return fresh;
}

// Whether a pointer a sender passed names a child frame of the MDI client
// whose window exists; the pointer itself is only compared.
bool IsLiveChildFrame(HWND mdiClient, const CWnd* frame)
{
    if (!frame || !mdiClient) return false;
    for (HWND child = ::GetWindow(mdiClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (CWnd::FromHandlePermanent(child) == frame) return true;
    return false;
}

} // namespace

// --- Workspace panel --------------------------------------------------------------------

void CMainFrame::ShowWorkspacePanel(BOOL show)
{
    if (!::IsWindow(m_wndProjectPanel.m_hWnd) || !show == !IsProjectPanelVisible()) return;
    ::LockWindowUpdate(m_hWnd);
    if (show) {
        // A panel left too small to use comes back at a third of the window.
        CRect panel, client;
        m_wndProjectPanel.GetClientRect(&panel);
        GetClientRect(&client);
        if (panel.Width() < 30 || panel.Height() < 50) {
            const CSize size(client.Width() / 3, client.Height() / 3);
            CWnd* target = m_wndProjectPanel.IsFloating() ? static_cast<CWnd*>(m_wndProjectPanel.GetParentFrame())
                                                          : static_cast<CWnd*>(&m_wndProjectPanel);
            if (target)
                target->SetWindowPos(nullptr, 0, 0, size.cx, size.cy,
                                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            m_wndProjectPanel.m_sizeDocked = size;
        }
    }
    ShowControlBar(&m_wndProjectPanel, show, FALSE);
    g_bShowProjectPanel = show ? 1 : 0;
    ::LockWindowUpdate(nullptr);
    if (SeveralTabRows(m_wndTabClient)) m_wndTabClient.m_workspace.UpdateContents();
}

LRESULT CMainFrame::OnShowWorkspacePanel(WPARAM, LPARAM lParam)
{
    if (!::IsWindow(m_wndProjectPanel.m_hWnd)) return 0;
    const BOOL show = lParam != 0;
    if (show != IsProjectPanelVisible()) {
        ShowWorkspacePanel(show);
        PumpPendingMessages(FALSE);
    }
    return 1;
}

LRESULT CMainFrame::OnActivateWorkspaceTab(WPARAM wParam, LPARAM lParam)
{
    if (!::IsWindow(m_wndProjectPanel.m_hWnd)) return 0;
    int index = static_cast<int>(lParam);
    if (LPCTSTR path = Text(wParam)) {
        index = m_wndProjectPanel.FindTab(TabNameOf(path));
        if (index < 0 || TabNameOf(path).CompareNoCase(u"Info") == 0) {
            // Not a tree tab: the panel knows the rest (the information tab
            // and its pages).
            const bool shown = m_wndProjectPanel.ShowTabPath(path);
            return index >= 0 && shown ? 1 : 0;
        }
    }
    if (index >= 0) m_wndProjectPanel.SelectTab(index);
    m_wndProjectPanel.FocusActiveTab();
    return 1;
}

LRESULT CMainFrame::OnAddWorkspaceTab(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const WorkspaceTabInfo*>(lParam);
    // 0 would read as the index of a new first tab: a refused request is -1.
    if (!::IsWindow(m_wndProjectPanel.m_hWnd) || !info) return -1;
    const int current = m_wndProjectPanel.GetCurrentTab();
    const int index =
        m_wndProjectPanel.AddTab(info->tabType, info->name, info->url, info->path, info->image, info->option);
    // Adding never switches tabs.
    if (index >= 0 && current >= 0) m_wndProjectPanel.SelectTab(current);
    return index;
}

LRESULT CMainFrame::OnUpdateWorkspaceTab(WPARAM wParam, LPARAM lParam)
{
    if (!::IsWindow(m_wndProjectPanel.m_hWnd)) return 0;
    const int index = wParam ? m_wndProjectPanel.FindTab(TabNameOf(Text(wParam))) : static_cast<int>(lParam);
    if (index < 0) return 0;
    m_wndProjectPanel.RefreshTab(index);
    return 1;
}

LRESULT CMainFrame::OnGetWorkspaceTab(WPARAM, LPARAM lParam)
{
    if (!::IsWindow(m_wndProjectPanel.m_hWnd)) return -1;
    if (lParam) return reinterpret_cast<LRESULT>(m_wndProjectPanel.GetTabWindow(Text(lParam)));
    return m_wndProjectPanel.GetCurrentTab();
}

LRESULT CMainFrame::OnCloseWorkspaceTab(WPARAM wParam, LPARAM lParam)
{
    const bool panel = ::IsWindow(m_wndProjectPanel.m_hWnd);
    if (wParam) {
        // By name: 0 when a tab was removed, 1 when none has the name.
        if (!panel) return 0;
        const int index = m_wndProjectPanel.FindTab(TabNameOf(Text(wParam)));
        if (index < 0) return 1;
        m_wndProjectPanel.RemoveTab(index);
        return 0;
    }
    if (!panel) return 0;
    if (static_cast<int>(lParam) >= 0) m_wndProjectPanel.RemoveTab(static_cast<int>(lParam));
    return 1;
}

LRESULT CMainFrame::OnWorkspaceTabVisible(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || !::IsWindow(m_wndProjectPanel.m_hWnd)) return -1;
    const int index = m_wndProjectPanel.FindTab(TabNameOf(Text(wParam)));
    if (index < 0) return -1;
    if (static_cast<int>(lParam) == -1) return m_wndProjectPanel.GetTabShown(index) ? 1 : 0;
    m_wndProjectPanel.SetTabShown(index, static_cast<int>(lParam) == 1);
    return -1;
}

LRESULT CMainFrame::OnAddWatchedPath(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || !lParam || !::IsWindow(m_wndProjectPanel.m_hWnd)) return 0;
    const int index = m_wndProjectPanel.FindTab(TabNameOf(Text(wParam)));
    if (index >= 0) m_wndProjectPanel.AddTabDirectory(index, Text(lParam));
    return 0;
}

LRESULT CMainFrame::OnRemoveWatchedPath(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || !lParam || !::IsWindow(m_wndProjectPanel.m_hWnd)) return 0;
    const int index = m_wndProjectPanel.FindTab(TabNameOf(Text(wParam)));
    if (index >= 0) m_wndProjectPanel.RemoveTabDirectory(index, Text(lParam));
    return 0;
}

// The items of a tab's tree are selected, expanded and collapsed by the
// tab's project view, along a path of labels ("Root/folder/file").
namespace {

CWnd* TabWindow(CProjectPanel& panel, WPARAM tab)
{
    if (!tab || !::IsWindow(panel.m_hWnd)) return nullptr;
    CWnd* window = panel.GetTabWindow(Text(tab));
    // The information tab's trees are its Contents and Documents views'.
    if (auto* info = dynamic_cast<CInfoTab*>(window)) {
        const CString path = Text(tab);
        const int slash = path.Find(u'/');
        window = info->GetPageTree(slash >= 0 ? static_cast<LPCTSTR>(path.Mid(slash + 1)) : u"");
    }
    return window;
}

} // namespace

LRESULT CMainFrame::OnSelectWorkspaceItem(WPARAM wParam, LPARAM lParam)
{
    CWnd* window = TabWindow(m_wndProjectPanel, wParam);
    if (!lParam) return 0;
    if (auto* view = dynamic_cast<CProjectView*>(window)) return view->SelectPath(Text(lParam)) ? 1 : 0;
    auto* tree = dynamic_cast<CTreeCtrl*>(window);
    return tree && SelectTreeItemByPath(*tree, Text(lParam)) ? 1 : 0;
}

LRESULT CMainFrame::OnOpenWorkspaceItem(WPARAM wParam, LPARAM lParam)
{
    CWnd* window = TabWindow(m_wndProjectPanel, wParam);
    if (!lParam) return 0;
    if (auto* view = dynamic_cast<CProjectView*>(window)) return view->EnsurePathVisible(Text(lParam)) ? 1 : 0;
    auto* tree = dynamic_cast<CTreeCtrl*>(window);
    return tree && OpenTreeItemByPath(*tree, Text(lParam)) ? 1 : 0;
}

LRESULT CMainFrame::OnCloseWorkspaceItem(WPARAM wParam, LPARAM lParam)
{
    CWnd* window = TabWindow(m_wndProjectPanel, wParam);
    if (!lParam) return 0;
    if (auto* view = dynamic_cast<CProjectView*>(window)) return view->CollapsePath(Text(lParam)) ? 1 : 0;
    auto* tree = dynamic_cast<CTreeCtrl*>(window);
    return tree && CloseTreeItemByPath(*tree, Text(lParam)) ? 1 : 0;
}

// --- Information panels ------------------------------------------------------------------

LRESULT CMainFrame::OnGetInfoPanel(WPARAM wParam, LPARAM)
{
    if (!wParam) return 0;
    const CString key = CString(CInfoPanel::kKeyPrefix) + Text(wParam);
    for (POSITION pos = m_infoPanels.GetHeadPosition(); pos;) {
        auto* panel = static_cast<CInfoPanel*>(m_infoPanels.GetNext(pos));
        if (panel && panel->GetName().CompareNoCase(key) == 0) return reinterpret_cast<LRESULT>(panel);
    }
    return 0;
}

LRESULT CMainFrame::OnNewInfoPanel(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || g_bShuttingDown) return 0;
    if (LRESULT existing = OnGetInfoPanel(wParam, lParam)) return existing;
    const CString key = CString(CInfoPanel::kKeyPrefix) + Text(wParam);
    auto* panel = new CInfoPanel(key);
    CWinApp* app = AfxGetApp();
    const int width = app ? static_cast<int>(app->GetProfileInt(key, u"TabButtonsAreaWidth", 0)) : 0;
    CRect client;
    GetClientRect(&client);
    client.top += client.Height() * 3 / 4;
    if (!panel->CreateBar(this, client, InfoPanelBarId(key))) {
        delete panel;
        return -1;
    }
    // The bar goes with the main window's children.
    panel->m_bAutoDelete = TRUE;
    panel->SetWindowText(key);
    panel->EnableDocking(CBRS_ALIGN_ANY);
    if (width > 0) panel->SetTabButtonsAreaWidth(width);
    // No dock position has been saved for it: it docks at its default edge,
    // over the lower quarter of the window.
    CRect window;
    GetWindowRect(&window);
    window.top += window.Height() * 3 / 4;
    DockControlBar(panel, static_cast<UINT>(0), &window);
    m_infoPanels.AddTail(panel);
    return reinterpret_cast<LRESULT>(panel);
}

LRESULT CMainFrame::OnShowInfoPanel(WPARAM, LPARAM lParam)
{
    auto* panel = reinterpret_cast<CInfoPanel*>(lParam);
    // Only a panel this window made, whose window still exists.
    if (!panel || !m_infoPanels.Find(panel) || !::IsWindow(panel->m_hWnd)) return 0;
    if (panel->GetStyle() & WS_VISIBLE) return 0;
    g_pShowingInfoPanel = panel;
    ShowControlBar(panel, TRUE, FALSE);
    g_pShowingInfoPanel = nullptr;
    if (SeveralTabRows(m_wndTabClient)) m_wndTabClient.m_workspace.UpdateContents();
    return 0;
}

// --- Window tabs ------------------------------------------------------------------------

LRESULT CMainFrame::OnIsActiveWindowTab(WPARAM, LPARAM lParam)
{
    if (!m_wndTabClient.IsAttached()) return 1;
    const int current = m_wndTabClient.m_workspace.GetCurSel();
    return current >= 0 && lParam && TabFrame(m_wndTabClient, current) == reinterpret_cast<CMDIChildWnd*>(lParam);
}

LRESULT CMainFrame::OnUpdateWindowTab(WPARAM wParam, LPARAM lParam)
{
    if (!m_wndTabClient.IsAttached() || !IsWindowVisible() || g_bShuttingDown) return 0;
    // The frame may have gone since the message was posted.
    auto* frame = reinterpret_cast<CMDIChildWnd*>(wParam);
    if (IsLiveChildFrame(m_hWndMDIClient, frame)) m_wndTabClient.ActivateChild(frame, lParam != 0, TRUE);
    return 0;
}

LRESULT CMainFrame::OnGetWindowAtTab(WPARAM, LPARAM lParam)
{
    // A script run while the tabs are held (during the opening of many
    // files) reads them as they stand.
    if (TakeStaleWindowTabs() && m_wndTabClient.IsAttached()) m_wndTabClient.m_workspace.UpdateContents(TRUE);
    const int index = static_cast<int>(lParam);
    if (index < 0 || index > TabCount(m_wndTabClient) - 1) return 0;
    // The tab gives a live window's own object: only its place is checked
    // (scripts walk all tabs, and a walk of the MDI client's children for
    // each would make that quadratic).
    CMDIChildWnd* frame = TabFrame(m_wndTabClient, index);
    if (!frame || ::GetParent(frame->m_hWnd) != m_hWndMDIClient || !frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        return 0;
    CView* view = frame->GetActiveView();
    if (!view) return 0;
    CDocument* doc = view->GetDocument();
    auto* window = new CXWindow(frame, doc ? LPCTSTR(doc->GetPathName()) : u"",
                                m_wndTabClient.m_workspace.GetEntry(index).title);
    return reinterpret_cast<LRESULT>(static_cast<IDispatch*>(window));
}

LRESULT CMainFrame::OnMoveWindowToTab(WPARAM wParam, LPARAM lParam)
{
    // Only a window object of ours is read; any other script object is refused.
    auto* window = dynamic_cast<CXWindow*>(reinterpret_cast<IDispatch*>(wParam));
    if (!window) return 0;
    const int n = TabCount(m_wndTabClient) - 1;
    const int to = static_cast<int>(lParam);
    if (n <= 0 || to > n) return 0;
    for (int i = 0; i <= n; ++i) {
        if (static_cast<void*>(TabFrame(m_wndTabClient, i)) != window->m_pTabItem) continue;
        if (i != to) MoveWindowTab(i, to);
        break;
    }
    return 0;
}

void CMainFrame::MoveWindowTab(int from, int to)
{
    const int n = TabCount(m_wndTabClient) - 1;
    if (n <= 0 || from == to || from < 0 || from > n) return;
    if (to < 0 || to > n) to = n;
    CDocument* moved = TabDocument(m_wndTabClient, from);
    CDocument* target = TabDocument(m_wndTabClient, to);
    m_wndTabClient.MoveTab(from, to);
    if (!moved || !target || moved == target) return;
    // The open-document list follows the tabs.
    CPtrList& documents = DocumentsInTabOrder();
    const POSITION movedAt = documents.Find(moved);
    const POSITION targetAt = documents.Find(target);
    if (!movedAt || !targetAt) return;
    documents.RemoveAt(movedAt);
    if (to == n) documents.AddTail(moved);
    else if (to == 0) documents.AddHead(moved);
    else if (to > from) documents.InsertAfter(targetAt, moved);
    else documents.InsertBefore(targetAt, moved);
}

void CMainFrame::OnWindowTabMove(UINT nID)
{
    const int from = g_nTabContextMenuIndex;
    switch (nID) {
    case kCmdTabMoveFirst: MoveWindowTab(from, 0); break;
    case kCmdTabMoveLast: MoveWindowTab(from, -1); break;
    case kCmdTabMoveNext: MoveWindowTab(from, from + 1); break;
    case kCmdTabMovePrevious:
        // The first tab has no place before it (a target of -1 would send it
        // to the end).
        if (from > 0) MoveWindowTab(from, from - 1);
        break;
    default: break;
    }
}

void CMainFrame::OnWindowTabSort()
{
    CString script = GetToolsFolder();
    if (!script.IsEmpty() && script[script.GetLength() - 1] != u'/') script += u"/";
    script += u"EventHandlers/MDITabs/onSortMDITabs.script";
    if (::GetFileAttributes(script) != INVALID_FILE_ATTRIBUTES)
        RunDoCommand(std::u16string(LPCTSTR(script)), static_cast<int>(kCmdTabSort), nullptr);
}

// --- Placing windows --------------------------------------------------------------------

LRESULT CMainFrame::OnSetWindowRect(WPARAM wParam, LPARAM lParam)
{
    const auto* rect = reinterpret_cast<const RECT*>(lParam);
    // An inside-out rectangle would leave a window nobody can reach.
    if (!rect || rect->right < rect->left || rect->bottom < rect->top) return 0;
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (wParam) {
        // Only a child frame of this window that still exists.
        auto* frame = reinterpret_cast<CWnd*>(wParam);
        const bool live = IsLiveChildFrame(m_hWndMDIClient, frame);
        if (!live || frame->IsZoomed()) return 0;
        if (rect->left < 0 || rect->right < 0)
            frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        else
            frame->SetWindowPos(nullptr, rect->left, rect->top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    const int maxWidth = ::GetSystemMetrics(SM_CXMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CXSIZEFRAME);
    const int maxHeight = ::GetSystemMetrics(SM_CYMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CYSIZEFRAME);
    const bool maximized = rect->left == 0 && rect->top == 0 && rect->right == maxWidth && rect->bottom == maxHeight;
    if (maximized && !IsZoomed()) ModifyStyle(0, WS_MAXIMIZE);
    else if (!maximized && IsZoomed()) ModifyStyle(WS_MAXIMIZE, 0);
    SetWindowPos(nullptr, rect->left, rect->top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}
