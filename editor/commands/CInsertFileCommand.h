// A file's lines inserted at a position, each indented like the line the
// position is on.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

#include <string>

class CInsertFileCommand : public CSourceEditCommand {
public:
    // The indentation level is taken from the position's line (0 when the
    // line does not exist) with the view's indent settings.
    CInsertFileCommand(LPCTSTR path, int line, int character, CSourceEdit* view);

    bool CanRepeat(CSourceEdit* view) override;
    // The same file at the caret.
    CSourceEditCommand* CreateRepeat(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo Insert File"; }
    LPCTSTR GetRedoText() override { return u"&Redo Insert File"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Insert File"; }
    // Reads the file each time; nothing is inserted when it cannot be opened.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override { Execute(view); }

    int GetIndentLevel() const { return m_nIndentLevel; }
    // The text the file gives at the position: every line after the
    // indentation (less what the line already holds when the position is in
    // its leading blanks).
    std::u16string BuildText(CSourceEdit* view) const;

private:
    TextPosition m_position;
    TextPosition m_end;
    int32_t m_nIndentLevel = 0;
    std::u16string m_path;
};
