/*
 * Sets a line's indentation by an editor message, and undoes it by writing the saved whitespace
 * straight into the line record.
 */
#include "editor/commands/CXSetLineIndentCommand.h"

#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

int CXSetLineIndentCommand::Execute(CSourceEdit* view)
{
    LineIndentRequest request;
    request.line = m_nLine;
    request.level = m_nLevel;
    const LRESULT done = view->SendMessage(UM_EDITOR_SET_LINE_INDENT, 0, reinterpret_cast<LPARAM>(&request));
    if (done) m_strOldIndent = request.oldIndent;
    return done ? 1 : 0;
}

void CXSetLineIndentCommand::Undo(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_nLine);
    if (!line) return;
    // Counted before the text is replaced, because AfterIndentChange needs both the old and the
    // new length.
    const int replaced = line->LeadingWhitespaceCount();
    line->SetIndentText(m_strOldIndent, view);
    view->AfterIndentChange(m_nLine, replaced, m_strOldIndent.GetLength());
}
