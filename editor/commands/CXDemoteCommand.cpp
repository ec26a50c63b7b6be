/*
 * Demotes a run of lines by message and owns the outline shape that comes back. Undo lends that
 * shape to a relink request over the same lines.
 */
#include "editor/commands/CXDemoteCommand.h"

#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

CXDemoteCommand::~CXDemoteCommand() { delete m_pShape; }

int CXDemoteCommand::Execute(CSourceEdit* view)
{
    // A further run frees the shape of the one before; on the first run the pointer is null.
    delete m_pShape;
    OutlineSpanRequest request;
    request.firstLine = m_nFirstLine;
    request.lastLine = m_nLastLine;
    // The flag is inverted: m_nCollapse 1 gives doNotFold 0.
    request.doNotFold = m_nCollapse ? 0 : 1;
    m_pShape = reinterpret_cast<LineOutlineInfo*>(view->SendMessage(UM_EDITOR_DEMOTE_LINES, 0, reinterpret_cast<LPARAM>(&request)));
    return 1;
}

void CXDemoteCommand::Undo(CSourceEdit* view)
{
    if (!m_pShape) return;
    OutlineSpanRequest request;
    request.firstLine = m_nFirstLine;
    request.lastLine = m_nLastLine;
    request.outline = m_pShape;
    view->SendMessage(UM_EDITOR_RELINK_LINES, 0, reinterpret_cast<LPARAM>(&request));
}
