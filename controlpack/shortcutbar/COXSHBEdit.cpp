/*
 * Runs one in-place edit from its parameters to a single closing notification. CreateHidden must
 * come first; StartEdit then replaces that window with one of the requested style, fills it and
 * shows it with the focus. While m_bEditing is set, the control holds the mouse capture, so
 * PreTranslateMessage sees clicks outside it, ends the edit and passes them on to the window under
 * the cursor. Enter, Escape, an outside press and the loss of the focus meet in FinishEdit, and
 * text updates reach AdjustSize through the reflected EN_UPDATE.
 */
#include "controlpack/shortcutbar/COXSHBEdit.h"

#include "platform/mfc/CDC.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(COXSHBEdit, CEdit)

namespace {

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool RectInside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The non-client twin of a press, double click or move.
UINT NonClientTwin(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONDBLCLK: return WM_NCRBUTTONDBLCLK;
    case WM_MBUTTONDOWN: return WM_NCMBUTTONDOWN;
    case WM_MBUTTONDBLCLK: return WM_NCMBUTTONDBLCLK;
    default: return 0;
    }
}

} // namespace

// The same colour as the default in OnChildNotify, so the text background and the rest of the
// field match when no colour is given.
COXSHBEdit::COXSHBEdit() { m_brushBack.CreateSolidBrush(::GetSysColor(COLOR_WINDOW)); }

COXSHBEdit::~COXSHBEdit()
{
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL COXSHBEdit::CreateHidden(CWnd* pParent)
{
    if (::IsWindow(m_hWnd)) return TRUE;
    return Create(WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), pParent, SHB_EDIT_ID);
}

BOOL COXSHBEdit::ValidateParams(const SHB_EDIT_PARAMS* p) const
{
    if (!p) return FALSE;
    // 0x3FF is the sum of the ten defined flags, so a mask with another bit is refused.
    if (p->nMask & ~static_cast<DWORD>(0x3FF)) return FALSE;
    if ((p->nMask & SHB_EP_AUTO_SIZE) && !(p->nMask & SHB_EP_BOUND_RECT)) return FALSE;
    if (p->nMask & SHB_EP_SELECTION) {
        // Start 0 with end -1 selects everything and is valid even for an empty text, and start -1
        // means no selection. Otherwise both positions must lie below the length: with 5
        // characters, 4 is the highest accepted.
        const bool all = p->nSelStart == 0 && p->nSelEnd == -1;
        if (!all && p->nSelStart != -1) {
            int length = 0;
            if (p->nMask & SHB_EP_TEXT)
                length = p->lpszText ? static_cast<int>(std::char_traits<TCHAR>::length(p->lpszText)) : 0;
            else if (::IsWindow(m_hWnd))
                length = GetWindowTextLength();
            if (p->nSelStart >= length || p->nSelEnd >= length || p->nSelStart < 0 || p->nSelEnd < -1) return FALSE;
        }
    }
    if (p->nMask & SHB_EP_RECT) {
        if (RectEmpty(p->rectDisplay)) return FALSE;
    } else {
        // Without a display rectangle the edit reuses the present window's place. A window fresh
        // from CreateHidden has no area, so its first start needs SHB_EP_RECT.
        CRect client;
        if (::IsWindow(m_hWnd)) GetClientRect(&client);
        if (client.IsRectEmpty()) return FALSE;
    }
    if ((p->nMask & SHB_EP_BOUND_RECT) && (p->nMask & SHB_EP_RECT) && !RectInside(p->rectDisplay, p->rectBound))
        return FALSE;
    if ((p->nMask & SHB_EP_MIN_RECT) && (p->nMask & SHB_EP_BOUND_RECT) && !RectInside(p->rectMin, p->rectBound))
        return FALSE;
    if ((p->nMask & SHB_EP_MIN_RECT) && RectEmpty(p->rectMin)) return FALSE;
    return TRUE;
}

BOOL COXSHBEdit::StartEdit(const SHB_EDIT_PARAMS* pParams)
{
    if (!::IsWindow(m_hWnd) || !ValidateParams(pParams)) return FALSE;
    // Style, text, place, id and parent are read before the window is destroyed; they are the
    // defaults for whatever the mask leaves out.
    DWORD style = GetStyle();
    CString text;
    GetWindowText(text);
    CRect rect;
    GetWindowRect(&rect);
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    CWnd* pParent = GetParent();
    if (pParent) pParent->ScreenToClient(&rect);

    // The copy outlives the call because the colour requests and AdjustSize read it during the
    // edit.
    if (!m_pParams) m_pParams = std::make_unique<SHB_EDIT_PARAMS>(SHB_EDIT_PARAMS{});
    *m_pParams = *pParams;
    if (pParams->nMask & SHB_EP_TEXT) text = pParams->lpszText ? pParams->lpszText : u"";
    m_pParams->lpszText = nullptr; // the caller's buffer is not kept
    if (pParams->nMask & SHB_EP_RECT) rect = pParams->rectDisplay;
    if (pParams->nMask & SHB_EP_STYLE) style = pParams->dwStyle | WS_CHILD;
    if (pParams->nMask & SHB_EP_FONT) {
        // The font is copied, so the caller may pass a local CFont that ends with its own
        // function.
        m_font.DeleteObject();
        LOGFONT lf{};
        if (pParams->pFont && pParams->pFont->GetSafeHandle() && pParams->pFont->GetLogFont(&lf))
            m_font.CreateFontIndirect(&lf);
    }
    if (pParams->nMask & SHB_EP_MIN_RECT) rect.UnionRect(rect, CRect(pParams->rectMin));

    // An edit control cannot change styles such as ES_MULTILINE after creation, so the window is
    // rebuilt. If Create fails below, the old window is already gone.
    DestroyWindow();
    m_bEditing = FALSE;
    // Created hidden and with m_bEditing clear: the EN_UPDATE caused by filling in the text then
    // does not resize the window before it is complete.
    if (!Create((style | WS_CHILD) & ~WS_VISIBLE, rect, pParent, id)) return FALSE;
    if (m_font.GetSafeHandle()) SetFont(&m_font);
    SetWindowText(text);
    if (pParams->nMask & SHB_EP_BACK_COLOR) {
        m_brushBack.DeleteObject();
        m_brushBack.CreateSolidBrush(pParams->clrBack);
    }
    if (pParams->nMask & SHB_EP_SELECTION) SetSel(pParams->nSelStart, pParams->nSelEnd);
    CRect client;
    GetClientRect(&client);
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
    // Must precede SetFocus, because WM_SETFOCUS takes the capture just when this flag is set.
    m_bEditing = TRUE;
    ShowWindow(SW_SHOW);
    SetFocus();
    return TRUE;
}

void COXSHBEdit::FinishEdit(BOOL bKeepText)
{
    if (!m_bEditing) return;
    // Cleared first because releasing the capture, the parent's handler and hiding the window can
    // take the focus away and come back here. The second entry then returns, so the parent is told
    // once.
    m_bEditing = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CWnd* pParent = GetParent();
    NMSHBEDIT nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    nm.hdr.code = SHB_NOTIFY_EDIT_DONE;
    nm.bOK = bKeepText;
    if (pParent) pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    // The parent reads the text during the notification, while the window still exists, and may
    // destroy it there.
    if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

BOOL COXSHBEdit::PreTranslateMessage(MSG* pMsg)
{
    if (!m_bEditing) return CEdit::PreTranslateMessage(pMsg);
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        FinishEdit(pMsg->wParam == VK_RETURN);
        return TRUE;
    }
    const UINT twin = NonClientTwin(pMsg->message);
    if (twin && pMsg->hwnd == m_hWnd) {
        // Under capture the point may lie left of or above the window. The signed macros keep such
        // negative coordinates intact.
        CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point)) {
            CPoint screen = point;
            ClientToScreen(&screen);
            HWND target = ::WindowFromPoint(screen);
            const bool press = pMsg->message != WM_MOUSEMOVE;
            // The edit ends before the press is passed on, so the target acts on the finished
            // text. A press on the edit's own border also ends it but is not forwarded.
            if (press) FinishEdit(TRUE);
            if (target && target != m_hWnd) {
                // The target's hit test decides the form, as the system would: a client message
                // with client coordinates, or the non-client twin with the hit code and screen
                // coordinates.
                const LRESULT hit = ::SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                if (hit == HTCLIENT) {
                    CPoint local = screen;
                    ::ScreenToClient(target, &local);
                    ::SendMessage(target, pMsg->message, pMsg->wParam, MAKELPARAM(local.x, local.y));
                } else {
                    ::SendMessage(target, twin, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
                }
                ::SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                              MAKELPARAM(static_cast<WORD>(hit), pMsg->message));
            }
            if (press) return TRUE;
            // The forwarded move may have changed the capture; without it, later clicks outside
            // would not arrive here.
            if (m_bEditing && ::GetCapture() != m_hWnd) SetCapture();
            return FALSE;
        }
    }
    const BOOL handled = CEdit::PreTranslateMessage(pMsg);
    if (m_bEditing && ::IsWindow(m_hWnd) && ::GetCapture() != m_hWnd) SetCapture();
    return handled;
}

LRESULT COXSHBEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        if (m_bEditing) SetCapture();
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        // Losing the focus ends the edit just while this window holds the capture. If another
        // window has taken it, the edit stays open.
        if (m_bEditing && ::GetCapture() == m_hWnd) FinishEdit(TRUE);
        return r;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

BOOL COXSHBEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // EN_UPDATE comes before the changed text is drawn, so the window has its new size in time.
    // FALSE lets the parent receive the notification too.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
        AdjustSize();
        return FALSE;
    }
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const COLORREF back =
            m_pParams && (m_pParams->nMask & SHB_EP_BACK_COLOR) ? m_pParams->clrBack : ::GetSysColor(COLOR_WINDOW);
        ::SetBkColor(dc, back);
        if (m_pParams && (m_pParams->nMask & SHB_EP_TEXT_COLOR)) ::SetTextColor(dc, m_pParams->clrText);
        if (pResult) *pResult = reinterpret_cast<LRESULT>(m_brushBack.GetSafeHandle());
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

void COXSHBEdit::AdjustSize()
{
    if (!m_pParams || !m_bEditing) return;
    const SHB_EDIT_PARAMS& p = *m_pParams;
    if (!(p.nMask & SHB_EP_AUTO_SIZE) || !(p.nMask & SHB_EP_BOUND_RECT) || !p.bAutoSize) return;
    // Without a minimum rectangle, the display rectangle is the smallest size.
    const CRect minimum = (p.nMask & SHB_EP_MIN_RECT) ? CRect(p.rectMin) : CRect(p.rectDisplay);
    const CRect bound(p.rectBound);
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        MoveWindow(&minimum);
    } else {
        CRect window;
        GetWindowRect(&window);
        CRect format;
        SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        ClientToScreen(&format);
        // The margins between the window and its formatting rectangle are added to the measured
        // text to get a window size.
        const int ml = format.left - window.left, mt = format.top - window.top;
        const int mr = window.right - format.right, mb = window.bottom - format.bottom;
        CClientDC dc(this);
        CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
        CRect measure(0, 0, std::max(0, bound.Width() - ml - mr), std::max(0, bound.Height() - mt - mb));
        UINT format_flags = DT_CALCRECT | DT_CENTER | DT_VCENTER;
        if (GetStyle() & ES_MULTILINE) format_flags |= DT_WORDBREAK | DT_EDITCONTROL;
        dc.DrawText(text, &measure, format_flags);
        if (old) dc.SelectObject(old);
        int width = std::min(measure.Width() + ml + mr, bound.Width());
        int height = std::min(measure.Height() + mt + mb, bound.Height());
        // The minimum is applied after the bound and therefore wins over it.
        width = std::max(width, minimum.Width());
        height = std::max(height, minimum.Height());
        CRect next = bound;
        // The spare width goes to the side opposite the alignment. With a bound of 200 and a width
        // of 80, w is 120: ES_RIGHT moves the left edge by 120, ES_CENTER takes 60 off each side,
        // and otherwise the right edge moves.
        const int w = bound.Width() - width;
        if (w > 0) {
            const DWORD style = GetStyle();
            if (style & ES_RIGHT) {
                next.left += w;
            } else if (style & ES_CENTER) {
                next.right = bound.right - w / 2;
                next.left = next.right - width;
            } else {
                next.right -= w;
            }
        }
        const int h = bound.Height() - height;
        // The top stays at the bound's top, so the window grows downwards.
        if (h > 0) next.bottom -= h;
        MoveWindow(&next);
    }
    CRect client;
    GetClientRect(&client);
    SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&client));
}
