// Tab over several rows and Edit/Indent: one indentation step at the start
// of every line of the range.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

class CTabLinesRightCommand : public CSourceEditCommand {
public:
    CTabLinesRightCommand(TextPosition start, TextPosition end);

    bool CanRepeat(CSourceEdit*) override { return true; }
    // The same lines again, whatever is selected now.
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override;
    LPCTSTR GetUndoText() override { return u"&Undo Tab Lines Right"; }
    LPCTSTR GetRedoText() override { return u"&Redo Tab Lines Right"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Tab Lines Right"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    TextPosition m_start;
    TextPosition m_end;
    // The selection the shift left: the lines it covers.
    TextPosition m_startAfter{-1, -1};
    TextPosition m_endAfter{-1, -1};
};
