// The undo and redo stacks of a web-edit view's page commands, and where
// the document's file stands among them: the document counts as modified
// exactly when the commands done differ from those done when the file was
// last saved or loaded.
#pragma once

#include "platform/base/CString.h"

class CWebEdit;
class CWebEditCommand;

class CWebEditCommandStacks {
public:
    CWebEditCommandStacks() = default;
    ~CWebEditCommandStacks();
    CWebEditCommandStacks(const CWebEditCommandStacks&) = delete;
    CWebEditCommandStacks& operator=(const CWebEditCommandStacks&) = delete;

    // A command the page has done already: it goes on the undo stack without
    // being run and the redo stack is emptied. The stacks own it.
    void Push(CWebEditCommand* command);
    // Each answers whether it did something.
    bool Undo(CWebEdit* view);
    // Redoes the last undone command; with nothing undone, repeats.
    bool Redo(CWebEdit* view);
    // Runs a copy of the last command done, when it can be repeated.
    bool Repeat(CWebEdit* view);

    bool CanUndo() const { return m_pUndo != nullptr; }
    bool CanRedo() const { return m_pRedo != nullptr || CanRepeat(); }
    bool CanRepeat() const;
    // The menu texts ("&Undo <name>", ...); empty when not available.
    CString UndoText() const;
    CString RedoText() const;
    CString RepeatText() const;

    // The file now holds what the commands done so far made.
    void MarkSaved();
    // Whether the commands done are those of the last save or load.
    bool AtSavedState() const { return m_bSavedReachable && m_pUndo == m_pSavedTop; }
    // Deletes every command; the state now is the saved one.
    void Clear();

    int UndoCount() const;
    int RedoCount() const;

private:
    static void DeleteStack(CWebEditCommand*& top);
    void ClearRedo();

    CWebEditCommand* m_pUndo = nullptr;
    CWebEditCommand* m_pRedo = nullptr;
    // The undo top at the last save (null: nothing done), while that state
    // can still be reached.
    const CWebEditCommand* m_pSavedTop = nullptr;
    bool m_bSavedReachable = true;
};
