// The source editor view's caret moves: the navigation keys and the left
// mouse button (click, shift click, double click on a word, dragging).
#include "editor/view/CSourceEdit.h"

#include "editor/commands/CFoldCommand.h"
#include "editor/commands/CUnfoldCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/MarginClick.h"
#include "editor/lines/TabText.h"
#include "editor/seams/IMarginClickView.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MacroLines.h"
#include "scripting/CRecordMacro.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "editor/seams/BreakpointProperties.h"
#include "platform/com/oaidl.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/SmartKeys.h"
#include "editor/commands/CDeleteCommand.h"
#include "editor/commands/CInsertTabCommand.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/commands/CReplaceSelectionCommand.h"
#include "editor/commands/CTypingCommand.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/KeyboardOptions.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdint>

// A blank row gives its length, a missing row 0.
int CSourceEdit::FirstNonBlank(int row) const
{
    CLineData* line = GetRowData(row);
    if (!line) return 0;
    int i = 0;
    while (i < line->m_nLength && IsLineWhitespace(line->m_pText[i])) ++i;
    return i;
}

// Turns a screen column into a character index, counting tabs at their width. A column beyond the
// text gives the row's length.
int CSourceEdit::CharAtColumn(int row, int column) const
{
    CLineData* line = GetRowData(row);
    if (!line) return 0;
    // The first character whose start reaches the column.
    int at = 0;
    int i = 0;
    while (i < line->m_nLength && at < column) {
        // A tab reaches to the next multiple of the tab size. With size 4 and the text a, tab, b,
        // column 2 goes like this: after a at is 1, the tab adds 4 - 1 = 3 and makes it 4, and the
        // result is index 2, the character after the tab.
        at += line->m_pText[i] == u'\t' ? m_nTabSize - at % m_nTabSize : 1;
        ++i;
    }
    return i;
}

void CSourceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The key that ends a pan is used up by that and moves nothing.
    if (EndPan()) return;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    AddToCtrlChord(nChar, nFlags);
    if (!HandleKey(nChar, shift, ctrl)) CEditorsView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Serves both real key presses and OnEditorKeyDown, so the modifiers come as arguments instead of
// being read from the keyboard. FALSE means the key was not used, and OnKeyDown then hands it to
// the base class.
BOOL CSourceEdit::HandleKey(UINT vk, bool shift, bool ctrl)
{
    if (vk == VK_APPS || (vk == VK_F10 && shift)) {
        // The context menu from the keyboard: between the selection's ends,
        // or inside the text when they are out of sight.
        const CPoint a = PositionToPoint(m_selStart);
        const CPoint b = PositionToPoint(m_selEnd);
        CPoint at((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (!m_rcText.PtInRect(at))
            at = CPoint(m_rcText.CenterPoint().x - m_rcText.Width() / 4, m_rcText.CenterPoint().y - m_rcText.Height() / 3);
        // WM_CONTEXTMENU carries screen coordinates, while the point so far is in client
        // coordinates.
        ClientToScreen(&at);
        SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(at.x, at.y));
        return FALSE;
    }
    // Without rows there is no position to move to, and the code below relies on lastRow being at
    // least 0.
    const int lastRow = GetLastRow();
    if (lastRow < 0) return FALSE;
    // Selection changes become undo steps while the preference says so.
    if (!m_pPendingSelect) BeginSelectCommand();
    // Only vertical moves keep the column they aim for.
    if (vk != VK_PRIOR && vk != VK_NEXT && vk != VK_UP && vk != VK_DOWN) m_nPreferredColumn = -1;
    // Word completion
    // Every key with Ctrl or Shift ends a completion cycle; of the plain
    // keys, those of the table but Escape and Insert (below).
    if (ctrl || shift) EndCompletionCycle();
    // Word completion end
    const int page = std::max(1, m_nRowsPerPage);
    // The end of the selection that moves. The Shift branches extend from it, while the other one
    // stays as the anchor.
    const TextPosition active = m_bEndActive ? m_selEnd : m_selStart;
    auto collapse = [&] {
        if (HasSelection()) CollapseSelection();
    };
    // The aimed-for column is taken once and kept until another key resets it to -1. Moving down
    // from column 20 over a row of 5 characters and on to a long row therefore lands at column 20
    // again.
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
        // Nothing moves, but the key still counts as taken, so the base class does not get it.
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
            // The end of the document may be far out of sight, so it is scrolled into view before
            // the caret goes there.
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
            // Ctrl+Up and Ctrl+Down scroll the text; the caret moves only if its row has left the
            // window.
            ScrollTo(m_nTopRow + (vk == VK_UP ? -1 : 1), m_nFirstColumn);
            // The caret stays on the rows shown.
            int row = std::clamp(m_selStart.line, m_nTopRow, std::max(m_nTopRow, m_nTopRow + page - 1));
            // With 10 rows to a page, the top row now 21 and the caret on row 20, the clamp to
            // 21..30 gives 21. Near the end of the document the window reaches past the text,
            // hence the second limit.
            row = std::min(row, lastRow);
            if (row != m_selStart.line) SetCaretLineChar(row, m_selStart.character, false);
            break;
        }
        case VK_PRIOR:
        case VK_NEXT:
        case VK_RETURN: break;
        case VK_BACK: DeleteWordKey(true); break;
        case VK_DELETE: DeleteWordKey(false); break;
        default: taken = FALSE;
        }
    } else if (shift) {
        const int row = active.line;
        switch (vk) {
        case VK_PRIOR: {
            // Shift moves keep the character index, cut to the length of the row they reach, and
            // do not use the preferred column.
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
            // At the start of a row the selection goes on to the end of the row above, so the line
            // break counts as one step. The right arrow does the same towards the row below.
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
            // The target is fixed from the caret's row before the scroll, so it does not depend on
            // what ScrollTo does.
            const int target = m_selStart.line - page;
            ScrollTo(m_nTopRow - page, m_nFirstColumn);
            // With 30 rows to a page and the caret on row 12 the target is -18, and the caret goes
            // to the very start of the text.
            if (target < 0) SetCaretLineChar(0, 0, false);
            else SetCaretLineChar(target, CharAtColumn(target, m_nPreferredColumn), false);
            break;
        }
        case VK_NEXT: {
            preferredFromEndRow();
            collapse();
            const int target = m_selStart.line + page;
            // The top row is limited to the last row, so at least that row stays in the window.
            ScrollTo(std::min(m_nTopRow + page, lastRow), m_nFirstColumn);
            if (target > lastRow) SetCaretLineChar(lastRow, 0, false);
            else SetCaretLineChar(target, CharAtColumn(target, m_nPreferredColumn), false);
            break;
        }
        case VK_END: {
            // Read before the selection collapses, so that End works on the selection's last row
            // whichever end the collapse keeps. The Down key saves its row for the same reason.
            const int row = m_selEnd.line;
            collapse();
            SetCaretLineChar(row, RowLength(row), true);
            break;
        }
        case VK_HOME: {
            collapse();
            const int first = FirstNonBlank(m_selStart.line);
            // Home goes to the first non-blank character when the caret is behind it, otherwise to
            // index 0. With four leading spaces and the caret at 9, the first press gives 4 and
            // the second 0. With automatic indentation off it goes straight to 0.
            const bool toFirst = m_nAutoIndentOption != 0 && first < m_selStart.character;
            SetCaretLineChar(m_selStart.line, toFirst ? first : 0, true);
            break;
        }
        case VK_LEFT:
            if (HasSelection()) {
                // With a selection the arrow goes to the selection's left end and takes no further
                // step. The position is saved because collapsing changes the fields.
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
                // The counterpart of the left arrow: the caret ends at the selection's far end.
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
        // The character that follows starts word completion.
        case VK_ESCAPE: break;
        case VK_INSERT: OverwriteKey(); break;
        case VK_DELETE: DeleteKey(); break;
        // Plain Backspace and the printable keys are not taken here; their text arrives later
        // through OnChar.
        default: taken = FALSE;
        }
    }
    if (taken) {
        // Word completion
        if (vk != VK_ESCAPE && vk != VK_INSERT) EndCompletionCycle();
        // Word completion end
        RecordKeyPress(vk, shift, ctrl);
        // Runs after the move, so the search gets the selection as the key left it.
        OfferSelectionToFind();
        UpdateCaretStatus(true);
    }
    return taken;
}

// --- Mouse ---------------------------------------------------------------------------

namespace {

// What the margin's click rule asks of the view.
class ViewMarginClick : public IMarginClickView {
public:
    using FoldFn = void (*)(CSourceEdit*, CLineData*, bool);
    // Only borrows the view. The object lives on the stack of ApplyMarginClick and must not be
    // kept beyond that call.
    ViewMarginClick(CSourceEdit* view, FoldFn fold) : m_view(view), m_fold(fold) {}
    bool HasDocument() const override { return m_view->GetSourceDocument() != nullptr; }
    bool ShowBreakpointOnLine(CLineData* line) override;
    // Selections are not yet recorded for undo: nothing is pending.
    void FlushSelectCommand() override {}
    void DoFoldCommand(CLineData* line, bool fold) override { m_fold(m_view, line, fold); }

private:
    CSourceEdit* m_view;
    FoldFn m_fold;
};

// The properties of the breakpoint a script set on the line: the registry of
// the document's file holds it under the name of its mark.
bool ViewMarginClick::ShowBreakpointOnLine(CLineData* line)
{
    CSourceDoc* document = m_view->GetSourceDocument();
    if (!document || !line || !line->Bookmarks()) return false;
    // The map's entries come with references of their own, which are given back below once the
    // search is over.
    const auto registered = GetScriptBreakpoints(std::u16string(document->GetPathName().View()));
    IDispatch* found = nullptr;
    for (POSITION pos = line->Bookmarks()->GetHeadPosition(); pos && !found;) {
        const auto* mark = static_cast<const CBookmark*>(line->Bookmarks()->GetNext(pos));
        // Other bookmarks share the list with breakpoints, such as the top-line markers of the
        // views, and must be passed over.
        if (mark->m_nKind != CBookmark::kBreakpoint && mark->m_nKind != CBookmark::kDisabledBreakpoint) continue;
        const auto it = registered.find(std::u16string(mark->m_strName.View()));
        if (it != registered.end()) found = it->second->ScriptObject();
    }
    // The dialog may release the registry's reference: the object is kept
    // alive by ours until it ends.
    if (found) found->AddRef();
    // Runs whether or not a match was found, which is why the method does not return from inside
    // the search.
    for (const auto& [name, breakpoint] : registered) breakpoint->Release();
    if (!found) return false;
    ShowBreakpointProperties(found);
    found->Release();
    return true;
}

} // namespace

void CSourceEdit::FoldFromMargin(CLineData* line, bool fold)
{
    if (!GetSourceDocument() || !line) return;
    // A pending selection change becomes its own undo step before the fold, which keeps the undo
    // steps in the order they happened.
    FlushSelectCommand();
    CSourceEditCommand* command = fold ? static_cast<CSourceEditCommand*>(new CFoldCommand(line->m_nLineNumber))
                                       : new CUnfoldCommand(line->m_nLineNumber);
    // Once pushed, the command belongs to the undo list, so nothing here deletes it.
    PushEditCommand(command, true);
    command->Execute(this);
}

// True means the margin used the click, and the mouse handlers then start no selection.
bool CSourceEdit::ApplyMarginClick(int row, int x)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = GetRowData(row);
    if (!doc || !line) return false;
    m_nClickedLine = doc->m_lines.GetLineNumber(row);
    // A lambda without captures converts to the plain function pointer FoldFn. Being written
    // inside a member, it may call FoldFromMargin whatever its access.
    ViewMarginClick target(this, [](CSourceEdit* view, CLineData* l, bool fold) { view->FoldFromMargin(l, fold); });
    if (!OnMarginClick(&target, line, x)) return false;
    InvalidateRow(row);
    return true;
}

// The press is offered in turn to the pan, a text drag, the script and the margin; the first to
// take it ends the handling. Only what is left over starts a selection, which OnMouseMove extends
// and OnLButtonUp finishes.
void CSourceEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (EndPan()) return;
    if (::GetFocus() != m_hWnd) SetFocus();
    // Must be asked while the old selection still stands, since the code further down replaces it.
    if (StartTextDrag(point)) return;
    m_nPreferredColumn = -1;
    const TextPosition p = PointToPosition(point);
    if (RunMouseDownScript(p, point.x < m_nLeftMargin)) return;
    if (point.x > 1 && point.x <= m_nLeftMargin && ApplyMarginClick(p.line, point.x)) return;
    if (HasSelection()) HideSelection();
    else HideSystemCaret();
    m_bMouseSelecting = true;
    // -1 says that no selection by whole lines is under way; a margin click below stores its row
    // here.
    m_nLineSelOrigin = -1;
    // With the capture, moves and the release outside the window still arrive here. OnLButtonUp
    // gives it back.
    SetCapture();
    m_bEndActive = true;
    // Shift moves the nearer outside end. With rows 2 to 5 selected, a click on row 8 moves the
    // end and one on row 1 the start, while a click within the selection collapses it to that
    // point.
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
        // The end lies at the start of the next row, so the line break is selected too. The last
        // row has no next one and ends at its own length.
        m_selEnd = row < GetLastRow() ? TextPosition{row + 1, 0} : TextPosition{row, RowLength(row)};
        ShowSelection();
        // The caret sits at the start of the line, so the start is the active end.
        m_bEndActive = false;
        m_nLineSelOrigin = row;
    } else {
        PaintRange(m_selStart, m_selEnd);
        m_selStart = m_selEnd = p;
        FollowCurrentLine(p.line);
    }
    g_pCurrentEditor = this;
}

// While a selection is dragged, moves extend it, with TrackDragOutside taking over beyond the text
// area. Without a drag they only follow the hover position for the script.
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
        // Many mouse messages fall on the same character; comparing positions runs the script once
        // per character entered.
        if (TextPosIsNotEqual(p, m_hoverPos)) {
            m_hoverPos = p;
            RunMouseMoveScript();
        }
    }
    m_bMouseInside = inside;
}

void CSourceEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_bMouseSelecting) {
        // Saved before the flags are cleared, because the choice of script below depends on it.
        const bool afterDoubleClick = m_bWordSelecting;
        m_bMouseSelecting = false;
        m_bWordSelecting = false;
        if (!HasSelection()) SetCaretLineChar(m_selStart.line, m_selStart.character, true);
        // Another window may have taken the capture in the meantime, and that one must not be
        // released.
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        // A double click holds the button for a drag by words: its script
        // runs when the button comes up.
        if (HasSelection() && m_selStart.line == m_selEnd.line) {
            OfferSelectionToFind();
            afterDoubleClick ? RunDoubleClickScript() : RunSelectionChangeScript();
        }
    } else if (point.x > m_nLeftMargin) {
        SetSelectionRows(m_selStart, m_selEnd);
    }
    UpdateCaretStatus(true);
}

void CSourceEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    g_pCurrentEditor = this;
    // The second press of a fast pair in the margin arrives here and not in OnLButtonDown.
    // Treating it as another margin click keeps quick folding and unfolding from losing every
    // other click.
    if (point.x > 1 && point.x <= m_nLeftMargin && ApplyMarginClick(PointToPosition(point).line, point.x)) return;
    if (point.x < m_nLeftMargin) return;
    m_nPreferredColumn = -1;
    // Without a selection the first press has already put the caret on the clicked character.
    const TextPosition pos = HasSelection() ? PointToPosition(point) : m_selStart;
    // Go to and delimiters
    // On one of the language's delimiters with a partner: the whole group.
    if (CLineData* line = GetRowData(pos.line);
        line && pos.character < line->m_nLength && IsDelimiter(line->m_pText[pos.character])) {
        // Both ends start at the clicked delimiter, and the search fills in the group's bounds. If
        // it finds no partner, the code goes on to select a word.
        TextPosition first = pos, second = pos;
        if (FindMatchingDelimiterInRows(line->m_pText[pos.character], &first, &second, 1)) {
            UpdateCaretStatus(true);
            SetSelectionRows(first, second);
            if (HasSelection() && m_selStart.line == m_selEnd.line) {
                OfferSelectionToFind();
                RunDoubleClickScript();
            }
            return;
        }
    }
    // Go to and delimiters end
    UpdateCaretStatus(true);
    if (HasSelection()) HideSelection();
    TextPosition start = PrevWordStart(pos);
    TextPosition end = WordEndOrNextStart(pos, 0);
    // The word search may cross a row end. A start at the end of the row above moves to index 0 of
    // the end's row; an end at index 0 of the next row moves back to the end of the start's row.
    if (start.line != end.line) {
        if (start.character >= RowLength(start.line)) start = {end.line, 0};
        else if (end.character == 0) end = {start.line, RowLength(start.line)};
    }
    // Nothing lies between the bounds, so the double click just places the caret.
    if (!TextPosIsBefore(start, end)) {
        SetCaretLineChar(pos.line, pos.character, true);
        return;
    }
    SetSelectionRows(start, end);
    // With the button still down, a drag by words follows and OnLButtonUp runs the script. Without
    // it no release is to be expected, so the script runs at once.
    if (nFlags & MK_LBUTTON) {
        m_bMouseSelecting = true;
        m_bWordSelecting = true;
        SetCapture();
    } else if (HasSelection() && m_selStart.line == m_selEnd.line) {
        OfferSelectionToFind();
        RunDoubleClickScript();
    }
}

// --- Editing keys --------------------------------------------------------------------

namespace {

// Alt with the numeric keypad: one entry at a time for the whole program.
struct KeypadEntry {
    bool running = false;
    int base = 10;
    int count = 0;
    int digits[10] = {};
};
KeypadEntry g_keypad;

// The keys of the keypad with and without Num Lock. A key's digit is its
// place in the table modulo the base.
constexpr UINT kDecimalKeys[] = {VK_INSERT,  VK_END,     VK_DOWN,    VK_NEXT,    VK_LEFT,    VK_CLEAR,   VK_RIGHT,
                                 VK_HOME,    VK_UP,      VK_PRIOR,   VK_NUMPAD0, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3,
                                 VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9};
// The digits 10 to 15 sit on the operator keys, Enter and the decimal key. VK_NUMPAD3 stands at
// index 19 and gives 19 % 16 = 3; VK_DECIMAL at index 31 gives 15. Inserting a key would shift the
// digits of those after it.
constexpr UINT kHexKeys[] = {VK_INSERT,   VK_END,     VK_DOWN,     VK_NEXT,     VK_LEFT,    VK_CLEAR,  VK_RIGHT,
                             VK_HOME,     VK_UP,      VK_PRIOR,    VK_DIVIDE,   VK_MULTIPLY, VK_SUBTRACT, VK_ADD,
                             VK_RETURN,   VK_DELETE,  VK_NUMPAD0,  VK_NUMPAD1,  VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,
                             VK_NUMPAD5,  VK_NUMPAD6, VK_NUMPAD7,  VK_NUMPAD8,  VK_NUMPAD9, VK_DIVIDE,  VK_MULTIPLY,
                             VK_SUBTRACT, VK_ADD,     VK_RETURN,   VK_DECIMAL};

// -1 means the key is not in the table; the first match wins.
template <size_t N> int KeypadDigit(const UINT (&table)[N], UINT vk, int base)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == vk) return static_cast<int>(i) % base;
    return -1;
}

// The same key can mean different things by base: the plus key is 13 in a hexadecimal entry and no
// digit in a decimal one.
int ActiveDigit(UINT vk)
{
    return g_keypad.base == 16 ? KeypadDigit(kHexKeys, vk, 16) : KeypadDigit(kDecimalKeys, vk, 10);
}

struct KeyName {
    UINT vk;
    LPCTSTR name;
    // Plain, Shift, Ctrl, Ctrl+Shift.
    LPCTSTR description[4];
};

// The names and descriptions of the keys a macro records.
constexpr KeyName kKeyNames[] = {
    {VK_LEFT,
     u"LEFT",
     {u"Move the caret one character to the left", u"Extend selection left one character",
      u"Move the caret to the left one word", u"Extend selection one word to the left"}},
    {VK_RIGHT,
     u"RIGHT",
     {u"Move the caret one character to the right", u"Extend selection right one character",
      u"Move the caret to the right one word", u"Extend selection one word to the right"}},
    {VK_END,
     u"END",
     {u"Move the caret to the end of the current line", u"Extend selection to end of the current line",
      u"Move the caret to the last line of document", u"Extend selection to end of the document"}},
    {VK_HOME,
     u"HOME",
     {u"Move the caret to the beginning of the line", u"Extend selection to beginning of the current line",
      u"Move the caret to the first line of document", u"Extend selection to beginning of the document"}},
    {VK_DOWN,
     u"DOWN",
     {u"Move the caret down one line", u"Extend selection down one line", u"Scroll text down one line", u""}},
    {VK_UP, u"UP", {u"Move the caret up one line", u"Extend selection up one line", u"Scroll text up one line ", u""}},
    {VK_NEXT, u"PAGE DOWN", {u"Scroll down one screen in the Editor window", u"Extend selection down one page", u"", u""}},
    {VK_PRIOR, u"PAGE UP", {u"Scroll up one screen in the Editor window", u"Extend selection up one page", u"", u""}},
    {VK_DELETE,
     u"DELETE",
     {u"Delete one character to the right of the caret", u"", u"Delete the word to the right of the caret", u""}},
    {VK_BACK, u"BACKSPACE", {u"", u"", u"Delete the word to the left of the caret", u""}},
    {VK_INSERT, u"INSERT", {u"", u"", u"", u""}},
};

const TCHAR kReadOnlyText[] = u"Cannot modify a file that is not enabled for editing.\nThis file may be open in another "
                              u"application, may be\na read-only file or may be disabled for editing.\nTo enable "
                              u"editing choose the 'Edit File' command in the\ncontext menu.";

// A notice for the application's scripts; the beep when none takes it.
void OfferNotice(LPCTSTR notice)
{
    if (!RunApplicationNoticeScript(notice, u"")) ::MessageBeep(MB_OK);
}

bool IsHighSurrogate(TCHAR ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(TCHAR ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Does nothing when the main frame is gone or has no window, so keys can report at any stage of
// start and shutdown.
void ShowStatusText(LPCTSTR text)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(g_pMainFrame); frame && ::IsWindow(frame->m_hWnd))
        frame->SetMessageText(text);
}

} // namespace

// When zero, the Insert key leaves the mode as it is and OverwriteKey explains why in the status
// bar.
int g_bOverwriteKeyEnabled = 1;

// Writes one KeyPress line into the macro being recorded. HandleKey calls it after the key has
// done its work, and only for keys it took.
void CSourceEdit::RecordKeyPress(UINT vk, bool shift, bool ctrl)
{
    if (!IsMacroRecording()) return;
    // The virtual key codes from VK_PRIOR to VK_DOWN are consecutive: Page Up, Page Down, End,
    // Home and the four arrows. The Ctrl case starts at VK_END and so leaves out the two page
    // keys, which do nothing with Ctrl.
    const bool navigation = vk >= VK_PRIOR && vk <= VK_DOWN;
    bool recorded;
    if (ctrl && shift) recorded = navigation;
    else if (ctrl) recorded = vk == VK_BACK || vk == VK_DELETE || (vk >= VK_END && vk <= VK_DOWN);
    else if (shift) recorded = navigation;
    else recorded = navigation || vk == VK_INSERT || vk == VK_DELETE;
    if (!recorded) return;
    const KeyName* key = nullptr;
    for (const KeyName& k : kKeyNames)
        if (k.vk == vk) key = &k;
    if (!key) return;
    // Matches the order of KeyName::description: plain 0, Shift 1, Ctrl 2, both 3. A new column
    // order there must be followed here.
    const int column = (shift ? 1 : 0) + (ctrl ? 2 : 0);
    LPCTSTR prefix = ctrl && shift ? u"Shift + Ctrl + " : ctrl ? u"Ctrl + " : shift ? u"Shift + " : u"";
    CString line;
    // Ctrl with the left arrow gives KeyPress(0x25,false,true); followed by the comment "Ctrl +
    // LEFT Move the caret to the left one word".
    line.Format(u"\tKeyPress(0x%x,%s,%s); // %s%s %s\n", vk, shift ? u"true" : u"false", ctrl ? u"true" : u"false",
                prefix, key->name, key->description[column]);
    RecordMacroLine(line);
}

void CSourceEdit::RefuseKey()
{
    // The scripts get the notice for the first refused key of this view; the message box comes for
    // each one.
    if (m_nRefusals == 0) OfferNotice(u"ModifyingReadOnlyFile");
    AppServices::MessageBox(kReadOnlyText, MB_OK);
    ++m_nRefusals;
}

void CSourceEdit::OverwriteKey()
{
    if (!IsEditable()) {
        // Only the notice and the status text: a box for a key that changes
        // nothing would be out of proportion.
        OfferNotice(u"ModifyingReadOnlyFile");
        ShowStatusText(kReadOnlyText);
        return;
    }
    if (g_bOverwriteKeyEnabled) {
        // The mode is one global flag, so switching it in one view switches it for the others too.
        // TypeChar reads it for each character.
        g_bOverwriteMode = !g_bOverwriteMode;
        // The main window's overwrite pane follows the flag.
        return;
    }
    OfferNotice(u"InsertKeyDisabled");
    ShowStatusText(u"Insert key is disabled. Use the preferences dialog to enable it.");
}

// Deletes the selection if there is one, otherwise the character after the caret or the line break
// at the end of a line.
void CSourceEdit::DeleteKey()
{
    if (!IsEditable()) {
        RefuseKey();
        return;
    }
    FlushSelectCommand();
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    if (HasSelection()) {
        const TextRange sel = GetSelectionLines();
        RunEditCommand(new CReplaceSelectionCommand(sel.start, sel.end));
    } else {
        // Selections are kept in rows of the view, commands in lines of the document, and folding
        // makes the two differ. GetCaretLinePosition gives the caret in document lines, while
        // m_selStart.line remains right for GetRowData.
        const TextPosition caret = GetCaretLinePosition();
        CLineData* line = GetRowData(m_selStart.line);
        if (!line) return;
        if (caret.character >= line->m_nLength) {
            // Nothing joins the last line, nor a line whose children are folded.
            if (m_selStart.line >= GetLastRow() || (line->HasChildren() && !line->m_nChildrenVisible)) return;
            // The range from the end of this line to index 0 of the next holds just the line
            // break, so deleting it joins the two.
            RunEditCommand(new CDeleteCommand(caret, {caret.line + 1, 0}));
        } else {
            // Both halves of a surrogate pair go together, or a lone half would stay in the text.
            const bool pair = caret.character + 1 < line->m_nLength && IsHighSurrogate(line->m_pText[caret.character]) &&
                              IsLowSurrogate(line->m_pText[caret.character + 1]);
            RunEditCommand(new CDeleteCommand(caret, {caret.line, caret.character + (pair ? 2 : 1)}));
        }
    }
    EnsureLineVisible(m_selStart);
}

// Deletes from the caret to the word boundary on the side asked for. With a selection it does
// nothing.
void CSourceEdit::DeleteWordKey(bool before)
{
    if (!IsEditable()) {
        RefuseKey();
        return;
    }
    if (HasSelection()) return;
    FlushSelectCommand();
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    const TextPosition to = before ? PrevWordStart(m_selStart) : WordEndOrNextStart(m_selStart, 0);
    // At the start or end of the text there may be no boundary to go to; an empty delete would
    // leave a useless undo step.
    if (TextPosIsEqual(to, m_selStart)) return;
    // The word functions answer in rows, the delete command wants document lines, so the row is
    // converted.
    const TextPosition other{doc->m_lines.GetLineNumber(to.line), to.character};
    const TextPosition caret = GetCaretLinePosition();
    // The command takes the earlier position first, so the order depends on the direction.
    if (before) RunEditCommand(new CDeleteCommand(other, caret));
    else RunEditCommand(new CDeleteCommand(caret, other));
}

// Called from OnChar when nothing is selected; a selection is removed there by its own command.
void CSourceEdit::BackspaceKey()
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = GetRowData(m_selStart.line);
    if (!doc || !line) return;
    const TextPosition caret = GetCaretLinePosition();
    // At index 0 this gives -1, which the branch for the line start replaces before it is used.
    TextPosition start{caret.line, caret.character - 1};
    TextPosition end = caret;
    // A character of two UTF-16 units goes as one.
    if (caret.character >= 2 && IsLowSurrogate(line->m_pText[caret.character - 1]) &&
        IsHighSurrogate(line->m_pText[caret.character - 2]))
        start.character = caret.character - 2;
    if (caret.character == 0) {
        if (m_selStart.line == 0) return;
        // When a blank line above was removed, the key has done its work and the lines are not
        // joined.
        if (DeleteBlankLineBefore(caret.line)) return;
        CLineData* previous = doc->m_lines.GetLine(caret.line - 1);
        if (!previous) return;
        // From the end of the previous line to the caret lies only the line break; deleting it
        // joins the lines.
        start = {caret.line - 1, previous->m_nLength};
    } else if (m_nIndentSpaceOption) {
        // Inside leading spaces the key takes the caret back to the previous
        // stop and the spaces after the caret up to the next one with it.
        int n = 0;
        while (n < line->m_nLength && line->m_pText[n] == u' ') ++n;
        const int c = caret.character;
        if (n > 0 && c <= n) {
            if (m_nTabSize + c > n) end.character = n;
            start.character = std::max(0, c - (m_nTabSize - c % m_nTabSize));
        }
    }
    RunEditCommand(new CDeleteCommand(start, end));
}

// Normal typing does not go through RunEditCommand: the character is put into the line directly
// and the undo command merely records it. That is why repainting, the caret, the modified flag and
// the notice to other views are all seen to here.
void CSourceEdit::TypeChar(TCHAR ch)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = GetRowData(m_selStart.line);
    if (!doc || !line) return;
    const TextPosition caret = GetCaretLinePosition();
    if (g_bOverwriteMode) {
        // Closes the typing step, so that a character typed later does not extend one from before
        // the replacement.
        m_pOpenTyping = nullptr;
        const TCHAR text[2] = {ch, 0};
        // Within the line one character is replaced. At its end the range is empty, so the
        // character is appended.
        RunEditCommand(new CReplaceCommand(caret, {caret.line, std::min(caret.character + 1, line->m_nLength)},
                                           text, 1));
        return;
    }
    // The second half of a surrogate pair stays with the first.
    const bool breaks = !IsLowSurrogate(ch) && IsWordBreakCharAt(line, caret.character, ch);
    // The open step grows only if the caret is still where it ended; after a caret move the next
    // character begins another.
    if (m_pOpenTyping && !breaks &&
        m_pOpenTyping->EndsAt(caret.line, caret.character)) {
        m_pOpenTyping->Extend(ch);
    } else {
        auto* typing = new CTypingCommand(caret.line, caret.character, ch);
        PushEditCommand(typing, true);
        // A second pointer to a command the undo list owns. It must be cleared whenever another
        // edit comes in between, as the branches of OnChar do.
        m_pOpenTyping = typing;
    }
    // Straight into the line: only the row from the start of the colour
    // range at the caret on changes.
    const int row = m_selStart.line;
    // Taken before the insertion, while the layout still matches the old text.
    CPoint from = PositionToPoint(m_selStart);
    int rangeStart = caret.character;
    // The new character may recolour the whole stretch it stands in, so repainting starts where
    // that stretch begins and not at the caret.
    ColorRangeStartPoint(m_selStart, &rangeStart, &from);
    const int inserted = line->InsertChar(ch, caret.character, m_nTabSize, this);
    if (m_hWnd) {
        // The strip runs from there to the right edge, one line high. Its left side is kept out of
        // the margin.
        CRect rc(std::max<int>(from.x, m_nLeftMargin), from.y, m_rcText.right, from.y + m_nLineHeight);
        InvalidateRect(&rc, FALSE);
    }
    // The caret moves by the number InsertChar reports, not by a fixed one.
    m_selStart = m_selEnd = TextPosition{row, caret.character + inserted};
    m_bEndActive = true;
    if (m_hWnd) {
        CPoint pt = PositionToPoint(m_selStart);
        if (pt.y < m_rcText.top || pt.y + m_nLineHeight > m_rcText.bottom) {
            EnsureLineVisible(m_selStart);
            // Scrolling has changed where the caret is drawn, so its point is worked out again
            // before the test against the right edge.
            pt = PositionToPoint(m_selStart);
        }
        if (pt.x >= m_rcText.right) ScrollByLines(0, 15);
        PlaceSystemCaret();
    }
    doc->SetModifiedFlag(TRUE);
    NotifyViewsOfRow(row, true);
}

// Turns one typed character into an edit. The order matters: refusal, deferral, pending selection
// step, smart keys, then the built-in handling by character.
void CSourceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsEditable()) {
        RefuseKey();
        return;
    }
    if (m_bDeferChars) {
        // Posting puts the character behind the messages already queued; OnDeferredChar brings it
        // back here.
        PostMessage(UM_EDITOR_DEFERRED_CHAR, 0, nChar);
        return;
    }
    FlushSelectCommand();
    // The code below indexes into the line at the caret, so stale positions are brought back into
    // the text first.
    ClampCaretAndSelection();
    const TCHAR ch = static_cast<TCHAR>(nChar);
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // Smart keys are tried without a selection only. If one takes the character, it is recorded
    // for the macro and nothing below runs.
    if (g_bSmartKeys && !HasSelection() && OnSmartKey(ch, shift, ::GetKeyState(VK_CONTROL) < 0)) {
        m_pOpenTyping = nullptr;
        if (CRecordMacro::Recording()) CRecordMacro::RecordChar(ch);
        return;
    }
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // Recorded after the edit: the edit's undo step takes the macro's
    // length before it, so undoing it also takes the character back out of
    // the macro.
    bool recordable = true;
    // Read before an edit changes the selection. Tab over several rows shifts those lines, while
    // within one row it replaces the selected text.
    const bool severalRows = m_selStart.line != m_selEnd.line;
    if (ch == u'\t' && HasSelection() && severalRows) {
        m_pOpenTyping = nullptr;
        TabLines(shift);
    } else if (ch == 27) {
        // Escape edits only through word completion; as a typed character
        // the macro would replay it into the text.
        recordable = false;
        // Word completion
        if (!HasSelection()) {
            m_pOpenTyping = nullptr;
            CompleteWord();
        }
        // Word completion end
    } else {
        // Word completion
        EndCompletionCycle();
        // Word completion end
        // With a selection its removal is the first part of the edit; the
        // key's own command follows it as one undo step.
        CReplaceSelectionCommand* replace = nullptr;
        // The command is only built here; the branches below decide whether it runs, carries a
        // follow-up or is thrown away.
        if (HasSelection()) {
            const TextRange sel = GetSelectionLines();
            replace = new CReplaceSelectionCommand(sel.start, sel.end);
        }
        if (ch == u'\t') {
            m_pOpenTyping = nullptr;
            const TextPosition at = GetCaretLinePosition();
            auto* tab = new CInsertTabCommand(at.line, at.character);
            // The tab command hangs on the replacement, so one command is run and one undo step
            // covers both.
            if (replace) replace->SetFollowUp(tab);
            RunEditCommand(replace ? static_cast<CSourceEditCommand*>(replace) : tab);
        } else if (ch == u'\r') {
            m_pOpenTyping = nullptr;
            if (replace) RunEditCommand(replace);
            InsertNewLineAtCaret();
        } else if (ch == u'\b') {
            m_pOpenTyping = nullptr;
            // Removing the selection is all that Backspace does then; no further character goes.
            if (replace) RunEditCommand(replace);
            else BackspaceKey();
        } else if ((g_bCheckControlCharacters && (ch < 32 || ch == 127)) || ch == 0 || ch == u'\n') {
            // A zero or a line feed never goes into a line, checked or not:
            // line breaks are made by the editing core alone.
            delete replace;
            // Nothing was typed, so the macro gets nothing to replay.
            recordable = false;
        } else {
            if (replace) RunEditCommand(replace);
            // Taken after the selection is gone and before the character goes in, so it names the
            // line and place where the typing happens.
            const TextPosition at = GetCaretLinePosition();
            TypeChar(ch);
            // Smart indentation may move the line by what was typed (a
            // closing brace, a case label).
            if (m_nAutoIndentOption >= 2) SmartIndent(at.line, at.character, GetLineData(at.line), ch, 1);
        }
    }
    if (recordable && CRecordMacro::Recording()) CRecordMacro::RecordChar(ch);
    (void)nRepCnt;
    (void)nFlags;
    UpdateCaretStatus(true);
}

// Switches deferral on or off. While it is on, OnChar posts the characters to itself instead of
// inserting them.
LRESULT CSourceEdit::OnDeferChars(WPARAM, LPARAM lParam)
{
    m_bDeferChars = lParam != 0;
    return 0;
}

LRESULT CSourceEdit::OnDeferredChar(WPARAM, LPARAM lParam)
{
    // Deferral must end first, or OnChar would post the same character again without end.
    m_bDeferChars = false;
    OnChar(static_cast<UINT>(lParam), 1, 0);
    return 0;
}

// Lets other code press a key in the view: wParam is the virtual key, the low word of lParam
// stands for Shift and the high word for Ctrl.
LRESULT CSourceEdit::OnEditorKeyDown(WPARAM wParam, LPARAM lParam)
{
    HandleKey(static_cast<UINT>(wParam), LOWORD(lParam) != 0, HIWORD(lParam) != 0);
    return 0;
}

// Offers the template's smart keys what was typed and returns 1 when one of them ran. With 0
// OnChar inserts the character as usual.
int CSourceEdit::OnSmartKey(TCHAR ch, bool shift, bool ctrl)
{
    CEditorMultiDocTemplate* tpl = GetEditorTemplate();
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = GetRowData(m_selStart.line);
    if (!tpl || !doc || !line) return 0;
    // A keystroke cancels a smart key still waiting for its delay.
    if (IsSmartKeyWorkerWaiting()) SignalSmartKeyCancel();
    const TextPosition caret = GetCaretLinePosition();
    // A copy of the text, so a script that edits the line does not change the string it was given.
    const CString lineText(line->m_pText, line->m_nLength);
    IDispatch* editor = GetAutomationDispatch(FALSE);
    auto offer = [&](const CString& key, bool noDelay) {
        // A script that fails leaves the key to the built-in handling.
        try {
            return tpl->RunSmartKey(ch, caret.line, caret.character, key, lineText, editor, noDelay) != FALSE;
        } catch (...) {
            return false;
        }
    };
    if (shift || ctrl) {
        // Each modifier adds a marker character in front, Shift before Ctrl, so both together with
        // one letter give a key of three characters. Such keys run without the delay.
        CString key;
        if (shift) key += TCHAR(0x10);
        if (ctrl) key += TCHAR(0x11);
        key += ch;
        return offer(key, true) ? 1 : 0;
    }
    const CString alone(ch);
    if (!IsLineWhitespace(ch)) return offer(alone, false) ? 1 : 0;
    // White space: the word or run of punctuation before the caret with it.
    const TCHAR* text = line->m_pText;
    int from = std::min(caret.character, static_cast<int>(line->m_nLength));
    const int to = from;
    // White space at the start of a line has no word before it and is left to the normal handling.
    if (from == 0) return 0;
    // After a letter or digit the run goes back to the last white space and may contain
    // punctuation: a.foo with a space gives the key "a.foo ". After punctuation it stops at the
    // first letter or digit.
    if (::IsCharAlphaNumeric(text[from - 1])) {
        while (from > 0 && !IsLineWhitespace(text[from - 1])) --from;
    } else {
        while (from > 0 && !::IsCharAlphaNumeric(text[from - 1]) && !IsLineWhitespace(text[from - 1])) --from;
    }
    // The character before the caret is itself white space, so there is nothing to look up.
    if (from == to) return 0;
    const CString key = CString(text + from, to - from) + ch;
    // The whole word is tried first, then the white space character on its own.
    if (::IsCharAlphaNumeric(key[0])) return offer(key, false) || offer(alone, false) ? 1 : 0;
    // Punctuation is tried from the longest run down. For => and a space the keys are "=> ", "> "
    // and finally the space alone.
    for (int i = 0; i < key.GetLength(); ++i)
        if (offer(key.Mid(i), false)) return 1;
    return 0;
}

// Collects digits from the keypad while Alt is held and sends the character when Alt is released.
// Messages that are no part of an entry go to the base class.
BOOL CSourceEdit::PreTranslateMessage(MSG* pMsg)
{
    if (g_bUnicodeNumPadInput) {
        const UINT vk = static_cast<UINT>(pMsg->wParam);
        // With Alt down, key releases come as WM_SYSKEYUP. The limit on count keeps the index
        // within the ten places of digits.
        if (pMsg->message == WM_SYSKEYUP && vk != VK_MENU && KeypadDigit(kHexKeys, vk, 16) >= 0 &&
            g_keypad.count < 10) {
            bool taken = false;
            if (!g_keypad.running) {
                g_keypad = KeypadEntry{};
                g_keypad.running = true;
                // The first key may set the base: 0 starts a decimal entry and the decimal key a
                // hexadecimal one, and neither is stored. Another first key goes on as a decimal
                // digit, so 6 and 5 without a leading 0 give 65.
                if (vk == VK_NUMPAD0 || vk == VK_INSERT) taken = true;
                else if (vk == VK_DECIMAL || vk == VK_DELETE) g_keypad.base = 16, taken = true;
            }
            if (taken) return TRUE;
            const int digit = ActiveDigit(vk);
            if (digit >= 0) {
                g_keypad.digits[g_keypad.count++] = digit;
                return TRUE;
            }
            // The key is in the hexadecimal table but is no digit in the running base, such as
            // plus in a decimal entry. The entry is dropped and the key goes its usual way.
            g_keypad = KeypadEntry{};
        } else if ((pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP) && vk == VK_MENU &&
                   g_keypad.running) {
            // Ten hexadecimal digits need 40 bits, so the value cannot overflow before the range
            // check.
            uint64_t value = 0;
            for (int i = 0; i < g_keypad.count; ++i) value = value * g_keypad.base + g_keypad.digits[i];
            g_keypad = KeypadEntry{};
            // Values past the last code point are no character; those past
            // the 16-bit range go as their surrogate pair.
            if (value > 0 && value <= 0x10FFFF) {
                if (value >= 0x10000) {
                    // For 0x1F600 v is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten
                    // bits 0x200 give 0xDE00. The high half must go first, since TypeChar adds the
                    // low half to the same typing step.
                    const uint32_t v = static_cast<uint32_t>(value - 0x10000);
                    SendMessage(WM_CHAR, 0xD800 + (v >> 10), 1);
                    SendMessage(WM_CHAR, 0xDC00 + (v & 0x3FF), 1);
                } else {
                    SendMessage(WM_CHAR, static_cast<WPARAM>(value), 1);
                }
            }
            // Keeps the release of Alt from being translated or dispatched further, even when the
            // value made no character.
            return TRUE;
        }
    }
    return CEditorsView::PreTranslateMessage(pMsg);
}
