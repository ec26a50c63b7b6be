/*
 * Paints a ruler's scale and an inverted line marking the mouse into a device context supplied by
 * OnPaint or by a caller. Create registers the window class, makes the window and ends in
 * Initialize, which makes the two default fonts. The setters store values that the next Draw
 * reads, and some of them also invalidate the window. Draw has DrawScale choose between the column
 * scale and the measurement scale, then inverts again the part of the marker just painted over.
 * TrackMarker changes pixels directly between paints, so the stored marker rectangle and flag must
 * always match what is on the screen.
 */
#include "framework/hooks/COXRulerBar.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_DYNAMIC(COXRulerBar, CWnd)

BEGIN_MESSAGE_MAP(COXRulerBar, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr TCHAR kRulerClass[] = u"RulerBarWnd";

// Registering a name twice in one module fails, so a class that already exists counts as success
// and every later ruler reuses it.
bool RegisterRulerClass()
{
    WNDCLASS existing{};
    if (::GetClassInfo(AfxGetInstanceHandle(), kRulerClass, &existing)) return true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush handle, which keeps index 0
    // distinct from "no brush".
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kRulerClass;
    return ::RegisterClass(&wc) != 0;
}

CString Number(int n)
{
    CString text;
    text.Format(u"%d", n);
    return text;
}

} // namespace

COXRulerBar::COXRulerBar() = default;

COXRulerBar::~COXRulerBar()
{
    // The window goes while the object is still a COXRulerBar, before its fonts and the CWnd base
    // are destroyed.
    if (m_hWnd) DestroyWindow();
}

BOOL COXRulerBar::Create(CWnd* pParentWnd, BOOL bHorizontal, const RECT& rect, DWORD dwStyle, int nUnits, UINT nID)
{
    if (!RegisterRulerClass()) return FALSE;
    if (!CWnd::Create(kRulerClass, u"", dwStyle, rect, pParentWnd, nID)) return FALSE;
    return Initialize(bHorizontal, nUnits);
}

BOOL COXRulerBar::Initialize(BOOL bHorizontal, int nUnits)
{
    m_bHorizontal = bHorizontal;
    m_nUnits = nUnits;
    // A CFont must be empty before another font is created in it, so deleting first lets
    // Initialize be called again on the same ruler.
    m_font.DeleteObject();
    m_fontVertical.DeleteObject();
    m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, u"Times New Roman");
    // The escapement is in tenths of a degree: 900 turns the text a quarter turn, so that it reads
    // upwards on a vertical ruler.
    m_fontVertical.CreateFont(-12, 0, 900, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, u"Times New Roman");
    return TRUE;
}

// --- Settings ----------------------------------------------------------------------------

int COXRulerBar::ComputeFontChecksum(const LOGFONT* lf)
{
    if (!lf) return 0;
    int sum = lf->lfHeight + lf->lfWidth + lf->lfEscapement + lf->lfOrientation + lf->lfWeight;
    const BYTE bytes[] = {lf->lfItalic,        lf->lfUnderline,     lf->lfStrikeOut,     lf->lfCharSet,
                          lf->lfOutPrecision,  lf->lfClipPrecision, lf->lfQuality,       lf->lfPitchAndFamily};
    for (BYTE b : bytes) sum += b;
    // A face name that fills its field has no terminator: the field's end
    // is the name's end.
    for (int i = 0; i < LF_FACESIZE && lf->lfFaceName[i]; ++i) sum += lf->lfFaceName[i];
    return sum;
}

void COXRulerBar::SetScaleAndFont(int nOrigin, const LOGFONT* pLogFont, COLORREF clrBackground, COLORREF clrText)
{
    const int checksum = ComputeFontChecksum(pLogFont);
    // A checksum of 0 stands for "no font given", so it never counts as unchanged: a call with a
    // null font always stores the colours and origin and repaints, but keeps the current font.
    if (nOrigin == m_nOrigin && clrBackground == m_clrBackground && clrText == m_clrText && m_nFontChecksum != 0 &&
        m_nFontChecksum == checksum)
        return;
    m_nFontChecksum = checksum;
    m_nOrigin = nOrigin;
    if (pLogFont) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(pLogFont);
    }
    m_clrBackground = clrBackground;
    m_clrText = clrText;
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

// Stores without repainting; the new units show at the next paint, which Redraw can ask for.
void COXRulerBar::SetUnits(int nUnits)
{
    if (nUnits != m_nUnits) m_nUnits = nUnits;
}

void COXRulerBar::SetZoom(double dZoom, BOOL bRedraw)
{
    m_dZoom = dZoom;
    m_bCustomZoom = TRUE;
    if (bRedraw && m_hWnd) Invalidate();
}

void COXRulerBar::UseDefaultZoom(BOOL bDefault, BOOL bRedraw)
{
    // The custom zoom value itself stays stored, so passing FALSE later brings back the last one
    // given to SetZoom.
    m_bCustomZoom = !bDefault;
    if (bRedraw && m_hWnd) Invalidate();
}

void COXRulerBar::SetScale(int nScale, BOOL bRedraw)
{
    m_nScale = nScale;
    if (bRedraw && m_hWnd) Invalidate();
}

BOOL COXRulerBar::SetOffsetAndScale(int nOffset, int nScale)
{
    m_nScrollOffset = nOffset;
    m_nScale = nScale;
    return TRUE;
}

void COXRulerBar::Redraw()
{
    if (m_hWnd) Invalidate(TRUE);
}

// --- Drawing -------------------------------------------------------------------------------

void COXRulerBar::Draw(CDC* pDC, const CRect& rcRuler, const CRect& rcClip)
{
    if (rcRuler.IsRectEmpty() || rcClip.IsRectEmpty()) return;
    pDC->IntersectClipRect(&rcClip);
    DrawScale(pDC, rcRuler);
    pDC->SelectClipRgn(nullptr);
    if (m_bMarkerShown) {
        CRect rc;
        // The scale has just painted over the marker, but only inside the clip. Inverting the
        // whole marker would erase the part outside it, which is still on the screen.
        if (rc.IntersectRect(&m_rcShownMarker, &rcClip)) InvertMarker(pDC, rc.left, rc.top, rc.right, rc.bottom);
    }
}

void COXRulerBar::DrawScale(CDC* pDC, const CRect& rcRuler)
{
    if (IsCharacterMode()) DrawCharacterScale(pDC, rcRuler);
    else DrawMeasurementScale(pDC, rcRuler);
}

void COXRulerBar::DrawCharacterScale(CDC* pDC, const CRect& rc)
{
    const int W = m_nUnits;
    const int K = W - 2;
    const int G = m_nOrigin;
    const int S = m_nScrollOffset;
    // The width is a divisor below. Leaving here, before anything is selected, also means there is
    // nothing to restore.
    if (W <= 0) return;

    const COLORREF oldBk = pDC->SetBkColor(m_clrBackground);
    pDC->FillSolidRect(&rc, m_clrBackground);
    pDC->IntersectClipRect(&rc);
    CFont* oldFont = pDC->SelectObject(&m_font);
    const COLORREF oldText = pDC->SetTextColor(m_clrText);
    CPen pen(PS_SOLID, 1, m_clrText);
    CPen* oldPen = pDC->SelectObject(&pen);

    const int height = rc.Height();
    const int textTop = rc.top + (height - pDC->GetTextExtent(u" ", 1).cy) / 2;
    const int c = (S - G) / W;
    const int g = G / W;
    // Until the text has scrolled past the origin, the scale starts at the origin; after that it
    // starts just left of the edge. With width 8 and origin 16, offset 0 starts at column -2, x =
    // 10, which puts column 10 at x = 106. Offset 80 starts at column 6, x = -6, which puts column
    // 10 at x = 26, the same 80 pixels further left.
    int n = c > g ? c - g : c;
    int x = c > g ? -K : G - K;
    const int first = n;
    for (; x < rc.Width() + first; x += W, ++n) {
        if (n % 10 == 0) {
            const CString text = Number(n);
            const CSize size = pDC->GetTextExtent(text);
            pDC->TextOut(x - size.cx / 2, textTop, text);
        } else {
            // Columns divisible by five get the longer tick; those divisible by ten have already
            // been given a number instead.
            const int length = n % 5 == 0 ? 5 : 2;
            const int y0 = rc.top + (height - length + 1) / 2;
            pDC->MoveTo(x, y0);
            pDC->LineTo(x, y0 + length);
        }
    }

    pDC->SelectClipRgn(nullptr);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
}

// Unlike the column scale, this one takes its colours from the system and ignores those stored by
// SetScaleAndFont.
void COXRulerBar::DrawMeasurementScale(CDC* pDC, const CRect& rcRuler)
{
    CBrush face(::GetSysColor(COLOR_WINDOW));
    pDC->FillRect(&rcRuler, &face);
    CRect rc = rcRuler;
    rc.DeflateRect(2, 2);
    pDC->IntersectClipRect(&rc);
    CFont* oldFont = pDC->SelectObject(m_bHorizontal ? &m_font : &m_fontVertical);
    const COLORREF oldText = pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = pDC->SelectObject(&pen);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);

    const double s = static_cast<unsigned>(m_nScale);
    const double d = m_nUnits;
    const double z = m_bCustomZoom ? m_dZoom : 100.0;
    const double off = static_cast<unsigned>(m_nScrollOffset);
    // Pixels from one number to the next. At scale 100 and zoom 100 this is 100 for inches and
    // about 39.4 for centimetres.
    const double u = z * (s * 100.0 / d) / 100.0;
    const int m = m_nUnits == kInches ? 10 : 4;
    const double length = m_bHorizontal ? rc.Width() : rc.Height();
    // The loop advances by u, so a zero or negative step would never reach the end.
    if (u > 0.0 && s > 0.0) {
        const double start = m - std::fmod(off, s / 10.0);
        const double end = 2.0 * (s / 10.0) + length + u;
        // The first number lies at or before the ruler's start. With offset 250 and u = 100 it is
        // 2, shifted by 50: number 2 falls at -50 and number 3 at 50.
        const int firstNumber = static_cast<int>(off / u);
        const double shift = std::fmod(off, u);
        int textEnd = 0;
        for (int k = 0; start + k * u < end; ++k) {
            const double p = k * u - shift;
            const int number = firstNumber + k;
            // Subdivisions need more than 7 pixels each. Inches at u = 100 get nine ticks 10
            // pixels apart, the fifth one long; a tighter scale gets a single half-way tick, or
            // none below 14 pixels.
            if (u / m > 7.0) {
                for (int i = 1; i < m; ++i) DrawTick(pDC, rc, p + 0.5 + i * u / m, i == m / 2);
            } else if (u >= 14.0) {
                DrawTick(pDC, rc, p + 0.5 + u / 2.0, TRUE);
            }
            if (number <= 0) continue;
            CString text;
            // Roomy scales show only the last digit, so 12 appears as 2. Tight ones label every
            // fifth number with its last two digits, so 105 appears as 5.
            if (u >= 14.0) text = Number(number % 10);
            else if (number % 5 == 0) text = Number(number % 100);
            else continue;
            const CSize size = pDC->GetTextExtent(text);
            if (m_bHorizontal) {
                const int left = static_cast<int>(std::floor(rc.left + p + 0.5 - size.cx / 2.0));
                // A label that would start before the previous one has ended is left out.
                if (left > textEnd) {
                    pDC->TextOut(left, rc.top + (rc.Height() - size.cy) / 2, text);
                    textEnd = left + size.cx;
                }
            } else {
                // The turned text runs upwards from its starting point, so half its length is
                // added to centre it on the position.
                const int y = static_cast<int>(std::floor(rc.top + p + 0.5 + size.cx / 2.0));
                if (y > textEnd) {
                    pDC->TextOut(rc.left + (rc.Width() - size.cy) / 2, y, text);
                    textEnd = y + size.cy;
                }
            }
        }
    }

    pDC->SelectClipRgn(nullptr);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldText);
}

void COXRulerBar::DrawTick(CDC* pDC, const CRect& rc, double dPos, BOOL bLong)
{
    if (dPos < 0.0) return;
    CPoint from;
    CPoint to;
    if (m_bHorizontal) {
        const int length = bLong ? rc.Height() / 2 : rc.Height() / 4;
        const int x = static_cast<int>(std::floor(dPos + rc.left));
        const int y0 = rc.top + (rc.Height() - length + 1) / 2;
        from = CPoint(x, y0);
        to = CPoint(x, y0 + length);
    } else {
        const int length = bLong ? rc.Width() / 2 : rc.Width() / 4;
        const int y = static_cast<int>(std::floor(dPos + rc.top));
        const int x0 = rc.left + (rc.Width() - length + 1) / 2;
        from = CPoint(x0, y);
        to = CPoint(x0 + length, y);
    }
    // A tick is drawn whole or not at all. PtInRect excludes the right and bottom edges, so a
    // position equal to the width is dropped.
    if (!rc.PtInRect(from) || !rc.PtInRect(to)) return;
    pDC->MoveTo(from);
    pDC->LineTo(to);
}

void COXRulerBar::InvertMarker(CDC* pDC, int left, int top, int right, int bottom)
{
    // PATINVERT combines the selected brush with the pixels by XOR, so a second call with the same
    // rectangle and brush restores them.
    pDC->PatBlt(left, top, right - left, bottom - top, PATINVERT);
}

void COXRulerBar::InvertOutside(CDC* pDC, const CRect& rc, const CRect& except, const CRect& within)
{
    CRect part;
    if (!part.IntersectRect(&rc, &within)) return;
    CRect overlap;
    if (!overlap.IntersectRect(&part, &except)) {
        InvertMarker(pDC, part.left, part.top, part.right, part.bottom);
        return;
    }
    // Up to four bands around the overlap.
    const CRect bands[] = {{part.left, part.top, part.right, overlap.top},
                           {part.left, overlap.bottom, part.right, part.bottom},
                           {part.left, overlap.top, overlap.left, overlap.bottom},
                           {overlap.right, overlap.top, part.right, overlap.bottom}};
    for (const CRect& band : bands)
        if (!band.IsRectEmpty()) InvertMarker(pDC, band.left, band.top, band.right, band.bottom);
}

void COXRulerBar::TrackMarker(CDC* pDC, const CRect& rcRuler, int coordinate)
{
    CRect deflated = rcRuler;
    deflated.DeflateRect(2, 2);
    m_rcMarker = deflated;
    bool hidden = false;
    if (m_bHorizontal) {
        m_rcMarker.left += coordinate;
        // For a ruler from 0 to 200 the inner area is 2 to 198: coordinate 50 gives a line from 52
        // to 53, while 0 and 196 hide the marker.
        hidden = m_rcMarker.left <= 2 || m_rcMarker.left >= deflated.right;
        m_rcMarker.right = std::min<int>(m_rcMarker.left + 1, rcRuler.right - 2);
    } else {
        m_rcMarker.top += coordinate;
        hidden = m_rcMarker.top <= 2 || m_rcMarker.top >= deflated.bottom;
        m_rcMarker.bottom = std::min<int>(m_rcMarker.top + 1, rcRuler.bottom - 2);
    }
    m_rcMarker.NormalizeRect();

    if (hidden) {
        if (m_bMarkerShown) {
            CRect rc;
            if (rc.IntersectRect(&m_rcShownMarker, &rcRuler)) InvertMarker(pDC, rc.left, rc.top, rc.right, rc.bottom);
        }
        m_rcMarker.SetRectEmpty();
        m_rcShownMarker.SetRectEmpty();
        m_bMarkerShown = FALSE;
        return;
    }
    if (m_bMarkerShown) {
        // Only the difference between old and new marker is inverted: first what the old one
        // leaves, then what the new one gains. When the position has not changed, neither call
        // touches a pixel and the line stays visible.
        InvertOutside(pDC, m_rcShownMarker, m_rcMarker, rcRuler);
        InvertOutside(pDC, m_rcMarker, m_rcShownMarker, rcRuler);
    } else {
        InvertMarker(pDC, m_rcMarker.left, m_rcMarker.top, m_rcMarker.right, m_rcMarker.bottom);
    }
    m_rcShownMarker = m_rcMarker;
    m_bMarkerShown = TRUE;
}

void COXRulerBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcClip;
    dc.GetClipBox(&rcClip);
    Draw(&dc, rcClient, rcClip);
}
