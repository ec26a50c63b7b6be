/*
 * Edits a number in a row by placing a spinner window over the value area. While idle the window
 * is hidden and DrawValueArea paints the number as text; ShowEditWindow shows the window and gives
 * it the focus, which OnSetFocus passes on to the inner edit. m_hasFocus covers the spinner and
 * its edit together. Both focus-loss handlers ask EndsEdit whether the edit is over, and
 * HandleDeselected finishes one that was left open.
 */
#include "controls/optiontree/COptionTreeItemSpinner.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemSpinner, COptionTreeSpinnerButton)

BEGIN_MESSAGE_MAP(COptionTreeItemSpinner, COptionTreeSpinnerButton)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(SPM_EDITKILLFOCUS, OnEditKillFocus)
END_MESSAGE_MAP()

COptionTreeItemSpinner::COptionTreeItemSpinner()
{
    SetKind(kSpinner);
}

COptionTreeItemSpinner::~COptionTreeItemSpinner()
{
    // Done while this class's handlers and members still exist, not in the CWnd base destructor.
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemSpinner::CreateSpinnerItem(DWORD options, double value, double lower, double upper)
{
    COptionTree* owner = GetOwnerTree();
    // Needs a tree to live in, and refuses to build a second window.
    if (!owner || m_hWnd) return FALSE;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const BOOL created = CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    SetRange(lower, upper);
    m_options = options;
    SetEditDouble(value);
    // The parent is the list window, but the owner becomes the tree, so code that goes by GetOwner
    // finds the tree.
    SetOwner(owner);
    Place(SWP_SHOWWINDOW);
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemSpinner::Place(UINT flags)
{
    const RECT& r = m_valueRect;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | flags);
}

void COptionTreeItemSpinner::DrawValueArea(CDC* dc, const RECT* value)
{
    // While edited, the spinner's window shows the number itself.
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    Place(SWP_NOACTIVATE);
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    dc->DrawText(GetEditText(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The rows are drawn one after another into the same DC, so each setting is put back for the
    // next one.
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemSpinner::ShowEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_SHOWWINDOW);
    SetFocus();
}

void COptionTreeItemSpinner::MoveEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_NOACTIVATE);
    // A row that moves while idle must not leave its window showing; one being edited stays
    // visible at the new place.
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemSpinner::RefreshEditWindow()
{
    if (m_hWnd) Place(SWP_NOACTIVATE);
}

void COptionTreeItemSpinner::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemSpinner::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemSpinner::HandleDeselected()
{
    // An edit the focus left for a window outside the tree ends here.
    const HWND focus = ::GetFocus();
    // Both the spinner and its edit count as still editing. m_hasFocus is cleared before
    // FinishEdit, and IsActivated guards against finishing twice.
    if (m_hasFocus && focus != m_hWnd && focus != m_edit.m_hWnd) {
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

bool COptionTreeItemSpinner::EndsEdit(HWND next) const
{
    COptionTree* owner = GetOwnerTree();
    // A null handle means that no window of this thread has the focus, which does not end the
    // edit.
    if (!owner || !next || next == m_hWnd || next == m_edit.m_hWnd) return false;
    // IsChild accepts descendants at any depth but not the tree window itself.
    return ::IsChild(owner->m_hWnd, next) == TRUE;
}

void COptionTreeItemSpinner::OnSetFocus(CWnd*)
{
    // Set before the focus moves on to the edit. That move calls OnKillFocus with the edit as the
    // next window, EndsEdit answers false, and the flag stays set for both.
    m_hasFocus = TRUE;
    Default();
    // The keys are for the number: the edit takes them.
    if (m_edit.m_hWnd) m_edit.SetFocus();
}

void COptionTreeItemSpinner::OnKillFocus(CWnd* next)
{
    if (EndsEdit(next ? next->m_hWnd : nullptr)) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}

LRESULT COptionTreeItemSpinner::OnEditKillFocus(WPARAM, LPARAM)
{
    // Posted: the focus has gone by now. Leaving the tree (for a dialog
    // button) keeps the edit open, as for every other kind.
    if (EndsEdit(::GetFocus())) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    return 0;
}
