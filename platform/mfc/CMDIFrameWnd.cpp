/*
 * Runs the main window of an MDI application around the client window that holds the documents'
 * frames. Commands and keys are offered to the active child first and to the frame itself
 * afterwards. The active child is asked from the client each time rather than stored, so
 * MDIGetActive is the base for routing, titles and the window commands. The client must be created
 * before children can be.
 */
#include "platform/mfc/CMDIFrameWnd.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/mdi.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) { return CreateClient(lpcs, nullptr); }

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    // The window class must be registered before CreateWindowEx can find it.
    vesk::win::EnsureMDIClientClass();
    // No window menu is named yet; the children pass one later when they set their menus. The
    // second value is the ID given to the first child.
    CLIENTCREATESTRUCT ccs{nullptr, AFX_IDM_FIRST_MDICHILD};
    // A sunken client edge in place of a border, as the frame's other panes
    // have. The client clips its siblings, so a window the frame shows over
    // it (a splash, a floating bar) is not painted over by the documents.
    const DWORD style = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Created with zero size, and placed as the frame's first pane by its ID.
    m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, u"MDIClient", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                       AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The frame procedure needs the client's handle to pass on what concerns the children, such as
    // their window-menu entries.
    return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// Returns null with no client, no active child, or an active window that has no permanent
// CMDIChildWnd object. In the first case the flag is set here, as nobody else would fill it.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    if (!m_hWndMDIClient) {
        if (pbMaximized) *pbMaximized = FALSE;
        return nullptr;
    }
    HWND h = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
    CWnd* p = CWnd::FromHandlePermanent(h);
    return (p && p->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) ? static_cast<CMDIChildWnd*>(p) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(AfxHwndOf(pWndActivate)), 0);
}

// Falls back to the frame itself, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child (and through it its view and document) first.
    if (CMDIChildWnd* child = MDIGetActive()) {
        auto& st = vesk::afx::State();
        // Routing can nest, so the earlier value is put back rather than cleared. It is restored
        // before the result is tested, so both ways out leave the state as it was.
        CFrameWnd* saved = st.pRoutingFrame;
        st.pRoutingFrame = this;
        const BOOL handled = child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        st.pRoutingFrame = saved;
        if (handled) return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
    // Window-menu entries of the children and their system commands.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

// The order sets who wins a key: the child's own translation, then the MDI system keys such as
// Ctrl+F4, then one accelerator table. The call at the end goes to CWnd because the accelerators
// have been tried by then.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    CMDIChildWnd* child = MDIGetActive();
    if (child && child->PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        if (::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
        // The active child's table, when it has one, stands for the frame's;
        // either way the command goes to the frame, which routes it to the
        // active child, its view and document first.
        HACCEL accel = child ? child->GetDefaultAccelerator() : nullptr;
        // The tables are not merged: a child's table must repeat those frame keys that should work
        // while it is active.
        if (!accel) accel = GetDefaultAccelerator();
        if (accel && ::TranslateAccelerator(m_hWnd, accel, pMsg)) return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = GetActiveDocument();
    // A maximized child is left out because the system adds its title to the frame's caption by
    // itself; naming the document here would show it twice.
    if (bAddToTitle && child && !(child->GetStyle() & WS_MAXIMIZE) && (doc || (doc = child->GetActiveDocument()))) {
        UpdateFrameTitleForDocument(doc->GetTitle());
    } else {
        // Declared outside the block below because title points into it until the last call.
        CString childTitle;
        LPCTSTR title = nullptr;
        if (child && !(child->GetStyle() & WS_MAXIMIZE)) {
            childTitle = child->GetTitle();
            if (!childTitle.IsEmpty()) title = childTitle;
        }
        UpdateFrameTitleForDocument(title);
    }
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

CMDIChildWnd* CMDIFrameWnd::CreateNewChild(CRuntimeClass* pClass, UINT nResource, HMENU, HACCEL)
{
    // Checking the class first makes the cast on the next line valid.
    if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(CMDIChildWnd))) return nullptr;
    auto* child = static_cast<CMDIChildWnd*>(pClass->CreateObject());
    if (!child) return nullptr;
    if (!child->LoadFrame(nResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, this, nullptr)) return nullptr;
    // The child was loaded without the visible style, so this step, with no document, is what
    // shows it.
    child->InitialUpdateFrame(nullptr, TRUE);
    return child;
}

// Finds the popup that holds a window command, so the client knows where to list the children. It
// searches from the right, where the window menu usually stands, and looks only at each popup's
// direct entries. Null means no popup qualifies.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (!hMenuBar || !::IsMenu(hMenuBar)) return nullptr;
    for (int item = ::GetMenuItemCount(hMenuBar) - 1; item >= 0; --item) {
        HMENU popup = ::GetSubMenu(hMenuBar, item);
        if (!popup) continue;
        for (int i = 0, n = ::GetMenuItemCount(popup); i < n; ++i) {
            // Separators give 0 and nested popups give the largest UINT, so neither falls within
            // the command range.
            const UINT id = ::GetMenuItemID(popup, i);
            if (id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST) return popup;
        }
    }
    return nullptr;
}

// These commands are greyed while no child is active.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    // FALSE tells the message map that the command was not handled, so routing goes on.
    default: return FALSE;
    }
    return TRUE;
}

// Opens another window on the active child's document, with the active child passed as the frame
// to model it on. Without an active child, document or template it does nothing.
void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    if (!doc) return;
    CDocTemplate* tmpl = doc->GetDocTemplate();
    if (!tmpl) return;
    CFrameWnd* frame = tmpl->CreateNewFrame(doc, active);
    // The frame must exist before its views can get their first update.
    if (frame) tmpl->InitialUpdateFrame(frame, doc);
}
