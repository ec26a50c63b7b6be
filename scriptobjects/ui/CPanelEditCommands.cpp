/*
 * Turns Edit command ids into the standard messages of a Win32 edit control. A key press passes
 * through KeyCommand to an id, and Run turns the id into a message; Update sets the enabled state
 * for the same ids. The only state used is g_pFocusedPanelView, from which FocusedField finds the
 * field.
 */
#include "scriptobjects/ui/CPanelEditCommands.h"

#include "app/shell/GlobalObjects.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxres.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CToolBarComboBox.h"
#include "scriptobjects/ui/CToolBarEdit.h"

#include <algorithm>
#include <array>

namespace {

// Go To, Go To Delimiter, Indent, Redo, Reformat, Remove Code Folding,
// Repeat, Replace, Select To Delimiter, Undo, Unindent and Refresh Code Folding.
constexpr std::array<UINT, 12> kEditorCommands{40068, 40161, 32840, 57644, 32900, 40267,
                                               57640, 57641, 40160, 57643, 32841, 40265};

bool HasSelection(HWND edit)
{
    // EM_GETSEL gives start and end positions; equal ones mean a bare caret, so 4 and 4 is no
    // selection, 4 and 7 is three characters.
    DWORD start = 0, end = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start != end;
}

} // namespace

bool CPanelEditCommands::IsEditorCommand(UINT id)
{
    return std::find(kEditorCommands.begin(), kEditorCommands.end(), id) != kEditorCommands.end();
}

// True means the command is settled here. The editor's ids are tested before the null check on
// edit, so they are claimed and disabled even without a field.
bool CPanelEditCommands::Update(HWND edit, UINT id, CCmdUI* update)
{
    if (!update) return false;
    if (IsEditorCommand(id)) {
        update->Enable(FALSE);
        return true;
    }
    if (!edit) return false;
    switch (id) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_CLEAR: update->Enable(HasSelection(edit)); return true;
    case ID_EDIT_PASTE: update->Enable(::IsClipboardFormatAvailable(CF_UNICODETEXT)); return true;
    case ID_EDIT_SELECT_ALL: update->Enable(TRUE); return true;
    default: return false;
    }
}

bool CPanelEditCommands::Run(HWND edit, UINT id, bool& changed)
{
    changed = false;
    // Claimed without doing anything, so that the caller does not pass the id on; changed stays
    // false.
    if (IsEditorCommand(id)) return true;
    if (!edit) return false;
    UINT message = 0;
    switch (id) {
    case ID_EDIT_CUT: message = WM_CUT; break;
    case ID_EDIT_COPY: message = WM_COPY; break;
    case ID_EDIT_PASTE: message = WM_PASTE; break;
    case ID_EDIT_CLEAR: message = WM_CLEAR; break;
    case ID_EDIT_SELECT_ALL:
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
        return true;
    default: return false;
    }
    ::SendMessage(edit, message, 0, 0);
    // Copying leaves the text as it was.
    changed = id != ID_EDIT_COPY;
    return true;
}

UINT CPanelEditCommands::KeyCommand(const MSG& message, HWND edit)
{
    // The high bit of GetKeyState means the key is down. Alt is excluded because AltGr arrives as
    // Ctrl+Alt and has to type its character.
    if (message.message != WM_KEYDOWN || !edit || message.hwnd != edit || !(::GetKeyState(VK_CONTROL) & 0x8000) ||
        (::GetKeyState(VK_MENU) & 0x8000))
        return 0;
    switch (message.wParam) {
    case 'C':
    case VK_INSERT: return ID_EDIT_COPY;
    case 'V': return ID_EDIT_PASTE;
    case 'X': return ID_EDIT_CUT;
    case 'A': return ID_EDIT_SELECT_ALL;
    default: return 0;
    }
}

CWnd* CPanelEditCommands::FocusedField()
{
    CWnd* field = g_pFocusedPanelView;
    const HWND focus = ::GetFocus();
    if (!field || !focus || !field->m_hWnd || !::IsWindow(field->m_hWnd)) return nullptr;
    // The kind is checked because callers may rely on one of these two classes.
    if (!field->IsKindOf(RUNTIME_CLASS(CToolBarComboBox)) && !field->IsKindOf(RUNTIME_CLASS(CToolBarEdit)))
        return nullptr;
    // The combo box's focus is in its edit child.
    return focus == field->m_hWnd || ::IsChild(field->m_hWnd, focus) ? field : nullptr;
}
