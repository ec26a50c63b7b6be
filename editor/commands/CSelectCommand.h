// A selection change as an undo step of its own, made while the preference
// "Include selections in undo" is on. Positions are document lines.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

// The preference "Include selections in undo" (off by default).
extern bool g_bIncludeSelectionsInUndo;

class CSelectCommand : public CSourceEditCommand {
public:
    // Before and after are both (start, end).
    CSelectCommand(TextPosition start, TextPosition end);

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Select"; }
    LPCTSTR GetRedoText() override { return u"&Redo Select"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Select"; }
    // The change has happened already: nothing to do.
    int Execute(CSourceEdit*) override { return 1; }
    // The selection before, or after, the change.
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    virtual void SetAfterSelection(TextPosition start, TextPosition end);
    // Both selections start again from (start, end).
    void Reset(TextPosition start, TextPosition end);
    // The after selection equals the before one in all four values.
    bool IsUnchanged() const;

    TextPosition m_beforeStart;
    TextPosition m_beforeEnd;
    TextPosition m_afterStart;
    TextPosition m_afterEnd;
};
