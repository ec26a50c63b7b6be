/*
 * Enter is carried out as a new record below the line that takes over the text after the position.
 * SplitLine moves the text, PlaceCaretOnNewLine sets the caret and notes which folds that opens,
 * and IndentNewLine works on the finished line. Redo repeats only the first two, because the
 * indentation is an undo step of its own. Undo goes by line numbers and expects the new line
 * directly below m_position.line.
 */
#include "editor/commands/CInsertNewLineAtCommand.h"

#include "editor/commands/CSetLineIndentCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"

CInsertNewLineAtCommand::CInsertNewLineAtCommand(int line, int character) : m_position{line, character} {}

CLineData* CInsertNewLineAtCommand::SplitLine(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_position.line);
    if (!line) return nullptr;
    LineOutlineInfo outline;
    CLineData* added = view->InsertLineRecord(&outline, m_position.line + 1, true);
    // The record may have moved in the pool: it is looked up again.
    line = view->GetLineData(m_position.line);
    if (!added || !line) return added;
    // In a line of 8 characters, position 3 moves five characters down and leaves three. Position
    // 20 is cut to 8, and the new line stays empty.
    const int at = std::min(std::max(m_position.character, 0), line->m_nLength);
    if (at < line->m_nLength) {
        // The copy comes before the deletion because it reads straight from the text of the old
        // line.
        added->InsertText(line->m_nLength - at, line->m_pText + at, 0, view->GetTabSize(), view, TRUE);
        line->DeleteRange(at, line->m_nLength, view, TRUE);
    }
    view->InvalidateLine(line);
    view->InvalidateLine(added);
    return added;
}

void CInsertNewLineAtCommand::PlaceCaretOnNewLine(CSourceEdit* view)
{
    // After the white space the new line starts with, whatever its width in
    // levels: a level is no character index when tabs and spaces mix.
    CLineData* added = view->GetLineData(m_position.line + 1);
    // The folds are noted before GoToPosition, which opens them; afterwards they could not be told
    // from blocks that were open already. Clearing first keeps a Redo from adding to the list of
    // the earlier run.
    m_openedFolds.clear();
    for (CLineData* a = added ? static_cast<CLineData*>(added->m_pParent) : nullptr; a; a = a->m_pParent)
        if (!a->m_nChildrenVisible) m_openedFolds.push_back(a->m_nLineNumber);
    view->GoToPosition(m_position.line + 1, added ? added->LeadingWhitespaceCount() : 0, true);
}

void CInsertNewLineAtCommand::IndentNewLine(CSourceEdit* view, int newLine, CLineData* added, CLineData* model)
{
    if (!added || !model) return;
    const int mode = view->GetAutoIndentOption();
    if (mode <= 0) return;
    if (mode >= 2) {
        view->SmartIndent(newLine, 0, added, u'\n', 0);
        return;
    }
    // Nothing to do when the new line already stands exactly on the level.
    const int level = view->LineIndentLevel(model, nullptr);
    bool onStop = false;
    if (view->LineIndentLevel(added, &onStop) == level && onStop) return;
    auto* indent = new CSetLineIndentCommand(newLine, level);
    // Execute comes before the push, so a command that changes nothing leaves no empty undo step
    // and is deleted here.
    if (indent->Execute(view)) {
        view->PushEditCommand(indent, true);
        view->InvalidateLine(view->GetLineData(newLine));
    } else {
        delete indent;
    }
}

int CInsertNewLineAtCommand::Execute(CSourceEdit* view)
{
    CLineData* added = SplitLine(view);
    if (!added) return 0;
    PlaceCaretOnNewLine(view);
    // Both records are looked up by number again instead of being kept from the split, since
    // records can move in the pool.
    IndentNewLine(view, m_position.line + 1, view->GetLineData(m_position.line + 1),
                  view->GetLineData(m_position.line));
    return 1;
}

void CInsertNewLineAtCommand::Redo(CSourceEdit* view)
{
    if (SplitLine(view)) PlaceCaretOnNewLine(view);
}

void CInsertNewLineAtCommand::Undo(CSourceEdit* view)
{
    CSourceDoc* doc = view->GetSourceDocument();
    CLineData* added = view->GetLineData(m_position.line + 1);
    if (!doc || !added) return;
    // The text has to be read before its line is deleted. It is whatever the line holds now, not
    // what the split put there.
    auto text = doc->GetTextRange({m_position.line + 1, 0}, {m_position.line + 1, added->m_nLength}, nullptr);
    delete view->DeleteLines(m_position.line + 1, m_position.line + 1, true);
    LineOutlineInfo outline;
    // The split left the upper line ending at m_position, so inserting there joins the two: "ab"
    // and "cd" become "abcd" again.
    view->InsertText(text ? text.get() : u"", &outline, nullptr, true, m_position);
    for (int line : m_openedFolds) view->FoldLine(line, true);
    view->GoToPosition(m_position.line, m_position.character, true);
}
