/*
 * Folds a line by message and takes any reply but -1 as done, which Undo checks.
 */
#include "editor/commands/CXFoldCommand.h"

#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

int CXFoldCommand::Execute(CSourceEdit* view)
{
    m_nDone = view->SendMessage(UM_EDITOR_FOLD_LINE, 0, m_nLine) != -1 ? 1 : 0;
    return 1;
}

void CXFoldCommand::Undo(CSourceEdit* view)
{
    if (m_nDone) view->SendMessage(UM_EDITOR_UNFOLD_LINE, 0, m_nLine);
}
