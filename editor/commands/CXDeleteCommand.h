// A script's deletion of a range. The view's selection follows the edit;
// Undo puts the text back with its outline shape, selected.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

class CXDeleteCommand : public CXSourceEditCommand {
public:
    CXDeleteCommand(TextPosition start, TextPosition end);

    // Zero for an empty range or a view that refuses the change.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XDelete"; }
    LPCTSTR GetRedoText() override { return u"&Redo XDelete"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat XDelete"; }

private:
    TextPosition m_start;
    TextPosition m_end;
};
