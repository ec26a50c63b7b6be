/*
 * Forwards the edit's events to its spinner and guards its text. Up and Down are sent as step
 * messages, while text changes and loss of focus are posted. Typing and the menu's editing
 * commands depend on the spinner's OTREESB_USEREDIT option, which is asked for each time, so a
 * change of it takes effect at once. The handlers cope with having no spinner set.
 */
#include "controls/optiontree/COptionTreeSpinnerEdit.h"

#include "controls/optiontree/COptionTreeSpinnerButton.h"

#include "platform/mfc/CMenu.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeSpinnerEdit, CEdit)

BEGIN_MESSAGE_MAP(COptionTreeSpinnerEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
    ON_WM_KILLFOCUS()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

bool COptionTreeSpinnerEdit::UserMayEdit() const
{
    return m_owner && m_owner->GetOption(OTREESB_USEREDIT);
}

void COptionTreeSpinnerEdit::OnKeyDown(UINT key, UINT, UINT)
{
    // Sent, not posted, so the spinner has written the new number before the key gets its default
    // handling.
    if (m_owner && m_owner->m_hWnd) {
        if (key == VK_UP) m_owner->SendMessage(SPM_STEPUP);
        else if (key == VK_DOWN) m_owner->SendMessage(SPM_STEPDOWN);
    }
    Default();
}

void COptionTreeSpinnerEdit::OnChar(UINT, UINT, UINT)
{
    // With no spinner set, typing is not restricted.
    if (!m_owner || UserMayEdit()) Default();
}

void COptionTreeSpinnerEdit::OnChange()
{
    // Posted, so the spinner repaints after the edit has finished handling the change.
    if (m_owner && m_owner->m_hWnd) m_owner->PostMessage(SPM_EDITCHANGED);
}

void COptionTreeSpinnerEdit::OnKillFocus(CWnd* next)
{
    // Focus that moves to the spinner itself stays within the control and is not reported.
    if (m_owner && m_owner->m_hWnd && (!next || next->m_hWnd != m_owner->m_hWnd))
        m_owner->PostMessage(SPM_EDITKILLFOCUS);
    Default();
}

bool COptionTreeSpinnerEdit::IsCommandEnabled(UINT command) const
{
    int start = 0, end = 0;
    GetSel(start, end);
    // Equal ends mean a bare caret, with nothing to cut, copy or delete.
    const bool selection = start != end;
    const bool writable = UserMayEdit() && !(GetStyle() & ES_READONLY);
    const bool paste = writable && ::IsClipboardFormatAvailable(CF_UNICODETEXT);
    switch (command) {
    case kUndo: return writable && CanUndo();
    case kCut:
    case kDelete: return writable && selection;
    case kCopy: return selection;
    case kPaste:
    case kSelectAll: return paste;
    default: return false;
    }
}

void COptionTreeSpinnerEdit::OnContextMenu(CWnd*, CPoint point)
{
    if (!m_owner) return;
    CMenu menu;
    menu.CreatePopupMenu();
    auto add = [&](UINT id, const char16_t* text) {
        menu.AppendMenu(MF_STRING | (IsCommandEnabled(id) ? MF_ENABLED : MF_GRAYED), id, text);
    };
    add(kUndo, u"&Undo");
    menu.AppendMenu(MF_SEPARATOR);
    add(kCut, u"Cu&t");
    add(kCopy, u"&Copy");
    add(kPaste, u"&Paste");
    add(kDelete, u"&Delete");
    menu.AppendMenu(MF_SEPARATOR);
    add(kSelectAll, u"Select &All");
    // The chosen command comes back to this window as WM_COMMAND and is carried out in OnCommand.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

BOOL COptionTreeSpinnerEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    const bool own = command == kUndo || (command >= kCut && command <= kDelete) || command == kSelectAll;
    if (own && !UserMayEdit()) return TRUE; // refused
    switch (command) {
    case kUndo: SendMessage(EM_UNDO); return TRUE;
    case kCut: SendMessage(WM_CUT); return TRUE;
    case kCopy: SendMessage(WM_COPY); return TRUE;
    case kPaste: SendMessage(WM_PASTE); return TRUE;
    case kDelete: SendMessage(WM_CLEAR); return TRUE;
    // For an edit control, 0 to -1 selects the whole text.
    case kSelectAll: SetSel(0, -1); return TRUE;
    default: return CEdit::OnCommand(wParam, lParam);
    }
}

BOOL COptionTreeSpinnerEdit::PreTranslateMessage(MSG* msg)
{
    return CEdit::PreTranslateMessage(msg);
}
