/*
 * Sends the unfold message and reports success even when it is refused, so Run still files an undo
 * step.
 */
#include "editor/commands/CXUnfoldCommand.h"

#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

int CXUnfoldCommand::Execute(CSourceEdit* view)
{
    m_nDone = view->SendMessage(UM_EDITOR_UNFOLD_LINE, 0, m_nLine) != -1 ? 1 : 0;
    return 1;
}

void CXUnfoldCommand::Undo(CSourceEdit* view)
{
    if (m_nDone) view->SendMessage(UM_EDITOR_FOLD_LINE, 0, m_nLine);
}
