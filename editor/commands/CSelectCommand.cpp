/*
 * Keeps two selections, one from before a change and one from after it, and sets either on the
 * view. Reset makes both equal, so the command counts as unchanged until SetAfterSelection moves
 * the second pair. Undo and Redo ignore a null view.
 */
#include "editor/commands/CSelectCommand.h"

#include "editor/view/CSourceEdit.h"

bool g_bIncludeSelectionsInUndo = false;

CSelectCommand::CSelectCommand(TextPosition start, TextPosition end) { Reset(start, end); }

void CSelectCommand::Reset(TextPosition start, TextPosition end)
{
    m_beforeStart = m_afterStart = start;
    m_beforeEnd = m_afterEnd = end;
}

void CSelectCommand::SetAfterSelection(TextPosition start, TextPosition end)
{
    m_afterStart = start;
    m_afterEnd = end;
}

bool CSelectCommand::IsUnchanged() const
{
    return !TextPosIsNotEqual(m_beforeStart, m_afterStart) && !TextPosIsNotEqual(m_beforeEnd, m_afterEnd);
}

void CSelectCommand::Undo(CSourceEdit* view)
{
    if (view) view->SetSelection(m_beforeStart, m_beforeEnd);
}

void CSelectCommand::Redo(CSourceEdit* view)
{
    if (view) view->SetSelection(m_afterStart, m_afterEnd);
}
