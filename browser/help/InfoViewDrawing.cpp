/*
 * Small helpers for a tab's views: measuring a font, making the child windows, painting their
 * background and moving the keyboard focus. The focus moves in two steps: TakeTabKey only posts
 * the next tab stop, and FocusControl tests that window again before it gets the focus.
 */
#include "browser/help/InfoViewDrawing.h"

#include "browser/help/InfoTabMessages.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

namespace help {

int FontTextHeight(HWND window, HFONT font, int otherwise)
{
    int height = otherwise;
    if (HDC dc = ::GetDC(window)) {
        // With a null font nothing is selected, and the font already in the device context is
        // measured.
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        TEXTMETRIC metrics{};
        if (::GetTextMetrics(dc, &metrics) && metrics.tmHeight > 0) height = metrics.tmHeight;
        if (old) ::SelectObject(dc, old);
        ::ReleaseDC(window, dc);
    }
    return height;
}

BOOL CreateTabView(CWnd& view, CWnd* parent, UINT id, LPCTSTR name)
{
    // The class is registered on the first call; later calls reuse the name kept in the static.
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return view.CWnd::CreateEx(0, windowClass, name, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                              CRect(0, 0, 10, 10), parent, id);
}

void FillButtonFace(CDC* dc)
{
    RECT box{};
    ::GetClipBox(dc->m_hDC, &box);
    HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc->m_hDC, &box, brush);
    ::DeleteObject(brush);
}

bool TakeTabKey(CWnd& view, const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB || !view.m_hWnd) return false;
    // Ctrl+Tab and Alt+Tab are not taken here.
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
    // The view's own control the key reached (a combo box's edit field is
    // the box's child).
    HWND control = msg->hwnd;
    while (control && ::GetParent(control) != view.m_hWnd) control = ::GetParent(control);
    // The climb ran out of parents: the key went to the view itself or to a window outside it.
    if (!control) return false;
    if (HWND next = ::GetNextDlgTabItem(view.m_hWnd, control, ::GetKeyState(VK_SHIFT) < 0))
        view.PostMessage(UM_DIALOG_FOCUS_CONTROL, 0, reinterpret_cast<LPARAM>(next));
    // The key counts as taken even when there is no next tab stop.
    return true;
}

void FocusControl(CWnd& view, HWND control)
{
    if (control && ::IsChild(view.m_hWnd, control) && ::IsWindowEnabled(control) && ::IsWindowVisible(control))
        ::SetFocus(control);
}

} // namespace help
