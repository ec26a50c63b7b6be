/*
 * Shows a short text in a balloon-shaped popup at a screen point and removes it on a left click.
 * The constructor creates the window hidden, measures the text, builds the outline from those
 * measures, then places and shows the window and takes the capture. Painting reuses the stored
 * font, text rectangle and outline. Closing destroys the window, which in turn frees the object.
 */
#include "mainframe/CNoteWnd.h"

#include "platform/gdi/drawing.h"
#include "platform/gdi/region.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CNoteWnd, CWnd)

BEGIN_MESSAGE_MAP(CNoteWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kNoteColour = RGB(255, 255, 128);

} // namespace

CNoteWnd::CNoteWnd(const CString& text, POINT point) : m_strText(text)
{
    CWnd* owner = AfxGetMainWnd();
    LPCTSTR windowClass = AfxRegisterWndClass(0);
    // A failure leaves m_hWnd null, which is how Show learns of it.
    if (!CreateEx(0, windowClass, u"", WS_POPUP, 0, 0, 0, 0, owner ? owner->m_hWnd : nullptr, nullptr)) return;
    m_font.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS | VARIABLE_PITCH, nullptr);

    // The widest line and the height of all lines; and one line's height,
    // which sets the margins, the corners and the pointer's size.
    int width = 0, height = 0, line = 0;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        int start = 0;
        for (;;) {
            // A text extent ignores line breaks, so each line is measured by itself: "ab\ncd" is
            // split at 2, and the second part starts at 3.
            const int end = m_strText.Find(u'\n', start);
            const CString part = m_strText.Mid(start, end < 0 ? m_strText.GetLength() - start : end - start);
            const CSize size = dc.GetTextExtent(part);
            width = std::max(width, static_cast<int>(size.cx));
            height += size.cy;
            if (end < 0) break;
            start = end + 1;
        }
        line = dc.GetTextExtent(m_strText).cy;
        dc.SelectObject(old);
    }
    const int margin = line / 2;
    m_rcText = RECT{margin, margin, margin + width, margin + height};
    const int balloonWidth = width + 2 * margin, balloonHeight = height + 2 * margin;
    const int centre = margin + width / 2;
    const int windowHeight = balloonHeight + line;

    CRgn balloon, pointer;
    balloon.CreateRoundRectRgn(0, 0, balloonWidth, balloonHeight, line / 4, line / 4);
    // The pointer starts at the text's bottom, a margin inside the balloon, so the two shapes
    // overlap and join without a gap. In that example it runs from (58, 24) and (74, 24) to the
    // tip at (42, 48).
    const POINT tip[] = {
        {centre + line, m_rcText.bottom},
        {centre - line, windowHeight},
        {centre, m_rcText.bottom},
        {centre + line, m_rcText.bottom},
    };
    pointer.CreatePolygonRgn(tip, 4, WINDING);
    m_rgnOutline.CreateRectRgn(0, 0, 0, 0);
    m_rgnOutline.CombineRgn(&balloon, &pointer, RGN_OR);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(shape, m_rgnOutline, nullptr, RGN_COPY);
    ::SetWindowRgn(m_hWnd, shape, FALSE);

    // The pointer's tip, (centre - line, windowHeight) in the window, lands on the point.
    RECT box{};
    m_rgnOutline.GetRgnBox(&box);
    ::SetWindowPos(m_hWnd, nullptr, point.x - (centre - line), point.y - windowHeight, box.right - box.left,
                   box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetCapture();
}

CNoteWnd::~CNoteWnd() = default;

CNoteWnd* CNoteWnd::Show(const CString& text, POINT point)
{
    auto* note = new CNoteWnd(text, point);
    if (note->m_hWnd) return note;
    delete note;
    return nullptr;
}

void CNoteWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    HBRUSH fill = ::CreateSolidBrush(kNoteColour);
    ::FillRect(dc.m_hDC, &client, fill);
    ::DeleteObject(fill);
    ::FrameRgn(dc.m_hDC, m_rgnOutline, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), 1, 1);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    RECT text = m_rcText;
    // DT_NOPREFIX draws an ampersand as it is, just as it was measured.
    dc.DrawText(m_strText, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(old);
}

void CNoteWnd::Close()
{
    // Another window may have taken the capture since, and it must keep it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    DestroyWindow();
}

void CNoteWnd::OnLButtonDown(UINT, CPoint) { Close(); }

void CNoteWnd::OnLButtonDblClk(UINT, CPoint) { Close(); }

// Runs inside the DestroyWindow call in Close, so no member may be touched after that call.
void CNoteWnd::PostNcDestroy() { delete this; }
