// The Edit commands of a script's edit field (a toolbar combo box's edit or
// a toolbar edit button) while it is the program's Edit command target: Cut,
// Copy, Paste, Delete and Select All act on the field, the editor's own
// commands are disabled, and the Edit keys reach the field before the main
// window's keys hand them to the document behind.
#pragma once

#include "platform/win/messages.h"

class CCmdUI;
class CWnd;

class CPanelEditCommands {
public:
    // Whether the id is one of the editor's commands that mean nothing in
    // an edit field.
    static bool IsEditorCommand(UINT id);
    // Enables or disables an Edit or editor command for the field; false
    // for any other command.
    static bool Update(HWND edit, UINT id, CCmdUI* update);
    // Runs an Edit command on the field; false for any other command.
    // `changed` tells whether the field's text may have changed.
    static bool Run(HWND edit, UINT id, bool& changed);
    // The Edit command a key press in the field stands for, or 0.
    static UINT KeyCommand(const MSG& message, HWND edit);
    // The script's edit field (a toolbar's or a form's combo box, a toolbar
    // edit button) that is the Edit command target and holds the keyboard
    // focus now, or null. The main window offers it the commands before the
    // document behind, which would otherwise take Copy and Paste.
    static CWnd* FocusedField();
};
