// Several commands undone and redone as one step: the edits of one batch
// (a script call, a reformat) or a group a caller builds itself. The group
// owns its members.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"

class CGroupCommand : public CSourceEditCommand {
public:
    // A missing description counts as empty.
    explicit CGroupCommand(LPCTSTR description = nullptr);
    ~CGroupCommand() override;

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return m_strUndo; }
    LPCTSTR GetRedoText() override { return m_strRedo; }
    LPCTSTR GetRepeatText() override { return m_strRepeat; }
    // Every member from the first added to the last; 1.
    int Execute(CSourceEdit* view) override;
    // Every member from the last added to the first.
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    bool IsGroup() override { return true; }

    // The undo and redo texts become "&Undo " and "&Redo " and the text.
    void SetDescription(LPCTSTR text);
    // Adds a command at the tail; the group owns it from then on.
    void AddCommand(CSourceEditCommand* command);
    int GetCount() const { return static_cast<int>(m_members.GetCount()); }
    CPtrList& Members() { return m_members; }

private:
    CPtrList m_members{10};
    CString m_strRepeat;
    CString m_strUndo;
    CString m_strRedo;
};
