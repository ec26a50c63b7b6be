/*
 * Draws a static control as an etched line, horizontal or vertical, with an optional caption that
 * interrupts it. WindowProc answers the text, erase and paint messages itself and keeps the
 * caption in m_sText, which Paint reads. Text, size and property changes lead to Repaint, which
 * redraws the whole control, as the line pieces depend on all of them. Paint works in coordinates
 * along and across the line, so both directions share the same arithmetic.
 */
#include "controlpack/COXSeparator.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXSeparator, CStatic)

namespace {

constexpr DWORD kDroppedExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;

// The 2-pixel etched piece from `from` to `to` along the line, across it at
// `across`; nothing for a piece without length.
void DrawPiece(CDC* pDC, BOOL vertical, int from, int to, int across, COLORREF shadow, COLORREF highlight)
{
    if (to <= from) return;
    // Draw3dRect gives the top and left edges the first colour and the bottom and right edges the
    // second. At 2 pixels thick, that leaves two touching lines, one dark and one light, which
    // look like a groove.
    if (vertical)
        pDC->Draw3dRect(across, from, 2, to - from, shadow, highlight);
    else
        pDC->Draw3dRect(from, across, to - from, 2, shadow, highlight);
}

} // namespace

COXSeparator::COXSeparator()
    : m_clrText(::GetSysColor(COLOR_WINDOWTEXT)), m_clrShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_clrHighlight(::GetSysColor(COLOR_BTNHIGHLIGHT))
{
}

void COXSeparator::SetTextColor(COLORREF clr, BOOL bRedraw)
{
    m_clrText = clr;
    if (bRedraw) Repaint();
}

void COXSeparator::SetLineColors(COLORREF clrShadow, COLORREF clrHighlight, BOOL bRedraw)
{
    m_clrShadow = clrShadow;
    m_clrHighlight = clrHighlight;
    if (bRedraw) Repaint();
}

void COXSeparator::SetVertical(BOOL bVertical, BOOL bRedraw)
{
    m_bVertical = bVertical;
    if (bRedraw) Repaint();
}

void COXSeparator::Repaint()
{
    // The setters may be called before the window exists; the stored values then show at the first
    // paint.
    if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void COXSeparator::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // A control made by a dialog template may carry a border; the line is
    // the only decoration.
    if (GetStyle() & WS_BORDER) ModifyStyle(WS_BORDER, 0);
    if (GetExStyle() & kDroppedExStyles) ModifyStyleEx(kDroppedExStyles, 0, SWP_FRAMECHANGED);
    // Asks DefWindowProc for the text the window holds, because WindowProc below answers these
    // messages from m_sText, the field being filled here.
    const int length = static_cast<int>(::DefWindowProc(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::DefWindowProc(m_hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The buffer had one place more for the terminator: "Tools" needs 6 characters, and 5 remain.
    text.resize(static_cast<size_t>(length));
    m_sText = text.c_str();
}

LRESULT COXSeparator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) & ~WS_BORDER);
        ::SetWindowLong(m_hWnd, GWL_EXSTYLE, ::GetWindowLong(m_hWnd, GWL_EXSTYLE) & ~kDroppedExStyles);
        // A result of -1 makes the creation fail, so it is passed on before anything else is set
        // up.
        if (CStatic::WindowProc(message, wParam, lParam) == -1) return -1;
        m_sText = cs && cs->lpszName ? cs->lpszName : u"";
        // The frame was measured with the dropped styles.
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return 0;
    }
    case WM_SETTEXT:
        // The text is not passed on to the base class, so m_sText is the current copy and the two
        // messages below must be answered from it. A null pointer clears the caption.
        m_sText = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        Repaint();
        return TRUE;
    case WM_GETTEXTLENGTH:
        return m_sText.GetLength();
    case WM_GETTEXT: {
        const int size = static_cast<int>(wParam);
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        if (size <= 0 || !buffer) return 0;
        // The caller's size includes the terminator: with size 4, "Tools" is cut to "Too" and 3 is
        // returned.
        const int copied = std::min(size - 1, m_sText.GetLength());
        std::copy_n(m_sText.GetString(), copied, buffer);
        buffer[copied] = u'\0';
        return copied;
    }
    case WM_SIZE: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        // The middle of the line and the place of the caption move with the size, so the whole
        // control is redrawn, not just the newly uncovered part.
        Repaint();
        return result;
    }
    case WM_ERASEBKGND: {
        CRect client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        if (dc) Paint(CDC::FromHandle(dc));
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        return CStatic::WindowProc(message, wParam, lParam);
    }
}

void COXSeparator::Paint(CDC* pDC)
{
    // RestoreDC on both ways out puts the old font back before `turned` is destroyed; GDI cannot
    // properly delete a font that is still selected.
    const int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_clrText);
    HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CFont turned;
    if (hFont) {
        if (m_bVertical) {
            LOGFONT lf{};
            ::GetObject(hFont, sizeof lf, &lf);
            // Tenths of a degree, counterclockwise: 900 is a quarter turn, so the text reads
            // upwards.
            lf.lfEscapement = lf.lfOrientation = 900;
            turned.CreateFontIndirect(&lf);
            ::SelectObject(pDC->GetSafeHdc(), turned.GetSafeHandle());
        } else {
            ::SelectObject(pDC->GetSafeHdc(), hFont);
        }
    }

    CRect client;
    GetClientRect(&client);
    const BOOL vertical = m_bVertical;
    // Along the line: x for a horizontal separator, y for a vertical one.
    const int start = vertical ? client.top : client.left;
    const int end = vertical ? client.bottom : client.right;
    const int across = vertical ? client.Width() : client.Height();
    const int acrossStart = vertical ? client.left : client.top;
    // Centres the 2-pixel line: a height of 20 gives 9, so rows 9 and 10 are drawn; a height of 21
    // gives 10, for rows 10 and 11.
    const int lineAcross = acrossStart + across / 2 + across % 2 - 1;

    if (m_sText.IsEmpty()) {
        DrawPiece(pDC, vertical, start, end, lineAcross, m_clrShadow, m_clrHighlight);
        pDC->RestoreDC(saved);
        return;
    }

    CRect measure(0, 0, 0, 0);
    pDC->DrawText(m_sText, &measure, DT_CALCRECT | DT_SINGLELINE);
    // Measured unturned: its width runs along the line either way.
    const int textLength = measure.Width();
    const int textThick = measure.Height();
    // An odd remainder goes before the text: height 20 and text 13 leave 7, so the text starts at
    // 3 + 1 = 4.
    const int textAcross = acrossStart + (across - textThick) / 2 + (across - textThick) % 2;

    // The low bits of a static control's style hold its alignment. Values other than SS_CENTER and
    // SS_RIGHT are laid out as left, or top when vertical.
    const int style = static_cast<int>(GetStyle() & 0x0F);
    int textStart = start;
    if (style == SS_CENTER) {
        // With a length of 200 and text of 60 the text starts at 70, and the pieces run from 0 to
        // 70 - TEXT_GAP and from 130 + TEXT_GAP to 200. Text longer than the control gives a
        // negative start, and DrawPiece then skips both pieces.
        textStart = start + (end - start - textLength) / 2;
        DrawPiece(pDC, vertical, start, textStart - TEXT_GAP, lineAcross, m_clrShadow, m_clrHighlight);
        DrawPiece(pDC, vertical, textStart + textLength + TEXT_GAP, end, lineAcross, m_clrShadow, m_clrHighlight);
    } else if (style == SS_RIGHT) {
        textStart = end - textLength;
        DrawPiece(pDC, vertical, start, textStart - TEXT_GAP, lineAcross, m_clrShadow, m_clrHighlight);
    } else {
        DrawPiece(pDC, vertical, start + textLength + TEXT_GAP, end, lineAcross, m_clrShadow, m_clrHighlight);
    }

    if (vertical) {
        // Turned text runs upwards from its starting point.
        CRect text(textAcross, textStart, textAcross + textThick, textStart + textLength);
        // Hence the bottom edge as origin: text that takes up 70 to 130 starts at y 130 and ends
        // at 70.
        pDC->TextOut(text.left, text.bottom, m_sText);
    } else {
        CRect text(textStart, textAcross, textStart + textLength, textAcross + textThick);
        pDC->DrawText(m_sText, &text, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    }
    pDC->RestoreDC(saved);
}
