/*
 * Works out row layouts on plain numbers, without touching a window. ComputeRowInfo totals a row,
 * and the functions that share out lengths or limit a thickness start from those totals, so they
 * must describe the row as it stands. Dragging, expanding and the signature read their lists
 * directly. PlaceInBands carries its list of free bands from one call to the next.
 */
#include "framework/docking/DockRowModel.h"

#include <algorithm>

namespace dockrow {

RowInfo ComputeRowInfo(const std::vector<Bar>& row)
{
    RowInfo info;
    bool prevSplits = false;
    for (const Bar& bar : row) {
        const int length = std::max(0, bar.length);
        const int thickness = std::max(0, bar.thickness);
        ++info.barCount;
        if (bar.sizeable) {
            info.sizeableLength += length;
            ++info.sizeableCount;
        } else {
            info.otherLength += length;
            info.maxOtherThickness = std::max(info.maxOtherThickness, thickness);
        }
        // Only direct neighbours get a splitter. Panels of 100 and 200 followed by a toolbar of 50
        // give a sizeable length of 300, an other length of 50 + 8 = 58 and a total of 358.
        if (bar.Splits() && prevSplits) info.otherLength += kSplitter;
        prevSplits = bar.Splits();
        info.maxThickness = std::max(info.maxThickness, thickness);
        info.maxMinTrackHeight = std::max(info.maxMinTrackHeight, bar.minTrackHeight);
        info.maxMinTrackWidth = std::max(info.maxMinTrackWidth, bar.minTrackWidth);
    }
    info.total = info.sizeableLength + info.otherLength;
    return info;
}

bool DistributeRow(std::vector<Bar>& row, int newLength)
{
    const RowInfo info = ComputeRowInfo(row);
    if (info.sizeableCount == 0) return false;
    // Only sizeable bars: nothing comes off (there are no splitters either
    // when they are sizeable toolbars; between panels the splitters do).
    int room = newLength;
    if (info.sizeableCount != info.barCount || info.otherLength != 0) room -= info.otherLength;
    int given = 0;
    for (Bar& bar : row) {
        if (!bar.sizeable) continue;
        int share;
        if (info.sizeableLength == 0) {
            // With no lengths to go by, the first sizeable bar takes the whole room and the later
            // ones get 0.
            share = room - given;
        } else {
            // Multiplied as long long so that the product cannot overflow int. Panels of 100 and
            // 200 shared over 608 have a room of 600 and become 200 and 400. Division cuts off
            // fractions: three bars of 100 in a room of 100 get 33 each, and one pixel is left
            // over.
            share = static_cast<int>(static_cast<long long>(std::max(0, bar.length)) * room / info.sizeableLength);
            if (share < 0) share += 1;
        }
        given += share;
        bar.length = share;
        bar.thickness = info.maxThickness;
    }
    return true;
}

int DroppedBarLength(const RowInfo& others, int wanted)
{
    if (others.sizeableCount == 0) return wanted;
    // Rounded up: a drop target of a third of the row keeps its pixel.
    const int parts = others.sizeableCount + 1;
    // Two panels with a total of 608 give (608 + 2) / 3 = 203, so a bar asking for 300 gets 203
    // and one asking for 150 keeps 150.
    const int share = (std::max(0, others.total) + parts - 1) / parts;
    return std::min(wanted, share);
}

void EqualizeRow(std::vector<Bar>& row, int layoutLength)
{
    const RowInfo info = ComputeRowInfo(row);
    if (info.sizeableCount == 0) return;
    const int room = std::max(0, layoutLength - info.otherLength);
    const int each = room / info.sizeableCount;
    int seen = 0;
    for (Bar& bar : row) {
        if (!bar.sizeable) continue;
        ++seen;
        // The last bar takes the remainder, so the room is used up exactly: 100 over three bars
        // gives 33, 33 and 34.
        bar.length = seen == info.sizeableCount ? room - each * (info.sizeableCount - 1) : each;
        bar.thickness = info.maxThickness;
    }
}

int RowSignature(const std::vector<Entry>& list)
{
    // Each row end doubles the sum so far, which makes a bar's row count, and a splitting bar also
    // adds its list index. Row end, two visible panels, row end runs 0, 2, 5, 10 and gives 10 *
    // 256 + 2 = 2562. The sum is unsigned because it may wrap on long lists; equal numbers do not
    // prove equal rows.
    unsigned acc = 0;
    int visible = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        if (e.rowEnd) {
            acc *= 2;
        } else if (e.visible) {
            acc += 1;
            ++visible;
            if (e.splits) acc += static_cast<unsigned>(i);
        }
    }
    return static_cast<int>((acc << 8) | (static_cast<unsigned>(visible) & 0xFF));
}

std::vector<int> ExpandLengths(const std::vector<Bar>& row, int index)
{
    std::vector<int> lengths;
    int gained = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        lengths.push_back(row[i].length);
        if (static_cast<int>(i) == index || !row[i].sizeable) continue;
        // The sum of the lengths is kept: 200 and 300 with index 0 become 483 and 17. A bar
        // shorter than kCollapsed grows to it at the expanded bar's cost.
        gained += row[i].length - kCollapsed;
        lengths.back() = kCollapsed;
    }
    if (index >= 0 && index < static_cast<int>(lengths.size())) lengths[index] += gained;
    return lengths;
}

SplitterReach BarSplitterReach(const std::vector<Bar>& row, int split, int freeAfter)
{
    SplitterReach reach;
    int sizeable = 0;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        if (!row[i].sizeable) continue;
        ++sizeable;
        if (i < split) reach.before += std::max(0, row[i].length);
        else reach.after += std::max(0, row[i].length);
    }
    // Counted here because DragBarSplitter also draws on the free room once the bars after the
    // splitter are used up.
    reach.after += std::max(0, freeAfter);
    if (sizeable < 2) return {};
    reach.before = std::min(reach.before, 16000);
    reach.after = std::min(reach.after, 16000);
    return reach;
}

int DragBarSplitter(std::vector<Bar>& row, int split, int d, int freeAfter)
{
    const int n = static_cast<int>(row.size());
    split = std::clamp(split, 0, n);
    // Bars nearest the splitter shrink first, down to 0, and the nearest sizeable bar on the other
    // side takes the whole gain. With 100, 200, 300, split 2 and d -250, the result is 50, 0, 550.
    if (d < 0) {
        int want = -d, given = 0;
        for (int i = split - 1; i >= 0 && want > 0; --i) {
            if (!row[i].sizeable) continue;
            const int take = std::min(want, std::max(0, row[i].length));
            row[i].length -= take;
            want -= take;
            given += take;
        }
        for (int i = split; i < n; ++i)
            if (row[i].sizeable) {
                row[i].length += given;
                return -given;
            }
        // Nobody after the splitter takes it: the room stays free.
        return -given;
    }
    if (d > 0) {
        int want = d, given = 0;
        for (int i = split; i < n && want > 0; ++i) {
            if (!row[i].sizeable) continue;
            const int take = std::min(want, std::max(0, row[i].length));
            row[i].length -= take;
            want -= take;
            given += take;
        }
        if (want > 0) given += std::min(want, std::max(0, freeAfter));
        for (int i = split - 1; i >= 0; --i)
            if (row[i].sizeable) {
                row[i].length += given;
                return given;
            }
        return given;
    }
    return 0;
}

int RowThicknessAfterDrag(const RowInfo& info, int d, bool grow)
{
    const int t = grow ? info.maxThickness + d : info.maxThickness - d;
    // A row 100 thick dragged down by 80 beside a toolbar of 33 stays at 33, not 20.
    return std::max(t, info.maxOtherThickness);
}

// Looks for the run of bands high enough for the window with the smallest offset; a tie stays with
// the band nearer the aligned top. In a single band of 400, a window 100 wide and 150 high goes to
// 0, 0; a second one of 100 by 100 then goes to 0, 150, below it. On failure the bands, x and y
// are unchanged.
bool PlaceInBands(std::vector<Band>& bands, int w, int h, int areaWidth, int& x, int& y)
{
    int best = -1, bestOffset = 0, bestY = 0;
    int top = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        int heights = 0, offset = 0;
        size_t k = i;
        for (; k < bands.size() && heights < h; ++k) {
            offset = std::max(offset, bands[k].used);
            heights += bands[k].height;
            if (best >= 0 && offset >= bestOffset) break; // cannot beat the best
        }
        if (heights >= h && (best < 0 || offset < bestOffset)) {
            best = static_cast<int>(i);
            bestOffset = offset;
            bestY = top;
        }
        top += bands[i].height;
    }
    if (best < 0 || bestOffset > areaWidth) return false;
    x = bestOffset;
    y = bestY;
    // The window's rows of space are now used up to its right edge: the
    // bands it covers give up h of their height to a band of its own.
    std::vector<Band> next(bands.begin(), bands.begin() + best);
    next.push_back({h, bestOffset + w});
    // Fully covered bands vanish and the last one keeps its uncovered part: a height of 100 over
    // bands of 60 and 80 leaves 40 of the second.
    int left = h;
    for (size_t k = static_cast<size_t>(best); k < bands.size(); ++k) {
        if (left >= bands[k].height && left > 0) {
            left -= bands[k].height;
            continue;
        }
        Band rest = bands[k];
        rest.height -= left;
        left = 0;
        if (rest.height > 0) next.push_back(rest);
    }
    bands.swap(next);
    return true;
}

} // namespace dockrow
