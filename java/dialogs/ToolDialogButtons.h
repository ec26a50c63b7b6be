// What the program and application dialogs share: the extra buttons that
// call back into a script, and a chosen file's path put into the parameters
// at the caret (the user's clipboard is left alone).
#pragma once

#include "platform/base/CString.h"

class CDialog;
struct IDispatch;

// Shows the button only when it has a callback; a non-empty caption
// replaces the button's own.
void ShowCallbackButton(CDialog& dialog, int id, const CString& caption, IDispatch* callback);
// Calls the callback's default member without arguments; the answer is dropped.
void CallButtonCallback(IDispatch* callback);
// Replaces the edit's selection (nothing selected: inserts at the caret).
void InsertAtCaret(CDialog& dialog, int id, const CString& text);
