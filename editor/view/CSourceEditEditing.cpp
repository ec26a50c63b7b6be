// The editing core of the view: every change of the text goes through here.
#include "editor/view/CSourceEdit.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/LinePools.h"
#include "editor/seams/CTag.h"

#include <algorithm>
#include <vector>

namespace {

// The message box shows the whole text, the status pane only its first line. RefuseIfReadOnly cuts
// at the first line feed, so one must stay in the text.
constexpr LPCTSTR kReadOnlyMessage = u"Cannot modify a file that is not enabled for editing.\n"
                                     u"This file may be open in another application, may be\n"
                                     u"a read-only file or may be disabled for editing.\n"
                                     u"To enable editing choose the 'Edit File' command in the\n"
                                     u"context menu.";

// Text moved from one line to another keeps its characters: the view's
// tabs-as-spaces setting applies to what is typed or inserted, not to the
// rest of a line that is split or joined.
class TabsKept {
public:
    // The setting is zero for the life of the object and comes back in the destructor, on
    // whichever path the block is left.
    explicit TabsKept(int& setting) : m_setting(setting), m_saved(setting) { m_setting = 0; }
    ~TabsKept() { m_setting = m_saved; }
    // A copy would write the saved value back a second time, perhaps after the setting had
    // changed.
    TabsKept(const TabsKept&) = delete;
    TabsKept& operator=(const TabsKept&) = delete;

private:
    // A reference to the view's own member, so the view must outlive this object.
    int& m_setting;
    int m_saved;
};

// The length of a line break at text[i] (0 when none): "\r\n" and "\n\r"
// are one break, as is a single "\r" or "\n".
int BreakLength(LPCTSTR text, int i)
{
    // The text must end with a zero, because the character after a break is read even at the end.
    // "\r\n\r\n" gives 2 at index 0 and 2 at index 2, while "\n\n" is two breaks of length 1.
    const TCHAR c = text[i];
    if (c != u'\r' && c != u'\n') return 0;
    const TCHAR d = text[i + 1];
    return (d == u'\r' || d == u'\n') && d != c ? 2 : 1;
}

} // namespace

// --- Refusal -----------------------------------------------------------------------------

bool CSourceEdit::IsEditable() const { return GetSourceDocument() && !IsReadOnly(); }

// Returns true when the change must not go on, so callers leave at once. The editing methods ask
// this before they touch the text or mark the document as modified.
bool CSourceEdit::RefuseIfReadOnly()
{
    if (IsEditable()) return false;
    // The first refusal is quiet: a script may handle the notice, otherwise there is a beep, and
    // the status pane gets a line. Later refusals bring up the message box.
    if (m_nRefusals == 0) {
        if (!RunApplicationNoticeScript(u"ModifyingReadOnlyFile", kReadOnlyMessage)) ::MessageBeep(MB_OK);
        // The status pane shows the text up to its first line end.
        if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main)) {
            CString first(kReadOnlyMessage);
            first = first.Left(first.Find(u'\n'));
            ::SendMessage(main, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(first)));
        }
    } else {
        AppServices::MessageBox(kReadOnlyMessage, MB_OK);
    }
    ++m_nRefusals;
    return true;
}

// --- Repainting helpers ---------------------------------------------------------------------

void CSourceEdit::InvalidateRowFrom(int row, int character)
{
    // One row beyond the page is still accepted, so that a row cut off at the bottom is repainted
    // as well.
    if (!IsShowing() || row < m_nTopRow || row > m_nTopRow + m_nRowsPerPage + 1) return;
    // A change inside a colored range can recolor it from its start, so painting begins there and
    // not at the character. With the range starting at x 100, a character width of 8 and a margin
    // of 20, x becomes 92 and the rectangle starts at 84.
    int x = m_nLeftMargin;
    if (character > 0) {
        CPoint point;
        ColorRangeStartPoint({row, character}, &character, &point);
        x = std::max<int>(m_nLeftMargin, point.x - m_nCharWidth);
    }
    CRect client;
    GetClientRect(&client);
    const int y = m_nTopMargin + (row - m_nTopRow) * m_nLineHeight;
    CRect rc(std::max(0, x - m_nCharWidth), y, client.right, y + m_nLineHeight);
    InvalidateRect(&rc, FALSE);
}

void CSourceEdit::InvalidateMarginFrom(int row)
{
    if (!IsShowing()) return;
    // A row above the top one counts as the top row, so a change further up repaints the whole
    // strip.
    CRect rc(2, m_nTopMargin + std::max(0, row - m_nTopRow) * m_nLineHeight, m_nLeftMargin, m_rcText.bottom);
    if (rc.top < rc.bottom && rc.bottom < 0xFFFF) InvalidateRect(&rc, FALSE);
}

void CSourceEdit::InvalidateTextFrom(int row)
{
    if (!IsShowing()) return;
    // Reaches from the margin to the right edge of the text, unlike InvalidateMarginFrom, which
    // stops at the left margin.
    CRect rc(2, m_nTopMargin + std::max(0, row - m_nTopRow) * m_nLineHeight, m_rcText.right, m_rcText.bottom);
    if (rc.top < rc.bottom && rc.bottom < 0xFFFF) InvalidateRect(&rc, FALSE);
}

void CSourceEdit::ColorRangeStartPoint(TextPosition rowPos, int* character, CPoint* point)
{
    // The clamp corrects the position in place, so the column used below lies within the line. An
    // empty or missing line gives column 0. Either output may be null.
    CLineData* line = ClampRowPosition(rowPos);
    int start = 0;
    if (line && line->m_nLength > 0) line->FindColorRangeAt(rowPos.character, &start);
    start = std::clamp(start, 0, rowPos.character);
    if (character) *character = start;
    if (point) *point = PositionToPoint({rowPos.line, start});
}

// Called before a record is changed. The modified flag is set only on the first change after the
// document was clean; the qualified call asks the base class directly and passes by any override.
void CSourceEdit::BeginTextChange()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    TakeOverHistory();
    if (!doc->CDocument::IsModified()) doc->SetModifiedFlag(TRUE);
}

void CSourceEdit::MarkLineForRecolor(CLineData* line)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !line) return;
    if (line->m_nLineNumber <= doc->GetHighestColoredLine()) doc->AddPendingRecolor(line->m_nLineNumber);
}

// --- Insertion --------------------------------------------------------------------------------

TextPosition CSourceEdit::InsertInLine(bool repaint, int line, int character, LPCTSTR text)
{
    TextPosition pos{line, character};
    if (!text || !*text || RefuseIfReadOnly()) return pos;
    BeginTextChange();
    CLineData* record = ClampLinePosition(pos);
    if (!record) return pos;
    // The record reports how many characters it really put in. This can differ from the text's
    // length when tabs become spaces, so the end is computed from the result.
    const int n = record->InsertText(static_cast<int>(std::char_traits<char16_t>::length(text)), text, pos.character,
                                     m_nIndentSize, this, repaint);
    const TextPosition end{pos.line, pos.character + n};
    if (repaint) {
        // A line hidden in a fold has no row; its text changes without any repaint.
        const int row = FindRow(pos.line);
        if (row >= 0 && IsShowing()) {
            InvalidateRowFrom(row, pos.character);
            NotifyViewsOfRow(row, true);
        }
    }
    return end;
}

TextPosition CSourceEdit::InsertText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions, bool repaint,
                                     TextPosition linePos)
{
    // The last argument marks the text as freshly inserted rather than saved, so fold states are
    // adapted to the place where it lands.
    return InsertShapedText(text, outline, demotions, repaint, linePos, false);
}

TextPosition CSourceEdit::InsertSavedText(LPCTSTR text, LineOutlineInfo* shape, CLinesPromotedList* demotions,
                                          bool repaint, TextPosition linePos)
{
    // Saved text goes back exactly as it was: the shape decides depth and fold state, and no
    // parent is unfolded for it.
    return InsertShapedText(text, shape, demotions, repaint, linePos, true);
}

TextPosition CSourceEdit::InsertShapedText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions,
                                           bool repaint, TextPosition linePos, bool exact)
{
    // The first piece goes into the line at the position, a further piece into a record of its
    // own, and the cut-off tail behind the last one. "X\nY" inserted in "ab|cd" gives "abX" and
    // "Ycd", and the returned end is column 1 of the second line.
    if (!text || !*text || RefuseIfReadOnly()) return linePos;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return linePos;
    BeginTextChange();
    CLineData* record = ClampLinePosition(linePos);
    if (!record) return linePos;
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    int firstBreak = 0;
    while (firstBreak < length && !BreakLength(text, firstBreak)) ++firstBreak;
    // Text without a break makes no new line, so neither the outline nor the demotions are used on
    // this path.
    if (firstBreak == length) return InsertInLine(repaint, linePos.line, linePos.character, text);
    // The start of the last break is needed later: in saved text, what follows it belongs to the
    // line that was already there.
    int lastBreak = firstBreak;
    for (int i = firstBreak; i < length;) {
        if (const int n = BreakLength(text, i)) {
            lastBreak = i;
            i += n;
        } else {
            ++i;
        }
    }
    const int insertionLine = linePos.line;
    const int insertionRow = FindRow(insertionLine);
    // Saved whole lines go back in front of the line that followed them, each
    // at its own depth; the line that followed keeps its record.
    const bool beforeCase = linePos.character == 0 && (exact || record->HasChildren());
    // Kept before the split line may take over the copied fold state, since the tail's new line
    // gets the old one.
    const short ownFlag = record->m_nChildrenVisible;
    int newRows = 0;
    std::u16string tail;
    CLineData* current = record;
    int at = linePos.character;
    if (!beforeCase) {
        // The split line keeps its own place in the outline. One that has no
        // children yet takes the copied line's fold state, so that lines
        // pasted under it show as they were copied.
        if (outline) {
            // The outline is read in pairs, one for a line. The first pair is read into a
            // throwaway record, because the first piece joins an existing line; the records made
            // below then take the pairs that follow.
            const bool hasPair = outline->m_pData && outline->m_nCount - outline->m_nPosition >= 2;
            CLineData skipped{};
            outline->ReadInto(&skipped);
            if (!exact && hasPair && !record->HasChildren()) record->m_nChildrenVisible = skipped.m_nChildrenVisible;
        }
        // Copied before the deletion, which changes the text it is read from.
        tail.assign(record->m_pText + at, record->m_nLength - at);
        if (!tail.empty()) record->DeleteRange(at, record->m_nLength, this, FALSE);
    } else {
        // The insertion line keeps its children and moves down.
        current = InsertLineRecord(outline, insertionLine, false);
        if (!exact) ShowFirstChild(current);
        // Only records whose ancestors are all expanded take up a row. The count gives the
        // distance to scroll the rows below.
        if (current->AllAncestorsExpanded()) ++newRows;
        at = 0;
    }
    int lineNumber = insertionLine;
    int lastPieceLength = 0;
    bool endsWithBreak = false;
    // Leaves through one of the breaks inside. For "a\nb\n", "a" is inserted and a record made for
    // "b"; after "b" the position equals the length, so the loop ends with endsWithBreak set and
    // no record made yet.
    for (int i = 0; i <= length;) {
        int j = i;
        while (j < length && !BreakLength(text, j)) ++j;
        // Only the first piece uses the caret's column; the others start at 0. The stored length
        // is therefore the end column of the last piece.
        lastPieceLength = j > i ? current->InsertText(j - i, text + i, at, m_nIndentSize, this, FALSE) : 0;
        if (j == length) break;
        const bool last = j == lastBreak;
        i = j + BreakLength(text, j);
        ++lineNumber;
        endsWithBreak = i == length;
        // The line number is already one further on, so it names the line behind the inserted
        // text.
        if (endsWithBreak) break;
        at = 0;
        if (exact && beforeCase && last) {
            // The rest of a saved range belongs to the line that followed it.
            current = record;
            continue;
        }
        current = InsertLineRecord(outline, lineNumber, false);
        if (current->AllAncestorsExpanded()) ++newRows;
    }
    if (endsWithBreak) {
        lastPieceLength = 0;
        if (!beforeCase) {
            // The tail gets a line of its own: a saved shape holds its pair;
            // otherwise it takes the split line's fold state back to the
            // info's starting depth.
            LineOutlineInfo tailInfo;
            LineOutlineInfo* tailOutline = nullptr;
            if (exact && outline && outline->m_nCount - outline->m_nPosition >= 2) {
                tailOutline = outline;
            } else if (outline) {
                tailInfo.Append(ownFlag, -outline->m_nDepth);
                tailInfo.Rewind();
                tailOutline = &tailInfo;
            }
            current = InsertLineRecord(tailOutline, lineNumber, false);
            if (current->AllAncestorsExpanded()) ++newRows;
        }
    }
    // The tail goes to the end of the last record with tab conversion off, so its tabs come
    // through unchanged.
    if (!tail.empty()) {
        TabsKept keep(m_bTabsAsSpaces);
        current->InsertText(static_cast<int>(tail.size()), tail.c_str(), current->m_nLength, m_nIndentSize, this,
                            FALSE);
    }
    // The position lies behind the new text and in front of the tail. After a closing break it is
    // the start of the next line.
    const TextPosition end{lineNumber, endsWithBreak ? 0 : lastPieceLength};

    if (repaint && insertionRow >= 0 && IsShowing()) {
        InvalidateRowFrom(insertionRow, beforeCase ? 0 : linePos.character);
        const int y = m_nTopMargin + (insertionRow + 1 - m_nTopRow) * m_nLineHeight;
        if (newRows > 0 && y < m_rcText.bottom) {
            CRect band(m_rcText.left, std::max<int>(y, m_rcText.top), m_rcText.right, m_rcText.bottom);
            // The rows below are moved as pixels, so only the changed rows need painting: with 3
            // new rows of height 16 they go down by 48.
            ScrollWindow(0, newRows * m_nLineHeight, &band, &band);
            // The row of the insertion and the new rows under it show new text.
            InvalidateRows(insertionRow, insertionRow + newRows);
        }
        InvalidateMarginFrom(insertionRow);
        UpdateWindow();
        NotifyViewsOfRow(insertionRow, true);
    }
    // Demotion waits until all the new lines are in, because the entries name lines by their
    // number in the finished text.
    if (demotions) {
        // GetLine moves the position on, so an entry that is skipped does not hold up the loop.
        for (POSITION p = demotions->GetHeadPosition(); p;) {
            const PromotedLine* entry = demotions->GetLine(p);
            CLineData* owner = entry ? doc->GetLine(entry->line) : nullptr;
            if (!owner) continue;
            doc->m_lines.DemoteLines(entry->line, entry->lastChild);
            // The line shows or hides its children again as it did; its rows
            // follow the flag.
            const int row = FindRow(entry->line);
            // A line with a row and children goes through the view's fold methods, which carry the
            // selection along. For the others there are no rows to change and the flag is enough.
            if (row >= 0 && owner->HasChildren()) {
                if (entry->visible && !owner->m_nChildrenVisible) UnfoldRow(row);
                else if (!entry->visible && owner->m_nChildrenVisible) FoldRow(row, repaint && IsShowing());
            } else {
                owner->m_nChildrenVisible = entry->visible ? 1 : 0;
            }
            if (row >= 0) InvalidateMarginFrom(row);
        }
        if (IsShowing()) Invalidate(FALSE);
    }
    UpdateLayout();
    return end;
}

void CSourceEdit::ShowFirstChild(CLineData* record)
{
    // A line outside the inserted text that gets its first child shows it:
    // its fold state meant nothing while it had none.
    CLineData* parent = record ? record->m_pParent : nullptr;
    // Leaves the parent alone if it is already open or if the record is not its only child; a
    // parent that had children before keeps its fold state.
    if (!parent || parent->m_nChildrenVisible || parent->m_pFirstChild != record || record->m_pNextSibling) return;
    CSourceDoc* doc = GetSourceDocument();
    // A parent with a row must have its child's row created as well. One that is itself hidden
    // only gets the flag, which takes effect when it is shown.
    if (parent->m_nRow >= 0) doc->m_lines.UnfoldRow(parent->m_nRow);
    else parent->m_nChildrenVisible = 1;
}

TextPosition CSourceEdit::InsertOutputText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions,
                                           bool repaint, TextPosition linePos)
{
    // Plain forwarding, so output text is refused in a read-only view and split into lines just
    // like other inserted text.
    return InsertText(text, outline, demotions, repaint, linePos);
}

CLineData* CSourceEdit::InsertLineRecord(LineOutlineInfo* outline, int line, bool repaint)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return nullptr;
    BeginTextChange();
    // The record takes its place in the outline from the given info; a null info is allowed. The
    // record is returned even when it is hidden in a fold.
    CLineData* record = AllocLineData(outline);
    doc->InsertLineAtNumber(line, record);
    // One more line can widen the margin, which shifts the text area.
    if (UpdateMarginWidth()) UpdateLayout();
    // InsertShapedText passes false here and repaints once for all its lines, instead of scrolling
    // for each of them.
    if (!repaint || !record->AllAncestorsExpanded() || !IsShowing()) return record;
    const int row = doc->m_lines.RowOfLine(record);
    if (row >= 0) {
        UpdateLayout();
        const int y = m_nTopMargin + (row - m_nTopRow) * m_nLineHeight;
        if (y < m_rcText.bottom) {
            CRect band(m_rcText.left, std::max<int>(y, m_rcText.top), m_rcText.right, m_rcText.bottom);
            ScrollWindow(0, m_nLineHeight, &band, &band);
            InvalidateRow(row);
        }
        // Scrolls one line when the new row does not fit in full: with the bottom at 400, a line
        // height of 16 and the row at 390, only 10 pixels are left.
        if (m_rcText.bottom - y < m_nLineHeight && row >= m_nTopRow) ScrollByLines(1, 0);
        InvalidateMarginFrom(row);
    }
    // The other views are told of the row above the new one, or of row 0 when there is none above.
    NotifyViewsOfRow(row > 0 ? row - 1 : std::max(row, 0), true);
    return record;
}

// Returns the number of characters put in, which is 0 when the insertion is refused, because
// InsertText then gives back the position it was handed.
int CSourceEdit::InsertTab(TextPosition linePos)
{
    CLineData* record = ClampLinePosition(linePos);
    if (!record) return 0;
    const int character = linePos.character;
    CString inserted(u"\t");
    // The indent size applies only within the leading white space; behind it the tab size counts.
    if (m_nIndentSpaceOption && character <= record->LeadingWhitespaceCount()) {
        const int indent = std::max(1, m_nIndentSize);
        // Fills up to the next indent stop: at column 6 with an indent of 4 this is 4 - 6 % 4 = 2
        // spaces, at column 8 a full 4. The maximum above keeps the divisor from being zero.
        inserted = CString(u' ', indent - character % indent);
    } else if (m_bTabsAsSpaces) {
        const int tab = std::max(1, m_nTabSize);
        inserted = CString(u' ', tab - character % tab);
    }
    const TextPosition end = InsertText(inserted, nullptr, nullptr, true, linePos);
    return end.line == linePos.line ? end.character - linePos.character : 0;
}

// --- Deletion ---------------------------------------------------------------------------------

CLinesPromotedList* CSourceEdit::DeleteText(bool repaint, TextPosition start, TextPosition end)
{
    if (RefuseIfReadOnly()) return nullptr;
    CSourceDoc* doc = GetSourceDocument();
    // Positions in the wrong order are not swapped; nothing is deleted.
    if (!doc || TextPosIsAfter(start, end)) return nullptr;
    ClampLinePosition(start);
    ClampLinePosition(end);
    // Looked up before any line goes, for the repaint at the end.
    const int startRow = FindRow(start.line);
    BeginTextChange();
    // Stays null for a deletion within one line, since no line record is removed and no child can
    // be promoted.
    CLinesPromotedList* removed = nullptr;
    CLineData* first = doc->GetLine(start.line);
    if (start.line < end.line) {
        // The first line keeps its record and takes the rest of the last one. Deleting from column
        // 2 of "abcd" to column 1 of "efgh" leaves "abfgh"; the lines after the first, up to and
        // including the last, are then removed.
        if (start.character != 0) {
            CLineData* last = doc->GetLine(end.line);
            first->DeleteRange(start.character, first->m_nLength, this, FALSE);
            if (end.character != last->m_nLength) {
                TabsKept keep(m_bTabsAsSpaces);
                // The rest is read out of the last line while that record still exists, so this
                // must come before DeleteLines.
                first->InsertText(last->m_nLength - end.character, last->m_pText + end.character, start.character,
                                  m_nIndentSize, this, TRUE);
            }
            removed = DeleteLines(start.line + 1, end.line, repaint);
        } else {
            // From column 0 the lines before the end line go whole. The end line keeps its record,
            // and with it its children and depth, and only loses its first characters.
            removed = DeleteLines(start.line, end.line - 1, repaint);
            // The end line has moved up to the start line's number, so it is looked up again
            // there.
            if (end.character >= 1)
                if (CLineData* joined = doc->GetLine(start.line)) joined->DeleteRange(0, end.character, this, TRUE);
        }
    } else if (start.character < end.character) {
        first->DeleteRange(start.character, end.character, this, TRUE);
    }
    if (repaint && IsShowing()) {
        InvalidateRowFrom(startRow, 0);
        if (start.line < end.line) InvalidateMarginFrom(startRow);
    }
    if (repaint) NotifyViewsOfRow(startRow, true);
    return removed;
}

CLinesPromotedList* CSourceEdit::DeleteLines(int firstLine, int lastLine, bool repaint)
{
    if (RefuseIfReadOnly()) return nullptr;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || firstLine > lastLine) return nullptr;
    CLineData* a = doc->GetLine(firstLine);
    CLineData* b = doc->GetLine(lastLine);
    // Both ends must exist before anything is changed.
    if (!a || !b) return nullptr;
    BeginTextChange();
    // The tags of the lines (folded ones included) in document order.
    CPtrList tags;
    // The first and last visible rows are noted while the records still exist. If both stay -1,
    // every line was folded away and the rows on screen do not move.
    int firstRow = -1;
    int lastRow = -1;
    for (CLineData* r = a; r; r = r->NextInDocument()) {
        r->TakeTags(&tags);
        if (r->m_nRow >= 0) {
            if (firstRow < 0) firstRow = r->m_nRow;
            lastRow = r->m_nRow;
        }
        if (r == b) break;
    }
    // No tag may point to its line once the records are deleted; a new line is set further down.
    for (POSITION p = tags.GetHeadPosition(); p;) static_cast<CTag*>(tags.GetNext(p))->m_pLine = nullptr;
    CLinesPromotedList* removed = doc->DeleteLines(firstLine, lastLine);
    if (UpdateMarginWidth()) UpdateLayout();
    if (repaint && IsShowing()) {
        UpdateLayout();
        if (firstRow >= 0) {
            InvalidateTextFrom(firstRow);
            if (m_nTopRow >= firstRow) {
                // The top row moves up by the rows removed, so the view keeps its text: with the
                // top at 50 and rows 10 to 19 deleted it becomes 40. It is held between 0 and the
                // last row.
                m_nTopRow = std::max(0, std::min(m_nTopRow - (lastRow - firstRow + 1), GetLastRow()));
                SetBarsFromModel();
                Invalidate(FALSE);
            }
        }
    }
    // The tags find a new home: the end of the line before, the start of the
    // line after, or nowhere when the lines were the document's last.
    if (CLineData* found = doc->GetLine(firstLine)) {
        // This is the line that now bears the first deleted number, and the one before it is
        // preferred as the tags' new home.
        CLineData* previous = found->PrevInDocument();
        CLineData* home = previous ? previous : found;
        CTag* firstTag = nullptr;
        for (POSITION p = tags.GetHeadPosition(); p;) {
            auto* tag = static_cast<CTag*>(tags.GetNext(p));
            tag->m_pLine = home;
            tag->m_nColumn = previous ? CTag::kEndOfLine : 0;
            if (!firstTag) firstTag = tag;
        }
        if (firstTag && (!previous || !home->GetFirstTag())) home->SetFirstTag(firstTag);
        // The home line and the one after it are now neighbors, so both are queued for new colors.
        MarkLineForRecolor(home);
        if (CLineData* next = home->NextInDocument()) {
            MarkLineForRecolor(next);
            InvalidateLine(next);
        }
        MarkLineForRecolor(found);
    } else {
        // The list holds bare pointers and does not delete what they point to, so tags without a
        // line are deleted one by one.
        for (POSITION p = tags.GetHeadPosition(); p;) delete static_cast<CTag*>(tags.GetNext(p));
    }
    return removed;
}

// --- Folding ------------------------------------------------------------------------------------

int CSourceEdit::FoldRow(int row, bool repaint)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return row;
    CLineDataArray& lines = doc->m_lines;
    // Rows shift with the fold but line numbers do not, so both selection ends are noted as lines
    // before it and turned back into rows after it.
    const int startLine = lines.GetLineNumber(m_selStart.line);
    const int endLine = lines.GetLineNumber(m_selEnd.line);
    const int out = lines.FoldRow(row);
    // The selection keeps its lines; an end hidden by the fold goes to the
    // start of the folded line's row.
    auto place = [&](int line, int character) {
        const int r = std::max(0, lines.FindRowOrPrevious(line));
        return TextPosition{r, lines.GetLineNumber(r) == line ? character : 0};
    };
    const TextPosition start = place(startLine, m_selStart.character);
    const TextPosition end = place(endLine, m_selEnd.character);
    if (TextPosIsBefore(start, end)) {
        // An untouched selection is left as it is.
        if (TextPosIsNotEqual(start, m_selStart) || TextPosIsNotEqual(end, m_selEnd)) {
            CollapseSelection();
            SetSelectionRows(start, end);
        }
    } else {
        // Both ends fell onto the same place, so only a caret is left there.
        if (HasSelection()) CollapseSelection();
        SetCaretLineChar(start.line, start.character, false);
    }
    // The fold may have removed the row at the top of the window.
    if (m_nTopRow > GetLastRow()) m_nTopRow = std::max(0, GetLastRow());
    if (repaint && IsShowing()) {
        SetBarsFromModel();
        InvalidateTextFrom(row);
        InvalidateMarginFrom(row);
        UpdateWindow();
    }
    return out;
}

int CSourceEdit::UnfoldRow(int row)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return row;
    const int out = doc->m_lines.UnfoldRow(row);
    // The result is taken as the last row brought out: unfolding row 3 with a result of 6 shows 3
    // more rows. A line with nothing to show gives 0 and leaves the selection alone.
    const int shown = std::max(0, out - row);
    if (shown > 0) {
        // A selection wholly below the row moves down with its text. A bare caret goes through
        // SetCaretLineChar instead of being changed directly.
        if (row < m_selStart.line) {
            if (!HasSelection()) {
                SetCaretLineChar(m_selStart.line + shown, m_selStart.character, false);
            } else {
                m_selStart.line += shown;
                m_selEnd.line += shown;
            }
        } else if (HasSelection() && row < m_selEnd.line) {
            // The selection starts at or above the row and ends below it, so only its end moves
            // and the lines brought out become part of it.
            m_selEnd.line += shown;
        }
    }
    if (IsShowing()) {
        SetBarsFromModel();
        InvalidateTextFrom(row);
        InvalidateMarginFrom(row);
        UpdateWindow();
    }
    return out;
}
