// The fold glyph of the margin on a folded line: shows its children; Undo
// hides them again.
#pragma once

#include "editor/commands/CSourceEditCommand.h"

class CUnfoldCommand : public CSourceEditCommand {
public:
    explicit CUnfoldCommand(int line) : m_nLine(line) {}

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Unfold"; }
    LPCTSTR GetRedoText() override { return u"&Redo Unfold"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    int m_nLine;
};
