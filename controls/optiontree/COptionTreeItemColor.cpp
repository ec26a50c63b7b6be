/*
 * Shows a colour in an option tree row and has a pop-up change it. Without the edit focus, the
 * tree's draw pass paints the swatch and text through DrawValueArea; with it, the item's own
 * window paints the same picture in OnPaint, both by way of DrawColor. A click opens the pop-up,
 * which answers with OTREECP messages: accept commits through FinishEdit, cancel does not.
 * m_hasFocus says which side paints and whether an edit is still open, so it is lowered before
 * each FinishEdit.
 */
#include "controls/optiontree/COptionTreeItemColor.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeColorPopUp.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemColor, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeItemColor, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(OTREECP_PREVIEW, OnPopUpPreview)
    ON_MESSAGE(OTREECP_CLOSEUP, OnPopUpCloseUp)
    ON_MESSAGE(OTREECP_ACCEPT, OnPopUpAccept)
    ON_MESSAGE(OTREECP_CANCEL, OnPopUpCancel)
END_MESSAGE_MAP()

COptionTreeItemColor::COptionTreeItemColor()
{
    SetKind(kColor);
}

COptionTreeItemColor::~COptionTreeItemColor()
{
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemColor::CreateColorItem(DWORD options, COLORREF color, COLORREF automaticColor)
{
    COptionTree* owner = GetOwnerTree();
    // The window becomes a child of the tree's list window, so it needs an owner; a second call
    // while the window exists is refused and leaves the colours and options as they were.
    if (!owner || m_hWnd) return FALSE;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const BOOL created = CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    m_options = options;
    m_color = color;
    m_automatic = automaticColor;
    PlaceAtValue();
    // Created visible but hidden at once: until ShowEditWindow runs, the row shows what
    // DrawValueArea paints.
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemColor::SetOption(DWORD options, BOOL set)
{
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

CString COptionTreeItemColor::GetColorText() const
{
    CString text;
    // A COLORREF keeps red in its lowest byte, so the parts are taken out one by one instead of
    // printing the number whole. Red 255, green 128, blue 0 gives "#FF8000" or "RGB (255, 128,
    // 0)".
    if (m_options & OTREE_OPTION_HEXTEXT)
        text.Format(u"#%02X%02X%02X", GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
    else
        text.Format(u"RGB (%d, %d, %d)", GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
    return text;
}

void COptionTreeItemColor::PlaceAtValue()
{
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void COptionTreeItemColor::DrawColor(CDC* dc, const RECT& rect)
{
    // A 16 by 16 frame with a 14 by 14 fill leaves a one-pixel border. For a rect at left 100, top
    // 50 the frame spans 100 to 116 and 52 to 68, the fill 101 to 115 and 53 to 67, and the text
    // starts at 120.
    CRect square(rect.left, rect.top + 2, rect.left + 16, rect.top + 18);
    dc->FillRect(&square, CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNSHADOW)));
    CRect inside(rect.left + 1, rect.top + 3, rect.left + 15, rect.top + 17);
    dc->FillSolidRect(&inside, m_color);
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect text(rect.left + 20, rect.top, rect.right, rect.bottom);
    dc->DrawText(GetColorText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemColor::DrawValueArea(CDC* dc, const RECT* value)
{
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    const RECT& r = m_valueRect;
    // The hidden window follows its row whenever the row is drawn; no repaint is asked for because
    // the picture is drawn here.
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    DrawColor(dc, *value);
}

BOOL COptionTreeItemColor::OnEraseBkgnd(CDC*)
{
    // Nothing is erased: while focused, OnPaint covers the whole client area in one copy, and an
    // erase before it would flicker.
    return FALSE;
}

void COptionTreeItemColor::OnPaint()
{
    // Constructed before the early returns, because beginning the paint validates the window;
    // otherwise WM_PAINT would keep coming.
    CPaintDC paint(this);
    if (!m_hasFocus) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    // Made from the paint DC: a fresh memory DC holds a monochrome bitmap, and a bitmap compatible
    // with that would lose the colours.
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, GetBackgroundColor());
    DrawColor(&dc, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before its destructor deletes it.
    dc.SelectObject(oldBitmap);
}

void COptionTreeItemColor::ShowEditWindow()
{
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    PlaceAtValue();
    // Taking the focus raises m_hasFocus in OnSetFocus, which hands the painting over to OnPaint.
    SetFocus();
}

void COptionTreeItemColor::MoveEditWindow()
{
    if (!m_hWnd) return;
    PlaceAtValue();
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemColor::RefreshEditWindow()
{
    if (m_hWnd) PlaceAtValue();
}

void COptionTreeItemColor::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemColor::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemColor::HandleDeselected()
{
    // An edit the focus left for a window outside the tree ends here.
    if (m_hasFocus && ::GetFocus() != m_hWnd) {
        // Lowered first, so that a redraw during FinishEdit is not turned away by DrawValueArea.
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemColor::OpenPopUp(POINT screen)
{
    // The pop-up takes the focus before this window hides: hiding the focus
    // window would hand the focus to the rows and commit the old colour,
    // leaving the choice made in the pop-up unreported.
    auto* popUp = new COptionTreeColorPopUp;
    popUp->SetDefaultColor(m_automatic);
    // A pop-up that fails to open is deleted here; one that opens outlives this call and reports
    // to this window later.
    if (!popUp->Create(m_color, this, screen.x, screen.y, u"Automatic", u"More Colors...")) delete popUp;
    ShowWindow(SW_HIDE);
    if (COptionTree* owner = GetOwnerTree()) owner->UpdateView();
}

void COptionTreeItemColor::OnLButtonUp(UINT, CPoint)
{
    // The message's point is in client coordinates, while OpenPopUp wants a screen point.
    POINT at;
    ::GetCursorPos(&at);
    OpenPopUp(at);
}

void COptionTreeItemColor::PopUpClosed()
{
    m_hasFocus = FALSE;
    COptionTree* owner = GetOwnerTree();
    if (!owner || !owner->m_hWnd) return;
    owner->UpdateView();
    HWND focus = ::GetFocus();
    // The list takes the focus when nobody has it, when this hidden window has it or when it lies
    // outside the tree; another control inside the tree keeps it.
    if (!focus || focus == m_hWnd || !::IsChild(owner->m_hWnd, focus)) owner->GetListWindow()->SetFocus();
}

LRESULT COptionTreeItemColor::OnPopUpPreview(WPARAM color, LPARAM)
{
    if (m_options & OTREE_OPTION_LIVEUPDATE) m_color = static_cast<COLORREF>(color);
    ShowWindow(SW_HIDE);
    if (COptionTree* owner = GetOwnerTree()) owner->UpdateView();
    return 0;
}

LRESULT COptionTreeItemColor::OnPopUpCloseUp(WPARAM color, LPARAM)
{
    // Takes the colour without committing it; FinishEdit is left to OnPopUpAccept.
    m_color = static_cast<COLORREF>(color);
    ShowWindow(SW_HIDE);
    if (COptionTree* owner = GetOwnerTree()) owner->UpdateView();
    return 0;
}

LRESULT COptionTreeItemColor::OnPopUpAccept(WPARAM color, LPARAM)
{
    // Stored before FinishEdit, so that the commit already finds the new colour.
    m_color = static_cast<COLORREF>(color);
    m_hasFocus = FALSE;
    FinishEdit();
    PopUpClosed();
    return 0;
}

LRESULT COptionTreeItemColor::OnPopUpCancel(WPARAM color, LPARAM)
{
    // A live preview changed the colour: the cancellation brings back the
    // colour the pop-up opened with.
    if (m_options & OTREE_OPTION_LIVEUPDATE) m_color = static_cast<COLORREF>(color);
    ShowWindow(SW_HIDE);
    PopUpClosed();
    return 0;
}

void COptionTreeItemColor::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemColor::OnKillFocus(CWnd* next)
{
    COptionTree* owner = GetOwnerTree();
    // Moving to another window of the tree ends the edit. For a window elsewhere, or none,
    // m_hasFocus stays up and HandleDeselected finishes the edit later.
    if (owner && next && ::IsChild(owner->m_hWnd, next->m_hWnd) == TRUE) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}
