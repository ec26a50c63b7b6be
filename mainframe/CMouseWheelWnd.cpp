#include "mainframe/CMouseWheelWnd.h"

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "platform/mfc/CDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMouseWheelWnd, CWnd)

BEGIN_MESSAGE_MAP(CMouseWheelWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMouseWheelWnd::CMouseWheelWnd()
{
    m_hBitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kBitmapResource));
}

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
    CPaintDC dc(this);
    if (!m_hBitmap) return;
    const SIZE size = BitmapSize();
    CRect client;
    GetClientRect(&client);
    if (size.cx > client.Width() || size.cy > client.Height()) return;
    const int x = std::max(1, static_cast<int>((client.Width() - size.cx) / 2));
    const int y = std::max(1, static_cast<int>((client.Height() - size.cy) / 2));
    HDC memory = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    // Red marks the parts around the round picture.
    ::TransparentBlt(dc.m_hDC, x, y, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, RGB(255, 0, 0));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
