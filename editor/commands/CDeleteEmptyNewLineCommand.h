// Backspace at the start of a line below a line of white space only: that
// line goes. Undo gives it back as it was, with its white space, its place
// in the outline and the children that its removal promoted.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "platform/base/CString.h"

class CLinesPromotedList;

class CDeleteEmptyNewLineCommand : public CSourceEditCommand {
public:
    explicit CDeleteEmptyNewLineCommand(int line);
    ~CDeleteEmptyNewLineCommand() override;

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Delete"; }
    LPCTSTR GetRedoText() override { return u"&Redo Delete"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Delete"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    int RemoveLine(CSourceEdit* view);

    int m_nLine;
    CLinesPromotedList* m_pRemovedLines = nullptr;
    // What the removed line was: its white space, children-visible flag and
    // depth change against the line before it.
    CString m_strText;
    int m_nVisible = 1;
    int m_nDepthChange = 0;
};
