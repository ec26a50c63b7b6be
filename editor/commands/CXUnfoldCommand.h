// A script's unfolding of one line: its children are shown. Undo hides them again only when the
// change took place, so undoing a refused step leaves the line as it is.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

#include <cstdint>

class CXUnfoldCommand : public CXSourceEditCommand {
public:
    explicit CXUnfoldCommand(int32_t line) : m_nLine(line) {}

    // Always 1; the editor refuses a line that is hidden, has no children or shows them already.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XUnfold"; }
    LPCTSTR GetRedoText() override { return u"&Redo XUnfold"; }

private:
    int32_t m_nLine;
    int32_t m_nDone = 0;
};
