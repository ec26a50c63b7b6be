// A script's promotion of one line: its outline children become its
// following siblings. Undo puts them back under the line, folded again when
// the line was folded before.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

#include <cstdint>

class CXPromoteCommand : public CXSourceEditCommand {
public:
    explicit CXPromoteCommand(int32_t line) : m_nLine(line) {}

    // Always 1: a line without children promotes nothing and undoes nothing.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XPromote"; }
    LPCTSTR GetRedoText() override { return u"&Redo XPromote"; }

private:
    int32_t m_nLine;
    int32_t m_nLastLine = -1; // the last line Execute moved
    bool m_bWasOpen = true;   // the line showed its children before
};
