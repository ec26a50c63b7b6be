// What the script find and replace dialogs share when they open: the
// caption, the hidden unused buttons, the find text selected and the focus
// put into it once shown.
#pragma once

#include "platform/mfc/CDialog.h"

#include <initializer_list>

// Sets a non-empty caption, empties and hides the buttons, selects the whole
// text of the edit and scrolls its caret into view.
void PrepareScriptSearchDialog(CDialog& dialog, const CString& caption, std::initializer_list<int> hiddenButtons,
                               int findWhatId);
// Gives the edit the focus when the dialog is shown.
void FocusScriptSearchText(CDialog& dialog, BOOL shown, int findWhatId);
