/*
 * Draws a colour swatch on a push button and lets a pop-up change it. A click creates the pop-up
 * with this button as its parent, and the pop-up answers with accept, cancel or preview messages.
 * Their handlers update the colour and pass the message on to the button's own parent. The open
 * flag keeps the button drawn pressed from the click until accept or cancel.
 */
#include "controls/optiontree/COptionTreeFontSelColorButton.h"

#include "controls/optiontree/COptionTreeColorPopUp.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNCREATE(COptionTreeFontSelColorButton, CButton)

BEGIN_MESSAGE_MAP(COptionTreeFontSelColorButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_MESSAGE(OTREECP_ACCEPT, OnAccept)
    ON_MESSAGE(OTREECP_CANCEL, OnCancel)
    ON_MESSAGE(OTREECP_PREVIEW, OnPreview)
END_MESSAGE_MAP()

COptionTreeFontSelColorButton::COptionTreeFontSelColorButton() : m_defaultColor(::GetSysColor(COLOR_APPWORKSPACE)) {}

COptionTreeFontSelColorButton::~COptionTreeFontSelColorButton() = default;

void COptionTreeFontSelColorButton::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void COptionTreeFontSelColorButton::SetColor(COLORREF color)
{
    m_color = color;
    // The colour may be set before the window exists; then there is nothing to repaint yet.
    if (m_hWnd) Invalidate();
}

void COptionTreeFontSelColorButton::ToParent(UINT message, COLORREF color)
{
    // The parent gets the colour in wParam and this button's control ID in lParam.
    if (CWnd* parent = GetParent()) parent->SendMessage(message, color, GetDlgCtrlID());
}

BOOL COptionTreeFontSelColorButton::OnClicked()
{
    m_open = TRUE;
    CRect r;
    GetWindowRect(&r);
    auto* popUp = new COptionTreeColorPopUp;
    popUp->SetDefaultColor(m_defaultColor);
    // kDefault is a marker, so the pop-up gets the real default instead: with a default of
    // RGB(255, 0, 0), an m_color of 0xFF000000 is passed as 0x000000FF.
    if (!popUp->Create(m_color == kDefault ? m_defaultColor : m_color, this, r.left, r.bottom, m_defaultText,
                       m_customText)) {
        delete popUp;
        m_open = FALSE;
    }
    ToParent(OTREECP_DROPDOWN, m_color);
    // TRUE ends the reflected click here, so the parent gets no BN_CLICKED.
    return TRUE;
}

LRESULT COptionTreeFontSelColorButton::OnAccept(WPARAM color, LPARAM)
{
    const COLORREF old = m_color;
    m_open = FALSE;
    SetColor(static_cast<COLORREF>(color));
    ToParent(OTREECP_CLOSEUP, m_color);
    ToParent(OTREECP_ACCEPT, m_color);
    // With tracking on, a preview may already have set m_color to the accepted colour; old then
    // equals it and no further preview goes out.
    if (old != m_color) ToParent(OTREECP_PREVIEW, m_color);
    return 1;
}

LRESULT COptionTreeFontSelColorButton::OnCancel(WPARAM color, LPARAM)
{
    m_open = FALSE;
    SetColor(static_cast<COLORREF>(color));
    ToParent(OTREECP_CLOSEUP, m_color);
    ToParent(OTREECP_CANCEL, m_color);
    return 1;
}

LRESULT COptionTreeFontSelColorButton::OnPreview(WPARAM color, LPARAM)
{
    // Without tracking the button keeps its colour, but the parent is still told.
    if (m_track) SetColor(static_cast<COLORREF>(color));
    ToParent(OTREECP_PREVIEW, static_cast<COLORREF>(color));
    return 1;
}

void COptionTreeFontSelColorButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect r = item->rcItem;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const bool pushed = (item->itemState & ODS_SELECTED) || m_open;
    dc->DrawFrameControl(&r, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    CRect inner = r;
    inner.DeflateRect(4, 4);
    if (pushed) inner.OffsetRect(1, 1);
    if ((item->itemState & ODS_FOCUS) || m_open) dc->DrawFocusRect(&inner);
    inner.DeflateRect(2, 2);
    // The arrow and an etched edge left of it.
    const int arrowLeft = inner.right - 6;
    const COLORREF arrow = disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    const int mid = inner.top + inner.Height() / 2 - 1;
    // Two rows form the arrow: 4 pixels wide at arrowLeft, then 2 pixels wide starting one pixel
    // further right.
    for (int i = 0; i < 2; ++i) dc->FillSolidRect(arrowLeft + i, mid + i, 4 - 2 * i, 1, arrow);
    CRect edge(arrowLeft - 4, inner.top, arrowLeft - 2, inner.bottom);
    dc->DrawEdge(&edge, EDGE_ETCHED, BF_LEFT);
    if (!disabled) {
        CRect swatch(inner.left, inner.top, arrowLeft - 6, inner.bottom);
        dc->FillSolidRect(&swatch, m_color == kDefault ? m_defaultColor : m_color);
        dc->FrameRect(&swatch, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
}
