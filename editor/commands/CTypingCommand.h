// Characters typed in one run, undone and redone as one step. Typing itself
// puts the characters into the line and only extends the command; Execute
// runs for a command made by Repeat.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/TextPosition.h"

#include <string>

class CTypingCommand : public CSourceEditCommand {
public:
    // A typed character at a document position.
    CTypingCommand(int line, int character, TCHAR typed);
    // Text inserted by Repeat; it never merges with later typing.
    CTypingCommand(int line, int character, LPCTSTR text);

    bool CanRepeat(CSourceEdit* view) override;
    CSourceEditCommand* CreateRepeat(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo Typing"; }
    LPCTSTR GetRedoText() override { return u"&Redo Typing"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Typing"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;
    bool CanMergeTyping() override { return m_nTyped == 0; }

    // The caret stands at the command's end: a typed character there
    // extends it.
    bool EndsAt(int line, int character) const { return m_start.line == line && m_nEndColumn == character; }
    void Extend(TCHAR ch);
    TextPosition GetStart() const { return m_start; }
    const std::u16string& GetText() const { return m_text; }

private:
    int32_t m_nEndColumn;
    int32_t m_nTyped;
    TextPosition m_start;
    std::u16string m_text;
    LineOutlineInfo m_outline;
};
