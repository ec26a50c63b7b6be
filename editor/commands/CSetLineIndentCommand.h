// Sets one line's indentation to a level, written with tabs or spaces as
// the view indents; the caret or selection end on the line moves with the
// text after the white space.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "platform/base/CString.h"

class CSetLineIndentCommand : public CSourceEditCommand {
public:
    CSetLineIndentCommand(int line, int level);

    bool CanRepeat(CSourceEdit*) override { return true; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return new CSetLineIndentCommand(m_nLine, m_nNewLevel); }
    LPCTSTR GetUndoText() override { return u"&Undo Indent Line"; }
    LPCTSTR GetRedoText() override { return u"&Redo Indent Line"; }
    // 0 when the line does not exist or did not change.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

    int GetOldLevel() const { return m_nOldLevel; }

private:
    bool Apply(CSourceEdit* view);

    int m_nLine;
    int m_nOldLevel = -1;
    int m_nNewLevel;
    CString m_strOldIndent;
};
