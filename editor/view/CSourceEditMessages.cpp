// The private messages through which scripts, worker threads and other
// windows drive an editor view. Every handler runs on the user-interface
// thread; a sender on another thread waits in SendMessage, so the records
// it passes stay alive for the call. A missing line is answered with the
// message's "none" result and changes nothing.
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

#include "app/shared/OutputLines.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/TabText.h"

#include "platform/base/collections.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFile.h"

#include <algorithm>
#include <memory>

namespace {

// The largest indentation (in characters) and tab or indent width a message may ask for.
constexpr int64_t kMaxMessageIndent = 0xFFFF;
// The limit itself is still accepted: a width of 256 is taken, while 257 keeps the old one.
constexpr LONG_PTR kMaxTabWidth = 256;

// Whether the character belongs to the set (none for a null set).
bool InSet(LPCTSTR set, TCHAR ch)
{
    // A zero character is refused first, because charAt in OnMsgTrimLines answers 0 at a line end
    // and that must not match. The length passed to find leaves out the terminator as well.
    return set && ch && std::char_traits<char16_t>::find(set, std::char_traits<char16_t>::length(set), ch);
}

// A line's metadata: a heap VARIANT.
void FreeVariantMetadata(void* metadata)
{
    auto* value = static_cast<VARIANT*>(metadata);
    // The VARIANT may own a string, an array or an interface reference. VariantClear gives that
    // up; delete alone would free just the record around it. The delete pairs with the new in
    // OnMsgSetLineMetadata.
    VariantClear(value);
    delete value;
}

// The related line's number, -1 for none.
LRESULT LineNumberOf(const CLineData* line) { return line ? line->m_nLineNumber : -1; }

} // namespace

// --- Shared helpers ------------------------------------------------------------------------

TextPosition CSourceEdit::FollowEdit(TextPosition p, TextPosition s, TextPosition e, TextPosition n)
{
    // The edit replaced the text from s to e with text that ends at n. A deletion is n == s, an
    // insertion is s == e. Whatever lies before s is untouched.
    if (TextPosIsBefore(p, s)) return p;
    // A position inside the replaced text has lost its place and goes to the end of the new text.
    // For an insertion s equals e, so no position takes this branch.
    if (TextPosIsBefore(p, e)) return n;
    // At e or after it: the text after the range moved from e to n.
    if (p.line == e.line) return {n.line, p.character - e.character + n.character};
    // On later lines just the line number moves. Deleting (2,3) to (4,5) gives n = (2,3): (6,1)
    // becomes (4,1), while (4,9), on the line of e, becomes (2,7) by the branch above.
    return {p.line + n.line - e.line, p.character};
}

// Gives the line for a number sent in a message, or null when there is no document or no such
// line. The range is tested on the full LPARAM before the cast to int, so a large 64-bit value
// cannot shrink into a valid number. A non-null answer also proves that the document exists, which
// several handlers rely on.
CLineData* CSourceEdit::MessageLine(LPARAM line) const
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || line < 0 || line > doc->m_lines.GetLastLineNumber()) return nullptr;
    return doc->m_lines.GetLine(static_cast<int>(line));
}

// The view keeps its selection in rows, which shift when lines fold, unfold or are edited. This
// converts both ends to document line numbers, so it has to run before the change that the
// selection is to survive. The empty flag is kept apart, because two different positions may later
// land on one row. Without a document the row numbers stay as they are.
CSourceEdit::SelectionLines CSourceEdit::SelectionAsLines() const
{
    SelectionLines lines{m_selStart, m_selEnd, !HasSelection()};
    if (CSourceDoc* doc = GetSourceDocument()) {
        lines.start.line = doc->m_lines.GetLineNumber(m_selStart.line);
        lines.end.line = doc->m_lines.GetLineNumber(m_selEnd.line);
    }
    return lines;
}

// Moves a selection, recorded by SelectionAsLines before an edit, to where its text lies after it.
// The arguments s, e and n are those of FollowEdit.
void CSourceEdit::FollowEditWithSelection(const SelectionLines& before, TextPosition s, TextPosition e, TextPosition n)
{
    // A selection or caret that ends at or before s is not repositioned here. One that starts
    // right at an insertion point and ends later does move, so the inserted text stays outside it.
    if (!TextPosIsBefore(s, before.end)) return;
    RestoreSelectionLines({FollowEdit(before.start, s, e, n), FollowEdit(before.end, s, e, n), before.empty});
}

// Turns line positions back into rows and applies them. Call it after the line store has reached
// its final shape, since the rows are looked up now.
void CSourceEdit::RestoreSelectionLines(const SelectionLines& lines)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // A line hidden in a fold stands for the shown line it is folded under.
    auto toRow = [&](TextPosition p) {
        // The line is capped first because an edit or relink may have left fewer lines than the
        // recorded number; the lower bound covers a lookup that finds no row.
        const int row = doc->m_lines.FindRowOrPrevious(std::min(p.line, doc->m_lines.GetLastLineNumber()));
        return TextPosition{std::max(0, row), std::max(0, p.character)};
    };
    const TextPosition start = toRow(lines.start);
    const TextPosition end = toRow(lines.end);
    if (lines.empty) {
        SetCaretLineChar(start.line, start.character, false);
    } else if (TextPosIsBefore(start, end)) {
        SetSelectionRows(start, end);
    } else {
        // A selection that was not empty can collapse when both ends are folded under one line.
        // Ends (5,2) and (7,1) under row 3 become (3,2) and (3,1), which are out of order, so a
        // caret at the start replaces them.
        if (HasSelection()) CollapseSelection();
        SetCaretLineChar(start.line, start.character, false);
    }
}

// Both lines must exist; a bad line number fails the range, while a bad character is pulled into 0
// to the line's length. The order of the two ends is not checked, so each caller decides what a
// reversed range means.
bool CSourceEdit::ClampMessageRange(TextPosition& start, TextPosition& end) const
{
    const CLineData* first = MessageLine(start.line);
    const CLineData* last = MessageLine(end.line);
    if (!first || !last) return false;
    start.character = std::clamp(start.character, 0, first->m_nLength);
    end.character = std::clamp(end.character, 0, last->m_nLength);
    return true;
}

// --- Text ----------------------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgGetText(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<TextRangeRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    TextPosition start{request->startLine, request->startChar};
    TextPosition end{request->endLine, request->endChar};
    // An end line of -1 stands for the last line. The end character still counts and is clamped to
    // that line's length, so a sender who wants everything passes a large one.
    if (end.line == -1) end.line = doc->m_lines.GetLastLineNumber();
    if (end.line < start.line) {
        WriteTrace(u"GetText - end line number less than start line number");
        return 0;
    }
    // The order is judged after clamping: two ends on one line that both lie past its length
    // become equal, and count as an empty range instead of a reversed one.
    if (!ClampMessageRange(start, end) || TextPosIsAfter(start, end)) {
        WriteTrace(u"OnGetText - invalid copy range");
        return 0;
    }
    // An empty range succeeds without touching request->text, so the sender must set that field
    // itself before the call.
    if (TextPosIsEqual(start, end)) return 1;
    // No tag of the document filters text yet: a filtered copy is the plain one.
    std::unique_ptr<TCHAR[]> text = doc->GetTextRange(start, end, request->outline);
    request->text = text.get();
    return 1;
}

// Deletes a range and hands back the removed text. The return value is 0 on success and failure
// alike; the sender learns the outcome from request->result and request->deletedText, which a
// refused or empty range leaves as they were.
LRESULT CSourceEdit::OnMsgDeleteText(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<DeleteTextRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || IsReadOnlyForEdit()) return 0;
    TextPosition start{request->startLine, request->startChar};
    TextPosition end{request->endLine, request->endChar};
    if (!ClampMessageRange(start, end)) {
        WriteTrace(u"OnDeleteText - invalid line number(s)");
        return 0;
    }
    if (!TextPosIsBefore(start, end)) return 0;
    // Remembers whether the caret was showing, so that hiding and showing stay paired and a caret
    // that was already hidden stays hidden. The early returns all lie above this point.
    const bool caretShown = m_nCaretShowCount >= 0;
    if (caretShown) HideSystemCaret();
    LineOutlineInfo scratch;
    // The text must be copied before DeleteText removes it. release() passes the buffer to the
    // sender, who then owns it.
    request->deletedText = doc->GetTextRange(start, end, request->outline ? request->outline : &scratch).release();
    // Taken before the deletion, while the rows still map to the old line numbers.
    const SelectionLines before = SelectionAsLines();
    request->result = DeleteText(true, start, end);
    FollowEditWithSelection(before, start, end, start);
    if (caretShown) ShowSystemCaret();
    return 0;
}

// Replaces a range in two steps, a deletion and an insertion at its start, each moving the
// selection along. Replacing (3,2) to (3,6) with "ab" takes a selection end at (3,8) first to
// (3,4) and then to (3,6). Either step is left out when it has nothing to do.
LRESULT CSourceEdit::OnMsgReplaceText(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ReplaceTextRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || IsReadOnlyForEdit()) return 0;
    TextPosition start{request->startLine, request->startChar};
    TextPosition end{request->endLine, request->endChar};
    if (!ClampMessageRange(start, end)) {
        WriteTrace(u"OnReplaceText - invalid line number(s)");
        return 0;
    }
    // A reversed range is not refused, unlike in OnMsgDeleteText: it shrinks to its start, and the
    // message becomes a plain insertion there.
    if (TextPosIsAfter(start, end)) end = start;
    const bool caretShown = m_nCaretShowCount >= 0;
    if (caretShown) HideSystemCaret();
    if (TextPosIsBefore(start, end)) {
        LineOutlineInfo scratch;
        // As in OnMsgDeleteText, the copy precedes the deletion and the buffer passes to the
        // sender. When nothing is deleted, replacedText and deleteResult are left unset.
        request->replacedText = doc->GetTextRange(start, end, request->outline ? request->outline : &scratch).release();
        const SelectionLines before = SelectionAsLines();
        request->deleteResult = DeleteText(true, start, end);
        FollowEditWithSelection(before, start, end, start);
    }
    // With a null or empty new text the reported end is the start, so the sender sees an empty
    // replacement.
    TextPosition newEnd = start;
    if (request->newText && request->newText[0]) {
        // A second snapshot is needed, because the deletion may have renumbered the lines and
        // moved the selection since the first.
        const SelectionLines before = SelectionAsLines();
        LineOutlineInfo outline;
        newEnd = InsertText(request->newText, &outline, nullptr, true, start);
        FollowEditWithSelection(before, start, start, newEnd);
    }
    request->newEndLine = newEnd.line;
    request->newEndChar = newEnd.character;
    if (caretShown) ShowSystemCaret();
    return 1;
}

// Inserts the text as whole lines before line wParam and returns the number of the first new line,
// or -1 when the document is missing or read-only. A null text inserts one empty line.
LRESULT CSourceEdit::OnMsgInsertLines(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    auto text = reinterpret_cast<LPCTSTR>(lParam);
    if (!doc || IsReadOnlyForEdit()) return -1;
    const int count = doc->m_lines.GetLineCount();
    const int line = std::clamp(static_cast<int>(static_cast<LONG_PTR>(wParam)), 0, count);
    CString body = text ? CString(text) : CString();
    if (m_bTabsAsSpaces && body.Find(u'\t') >= 0) {
        CString expanded;
        ExpandTabs(body, body.GetLength(), m_nTabSize, 0, expanded);
        body = expanded;
    }
    const SelectionLines before = SelectionAsLines();
    TextPosition at, after;
    if (line < count) {
        at = {line, 0};
        after = InsertText(body + u"\r\n", nullptr, nullptr, true, at);
    } else {
        const CLineData* last = doc->m_lines.GetLine(count - 1);
        at = {count - 1, last ? last->m_nLength : 0};
        // At the end there is no line to push down, so the break comes first and the body starts a
        // line of its own. A trailing break here would leave an extra empty line.
        after = InsertText(u"\r\n" + body, nullptr, nullptr, true, at);
    }
    FollowEditWithSelection(before, at, at, after);
    return line;
}

// Writes the document in a run of messages. A wParam of 1 empties it first, 2 carries out the
// after-save step, and other values do neither; in each case a text in lParam is then appended at
// the end. The result is 0 even when nothing was written.
LRESULT CSourceEdit::OnMsgWriteText(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || IsReadOnlyForEdit()) return 0;
    // While the document is busy the request to empty it is passed over, but the text below is
    // still appended.
    if (wParam == 1 && !doc->IsBusy()) {
        doc->ClearForRewrite();
        doc->SetModifiedFlag(TRUE);
        // Every view of the document starts again on the one empty line;
        // histories about the text that went are forgotten.
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(pos));
            if (!view) continue;
            // Each view holds its own caret, layout and histories, all of which refer to the old
            // lines, so resetting just the view that got the message would leave the others
            // pointing at text that is gone.
            view->ResetAfterReload();
            view->SetCaretLineChar(0, 0, false);
            view->UpdateLayout();
            view->Invalidate();
        }
    } else if (wParam == 2) {
        Invalidate();
        doc->AfterSave(FALSE, FALSE);
    }
    auto text = reinterpret_cast<LPCTSTR>(lParam);
    if (text && text[0]) {
        // The end is looked up after the clearing above, so the first text of a new run goes to
        // the start of the emptied document.
        const int lastLine = doc->m_lines.GetLastLineNumber();
        const CLineData* last = doc->m_lines.GetLine(lastLine);
        const TextPosition at{lastLine, last ? last->m_nLength : 0};
        const SelectionLines before = SelectionAsLines();
        const TextPosition after = InsertText(text, nullptr, nullptr, true, at);
        FollowEditWithSelection(before, at, at, after);
    }
    return 0;
}

LRESULT CSourceEdit::OnMsgGetLineCount(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.GetLineCount() : 0;
}

LRESULT CSourceEdit::OnMsgGetLineLength(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return line ? line->m_nLength : -1;
}

// Counts the level in the same units as OnMsgSetLineIndent writes it: either of the two space
// options selects spaces. Whether the text sits exactly on an indent stop is asked for but not
// reported to the sender.
LRESULT CSourceEdit::OnMsgGetIndentLevel(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    if (!line) return -1;
    bool onStop = false;
    return line->GetIndentLevelOfText(&onStop, m_bTabsAsSpaces || m_nIndentSpaceOption, m_nIndentSize);
}

// Sets one line's leading whitespace to the given level, returns the old whitespace in
// request->oldIndent and shifts the caret or selection on that line with its text. The result is 1
// just when the line changed; otherwise oldIndent is not written.
LRESULT CSourceEdit::OnMsgSetLineIndent(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<LineIndentRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || request->level < 0 || IsReadOnlyForEdit()) return 0;
    CLineData* line = MessageLine(request->line);
    // An indentation beyond any real one is a bad request, refused as such.
    if (!line || int64_t(request->level) * std::max(1, m_nIndentSize) > kMaxMessageIndent) return 0;
    const int oldIndentLength = line->LeadingWhitespaceCount();
    CString oldIndent;
    const bool changed = (m_bTabsAsSpaces || m_nIndentSpaceOption) ? line->IndentWithSpaces(request->level, &oldIndent, this)
                                                                    : line->IndentWithTabs(request->level, &oldIndent, this);
    if (!changed) return 0;
    request->oldIndent = oldIndent;
    // The shift is measured in characters, not columns, because caret positions count characters:
    // one tab replacing four spaces gives -3.
    const int d = line->LeadingWhitespaceCount() - oldIndentLength;
    // The selection is kept in rows, so the line needs its row for the comparison below. A line
    // hidden in a fold has none, and then neither the selection nor the screen needs a change.
    const int row = doc->m_lines.FindRow(request->line);
    auto shifted = [&](TextPosition p) {
        // A position at character 0 stays there, so a selection of whole lines keeps including the
        // new indentation. Others move with the text: growing from 2 to 8 characters takes 5 to
        // 11. Shrinking from 8 to 2 would take 3 to -3, which is clamped to 0.
        if (row >= 0 && p.line == row && p.character > 0) p.character = std::clamp(p.character + d, 0, line->m_nLength);
        return p;
    };
    if (!HasSelection()) {
        const TextPosition caret = shifted(m_selStart);
        if (TextPosIsNotEqual(caret, m_selStart)) SetCaretLineChar(caret.line, caret.character, false);
    } else {
        // Both ends are written directly, because going through the caret call used above would
        // set a caret and not keep the range.
        m_selStart = shifted(m_selStart);
        m_selEnd = shifted(m_selEnd);
    }
    if (row >= 0) InvalidateRow(row);
    doc->SetModifiedFlag(TRUE);
    return 1;
}

// --- Selection -----------------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgShowSelection(WPARAM, LPARAM lParam)
{
    // A non-zero lParam shows the selection and zero hides it; the result is the state that now
    // holds. Repeating the current state repaints nothing.
    if (lParam) {
        if (m_bSelectionHidden) {
            m_bSelectionHidden = false;
            if (HasSelection()) ShowSelection();
        }
        return 1;
    }
    if (!m_bSelectionHidden) {
        // The flag first: the repaint reads it.
        m_bSelectionHidden = true;
        if (HasSelection()) HideSelection();
    }
    return 0;
}

// Reports the selection in document lines, not rows. Either pointer may be null when the sender
// wants just one end.
LRESULT CSourceEdit::OnMsgGetSelection(WPARAM wParam, LPARAM lParam)
{
    const SelectionLines selection = SelectionAsLines();
    if (auto* out = reinterpret_cast<TextPosition*>(wParam)) *out = selection.start;
    if (auto* out = reinterpret_cast<TextPosition*>(lParam)) *out = selection.end;
    return 1;
}

// Selects from one document position to the other, or places the caret when they are equal. Null
// positions are refused, but positions outside the document are moved into it.
LRESULT CSourceEdit::OnMsgSetSelection(WPARAM wParam, LPARAM lParam)
{
    auto* from = reinterpret_cast<const TextPosition*>(wParam);
    auto* to = reinterpret_cast<const TextPosition*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!from || !to || !doc) return 0;
    auto clamped = [&](TextPosition p) {
        // Any missing line, a negative one included, becomes the last line, and the character is
        // then clamped to that line. So {-1, 0x7FFFFFFF} means the end of the document.
        if (!MessageLine(p.line)) p.line = doc->m_lines.GetLastLineNumber();
        const CLineData* line = MessageLine(p.line);
        p.character = std::clamp(p.character, 0, line ? line->m_nLength : 0);
        return p;
    };
    const TextPosition start = clamped(*from);
    const TextPosition end = clamped(*to);
    const SelectionLines current = SelectionAsLines();
    // Setting what is already selected ends here, so the view neither moves nor repaints for it.
    if (TextPosIsEqual(start, current.start) && TextPosIsEqual(end, current.end)) return 1;
    if (TextPosIsEqual(start, end)) {
        if (HasSelection()) CollapseSelection();
        GoToPosition(start.line, start.character, true);
    } else {
        SetSelection(start, end);
    }
    return 1;
}

// Finds the next word from request->startChar: first it passes over characters of skipSet, then it
// takes everything up to one of stopSet. With both sets " ," the text "  foo, bar" gives 2 to 5
// for "foo"; a call from 5 gives 7 to 10 for "bar". A null skipSet skips nothing, and a null
// stopSet takes the rest of the line.
LRESULT CSourceEdit::OnMsgGetNextWord(WPARAM wParam, LPARAM lParam)
{
    auto* word = reinterpret_cast<CString*>(wParam);
    auto* request = reinterpret_cast<NextWordRequest*>(lParam);
    if (!request || !word) return 0;
    const CLineData* line = MessageLine(request->line);
    if (!line) return 0;
    int from = request->startChar;
    for (;;) {
        // A start outside the line, negative or at its end, finds nothing here, and the search
        // goes on to the next line if multiLine allows it.
        if (from >= 0 && from < line->m_nLength) {
            const LPCTSTR skip = request->skipSet;
            const LPCTSTR stop = request->stopSet;
            int start = from;
            while (start < line->m_nLength && InSet(skip, line->m_pText[start])) ++start;
            int end = start;
            while (end < line->m_nLength && !InSet(stop, line->m_pText[end])) ++end;
            bool blank = true;
            // A candidate made up of whitespace alone does not count as a word.
            for (int i = start; i < end && blank; ++i) blank = IsLineWhitespace(line->m_pText[i]);
            if (start < line->m_nLength && end > start && !blank) {
                *word = CString(std::u16string_view(line->m_pText + start, size_t(end - start)));
                request->startChar = start;
                request->endChar = end;
                return 1;
            }
        }
        // A single-line search fails here with the request unchanged. A multi-line one advances
        // request->line and resets startChar as it goes, so after a failure they show the last
        // line tried, not the original start.
        if (!request->multiLine) return 0;
        line = MessageLine(request->line + 1);
        if (!line) return 0;
        ++request->line;
        request->startChar = from = 0;
    }
}

LRESULT CSourceEdit::OnMsgTrimLines(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<TrimRangeRequest*>(lParam);
    if (!request) return 0;
    TextPosition start{request->startLine, request->startChar};
    TextPosition end{request->endLine, request->endChar};
    if (!ClampMessageRange(start, end)) return 0;
    const LPCTSTR set = request->characters;
    auto charAt = [&](TextPosition p) -> TCHAR {
        const CLineData* line = MessageLine(p.line);
        return line && p.character < line->m_nLength ? line->m_pText[p.character] : 0;
    };
    // start < end holds on entry to each pass, so a start at its line's end implies that the range
    // reaches a later line. Stepping to that line's first character therefore cannot pass end, and
    // the line exists.
    while (TextPosIsBefore(start, end)) {
        const CLineData* line = MessageLine(start.line);
        if (start.character >= line->m_nLength) {
            start = {start.line + 1, 0}; // a line end belongs to every set
            continue;
        }
        if (!InSet(set, charAt(start))) break;
        ++start.character;
    }
    // The mirrored walk: an end at character 0 that is still after start has a previous line
    // within the range. If everything was trimmed above, the two are already equal and this does
    // nothing.
    while (TextPosIsAfter(end, start)) {
        if (end.character == 0) {
            const CLineData* previous = MessageLine(end.line - 1);
            end = {end.line - 1, previous ? previous->m_nLength : 0};
            continue;
        }
        if (!InSet(set, charAt({end.line, end.character - 1}))) break;
        --end.character;
    }
    request->startLine = start.line;
    request->startChar = start.character;
    request->endLine = end.line;
    request->endChar = end.character;
    return 0;
}

// --- Outline -------------------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgFoldLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    CSourceDoc* doc = GetSourceDocument();
    // A found line implies a document, so doc needs no test of its own. A line hidden in another
    // fold has no row and cannot be folded from here; that, a line without children and one
    // already folded all give -1.
    const int row = line ? doc->m_lines.FindRow(line->m_nLineNumber) : -1;
    if (row < 0 || !line->HasChildren() || !line->m_nChildrenVisible) return -1;
    const int result = FoldRow(row, true);
    NotifyViewsOfRow(row, false);
    return result;
}

LRESULT CSourceEdit::OnMsgUnfoldLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    CSourceDoc* doc = GetSourceDocument();
    const int row = line ? doc->m_lines.FindRow(line->m_nLineNumber) : -1;
    // The mirror of OnMsgFoldLine: it accepts just a shown line whose children are hidden now.
    if (row < 0 || !line->HasChildren() || line->m_nChildrenVisible) return -1;
    const int result = UnfoldRow(row);
    NotifyViewsOfRow(row, false);
    return result;
}

LRESULT CSourceEdit::OnMsgGetParentLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return LineNumberOf(line ? static_cast<CLineData*>(line->m_pParent) : nullptr);
}

LRESULT CSourceEdit::OnMsgGetFirstChildLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return LineNumberOf(line ? static_cast<CLineData*>(line->m_pFirstChild) : nullptr);
}

LRESULT CSourceEdit::OnMsgGetPrevSiblingLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return LineNumberOf(line ? static_cast<CLineData*>(line->m_pPrevSibling) : nullptr);
}

LRESULT CSourceEdit::OnMsgGetNextSiblingLine(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return LineNumberOf(line ? static_cast<CLineData*>(line->m_pNextSibling) : nullptr);
}

LRESULT CSourceEdit::OnMsgChildrenVisible(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return line ? line->m_nChildrenVisible : 0;
}

// Tells whether the line is outside every closed fold, wherever the view is scrolled.
// OnMsgIsLineOnScreen answers the question about the window.
LRESULT CSourceEdit::OnMsgIsLineVisible(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return line && line->AllAncestorsExpanded() ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgAnyChildLines(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    return doc && doc->m_lines.HasOutline() ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgCheckLines(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    if (doc && !doc->m_lines.CheckConsistency()) WriteTrace(u"CheckLines - the line store is inconsistent");
    return 0;
}

// Hangs the lines after firstLine, up to lastLine, under firstLine. Returns the span's former
// outline as a heap object that the sender owns and can pass to OnMsgRelinkLines to restore it, or
// 0 when the span is refused and nothing changed.
LRESULT CSourceEdit::OnMsgDemoteLines(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<const OutlineSpanRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    const int first = request->firstLine;
    const int last = request->lastLine;
    CLineData* owner = MessageLine(first);
    // One line after the owner is a run too: undoing the promotion of a
    // line with one child puts that child back.
    if (!owner || last <= first || !MessageLine(last)) return 0;
    // The run must be one level: the line after the owner is its first
    // child or its next sibling, and every later line hangs under that
    // line's parent at that level or deeper, as visible as it is.
    CLineData* next = owner->NextInDocument();
    if (!next || (next != owner->m_pFirstChild && next != owner->m_pNextSibling)) return 0;
    // In document order, a line at that line's depth or deeper lies under its parent.
    const int depth = next->AncestorCount();
    // Lines hidden and shown in the same run are refused along with shallower ones: with a depth
    // of 2 a line with one ancestor has left the parent, and a line inside a closed fold differs
    // in visibility from the first.
    const bool expanded = next->AllAncestorsExpanded();
    for (CLineData* line = next->NextInDocument(); line && line->m_nLineNumber <= last; line = line->NextInDocument())
        if (line->AncestorCount() < depth || line->AllAncestorsExpanded() != expanded) return 0;
    auto* shape = new LineOutlineInfo;
    doc->CollectOutlineInfo(first, last + 1, *shape);
    // Must be read before the demotion, which gives the owner children. An owner that had some
    // keeps its folded or open state, and doNotFold then has no effect.
    const bool hadChildren = owner->HasChildren();
    // A line that gets its first children shows them unless it is to fold.
    if (!hadChildren && request->doNotFold) owner->m_nChildrenVisible = 1;
    const SelectionLines before = SelectionAsLines();
    doc->m_lines.DemoteLines(first, last);
    const int row = doc->m_lines.FindRow(first);
    // Folding comes after the demotion, since before it there is nothing to fold, and before the
    // selection is restored, so that a selection in the new children lands on the owner's row.
    if (!hadChildren && !request->doNotFold && row >= 0) FoldRow(row, true);
    RestoreSelectionLines(before);
    Invalidate();
    UpdateScrollBars();
    NotifyViewsOfRow(std::max(0, row), false);
    return reinterpret_cast<LRESULT>(shape);
}

// Lifts a line's children out from under it and returns the last child's line number. Together
// with lParam this gives the span with which OnMsgDemoteLines can put them back. When there is
// nothing to promote the result is lParam itself, an empty span.
LRESULT CSourceEdit::OnMsgPromoteLine(WPARAM, LPARAM lParam)
{
    CLineData* line = MessageLine(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!line || !line->HasChildren()) return lParam;
    const int row = doc->m_lines.FindRow(line->m_nLineNumber);
    // Hidden children are brought into view first, because after the promotion the line has no
    // fold left to open them with.
    if (!line->m_nChildrenVisible && row >= 0) UnfoldRow(row);
    // Read before PromoteChildren, after which the line has no last child to ask.
    const int lastChild = line->LastChild()->m_nLineNumber;
    line->PromoteChildren();
    Invalidate();
    NotifyViewsOfRow(std::max(0, doc->m_lines.FindRowOrPrevious(line->m_nLineNumber)), false);
    return lastChild;
}

// Flattens the whole outline and returns its former shape, owned by the sender and usable with
// OnMsgRelinkLines.
LRESULT CSourceEdit::OnMsgPromoteAll(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return 0;
    auto* shape = new LineOutlineInfo;
    doc->CollectOutlineInfo(0, doc->m_lines.GetLineCount(), *shape);
    const SelectionLines before = SelectionAsLines();
    doc->m_lines.PromoteAll();
    RestoreSelectionLines(before);
    Invalidate();
    UpdateScrollBars();
    NotifyViewsOfRow(0, false);
    return reinterpret_cast<LRESULT>(shape);
}

LRESULT CSourceEdit::OnMsgRelinkLines(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<const OutlineSpanRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || !request->outline || !MessageLine(request->firstLine)) return 0;
    const SelectionLines before = SelectionAsLines();
    // Rewinding makes the outline read from its beginning, so that one shape can be applied more
    // than once, as repeated undo and redo would need.
    request->outline->Rewind();
    doc->m_lines.RelinkLines(request->firstLine, request->lastLine, request->outline);
    // Rows may have come or gone: the selection keeps its lines.
    RestoreSelectionLines(before);
    Invalidate();
    UpdateScrollBars();
    NotifyViewsOfRow(std::max(0, doc->m_lines.FindRowOrPrevious(request->firstLine)), false);
    return 0;
}

// Marks a span of lines for recolouring when value is non-zero, or as coloured when it is 0. The
// loop stops at the first missing line, so a lastLine beyond the end means up to the end of the
// document.
LRESULT CSourceEdit::OnMsgSetSyntaxColorFlag(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<const LineSpanRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    for (int number = std::max(0, request->firstLine); number <= request->lastLine; ++number) {
        CLineData* line = MessageLine(number);
        if (!line) break;
        if (request->value) {
            // Lines past the highest coloured one are not queued: colouring has not reached them
            // yet, so there is nothing to redo.
            if (number <= doc->GetHighestColoredLine()) doc->AddPendingRecolor(number);
        } else {
            doc->MarkLineColored(number);
        }
        InvalidateLine(line);
    }
    return 0;
}

// --- Document ------------------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgGetPath(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<TCHAR*>(lParam);
    if (!buffer) return 0;
    // Emptied before any check can fail, so on a result of 0 the buffer still holds a valid empty
    // string.
    buffer[0] = 0;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return 0;
    const CString& path = doc->GetPathName();
    // The buffer holds wParam units (MAX_PATH when none is given): a longer
    // path is never cut.
    const size_t units = wParam ? size_t(wParam) : size_t(MAX_PATH);
    // The terminator needs a unit too: in the default buffer of 260 units a path of 259 characters
    // fits and one of 260 is refused.
    if (size_t(path.GetLength()) + 1 > units) return 0;
    std::char_traits<char16_t>::copy(buffer, path, size_t(path.GetLength()) + 1);
    return 1;
}

LRESULT CSourceEdit::OnMsgSetPath(WPARAM, LPARAM lParam)
{
    auto path = reinterpret_cast<LPCTSTR>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !path) return 0;
    // This changes the document's name and saves nothing. TRUE is the usual MFC request to add the
    // path to the recent files.
    doc->SetPathName(path, TRUE);
    return 1;
}

LRESULT CSourceEdit::OnMsgIsModified(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    return doc && doc->IsModified() ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgLockFile(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return 0;
    doc->LockFile();
    // Whether the document now holds its file open.
    return doc->m_pKeptFile && doc->m_pKeptFile->m_hFile != CFile::hFileNull ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgUnlockFile(WPARAM, LPARAM)
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->UnlockFile() : 0;
}

LRESULT CSourceEdit::OnMsgReloadDocument(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->CheckOutsideChange(lParam != 0) : 0;
}

LRESULT CSourceEdit::OnMsgGetSyntaxColorStyle(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ColorStyleRequest*>(lParam);
    if (!request) return 0;
    CLineData* line = MessageLine(request->line);
    if (!line || request->character < 0) return 0;
    // The line may not have been coloured yet, for instance because it has not been shown, so its
    // ranges are brought up to date before they are searched.
    ColorLine(line, 0);
    int start = 0;
    const ColorRange* range = line->FindColorRangeAt(request->character, &start);
    if (!range) return 0;
    request->rangeStart = start;
    // The end is exclusive: a range that starts at 4 with length 3 reports 4 to 7.
    request->rangeEnd = start + range->nLength;
    request->elementName = range->pColor ? range->pColor->m_strName : CString();
    return 1;
}

// Gives each line of the span its own copy of the VARIANT, replacing what the line had. A null
// value is refused; it does not clear the metadata. A lastLine beyond the end stops at the last
// line.
LRESULT CSourceEdit::OnMsgSetLineMetadata(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<const LineSpanRequest*>(lParam);
    auto* value = request ? reinterpret_cast<const VARIANT*>(request->value) : nullptr;
    if (!value) return 0;
    // The lines own their copies; the line store frees them as lines go.
    if (!g_pfnFreeLineMetadata) g_pfnFreeLineMetadata = FreeVariantMetadata;
    for (int number = std::max(0, request->firstLine); number <= request->lastLine; ++number) {
        CLineData* line = MessageLine(number);
        if (!line) break;
        auto* copy = new VARIANT;
        // VariantCopy clears its destination first, so a fresh VARIANT must be initialised, or it
        // would try to free random contents.
        VariantInit(copy);
        VariantCopy(copy, value);
        void*& slot = line->Extra().pMetadata;
        if (slot) g_pfnFreeLineMetadata(slot);
        slot = copy;
    }
    return 0;
}

LRESULT CSourceEdit::OnMsgGetClientData(WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<CString*>(lParam);
    const CLineData* line = MessageLine(static_cast<LPARAM>(wParam));
    if (!out || !line) return 0;
    // Line records keep no client-data offset yet: every line's client data
    // starts at its first character.
    *out = CString(std::u16string_view(line->m_pText, size_t(line->m_nLength)));
    return 1;
}

// Hands out the line's own pointer and not a copy. The sender must not free it, and a later
// OnMsgSetLineMetadata on the line replaces it.
LRESULT CSourceEdit::OnMsgGetLineMetadata(WPARAM, LPARAM lParam)
{
    const CLineData* line = MessageLine(lParam);
    return line ? reinterpret_cast<LRESULT>(line->Metadata()) : 0;
}

// --- Attached clients ----------------------------------------------------------------------

CSourceEdit::AttachedClients::~AttachedClients()
{
    // The array is created with the first client, so a view that never had one has nothing to
    // release. Otherwise each entry holds one reference, which is given back here.
    if (!m_pClients) return;
    for (INT_PTR i = 0; i < m_pClients->GetSize(); ++i) static_cast<IDispatch*>(m_pClients->GetAt(i))->Release();
    delete m_pClients;
}

// Takes one reference per distinct client. Attaching the same pointer again adds neither an entry
// nor a reference, so a single Detach undoes any number of Attach calls.
void CSourceEdit::AttachedClients::Attach(IDispatch* client)
{
    if (!client) return;
    if (!m_pClients) m_pClients = new CPtrArray;
    for (INT_PTR i = 0; i < m_pClients->GetSize(); ++i)
        if (m_pClients->GetAt(i) == client) return;
    client->AddRef();
    m_pClients->Add(client);
}

// Ignores a client that is not in the list, so a Detach without an Attach releases nothing. The
// entry is removed before Release, which may destroy the client, so the list does not hold a dead
// pointer meanwhile.
void CSourceEdit::AttachedClients::Detach(IDispatch* client)
{
    for (INT_PTR i = 0; m_pClients && i < m_pClients->GetSize(); ++i) {
        if (m_pClients->GetAt(i) != client) continue;
        m_pClients->RemoveAt(i);
        client->Release();
        return;
    }
}

int CSourceEdit::AttachedClients::GetCount() const { return m_pClients ? int(m_pClients->GetSize()) : 0; }

// Compares pointers, not COM identity. A null client is not held, so OnMsgDetachClient subtracts
// nothing when there is no script editor.
bool CSourceEdit::AttachedClients::Holds(IDispatch* client) const
{
    for (INT_PTR i = 0; client && m_pClients && i < m_pClients->GetSize(); ++i)
        if (m_pClients->GetAt(i) == client) return true;
    return false;
}

LRESULT CSourceEdit::OnMsgAttachClient(WPARAM, LPARAM lParam)
{
    m_attachedClients.Attach(reinterpret_cast<IDispatch*>(lParam));
    return 0;
}

LRESULT CSourceEdit::OnMsgDetachClient(WPARAM, LPARAM lParam)
{
    m_attachedClients.Detach(reinterpret_cast<IDispatch*>(lParam));
    // What still keeps the document in use: the clients left and the visible
    // views. The Editor the view hands its own event scripts lives as long as
    // the view does: it keeps nobody's use of the window.
    int clients = m_attachedClients.GetCount();
    if (m_attachedClients.Holds(m_pScriptEditor)) --clients;
    int visibleViews = 0;
    if (CDocument* doc = GetDocument()) {
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (CView* view = doc->GetNextView(pos); view && ::IsWindowVisible(view->m_hWnd)) ++visibleViews;
    }
    // With two clients left, one of them the script editor, and one visible view the result is 1 +
    // 1 - 1 = 1. With no other client and one visible view it is 0, and with neither it is -1.
    return clients + visibleViews - 1;
}

// --- View ----------------------------------------------------------------------------------

LRESULT CSourceEdit::OnMsgStoreViewState(WPARAM, LPARAM lParam)
{
    if (auto* ar = reinterpret_cast<CArchive*>(lParam)) SaveViewState(*ar);
    return 0;
}

// Restores from an archive in lParam, from a state record in wParam, or from both. The archive is
// applied first, so the record has the last word; if the archive fails, the record is not applied
// either.
LRESULT CSourceEdit::OnMsgRestoreViewState(WPARAM wParam, LPARAM lParam)
{
    if (auto* ar = reinterpret_cast<CArchive*>(lParam)) {
        try {
            LoadViewState(*ar);
        } catch (CArchiveException* e) {
            // A short archive restores nothing.
            e->Delete();
            return 0;
        }
    }
    if (auto* state = reinterpret_cast<const EditorViewState*>(wParam)) ApplyViewState(*state);
    return 0;
}

// wParam is the indent width and lParam the tab width, each judged on its own: 4 and 300 with a
// current tab width of 8 set 4 and 8. The limits are tested before the cast to int, so a large
// value cannot be cut down to a valid one.
LRESULT CSourceEdit::OnMsgSetTabWidths(WPARAM wParam, LPARAM lParam)
{
    // Widths beyond any real one keep the old width, as 0 does.
    auto width = [](LONG_PTR value, int current) { return value > 0 && value <= kMaxTabWidth ? int(value) : current; };
    EditorTabSettings tabs = GetTabSettings();
    tabs[EditorTabSettings::indentWidth] = width(LONG_PTR(wParam), tabs[EditorTabSettings::indentWidth]);
    tabs[EditorTabSettings::tabWidth] = width(LONG_PTR(lParam), tabs[EditorTabSettings::tabWidth]);
    SetTabSettings(tabs);
    RefreshAll();
    return 1;
}

// Raises a flag for a later load; the text already in the view is not reformatted by this message.
LRESULT CSourceEdit::OnMsgReformatOnLoad(WPARAM, LPARAM)
{
    m_bReformatOnLoad = 1;
    return 0;
}

// Like OnMsgReformatOnLoad, this just raises the flag and leaves the present text alone.
LRESULT CSourceEdit::OnMsgReindentOnLoad(WPARAM, LPARAM)
{
    m_bReindentOnLoad = 1;
    return 0;
}

// Brings line lParam to the top row and column wParam to the left edge. A line hidden in a fold
// scrolls to the row it is folded under.
LRESULT CSourceEdit::OnMsgScrollTo(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return 1;
    const int line = std::clamp(static_cast<int>(lParam), 0, std::max(0, doc->m_lines.GetLastLineNumber()));
    const int row = std::max(0, doc->m_lines.FindRowOrPrevious(line));
    // The upper bound keeps the column within an int, and the subtraction below from overflowing.
    const int column = static_cast<int>(std::clamp<LONG_PTR>(LONG_PTR(wParam), 0, 0x7FFFFF));
    // ScrollByLines takes distances, so the targets become differences: from top row 10 to row 4
    // is -6.
    ScrollByLines(row - m_nTopRow, column - m_nFirstColumn);
    return 1;
}

// A zero lParam asks for the first column and any other value for the document line at the top,
// the same two quantities that OnMsgScrollTo takes.
LRESULT CSourceEdit::OnMsgGetScrollPos(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!lParam) return m_nFirstColumn;
    return doc ? doc->m_lines.GetLineNumber(m_nTopRow) : 0;
}

// Opens no list itself: it works out the screen point of a document position, where the sender can
// place one. A position in a fold gives a point on the row it is folded under, with the character
// clamped to that row.
LRESULT CSourceEdit::OnMsgShowPopupList(WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<POINT*>(wParam);
    auto* pos = reinterpret_cast<const TextPosition*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!out || !pos || !doc) return 0;
    const int row = std::max(0, doc->m_lines.FindRowOrPrevious(pos->line));
    CPoint pt = PositionToPoint({row, std::clamp(pos->character, 0, RowLength(row))});
    ClientToScreen(&pt);
    *out = pt;
    return 1;
}

// Moves a position by one character, wrapping at line ends and round the document. In a line of
// length 5 forward goes from 3 to 4 and then to character 0 of the next line. An empty line is
// visited once, at character 0, and the place after a line's last character is not a stop.
LRESULT CSourceEdit::OnMsgStepPosition(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<StepPositionRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    const int lastLine = doc->m_lines.GetLastLineNumber();
    if (lastLine < 0) return 0;
    auto length = [&](int line) {
        const CLineData* data = MessageLine(std::clamp(line, 0, lastLine));
        return data ? data->m_nLength : 0;
    };
    // A position outside the document steps from the nearest line.
    request->line = std::clamp(request->line, 0, lastLine);
    request->character = std::max(0, request->character);
    // Backward mirrors forward: from a line's first character to the last
    // character of the line before, from line 0 round to the last line.
    if (request->forward) {
        if (request->character < length(request->line) - 1) {
            ++request->character;
        } else {
            request->character = 0;
            request->line = request->line >= lastLine ? 0 : request->line + 1;
        }
    } else if (request->character > 0) {
        // A character beyond the line steps back to its last one: from 100 in a line of length 5
        // the smaller of 99 and 4 is taken.
        request->character = std::min(request->character - 1, std::max(0, length(request->line) - 1));
    } else {
        request->line = request->line == 0 ? lastLine : request->line - 1;
        request->character = std::max(0, length(request->line) - 1);
    }
    return 1;
}

// Answers 1 just when the line's full height lies within the text area; how far the view is
// scrolled sideways does not matter.
LRESULT CSourceEdit::OnMsgIsLineOnScreen(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !::IsWindowVisible(m_hWnd) || !MessageLine(lParam)) return 0;
    const int row = doc->m_lines.FindRow(static_cast<int>(lParam));
    // One test covers two cases: a line above the top row, and a line hidden in a fold, whose row
    // of -1 is below any top row.
    if (row < m_nTopRow) return 0;
    const int top = PositionToPoint({row, 0}).y;
    // A row cut off at the bottom does not count. With a text area from 0 to 100 and a line height
    // of 16, a row at 80 ends at 96 and passes, while one at 96 ends at 112 and fails.
    return top >= m_rcText.top && top + m_nLineHeight <= m_rcText.bottom ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgPointToPosition(WPARAM wParam, LPARAM lParam)
{
    auto* point = reinterpret_cast<const POINT*>(wParam);
    auto* out = reinterpret_cast<TextPosition*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!point || !out || !doc) return 0;
    TextPosition p = PointToPosition(CPoint(point->x, point->y));
    // PointToPosition answers with a row, while senders work with document lines. The two differ
    // as soon as a fold above the point is closed.
    p.line = doc->m_lines.GetLineNumber(p.line);
    *out = p;
    return 1;
}
