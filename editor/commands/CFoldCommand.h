// The fold glyph of the margin on a line whose children are shown: hides
// them; Undo shows them again.
#pragma once

#include "editor/commands/CSourceEditCommand.h"

class CFoldCommand : public CSourceEditCommand {
public:
    explicit CFoldCommand(int line) : m_nLine(line) {}

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Fold"; }
    LPCTSTR GetRedoText() override { return u"&Redo Fold"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    int m_nLine;
};
