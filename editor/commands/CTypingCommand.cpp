/*
 * Holds a run of characters as a start position and a text, and inserts or deletes it as a whole.
 * A single typed character sets m_nTyped to 0, which lets CreateRepeat collect the command; a
 * whole text sets it to 1, which ends such a run. Execute only calls Redo, so a first insertion
 * and a redone one work alike.
 */
#include "editor/commands/CTypingCommand.h"

#include "editor/commands/CDeleteCommand.h"
#include "editor/commands/SavedText.h"
#include "editor/view/CSourceEdit.h"

#include <vector>

CTypingCommand::CTypingCommand(int line, int character, TCHAR typed)
    : m_nEndColumn(character + 1), m_nTyped(0), m_start{line, character}, m_text(1, typed)
{
}

CTypingCommand::CTypingCommand(int line, int character, LPCTSTR text)
    : m_nEndColumn(0), m_nTyped(1), m_start{line, character}, m_text(text ? text : u"")
{
    // The end column is declared before m_text and so initialised before it; the text's length can
    // be used only from here on.
    m_nEndColumn = character + static_cast<int>(m_text.size());
}

void CTypingCommand::Extend(TCHAR ch)
{
    ++m_nEndColumn;
    m_text += ch;
}

bool CTypingCommand::CanRepeat(CSourceEdit* view) { return !view->HasSelection(); }

CSourceEditCommand* CTypingCommand::CreateRepeat(CSourceEdit* view)
{
    // The run of the last typing: older commands while they are typed
    // characters or deletions within one line.
    std::vector<CSourceEditCommand*> run{this};
    for (CSourceEditCommand* older = m_pNext; older; older = older->m_pNext) {
        if (older->CanMergeTyping()) {
            run.push_back(older);
        } else if (older->CanMergeDelete()) {
            auto* deletion = static_cast<CDeleteCommand*>(older);
            // The replay below measures a deletion by its character columns alone, which works
            // only within one line.
            if (deletion->GetStart().line != deletion->GetEnd().line) break;
            run.push_back(older);
        } else {
            break;
        }
    }
    std::u16string text;
    // The run was gathered from newest to oldest, so it is replayed in reverse. Typing "ab",
    // deleting one character and typing "c" gives "ab", then "a", then "ac".
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        if ((*it)->CanMergeDelete()) {
            auto* deletion = static_cast<CDeleteCommand*>(*it);
            const size_t count = deletion->GetEnd().character - deletion->GetStart().character;
            // A deletion longer than the text collected so far is skipped whole.
            if (text.size() >= count) text.resize(text.size() - count);
        } else {
            text += static_cast<CTypingCommand*>(*it)->m_text;
        }
    }
    if (text.empty()) text = m_text;
    const TextPosition caret = view->GetCaretLinePosition();
    return new CTypingCommand(caret.line, caret.character, text.c_str());
}

int CTypingCommand::Execute(CSourceEdit* view)
{
    Redo(view);
    return 1;
}

void CTypingCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    // The end is counted on the start line, so m_text must not contain a line break.
    DeleteDroppingLines(view, m_start, {m_start.line, m_start.character + static_cast<int>(m_text.size())}, true);
    view->GoToPosition(m_start.line, m_start.character, true);
}

void CTypingCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    // The same outline object serves every insertion, so it is rewound before each one.
    m_outline.Rewind();
    view->InsertText(m_text.c_str(), &m_outline, nullptr, true, m_start);
    view->GoToPosition(m_start.line, m_start.character + static_cast<int>(m_text.size()), true);
}
