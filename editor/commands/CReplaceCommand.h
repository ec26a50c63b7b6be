// A range replaced by new text: overwrite typing, word completion, find and
// replace, a dropped text. An empty range inserts the text.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"

#include <string>

class CReplaceCommand : public CSourceEditCommand {
public:
    // The text is copied; the repaint flag goes on to the editing core.
    CReplaceCommand(TextPosition start, TextPosition end, LPCTSTR text, int repaint);

    bool CanRepeat(CSourceEdit*) override { return true; }
    // The same text over the view's current selection (inserted at the caret
    // when there is none).
    CSourceEditCommand* CreateRepeat(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo Replace"; }
    LPCTSTR GetRedoText() override { return u"&Redo Replace"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Replace"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

    TextPosition GetNewTextEnd() const { return m_newEnd; }

private:
    void InsertNewText(CSourceEdit* view);

    int32_t m_nRepaint;
    TextPosition m_start;
    TextPosition m_end;
    TextPosition m_newEnd;
    SavedText m_saved;
    std::u16string m_text;
    LineOutlineInfo m_textOutline;
};
