// Finding a tree table's rows in a picture of the program, for checks that
// click them.
#pragma once

#include "tests/program/ProgramHarness.h"

#include <vector>

namespace progtest {

// Where a tree table stands in a picture of the main window: its white
// rows area below the documents (the first one met going down at column
// `x`, the middle by default), and the middle of each row that shows text.
// A table in another background colour is found by that colour.
struct TableView {
    int left = -1, right = -1, top = -1, bottom = -1;
    std::vector<int> rows;
};

inline TableView FindTable(const Image& shot, int from, int x = -1, Rgb white = Rgb{255, 255, 255})
{
    TableView view;
    if (x < 0) x = shot.Width() / 2;
    // The first white stretch tall enough for rows: the light edge of a
    // sunken border above the panel is white too, but one line high.
    int y = from;
    do {
        while (y < shot.Height() && !(shot.At(x, y) == white)) ++y;
        view.top = y;
        while (y < shot.Height() && shot.At(x, y) == white) ++y;
        view.bottom = y;
    } while (y < shot.Height() && view.bottom - view.top < 20);
    if (view.bottom - view.top < 20) return view;
    // The white run's ends along a line that no text crosses: a long first
    // row can reach the middle, the last line of the area is below the rows.
    int left = x, right = x;
    for (const int probe : {view.top + 2, view.bottom - 2}) {
        if (!(shot.At(x, probe) == white)) continue;
        int l = x;
        while (l > 0 && shot.At(l - 1, probe) == white) --l;
        int r = x;
        while (r + 1 < shot.Width() && shot.At(r + 1, probe) == white) ++r;
        if (r - l > right - left) left = l, right = r;
    }
    view.left = left;
    view.right = right;
    int runStart = -1;
    for (int row = view.top; row <= view.bottom; ++row) {
        const bool ink = row < view.bottom && shot.DarkPixels(Rect{left + 4, row, (right - left) / 2, 1}) > 0;
        if (ink && runStart < 0) runStart = row;
        if (!ink && runStart >= 0) {
            if (row - runStart >= 4) view.rows.push_back((runStart + row) / 2);
            runStart = -1;
        }
    }
    return view;
}

} // namespace progtest
