/*
 * Replaces a range by one message and records where the new text ends. Undo deletes from m_start
 * to that end, then restores the old text.
 */
#include "editor/commands/CXReplaceCommand.h"

#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

CXReplaceCommand::CXReplaceCommand(TextPosition start, TextPosition end, LPCTSTR text)
    : m_start(start), m_end(end), m_newEnd(start), m_text(text ? text : u"")
{
    if (TextPosIsAfter(m_start, m_end)) m_end = m_start;
}

int CXReplaceCommand::Execute(CSourceEdit* view)
{
    ReplaceTextRequest request;
    SetRequestRange(request, m_start, m_end);
    request.newText = m_text.c_str();
    m_saved.outline.Reset();
    request.outline = &m_saved.outline;
    if (!view->SendMessage(UM_EDITOR_REPLACE_TEXT, 0, reinterpret_cast<LPARAM>(&request))) return 0;
    KeepRemoved(request.replacedText, request.deleteResult);
    m_newEnd = TextPosition{request.newEndLine, request.newEndChar};
    return 1;
}

void CXReplaceCommand::Undo(CSourceEdit* view)
{
    DeleteTextRequest request;
    SetRequestRange(request, m_start, m_newEnd);
    view->SendMessage(UM_EDITOR_DELETE_TEXT, 0, reinterpret_cast<LPARAM>(&request));
    // The removed new text is not needed, as m_text still holds it for another run.
    delete[] request.deletedText;
    delete request.result;
    RestoreRemoved(view, m_start, m_end);
}
