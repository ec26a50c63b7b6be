/*
 * Rewrites one line's leading white space to a level and keeps the old white space as text, so
 * Undo restores its exact characters and not just its level. Execute and Redo share Apply, which
 * records the old text anew on each run.
 */
#include "editor/commands/CSetLineIndentCommand.h"

#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"

CSetLineIndentCommand::CSetLineIndentCommand(int line, int level) : m_nLine(line), m_nNewLevel(level) {}

bool CSetLineIndentCommand::Apply(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_nLine);
    if (!line || m_nNewLevel < 0) return false;
    CString old;
    const bool changed = view->IndentsWithSpaces() ? line->IndentWithSpaces(m_nNewLevel, &old, view)
                                                   : line->IndentWithTabs(m_nNewLevel, &old, view);
    m_strOldIndent = old;
    if (changed) view->AfterIndentChange(m_nLine, old.GetLength(), line->LeadingWhitespaceCount());
    return changed;
}

int CSetLineIndentCommand::Execute(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_nLine);
    if (!line) return 0;
    bool onStop = false;
    m_nOldLevel = view->LineIndentLevel(line, &onStop);
    // An equal level alone does not end the command: with both levels 2 and onStop false, Apply
    // still runs.
    if (m_nOldLevel == m_nNewLevel && onStop) return 0;
    return Apply(view) ? 1 : 0;
}

void CSetLineIndentCommand::Redo(CSourceEdit* view) { Apply(view); }

void CSetLineIndentCommand::Undo(CSourceEdit* view)
{
    CLineData* line = view->GetLineData(m_nLine);
    if (!line) return;
    // Counted before SetIndentText, which overwrites the white space being measured.
    const int replaced = line->LeadingWhitespaceCount();
    line->SetIndentText(m_strOldIndent, view);
    view->AfterIndentChange(m_nLine, replaced, m_strOldIndent.GetLength());
}
