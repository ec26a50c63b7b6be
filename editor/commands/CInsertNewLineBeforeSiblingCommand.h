// Enter before the text of an outline parent: an empty line goes in above
// it, and the caret stays on the parent's text.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

class CLineData;

class CInsertNewLineBeforeSiblingCommand : public CSourceEditCommand {
public:
    CInsertNewLineBeforeSiblingCommand(int line, int character);

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Insert New Line"; }
    LPCTSTR GetRedoText() override { return u"&Redo Insert New Line"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Insert New Line"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    CLineData* InsertLineAbove(CSourceEdit* view);

    TextPosition m_position;
};
