/*
 * Paints a filled box with one centred line of text. The text comes from m_strText, not from the
 * window's caption.
 */
#include "controls/CCustomStatic.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CCustomStatic, CStatic)

BEGIN_MESSAGE_MAP(CCustomStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CCustomStatic::SetTextFont(CFont* font)
{
    LOGFONT lf{};
    // A null or unreadable font leaves the current one in place.
    if (!font || !font->GetLogFont(&lf)) return;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

void CCustomStatic::OnPaint()
{
    CPaintDC dc(this);
    // Until a font has been set, the stock GUI font is used. The old font is selected back before
    // the device context is released.
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject ? m_font.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_backColor);
    SIZE extent{};
    ::GetTextExtentPoint32(dc, m_strText, m_strText.GetLength(), &extent);
    ::SetTextColor(dc, m_textColor);
    ::SetBkColor(dc, m_backColor);
    // Wider than the control: starts left of it, still centred.
    ::TextOut(dc, (client.Width() - extent.cx) / 2, (client.Height() - extent.cy) / 2, m_strText, m_strText.GetLength());
    ::SelectObject(dc, oldFont);
}
