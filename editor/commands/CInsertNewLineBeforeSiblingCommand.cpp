/*
 * Inserts an empty record at the line's own number, which pushes the old text down to
 * m_position.line + 1, where the caret follows it at the same character. Execute then has the new
 * line indented by CInsertNewLineAtCommand; Redo repeats the insertion alone. Undo deletes the
 * upper line, and the old text returns to its number.
 */
#include "editor/commands/CInsertNewLineBeforeSiblingCommand.h"

#include "editor/commands/CInsertNewLineAtCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"

CInsertNewLineBeforeSiblingCommand::CInsertNewLineBeforeSiblingCommand(int line, int character)
    : m_position{line, character}
{
}

CLineData* CInsertNewLineBeforeSiblingCommand::InsertLineAbove(CSourceEdit* view)
{
    if (!view->GetLineData(m_position.line)) return nullptr;
    LineOutlineInfo outline;
    CLineData* added = view->InsertLineRecord(&outline, m_position.line, true);
    if (!added) return nullptr;
    view->InvalidateLine(added);
    view->InvalidateLine(view->GetLineData(m_position.line + 1));
    view->GoToPosition(m_position.line + 1, m_position.character, true);
    return added;
}

int CInsertNewLineBeforeSiblingCommand::Execute(CSourceEdit* view)
{
    CLineData* added = InsertLineAbove(view);
    if (!added) return 0;
    // The model for the indentation is the line below, which holds the text that was pushed down.
    CInsertNewLineAtCommand::IndentNewLine(view, m_position.line, added, view->GetLineData(m_position.line + 1));
    return 1;
}

void CInsertNewLineBeforeSiblingCommand::Redo(CSourceEdit* view) { InsertLineAbove(view); }

void CInsertNewLineBeforeSiblingCommand::Undo(CSourceEdit* view)
{
    CSourceDoc* doc = view->GetSourceDocument();
    CLineData* added = view->GetLineData(m_position.line);
    if (!doc || !added || !view->GetLineData(m_position.line + 1)) return;
    auto text = doc->GetTextRange({m_position.line, 0}, {m_position.line, added->m_nLength}, nullptr);
    delete view->DeleteLines(m_position.line, m_position.line, true);
    // Text that the added line holds by now is not lost: it goes in front of the line that has
    // moved up. An empty line needs no insertion.
    if (text && text[0]) {
        LineOutlineInfo outline;
        view->InsertText(text.get(), &outline, nullptr, true, {m_position.line, 0});
    }
    view->GoToPosition(m_position.line, m_position.character, true);
}
