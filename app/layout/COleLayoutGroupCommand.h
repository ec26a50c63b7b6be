// The edits of one script run as one undoable command: its members are
// executed and redone first to last and undone last to first.
#pragma once

#include "app/layout/COleLayoutEditCommand.h"

#include <memory>
#include <vector>

class COleLayoutGroupCommand : public COleLayoutEditCommand {
public:
    COleLayoutGroupCommand();
    // Deletes the members, last to first.
    ~COleLayoutGroupCommand() override;

    // The name shown in the undo and redo texts ("&Undo Move").
    void SetName(LPCTSTR name);
    // The group owns the command from here on.
    void AddCommand(COleLayoutEditCommand* pCommand);
    int GetCount() const { return static_cast<int>(m_members.size()); }

    BOOL CanRepeat(COleLayoutEdit*) override { return FALSE; }
    COleLayoutEditCommand* CreateRepeat(COleLayoutEdit*) override { return nullptr; }
    CString GetUndoText() override { return m_strUndoText; }
    CString GetRedoText() override { return m_strRedoText; }
    CString GetRepeatText() override { return m_strName; }
    void Execute(COleLayoutEdit* pView) override;
    void Undo(COleLayoutEdit* pView) override;
    void Redo(COleLayoutEdit* pView) override;

    BOOL m_bOpen = TRUE;

private:
    std::vector<std::unique_ptr<COleLayoutEditCommand>> m_members;
    CString m_strName;
    CString m_strUndoText;
    CString m_strRedoText;
};
