// Edit/Cut: the range goes to the clipboard as text (with the outline shape
// of its lines when they have one) and out of the document.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"

class CCutCommand : public CSourceEditCommand {
public:
    CCutCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Cut"; }
    LPCTSTR GetRedoText() override { return u"&Redo Cut"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Cut"; }
    // 0, with nothing changed, when the clipboard cannot be opened or the
    // memory for the text cannot be had.
    int Execute(CSourceEdit* view) override;
    // Neither touches the clipboard.
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

private:
    TextPosition m_start;
    TextPosition m_end;
    SavedText m_saved;
};
