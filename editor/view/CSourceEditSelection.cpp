// The selection of the source editor view: setting, extending, collapsing
// and clamping it, selecting lines, and repainting only the text whose
// selection state changes.
#include "editor/view/CSourceEdit.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"

#include <algorithm>

namespace {

// The scroll of the line selections: a row outside the visible rows less a
// margin of 2 comes to stand 5 rows below the top.
constexpr int kRevealMargin = 2;
constexpr int kRevealOffset = 5;

} // namespace

// Both ends count: with a top row of 10 and 20 rows per page, rows 10 to 30 pass, one more than a
// page.
bool CSourceEdit::IsRowVisible(int row) const { return row >= m_nTopRow && row <= m_nTopRow + m_nRowsPerPage; }

// Invalidates the text between two row positions: the first row from a to the right edge, the rows
// between whole, the last row up to b. An empty or reversed range does nothing, so callers need
// not test for it.
void CSourceEdit::PaintRange(TextPosition a, TextPosition b)
{
    if (!m_hWnd || m_bSelectionPaintingSuspended || !TextPosIsBefore(a, b)) return;
    CRect client;
    GetClientRect(&client);
    auto segment = [&](int row, int from, int to, bool toRight) {
        if (row < m_nTopRow || row > m_nTopRow + m_nRowsPerPage) return;
        const int y = m_nTopMargin + (row - m_nTopRow) * m_nLineHeight;
        const int left = PositionToPoint({row, from}).x;
        const int right = toRight ? client.right : PositionToPoint({row, to}).x + 1;
        // One pixel is added on either side of the text, and the right edge is kept from falling
        // left of the left one.
        CRect rc(std::max(0, left - 1), y, std::max(left, right), y + m_nLineHeight);
        InvalidateRect(&rc, FALSE);
    };
    if (a.line == b.line) {
        segment(a.line, a.character, b.character, false);
        return;
    }
    segment(a.line, a.character, 0, true);
    // The middle rows are cut to the visible ones. For a range from row 5 to 500 with top row 100
    // and 40 rows per page, rows 100 to 140 are invalidated.
    const int first = std::max(a.line + 1, m_nTopRow);
    const int last = std::min(b.line - 1, m_nTopRow + m_nRowsPerPage);
    if (first <= last) InvalidateRows(first, last);
    segment(b.line, 0, b.character, false);
}

void CSourceEdit::ShowSelection()
{
    if (HasFocusOrDrawsFocused()) PaintRange(m_selStart, m_selEnd);
    else InvalidateRows(m_selStart.line, m_selEnd.line);
    FollowCurrentLine(m_selStart.line);
}

// Reads the current ends, so it has to run before they change; otherwise the old highlight would
// stay on screen.
void CSourceEdit::HideSelection()
{
    if (HasFocusOrDrawsFocused()) PaintRange(m_selStart, m_selEnd);
    else InvalidateRows(m_selStart.line, m_selEnd.line);
    FollowCurrentLine(m_selStart.line);
}

void CSourceEdit::SuspendSelectionPainting(bool clamp)
{
    if (clamp) ClampCaretAndSelection();
    // Must come before the flag is set, because PaintRange returns early while the flag is on. The
    // flag is no counter: one resume ends any number of suspends.
    if (!m_bSelectionPaintingSuspended) HideSelection();
    m_bSelectionPaintingSuspended = true;
}

void CSourceEdit::ResumeSelectionPainting(bool clamp)
{
    if (clamp) ClampCaretAndSelection();
    const bool was = m_bSelectionPaintingSuspended;
    m_bSelectionPaintingSuspended = false;
    if (was) ShowSelection();
}

// The selection shrinks to its start, whichever end was active, and the origin of a line selection
// is dropped.
void CSourceEdit::CollapseSelection()
{
    HideSelection();
    m_selEnd = m_selStart;
    m_bEndActive = true;
    m_nLineSelOrigin = -1;
    PlaceSystemCaret();
    ShowSystemCaret();
}

CLineData* CSourceEdit::ClampRowPosition(TextPosition& p)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return nullptr;
    if (doc->m_lines.GetLastRow() < 0) doc->AddInitialLine();
    const int lastRow = doc->m_lines.GetLastRow();
    // The upper bound goes first, so a last row of -1 still ends as row 0.
    if (p.line > lastRow) p.line = lastRow;
    if (p.line < 0) p.line = 0;
    CLineData* line = doc->m_lines.GetAt(p.line);
    p.character = std::clamp(p.character, 0, line ? line->m_nLength : 0);
    return line;
}

// Works like ClampRowPosition, but p.line is a document line number here, not a row. Without a
// document p stays untouched and null is returned.
CLineData* CSourceEdit::ClampLinePosition(TextPosition& p)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return nullptr;
    if (doc->m_lines.GetLineCount() == 0) doc->AddInitialLine();
    p.line = std::clamp(p.line, 0, doc->m_lines.GetLastLineNumber());
    CLineData* line = doc->m_lines.GetLine(p.line);
    p.character = std::clamp(p.character, 0, line ? line->m_nLength : 0);
    return line;
}

// Brings the caret or selection back inside the existing rows and returns true if nothing had to
// move. A caret on a missing row goes to the end of the last row.
bool CSourceEdit::ClampCaretAndSelection()
{
    const int lastRow = GetLastRow();
    if (lastRow < 0) return true;
    bool unchanged = true;
    if (!HasSelection()) {
        TextPosition p = m_selStart;
        if (p.line > lastRow || p.line < 0) p = {lastRow, RowLength(lastRow)};
        else if (p.character > RowLength(p.line)) p.character = RowLength(p.line);
        else if (p.character < 0) p.character = 0;
        if (TextPosIsNotEqual(p, m_selStart)) {
            unchanged = false;
            m_selStart = m_selEnd = p;
        }
        if (m_nCaretShowCount >= 0) PlaceSystemCaret();
        return unchanged;
    }
    // With rows 0 to 9 left, a selection from row 12 to row 15 becomes the whole of row 9.
    if (m_selEnd.line > lastRow) {
        // The end's lines went elsewhere.
        if (m_selStart.line > lastRow) m_selStart = {lastRow, 0};
        m_selEnd = {lastRow, RowLength(lastRow)};
        unchanged = false;
        if (m_hWnd) Invalidate();
    }
    if (m_selStart.character > RowLength(m_selStart.line)) {
        m_selStart.character = RowLength(m_selStart.line);
        InvalidateRow(m_selStart.line);
        unchanged = false;
    }
    if (m_selEnd.character > RowLength(m_selEnd.line)) {
        m_selEnd.character = RowLength(m_selEnd.line);
        InvalidateRow(m_selEnd.line);
        unchanged = false;
    }
    if (TextPosIsAfter(m_selStart, m_selEnd)) m_selStart = m_selEnd;
    // Clipping can make the ends meet: characters 8 and 12 in a row now 5 long both become 5. The
    // caret then has to come back.
    if (!HasSelection()) {
        PlaceSystemCaret();
        ShowSystemCaret();
    }
    return unchanged;
}

// Turns a line number into a row, opening folds on the way; -1 if the line does not exist.
int CSourceEdit::RowUnfolding(int line)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* record = doc ? doc->GetLine(line) : nullptr;
    if (!record) return -1;
    // Folded ancestors open, outermost first, so that the line gets a row.
    std::vector<CLineData*> folded;
    for (CLineData* a = record->m_pParent; a; a = a->m_pParent)
        if (!a->m_nChildrenVisible) folded.push_back(a);
    // The row is looked up anew for each ancestor, since every unfolding can shift the rows below
    // it.
    for (auto it = folded.rbegin(); it != folded.rend(); ++it) doc->m_lines.UnfoldRow(doc->m_lines.RowOfLine(*it));
    if (!folded.empty() && m_hWnd) {
        UpdateLayout();
        Invalidate();
    }
    return doc->m_lines.FindRow(line);
}

void CSourceEdit::SetSelection(TextPosition from, TextPosition to)
{
    const int fromRow = RowUnfolding(from.line);
    const int toRow = RowUnfolding(to.line);
    // The selection stays as it was if either line has no row, though folds may already have
    // opened.
    if (fromRow < 0 || toRow < 0) return;
    SetSelectionRows({fromRow, from.character}, {toRow, to.character});
}

// Takes rows, not line numbers. If q is not after p, the pair is not swapped: the caret goes to p.
void CSourceEdit::SetSelectionRows(TextPosition p, TextPosition q)
{
    if (!TextPosIsAfter(q, p)) {
        if (HasSelection()) CollapseSelection();
        SetCaretLineChar(p.line, p.character, true);
        return;
    }
    if (HasSelection()) HideSelection();
    else HideSystemCaret();
    m_selStart = p;
    m_selEnd = q;
    m_bEndActive = true;
    ClampCaretAndSelection();
    ShowSelection();
    // Clamping may have emptied the new range, which leaves a caret to place instead of a
    // selection.
    if (!HasSelection()) SetCaretLineChar(m_selStart.line, m_selStart.character, false);
}

// Moves the active end to p and keeps start at or before end. Only the text whose state changes is
// repainted, so the order of each PaintRange and assignment matters: s and e are references to the
// members.
void CSourceEdit::MoveActiveEnd(TextPosition p)
{
    TextPosition& s = m_selStart;
    TextPosition& e = m_selEnd;
    const int o = m_nLineSelOrigin;
    if (m_bEndActive) {
        if (TextPosIsEqual(p, e)) return;
        if (TextPosIsBefore(s, p) && TextPosIsBefore(p, e)) {
            PaintRange(p, e);
            e = p;
        } else if (TextPosIsAtOrBefore(p, s)) {
            // The end crosses the start. Without a line origin, the old start becomes the fixed
            // end. With origin row 4 and rows 4 to 6 selected, (4,0) to (7,0), moving to (2,0)
            // pulls the end back to (5,0) and the start to (2,0), so row 4 stays selected.
            if (o < 0) {
                PaintRange(s, e);
                if (TextPosIsAfter(e, s)) e = s;
            } else if (o < e.line) {
                const TextPosition rowAfter{o + 1, 0};
                PaintRange(rowAfter, e);
                if (TextPosIsAfter(e, rowAfter)) e = rowAfter;
            }
            if (TextPosIsBefore(p, s)) {
                s = p;
                PaintRange(s, e);
            }
            m_bEndActive = false;
        } else {
            PaintRange(e, p);
            e = p;
        }
    } else {
        if (TextPosIsEqual(p, s)) return;
        if (TextPosIsBefore(s, p) && TextPosIsBefore(p, e)) {
            PaintRange(s, p);
            s = p;
        } else if (TextPosIsAtOrAfter(p, e)) {
            // The mirror case: from (2,0) to (5,0) with origin 4, moving to (7,0) sets the start
            // to (4,0) and the end to (7,0).
            if (o < 0) {
                PaintRange(s, e);
                if (TextPosIsAfter(e, s)) s = e;
            } else if (s.line < o) {
                const TextPosition rowStart{o, 0};
                PaintRange(s, rowStart);
                if (TextPosIsBefore(s, rowStart)) s = rowStart;
            }
            if (TextPosIsAfter(p, e)) {
                e = p;
                PaintRange(s, e);
            }
            m_bEndActive = true;
        } else {
            PaintRange(p, s);
            s = p;
        }
    }
    FollowCurrentLine(s.line);
}

// The caret is hidden or shown just when the selection turns from empty to filled or back, so
// repeated calls during one extension do not hide it twice.
void CSourceEdit::ExtendSelectionTo(TextPosition p)
{
    const bool wasEmpty = !HasSelection();
    MoveActiveEnd(p);
    const bool isEmpty = !HasSelection();
    if (wasEmpty && !isEmpty) HideSystemCaret();
    if (!wasEmpty && isEmpty) {
        PlaceSystemCaret();
        ShowSystemCaret();
    }
    EnsureLineVisible(m_bEndActive ? m_selEnd : m_selStart);
    if (m_nCaretShowCount >= 0) PlaceSystemCaret();
}

void CSourceEdit::ScrollLineIntoView(int line)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || doc->m_lines.GetLineCount() == 0) return;
    line = std::clamp(line, 0, doc->m_lines.GetLastLineNumber());
    // A line inside a closed fold has no row, so a preceding one stands in.
    const int row = doc->m_lines.FindRowOrPrevious(line);
    if (row < 0) return;
    // With top row 100 and 40 rows per page, rows 102 to 138 leave the view alone; row 139 scrolls
    // to 134.
    if (row < m_nTopRow + kRevealMargin || row > m_nTopRow + m_nRowsPerPage - kRevealMargin)
        ScrollTo(row - kRevealOffset, 0);
}

// Lines count from 1. The start line is clamped into the document, but an end line that does not
// exist cancels the call.
void CSourceEdit::SelectByLineColumn(int startLine, int startColumn, int endLine, int endColumn)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || doc->m_lines.GetLineCount() == 0) return;
    const int first = std::clamp(startLine - 1, 0, doc->m_lines.GetLastLineNumber());
    CLineData* a = doc->GetLine(first);
    CLineData* b = doc->GetLine(endLine - 1);
    if (!a || !b) return;
    const TextPosition from{first, ColumnToCharIndex(a, startColumn)};
    const TextPosition to{endLine - 1, ColumnToCharIndex(b, endColumn)};
    ScrollLineIntoView(first);
    SetSelection(from, to);
    UpdateCaretStatus(false);
}

void CSourceEdit::SelectLine(int line)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || doc->m_lines.GetLineCount() == 0) return;
    const int number = std::clamp(line - 1, 0, doc->m_lines.GetLastLineNumber());
    const int row = RowUnfolding(number);
    if (row < 0) return;
    // Ending at the start of the next row takes in the line break. The last row has no next one
    // and ends at its length; if it is empty, SetSelectionRows just places the caret.
    const TextPosition to = row < GetLastRow() ? TextPosition{row + 1, 0} : TextPosition{row, RowLength(row)};
    ScrollLineIntoView(number);
    SetSelectionRows({row, 0}, to);
    UpdateCaretStatus(true);
}
