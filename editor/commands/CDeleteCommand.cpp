#include "editor/commands/CDeleteCommand.h"

#include "editor/view/CSourceEdit.h"

int CDeleteCommand::Execute(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Take(view, m_start, m_end, true);
    view->GoToPosition(m_start.line, m_start.character, true);
    return 1;
}

void CDeleteCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Restore(view, m_start, true);
    // The caret goes back behind the restored text: after a Backspace it
    // stands where it stood before the key.
    view->GoToPosition(m_end.line, m_end.character, true);
}

void CDeleteCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_start, m_end, true);
    view->GoToPosition(m_start.line, m_start.character, true);
}
