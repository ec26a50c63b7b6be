/*
 * Carries the menu bar through the frame's life by reacting to messages on two windows, the frame
 * and its MDI client. During WM_CREATE, OnCreateClient registers the hook link and subclasses the
 * client, the host class then builds the bar, and only after that are the dock bars made and the
 * bar docked. Later MDIClientWindowProc diverts menu changes to the bar, while WM_IDLEUPDATECMDUI
 * tests the subclass through m_bSubclassAlive, which both procedures share. OnContextHelp runs a
 * message loop of its own and passes waiting messages to HelpModeFilter; m_bHelpMode tells whether
 * that loop is due, running or over.
 */
#include "framework/menus/COXMenuBarFrame.h"

#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizableMiniDockFrameWnd.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuDockBar.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/afxres.h"
#include "platform/win/keyboard.h"

#include <type_traits>

namespace {

// Pairs a dock bar's id with one alignment bit and a border on the edge facing the client area, so
// the top bar has its border at the bottom.
struct DockSide {
    UINT id;
    DWORD style;
};
// The order the dock bars are made in.
constexpr DockSide kDockSides[] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

// The cast is unchecked: the host in the link must really be a FRAME. MakeHostLink keeps this true
// by naming its own class here and leaving the host pointer set to this.
template <class FRAME>
LRESULT MDIClientThunk(CWnd* host, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return static_cast<FRAME*>(host)->MDIClientWindowProc(hWnd, msg, wParam, lParam);
}

// Covers the client and the non-client range. The second ends at the middle button's double click,
// so non-client X button messages do not count.
bool IsMouseMessage(UINT msg)
{
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

} // namespace

template <class PARENTFRAME, class PARENTDOCKBAR>
COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::COXMenuBarFrame()
{
    this->m_pFloatingFrameClass = RUNTIME_CLASS(COXSizableMiniDockFrameWnd);
}

template <class PARENTFRAME, class PARENTDOCKBAR>
COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::~COXMenuBarFrame() = default;

template <class PARENTFRAME, class PARENTDOCKBAR>
menubarhooks::HostLink COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::MakeHostLink()
{
    menubarhooks::HostLink link = COXMenuBarHost<PARENTFRAME>::MakeHostLink();
    link.mdiClient = &MDIClientThunk<COXMenuBarFrame>;
    return link;
}

template <class PARENTFRAME, class PARENTDOCKBAR>
void COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::CreateDockBar(DWORD dwDockStyle)
{
    for (const DockSide& side : kDockSides) {
        // Only alignment bits are compared, so the border bits in the table cannot select a side.
        // With CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT the loop makes the top bar, then the left one; a
        // second call with the same style makes none, because GetControlBar finds both.
        if (!(side.style & dwDockStyle & CBRS_ALIGN_ANY) || this->GetControlBar(side.id)) continue;
        auto* dock = new COXMenuDockBar<PARENTDOCKBAR>;
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.style, side.id)) {
            delete dock;
            AfxThrowResourceException();
        }
    }
}

template <class PARENTFRAME, class PARENTDOCKBAR>
void COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::SubclassMDIClient()
{
    // m_hWndMDIClient is a member of MDI frames only; for another parent the body is discarded and
    // the method does nothing.
    if constexpr (std::is_base_of_v<CMDIFrameWnd, PARENTFRAME>) {
        const HWND client = this->m_hWndMDIClient;
        if (!::IsWindow(client)) return;
        const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(client, GWLP_WNDPROC));
        if (current == m_pfnOldMDIClientProc) return;
        if (menubarhooks::SubclassMDIClient(client)) {
            // Kept for the comparison above only; messages travel on through
            // CallPreviousMDIClientProc, not through this pointer.
            m_pfnOldMDIClientProc = menubarhooks::PreviousMDIClientProc(client);
            m_bSubclassAlive = TRUE;
        }
    }
}

template <class PARENTFRAME, class PARENTDOCKBAR>
LRESULT COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::MDIClientWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                                                         LPARAM lParam)
{
    COXMenuBar& bar = this->m_menuBar;
    const bool barExists = bar.m_hWnd && ::IsWindow(bar.m_hWnd);
    switch (message) {
    // Answers the probe sent by the frame's WM_IDLEUPDATECMDUI case: the flag can be set here only
    // if the client's messages still pass through this method.
    case WM_NULL: m_bSubclassAlive = TRUE; break;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
        // The child icon and caption buttons on the bar follow.
        if (barExists) bar.PostMessage(WM_IDLEUPDATECMDUI);
        break;
    case WM_MDISETMENU:
        if (wParam && barExists) {
            bar.SetMenu(reinterpret_cast<HMENU>(wParam));
            // The frame keeps no menu of its own; the window list goes to
            // the bar's window menu.
            wParam = 0;
            // Without a window menu on the bar, the caller's lParam goes on unchanged.
            if (HMENU windowMenu = bar.GetWindowMenu()) lParam = reinterpret_cast<LPARAM>(windowMenu);
        }
        break;
    default: break;
    }
    return menubarhooks::CallPreviousMDIClientProc(hWnd, message, wParam, lParam);
}

template <class PARENTFRAME, class PARENTDOCKBAR>
BOOL COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    const BOOL created = PARENTFRAME::OnCreateClient(lpcs, pContext);
    // The link goes in before the subclass, because the host class registers only after the base
    // WM_CREATE, which runs this method, has returned.
    menubarhooks::RegisterHost(this->m_hWnd, MakeHostLink());
    if (created) SubclassMDIClient();
    return created;
}

template <class PARENTFRAME, class PARENTDOCKBAR>
BOOL COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle,
                                                            CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!PARENTFRAME::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // The window has no menu of its own once the bar has taken it, so the default menu is read
    // from the bar, after the base LoadFrame can no longer overwrite it.
    if (this->BarExists()) this->m_hMenuDefault = this->m_menuBar.GetMenu();
    return TRUE;
}

// Lays out once, then compares the docked bar's length with the dock bar on the opposite side and
// repeats the layout once if they differ. For a horizontal bar 800 wide and a bottom dock bar 1024
// wide there is a second pass; with both at 1024 there is none. The result is not compared again,
// so this cannot loop.
template <class PARENTFRAME, class PARENTDOCKBAR>
void COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::RecalcLayout(BOOL bNotify)
{
    PARENTFRAME::RecalcLayout(bNotify);
    COXMenuBar& bar = this->m_menuBar;
    if (!this->BarExists() || bar.IsFloating() || !bar.m_pDockBar) return;
    const bool horz = (bar.GetBarStyle() & CBRS_ORIENT_HORZ) != 0;
    CControlBar* side = this->GetControlBar(horz ? AFX_IDW_DOCKBAR_TOP : AFX_IDW_DOCKBAR_LEFT);
    CControlBar* opposite = this->GetControlBar(horz ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_RIGHT);
    if (!side || !opposite) return;
    CRect barRect, oppositeRect;
    bar.GetWindowRect(&barRect);
    opposite->GetWindowRect(&oppositeRect);
    const int length = horz ? barRect.Width() : barRect.Height();
    const int other = horz ? oppositeRect.Width() : oppositeRect.Height();
    if (length != other) PARENTFRAME::RecalcLayout(bNotify);
}

template <class PARENTFRAME, class PARENTDOCKBAR>
LRESULT COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Host = COXMenuBarHost<PARENTFRAME>;
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = Host::WindowProc(message, wParam, lParam);
        if (result == -1) return -1;
        // The idle probe subclasses the MDI client when creation did not.
        if constexpr (std::is_base_of_v<CMDIFrameWnd, PARENTFRAME>) this->SendMessage(WM_IDLEUPDATECMDUI);
        COXMenuBar& bar = this->m_menuBar;
        if (this->BarExists()) {
            // Docking needs this order: the bar must allow docking and the dock bars must exist
            // before DockControlBar. Id 0 names no particular side, and the empty rectangle gives
            // no position.
            bar.EnableDocking(m_dwDockStyle);
            if (m_dwDockStyle) {
                CreateDockBar(m_dwDockStyle);
                CRect nowhere(0, 0, 0, 0);
                this->DockControlBar(&bar, static_cast<UINT>(0), &nowhere);
            }
        }
        return result;
    }
    case WM_COMMAND:
        // The request that OnContextHelp posts to itself comes back through here, with a high word
        // of 0.
        if (LOWORD(wParam) == ID_CONTEXT_HELP && HIWORD(wParam) == 0) {
            OnContextHelp();
            return 0;
        }
        break;
    case WM_IDLEUPDATECMDUI:
        if constexpr (std::is_base_of_v<CMDIFrameWnd, PARENTFRAME>) {
            if (::IsWindow(this->m_hWndMDIClient)) {
                m_bSubclassAlive = FALSE;
                ::SendMessage(this->m_hWndMDIClient, WM_NULL, 0, 0);
                if (!m_bSubclassAlive) {
                    // Must be cleared first: if the client has its former procedure back,
                    // SubclassMDIClient would find it equal to the remembered one and return
                    // without subclassing.
                    m_pfnOldMDIClientProc = nullptr;
                    SubclassMDIClient();
                    // A menu the client put on the frame while we were not
                    // listening belongs on the bar.
                    if (HMENU own = ::GetMenu(this->m_hWnd)) {
                        ::SetMenu(this->m_hWnd, nullptr);
                        if (this->BarExists()) this->m_menuBar.SetMenu(own);
                    }
                }
            }
        }
        break;
    default: break;
    }
    return Host::WindowProc(message, wParam, lParam);
}

template <class PARENTFRAME, class PARENTDOCKBAR>
BOOL COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::HelpModeFilter(MSG& msg, DWORD* pContext)
{
    *pContext = 0;
    // The message was only peeked at, so it is removed here; left in the queue, it would outlive
    // help mode. The context stays 0 and no help opens.
    if (msg.message == WM_EXITHELPMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
        ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        return FALSE;
    }
    if (IsMouseMessage(msg.message)) {
        // The frame holds the capture, so msg.hwnd does not tell which window the mouse is over;
        // the screen point does.
        HWND under = ::WindowFromPoint(msg.pt);
        const bool ours = under && (under == this->m_hWnd || ::IsChild(this->m_hWnd, under));
        if (!ours) {
            ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
            ::DispatchMessage(&msg);
            return TRUE;
        }
        COXMenuBar& bar = this->m_menuBar;
        const bool overBar = this->BarExists() && (under == bar.m_hWnd || ::IsChild(bar.m_hWnd, under));
        if (overBar) {
            const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
            // A left press, or any mouse message while a popup is open, is let through to the bar.
            // Others, such as a move over the closed bar, are taken from the queue and dropped.
            if (press || COXMenuBar::IsItemDroppedDown(&bar)) {
                // Received without the help capture, the message reaches the
                // bar itself and its popup opens as it always does.
                ::ReleaseCapture();
                if (::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessage(&msg);
                }
                // Dispatching may have run a whole popup menu and a command that ended help mode,
                // so the capture is taken back only if the mode is still active.
                if (this->m_bHelpMode == CFrameWnd::HELP_ACTIVE) this->SetCapture();
            } else {
                ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
            }
            return TRUE;
        }
    }
    return this->ProcessHelpMsg(msg, pContext);
}

// Runs in two steps. The first call sets HELP_ENTERING and posts the command again; the second
// finds that state and runs the loop until the mode changes, the filter returns FALSE or WM_QUIT
// waits.
template <class PARENTFRAME, class PARENTDOCKBAR>
void COXMenuBarFrame<PARENTFRAME, PARENTDOCKBAR>::OnContextHelp()
{
    if (this->m_bHelpMode == CFrameWnd::HELP_ACTIVE || !this->CanEnterHelpMode()) return;
    MSG waiting;
    if (::PeekMessage(&waiting, nullptr, WM_EXITHELPMODE, WM_EXITHELPMODE, PM_NOREMOVE)) return;
    if (this->m_bHelpMode != CFrameWnd::HELP_ENTERING) {
        // The loop starts from the queue, after whatever sent the request.
        this->m_bHelpMode = CFrameWnd::HELP_ENTERING;
        this->PostMessage(WM_COMMAND, ID_CONTEXT_HELP);
        return;
    }
    this->m_bHelpMode = CFrameWnd::HELP_ACTIVE;
    const UINT previous = static_cast<UINT>(this->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_HELPMODEMESSAGE));
    this->SetCapture();
    DWORD context = 0;
    LONG idle = 0;
    CWinThread* thread = AfxGetThread();
    while (this->m_bHelpMode == CFrameWnd::HELP_ACTIVE && ::IsWindow(this->m_hWnd)) {
        MSG msg;
        if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // The count grows 0, 1, 2 while OnIdle asks for more. Then it restarts at 0 after a
            // wait of at most 100 ms or until input arrives.
            if (thread && thread->OnIdle(idle++)) continue;
            idle = 0;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            continue;
        }
        // WM_QUIT was not removed, so it is still there to end the outer message loop.
        if (msg.message == WM_QUIT) break;
        if (!HelpModeFilter(msg, &context)) break;
    }
    this->m_bHelpMode = CFrameWnd::HELP_INACTIVE;
    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    if (!::IsWindow(this->m_hWnd)) return;
    this->SendMessage(WM_SETMESSAGESTRING, previous ? previous : AFX_IDS_IDLEMESSAGE);
    // A context of -1 asks for the default help, another nonzero value opens that topic, and 0
    // opens nothing.
    if (context == static_cast<DWORD>(-1)) this->SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
    else if (context)
        if (CWinApp* app = AfxGetApp()) app->WinHelp(context);
    this->PostMessage(WM_KICKIDLE);
}

// The bodies are visible only here, so another pair of parent classes needs its own line or it
// will not link.
template class COXMenuBarFrame<COXMDIFrameWndSizeDock, COXSizeDockBar>;
