/*
 * Runs the inherited steps in another order, splitting, indenting and then placing the caret; Undo
 * and Redo are the base class's.
 */
#include "editor/commands/CInsertNewLineAfterChildrenCommand.h"

#include "editor/view/CSourceEdit.h"

int CInsertNewLineAfterChildrenCommand::Execute(CSourceEdit* view)
{
    CLineData* added = SplitLine(view);
    if (!added) return 0;
    IndentNewLine(view, m_position.line + 1, added, view->GetLineData(m_position.line));
    PlaceCaretOnNewLine(view);
    return 1;
}
