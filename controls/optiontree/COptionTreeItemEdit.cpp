/*
 * Keeps an option tree value as the text of an edit box, with no second copy: the Write methods
 * format a value into the window and the Read methods parse it back out. Reads work only with the
 * numeric option on, and ReadableText checks this for them. ShowEditWindow starts an edit; Enter,
 * a focus move inside the tree or HandleDeselected ends it through FinishEdit. While m_hasFocus is
 * down, DrawValueArea paints the text into the row.
 */
#include "controls/optiontree/COptionTreeItemEdit.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/NumberText.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <climits>
#include <cstdint>

IMPLEMENT_DYNAMIC(COptionTreeItemEdit, CEdit)

BEGIN_MESSAGE_MAP(COptionTreeItemEdit, CEdit)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

COptionTreeItemEdit::COptionTreeItemEdit()
{
    SetKind(kEdit);
}

COptionTreeItemEdit::~COptionTreeItemEdit()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemEdit::PlaceAtValue(BOOL repaint)
{
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

BOOL COptionTreeItemEdit::CreateEditItem()
{
    COptionTree* owner = GetOwnerTree();
    if (!owner || m_hWnd) return FALSE;
    const BOOL created = CEdit::Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, m_valueRect,
                                       owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    // A changed frame style takes effect only once the frame is recalculated, which
    // SWP_FRAMECHANGED asks for.
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    m_options = 0;
    SetSel(0, 0);
    SendMessage(EM_SCROLLCARET);
    PlaceAtValue(TRUE);
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemEdit::SetEditText(const CString& text)
{
    // Without a window there is nowhere to keep the text, so it is dropped; call CreateEditItem
    // first.
    if (m_hWnd) SetWindowText(text);
}

BOOL COptionTreeItemEdit::GetEditText(CString& text) const
{
    // On failure the caller's string is left untouched.
    if (!m_hWnd) return FALSE;
    GetWindowText(text);
    return TRUE;
}

void COptionTreeItemEdit::SetOption(DWORD options, BOOL set)
{
    // The bits are set for exactly 1; other values clear them.
    if (set == 1) m_options |= options;
    else m_options &= ~options;
    ApplyOptions();
}

void COptionTreeItemEdit::ApplyOptions()
{
    const bool multiLine = (m_options & OTREEED_MULTILINE) != 0;
    // Label position and row height follow the multi-line option even before the window exists: 75
    // high with the option on, the default height with it off.
    SetLabelAtTop(multiLine);
    SetHeight(multiLine ? kMultiLineHeight : kDefaultHeight);
    if (m_hWnd) {
        ModifyStyle(multiLine ? 0 : ES_MULTILINE, multiLine ? ES_MULTILINE : 0);
        const bool password = (m_options & OTREEED_PASSWORD) != 0;
        ModifyStyle(password ? 0 : ES_PASSWORD, password ? ES_PASSWORD : 0);
    }
}

BOOL COptionTreeItemEdit::IsNumericText(const CString& text)
{
    double unused = 0;
    // The same parser as ReadDouble uses. A text that passes may still be refused by ReadInt,
    // ReadLong or ReadDword, which use the whole-number parser and the limits of their type.
    return optiontree::ReadNumberText(text, unused);
}

bool COptionTreeItemEdit::ReadableText(CString& text) const
{
    // Without OTREEED_NUMERIC a typed read fails, even if the text happens to be a number.
    if (!m_hWnd || !(m_options & OTREEED_NUMERIC)) return false;
    GetWindowText(text);
    return true;
}

BOOL COptionTreeItemEdit::ReadDouble(double& value) const
{
    // Cleared first, so the caller gets 0 when ReadableText refuses and the parser is not reached.
    value = 0;
    CString text;
    return ReadableText(text) && optiontree::ReadNumberText(text, value);
}

BOOL COptionTreeItemEdit::ReadFloat(float& value) const
{
    value = 0;
    double read = 0;
    if (!ReadDouble(read)) return FALSE;
    // Parsed as a double and then narrowed, so digits beyond a float's precision are lost.
    value = static_cast<float>(read);
    return TRUE;
}

namespace {
// Parses into a long long, which holds the full range of the int, long and DWORD used here, and
// passes the type's own limits as bounds. The text "3000000000" lies within the bounds ReadDword
// passes but above the 2147483647 passed by ReadInt.
template <typename T>
BOOL ReadWhole(const CString& text, T& value)
{
    long long read = 0;
    if (!optiontree::ReadWholeNumberText(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), read))
        return FALSE;
    value = static_cast<T>(read);
    return TRUE;
}
} // namespace

BOOL COptionTreeItemEdit::ReadLong(long& value) const
{
    value = 0;
    CString text;
    return ReadableText(text) && ReadWhole(text, value);
}

BOOL COptionTreeItemEdit::ReadInt(int& value) const
{
    value = 0;
    CString text;
    return ReadableText(text) && ReadWhole(text, value);
}

BOOL COptionTreeItemEdit::ReadDword(DWORD& value) const
{
    value = 0;
    CString text;
    return ReadableText(text) && ReadWhole(text, value);
}

void COptionTreeItemEdit::WriteDouble(double value)
{
    // Writing does not look at the numeric option, unlike reading.
    SetEditText(optiontree::WriteNumberText(value));
}

void COptionTreeItemEdit::WriteFloat(float value)
{
    SetEditText(optiontree::WriteNumberText(value));
}

void COptionTreeItemEdit::WriteInt(int value)
{
    CString text;
    text.Format(u"%d", value);
    SetEditText(text);
}

void COptionTreeItemEdit::WriteLong(long value)
{
    CString text;
    text.Format(u"%ld", value);
    SetEditText(text);
}

void COptionTreeItemEdit::WriteDword(DWORD value)
{
    CString text;
    // Formatted as unsigned, so 4294967295 does not turn into -1.
    text.Format(u"%u", value);
    SetEditText(text);
}

void COptionTreeItemEdit::DrawValueArea(CDC* dc, const RECT* value)
{
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    PlaceAtValue(FALSE);
    CString text;
    GetWindowText(text);
    // The window text comes back in clear, and this drawing bypasses the control's own masking, so
    // each character is replaced here: "abc" is drawn as "***".
    if (m_options & OTREEED_PASSWORD) text = CString(u'*', text.GetLength());

    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    // Multi-line text starts at the top and breaks at its line ends; a single line is centred in
    // the row's height.
    dc->DrawText(text, &area, (m_options & OTREEED_MULTILINE) ? 0 : DT_SINGLELINE | DT_VCENTER);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemEdit::ShowEditWindow()
{
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    // Each edit starts with the caret at the beginning and the text scrolled back to it.
    SetSel(0, 0);
    SendMessage(EM_SCROLLCARET);
    PlaceAtValue(TRUE);
    SetFocus();
}

void COptionTreeItemEdit::MoveEditWindow()
{
    if (!m_hWnd) return;
    PlaceAtValue(TRUE);
    // An edit in progress survives a move of its row; otherwise the window goes back to hidden.
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemEdit::RefreshEditWindow()
{
    if (m_hWnd) PlaceAtValue(TRUE);
}

void COptionTreeItemEdit::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemEdit::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemEdit::HandleDeselected()
{
    // The focus went to a window outside the tree and the user now picks
    // another row: the edit ends here, committed once, and its text is drawn
    // again.
    if (m_hasFocus && ::GetFocus() != m_hWnd) {
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemEdit::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemEdit::OnKillFocus(CWnd* next)
{
    COptionTree* owner = GetOwnerTree();
    if (owner && next && ::IsChild(owner->m_hWnd, next->m_hWnd)) {
        // A focus that goes outside the tree skips this and leaves the edit open, so the user can
        // come back to it.
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}

void COptionTreeItemEdit::OnKeyDown(UINT key, UINT, UINT)
{
    // Enter commits, unless the control has ES_WANTRETURN; then it goes on to the control as a
    // line break.
    if (key == VK_RETURN && !(GetStyle() & ES_WANTRETURN)) {
        FinishEdit();
        // The committed edit is hidden; a hidden window keeping the focus
        // would leave the keys nowhere and the value undrawn.
        if (COptionTree* owner = GetOwnerTree(); owner && ::GetFocus() == m_hWnd)
            owner->GetListWindow()->SetFocus();
        return;
    }
    Default();
}

UINT COptionTreeItemEdit::OnGetDlgCode()
{
    // Inside a dialog, Enter would otherwise go to the default button and OnKeyDown would not see
    // it.
    return static_cast<UINT>(Default()) | DLGC_WANTALLKEYS;
}
