// Reading the marks in the margin of the editor in front from a picture of
// the main window: the execution arrow and the breakpoint disc.
#pragma once

#include "tests/program/ProgramHarness.h"

#include <algorithm>
#include <vector>

namespace progtest {

inline bool IsArrow(Rgb c) { return c.r > 200 && c.g > 180 && c.b < 80; }
inline bool IsDisc(Rgb c) { return c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80; }

// The marks drawn in the margin left of the editor's text, as the middle
// rows of the execution arrow and the breakpoint disc (-1: none), and the
// height of a line (from the margin's line numbers).
struct Margin {
    int arrow = -1, disc = -1, lineHeight = 0;
};

inline int Middle(const std::vector<int>& rows) { return rows.empty() ? -1 : (rows.front() + rows.back()) / 2; }

inline Margin ReadMargin(const Image& shot)
{
    Margin margin;
    const EditorPage page = FindEditorPage(shot);
    if (!page.Found()) return margin;
    // The lines of the files here lie in the page's top part.
    const int bottom = std::min(page.bottom, page.top + 400);
    // The margin: the columns left of the text whose rows mostly show the
    // margin's colour (the marks and numbers stand on it).
    const Rgb face = shot.MostCommon({page.left - 8, page.top, 6, bottom - page.top});
    int left = page.left - 2;
    while (left > 0 && left > page.left - 120) {
        int same = 0;
        for (int y = page.top; y <= bottom; ++y) same += shot.At(left - 1, y) == face;
        if (same * 4 < bottom - page.top) break;
        --left;
    }
    std::vector<int> arrowRows, discRows, inkStarts;
    bool inInk = false;
    for (int y = page.top; y <= bottom; ++y) {
        int arrow = 0, disc = 0;
        bool ink = false;
        for (int x = left; x < page.left - 2; ++x) {
            const Rgb c = shot.At(x, y);
            arrow += IsArrow(c);
            disc += IsDisc(c);
            ink = ink || c.Brightness() < 160;
        }
        if (arrow >= 2) arrowRows.push_back(y);
        if (disc >= 2) discRows.push_back(y);
        if (ink && !inInk) inkStarts.push_back(y);
        inInk = ink;
    }
    margin.arrow = Middle(arrowRows);
    margin.disc = Middle(discRows);
    std::vector<int> steps;
    for (size_t i = 1; i < inkStarts.size(); ++i) steps.push_back(inkStarts[i] - inkStarts[i - 1]);
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        margin.lineHeight = steps[steps.size() / 2];
    }
    return margin;
}

} // namespace progtest
