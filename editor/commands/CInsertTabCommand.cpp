/*
 * Inserts a tab at the stored position and keeps the number of characters it took, so that Undo
 * can delete exactly those.
 */
#include "editor/commands/CInsertTabCommand.h"

#include "editor/commands/SavedText.h"
#include "editor/view/CSourceEdit.h"

int CInsertTabCommand::Execute(CSourceEdit* view)
{
    Redo(view);
    return 1;
}

void CInsertTabCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_position, {m_position.line, m_position.character + m_nInserted}, true);
    view->GoToPosition(m_position.line, m_position.character, true);
}

void CInsertTabCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    // Counted anew on each run, as the view's tab settings may have changed since the last one.
    m_nInserted = view->InsertTab(m_position);
    view->GoToPosition(m_position.line, m_position.character + m_nInserted, true);
}
