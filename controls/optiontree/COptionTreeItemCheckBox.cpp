/*
 * Joins a check button window and a tree row in one object. The button is created hidden over the
 * value area; StartEdit shows and focuses it, and FinishEdit hides it through StoreEditValue.
 * m_hasFocus decides who paints: while it is set the button shows itself, otherwise DrawValueArea
 * draws the state into the row.
 */
#include "controls/optiontree/COptionTreeItemCheckBox.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemCheckBox, COptionTreeCheckButton)

BEGIN_MESSAGE_MAP(COptionTreeItemCheckBox, COptionTreeCheckButton)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeItemCheckBox::COptionTreeItemCheckBox()
{
    SetKind(kCheckBox);
}

COptionTreeItemCheckBox::~COptionTreeItemCheckBox()
{
    if (m_hWnd) DestroyWindow();
}

// Uses the rectangle from the last DrawItem, which is empty until the row has been drawn once.
void COptionTreeItemCheckBox::PlaceAtValue(BOOL repaint)
{
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

BOOL COptionTreeItemCheckBox::CreateCheckBoxItem(BOOL checked)
{
    COptionTree* owner = GetOwnerTree();
    // A second call returns FALSE and leaves the existing button alone.
    if (!owner || m_hWnd) return FALSE;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const BOOL created = CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    // The list window is the parent, while the tree becomes the MFC owner.
    SetOwner(owner);
    m_options = OTREECB_SHOWCHECK | OTREECB_SHOWTEXT;
    SetCheck(checked);
    PlaceAtValue(TRUE);
    ShowWindow(SW_HIDE);
    return created;
}

// With indent 0 an unlabelled box starts at 16; a labelled one with the divider at 100 starts at
// 105.
int COptionTreeItemCheckBox::ValueLeft(int x) const
{
    // Without a label the box stands right after the row's indent.
    return GetLabel().IsEmpty() ? x + 16 : COptionTreeItem::ValueLeft(x);
}

// An unlabelled item thus still gives the description pane a title.
CString COptionTreeItemCheckBox::GetLabelText()
{
    return GetLabel().IsEmpty() ? GetStateText() : GetLabel();
}

void COptionTreeItemCheckBox::DrawValueArea(CDC* dc, const RECT* value)
{
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    // Keeps the button aligned with the row without repainting it.
    PlaceAtValue(FALSE);
    DrawStateInto(dc, *value, ValueTextColor(), GetBackgroundColor());
}

void COptionTreeItemCheckBox::ShowEditWindow()
{
    if (!m_hWnd) return;
    // Shown first, because a hidden window should not receive the focus.
    ShowWindow(SW_SHOW);
    PlaceAtValue(TRUE);
    SetFocus();
}

void COptionTreeItemCheckBox::MoveEditWindow()
{
    if (!m_hWnd) return;
    PlaceAtValue(TRUE);
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemCheckBox::RefreshEditWindow()
{
    if (m_hWnd) PlaceAtValue(TRUE);
}

void COptionTreeItemCheckBox::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemCheckBox::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemCheckBox::HandleDeselected()
{
    FinishEdit();
}

void COptionTreeItemCheckBox::HandleSelected()
{
    FinishEdit();
}

void COptionTreeItemCheckBox::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemCheckBox::OnKillFocus(CWnd* next)
{
    COptionTree* owner = GetOwnerTree();
    // Only a move of the focus to a window inside the tree ends the edit; when it goes elsewhere,
    // or next is null, the button stays in place.
    if (owner && next && ::IsChild(owner->m_hWnd, next->m_hWnd) == TRUE) {
        // Cleared before FinishEdit, whose refresh would otherwise find DrawValueArea still
        // leaving the painting to the button.
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}
