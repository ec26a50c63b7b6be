/*
 * Manages the life of GDI device context handles and draws the few shapes that take more than one
 * GDI call. A plain object deletes its handle when destroyed, so anything that only borrows a
 * handle must give it up before then. The paint, client and window forms return theirs to the
 * system in their own destructors, and the temporary wrappers made by FromHandle are emptied by
 * DeleteTempMap.
 */
#include "platform/mfc/CDC.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
    if (m_hDC) DeleteDC();
}

// Repeated calls with one handle give the same wrapper until DeleteTempMap runs, so the pointer
// must not be kept beyond that. Only the temporary map is searched: another CDC already holding
// hDC is not found.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC) return nullptr;
    auto& temp = vesk::afx::State().temporaryDC;
    auto it = temp.find(hDC);
    if (it != temp.end()) return it->second.get();
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = hDC;
    CDC* p = dc.get();
    temp.emplace(hDC, std::move(dc));
    return p;
}

void CDC::DeleteTempMap()
{
    auto& temp = vesk::afx::State().temporaryDC;
    // Without this, the destructors run by clear() would delete contexts the wrappers merely
    // borrowed.
    for (auto& [h, dc] : temp) dc->m_hDC = dc->m_hAttribDC = nullptr;
    temp.clear();
}

BOOL CDC::Attach(HDC hDC)
{
    // A null handle is refused and the one already held stays.
    if (!hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Detach empties the object first, so the destructor finds nothing to delete again.
    return ::DeleteDC(Detach());
}

int CDC::StartDoc(const DOCINFOW* info) { return ::StartDoc(m_hDC, info); }

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = lpszDocName;
    return ::StartDoc(m_hDC, &info);
}

int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    // The background colour is the fill, as ExtTextOut with ETO_OPAQUE paints it.
    const COLORREF old = ::SetBkColor(m_hDC, c);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left lines stop one pixel short, leaving the top right and bottom left corners
    // to bottomRight. At 0,0 with size 10 by 5, the top line covers x 0 to 8 and the right line x
    // 9, y 0 to 4.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

int CDC::GetTextFace(CString& name) const
{
    // Room for 63 characters and the terminator; zeroed, so a failed call gives an empty name.
    WCHAR buf[64] = {};
    const int n = ::GetTextFace(m_hDC, 64, buf);
    name = buf;
    return n;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the context, so ~CDC, which runs next, must see a null handle.
    Detach();
}

// A null window gives the context of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast)
{
    HBRUSH halftone = nullptr;
    auto brushOf = [&](CBrush* b) {
        if (b) return static_cast<HBRUSH>(b->m_hObject);
        // Made at most once per call, shared by both bands and deleted at the end.
        if (!halftone) halftone = ::CreateHalftoneBrush();
        return halftone;
    };
    // Strips that do not overlap, so that every pixel of the band is
    // inverted once; a band that fills the rectangle inverts it whole.
    auto band = [&](LPCRECT rect, SIZE border, HBRUSH brush) {
        if (!rect) return;
        const CRect r(*rect);
        if (r.IsRectEmpty() || (border.cx <= 0 && border.cy <= 0)) return;
        const int cx = std::min<int>(std::max<int>(border.cx, 0), r.Width());
        const int cy = std::min<int>(std::max<int>(border.cy, 0), r.Height());
        HGDIOBJ old = ::SelectObject(m_hDC, brush);
        // With a border of 3, a rectangle 100 by 50 gets two strips of 100 by 3 and two of 3 by
        // 44; one 6 wide is inverted whole, since its side strips would meet.
        if (r.Width() <= 2 * cx || r.Height() <= 2 * cy) {
            ::PatBlt(m_hDC, r.left, r.top, r.Width(), r.Height(), PATINVERT);
        } else {
            ::PatBlt(m_hDC, r.left, r.top, r.Width(), cy, PATINVERT);
            ::PatBlt(m_hDC, r.left, r.bottom - cy, r.Width(), cy, PATINVERT);
            ::PatBlt(m_hDC, r.left, r.top + cy, cx, r.Height() - 2 * cy, PATINVERT);
            ::PatBlt(m_hDC, r.right - cx, r.top + cy, cx, r.Height() - 2 * cy, PATINVERT);
        }
        ::SelectObject(m_hDC, old);
    };
    // The old outline goes first, while the pixels under it are still as it left them.
    band(lpRectLast, sizeLast, brushOf(pBrushLast ? pBrushLast : pBrush));
    band(lpRect, size, brushOf(pBrush));
    if (halftone) ::DeleteObject(halftone);
}
