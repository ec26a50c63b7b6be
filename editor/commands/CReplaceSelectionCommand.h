// A selection removed by a key or Edit/Delete, chained to the edit that
// takes its place (the typed character, tab or new line), which it owns.
// Both are one undo step.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"

class CReplaceSelectionCommand : public CSourceEditCommand {
public:
    CReplaceSelectionCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}
    ~CReplaceSelectionCommand() override { delete m_pFollowUp; }

    // Repeatable when the follow-up is.
    bool CanRepeat(CSourceEdit* view) override { return m_pFollowUp && m_pFollowUp->CanRepeat(view); }
    CSourceEditCommand* CreateRepeat(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo Replace"; }
    LPCTSTR GetRedoText() override { return u"&Redo Replace"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

    // Takes ownership of the command (replacing any before).
    void SetFollowUp(CSourceEditCommand* command);
    CSourceEditCommand* GetFollowUp() const { return m_pFollowUp; }

private:
    CSourceEditCommand* m_pFollowUp = nullptr;
    TextPosition m_start;
    TextPosition m_end;
    SavedText m_saved;
};
