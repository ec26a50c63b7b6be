// Shift+Tab over several rows and Edit/Unindent: up to one indentation step
// off the start of every line of the range. Undo gives each line exactly
// the white space it lost, so a line that had none stays as it was.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"
#include "platform/base/CString.h"

#include <vector>

class CTabLinesLeftCommand : public CSourceEditCommand {
public:
    CTabLinesLeftCommand(TextPosition start, TextPosition end);

    bool CanRepeat(CSourceEdit*) override { return true; }
    // The same lines again, whatever is selected now.
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override;
    LPCTSTR GetUndoText() override { return u"&Undo Tab Lines Left"; }
    LPCTSTR GetRedoText() override { return u"&Redo Tab Lines Left"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Tab Lines Left"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    TextPosition m_start;
    TextPosition m_end;
    // What each line of the range lost, from the first line on.
    std::vector<CString> m_removed;
};
