// Removes every outline level of the view's document; Undo gives the lines
// their outline shape back.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

class LineOutlineInfo;

class CXPromoteAllCommand : public CXSourceEditCommand {
public:
    CXPromoteAllCommand() = default;
    ~CXPromoteAllCommand() override;

    LPCTSTR GetUndoText() override { return u"&Undo XPromoteAll"; }
    LPCTSTR GetRedoText() override { return u"&Redo XPromoteAll"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;

private:
    int32_t m_nLastLine = -1;
    LineOutlineInfo* m_pShape = nullptr;
};
