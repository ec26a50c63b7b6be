// Paste of the clipboard's text over the selection. The text keeps the
// outline shape that was copied with it ("ZV_LineState"). The clipboard is
// read once, by the first Execute; Undo, Redo and Repeat use what it stored.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/TextPosition.h"

#include <optional>
#include <string>

class CPasteCommand : public CSourceEditCommand {
public:
    // The selection start and end as document positions.
    CPasteCommand(TextPosition start, TextPosition end);

    bool CanRepeat(CSourceEdit*) override { return true; }
    // A plain paste of the same text and outline over the current selection.
    CSourceEditCommand* CreateRepeat(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo Paste"; }
    LPCTSTR GetRedoText() override { return u"&Redo Paste"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Paste"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    // Replaces the range by the stored text (a repeat copy's Execute).
    virtual int PasteStoredText(CSourceEdit* view);

    TextPosition GetStart() const { return m_start; }
    TextPosition GetEnd() const { return m_end; }
    TextPosition GetPastedEnd() const { return m_pastedEnd; }
    const std::optional<std::u16string>& GetPastedText() const { return m_pastedText; }
    const LineOutlineInfo& GetPastedOutline() const { return m_pastedOutline; }

protected:
    // Execute's steps around reading the text: open the clipboard, replace
    // the range, take the text from `readText` and the outline from
    // "ZV_LineState", insert both. 0 when the clipboard cannot be opened.
    int PasteFromClipboard(CSourceEdit* view, std::u16string (*readText)(const void* context), const void* context);

private:
    void RemoveRange(CSourceEdit* view);
    void InsertPasted(CSourceEdit* view);

    TextPosition m_start;
    TextPosition m_end;
    TextPosition m_pastedEnd;
    std::optional<std::u16string> m_pastedText;
    LineOutlineInfo m_pastedOutline;
    // The replaced selection with its outline and removed lines.
    SavedText m_saved;
};
