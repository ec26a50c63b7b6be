// Delete and Cut of the selection, the command runner of the editing keys
// and Insert File.
#include "editor/view/CSourceEdit.h"

#include "app/shared/MacroLines.h"
#include "editor/commands/CCutCommand.h"
#include "editor/commands/CInsertFileCommand.h"
#include "editor/commands/CReplaceSelectionCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/TabText.h"

#include "platform/mfc/CCmdUI.h"

// m_selStart.line is a row, while the edit commands are given document lines; the two differ once
// lines are folded away. Without a document the row comes back unconverted.
TextPosition CSourceEdit::GetCaretLinePosition() const
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return m_selStart;
    return {doc->m_lines.GetLineNumber(m_selStart.line), m_selStart.character};
}

TextRange CSourceEdit::GetSelectionLines() const
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return {m_selStart, m_selEnd};
    return {{doc->m_lines.GetLineNumber(m_selStart.line), m_selStart.character},
            {doc->m_lines.GetLineNumber(m_selEnd.line), m_selEnd.character}};
}

// Takes over the command: the history owns it from the push on, so callers must not delete it. It
// is pushed before Execute, so TakeOverHistory marks the saved point while the text is still
// unchanged.
int CSourceEdit::RunEditCommand(CSourceEditCommand* command)
{
    FlushSelectCommand();
    PushEditCommand(command, true);
    return command->Execute(this);
}

void CSourceEdit::OnEditClear()
{
    if (RefuseIfReadOnly() || !HasSelection()) return;
    FlushSelectCommand();
    const TextRange sel = GetSelectionLines();
    RunEditCommand(new CReplaceSelectionCommand(sel.start, sel.end));
    // PushEditCommand stored the macro text's length before this line was added, so OnEditUndo can
    // cut the line off again.
    RecordMacroLine(u"\tEditClear();\n");
}

void CSourceEdit::OnEditCut()
{
    if (RefuseIfReadOnly() || !HasSelection()) return;
    FlushSelectCommand();
    const TextRange sel = GetSelectionLines();
    RunEditCommand(new CCutCommand(sel.start, sel.end));
    RecordMacroLine(u"\tEditCut();\n");
}

void CSourceEdit::OnUpdateEditClear(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }

int CSourceEdit::InsertFile(LPCTSTR path)
{
    FlushSelectCommand();
    if (HasSelection()) CollapseSelection();
    CLineData* line = GetRowData(m_selStart.line);
    TextPosition at = GetCaretLinePosition();
    // Inside a line's text the file starts on a new line below it.
    if (line && at.character != 0) {
        // With the text "  ab" and the caret at 1, i stops at 2, below the length of 4, and the
        // file goes in at 4, the line's end. A line of white space alone keeps the caret's
        // position.
        int i = 0;
        while (i < line->m_nLength && IsLineWhitespace(line->m_pText[i])) ++i;
        if (i < line->m_nLength) at.character = line->m_nLength;
    }
    return RunEditCommand(new CInsertFileCommand(path, at.line, at.character, this));
}
