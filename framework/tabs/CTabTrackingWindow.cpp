/*
 * Handles the pointer as a pair of steps: a hover asks for one leave message, and that leave
 * empties the main window's status text and may reset m_nIndex.
 */
#include "framework/tabs/CTabTrackingWindow.h"

#include "framework/FrameworkMessageIds.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CTabTrackingWindow, CWnd)

CTabTrackingWindow g_tabTrackingWindow;

LRESULT CTabTrackingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEHOVER: {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&track);
        return 0;
    }
    case WM_MOUSELEAVE: {
        if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd))
            main->SendMessage(UM_SET_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u""));
        const DWORD pos = ::GetMessagePos();
        const POINT cursor{GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos))};
        CRect window;
        GetWindowRect(&window);
        // Both the message position and the window rectangle are in screen coordinates. A leave
        // may come with the pointer still inside the rectangle, and then the index is kept.
        if (!window.PtInRect(cursor)) m_nIndex = -1;
        return 0;
    }
    case WM_PAINT: {
        // Begin and end mark the area as painted; without them WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
