// The arithmetic of the rows of a sizeable dock bar, kept apart from the
// windows so that it can be reasoned about (and tested) on plain numbers.
//
// A row is a sequence of bars along the dock bar. Lengths run along the
// row, thicknesses across it. Sizeable bars share the row's length in
// proportion to their lengths; other bars (toolbars) keep theirs; two
// sizeable panels next to each other have an 8-pixel splitter between them.
#pragma once

#include <vector>

namespace dockrow {

constexpr int kSplitter = 8;      // thickness of a splitter band
constexpr int kCollapsed = 17;    // length left to the other bars of an expanded row

struct Bar {
    int length = 0;
    int thickness = 0;
    bool sizeable = false;        // shares the row's length
    bool toolbar = false;         // a sizeable toolbar: shares, but no splitters
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    bool Splits() const { return sizeable && !toolbar; }
};

struct RowInfo {
    int sizeableLength = 0;       // total length of the sizeable bars
    int otherLength = 0;          // the other bars plus the splitters
    int maxThickness = 0;
    int maxOtherThickness = 0;    // largest thickness of the other bars
    int sizeableCount = 0;
    int barCount = 0;
    int total = 0;                // sizeableLength + otherLength
    int maxMinTrackHeight = 0;
    int maxMinTrackWidth = 0;
};

// The bars of one row, visible ones only.
RowInfo ComputeRowInfo(const std::vector<Bar>& row);

// Shares newLength among the sizeable bars of the row: the other bars and
// the splitters come off first; each sizeable bar gets its length times the
// rest divided by the sizeable total (a negative share is raised by 1); with
// a sizeable total of 0 a bar gets what is left. Every sizeable bar takes the
// row's largest thickness. Returns false (nothing changed) when the row has
// no sizeable bar.
bool DistributeRow(std::vector<Bar>& row, int newLength);

// The length a sizeable bar dropped into a row keeps, given the row's other
// bars (`others`, splitters included): what it asks for, but never more than
// an equal share of the row with the other panels, so that none of them is
// squeezed to nothing. A row without other panels gives it what it asks.
int DroppedBarLength(const RowInfo& others, int wanted);

// Every sizeable bar gets an equal part of room (the last one the rest);
// thicknesses become the row's largest.
void EqualizeRow(std::vector<Bar>& row, int layoutLength);

// One entry of a dock bar's list for the signature: a row end, or a bar.
struct Entry {
    bool rowEnd = false;
    bool visible = false;
    bool splits = false;          // a sizeable bar that is not a toolbar
};
// A number that changes when the visible composition of the rows changes.
int RowSignature(const std::vector<Entry>& list);

// Expanding bar `index` of a row over it: every other sizeable bar keeps
// kCollapsed and gives the rest to it. Returns the lengths.
std::vector<int> ExpandLengths(const std::vector<Bar>& row, int index);

// A bar splitter between bars [0, split) and [split, n) dragged by d
// pixels (negative: towards the start). `freeAfter` is the room left after
// the last bar, which counts as given when the splitter moves on. The
// lengths are changed in place; returns the distance actually applied.
int DragBarSplitter(std::vector<Bar>& row, int split, int d, int freeAfter);

// How far a bar splitter may move back (before) and on (after): 0 each when
// the two sides hold fewer than two sizeable bars together.
struct SplitterReach {
    int before = 0;
    int after = 0;
};
SplitterReach BarSplitterReach(const std::vector<Bar>& row, int split, int freeAfter);

// The thickness a row gets when its splitter moved by d (grow true: a top or
// left dock bar, where moving on makes the row thicker); never below the
// thickness of the row's other bars.
int RowThicknessAfterDrag(const RowInfo& info, int d, bool grow);

// A band of free space for the arrangement of floating windows.
struct Band {
    int height = 0;
    int used = 0;
};
// Where a window of w by h goes in the bands (x offset from the aligned
// edge, y offset from the aligned top); false when it finds no room within
// `areaWidth`. On success a band for the window is appended.
bool PlaceInBands(std::vector<Band>& bands, int w, int h, int areaWidth, int& x, int& y);

} // namespace dockrow
