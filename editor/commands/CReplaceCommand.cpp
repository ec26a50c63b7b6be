/*
 * Replaces a range by a fixed text, or inserts it when the range is empty. Execute saves the old
 * text in m_saved and notes in m_newEnd where the new one ends; Undo deletes up to m_newEnd and
 * restores, while Redo deletes up to m_end.
 */
#include "editor/commands/CReplaceCommand.h"

#include "editor/view/CSourceEdit.h"

CReplaceCommand::CReplaceCommand(TextPosition start, TextPosition end, LPCTSTR text, int repaint)
    : m_nRepaint(repaint), m_start(start), m_end(end), m_newEnd(start), m_text(text ? text : u"")
{
}

CSourceEditCommand* CReplaceCommand::CreateRepeat(CSourceEdit* view)
{
    const TextRange selection = view->GetSelectionLines();
    return new CReplaceCommand(selection.start, selection.end, m_text.c_str(), m_nRepaint);
}

void CReplaceCommand::InsertNewText(CSourceEdit* view)
{
    m_textOutline.Rewind();
    // Replacing characters 4 to 7 by "ab" sets m_newEnd to character 6.
    m_newEnd = view->InsertText(m_text.c_str(), &m_textOutline, nullptr, m_nRepaint != 0, m_start);
    CaretAfterInsertion(view, m_newEnd);
}

int CReplaceCommand::Execute(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    if (TextPosIsBefore(m_start, m_end)) m_saved.Take(view, m_start, m_end, m_nRepaint != 0);
    InsertNewText(view);
    return 1;
}

void CReplaceCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_start, m_newEnd, m_nRepaint != 0);
    m_saved.Restore(view, m_start, m_nRepaint != 0);
    // An insertion undone leaves a caret, a replacement its old text selected.
    if (TextPosIsEqual(m_start, m_end)) view->GoToPosition(m_start.line, m_start.character, true);
    else view->SetSelection(m_start, m_end);
}

void CReplaceCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    // Nothing is saved here, because m_saved still has the old text from Execute.
    DeleteDroppingLines(view, m_start, m_end, m_nRepaint != 0);
    InsertNewText(view);
}
