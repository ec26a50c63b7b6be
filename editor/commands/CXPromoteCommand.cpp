#include "editor/commands/CXPromoteCommand.h"

#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

int CXPromoteCommand::Execute(CSourceEdit* view)
{
    m_bWasOpen = view->SendMessage(UM_EDITOR_CHILDREN_VISIBLE, 0, m_nLine) != 0;
    m_nLastLine = static_cast<int32_t>(view->SendMessage(UM_EDITOR_PROMOTE_LINE, 0, m_nLine));
    return 1;
}

void CXPromoteCommand::Undo(CSourceEdit* view)
{
    if (m_nLine >= m_nLastLine) return;
    // A line with one child gives a span of two lines: the editor takes it.
    OutlineSpanRequest request;
    request.firstLine = m_nLine;
    request.lastLine = m_nLastLine;
    request.doNotFold = m_bWasOpen ? 1 : 0;
    delete reinterpret_cast<LineOutlineInfo*>(view->SendMessage(UM_EDITOR_DEMOTE_LINES, 0, reinterpret_cast<LPARAM>(&request)));
}
