/*
 * Manages the picture, the tooltip text and some extra message handling on top of the bitmap
 * button. The picture comes from LoadFile or SetBitmapResource, both of which replace what
 * m_bitmap holds. WindowProc notes the focus window on a press, asks for the tab on a release
 * outside the button, and reloads the picture after a change of system colours.
 */
#include "controls/CToolsBitmapButton.h"

#include "controls/ControlServices.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CToolsBitmapButton, CBitmapButton)

void CToolsBitmapButton::PreSubclassWindow()
{
    CBitmapButton::PreSubclassWindow();
    EnableToolTips(TRUE);
}

// The old bitmap goes only after the new one has loaded, so a failure leaves the current picture
// for the caller to replace. The grey shades are mapped to the system colours at load time, which
// is why a colour change needs a reload.
bool CToolsBitmapButton::LoadFile()
{
    const auto bitmap = static_cast<HBITMAP>(
        ::LoadImage(nullptr, m_strBitmapFile, IMAGE_BITMAP, 0, 0,
                    LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS | LR_DEFAULTSIZE));
    if (!bitmap) return false;
    m_bitmap.DeleteObject();
    m_bitmap.Attach(bitmap);
    return true;
}

void CToolsBitmapButton::SetBitmapFile(LPCTSTR path)
{
    if (path && *path) {
        m_strBitmapFile = path;
        if (!LoadFile()) SetBitmapResource(IDB_DEFAULT);
    } else {
        SetBitmapResource(IDB_DEFAULT);
    }
    if (m_hWnd) Invalidate();
}

void CToolsBitmapButton::SetBitmapResource(UINT id)
{
    // Remembered even if the load below fails, because WM_SYSCOLORCHANGE rebuilds the picture from
    // this id.
    m_nBitmapId = id;
    m_bitmap.DeleteObject();
    // Without a colour map the standard button greys become the system's.
    if (HBITMAP bitmap = ::CreateMappedBitmap(AfxGetResourceHandle(), static_cast<INT_PTR>(id), 0, nullptr, 0))
        m_bitmap.Attach(bitmap);
    if (m_hWnd) Invalidate();
}

INT_PTR CToolsBitmapButton::OnToolHitTest(CPoint, TTTOOLINFOW* pTI) const
{
    if (pTI) {
        pTI->hwnd = m_hWnd;
        pTI->uId = 1;
        pTI->uFlags = 0;
        ::GetClientRect(m_hWnd, &pTI->rect);
        // MFC frees the tooltip text with free, so it gets a malloc copy and not a pointer into
        // m_strToolTip. The extra character is the terminator: five characters take 12 bytes.
        const size_t bytes = (static_cast<size_t>(m_strToolTip.GetLength()) + 1) * sizeof(WCHAR);
        auto* text = static_cast<LPWSTR>(std::malloc(bytes));
        if (text) std::memcpy(text, m_strToolTip.GetString(), bytes);
        pTI->lpszText = text;
    }
    // The whole button is one tool, so every point gives the same id, with or without a structure
    // to fill.
    return 1;
}

LRESULT CToolsBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Noted before the base class sees the press, because handling it moves the focus to the
    // button.
    case WM_LBUTTONDOWN: m_pFocusWnd = CWnd::GetFocus(); break;
    case WM_KILLFOCUS: {
        const LRESULT result = CBitmapButton::WindowProc(message, wParam, lParam);
        m_pFocusWnd = nullptr;
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CBitmapButton::WindowProc(message, wParam, lParam);
        // The casts keep the sign: while the mouse is captured, a release left of the button can
        // arrive as 0xFFFB, meaning -5.
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // Dragged off the button: the tab is wanted all the same.
        if (!::PtInRect(&client, point))
            if (const auto activate = TheControlServices().activateProjectTab) activate(GetParent(), m_nCommandId);
        return result;
    }
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = CBitmapButton::WindowProc(message, wParam, lParam);
        if (m_strBitmapFile.IsEmpty() || !LoadFile()) SetBitmapResource(m_nBitmapId);
        Invalidate();
        return result;
    }
    default: break;
    }
    return CBitmapButton::WindowProc(message, wParam, lParam);
}
