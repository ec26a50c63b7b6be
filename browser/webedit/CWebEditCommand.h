// An undoable command of a page shown in a web-edit view: the view keeps
// them on its undo and redo stacks. A command has a name the Edit menu shows
// ("Undo <name>") and may be repeatable.
#pragma once

#include "platform/base/CString.h"

class CWebEdit;

class CWebEditCommand {
public:
    CWebEditCommand(LPCTSTR name, BOOL repeatable);
    virtual ~CWebEditCommand() = default;
    CWebEditCommand(const CWebEditCommand&) = delete;
    CWebEditCommand& operator=(const CWebEditCommand&) = delete;

    virtual BOOL CanRepeat() const { return m_bRepeatable; }
    // A fresh copy for repeating; null when the command cannot be copied.
    virtual CWebEditCommand* Clone() const = 0;
    virtual CString GetRepeatText() const { return m_strRepeatText; }
    virtual CString GetUndoText() const { return m_strUndoText; }
    virtual CString GetRedoText() const { return m_strRedoText; }
    virtual BOOL Do(CWebEdit* view) = 0;
    virtual void Undo(CWebEdit* view) = 0;
    virtual void Redo(CWebEdit* view) = 0;

    const CString& GetName() const { return m_strName; }

    // The stack link: the command below this one.
    CWebEditCommand* m_pNext = nullptr;

protected:
    BOOL m_bRepeatable;
    CString m_strName;
    CString m_strRepeatText;
    CString m_strUndoText;
    CString m_strRedoText;
};
