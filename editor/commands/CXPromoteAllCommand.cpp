/*
 * Flattens the outline by message and owns the shape that comes back, which Undo uses to relink
 * the lines from 0 to m_nLastLine.
 */
#include "editor/commands/CXPromoteAllCommand.h"

#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

CXPromoteAllCommand::~CXPromoteAllCommand() { delete m_pShape; }

int CXPromoteAllCommand::Execute(CSourceEdit* view)
{
    // Read on every run, so the span fits the shape taken below; 10 lines give a last line of 9.
    m_nLastLine = static_cast<int32_t>(view->SendMessage(UM_EDITOR_GET_LINE_COUNT, 0, 0)) - 1;
    delete m_pShape;
    m_pShape = reinterpret_cast<LineOutlineInfo*>(view->SendMessage(UM_EDITOR_PROMOTE_ALL, 0, 0));
    return 1;
}

void CXPromoteAllCommand::Undo(CSourceEdit* view)
{
    if (!m_pShape) return;
    OutlineSpanRequest request;
    request.firstLine = 0;
    request.lastLine = m_nLastLine;
    request.outline = m_pShape;
    view->SendMessage(UM_EDITOR_RELINK_LINES, 0, reinterpret_cast<LPARAM>(&request));
}
