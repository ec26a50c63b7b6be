/*
 * Draws a small round marker once into a bitmap and shows it in a child window of an editor. The
 * constructor makes the bitmap and the destructor frees it; in between, the window's region and
 * its painting both take their size from it. Painting stays blank until the window has grown large
 * enough to hold the picture.
 */
#include "mainframe/CMouseWheelWnd.h"

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMouseWheelWnd, CWnd)

BEGIN_MESSAGE_MAP(CMouseWheelWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// The marker's picture (the program's bitmap 130): a light disc with a
// black rim, an arrow up, an arrow down and a dot in the middle, on red,
// which the painting leaves out.
HBITMAP MakeMarkerBitmap()
{
    constexpr int size = CMouseWheelWnd::kMarkerSize;
    HDC screen = ::GetDC(nullptr);
    // Matched to the screen DC, because a new memory DC holds a monochrome bitmap and would give
    // one without colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (bitmap) ::DeleteObject(bitmap);
        if (dc) ::DeleteDC(dc);
        return nullptr;
    }
    // The bitmap has to leave this DC at the end: it can be selected into only one DC at a time,
    // and OnPaint selects it again.
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, size, size};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &all, red);
    ::DeleteObject(red);
    HBRUSH disc = ::CreateSolidBrush(RGB(240, 240, 240));
    HGDIOBJ oldBrush = ::SelectObject(dc, disc);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Ellipse(dc, 0, 0, size, size);
    ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    const POINT up[] = {{13, 4}, {9, 9}, {17, 9}};
    const POINT down[] = {{13, 21}, {9, 16}, {17, 16}};
    ::Polygon(dc, up, 3);
    ::Polygon(dc, down, 3);
    ::Ellipse(dc, 11, 11, 15, 15);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(disc);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    return bitmap;
}

} // namespace

CMouseWheelWnd::CMouseWheelWnd() { m_hBitmap = MakeMarkerBitmap(); }

CMouseWheelWnd::~CMouseWheelWnd()
{
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

SIZE CMouseWheelWnd::BitmapSize() const
{
    if (!m_hBitmap) return {kMarkerSize, kMarkerSize};
    BITMAP info{};
    ::GetObject(m_hBitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

BOOL CMouseWheelWnd::Create(CWnd* pEditor)
{
    if (!pEditor || !pEditor->m_hWnd) return FALSE;
    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS);
    if (!CreateEx(0, cls, nullptr, 0x44000008, 0, 0, 1, 1, pEditor->m_hWnd, nullptr)) return FALSE;
    const SIZE size = BitmapSize();
    // The window owns the region from here on.
    ::SetWindowRgn(m_hWnd, ::CreateEllipticRgn(3, 3, size.cx + 2, size.cy + 2), FALSE);
    return TRUE;
}

void CMouseWheelWnd::OnPaint()
{
    // Made before the early returns because it validates the window; otherwise WM_PAINT would keep
    // coming.
    CPaintDC dc(this);
    if (!m_hBitmap) return;
    const SIZE size = BitmapSize();
    CRect client;
    GetClientRect(&client);
    // The window is created 1 by 1, too small for the picture.
    if (size.cx > client.Width() || size.cy > client.Height()) return;
    // Centred, but at least one pixel in: a client 32 wide gives (32 - 26) / 2 = 3, one 26 wide
    // gives 0, raised to 1.
    const int x = std::max(1, static_cast<int>((client.Width() - size.cx) / 2));
    const int y = std::max(1, static_cast<int>((client.Height() - size.cy) / 2));
    HDC memory = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    // Red marks the parts around the round picture.
    ::TransparentBlt(dc.m_hDC, x, y, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, RGB(255, 0, 0));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
