// A script's folding of one line: its children are hidden. Undo shows them again only when the
// change took place, so undoing a refused step leaves the line as it is.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

#include <cstdint>

class CXFoldCommand : public CXSourceEditCommand {
public:
    explicit CXFoldCommand(int32_t line) : m_nLine(line) {}

    // Always 1; the editor refuses a line that is hidden, has no children or is folded already.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XFold"; }
    LPCTSTR GetRedoText() override { return u"&Redo XFold"; }

private:
    int32_t m_nLine;
    int32_t m_nDone = 0;
};
