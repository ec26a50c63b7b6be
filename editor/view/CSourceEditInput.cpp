// The source editor view's caret moves: the navigation keys and the left
// mouse button (click, shift click, double click on a word, dragging).
#include "editor/view/CSourceEdit.h"

#include "editor/commands/CFoldCommand.h"
#include "editor/commands/CUnfoldCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/MarginClick.h"
#include "editor/lines/TabText.h"
#include "editor/seams/IMarginClickView.h"

#include "platform/win/winuser.h"

#include <algorithm>

int CSourceEdit::FirstNonBlank(int row) const
{
    CLineData* line = GetRowData(row);
    if (!line) return 0;
    int i = 0;
    while (i < line->m_nLength && IsLineWhitespace(line->m_pText[i])) ++i;
    return i;
}

int CSourceEdit::CharAtColumn(int row, int column) const
{
    CLineData* line = GetRowData(row);
    if (!line) return 0;
    // The first character whose start reaches the column.
    int at = 0;
    int i = 0;
    while (i < line->m_nLength && at < column) {
        at += line->m_pText[i] == u'\t' ? m_nTabSize - at % m_nTabSize : 1;
        ++i;
    }
    return i;
}

void CSourceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    if (!HandleKey(nChar, shift, ctrl)) CEditorsView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CSourceEdit::HandleKey(UINT vk, bool shift, bool ctrl)
{
    const int lastRow = GetLastRow();
    if (lastRow < 0) return FALSE;
    // Only vertical moves keep the column they aim for.
    if (vk != VK_PRIOR && vk != VK_NEXT && vk != VK_UP && vk != VK_DOWN) m_nPreferredColumn = -1;
    const int page = std::max(1, m_nRowsPerPage);
    const TextPosition active = m_bEndActive ? m_selEnd : m_selStart;
    auto collapse = [&] {
        if (HasSelection()) CollapseSelection();
    };
    auto preferredFromStart = [&] {
        if (m_nPreferredColumn < 0)
            m_nPreferredColumn = CharIndexToColumn(GetRowData(m_selStart.line), m_selStart.character);
    };
    auto preferredFromEndRow = [&] {
        if (m_nPreferredColumn < 0)
            m_nPreferredColumn = CharIndexToColumn(GetRowData(m_selEnd.line), m_selStart.character);
    };
    BOOL taken = TRUE;
    if (ctrl && shift) {
        switch (vk) {
        case VK_END: ExtendSelectionTo({lastRow, RowLength(lastRow)}); break;
        case VK_HOME: ExtendSelectionTo({0, 0}); break;
        case VK_LEFT: ExtendSelectionTo(PrevWordStart(active)); break;
        case VK_RIGHT: ExtendSelectionTo(WordEndOrNextStart(active, 1)); break;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: break;
        default: taken = FALSE;
        }
    } else if (ctrl) {
        switch (vk) {
        case VK_END:
            collapse();
            EnsureLineVisible({lastRow, RowLength(lastRow)});
            SetCaretLineChar(lastRow, RowLength(lastRow), true);
            break;
        case VK_HOME:
            collapse();
            ScrollTo(0, 0);
            SetCaretLineChar(0, 0, true);
            break;
        case VK_LEFT: {
            collapse();
            const TextPosition p = PrevWordStart(m_selStart);
            SetCaretLineChar(p.line, p.character, true);
            break;
        }
        case VK_RIGHT: {
            collapse();
            const TextPosition p = WordEndOrNextStart(m_selStart, 1);
            SetCaretLineChar(p.line, p.character, true);
            break;
        }
        case VK_UP:
        case VK_DOWN: {
            collapse();
            ScrollTo(m_nTopRow + (vk == VK_UP ? -1 : 1), m_nFirstColumn);
            // The caret stays on the rows shown.
            int row = std::clamp(m_selStart.line, m_nTopRow, std::max(m_nTopRow, m_nTopRow + page - 1));
            row = std::min(row, lastRow);
            if (row != m_selStart.line) SetCaretLineChar(row, m_selStart.character, false);
            break;
        }
        case VK_PRIOR:
        case VK_NEXT:
        case VK_RETURN: break;
        default: taken = FALSE;
        }
    } else if (shift) {
        const int row = active.line;
        switch (vk) {
        case VK_PRIOR: {
            const int r = std::max(row - page, 0);
            ExtendSelectionTo({r, std::min(active.character, RowLength(r))});
            break;
        }
        case VK_NEXT: {
            const int r = std::min(row + page, lastRow);
            ExtendSelectionTo({r, std::min(active.character, RowLength(r))});
            break;
        }
        case VK_END: ExtendSelectionTo({row, RowLength(row)}); break;
        case VK_HOME: {
            if (active.character == 0) break;
            const int first = FirstNonBlank(row);
            const bool toFirst = m_nAutoIndentOption != 0 && first < m_selStart.character;
            ExtendSelectionTo({row, toFirst ? first : 0});
            break;
        }
        case VK_LEFT:
            if (active.character > 0) ExtendSelectionTo({row, active.character - 1});
            else if (row > 0) ExtendSelectionTo({row - 1, RowLength(row - 1)});
            break;
        case VK_RIGHT:
            if (active.character < RowLength(row)) ExtendSelectionTo({row, active.character + 1});
            else if (row < lastRow) ExtendSelectionTo({row + 1, 0});
            break;
        case VK_UP:
            if (row > 0) ExtendSelectionTo({row - 1, std::min(active.character, RowLength(row - 1))});
            break;
        case VK_DOWN:
            if (row < lastRow) ExtendSelectionTo({row + 1, std::min(active.character, RowLength(row + 1))});
            break;
        default: taken = FALSE;
        }
    } else {
        switch (vk) {
        case VK_PRIOR: {
            preferredFromStart();
            collapse();
            const int target = m_selStart.line - page;
            ScrollTo(m_nTopRow - page, m_nFirstColumn);
            if (target < 0) SetCaretLineChar(0, 0, false);
            else SetCaretLineChar(target, CharAtColumn(target, m_nPreferredColumn), false);
            break;
        }
        case VK_NEXT: {
            preferredFromEndRow();
            collapse();
            const int target = m_selStart.line + page;
            ScrollTo(std::min(m_nTopRow + page, lastRow), m_nFirstColumn);
            if (target > lastRow) SetCaretLineChar(lastRow, 0, false);
            else SetCaretLineChar(target, CharAtColumn(target, m_nPreferredColumn), false);
            break;
        }
        case VK_END: {
            const int row = m_selEnd.line;
            collapse();
            SetCaretLineChar(row, RowLength(row), true);
            break;
        }
        case VK_HOME: {
            collapse();
            const int first = FirstNonBlank(m_selStart.line);
            const bool toFirst = m_nAutoIndentOption != 0 && first < m_selStart.character;
            SetCaretLineChar(m_selStart.line, toFirst ? first : 0, true);
            break;
        }
        case VK_LEFT:
            if (HasSelection()) {
                const TextPosition p = m_selStart;
                CollapseSelection();
                SetCaretLineChar(p.line, p.character, true);
            } else if (m_selStart.character > 0) {
                SetCaretLineChar(m_selStart.line, m_selStart.character - 1, true);
            } else if (m_selStart.line > 0) {
                SetCaretLineChar(m_selStart.line - 1, RowLength(m_selStart.line - 1), true);
            }
            break;
        case VK_RIGHT:
            if (HasSelection()) {
                const TextPosition p = m_selEnd;
                CollapseSelection();
                SetCaretLineChar(p.line, p.character, true);
            } else if (m_selStart.character < RowLength(m_selStart.line)) {
                SetCaretLineChar(m_selStart.line, m_selStart.character + 1, true);
            } else if (m_selStart.line < lastRow) {
                SetCaretLineChar(m_selStart.line + 1, 0, true);
            }
            break;
        case VK_UP:
            preferredFromStart();
            collapse();
            if (m_selStart.line > 0) {
                const int row = m_selStart.line - 1;
                SetCaretLineChar(row, CharAtColumn(row, m_nPreferredColumn), true);
            }
            break;
        case VK_DOWN: {
            preferredFromEndRow();
            const int endRow = m_selEnd.line;
            collapse();
            if (endRow < lastRow) SetCaretLineChar(endRow + 1, CharAtColumn(endRow + 1, m_nPreferredColumn), true);
            break;
        }
        default: taken = FALSE;
        }
    }
    if (taken) UpdateCaretStatus(true);
    return taken;
}

// --- Mouse ---------------------------------------------------------------------------

namespace {

// What the margin's click rule asks of the view.
class ViewMarginClick : public IMarginClickView {
public:
    using FoldFn = void (*)(CSourceEdit*, CLineData*, bool);
    ViewMarginClick(CSourceEdit* view, FoldFn fold) : m_view(view), m_fold(fold) {}
    bool HasDocument() const override { return m_view->GetSourceDocument() != nullptr; }
    // The debugger that owns breakpoints is not part of the program yet.
    bool ShowBreakpointOnLine(CLineData*) override { return false; }
    // Selections are not yet recorded for undo: nothing is pending.
    void FlushSelectCommand() override {}
    void DoFoldCommand(CLineData* line, bool fold) override { m_fold(m_view, line, fold); }

private:
    CSourceEdit* m_view;
    FoldFn m_fold;
};

} // namespace

void CSourceEdit::FoldFromMargin(CLineData* line, bool fold)
{
    if (!GetSourceDocument() || !line) return;
    FlushSelectCommand();
    CSourceEditCommand* command = fold ? static_cast<CSourceEditCommand*>(new CFoldCommand(line->m_nLineNumber))
                                       : new CUnfoldCommand(line->m_nLineNumber);
    PushEditCommand(command, true);
    command->Execute(this);
}

bool CSourceEdit::ApplyMarginClick(int row, int x)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = GetRowData(row);
    if (!doc || !line) return false;
    m_nClickedLine = doc->m_lines.GetLineNumber(row);
    ViewMarginClick target(this, [](CSourceEdit* view, CLineData* l, bool fold) { view->FoldFromMargin(l, fold); });
    if (!OnMarginClick(&target, line, x)) return false;
    InvalidateRow(row);
    return true;
}

void CSourceEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (EndPan()) return;
    if (::GetFocus() != m_hWnd) SetFocus();
    m_nPreferredColumn = -1;
    const TextPosition p = PointToPosition(point);
    if (point.x > 1 && point.x <= m_nLeftMargin && ApplyMarginClick(p.line, point.x)) return;
    if (HasSelection()) HideSelection();
    else HideSystemCaret();
    m_bMouseSelecting = true;
    m_nLineSelOrigin = -1;
    SetCapture();
    m_bEndActive = true;
    if (nFlags & MK_SHIFT) {
        if (TextPosIsBefore(m_selEnd, p)) {
            m_bEndActive = true;
            PaintRange(m_selEnd, p);
            m_selEnd = p;
        } else if (TextPosIsBefore(p, m_selStart)) {
            m_bEndActive = false;
            PaintRange(p, m_selStart);
            m_selStart = p;
        } else {
            PaintRange(m_selStart, m_selEnd);
            m_selStart = m_selEnd = p;
        }
        FollowCurrentLine(m_selStart.line);
    } else if (point.x < m_nLeftMargin && GetRowData(p.line)) {
        // A click in the margin selects the whole line.
        const int row = p.line;
        PaintRange(m_selStart, m_selEnd);
        m_selStart = {row, 0};
        m_selEnd = row < GetLastRow() ? TextPosition{row + 1, 0} : TextPosition{row, RowLength(row)};
        ShowSelection();
        m_bEndActive = false;
        m_nLineSelOrigin = row;
    } else {
        PaintRange(m_selStart, m_selEnd);
        m_selStart = m_selEnd = p;
        FollowCurrentLine(p.line);
    }
    g_pCurrentEditor = this;
}

void CSourceEdit::OnMouseMove(UINT nFlags, CPoint point)
{
    const bool inside = m_rcText.PtInRect(point) != FALSE;
    if (m_bMouseSelecting && (nFlags & MK_LBUTTON)) {
        if (inside) ExtendSelectionToPoint(point);
        else TrackDragOutside(point);
        return;
    }
    if (inside) {
        const TextPosition p = PointToPosition(point);
        if (TextPosIsNotEqual(p, m_hoverPos)) m_hoverPos = p;
    }
    m_bMouseInside = inside;
}

void CSourceEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_bMouseSelecting) {
        m_bMouseSelecting = false;
        m_bWordSelecting = false;
        if (!HasSelection()) SetCaretLineChar(m_selStart.line, m_selStart.character, true);
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    } else if (point.x > m_nLeftMargin) {
        SetSelectionRows(m_selStart, m_selEnd);
    }
    UpdateCaretStatus(true);
}

void CSourceEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    g_pCurrentEditor = this;
    if (point.x > 1 && point.x <= m_nLeftMargin && ApplyMarginClick(PointToPosition(point).line, point.x)) return;
    if (point.x < m_nLeftMargin) return;
    m_nPreferredColumn = -1;
    const TextPosition pos = HasSelection() ? PointToPosition(point) : m_selStart;
    UpdateCaretStatus(true);
    if (HasSelection()) HideSelection();
    TextPosition start = PrevWordStart(pos);
    TextPosition end = WordEndOrNextStart(pos, 0);
    if (start.line != end.line) {
        if (start.character >= RowLength(start.line)) start = {end.line, 0};
        else if (end.character == 0) end = {start.line, RowLength(start.line)};
    }
    if (!TextPosIsBefore(start, end)) {
        SetCaretLineChar(pos.line, pos.character, true);
        return;
    }
    SetSelectionRows(start, end);
    if (nFlags & MK_LBUTTON) {
        m_bMouseSelecting = true;
        m_bWordSelecting = true;
        SetCapture();
    }
}
