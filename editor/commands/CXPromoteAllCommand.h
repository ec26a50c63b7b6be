// Removes every outline level of the view's document; Undo gives the lines
// their outline shape back.
#pragma once

#include "editor/commands/CSourceEditCommand.h"

class LineOutlineInfo;

class CXPromoteAllCommand : public CSourceEditCommand {
public:
    CXPromoteAllCommand() = default;
    ~CXPromoteAllCommand() override;

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo XPromoteAll"; }
    LPCTSTR GetRedoText() override { return u"&Redo XPromoteAll"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override { Execute(view); }

private:
    int32_t m_nLastLine = -1;
    LineOutlineInfo* m_pShape = nullptr;
};
