/*
 * Runs an MDI main frame whose active child may be docked in a bar, where the MDI client does not
 * count it as active, and whose control bars can dock, float in mini frames or float as MDI
 * children. MDIActivateChild records a docked child as pointer plus window handle, and
 * LiveDockChild checks the pair before it is used. MDIGetActiveChild puts that child ahead of the
 * client's own active one, so keys, help, the title and new windows follow the same child. Loading
 * a saved layout applies the standard dock state first, then the sizes, and floats bars as MDI
 * children last.
 */
#include "framework/docking/COXMDIFrameWndSizeDock.h"

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXMDIFloatWnd.h"
#include "framework/docking/COXSizableMiniDockFrameWnd.h"
#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/docking/COXSizeViewBar.h"
#include "framework/docking/SizeBarState.h"

#include "platform/base/stringtable.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/mdi.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(COXMDIFrameWndSizeDock, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(COXMDIFrameWndSizeDock, CMDIFrameWnd)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateWindowNew)
END_MESSAGE_MAP()

namespace {

constexpr UINT kIdCommandFailed = 61705;

// Pairs a dock bar's id with its alignment and its border, which lies on the edge facing the
// client area: the top bar has a bottom border, the left bar a right one.
struct DockSide {
    UINT id;
    DWORD style;
};
constexpr DockSide kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
                               {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
                               {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
                               {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT}};

// Registers the message text only if the lookup finds none, so a string already present under this
// id wins and a second call adds nothing.
void EnsureCommandFailedText()
{
    // Static because the table is handed over by address; the entry must outlive this call if the
    // address is kept.
    static const vesk::StringTableEntry kEntry{kIdCommandFailed, u"Command failed."};
    int length = 0;
    if (!vesk::FindStringResource(kIdCommandFailed, &length)) vesk::RegisterStringTable(&kEntry, 1);
}

// Reads m_hWnd from the object, so the object itself must still exist. LiveDockChild compares
// handles instead because its object may be gone.
bool IsLiveWindow(const CWnd* pWnd) { return pWnd && pWnd->m_hWnd && ::IsWindow(pWnd->m_hWnd); }

} // namespace

// The sizeable dock bars of a frame, with sizeable floating frames.
void SizeDockEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle)
{
    // CreateFloatingFrame makes its frames from this class, so it must be set before the first bar
    // floats.
    pFrame->m_pFloatingFrameClass = RUNTIME_CLASS(COXSizableMiniDockFrameWnd);
    for (const DockSide& side : kSides) {
        // The mask leaves the alignment bits alone, so border bits cannot match. With
        // CBRS_ALIGN_LEFT as the argument just the left bar is made, and a side that already has a
        // bar is skipped, so repeated calls add the missing sides.
        if (!(side.style & dwDockStyle & CBRS_ALIGN_ANY) || pFrame->GetControlBar(side.id)) continue;
        auto* pDock = new COXSizeDockBar;
        // An auto-delete control bar frees its object along with its window, so the frame keeps no
        // pointer to it.
        pDock->m_bAutoDelete = TRUE;
        if (!pDock->Create(pFrame, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | side.style, side.id)) {
            delete pDock;
            // Failure is reported by exception, not by a return value; sides created earlier in
            // the loop stay.
            AfxThrowResourceException();
        }
    }
}

COXMDIFrameWndSizeDock::COXMDIFrameWndSizeDock() = default;

// Runs before the base class destructors, while the frame's base part and its bar list still
// exist.
COXMDIFrameWndSizeDock::~COXMDIFrameWndSizeDock() { COXSizeControlBar::DeleteAutoDeleteBars(); }

void COXMDIFrameWndSizeDock::EnableDocking(DWORD dwDockStyle) { SizeDockEnableDocking(this, dwDockStyle); }

// --- Active child -----------------------------------------------------------------------

COXMDIChildWndSizeDock* COXMDIFrameWndSizeDock::LiveDockChild()
{
    if (!m_pActiveDockChild) return nullptr;
    // Only the handle is looked at: the object may be gone with its window.
    const HWND h = m_hWndActiveDockChild;
    // The pointer is compared but not followed. If the system has reused the handle for another
    // window, the permanent map gives a different object or null, and both saved members are
    // cleared together.
    if (!h || !::IsWindow(h) || CWnd::FromHandlePermanent(h) != static_cast<CWnd*>(m_pActiveDockChild)) {
        m_pActiveDockChild = nullptr;
        m_hWndActiveDockChild = nullptr;
    }
    return m_pActiveDockChild;
}

CMDIChildWnd* COXMDIFrameWndSizeDock::MDIGetActiveChild(BOOL* pbMaximized)
{
    if (COXMDIChildWndSizeDock* pDocked = LiveDockChild()) {
        // A docked child is reported as not maximised, even when the MDI client has a maximised
        // child of its own.
        if (pbMaximized) *pbMaximized = FALSE;
        return pDocked;
    }
    CMDIChildWnd* pChild = MDIGetActive(pbMaximized);
    return IsLiveWindow(pChild) ? pChild : nullptr;
}

void COXMDIFrameWndSizeDock::MDIActivateChild(CMDIChildWnd* pChild)
{
    if (pChild && pChild->IsKindOf(RUNTIME_CLASS(COXMDIChildWndSizeDock)) &&
        static_cast<COXMDIChildWndSizeDock*>(pChild)->IsDocked()) {
        // A docked child is hidden in the MDI client, so it is just remembered here; the client's
        // own active child stays as it was.
        m_pActiveDockChild = static_cast<COXMDIChildWndSizeDock*>(pChild);
        m_hWndActiveDockChild = pChild->m_hWnd;
    } else {
        // Cleared before MDIActivate, which sends messages at once: handlers that ask for the
        // active child during the switch must not get the docked one. A null pChild simply drops
        // the docked child.
        m_pActiveDockChild = nullptr;
        m_hWndActiveDockChild = nullptr;
        if (pChild) MDIActivate(pChild);
    }
    RefreshChildActivation();
}

BOOL COXMDIFrameWndSizeDock::IsActiveChildMaximized()
{
    BOOL bMaximized = FALSE;
    MDIGetActiveChild(&bMaximized);
    return bMaximized;
}

void COXMDIFrameWndSizeDock::RefreshChildActivation()
{
    CMDIChildWnd* pActive = MDIGetActiveChild();
    if (m_hWndMDIClient) {
        for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            // The permanent map returns null for a window without a lasting object, so foreign
            // windows are skipped and no temporary wrappers are made.
            CWnd* p = CWnd::FromHandlePermanent(h);
            if (p && p->IsKindOf(RUNTIME_CLASS(COXMDIChildWndSizeDock)))
                p->SendMessage(WM_NCACTIVATE, p == pActive ? TRUE : FALSE, 0);
        }
    }
    if (pActive) {
        CView* pView = pActive->GetActiveView();
        CFrameWnd* pViewFrame = pView ? pView->GetParentFrame() : nullptr;
        if (pView && pViewFrame && pViewFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && pView->IsWindowVisible() &&
            pActive->IsKindOf(RUNTIME_CLASS(COXMDIChildWndSizeDock))) {
            // Made the active view for a moment from here, so that the frame
            // takes it without the floating frame getting activated.
            CWnd* pOldParent = pView->GetParent();
            // Kept before WS_VISIBLE is cleared. The view moves between parents unseen, and the
            // saved style is written back after it has its bar as parent again; without that last
            // step the view would stay hidden.
            const DWORD style = pView->GetStyle();
            pView->ModifyStyle(WS_VISIBLE, 0);
            pView->SetParent(this);
            SetActiveView(pView, TRUE);
            auto* pDockChild = static_cast<COXMDIChildWndSizeDock*>(pActive);
            // The view returns to the child's view bar if that bar has a window, otherwise to the
            // parent it had before the move.
            pView->SetParent(pDockChild->m_wndViewBar.m_hWnd ? static_cast<CWnd*>(&pDockChild->m_wndViewBar) : pOldParent);
            ::SetWindowLong(pView->m_hWnd, GWL_STYLE, static_cast<LONG>(style));
        } else if (pView) {
            SetActiveView(pView, TRUE);
        }
    }
    // Comes last because the title depends on the active child and on the active view just set.
    OnUpdateFrameTitle(TRUE);
}

CFrameWnd* COXMDIFrameWndSizeDock::GetActiveFrame()
{
    CMDIChildWnd* pChild = MDIGetActiveChild();
    // Falls back to the frame itself, so callers never get null.
    return pChild ? static_cast<CFrameWnd*>(pChild) : this;
}

// --- Routing ------------------------------------------------------------------------------

BOOL COXMDIFrameWndSizeDock::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) AfxCancelModes(pMsg->hwnd);
    // CWnd's version is called, not CMDIFrameWnd's, which would offer the message to the client's
    // active child; the next step offers it to the docked child when there is one.
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    CMDIChildWnd* pChild = MDIGetActiveChild();
    if (pChild && pChild->PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x108) {
        HACCEL accel = GetDefaultAccelerator();
        if (accel && ::TranslateAccelerator(m_hWnd, accel, pMsg)) return TRUE;
        // The MDI keys, such as Ctrl+F6, come after the child's and the frame's own accelerators,
        // and are tried here just when the frame has no active view.
        if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWndMDIClient &&
            ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
            return TRUE;
    }
    return FALSE;
}

BOOL COXMDIFrameWndSizeDock::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A docked child is not the MDI client's active one: it is asked first here.
    if (COXMDIChildWndSizeDock* pDocked = LiveDockChild(); pDocked && pDocked->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // CN_COMMAND without pHandlerInfo is a real command, not a menu update or a search for a
    // handler. Those queries must leave the active view alone.
    if (nCode == CN_COMMAND && !pHandlerInfo) SetActiveView(nullptr, TRUE);
    return FALSE;
}

BOOL COXMDIFrameWndSizeDock::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A docked child first; the MDI client's active child gets its turn in
    // the frame's routing.
    CMDIChildWnd* pChild = LiveDockChild();
    if (pChild && ::SendMessage(pChild->m_hWnd, WM_COMMAND, wParam, lParam)) return TRUE;
    if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
    // A menu or accelerator id in this range goes to the default MDI frame procedure, which deals
    // with picks from the window list. It counts as handled whatever that procedure does with it.
    if (lParam == 0 && LOWORD(wParam) >= 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT COXMDIFrameWndSizeDock::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    // With no context given, the menu item being tracked supplies one: item id 100 (0x64) becomes
    // 0x10064.
    if (lParam == 0 && m_nIDTracking) lParam = static_cast<LPARAM>(m_nIDTracking) + 0x10000;
    CMDIChildWnd* pChild = MDIGetActiveChild();
    if (pChild && pChild->m_hWnd && ::SendMessage(pChild->m_hWnd, WM_COMMANDHELP, wParam, lParam)) return TRUE;
    // A zero context means there is nothing to look up, so the message is reported as unhandled.
    if (lParam != 0) {
        if (CWinApp* app = AfxGetApp()) app->WinHelp(static_cast<DWORD_PTR>(lParam), HELP_CONTEXT);
        return TRUE;
    }
    return FALSE;
}

LRESULT COXMDIFrameWndSizeDock::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The MDI frame procedure adds a maximised child's name to the caption. With a docked child
    // active that would name the wrong window, for example "Notes - Editor - [Other]", so the text
    // is set exactly as given. LiveDockChild must come first, as it proves the pointer usable.
    if (message == WM_SETTEXT && LiveDockChild() && m_pActiveDockChild->IsDocked())
        return CWnd::DefWindowProc(message, wParam, lParam);
    return CMDIFrameWnd::DefWindowProc(message, wParam, lParam);
}

void COXMDIFrameWndSizeDock::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pChild = MDIGetActiveChild(&bMaximized);
    CDocument* pDoc = nullptr;
    // With a maximised child the plain title is set, because the MDI frame procedure appends that
    // child's name itself.
    if (bAddToTitle && pChild && !bMaximized) {
        pDoc = GetActiveDocument();
        if (!pDoc) pDoc = pChild->GetActiveDocument();
    }
    CString title = m_strTitle;
    // A document titled "Notes" in a frame titled "Editor" gives "Notes - Editor"; an untitled
    // document leaves "Editor".
    if (pDoc && !pDoc->GetTitle().IsEmpty()) title = pDoc->GetTitle() + u" - " + m_strTitle;
    CString now;
    GetWindowText(now);
    if (now != title) SetWindowText(title);
}

BOOL COXMDIFrameWndSizeDock::DestroyWindow() { return CMDIFrameWnd::DestroyWindow(); }

// --- Activation and close ---------------------------------------------------------------

void COXMDIFrameWndSizeDock::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    if (!m_pActiveSizeBar || !IsLiveWindow(m_pActiveSizeBar)) return;
    // The bar loses its active state with the frame and regains it when the frame is activated
    // other than by a click.
    if (nState == WA_INACTIVE) m_pActiveSizeBar->SetActive(FALSE, FALSE);
    // A panel closed since it had the focus does not take it back: its
    // hidden frame would become the active window.
    else if (nState != WA_CLICKACTIVE && m_pActiveSizeBar->IsWindowVisible()) m_pActiveSizeBar->SetActive(TRUE, TRUE);
}

void COXMDIFrameWndSizeDock::OnClose()
{
    // Saving can show prompts that keep messages running, so a second WM_CLOSE may arrive
    // meanwhile; it is ignored. The exits that keep the window open reset the flag.
    if (m_bClosing) return;
    m_bClosing = TRUE;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) {
            m_bClosing = FALSE;
            return;
        }
        // Every document has been saved or declined by now. Clearing the flags keeps the closing
        // below from asking again about those the user chose not to save.
        for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* pTemplate = app->GetNextDocTemplate(pos);
            for (POSITION dpos = pTemplate->GetFirstDocPosition(); dpos;) pTemplate->GetNextDoc(dpos)->SetModifiedFlag(FALSE);
        }
        app->HideApplication();
        // Docked children go back to the MDI client before their documents close.
        if (m_hWndMDIClient) {
            std::vector<COXMDIChildWndSizeDock*> docked;
            for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
                CWnd* p = CWnd::FromHandlePermanent(h);
                if (p && p->IsKindOf(RUNTIME_CLASS(COXMDIChildWndSizeDock)) &&
                    static_cast<COXMDIChildWndSizeDock*>(p)->IsDocked() &&
                    static_cast<COXMDIChildWndSizeDock*>(p)->m_wndViewBar.m_hWnd)
                    docked.push_back(static_cast<COXMDIChildWndSizeDock*>(p));
            }
            for (COXMDIChildWndSizeDock* p : docked) p->m_bDocked = FALSE;
        }
        app->CloseAllDocuments(FALSE);
        if (!AfxOleCanExitApp()) {
            // Clients still hold objects: the user no longer controls the
            // application, and the window stays. A later close may try again.
            AfxOleSetUserCtrl(FALSE);
            m_bClosing = FALSE;
            return;
        }
        // If closing the documents already took the main window down, this object may be gone with
        // it, so the code posts the quit message and must not go on to DestroyWindow.
        if (!app->m_pMainWnd) {
            ::PostQuitMessage(0);
            return;
        }
    }
    DestroyWindow();
}

BOOL COXMDIFrameWndSizeDock::OnBarCheck(UINT nID)
{
    if (!CFrameWnd::OnBarCheck(nID)) return FALSE;
    CControlBar* pBar = GetControlBar(nID);
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) && pBar->m_pDockSite && pBar->m_pDockBar) {
        // The base call has already toggled the bar. If the bar is now hidden and its own frame is
        // still the active child, WM_MDINEXT moves the activation to another child.
        if (pBar->GetParentFrame() == MDIGetActiveChild() && !(pBar->GetStyle() & WS_VISIBLE) && m_hWndMDIClient)
            ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
        if (m_hWndMDIClient) ::SendMessage(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

void COXMDIFrameWndSizeDock::OnUpdateWindowNew(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COXMDIFrameWndSizeDock::OnWindowNew()
{
    CMDIChildWnd* pChild = MDIGetActiveChild();
    CDocument* pDoc = pChild ? pChild->GetActiveDocument() : nullptr;
    // Covers both no active child and an active child without a document, such as a window that
    // merely holds a bar.
    if (!pDoc) {
        EnsureCommandFailedText();
        AfxMessageBox(kIdCommandFailed, MB_OK);
        return;
    }
    CDocTemplate* pTemplate = pDoc->GetDocTemplate();
    if (!pTemplate) {
        EnsureCommandFailedText();
        AfxMessageBox(kIdCommandFailed, MB_OK);
        return;
    }
    // The active child is passed as the model frame, so the template can base the new window on
    // it.
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, pChild);
    if (!pFrame) return;
    pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
    RefreshChildActivation();
}

// --- Floating -------------------------------------------------------------------------------

void COXMDIFrameWndSizeDock::FloatControlBar(CControlBar* pBar, CPoint point)
{
    if (!pBar || !pBar->m_hWnd) return;
    // A bar already alone in a top-aligned floating dock bar keeps its frame, which is just moved;
    // a new frame is needed in all other cases.
    if (pBar->m_pDockSite && pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating &&
        pBar->m_pDockBar->GetDockedCount() == 1 && (pBar->m_pDockBar->m_dwStyle & CBRS_ALIGN_TOP)) {
        CFrameWnd* pFloat = pBar->m_pDockBar->GetParentFrame();
        if (pFloat) {
            pFloat->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            pFloat->RecalcLayout(TRUE);
            pFloat->UpdateWindow();
            return;
        }
    }
    DWORD dwStyle = CBRS_ALIGN_TOP;
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) dwStyle |= CBRS_SIZE_DYNAMIC;
    // Not checked for null: MFC's CreateFloatingFrame throws when it cannot make the frame.
    CMiniDockFrameWnd* pFloat = CreateFloatingFrame(dwStyle);
    pFloat->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFloat->m_wndDockBar.DockControlBar(pBar);
    pFloat->RecalcLayout(TRUE);
    // A hidden bar gets a frame that stays hidden too, so no empty floating window appears.
    if (pBar->GetStyle() & WS_VISIBLE) {
        pFloat->ShowWindow(SW_SHOWNA);
        pFloat->UpdateWindow();
    }
}

void COXMDIFrameWndSizeDock::FloatBarAsMDIChild(CControlBar* pBar, CPoint point, BOOL bShow)
{
    if (!pBar || !pBar->m_hWnd || !m_hWndMDIClient) return;
    CRect client, barClient;
    ::GetClientRect(m_hWndMDIClient, &client);
    pBar->GetClientRect(&barClient);
    ::ScreenToClient(m_hWndMDIClient, &point);
    // The upper limit first: a bar wider than the client ends at its left edge.
    point.x = std::max<LONG>(std::min<LONG>(point.x, client.Width() - barClient.Width()), client.left);
    // In a client 600 high, a bar 200 high dropped at y 500 moves to 400. A bar 700 high gives a
    // limit of -100, which the lower limit raises to 0, so its top stays in view.
    point.y = std::max<LONG>(std::min<LONG>(point.y, client.Height() - barClient.Height()), client.top);
    CObject* obj = RUNTIME_CLASS(COXMDIFloatWnd)->CreateObject();
    auto* pFloat = static_cast<COXMDIFloatWnd*>(obj);
    if (!pFloat || !pFloat->CreateFloat(this, CBRS_ALIGN_TOP)) {
        if (pFloat && !pFloat->m_hWnd) delete pFloat;
        AfxThrowResourceException();
    }
    pFloat->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFloat->m_wndDockBar.DockControlBar(pBar);
    // Also gives the window the bar's title, so it must run before the client's window menu is
    // refreshed at the end.
    pFloat->RecalcLayout(TRUE);
    if (bShow) {
        pFloat->ShowWindow(SW_SHOWNA);
        pFloat->UpdateWindow();
    }
    ::SendMessage(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void COXMDIFrameWndSizeDock::FloatBarFromMDIChild(CControlBar* pBar)
{
    if (!pBar || !pBar->m_hWnd) return;
    CRect rect;
    // Read before the bar is docked elsewhere, since its parent frame changes then. The screen
    // position needs no conversion because the mini frame is not a child of the MDI client.
    if (CFrameWnd* pOld = pBar->GetParentFrame()) pOld->GetWindowRect(&rect);
    CMiniDockFrameWnd* pFloat = CreateFloatingFrame(CBRS_ALIGN_TOP);
    pFloat->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFloat->m_wndDockBar.DockControlBar(pBar);
    pFloat->RecalcLayout(TRUE);
    pFloat->ShowWindow(SW_SHOWNA);
    pFloat->UpdateWindow();
    if (m_hWndMDIClient) ::SendMessage(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

// --- Saved state ----------------------------------------------------------------------------

void COXMDIFrameWndSizeDock::SaveSizeBarState(LPCTSTR lpszProfileName)
{
    if (!lpszProfileName || !*lpszProfileName) return;
    sizebarstate::DestroyAutoDeleteBarWindows(this);
    CDockState state;
    GetDockState(state);
    // A view bar is a member of its MDI child window and goes away with it, so its entry could not
    // be matched to a bar when the state is loaded.
    state.m_arrBarInfo.erase(std::remove_if(state.m_arrBarInfo.begin(), state.m_arrBarInfo.end(),
                                            [](const auto& info) {
                                                return info && info->m_pBar &&
                                                       info->m_pBar->IsKindOf(RUNTIME_CLASS(COXSizeViewBar));
                                            }),
                             state.m_arrBarInfo.end());
    state.SaveState(lpszProfileName);
    // Sizes go under the same profile name as the dock state; LoadSizeBarState reads both back.
    sizebarstate::WriteSizes(this, lpszProfileName);
}

BOOL COXMDIFrameWndSizeDock::LoadSizeBarState(LPCTSTR lpszProfileName)
{
    // The whole section is checked before anything changes.
    if (!sizebarstate::CheckSection(this, lpszProfileName)) return FALSE;
    RecalcLayout();
    CDockState state;
    state.LoadState(lpszProfileName);
    // Flat toolbars lose the style while the state is applied.
    std::vector<CControlBar*> flat;
    for (const auto& info : state.m_arrBarInfo) {
        CControlBar* p = info ? GetControlBar(info->m_nBarID) : nullptr;
        // Bars without the bit are not collected, so restoring it after SetDockState cannot make
        // an ordinary toolbar flat.
        if (p && !p->IsDockBar() && (p->GetStyle() & 0x0800)) {
            p->ModifyStyle(0x0800, 0);
            flat.push_back(p);
        }
    }
    SetDockState(state);
    for (CControlBar* p : flat) p->ModifyStyle(0, 0x0800);
    // These bars are floated after the loop: FloatBarAsMDIChild creates a dock bar that joins the
    // main frame's bar list, which must not change while it is being walked.
    std::vector<COXSizeControlBar*> mdiFloat;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* p = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!p->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) || !p->m_hWnd) continue;
        auto* pBar = static_cast<COXSizeControlBar*>(p);
        sizebarstate::BarSizes sizes;
        // A bar without usable saved sizes stays as SetDockState placed it.
        if (!sizebarstate::ApplySavedSizes(pBar, lpszProfileName, sizes)) continue;
        if (pBar->IsFloating()) {
            if (sizes.mdiFloat == 1) {
                mdiFloat.push_back(pBar);
            } else {
                sizebarstate::ForgetHiddenBars(this);
                if (CFrameWnd* pFloat = pBar->GetParentFrame()) pFloat->RecalcLayout();
            }
        }
    }
    sizebarstate::ForgetHiddenBars(this);
    RecalcLayout();
    for (COXSizeControlBar* pBar : mdiFloat) {
        // COXMDIFloatWnd stores this position in screen coordinates, which is what
        // FloatBarAsMDIChild expects. Without a dock context the screen origin is used, and the
        // limits there bring it inside the MDI client.
        const CPoint pt = pBar->m_pDockContext ? pBar->m_pDockContext->m_ptMRUFloatPos : CPoint(0, 0);
        FloatBarAsMDIChild(pBar, pt, (pBar->GetStyle() & WS_VISIBLE) != 0);
    }
    sizebarstate::ForgetHiddenBars(this);
    RecalcLayout();
    if (IsWindowVisible()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

void COXMDIFrameWndSizeDock::ArrangeFloatingBars(DWORD dwAlignment)
{
    // Without an MDI client the frame itself is the area to arrange in.
    CWnd* pArea = m_hWndMDIClient ? CWnd::FromHandle(m_hWndMDIClient) : this;
    CPtrArray arranged;
    sizebarstate::ArrangeFloating(this, pArea, dwAlignment, &arranged);
    // The style bit is taken off the collected windows once the whole arrangement is done.
    for (INT_PTR i = arranged.GetSize() - 1; i >= 0; --i) static_cast<CWnd*>(arranged[i])->ModifyStyle(0x0001, 0);
}
