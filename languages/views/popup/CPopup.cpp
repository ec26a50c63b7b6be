#include "languages/views/popup/CPopup.h"

#include "languages/views/popup/IPopupCtrlEvent.h"

#include "platform/gdi/icon.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <set>

namespace {

// The popup's own request to close, cancelled, posted when a mode is
// cancelled (a message box, a drag) so that the close runs outside it.
constexpr UINT kCloseRequest = WM_USER + 0x100;

std::set<const CPopup*>& OpenPopups()
{
    static std::set<const CPopup*> open;
    return open;
}

int g_lastPopupResult = 1;

} // namespace

IMPLEMENT_DYNCREATE(CPopup, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CPopup, CMiniFrameWnd)
    ON_WM_ACTIVATE()
    ON_WM_CANCELMODE()
    ON_MESSAGE(kCloseRequest, OnCloseRequest)
END_MESSAGE_MAP()

CPopup::CPopup() { OpenPopups().insert(this); }

CPopup::~CPopup() { OpenPopups().erase(this); }

int CPopup::LastResult() { return g_lastPopupResult; }

bool CPopup::IsOpen(const CPopup* popup) { return popup && OpenPopups().count(popup) && !popup->m_bClosed; }

BOOL CPopup::ShowAt(CWnd* hosted, IPopupCtrlEvent* sink, CPopup* popup, const CRect& at)
{
    if (!popup) return FALSE;
    if (!hosted || !::IsWindow(hosted->GetSafeHwnd()) || (sink && !sink->OnInit())) {
        delete popup;
        return FALSE;
    }
    CRect hostedRect;
    hosted->GetWindowRect(&hostedRect);
    // The frame is 10 pixels wider and taller than the hosted window, and
    // all of it must be on the screen.
    const int w = hostedRect.Width() + 10;
    const int h = hostedRect.Height() + 10;
    const int screenW = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenH = ::GetSystemMetrics(SM_CYSCREEN);
    int x = at.left;
    int y = at.top;
    // No room to the right: right-aligned to the point; none below: above it.
    if (x + w > screenW) x = at.right - w;
    if (y + h > screenH) y = at.top - h;
    // Still off the screen: against its edge, never past its top left.
    if (x + w > screenW) x = screenW - w;
    if (y + h > screenH) y = screenH - h;
    x = std::max(x, 0);
    y = std::max(y, 0);

    CWnd* owner = hosted->GetParentFrame();
    if (!owner) owner = hosted->GetParent();
    CWnd* top = hosted->GetTopLevelParent();
    popup->m_hwndFocusBack = top && top->GetSafeHwnd() != hosted->GetSafeHwnd() ? top->GetSafeHwnd() : nullptr;
    DWORD style = WS_POPUP;
    if (popup->m_hwndFocusBack) style |= MFS_SYNCACTIVE;
    const CRect frameRect(x, y, x + w, y + h);
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    using Own = BOOL (CMiniFrameWnd::*)(DWORD, LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT);
    if (!(popup->*static_cast<Own>(&CMiniFrameWnd::CreateEx))(WS_EX_WINDOWEDGE, cls, u"", style, frameRect, owner,
                                                                0)) {
        // A frame that was never made is deleted here; one destroyed during
        // its creation has deleted itself.
        if (!popup->GetSafeHwnd() && OpenPopups().count(popup)) delete popup;
        return FALSE;
    }
    popup->m_pSink = sink;
    popup->m_pHosted = hosted;
    popup->m_hwndOldParent = ::GetParent(hosted->m_hWnd);
    hosted->SetParent(popup);
    hosted->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    hosted->ShowWindow(SW_SHOW);
    popup->ShowWindow(SW_SHOW);
    if (sink && IsOpen(popup)) sink->OnShow();
    return TRUE;
}

void CPopup::Close(CPopup* popup, int result, bool restoreFocus)
{
    if (!IsOpen(popup)) {
        g_lastPopupResult = 1;
        return;
    }
    popup->m_bClosed = true;
    if (popup->m_pSink) popup->m_pSink->OnClose(result);
    popup->m_pSink = nullptr;
    // The rest of a click that chose an item must not reach the window
    // under the popup once it has gone.
    MSG pending;
    for (HWND hwnd : {popup->GetSafeHwnd(), popup->m_pHosted ? popup->m_pHosted->GetSafeHwnd() : nullptr}) {
        if (!hwnd) continue;
        while (::PeekMessage(&pending, hwnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE)) {
        }
    }
    const HWND focusBack = popup->m_hwndFocusBack;
    if (CWnd* hosted = popup->m_pHosted) {
        popup->m_pHosted = nullptr;
        if (::IsWindow(hosted->GetSafeHwnd())) {
            hosted->ShowWindow(SW_HIDE);
            if (popup->m_hwndOldParent && ::IsWindow(popup->m_hwndOldParent))
                ::SetParent(hosted->m_hWnd, popup->m_hwndOldParent);
        }
        delete hosted;
    }
    if (::IsWindow(popup->GetSafeHwnd())) popup->DestroyWindow(); // deletes the popup
    if (restoreFocus && focusBack && ::IsWindow(focusBack)) ::SetFocus(focusBack);
    g_lastPopupResult = result & 0xFF;
}

BOOL CPopup::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        break;
    default:
        return CMiniFrameWnd::PreTranslateMessage(pMsg);
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        Close(this, 1, true);
        return TRUE;
    }
    IPopupCtrlEvent* sink = m_pSink;
    if (sink && (!m_pHosted || pMsg->hwnd != m_pHosted->GetSafeHwnd())) sink = sink->GetSinkFor(pMsg->hwnd);
    if (!sink) return CMiniFrameWnd::PreTranslateMessage(pMsg);
    const UINT repeat = LOWORD(pMsg->lParam);
    const UINT flags = HIWORD(pMsg->lParam);
    const int x = static_cast<short>(LOWORD(pMsg->lParam));
    const int y = static_cast<short>(HIWORD(pMsg->lParam));
    int reply = IPopupCtrlEvent::kNotHandled;
    switch (pMsg->message) {
    case WM_KEYDOWN: reply = sink->OnKeyDown(static_cast<UINT>(pMsg->wParam), repeat, flags); break;
    case WM_CHAR: reply = sink->OnChar(static_cast<UINT>(pMsg->wParam), repeat, flags); break;
    case WM_LBUTTONDOWN: reply = sink->OnLButtonDown(static_cast<UINT>(pMsg->wParam), x, y); break;
    case WM_LBUTTONUP: reply = sink->OnLButtonUp(static_cast<UINT>(pMsg->wParam), x, y); break;
    }
    switch (reply) {
    case IPopupCtrlEvent::kChoose: Close(this, 0, true); return TRUE;
    case IPopupCtrlEvent::kCancel: Close(this, 1, true); return TRUE;
    case IPopupCtrlEvent::kHandled: return TRUE;
    default: return CMiniFrameWnd::PreTranslateMessage(pMsg);
    }
}

void CPopup::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CMiniFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState != WA_INACTIVE || m_bClosed) return;
    // Clicking elsewhere cancels; the focus goes back only when the main
    // window itself is what the user went to.
    const bool toOwner = pWndOther && m_hwndFocusBack && pWndOther->GetSafeHwnd() == m_hwndFocusBack;
    Close(this, 1, toOwner);
}

void CPopup::OnCancelMode()
{
    CMiniFrameWnd::OnCancelMode();
    if (!m_bClosed) PostMessage(kCloseRequest);
}

LRESULT CPopup::OnCloseRequest(WPARAM, LPARAM)
{
    Close(this, 1, false);
    return 0;
}

void CPopup::PostNcDestroy()
{
    // A frame destroyed from outside still lets its control go.
    if (!m_bClosed) {
        m_bClosed = true;
        if (m_pSink) m_pSink->OnClose(1);
        m_pSink = nullptr;
        CWnd* hosted = m_pHosted;
        m_pHosted = nullptr;
        delete hosted;
    }
    CMiniFrameWnd::PostNcDestroy(); // deletes this
}
