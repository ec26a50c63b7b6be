// A script's replacement of a range by a text (an empty range inserts it).
// The view's selection follows the edit; afterwards the result position is
// where the inserted text ends. Undo puts the old text back, selected.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"

#include <string>

class CXReplaceCommand : public CXSourceEditCommand {
public:
    CXReplaceCommand(TextPosition start, TextPosition end, LPCTSTR text);

    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XReplace"; }
    LPCTSTR GetRedoText() override { return u"&Redo XReplace"; }

    TextPosition GetResultPosition() const { return m_newEnd; }

private:
    TextPosition m_start;
    TextPosition m_end;
    TextPosition m_newEnd;
    std::u16string m_text;
};
