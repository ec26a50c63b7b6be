/*
 * Each call here turns a window and a tool id into a TOOLINFO record and sends it to the tooltip
 * window as a TTM_ message. The record's hwnd and uId together are the tool's key, so a tool can
 * be changed, read or removed only with the pair it was added with. ToolOf builds that key for
 * both kinds of tool, and no list of tools is kept on this side.
 */
#include "platform/mfc/CToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {
TOOLINFO ToolOf(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = AfxHwndOf(pWnd);
    // Id 0 names the window itself as the tool.
    if (nIDTool == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
        // A whole-window tool is keyed by its parent plus its own handle, so text callbacks for it
        // go to the parent.
        ti.hwnd = pWnd ? ::GetParent(ti.hwnd) : nullptr;
    } else {
        ti.uId = nIDTool;
    }
    return ti;
}
} // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, AfxHwndOf(pParentWnd), nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    TOOLINFO ti = ToolOf(pWnd, nIDTool);
    // Only tools with a nonzero id carry a rectangle. Without one given, the client area as it is
    // now is used, and it does not follow later resizing.
    if (nIDTool != 0 && lpRectTool) ti.rect = *lpRectTool;
    else if (nIDTool != 0) ::GetClientRect(pWnd->m_hWnd, &ti.rect);
    if (nIDTool != 0) ti.hwnd = pWnd->m_hWnd;
    // With TTF_SUBCLASS the tooltip watches the tool window's mouse messages itself, so the caller
    // need not use RelayEvent.
    ti.uFlags |= TTF_SUBCLASS;
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    // The string dies when this returns, so the control has to keep its own copy of the text.
    return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti = ToolOf(pWnd, nIDTool);
    if (nIDTool != 0) ti.hwnd = AfxHwndOf(pWnd);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti = ToolOf(pWnd, nIDTool);
    if (nIDTool != 0) ti.hwnd = AfxHwndOf(pWnd);
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TOOLINFO ti = ToolOf(pWnd, nIDTool);
    if (nIDTool != 0) ti.hwnd = AfxHwndOf(pWnd);
    // Zero-filled, so an unknown tool yields an empty string. Longer text is cut to 1023
    // characters plus the terminator.
    TCHAR buf[1024]{};
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, 1024, reinterpret_cast<LPARAM>(&ti));
    str = buf;
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFO ti = ToolOf(pWnd, nIDTool);
    if (nIDTool != 0) ti.hwnd = AfxHwndOf(pWnd);
    if (lpRect) ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}
