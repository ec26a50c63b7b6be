// A line drawn range by range in its colours, on one row or wrapped.
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LineDrawingInternal.h"
#include "editor/lines/LineExport.h"
#include "editor/lines/LineTextScratch.h"
#include "editor/seams/ILineDrawView.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>

int CLineData::DrawLine(ILineDrawView* view, HDC dc, int x, int y)
{
    return DrawRange(view, dc, x, y, 0, m_nLength);
}

int CLineData::DrawRange(ILineDrawView* view, HDC dc, int x, int y, int from, int to)
{
    if (!view || !dc) return x;
    to = std::clamp(to, 0, m_nLength);
    from = std::clamp(from, 0, to);
    if (LineNeedsRecolor(this, view)) view->ColorLine(this, 0);
    // Drawn from a lent copy: a line shown stays narrow. (After the
    // colouring, which may colour many lines before this one and lends each
    // its copy only while it is scanned.)
    LineTextScratch scratch;
    const COLORREF oldColor = GetTextColor(dc);
    int start = 0;
    ColorRange* range = FindColorRangeCovering(from, &start);
    if (from == to) {
        // Nothing to draw, but at the line's end its mark still shows.
        SetRangeTextColor(range, view, dc, this);
        x += linedraw::DrawSpan(view, dc, this, x, y, from, 0, true).cx;
    }
    for (int position = from; range && position < to && x < kDrawStopX; range = range->pNext) {
        // The last range covers whatever is left of the line, so that text is
        // never lost to ranges that fall short of it.
        const int end = range->pNext ? std::min(to, start + std::max(range->nLength, 0)) : to;
        if (end > position) {
            SetRangeTextColor(range, view, dc, this);
            x += linedraw::DrawSpan(view, dc, this, x, y, position, end - position, true).cx;
            position = end;
        }
        start += std::max(range->nLength, 0);
    }
    SetTextColor(dc, oldColor);
    return x;
}

namespace {

// Cuts the line into rows that fit `width` and hands each row's [from, to)
// and top to `drawRow`; answers the number of rows.
template <typename DrawRow>
int ForEachWrappedRow(const CLineData* line, const ILineDrawView* view, HDC dc, int y, int width, DrawRow drawRow)
{
    const int rowHeight = linedraw::SpaceExtent(dc).cy;
    const int length = line->m_nLength;
    int rows = 0;
    int from = 0;
    do {
        int n = FitChars(view, line->m_pText + from, width, dc, length - from);
        if (n <= 0) {
            // Not even one character fits: it gets a row of its own (with
            // the other half of a surrogate pair).
            n = from + 1 < length && line->m_pText[from] >= 0xD800 && line->m_pText[from] <= 0xDBFF ? 2 : 1;
            n = std::min(n, length - from);
        }
        drawRow(from, from + n, y);
        from += n;
        y += rowHeight;
        ++rows;
    } while (from < length);
    return rows;
}

} // namespace

int CLineData::DrawWrapped(HDC dc, int x, int y, int width, ILineDrawView* view)
{
    if (!view || !dc) return 1;
    if (LineNeedsRecolor(this, view)) view->ColorLine(this, 0);
    LineTextScratch scratch;
    return ForEachWrappedRow(this, view, dc, y, width,
                             [&](int from, int to, int rowY) { DrawRange(view, dc, x, rowY, from, to); });
}

int CLineData::DrawMonochrome(HDC dc, int x, int y, int width, ILineDrawView* view)
{
    if (!view || !dc) return 1;
    LineTextScratch scratch;
    const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
    const int rows = ForEachWrappedRow(this, view, dc, y, width, [&](int from, int to, int rowY) {
        linedraw::DrawSpan(view, dc, this, x, rowY, from, to - from, true, true);
    });
    SetTextColor(dc, oldColor);
    return rows;
}
