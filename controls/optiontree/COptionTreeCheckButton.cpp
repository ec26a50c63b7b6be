/*
 * Keeps a checked flag with a text for each state and draws the box and the current text in two
 * ways. OnPaint draws them in the control's own window, while DrawStateInto draws them on a
 * caller's device context and needs no window. A button release inside the box flips the flag and
 * repaints at once. No notification is sent, so the new state is there to be read through
 * GetCheck.
 */
#include "controls/optiontree/COptionTreeCheckButton.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeCheckButton, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeCheckButton, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeCheckButton::COptionTreeCheckButton()
    : m_frameStyle(DFCS_BUTTONCHECK), m_uncheckedText(u"UnChecked"), m_checkedText(u"Checked")
{
}

COptionTreeCheckButton::~COptionTreeCheckButton()
{
    // The window goes while the object is still of this class, so messages sent during destruction
    // still find its handlers.
    if (m_hWnd) DestroyWindow();
}

void COptionTreeCheckButton::SetCheckText(const CString& checked, const CString& unchecked)
{
    m_checkedText = checked;
    m_uncheckedText = unchecked;
}

void COptionTreeCheckButton::SetOption(DWORD mask, BOOL set)
{
    if (set == 1) m_options |= mask;
    else m_options &= ~mask;
}

BOOL COptionTreeCheckButton::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area from a bitmap, so erasing first would only flicker.
    return FALSE;
}

void COptionTreeCheckButton::OnPaint()
{
    CPaintDC paint(this);
    // The paint DC exists before this test because making it validates the window; without that
    // WM_PAINT would keep coming.
    if (!m_owner) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);

    dc.FillSolidRect(&client, ::GetSysColor(m_owner->IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(COptionTree::GetNormalFont());
    CRect box(client.left + 1, client.top + 4, client.left + 15, client.top + 18);
    // OnLButtonUp tests this rectangle, so before the first paint it is empty and no click
    // toggles.
    m_checkRect = box;
    dc.DrawFrameControl(&box, DFC_BUTTON, m_frameStyle | (m_checked ? DFCS_CHECKED : 0));
    if (m_options & OTREECB_SHOWTEXT) {
        CRect text(box.right + 5, client.top, client.right, client.bottom);
        dc.DrawText(GetStateText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    dc.SelectObject(oldFont);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before its destructor can delete it.
    dc.SelectObject(oldBitmap);
}

void COptionTreeCheckButton::OnLButtonUp(UINT, CPoint point)
{
    if (::PtInRect(&m_checkRect, point)) {
        m_checked = !m_checked;
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
    Default();
}

void COptionTreeCheckButton::DrawStateInto(CDC* dc, const RECT& value, COLORREF textColor, COLORREF backColor) const
{
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(textColor);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(backColor);
    // For a value area starting at (100, 20) the box spans x 101 to 115 and y 24 to 38, and its
    // text starts at x 120.
    CRect box(value.left + 1, value.top + 4, value.left + 15, value.top + 18);
    if (m_options & OTREECB_SHOWCHECK)
        dc->DrawFrameControl(&box, DFC_BUTTON, m_frameStyle | (m_checked ? DFCS_CHECKED : 0));
    if (m_options & OTREECB_SHOWTEXT) {
        CRect text = (m_options & OTREECB_SHOWCHECK) ? CRect(box.right + 5, value.top, value.right, value.bottom)
                                                     : CRect(value);
        dc->DrawText(GetStateText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}
