/*
 * Acts after the list box has handled each message, so the selection is settled when the parent
 * hears of the click.
 */
#include "controls/CItemListBox.h"

IMPLEMENT_DYNAMIC(CItemListBox, CListBox)

void CItemListBox::Hide()
{
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CItemListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_KILLFOCUS:
        if (m_hWnd) Hide();
        break;
    case WM_LBUTTONUP: {
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // A button released outside the list, as after a drag off it, neither hides the list nor
        // tells the parent.
        if (!::PtInRect(&client, point)) break;
        ::ReleaseCapture();
        Hide();
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, UM_CHILD_CLICKED, 0, 0);
        break;
    }
    default: break;
    }
    return result;
}
