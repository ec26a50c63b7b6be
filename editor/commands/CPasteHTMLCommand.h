// Paste of the clipboard's "HTML Format": the whole HTML, or only its
// fragment. Undo and Redo are the plain paste's; its repeat is a plain
// paste of the same text.
#pragma once

#include "editor/commands/CPasteCommand.h"

class CPasteHTMLCommand : public CPasteCommand {
public:
    // fragment nonzero: only the part between StartFragment and EndFragment.
    CPasteHTMLCommand(int32_t fragment, TextPosition start, TextPosition end);

    LPCTSTR GetUndoText() override { return u"&Undo HTML Paste"; }
    LPCTSTR GetRedoText() override { return u"&Redo HTML Paste"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat HTML Paste"; }
    int Execute(CSourceEdit* view) override;

private:
    int32_t m_nFragment = 0;
};
