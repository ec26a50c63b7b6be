/*
 * Calls FoldLine with false to unfold and true to fold again; the line number is all it needs.
 */
#include "editor/commands/CUnfoldCommand.h"

#include "editor/view/CSourceEdit.h"

int CUnfoldCommand::Execute(CSourceEdit* view)
{
    view->FoldLine(m_nLine, false);
    return 1;
}

void CUnfoldCommand::Undo(CSourceEdit* view) { view->FoldLine(m_nLine, true); }
void CUnfoldCommand::Redo(CSourceEdit* view) { view->FoldLine(m_nLine, false); }
