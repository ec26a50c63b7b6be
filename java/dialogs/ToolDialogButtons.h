// What the program and application dialogs share: the extra buttons that
// call back into a script, and a chosen file's path put into the parameters
// at the caret (the user's clipboard is left alone).
#pragma once

#include "platform/base/CString.h"

class CDialog;
struct IDispatch;

// An extra button a script gives: its caption and the callback it holds a
// reference to.
class CallbackButton {
public:
    CallbackButton() = default;
    CallbackButton(const CallbackButton&) = delete;
    CallbackButton& operator=(const CallbackButton&) = delete;
    ~CallbackButton() { Set(CString(), nullptr); }

    void Set(const CString& caption, IDispatch* callback);
    // Shows the button only when it has a callback; a non-empty caption
    // replaces the button's own.
    void Show(CDialog& dialog, int id) const;
    // Calls the callback's default member without arguments; the answer is dropped.
    void Call() const;

private:
    CString m_caption;
    IDispatch* m_callback = nullptr;
};
// Replaces the edit's selection (nothing selected: inserts at the caret).
void InsertAtCaret(CDialog& dialog, int id, const CString& text);
