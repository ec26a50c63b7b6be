/*
 * Indents a range and undoes that by unindenting, so no text is saved. Each change runs with
 * selection painting suspended, and Undo ends by selecting the original range.
 */
#include "editor/commands/CTabLinesRightCommand.h"

#include "editor/view/CSourceEdit.h"

CTabLinesRightCommand::CTabLinesRightCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}

CSourceEditCommand* CTabLinesRightCommand::CreateRepeat(CSourceEdit*)
{
    return new CTabLinesRightCommand(m_start, m_end);
}

int CTabLinesRightCommand::Execute(CSourceEdit* view)
{
    view->SuspendSelectionPainting(false);
    view->IndentLines(m_start, m_end);
    // Undo unindents over these positions, not over m_start and m_end. Redo does not read them
    // again, so the ones Execute recorded stay in use.
    m_startAfter = view->GetSelectionStartLine();
    m_endAfter = view->GetSelectionEndLine();
    view->ResumeSelectionPainting(true);
    return 1;
}

void CTabLinesRightCommand::Undo(CSourceEdit* view)
{
    view->SuspendSelectionPainting(false);
    view->UnindentLines(m_startAfter, m_endAfter);
    view->SetSelection(m_start, m_end);
    view->ResumeSelectionPainting(true);
}

void CTabLinesRightCommand::Redo(CSourceEdit* view)
{
    view->SuspendSelectionPainting(false);
    view->IndentLines(m_start, m_end);
    view->ResumeSelectionPainting(true);
}
