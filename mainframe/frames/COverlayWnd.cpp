/*
 * Shows a picture over a view. Create makes the child window, looks for the bitmap file and grows
 * the window to the picture; OnPaint then draws it with white left out. m_hBitmap belongs to the
 * object until its destructor, and null stands for a window that paints nothing.
 */
#include "mainframe/frames/COverlayWnd.h"

#include "app/shared/SharedUtilities.h"
#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDC.h"

IMPLEMENT_DYNAMIC(COverlayWnd, CWnd)

BEGIN_MESSAGE_MAP(COverlayWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// A child that clips its siblings, hidden; the 0x8 bit is the view's own.
constexpr DWORD kOverlayStyle = 0x44000008;

// Draws a bitmap with one colour left out.
void DrawTransparent(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, COLORREF transparent)
{
    HDC memory = ::CreateCompatibleDC(dc);
    // The old bitmap is kept and selected back before the context is deleted, which leaves the
    // caller's bitmap free for its next use.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::TransparentBlt(dc, x, y, width, height, memory, 0, 0, width, height, transparent);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

} // namespace

COverlayWnd::~COverlayWnd()
{
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

BOOL COverlayWnd::Create(CWnd* pView)
{
    if (!pView || !pView->m_hWnd) return FALSE;
    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS);
    if (!CreateEx(0, cls, nullptr, kOverlayStyle, 0, 0, 1, 1, pView->m_hWnd, nullptr)) return FALSE;
    CString path = g_toolsPath + u"\\Data\\Images\\Overlay.bmp";
    // The second place is tried only when the first file does not exist; a first file that fails
    // to load is not replaced by the second.
    if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) path = g_toolsPath + u"\\Data\\Overlay.bmp";
    if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        m_hBitmap = static_cast<HBITMAP>(::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0,
                                                     LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS | LR_DEFAULTSIZE |
                                                         LR_LOADFROMFILE));
    // A file that is no bitmap leaves the window empty; the log says why.
    if (!m_hBitmap && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        AppendToLogFile(u"The overlay picture " + path + u" could not be loaded.\r\n");
    if (m_hBitmap) {
        BITMAP info{};
        ::GetObject(m_hBitmap, sizeof info, &info);
        // Only the size changes: the window stays hidden and where it is until its owner shows and
        // moves it.
        SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void COverlayWnd::OnPaint()
{
    // Made before the test for a bitmap, because it validates the window; without it WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (!m_hBitmap) return;
    BITMAP info{};
    ::GetObject(m_hBitmap, sizeof info, &info);
    // The bitmap's size is in pixels, while drawing takes the context's logical units.
    POINT size{info.bmWidth, info.bmHeight};
    ::DPtoLP(dc.m_hDC, &size, 1);
    CRect client;
    GetClientRect(&client);
    // A window too small for the picture shows none of it.
    if (client.Width() < size.x || client.Height() < size.y) return;
    DrawTransparent(dc.m_hDC, m_hBitmap, client.left, client.top, size.x, size.y, RGB(255, 255, 255));
}

void COverlayWnd::OnLButtonDown(UINT, CPoint) {}
