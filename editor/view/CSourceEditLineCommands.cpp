// New lines, tab lines and blank-line removal with their outline rules, and
// the line shifts and indentation changes those commands make.
#include "editor/view/CSourceEdit.h"

#include "editor/commands/CDeleteEmptyNewLineCommand.h"
#include "editor/commands/CInsertNewLineAfterChildrenCommand.h"
#include "editor/commands/CInsertNewLineAtCommand.h"
#include "editor/commands/CInsertNewLineBeforeSiblingCommand.h"
#include "editor/commands/CTabLinesLeftCommand.h"
#include "editor/commands/CTabLinesRightCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/TabText.h"

#include <algorithm>

namespace {

// Scans from the given column to the end of the text. A negative start counts as 0, and a start at
// or past the end gives true, so an empty line is blank.
bool IsBlankFrom(const CLineData* line, int from)
{
    for (int i = std::max(from, 0); i < line->m_nLength; ++i)
        if (!IsLineWhitespace(line->m_pText[i])) return false;
    return true;
}

} // namespace

// Picks one of three commands from the outline state of the caret's line, then pushes and executes
// it. Lines without children always take the plain command.
void CSourceEdit::InsertNewLineAtCaret()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || RefuseIfReadOnly()) return;
    FlushSelectCommand();
    SetOpenTyping(nullptr);
    const TextPosition caret = GetSelectionStartLine();
    CLineData* line = GetLineData(caret.line);
    if (!line) return;
    // The caret column may exceed the text length, so it is limited to 0..m_nLength before it
    // serves as the split point.
    const int at = std::clamp(caret.character, 0, line->m_nLength);
    CSourceEditCommand* command = nullptr;
    if (line->HasChildren()) {
        // This test comes first, so a collapsed parent that is blank from the caret on never
        // reaches the leading whitespace test below. An expanded parent with the caret behind its
        // indentation matches neither and falls through to the plain command.
        if (!line->m_nChildrenVisible && IsBlankFrom(line, at))
            command = new CInsertNewLineAfterChildrenCommand(caret.line, at);
        else if (at <= line->LeadingWhitespaceCount() && m_selStart.line > 0)
            command = new CInsertNewLineBeforeSiblingCommand(caret.line, at);
    }
    if (!command) command = new CInsertNewLineAtCommand(caret.line, at);
    // The pointer is used again after the push, so PushEditCommand must leave the command alive.
    PushEditCommand(command, true);
    command->Execute(this);
}

void CSourceEdit::TabLines(bool left)
{
    if (!GetSourceDocument() || RefuseIfReadOnly()) return;
    SetOpenTyping(nullptr);
    PushTabLinesCommand(left);
}

// Makes no document or read-only check of its own; TabLines does both before calling.
void CSourceEdit::PushTabLinesCommand(bool left)
{
    FlushSelectCommand();
    const TextPosition start = GetSelectionStartLine();
    const TextPosition end = GetSelectionEndLine();
    CSourceEditCommand* command =
        left ? static_cast<CSourceEditCommand*>(new CTabLinesLeftCommand(start, end)) : new CTabLinesRightCommand(start, end);
    PushEditCommand(command, true);
    command->Execute(this);
}

// The result says whether a blank line precedes this one, not whether it was removed: a read-only
// refusal also returns true.
bool CSourceEdit::DeleteBlankLineBefore(int line)
{
    CLineData* record = GetLineData(line);
    CLineData* before = record ? record->PrevInDocument() : nullptr;
    // Also a blank line hidden in a fold above counts.
    if (!before || !IsBlankFrom(before, 0)) return false;
    if (RefuseIfReadOnly()) return true;
    FlushSelectCommand();
    SetOpenTyping(nullptr);
    auto* command = new CDeleteEmptyNewLineCommand(line - 1);
    PushEditCommand(command, true);
    command->Execute(this);
    return true;
}

// --- Indentation of lines ------------------------------------------------------------

int CSourceEdit::LineIndentLevel(const CLineData* line, bool* onStop) const
{
    return line->GetIndentLevelOfText(onStop, IndentsWithSpaces(), m_nIndentSize);
}

// m_selStart holds a visible row, while commands work with document line numbers, so the row is
// converted here. Without a document the line is 0 and the column is kept.
TextPosition CSourceEdit::GetSelectionStartLine() const
{
    CSourceDoc* doc = GetSourceDocument();
    return {doc ? doc->m_lines.GetLineNumber(m_selStart.line) : 0, m_selStart.character};
}

TextPosition CSourceEdit::GetSelectionEndLine() const
{
    CSourceDoc* doc = GetSourceDocument();
    return {doc ? doc->m_lines.GetLineNumber(m_selEnd.line) : 0, m_selEnd.character};
}

void CSourceEdit::AfterIndentChange(int line, int oldLength, int newLength)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    const int row = doc->m_lines.FindRow(line);
    const int delta = newLength - oldLength;
    // With a negative row there is no caret to move and nothing to repaint, but the document is
    // still marked modified.
    if (row >= 0) {
        if (!HasSelection()) {
            if (m_selStart.line == row) {
                const int c = m_selStart.character;
                // A caret behind the old indentation moves with its text; one inside it goes to
                // the end of the new indentation. For a change from 4 to 8, column 10 becomes 14
                // and column 2 becomes 8.
                SetCaretLineChar(row, c > oldLength ? c + delta : newLength, false);
            }
        } else if (m_selStart.line == row) {
            if (m_selStart.character > oldLength) m_selStart.character += delta;
        } else if (m_selEnd.line == row) {
            if (m_selEnd.character > oldLength) m_selEnd.character += delta;
        }
        InvalidateRow(row);
        NotifyViewsOfRow(row, true);
    }
    doc->SetModifiedFlag(TRUE);
}

namespace {

// The lines a shift covers: an end at character 0 leaves its own line out.
int LastShiftedLine(TextPosition start, TextPosition end)
{
    return end.character == 0 && end.line > start.line ? end.line - 1 : end.line;
}

} // namespace

void CSourceEdit::IndentLines(TextPosition start, TextPosition end)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    const CString step = m_nIndentSpaceOption ? CString(u' ', m_nIndentSize) : CString(u"\t");
    const int last = LastShiftedLine(start, end);
    for (int n = start.line; n <= last; ++n) {
        CLineData* line = doc->GetLine(n);
        if (!line) break;
        // SetIndentText gets the complete new indentation, not just the added step: two leading
        // spaces and a step of four make six. Blank lines are indented too.
        line->SetIndentText(step + CString(line->m_pText, line->LeadingWhitespaceCount()), this);
        ColorLine(line, 0);
    }
    SelectShiftedLines(start, end);
}

void CSourceEdit::UnindentLines(TextPosition start, TextPosition end, std::vector<CString>* removed)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    const int last = LastShiftedLine(start, end);
    for (int n = start.line; n <= last; ++n) {
        CLineData* line = doc->GetLine(n);
        if (!line) break;
        int cut = 0;
        // Cuts at most m_nIndentSize whitespace characters, stopping after the first tab. With
        // size 4, six spaces lose four, and two spaces before a tab lose all three characters.
        for (int step = 0; step < m_nIndentSize && cut < line->m_nLength; ++step) {
            const TCHAR ch = line->m_pText[cut];
            if (ch == u'\t') {
                ++cut;
                break;
            }
            if (!IsLineWhitespace(ch)) break;
            ++cut;
        }
        // Recorded even when nothing was cut, because RestoreUnindented matches entries to lines
        // by position alone.
        if (removed) removed->push_back(CString(line->m_pText, cut));
        if (cut == 0) continue;
        const int kept = line->LeadingWhitespaceCount();
        // What stays is the leading whitespace minus the cut: six spaces less four leaves two.
        line->SetIndentText(CString(line->m_pText + cut, kept - cut), this);
        ColorLine(line, 0);
    }
    SelectShiftedLines(start, end);
}

// Puts the pieces collected by UnindentLines back in front of the current indentation, one entry
// per line from start.line on. It needs the same start and the same line order as the unindent.
void CSourceEdit::RestoreUnindented(TextPosition start, const std::vector<CString>& removed)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    int n = start.line;
    for (const CString& text : removed) {
        CLineData* line = doc->GetLine(n++);
        if (!line) break;
        // The line number has already advanced, so skipping an empty entry keeps later entries on
        // their own lines.
        if (text.IsEmpty()) continue;
        line->SetIndentText(text + CString(line->m_pText, line->LeadingWhitespaceCount()), this);
        ColorLine(line, 0);
    }
    if (n > start.line) {
        InvalidateRows(std::max(0, doc->m_lines.FindRowOrPrevious(start.line)), doc->m_lines.FindRowOrPrevious(n - 1));
        doc->SetModifiedFlag(TRUE);
    }
}

// Expects a document; both callers return early without one. The selection grows to whole lines,
// but an end at column 0 stays there, so repeating the shift still leaves that line out.
void CSourceEdit::SelectShiftedLines(TextPosition start, TextPosition end)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* endLine = doc->GetLine(end.line);
    const TextPosition to{end.line, end.character != 0 && endLine ? endLine->m_nLength : 0};
    SetSelection({start.line, 0}, to);
    // Runs after SetSelection because it reads the updated m_selStart and m_selEnd, which are
    // rows, unlike the document lines in start and end.
    InvalidateRows(m_selStart.line, m_selEnd.line);
    NotifyViewsOfRow(m_selStart.line, true);
    doc->SetModifiedFlag(TRUE);
}
