/*
 * Unindents a range and collects what the lines lost in m_removed, which Undo hands back before it
 * selects the original range. Each change runs with selection painting suspended.
 */
#include "editor/commands/CTabLinesLeftCommand.h"

#include "editor/view/CSourceEdit.h"

CTabLinesLeftCommand::CTabLinesLeftCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}

CSourceEditCommand* CTabLinesLeftCommand::CreateRepeat(CSourceEdit*) { return new CTabLinesLeftCommand(m_start, m_end); }

int CTabLinesLeftCommand::Execute(CSourceEdit* view)
{
    view->SuspendSelectionPainting(false);
    // Redo comes through here too, so the entries of the earlier run must go first.
    m_removed.clear();
    view->UnindentLines(m_start, m_end, &m_removed);
    view->ResumeSelectionPainting(true);
    return 1;
}

void CTabLinesLeftCommand::Undo(CSourceEdit* view)
{
    view->SuspendSelectionPainting(false);
    view->RestoreUnindented(m_start, m_removed);
    view->SetSelection(m_start, m_end);
    view->ResumeSelectionPainting(true);
}

// What the lines lose is taken anew: the text may differ from the first run.
void CTabLinesLeftCommand::Redo(CSourceEdit* view) { Execute(view); }
