// The base of every undoable change an editor view makes. A command belongs
// to whoever made it until it is pushed (CSourceEdit::PushEditCommand), then
// to the stack or group that holds it; the view's stacks are singly linked
// through m_pNext and only the stack operations touch m_pNext and
// m_nMacroTextLength.
//
// Positions a command stores are document lines and characters, never
// display rows. Execute is called once by whoever pushes the command;
// Undo runs after it left the undo stack, Redo after it is back on it, and
// always on the view whose stacks hold it.
#pragma once

#include "platform/base/windef.h"

class CSourceEdit;

class CSourceEditCommand {
public:
    CSourceEditCommand() = default;
    CSourceEditCommand(const CSourceEditCommand&) = delete;
    CSourceEditCommand& operator=(const CSourceEditCommand&) = delete;
    virtual ~CSourceEditCommand() = default;

    virtual bool CanRepeat(CSourceEdit* view) = 0;
    // A new command that does this one's change again at the view's caret
    // or selection; null when there is none.
    virtual CSourceEditCommand* CreateRepeat(CSourceEdit* view) = 0;
    virtual LPCTSTR GetUndoText() = 0;
    virtual LPCTSTR GetRedoText() = 0;
    virtual LPCTSTR GetRepeatText() { return u"&Repeat"; }
    // Nonzero when the change was made.
    virtual int Execute(CSourceEdit* view) = 0;
    virtual void Undo(CSourceEdit* view) = 0;
    virtual void Redo(CSourceEdit* view) = 0;
    // Typed characters that a Repeat Typing may collect.
    virtual bool CanMergeTyping() { return false; }
    virtual bool CanMergeDelete() { return false; }
    virtual bool IsGroup() { return false; }

    CSourceEditCommand* m_pNext = nullptr;
    int32_t m_nMacroTextLength = -1;
};
