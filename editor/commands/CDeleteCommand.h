// A deletion by Backspace, Delete or their Ctrl forms (and by a drag that
// moves text out of the view). Each is an undo step of its own.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"

class CDeleteCommand : public CSourceEditCommand {
public:
    CDeleteCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Delete"; }
    LPCTSTR GetRedoText() override { return u"&Redo Delete"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Delete"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    bool CanMergeDelete() override { return true; }

    TextPosition GetStart() const { return m_start; }
    TextPosition GetEnd() const { return m_end; }

private:
    TextPosition m_start;
    TextPosition m_end;
    SavedText m_saved;
};
