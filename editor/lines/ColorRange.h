// One node of a line's colour-range or background-range list: a run of
// characters painted with one colour element.
#pragma once

class CSyntaxColorItem;

// Pointers first: every line holds at least one node, so padding counts.
struct ColorRange {
    CSyntaxColorItem* pColor;
    ColorRange* pNext;
    int nLength;
    // Background nodes only: the width, in tab stops, of an uncovered
    // indentation before a node of length -1.
    int nIndent;
};
