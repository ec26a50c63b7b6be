/*
 * Folds one line on Execute and Redo and unfolds that same line on Undo.
 */
#include "editor/commands/CFoldCommand.h"

#include "editor/view/CSourceEdit.h"

int CFoldCommand::Execute(CSourceEdit* view)
{
    view->FoldLine(m_nLine, true);
    return 1;
}

void CFoldCommand::Undo(CSourceEdit* view) { view->FoldLine(m_nLine, false); }
void CFoldCommand::Redo(CSourceEdit* view) { view->FoldLine(m_nLine, true); }
