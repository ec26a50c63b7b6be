/*
 * Lets the user pick an option tree value from a combo box that stays hidden over its row until
 * the item is activated. Until then DrawValueArea paints the box's text into the row;
 * ShowEditWindow shows the box with room for its list and focuses it. The edit is committed when
 * the focus moves elsewhere in the tree, or in HandleDeselected if it had left the tree.
 * m_hasFocus links these steps: while it is set, the row is not drawn by hand.
 */
#include "controls/optiontree/COptionTreeItemComboBox.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemComboBox, CComboBox)

BEGIN_MESSAGE_MAP(COptionTreeItemComboBox, CComboBox)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeItemComboBox::COptionTreeItemComboBox()
{
    SetKind(kComboBox);
}

COptionTreeItemComboBox::~COptionTreeItemComboBox()
{
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemComboBox::CreateComboItem(DWORD extraStyles)
{
    COptionTree* owner = GetOwnerTree();
    if (!owner || m_hWnd) return FALSE;
    const BOOL created = CComboBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | extraStyles,
                                           m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    Place(0);
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemComboBox::Place(int extraHeight)
{
    const RECT& r = m_valueRect;
    // A drop-down combo box counts its opened list in the window height, so extraHeight is the
    // room for the list. With a 20-pixel row, Place(0) makes the window 20 high and the default
    // drop-down height makes it 120.
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top + extraHeight, TRUE);
}

void COptionTreeItemComboBox::DrawValueArea(CDC* dc, const RECT* value)
{
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    CString text;
    // For a drop-down list the window text is the selected entry, so no index lookup is needed.
    GetWindowText(text);
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    dc->DrawText(text, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemComboBox::ShowEditWindow()
{
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    // The window holds its list below the row.
    Place(m_dropDownHeight);
    SetFocus();
}

void COptionTreeItemComboBox::MoveEditWindow()
{
    if (!m_hWnd) return;
    Place(0);
    // A box being edited stays visible when its row moves; an idle one is hidden again.
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemComboBox::RefreshEditWindow()
{
    if (m_hWnd) Place(0);
}

void COptionTreeItemComboBox::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemComboBox::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemComboBox::HandleDeselected()
{
    // An edit the focus left for a window outside the tree ends here.
    if (m_hasFocus && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus())) {
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemComboBox::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemComboBox::OnKillFocus(CWnd* next)
{
    COptionTree* owner = GetOwnerTree();
    // The next window is null when the focus leaves for another program; the edit then stays open
    // until HandleDeselected.
    const HWND to = next ? next->m_hWnd : nullptr;
    // The box's own list and edit are part of it.
    if (owner && to && ::IsChild(owner->m_hWnd, to) == TRUE && !::IsChild(m_hWnd, to)) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}
