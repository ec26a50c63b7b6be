/*
 * Measures and draws the text of a line with its tabs, white-space marks, selection and
 * background. LayOut is the common measuring routine: widths, mark positions and background edges
 * come from it, while DrawSpan paints the text in pieces on the same tab grid. Tab stops are
 * counted from the view's column zero, which may lie left of the DC when the view is scrolled.
 * Backgrounds are painted per row from the line's range list, then marked blocks over them; a
 * block left open is handed to the next row through the carried bookmark, so rows must be painted
 * from top to bottom.
 */
#include "editor/lines/LineDrawing.h"

#include "app/shell/AppSettings.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineDrawingInternal.h"
#include "editor/lines/LineExport.h"
#include "editor/lines/LineRanges.h"
#include "editor/lines/ShownText.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/ILineDrawView.h"
#include "platform/base/collections.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

bool g_bHighlightCurrentLine = true;

namespace linedraw {

namespace {

bool IsHighSurrogate(TCHAR ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// Rounds down for negative values too, where plain division rounds towards zero: with b = 8, -1
// and -8 give -1 and -9 gives -2. Adding 1 before negating keeps the smallest int from
// overflowing. `b` must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-(a + 1)) / b) - 1; }

bool IsControlChar(TCHAR ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

} // namespace

// The limit must be at least 1. With a limit of 1 and a high surrogate the result is 0, so callers
// raise it to 1 to be sure of moving on.
int PieceLength(const TCHAR* text, int n, int limit)
{
    if (n <= limit) return n;
    // A piece never ends between the two halves of a surrogate pair.
    return IsHighSurrogate(text[limit - 1]) ? limit - 1 : limit;
}

// At least 1, because the tab arithmetic divides by it.
int TabWidthOf(const ILineDrawView* view) { return std::max(1, view ? view->GetTabWidthPixels() : 1); }

// Gives the last tab stop at or left of x. With column zero at 10 and tabs of 40, x = 95 gives 90
// and x = 3 gives -30.
int TabOrigin(int x, int columnZeroX, int tabWidth)
{
    return columnZeroX + FloorDiv(x - columnZeroX, tabWidth) * tabWidth;
}

SIZE SpaceExtent(HDC dc)
{
    SIZE size {0, 0};
    GetTextExtentPoint32(dc, u" ", 1, &size);
    return size;
}

// Returns the x after the text. Tabs move x to the next stop counted from `origin`, and the runs
// between them are measured in pieces. `positions`, if given, receives the x where each character
// starts and needs room for n entries; `height` is set by the first measured run and only while it
// is 0, so text of tabs alone leaves it unchanged.
int LayOut(HDC dc, const TCHAR* text, int n, int x, int origin, int tabWidth, int* positions, int* height)
{
    INT advances[kMaxMeasuredPerCall];
    int i = 0;
    while (i < n) {
        if (text[i] == u'\t') {
            if (positions) positions[i] = x;
            // A tab that starts exactly on a stop still advances a full width: with origin 10 and
            // tabs of 40, both x = 90 and x = 95 go to 130.
            x = origin + (FloorDiv(x - origin, tabWidth) + 1) * tabWidth;
            ++i;
            continue;
        }
        int end = i;
        while (end < n && end - i < kMaxMeasuredPerCall && text[end] != u'\t') ++end;
        const int k = std::max(1, PieceLength(text + i, end - i, kMaxMeasuredPerCall));
        SIZE size {0, 0};
        GetTextExtentExPoint(dc, text + i, k, 0, nullptr, positions ? advances : nullptr, &size);
        // The advances are running totals, so character j starts where the total up to j - 1 ends.
        if (positions)
            for (int j = 0; j < k; ++j) positions[i + j] = x + (j ? advances[j - 1] : 0);
        if (height && !*height) *height = size.cy;
        x += size.cx;
        i += k;
    }
    return x;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    // Callers clip without checking the outcome; a rectangle turned empty or inverted by that ends
    // here.
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    const COLORREF old = SetBkColor(dc, color);
    // With no text and ETO_OPAQUE, the call just fills the rectangle with the background colour,
    // so no brush is needed.
    ExtTextOut(dc, rect.left, rect.top, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

COLORREF SchemeColor(LPCTSTR name, COLORREF fallback)
{
    SyntaxPlainText(); // makes sure of the built-in elements
    const CSyntaxColorItem* item = FindSyntaxColor(name);
    return item ? item->m_color : fallback;
}

COLORREF MarkColor()
{
    const COLORREF text = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    return g_bStyleOn ? SchemeColor(u"comment", text) : text;
}

void DrawMark(HDC dc, int x, int y, TCHAR mark)
{
    // A mark code of 0 means that this kind of mark is switched off.
    if (mark) TextOut(dc, x, y, &mark, 1);
}

// Expects `positions` as LayOut fills them, one x for each of the n characters.
void DrawMarks(HDC dc, const TCHAR* text, int n, const int* positions, int y)
{
    for (int i = 0; i < n; ++i) {
        const TCHAR ch = text[i];
        if (ch == u'\t') DrawMark(dc, positions[i], y, g_tabWhiteSpaceCode);
        else if (ch == u' ') DrawMark(dc, positions[i], y, g_spaceWhiteSpaceCode);
        else if (IsControlChar(ch)) DrawMark(dc, positions[i], y, kControlCharMark);
    }
}

void DrawEndOfLineMark(HDC dc, int x, int y, COLORREF color)
{
    if (!g_endOfLineWhiteSpaceCode) return;
    const COLORREF oldColor = SetTextColor(dc, color);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawMark(dc, x, y, g_endOfLineWhiteSpaceCode);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
}

// Draws `count` characters from `from` at x and returns the width covered and the text height.
// Colours and background mode for the text are the caller's; those changed for the marks are put
// back. Drawing stops at kDrawStopX, so for a line running past it the width is not that of the
// full span.
SIZE DrawSpan(const ILineDrawView* view, HDC dc, const CLineData* line, int x, int y, int from, int count,
              bool endOfLineMark, bool marksInTextColor)
{
    if (!view || !dc || !line) return SIZE {0, dc ? SpaceExtent(dc).cy : 0};
    const int length = line->m_nLength;
    from = std::clamp(from, 0, length);
    // Clamped after `from`, to what is left of the line: with length 10, from 8 and count 5, two
    // characters remain.
    count = std::clamp(count, 0, length - from);
    const TCHAR* text = line->m_pText + from;
    const int tabWidth = TabWidthOf(view);
    const int columnZero = view->GetColumnZeroX();
    const bool marks = view->ShowsWhiteSpace();
    const COLORREF markColor = marks && marksInTextColor ? GetTextColor(dc) : marks ? MarkColor() : 0;
    int positions[kMaxDrawnPerCall];
    int drawn = 0;
    int height = 0;
    int cx = x;
    // Text wholly left of the DC's origin cannot be seen: it is measured, not
    // drawn, so that a line scrolled far to the right costs no drawing. A
    // long line drawn from its start skips to a remembered place near the
    // left edge first.
    if (cx < 0 && from == 0 && x == columnZero) {
        int markX = 0;
        const int mark = LineTextMarkLeftOf(dc, line, tabWidth, -columnZero, &markX);
        // The mark must leave at least one character, so that the loop below still has something
        // to draw.
        if (mark > 0 && mark < count) {
            drawn = mark;
            cx = columnZero + markX;
        }
    }
    while (count - drawn > kMaxDrawnPerCall && cx < 0) {
        const TCHAR* piece = text + drawn;
        const int k = std::max(1, PieceLength(piece, count - drawn, kMaxDrawnPerCall));
        const int right = LayOut(dc, piece, k, cx, TabOrigin(cx, columnZero, tabWidth), tabWidth, nullptr, nullptr);
        // This piece reaches into view. x and `drawn` stay at its start so that the next loop
        // draws it whole.
        if (right >= 0) break;
        cx = right;
        drawn += k;
    }
    while (drawn < count && cx < kDrawStopX) {
        const TCHAR* piece = text + drawn;
        const int k = std::max(1, PieceLength(piece, count - drawn, kMaxDrawnPerCall));
        // Any stop of the grid serves as origin, so a piece starting mid-line keeps the tab stops
        // of column zero.
        const int origin = TabOrigin(cx, columnZero, tabWidth);
        const INT stop = tabWidth;
        const LONG result = TabbedTextOut(dc, cx, y, piece, k, 1, &stop, origin);
        // TabbedTextOut packs the height into the high word and the width into the low word of its
        // result.
        if (!height) height = HIWORD(result);
        if (marks) {
            // Laid out again from the same x and origin as the text, so the marks fall on their
            // characters. They are drawn transparently to leave the background in place.
            LayOut(dc, piece, k, cx, origin, tabWidth, positions, nullptr);
            const COLORREF oldColor = SetTextColor(dc, markColor);
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            DrawMarks(dc, piece, k, positions, y);
            SetBkMode(dc, oldMode);
            SetTextColor(dc, oldColor);
        }
        cx += LOWORD(result);
        drawn += k;
    }
    // Needs the text drawn to its last character and the span to reach the end of the line;
    // otherwise cx is not where the line ends.
    if (marks && endOfLineMark && drawn == count && from + count == length) DrawEndOfLineMark(dc, cx, y, markColor);
    if (!height) height = SpaceExtent(dc).cy;
    return SIZE {cx - x, height};
}

} // namespace linedraw

using namespace linedraw;

// Returns the width from `from` to `to`; a negative or too large `to` means the end of the line.
// Without a line the width is 0 but the height is still that of a space, so empty rows keep their
// height.
SIZE MeasureTabbedText(int from, int to, const ILineDrawView* view, HDC dc, const CLineData* line)
{
    if (!dc) return SIZE {0, 0};
    if (!line) return SIZE {0, SpaceExtent(dc).cy};
    const int length = line->m_nLength;
    if (to < 0 || to > length) to = length;
    from = std::clamp(from, 0, to);
    const TCHAR* text = line->m_pText;
    const int tabWidth = TabWidthOf(view);
    int height = 0;
    // Where `from` lies against the tab stops matters only when a tab follows
    // it: the text after the last earlier tab starts on a stop.
    int start = 0;
    if (std::find(text + from, text + to, u'\t') != text + to) {
        int anchor = from;
        while (anchor > 0 && text[anchor - 1] != u'\t') --anchor;
        // Only the offset from the last stop counts. With characters 10 wide and tabs of 40,
        // measuring the second tab of "ab", tab, "c", tab starts at 10 and ends at 40, giving 30.
        start = LayOut(dc, text + anchor, from - anchor, 0, 0, tabWidth, nullptr, &height);
    }
    const int end = LayOut(dc, text + from, to - from, start, 0, tabWidth, nullptr, &height);
    if (!height) height = SpaceExtent(dc).cy;
    return SIZE {end - start, height};
}

SIZE DrawTabbedTextWithMarks(const ILineDrawView* view, HDC dc, const CLineData* line, int x, int y, int from,
                             int count)
{
    return DrawSpan(view, dc, line, x, y, from, count, true);
}

// Returns how many leading characters fit in `width`, with tabs counted from the start of `text`.
// If 13 of 25 characters fit, 10 passes and 20 fails, then the count comes down from 19 to 13.
int FitChars(const ILineDrawView* view, const TCHAR* text, int width, HDC dc, int count)
{
    if (!dc || !text || count <= 0) return 0;
    const int tabWidth = TabWidthOf(view);
    auto fits = [&](int n) { return LayOut(dc, text, n, 0, 0, tabWidth, nullptr, nullptr) <= width; };
    // Bound the answer from above in steps of ten characters ...
    int fitting = 0;
    int bound = 0;
    while (bound < count) {
        bound = std::min(count, bound + 10);
        if (!fits(bound)) break;
        fitting = bound;
    }
    if (fitting == count) return count;
    // ... then come down to the longest part that fits, never ending between
    // the halves of a surrogate pair.
    int n = bound - 1;
    while (n > fitting && (IsHighSurrogate(text[n - 1]) || !fits(n))) --n;
    return n;
}

// Falls back to the window text colour when styles are off or the range has no element. In a view
// that plays down comments, comment ranges and ranges over a coloured background take the
// "de-emphasis" colour, or keep their own if the scheme has none.
void SetRangeTextColor(const ColorRange* range, const ILineDrawView* view, HDC dc, const CLineData* line)
{
    COLORREF color = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    if (g_bStyleOn && range && range->pColor) {
        color = range->pColor->m_color;
        if (view && view->DrawsCommentsDeEmphasized()) {
            const CString& name = range->pColor->m_strName;
            if (name.CompareNoCase(u"comment") == 0 || name.CompareNoCase(u"line comment") == 0 ||
                OverlapsColoredBackground(range, line))
                color = SchemeColor(u"de-emphasis", color);
        }
    }
    SetTextColor(dc, color);
}

int DrawSelectedRange(ILineDrawView* view, HDC dc, CLineData* line, int x, int y, int from, int to, bool withLineEnd)
{
    if (!view || !dc || !line) return x;
    to = std::clamp(to, 0, line->m_nLength);
    // Clamped against the already clamped `to`, so a reversed range becomes an empty one.
    from = std::clamp(from, 0, to);
    if (LineNeedsRecolor(line, view)) view->ColorLine(line, 0);
    const COLORREF oldText = SetTextColor(dc, g_selectionTextColor);
    const COLORREF oldBack = SetBkColor(dc, g_selectionBackColor);
    const int oldMode = SetBkMode(dc, OPAQUE);
    // The selected line end covers where the end-of-line mark goes; the mark
    // is drawn over it afterwards.
    x += DrawSpan(view, dc, line, x, y, from, to - from, !withLineEnd).cx;
    if (withLineEnd) {
        const SIZE space = SpaceExtent(dc);
        // The selected line end is shown as a cell one space wide, and the returned x lies behind
        // it.
        const RECT cell {x, y, x + space.cx, y + space.cy};
        ExtTextOut(dc, x, y, ETO_OPAQUE, &cell, u" ", 1, nullptr);
        // The cell may follow a range that stops short of the line's end; the mark belongs only at
        // the true end.
        if (view->ShowsWhiteSpace() && to == line->m_nLength) DrawEndOfLineMark(dc, x, y, MarkColor());
        x += space.cx;
    }
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    return x;
}

// Paints the cell behind the text, with the row's background and the end-of-line mark, and returns
// the x after one space.
int DrawLineEnd(CLineData* line, int x, int y, ILineDrawView* view, HDC dc, bool currentLine, CBookmark* carriedBlock)
{
    if (!dc) return x;
    const SIZE space = SpaceExtent(dc);
    if (!line || !view) return x + space.cx;
    // One pixel wider than the advance returned.
    const RECT cell {x, y, x + space.cx + 1, y + space.cy};
    // PaintLineBackground overwrites the carried block, so it gets a local copy and the caller's
    // value stays as it was.
    CBookmark* carried = carriedBlock;
    PaintLineBackground(cell, line, dc, currentLine, &carried, view);
    if (view->ShowsWhiteSpace()) DrawEndOfLineMark(dc, x, y, MarkColor());
    return x + space.cx;
}

namespace {

// The x where a column of the line starts.
int ColumnX(const ILineDrawView* view, HDC dc, const CLineData* line, int column)
{
    // A negative column must become 0 first, because MeasureTabbedText takes a negative end for
    // the whole line.
    return view->GetColumnZeroX() + MeasureTabbedText(0, std::max(0, column), view, dc, line).cx;
}

// The marked blocks of a row: the block-start and block-end bookmarks of the
// line in list order, after the block start carried in from an earlier row.
void WalkBlocks(const RECT& paint, CLineData* line, HDC dc, CBookmark** carriedBlock, const ILineDrawView* view,
                bool paintBlocks)
{
    // `carriedBlock` is both input and output: the block open on entry is taken and the slot
    // cleared, then set again only if a start is still open after this line.
    CBookmark* carriedIn = carriedBlock ? *carriedBlock : nullptr;
    if (carriedBlock) *carriedBlock = nullptr;
    CPtrList* marks = line->Bookmarks();
    if (!carriedIn && !marks) return;
    std::vector<CBookmark*> walk;
    bool carriedInList = false;
    if (marks) {
        for (POSITION pos = marks->GetHeadPosition(); pos;) {
            auto* mark = static_cast<CBookmark*>(marks->GetNext(pos));
            if (mark == carriedIn) carriedInList = true;
            if (mark->m_nKind == CBookmark::kBlockStart || mark->m_nKind == CBookmark::kBlockEnd) walk.push_back(mark);
        }
    }
    // Put first because it began before the marks of this line. A carried start that is in the
    // line's own list is already in the walk and keeps its own column.
    if (carriedIn && !carriedInList) walk.insert(walk.begin(), carriedIn);
    if (walk.empty()) return;
    // With painting off the walk still runs, since the carried block has to be right for the next
    // row.
    paintBlocks = paintBlocks && paint.bottom < 0xFFFF;
    const COLORREF block = paintBlocks ? SchemeColor(u"background block", RGB(255, 255, 0)) : 0;
    auto fill = [&](int fromColumn, int toX) {
        if (!paintBlocks) return;
        const RECT r {std::max<LONG>(ColumnX(view, dc, line, fromColumn), paint.left), paint.top,
                      std::min<LONG>(toX, paint.right), paint.bottom};
        FillSolid(dc, r, block);
    };
    // Example: a carried start, an end at column 5 and a start at column 8 fill columns 0 to 5,
    // then from column 8 to just past the line end, and carry the second start on.
    for (size_t i = 0; i < walk.size(); ++i) {
        CBookmark* mark = walk[i];
        if (mark->m_nKind == CBookmark::kBlockStart) {
            // A block that began on an earlier line covers this one from column 0.
            const int startColumn = mark == carriedIn && !carriedInList ? 0 : std::max(0, mark->m_nColumn);
            // No end follows, so the block runs on over the line end, one space and a pixel wide,
            // and into the next row. A start followed by another start paints nothing; the later
            // one takes over.
            if (i + 1 == walk.size()) {
                const int end = ColumnX(view, dc, line, line->m_nLength) + SpaceExtent(dc).cx + 1;
                fill(startColumn, end);
                if (carriedBlock) *carriedBlock = mark;
            } else if (walk[i + 1]->m_nKind == CBookmark::kBlockEnd) {
                fill(startColumn, ColumnX(view, dc, line, walk[i + 1]->m_nColumn));
                // The end was used up together with its start.
                ++i;
            }
        } else {
            // An end without a start before it covers the line from column 0.
            fill(0, ColumnX(view, dc, line, mark->m_nColumn));
        }
    }
}

} // namespace

// Paints the background of one row inside `paint`, in layers: the current-line colour alone, or
// the window and range colours with marked blocks on top. `carriedBlock` passes from row to row
// and is updated whichever branch is taken.
void PaintLineBackground(const RECT& paint, CLineData* line, HDC dc, bool currentLine, CBookmark** carriedBlock,
                         ILineDrawView* view)
{
    if (!line || !dc || !view) return;
    auto fill = [&](int left, int right, COLORREF color) {
        FillSolid(dc, RECT {std::max<LONG>(left, paint.left), paint.top, std::min<LONG>(right, paint.right), paint.bottom},
                  color);
    };
    if (g_bHighlightCurrentLine && currentLine && !view->SuppressesCurrentLineHighlight()) {
        fill(paint.left, paint.right, SchemeColor(u"background current line", RGB(200, 250, 250)));
        // Nothing else is painted, but a block still open after this row
        // stays open for the next.
        WalkBlocks(paint, line, dc, carriedBlock, view, false);
        return;
    }
    const COLORREF window = GetRangeBackgroundColor(nullptr);
    if (!view->DrawsBackgroundColors()) {
        fill(paint.left, paint.right, window);
    } else {
        // Must come before the background list is read below, as colouring the line may change it.
        if (LineNeedsRecolor(line, view)) view->ColorLine(line, 0);
        CSyntaxColorItem* windowItem = SyntaxBackgroundWindow();
        const COLORREF windowColor = g_bStyleOn && windowItem ? windowItem->m_color : window;
        const int columnZero = view->GetColumnZeroX();
        const int tabWidth = TabWidthOf(view);
        // The strip left of column 0 (under a caret at column 0) is the window's.
        fill(paint.left, columnZero, windowColor);
        int x = columnZero;
        int column = 0;
        // A positive node length is a run of characters; 0 and negative lengths fill the rest of
        // the row and end the walk.
        for (const ColorRange* node = line->Backgrounds(); node && x < paint.right; node = node->pNext) {
            const COLORREF color = GetRangeBackgroundColor(node);
            if (node->nLength < 0) {
                // The indentation before the node keeps the window colour: with an indent of 2 and
                // tabs of 40, the node's colour starts 80 pixels after x.
                const int w = node->nIndent * tabWidth;
                if (w > 0) {
                    fill(x, x + w, windowColor);
                    fill(x + w, x + 32000, color);
                } else {
                    fill(x, x + 32000, color);
                }
                // Moves x far to the right, so the closing fill finds nothing left in a row of
                // ordinary width.
                x += std::max(w, 0) + 32000;
                break;
            }
            if (node->nLength == 0) {
                fill(x, paint.right, color);
                x = std::max<int>(x, paint.right);
                break;
            }
            const int from = std::min(column, line->m_nLength);
            // Nodes may reach past the text and are cut to it: in a line of 10 characters, runs of
            // 6 and 8 cover 0 to 6 and 6 to 10. A run wholly behind the text gets no width.
            const int to = std::min(column + node->nLength, line->m_nLength);
            // Starts at the x where the run before ended but takes its tab stops from column zero,
            // so the edges match the drawn text.
            const int right = LayOut(dc, line->m_pText + from, to - from, x, columnZero, tabWidth, nullptr, nullptr);
            fill(x, right, color);
            x = right;
            column += node->nLength;
        }
        // Covers what the nodes left open, up to the full row for a line without any.
        fill(x, paint.right, windowColor);
    }
    // Comes last so that marked blocks lie over the range colours.
    WalkBlocks(paint, line, dc, carriedBlock, view, true);
}
