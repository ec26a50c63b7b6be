// A tab typed on one row: a tab character or the spaces to the next stop,
// by the view's tab settings.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

class CInsertTabCommand : public CSourceEditCommand {
public:
    CInsertTabCommand(int line, int character) : m_position{line, character} {}

    bool CanRepeat(CSourceEdit*) override { return true; }
    // Again at the stored position, not at the caret.
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override
    {
        return new CInsertTabCommand(m_position.line, m_position.character);
    }
    LPCTSTR GetUndoText() override { return u"&Undo Insert Tabs"; }
    LPCTSTR GetRedoText() override { return u"&Redo Insert Tabs"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Insert Tabs"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    int GetInserted() const { return m_nInserted; }

private:
    TextPosition m_position;
    int32_t m_nInserted = 0;
};
