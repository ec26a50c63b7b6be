/*
 * Removes one line and can rebuild it from what was recorded at the removal. Execute and Redo
 * share RemoveLine, which refreshes that record each time; Undo inserts the line, refills its
 * text, puts promoted children back under it and restores the fold states.
 */
#include "editor/commands/CDeleteEmptyNewLineCommand.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"

CDeleteEmptyNewLineCommand::CDeleteEmptyNewLineCommand(int line) : m_nLine(line) {}

CDeleteEmptyNewLineCommand::~CDeleteEmptyNewLineCommand() { delete m_pRemovedLines; }

int CDeleteEmptyNewLineCommand::RemoveLine(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_nLine);
    if (!line) return 0;
    // Text, flag and depth are read while the line is still in the document, since the depth
    // change is measured against the line before it.
    m_strText = CString(line->m_pText, line->m_nLength);
    m_nVisible = line->m_nChildrenVisible;
    m_nDepthChange = CLineData::DepthChange(line->PrevInDocument(), line);
    // The command owns the list, so one left from an earlier run is freed before it is replaced.
    delete m_pRemovedLines;
    m_pRemovedLines = view->DeleteLines(m_nLine, m_nLine, true);
    view->GoToPosition(m_nLine, 0, true);
    return 1;
}

int CDeleteEmptyNewLineCommand::Execute(CSourceEdit* view) { return RemoveLine(view); }

void CDeleteEmptyNewLineCommand::Redo(CSourceEdit* view) { RemoveLine(view); }

void CDeleteEmptyNewLineCommand::Undo(CSourceEdit* view)
{
    CSourceDoc* doc = view->GetSourceDocument();
    if (!doc) return;
    LineOutlineInfo outline;
    outline.Append(m_nVisible, m_nDepthChange);
    outline.Rewind();
    CLineData* line = view->InsertLineRecord(&outline, m_nLine, true);
    if (!line) return;
    if (!m_strText.IsEmpty()) view->InsertInLine(true, m_nLine, 0, m_strText);
    // The children the removal handed to the line's parent come back under it.
    if (m_pRemovedLines) {
        POSITION position = m_pRemovedLines->GetHeadPosition();
        while (position) {
            const PromotedLine* promoted = m_pRemovedLines->GetLine(position);
            // The children must be back under their line before its fold state is compared and
            // set.
            doc->m_lines.DemoteLines(promoted->line, promoted->lastChild);
            CLineData* owner = doc->GetLine(promoted->line);
            const int row = doc->m_lines.FindRow(promoted->line);
            // The fold state is the line's own from before the removal.
            const bool shown = promoted->line == m_nLine ? m_nVisible != 0 : promoted->visible != 0;
            // Rows already in the wanted state are left alone.
            if (!owner || row < 0 || (owner->m_nChildrenVisible != 0) == shown) continue;
            if (shown) view->UnfoldRow(row);
            else view->FoldRow(row, true);
        }
        delete m_pRemovedLines;
        m_pRemovedLines = nullptr;
        view->Invalidate();
    }
    // The caret returns to the start of the line below the restored one.
    view->GoToPosition(m_nLine + 1, 0, true);
}
