/*
 * Takes a range out of the text and then runs an optional second command at its start. Undo goes
 * backwards, the follow-up first and then the saved text, because m_start and m_end fit the
 * document only once the follow-up's change is gone. Redo deletes the range again without saving
 * it, since m_saved still holds the text from Execute.
 */
#include "editor/commands/CReplaceSelectionCommand.h"

#include "editor/view/CSourceEdit.h"

void CReplaceSelectionCommand::SetFollowUp(CSourceEditCommand* command)
{
    // Setting the same command twice would otherwise delete it and keep a dangling pointer.
    if (command == m_pFollowUp) return;
    delete m_pFollowUp;
    m_pFollowUp = command;
}

CSourceEditCommand* CReplaceSelectionCommand::CreateRepeat(CSourceEdit* view)
{
    const TextRange selection = view->GetSelectionLines();
    auto* repeat = new CReplaceSelectionCommand(selection.start, selection.end);
    // CreateRepeat may return null; the repeat then only deletes.
    if (m_pFollowUp) repeat->SetFollowUp(m_pFollowUp->CreateRepeat(view));
    return repeat;
}

int CReplaceSelectionCommand::Execute(CSourceEdit* view)
{
    // The text is saved before the selection over it collapses.
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Take(view, m_start, m_end, true);
    view->GoToPosition(m_start.line, m_start.character, true);
    if (m_pFollowUp) m_pFollowUp->Execute(view);
    return 1;
}

void CReplaceSelectionCommand::Undo(CSourceEdit* view)
{
    if (m_pFollowUp) m_pFollowUp->Undo(view);
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Restore(view, m_start, true);
    view->SetSelection(m_start, m_end);
}

void CReplaceSelectionCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_start, m_end, true);
    view->GoToPosition(m_start.line, m_start.character, true);
    // Execute, not Redo: a follow-up that pushes further commands (the
    // indentation after a new line) pushes them again.
    if (m_pFollowUp) m_pFollowUp->Execute(view);
    if (view->HasSelection()) view->CollapseSelection();
}
