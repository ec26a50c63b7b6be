/*
 * Puts a tab control around a frame's MDI client by subclassing the client and laying the control
 * beneath it. Attach ties the two together and asks the frame for a layout; CalcWindowRect then
 * gives the control the whole area and the client the part its tabs leave free. WindowProc keeps
 * the tabs in step with children being activated or destroyed, and sets m_bLayoutPending where a
 * new layout is due. A non-null m_pFrame means attached; without it, messages pass straight to the
 * base class. LoadState applies changed settings by detaching and attaching again.
 */
#include "framework/tabs/COXTabClientWnd.h"
#include "app/shared/WindowTabHold.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <cwctype>

IMPLEMENT_DYNAMIC(COXTabClientWnd, CWnd)

namespace {

constexpr int kMaxBorder = 32;

// An integer of the profile; a missing or non-numeric value gives the default.
int ReadProfileNumber(LPCTSTR section, LPCTSTR entry, int fallback)
{
    CWinApp* app = AfxGetApp();
    if (!app || !section || !*section) return fallback;
    CString text = app->GetProfileString(section, entry, u"");
    text.Trim();
    if (text.IsEmpty()) return fallback;
    int i = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+') ++i;
    // A sign with no digit after it counts as non-numeric.
    if (i >= text.GetLength()) return fallback;
    long long value = 0;
    for (; i < text.GetLength(); ++i) {
        const TCHAR c = text[i];
        if (c < u'0' || c > u'9') return fallback;
        value = value * 10 + (c - u'0');
        // Checked at each digit, so the sum cannot overflow. The limit is the full unsigned 32-bit
        // range, because a style may have its top bit set: 2147483648 comes back as a negative int
        // and regains its bits when cast to DWORD.
        if (value > 0xFFFFFFFFLL) return fallback;
    }
    return static_cast<int>(negative ? -value : value);
}

// Swaps width and height about the top left corner: (10, 20, 110, 50), 100 by 30, becomes (10, 20,
// 40, 120).
void Exchange(CRect& r) { r = CRect(r.left, r.top, r.left + r.Height(), r.top + r.Width()); }

} // namespace

COXTabClientWnd::COXTabClientWnd() = default;

COXTabClientWnd::~COXTabClientWnd()
{
    if (m_pFrame) Detach();
    // Still standing in a chain of procedures (see ReleaseClientWindow):
    // the MDI client keeps its window and the procedures subclassed after us.
    if (m_hWnd) {
        if (::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&vesk::afx::WndProc))
            UnsubclassWindow();
        else
            CWnd::Detach();
    }
}

BOOL COXTabClientWnd::Attach(CMDIFrameWnd* pFrame, DWORD dwTabStyle)
{
    if (m_pFrame || !pFrame || !::IsWindow(pFrame->m_hWnd) || !pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return FALSE;
    const HWND client = pFrame->m_hWndMDIClient;
    if (!::IsWindow(client)) return FALSE;
    CWnd* owner = CWnd::FromHandlePermanent(client);
    // The owner can be this very object when an earlier Detach had to leave its procedure in the
    // chain; the client is then taken up again without a second subclassing. A client held by
    // another object is refused.
    if (owner && owner != this) return FALSE;
    if (!owner && !SubclassWindow(client)) return FALSE;
    // Set before the control is created, because Detach does nothing without a frame and could not
    // undo the subclassing if creation fails.
    m_pFrame = pFrame;
    m_workspace.m_pClient = this;
    // The control lies under the MDI client and paints around it only.
    const DWORD style =
        SanitizeStyle(dwTabStyle) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FOCUSNEVER | TCS_OWNERDRAWFIXED;
    if (!m_workspace.Create(style, CRect(0, 0, 0, 0), pFrame, COXTabWorkspace::kControlId)) {
        Detach();
        return FALSE;
    }
    // Beneath the MDI client, which lies over its display area.
    ::SetWindowPos(m_workspace.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The border is set only after creation, so the frame change below is needed to have the
    // non-client area worked out again.
    m_workspace.m_nBorder = 1;
    if (::IsWindow(m_workspace.m_hWnd))
        m_workspace.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    pFrame->RecalcLayout(TRUE);
    m_workspace.UpdateContents(TRUE);
    return TRUE;
}

BOOL COXTabClientWnd::Detach()
{
    if (!m_pFrame) return FALSE;
    if (m_workspace.m_hWnd && ::IsWindow(m_workspace.m_hWnd)) m_workspace.DestroyWindow();
    m_workspace.m_pClient = nullptr;
    ReleaseClientWindow();
    // Kept in a local because m_pFrame must be null before the layout; CalcWindowRect then leaves
    // no room for tabs.
    CMDIFrameWnd* frame = m_pFrame;
    m_pFrame = nullptr;
    if (::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
    return TRUE;
}

void COXTabClientWnd::ReleaseClientWindow()
{
    if (!m_hWnd) return;
    // Only the procedure on top of the chain can give the window back its
    // previous one; under a procedure subclassed later this one stays in
    // the chain and passes everything on while detached.
    if (::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&vesk::afx::WndProc))
        UnsubclassWindow();
}

CWnd* COXTabClientWnd::GetTabWindow(int index) const
{
    if (index < 0 || index >= m_workspace.GetEntryCount()) AfxThrowInvalidArgException();
    return m_workspace.WindowAt(index);
}

BOOL COXTabClientWnd::UpdateTabTitle(CWnd* pChild, LPCTSTR text)
{
    const BOOL relayout = m_workspace.UpdateTabTitle(pChild, text);
    // No layout runs in this call; the need for one is only noted.
    if (relayout) m_bLayoutPending = TRUE;
    return relayout;
}

BOOL COXTabClientWnd::LoadState(LPCTSTR lpszProfileName)
{
    // A missing entry counts as attached.
    const bool wanted = ReadProfileNumber(lpszProfileName, u"IsAttached", 1) != 0;
    // Without a frame there is nothing to attach to, so this succeeds only when the profile asks
    // for the detached state.
    if (!m_pFrame) return wanted ? FALSE : TRUE;
    int offset = ReadProfileNumber(lpszProfileName, u"Offset", COXTabWorkspace::kDefaultBorder);
    // A value out of range is replaced, not clamped: 40 gives the default border, not 32.
    if (offset < 0 || offset > kMaxBorder) offset = COXTabWorkspace::kDefaultBorder;
    DWORD style =
        static_cast<DWORD>(ReadProfileNumber(lpszProfileName, u"Style", static_cast<int>(COXTabWorkspace::kDefaultStyle)));
    // A saved style is that of a visible child; bits of any other window
    // (pop-up, disabled, minimised ...) mean the value is not one.
    constexpr DWORD kChildBits = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP;
    // Only the upper half is tested, since the lower 16 bits hold the tab control's own styles.
    if (style & 0xFFFF0000 & ~kChildBits) style = COXTabWorkspace::kDefaultStyle;
    style = SanitizeStyle(style);
    const bool controlExists = m_workspace.m_hWnd && ::IsWindow(m_workspace.m_hWnd);
    // When nothing differs, the control is kept and not rebuilt. Both styles go through
    // SanitizeStyle, so they are compared in the same form.
    if (wanted && controlExists && offset == m_workspace.m_nBorder &&
        style == SanitizeStyle(m_workspace.GetStyle()))
        return TRUE;
    // Detach clears m_pFrame, and the frame is needed again for Attach.
    CMDIFrameWnd* frame = m_pFrame;
    Detach();
    if (!wanted) return TRUE;
    if (!Attach(frame, style)) return FALSE;
    // Attach leaves the border at 1, so the saved one goes in afterwards and needs its own frame
    // change and layout.
    m_workspace.m_nBorder = offset;
    m_workspace.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    frame->RecalcLayout(TRUE);
    return TRUE;
}

BOOL COXTabClientWnd::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName || !*lpszProfileName) return FALSE;
    // When not attached, the default border and style are written in place of the control's.
    const bool attached = m_pFrame && m_workspace.m_hWnd && ::IsWindow(m_workspace.m_hWnd);
    app->WriteProfileInt(lpszProfileName, u"IsAttached", attached ? 1 : 0);
    app->WriteProfileInt(lpszProfileName, u"Offset", attached ? m_workspace.m_nBorder : COXTabWorkspace::kDefaultBorder);
    app->WriteProfileInt(lpszProfileName, u"Style",
                         static_cast<int>(attached ? m_workspace.GetStyle() : COXTabWorkspace::kDefaultStyle));
    return TRUE;
}

void COXTabClientWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    if (!m_pFrame) {
        CWnd::CalcWindowRect(lpClientRect, nAdjustType);
        return;
    }
    CRect r(*lpClientRect);
    const HWND tabs = m_workspace.m_hWnd;
    const int b = m_workspace.m_nBorder;
    // Takes the border off both sides, or collapses a side too short for it: with a border of 4, a
    // width of 9 leaves 1 and a width of 8 leaves 0.
    auto shrink = [b](CRect& rect) {
        if (rect.Width() > 2 * b) rect.DeflateRect(b, 0);
        else rect.left = rect.right;
        if (rect.Height() > 2 * b) rect.DeflateRect(0, b);
        else rect.top = rect.bottom;
    };
    // A hidden or missing control takes no room, and the MDI client gets the whole rectangle.
    if (tabs && ::IsWindow(tabs) && (::GetWindowLong(tabs, GWL_STYLE) & WS_VISIBLE)) {
        const DWORD style = static_cast<DWORD>(::GetWindowLong(tabs, GWL_STYLE));
        // r is reduced below, while the control must end up covering the full area.
        const CRect given = r;
        // The control is placed at once: how many rows its tabs take, and so
        // its display area, depends on its width.
        if ((style & TCS_BUTTONS) && (style & TCS_VERTICAL)) {
            ::SetWindowPos(tabs, nullptr, r.left, r.top, r.Height(), r.Width(), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
            // Vertical button tabs are measured as if horizontal: the control has just been given
            // swapped sides, and the rectangle is swapped to match, so the rows wrap along the
            // true length.
            CRect swapped = r;
            Exchange(swapped);
            shrink(swapped);
            CRect adjusted = swapped;
            // These bits are off only while AdjustRect measures, and the full style is put back
            // straight after.
            const DWORD off = TCS_VERTICAL | (style & TCS_RIGHT);
            ::SetWindowLong(tabs, GWL_STYLE, static_cast<LONG>(style & ~off));
            m_workspace.AdjustRect(FALSE, &adjusted);
            ::SetWindowLong(tabs, GWL_STYLE, static_cast<LONG>(style));
            const int insetLeft = adjusted.left - swapped.left, insetTop = adjusted.top - swapped.top;
            const int insetRight = swapped.right - adjusted.right, insetBottom = swapped.bottom - adjusted.bottom;
            shrink(r);
            r.top += insetLeft;
            r.bottom -= insetRight;
            // The insets are turned back to the vertical layout. If the horizontal strip took 24
            // at the top and 2 elsewhere, the client loses 24 on the left and 2 on the right, or
            // the reverse with TCS_RIGHT.
            if (style & TCS_RIGHT) {
                r.left += insetBottom;
                r.right -= insetTop;
            } else {
                r.left += insetTop;
                r.right -= insetBottom;
            }
            ::SetWindowPos(tabs, nullptr, given.left, given.top, given.Width(), given.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ::SetWindowPos(tabs, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            shrink(r);
            if ((style & TCS_BUTTONS) && (style & TCS_BOTTOM)) {
                // Bottom buttons are measured as top ones and the result is then moved up. With a
                // 24 high strip in 0 to 100, AdjustRect gives 24 to 100, and the shift makes it 0
                // to 76, leaving the strip's room below.
                const int top = r.top;
                ::SetWindowLong(tabs, GWL_STYLE, static_cast<LONG>(style & ~TCS_BOTTOM));
                m_workspace.AdjustRect(FALSE, &r);
                ::SetWindowLong(tabs, GWL_STYLE, static_cast<LONG>(style));
                r.OffsetRect(0, top - r.top);
            } else {
                m_workspace.AdjustRect(FALSE, &r);
            }
        }
        // Tabs that need more than the area has turn the rectangle inside out; it is then made
        // empty.
        if (r.left > r.right || r.top > r.bottom) r.SetRectEmpty();
        ::ShowWindow(tabs, SW_SHOWNA);
    }
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    *lpClientRect = r;
    CWnd::CalcWindowRect(lpClientRect, nAdjustType);
}

LRESULT COXTabClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pFrame) return CWnd::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_MDIACTIVATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The base class has run the activation by now, and handlers may have detached the tabs
        // meanwhile, so the frame is tested again.
        if (m_pFrame && m_workspace.m_hWnd) {
            const auto child = reinterpret_cast<HWND>(wParam);
            const int index = m_workspace.IndexOfWindow(child);
            if (index >= 0) m_workspace.SetCurSel(index);
            // With this style, choosing a tab can move rows to the opposite side, which changes
            // the display area.
            if (m_workspace.GetStyle() & TCS_SCROLLOPPOSITE) m_bLayoutPending = TRUE;
        }
        return result;
    }
    case WM_MDIDESTROY: {
        // While the tabs are held, the frame is laid out once at the end.
        const BOOL relayout = !WindowTabsHeld();
        BOOL removed = FALSE;
        // The tab goes before the message is passed on, while the child window still exists. A
        // child with no permanent object is looked up among the tabs by its handle.
        if (CWnd* child = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)))
            removed = m_workspace.RemoveTabOfWindow(child, relayout);
        else if (CWnd* window = m_workspace.WindowAt(m_workspace.IndexOfWindow(reinterpret_cast<HWND>(wParam))))
            removed = m_workspace.RemoveTabOfWindow(window, relayout);
        if (removed && !relayout) m_bLayoutPending = TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        m_bLayoutPending = TRUE;
        return result;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // A zero lParam means the client itself was shown or hidden by a ShowWindow call. The
        // control's visible bit follows it, and CalcWindowRect reads that bit to decide whether
        // tabs take room.
        if (lParam == 0 && m_workspace.m_hWnd && ::IsWindow(m_workspace.m_hWnd)) {
            const LONG style = ::GetWindowLong(m_workspace.m_hWnd, GWL_STYLE);
            ::SetWindowLong(m_workspace.m_hWnd, GWL_STYLE, wParam ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE));
        }
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void COXTabClientWnd::PostNcDestroy()
{
    // The MDI client went with its frame.
    m_pFrame = nullptr;
    // With the frame pointer already null, the destructor will not try to detach from windows that
    // are gone.
    m_workspace.m_pClient = nullptr;
    CWnd::PostNcDestroy();
}
