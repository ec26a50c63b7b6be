/*
 * Sends the deletion to the view as a message and passes the text and result it gets back to
 * KeepRemoved, from which RestoreRemoved serves Undo.
 */
#include "editor/commands/CXDeleteCommand.h"

#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

CXDeleteCommand::CXDeleteCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end) {}

int CXDeleteCommand::Execute(CSourceEdit* view)
{
    // A reversed range is turned away here too, before a message goes out.
    if (!TextPosIsBefore(m_start, m_end)) return 0;
    DeleteTextRequest request;
    SetRequestRange(request, m_start, m_end);
    m_saved.outline.Reset();
    request.outline = &m_saved.outline;
    view->SendMessage(UM_EDITOR_DELETE_TEXT, 0, reinterpret_cast<LPARAM>(&request));
    if (!request.deletedText) return 0;
    KeepRemoved(request.deletedText, request.result);
    return 1;
}

void CXDeleteCommand::Undo(CSourceEdit* view) { RestoreRemoved(view, m_start, m_end); }
