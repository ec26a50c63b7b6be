// The colour-range and background-range lists of a line.
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/LineRanges.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/TagScanContext.h"
#include "platform/gdi/SurfaceDC.h"

#include <algorithm>

// Keeps two linked lists of nodes for each line. A node stores a length and no start column, so
// positions are found by summing the lengths before it. For text colours the finders walk the
// list, SetColorRange breaks it at both ends of a span and merges equal neighbours, and
// AdjustColorRanges follows text edits. A line without colour nodes counts as one range over its
// whole text, and its head node is made here on first need. In backgrounds a length of 0 paints to
// the right edge, and a negative first length makes edits move nIndent instead.
ColorRange* CLineData::ColorRanges() const
{
    ColorRange*& head = ColorRangeHead();
    if (!head) head = NewColorRange(nullptr, m_nLength, SyntaxPlainText());
    return head;
}

// A position on a boundary belongs to the range that ends there: with lengths 3 and 4, position 3
// gives the first range and start 0, where FindRangeInList gives the second and start 3. A
// position past the end gives the last range.
ColorRange* CLineData::FindColorRangeAt(int position, int* start) const
{
    int s = 0;
    ColorRange* node = ColorRanges();
    for (; node; node = node->pNext) {
        if (position <= s + node->nLength || !node->pNext) break;
        s += node->nLength;
    }
    if (start) *start = s;
    return node;
}

// Ranges are half-open, so empty nodes are stepped over unless they come last. A position outside
// the list ends on the last node; an empty list gives null and start 0.
ColorRange* FindRangeInList(ColorRange* first, int position, int* start)
{
    int s = 0;
    ColorRange* node = first;
    for (; node; node = node->pNext) {
        if ((position >= s && position < s + node->nLength) || !node->pNext) break;
        s += node->nLength;
    }
    if (start) *start = s;
    return node;
}

ColorRange* CLineData::FindColorRangeCovering(int position, int* start) const
{
    return FindRangeInList(ColorRanges(), position, start);
}

// The cut-off part joins the following range and takes its colour: lengths 5 and 4 split at 3
// become 3 and 6. Only the last range gets a new plain-text node behind it. On a boundary or
// outside the ranges nothing changes.
ColorRange* CLineData::SplitColorRangeAt(int position)
{
    int s = 0;
    ColorRange* node = FindColorRangeCovering(position, &s);
    if (!node || position <= s || position >= s + node->nLength) return node;
    const int rest = s + node->nLength - position;
    node->nLength = position - s;
    if (node->pNext) node->pNext->nLength += rest;
    else NewColorRange(node, rest, SyntaxPlainText());
    return node->pNext;
}

void CLineData::AdjustColorRanges(int position, int delta)
{
    // A line without nodes has one range over all of it, whatever its length.
    if (!ColorRangeList() || delta == 0) return;
    // Inserted text extends the range that ends at the position, so it takes the colour of the
    // character before it until the line is coloured again.
    if (delta > 0) {
        FindColorRangeAt(position, nullptr)->nLength += delta;
        return;
    }
    // The ranges the deletion touches are merged into the first, then the deleted count comes off.
    // With lengths 3, 4 and 5, deleting 3 at position 2 merges 3 and 4 into 7 and leaves 4 and 5.
    ColorRange* first = FindColorRangeAt(position, nullptr);
    ColorRange* last = FindColorRangeAt(position - delta, nullptr);
    if (first != last) {
        // The loop frees last itself, so its successor must be read beforehand.
        ColorRange* stop = last->pNext;
        for (ColorRange* node = first->pNext; node && node != stop;) {
            ColorRange* next = node->pNext;
            first->nLength += node->nLength;
            FreeColorRange(node);
            node = next;
        }
        first->pNext = stop;
    }
    first->nLength = std::max(0, first->nLength + delta);
    if (first->nLength == 0 && first->pNext) {
        // The emptied range takes over its successor's span; its own element
        // stays until the line is re-coloured.
        ColorRange* next = first->pNext;
        first->nLength = next->nLength;
        first->pNext = next->pNext;
        FreeColorRange(next);
    }
}

// Unlike SplitColorRangeAt, both halves keep their element, so the line looks the same afterwards.
// Returns the non-empty node starting at the column, or null when the ranges end at or before it;
// before gets the node ahead, null at the head.
ColorRange* CLineData::BreakColorRangeAt(int column, ColorRange** before)
{
    ColorRange* previous = nullptr;
    int s = 0;
    for (ColorRange* node = ColorRanges(); node; previous = node, node = node->pNext) {
        if (column == s && node->nLength > 0) {
            if (before) *before = previous;
            return node;
        }
        if (column > s && column < s + node->nLength) {
            ColorRange* next = node->pNext;
            ColorRange* rest = NewColorRange(node, s + node->nLength - column, node->pColor);
            rest->pNext = next;
            node->nLength = column - s;
            if (before) *before = node;
            return rest;
        }
        s += node->nLength;
    }
    if (before) *before = previous;
    return nullptr;
}

// A span of 4 at column 3 in a single range of 10 gives lengths 3, 4 and 3, with the middle one in
// the new colour. A span running past the text is cut to it.
void CLineData::SetColorRange(int start, TagScanContext* context, int length, CSyntaxColorItem* color)
{
    if (start < 0 || start >= m_nLength || length <= 0) return;
    if (length > m_nLength - start) length = m_nLength - start;
    const int end = start + length;
    ColorRange* before = nullptr;
    ColorRange* first = BreakColorRangeAt(start, &before);
    if (!first) return;
    // When the span reaches the line end, after stays null and the loop below frees every node
    // behind first.
    ColorRange* after = end < m_nLength ? BreakColorRangeAt(end, nullptr) : nullptr;
    // The nodes of the span become one node of the element.
    for (ColorRange* node = first->pNext; node && node != after;) {
        ColorRange* next = node->pNext;
        FreeColorRange(node);
        node = next;
    }
    first->pNext = after;
    first->pColor = color;
    first->nLength = length;
    // Neighbours of the same element are one range.
    if (after && after->pColor == color) {
        first->nLength += after->nLength;
        first->pNext = after->pNext;
        FreeColorRange(after);
        after = first->pNext;
    }
    ColorRange* current = first;
    int currentStart = start;
    // Merging backwards frees first, so the context must get the earlier node and its start: a
    // span at 3 behind a node of length 3 reports start 0.
    if (before && before->pColor == color) {
        currentStart -= before->nLength;
        before->nLength += first->nLength;
        before->pNext = first->pNext;
        FreeColorRange(first);
        current = before;
    }
    if (context) {
        context->pRange = current;
        context->nStartColumn = currentStart;
        context->pPosition = m_pText + end;
    }
}

// Reads the list without creating a head node, so asking for the total leaves an uncoloured line
// as it is.
int CLineData::ColorRangeTotal() const
{
    const ColorRange* first = ColorRangeList();
    if (!first) return m_nLength;
    int total = 0;
    for (const ColorRange* node = first; node; node = node->pNext) total += node->nLength;
    return total;
}

// --- Backgrounds ---------------------------------------------------------------

void ShiftBackgrounds(CLineData* line, int position, int delta)
{
    ColorRange* first = line ? line->Backgrounds() : nullptr;
    if (!first || delta == 0) return;
    // Here only the indent moves, whatever the position, and it stops at 0.
    if (first->nLength < 0) {
        first->nIndent = std::max(0, first->nIndent + delta);
        return;
    }
    if (first->nLength == 0) return;
    if (delta > 0) {
        // The node holding the position grows (at a boundary, the one that
        // starts there); text past the covered columns is left to the node
        // that paints to the right edge.
        int s = 0;
        for (ColorRange* node = first; node && node->nLength > 0; node = node->pNext) {
            if (position < s + node->nLength) {
                node->nLength += delta;
                return;
            }
            s += node->nLength;
        }
        return;
    }
    // A deletion takes from every node the part of the span it covered; a
    // node that loses all its columns leaves the list.
    const int from = position;
    const int to = position - delta;
    int s = 0;
    ColorRange* kept = nullptr;
    ColorRange* tail = nullptr;
    bool open = false; // past a node that paints to the line end
    for (ColorRange* node = first; node;) {
        ColorRange* next = node->pNext;
        bool drop = false;
        if (node->nLength <= 0) open = true;
        if (!open) {
            // Taken before the node shrinks, so s keeps counting in columns from before the
            // deletion.
            const int end = s + node->nLength;
            // Nodes of 4 and 6 with columns 2 to 6 deleted lose 2 and 3, leaving 2 and 3.
            node->nLength -= std::max(0, std::min(end, to) - std::max(s, from));
            s = end;
            drop = node->nLength == 0;
        }
        if (drop) {
            FreeColorRange(node);
        } else {
            node->pNext = nullptr;
            if (tail) tail->pNext = node;
            else kept = node;
            tail = node;
        }
        node = next;
    }
    // The old head may have been freed above, so the line must get the rebuilt list; it is null
    // when no node survived.
    line->SetBackgrounds(kept);
}

void CLineData::TruncateBackgroundsAt(int column)
{
    if (!Backgrounds()) return;
    ColorRange* kept = nullptr;
    if (Backgrounds()->nLength <= 0) {
        kept = Backgrounds();
    } else {
        int sum = 0;
        for (ColorRange* node = Backgrounds(); node; node = node->pNext) {
            if (node->nLength <= 0) {
                kept = node;
                break;
            }
            sum += node->nLength;
            if (sum >= column) {
                kept = node;
                break;
            }
        }
        // A list that ends before the column stays untouched.
        if (!kept) return;
    }
    if (kept == Backgrounds()) {
        kept->pColor = SyntaxBackgroundWindow();
        kept->nLength = 0;
        kept->nIndent = 0;
    }
    // The kept node absorbs the lengths behind it: 4, 6 and 5 cut at column 7 become 4 and 11.
    for (ColorRange* node = kept->pNext; node;) {
        ColorRange* next = node->pNext;
        if (node->nLength > 0) kept->nLength += node->nLength;
        FreeColorRange(node);
        node = next;
    }
    kept->pNext = nullptr;
}

void CLineData::SplitFirstColorRange(int column)
{
    CSyntaxColorItem* window = SyntaxBackgroundWindow();
    if (!Backgrounds()) SetBackgrounds(NewColorRange(nullptr, 0, window));
    if (Backgrounds()->nLength <= 0) {
        Backgrounds()->pColor = window;
        Backgrounds()->nLength = std::max(0, column);
        Backgrounds()->nIndent = 0;
        FreeColorRangeList(Backgrounds()->pNext);
        Backgrounds()->pNext = nullptr;
        return;
    }
    int start = 0;
    ColorRange* node = Backgrounds();
    bool reached = false;
    for (;;) {
        // A node painting to the right edge gets a fixed width here, ending at the column.
        if (node->nLength <= 0) {
            node->nLength = column - start;
            reached = true;
            break;
        }
        if (!node->pNext || start >= column) break;
        start += node->nLength;
        node = node->pNext;
    }
    const int c = node->nLength;
    FreeColorRangeList(node->pNext);
    node->pNext = nullptr;
    if (reached || c == 0 || start + c >= column) {
        node->pColor = window;
        // The walk can step over a node reaching past the column, leaving start beyond it; the
        // width is then held at 0.
        node->nLength = std::max(0, column - start);
        node->nIndent = 0;
    } else {
        // Nodes of 4 and 6 with column 12 get a window-coloured node of 2 behind them.
        NewColorRange(node, column - start - c, window);
    }
}

// With styles off every node yields the window colour, so OverlapsColoredBackground finds a node
// coloured only if its length is negative.
COLORREF GetRangeBackgroundColor(const ColorRange* node)
{
    if (g_bStyleOn && node && node->pColor) return node->pColor->m_color;
    return vesk::gdi::SysColor(COLOR_WINDOW);
}

// Tests the range's first and last columns: one starting at 5 with length 3 is tested at 5 and 7.
// An empty range is tested at its start alone.
bool OverlapsColoredBackground(const ColorRange* range, const CLineData* line)
{
    const ColorRange* bg = line ? line->Backgrounds() : nullptr;
    if (!bg || !range) return false;
    if (bg->nLength < 0) return true;
    int first = 0;
    for (const ColorRange* n = line->ColorRanges(); n && n != range; n = n->pNext) first += n->nLength;
    // Its last character too, so that a range running onto a block counts.
    const int last = first + std::max(range->nLength, 1) - 1;
    const COLORREF window = vesk::gdi::SysColor(COLOR_WINDOW);
    // The colour under a column: 1 coloured, 0 window, -1 no node holds it.
    auto under = [&](int column) {
        int s = 0;
        for (const ColorRange* n = bg; n; n = n->pNext) {
            if (n->nLength < 0) return 1;
            // A 0-length node paints from its start to the right edge.
            if (column >= s && (n->nLength == 0 || column < s + n->nLength))
                return GetRangeBackgroundColor(n) != window ? 1 : 0;
            if (n->nLength == 0) break;
            s += n->nLength;
        }
        return -1;
    };
    if (under(first) == 1 || under(last) == 1) return true;
    return false;
}
