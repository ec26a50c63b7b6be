// A script's demotion of a run of lines under the line before them. Undo
// gives the run its former outline shape back.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

#include <cstdint>

class LineOutlineInfo;

class CXDemoteCommand : public CXSourceEditCommand {
public:
    // The lines after `first` up to `last` become children of `first`;
    // `collapse` folds `first` when it had no children before.
    CXDemoteCommand(int32_t first, int32_t last, bool collapse)
        : m_nFirstLine(first), m_nLastLine(last), m_nCollapse(collapse ? 1 : 0)
    {
    }
    ~CXDemoteCommand() override;

    // Always 1: a run the editor refuses keeps no shape and undoes nothing.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XDemote"; }
    LPCTSTR GetRedoText() override { return u"&Redo XDemote"; }

private:
    int32_t m_nFirstLine;
    int32_t m_nLastLine;
    int32_t m_nCollapse;
    LineOutlineInfo* m_pShape = nullptr;
};
