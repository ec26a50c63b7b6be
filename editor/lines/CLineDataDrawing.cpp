// A line drawn range by range in its colours.
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LineDrawingInternal.h"
#include "editor/lines/LineExport.h"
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
