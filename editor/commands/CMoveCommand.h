// Moves a range of text to another place of the same document (a drag of
// the selection dropped inside its own view). The moved text ends selected.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"
#include "editor/lines/TextPosition.h"

class CMoveCommand : public CSourceEditCommand {
public:
    // Document positions; the target must not lie strictly inside the source.
    CMoveCommand(TextPosition sourceStart, TextPosition sourceEnd, TextPosition target);

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Move"; }
    LPCTSTR GetRedoText() override { return u"&Redo Move"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Move"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

    // The target once the source is gone, and the end of the moved text.
    TextPosition GetTarget() const { return m_target; }
    TextPosition GetMovedEnd() const { return m_movedEnd; }

private:
    int Move(CSourceEdit* view);

    TextPosition m_sourceStart;
    TextPosition m_sourceEnd;
    TextPosition m_target;
    TextPosition m_movedEnd;
    // The source's text with its outline and removed lines.
    SavedText m_saved;
};
