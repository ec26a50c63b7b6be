// Where the controls of the "MSJ Debugger" panel are in a picture of its
// window: placed from its two white boxes across the upper middle (the
// variables tree and the value box), whose places and sizes in dialog units
// the panel's template gives. Shared by the program checks and the
// benchmarks, which read the panel's pixels from outside the program.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

struct MSJDebugPanelLayout {
    int treeLeft = -1, treeTop = -1;
    double sx = 0, sy = 0; // pixels per dialog unit

    bool Found() const { return treeLeft >= 0 && sx > 0 && sy > 0; }
    // The pixel of a point given in dialog units.
    std::pair<int, int> At(double x, double y) const
    {
        return {treeLeft + static_cast<int>((x - 7) * sx), treeTop + static_cast<int>((y - 51) * sy)};
    }
    // The middle of a row of the tree (rows are the font's height and 3 more).
    std::pair<int, int> Row(int row) const
    {
        const double height = 8 * sy + 3;
        return {treeLeft + 30, treeTop + 2 + static_cast<int>(height * (row + 0.5))};
    }

    // Found in a picture of the panel's window; not Found() in one of a
    // window not painted yet. `Picture` has Width(), Height() and At(x, y),
    // a colour with r, g, b and ==.
    template <class Picture>
    static MSJDebugPanelLayout In(const Picture& shot)
    {
        MSJDebugPanelLayout layout;
        if (shot.Width() < 100 || shot.Height() < 100) return layout;
        using Colour = std::decay_t<decltype(shot.At(0, 0))>;
        const auto same = [](const Colour& a, const Colour& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        const Colour white{255, 255, 255};
        // The dialog's face, from the margin left of the controls: white may
        // cover more of a panel whose boxes and lists are mostly empty.
        std::map<std::uint32_t, int> counts;
        for (int y = shot.Height() / 4; y < shot.Height() * 3 / 4; ++y)
            for (int x = 2; x < 2 + std::max(1, shot.Width() / 80); ++x) {
                const Colour c = shot.At(x, y);
                ++counts[(std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b];
            }
        const auto commonest = std::max_element(counts.begin(), counts.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        const Colour face{std::uint8_t(commonest->first >> 16), std::uint8_t(commonest->first >> 8),
                          std::uint8_t(commonest->first)};
        struct Box {
            int left, top, right, bottom;
        };
        std::vector<Box> boxes;
        const int y = shot.Height() * 2 / 5;
        for (int x = 0; x < shot.Width(); ++x) {
            if (!same(shot.At(x, y), white)) continue;
            int end = x;
            while (end + 1 < shot.Width() && same(shot.At(end + 1, y), white)) ++end;
            if (end - x + 1 >= 60) {
                Box box{x, y, end, y};
                const int column = end - 3;
                while (box.top > 0 && !same(shot.At(column, box.top - 1), face)) --box.top;
                while (box.bottom + 1 < shot.Height() && !same(shot.At(column, box.bottom + 1), face)) ++box.bottom;
                while (box.left > 0 && !same(shot.At(box.left - 1, y), face)) --box.left;
                if (boxes.empty() || box.left > boxes.back().right) boxes.push_back(box);
            }
            x = end;
        }
        if (boxes.size() < 2) return layout;
        const double sx = (boxes[1].left - boxes[0].left) / 130.0;
        const double sy = (boxes[0].bottom + 1 - boxes[0].top) / 129.0;
        // A window shown but not yet painted shows what lies beneath it: only
        // boxes of the panel's own proportions (the tree 120 units wide, the
        // value box 64 high) place its controls.
        const auto near = [](double a, double b) { return std::abs(a - b) <= 0.1 * b; };
        if (!near((boxes[0].right + 1 - boxes[0].left) / 120.0, sx) ||
            !near((boxes[1].bottom + 1 - boxes[1].top) / 64.0, sy))
            return layout;
        layout.treeLeft = boxes[0].left;
        layout.treeTop = boxes[0].top;
        layout.sx = sx;
        layout.sy = sy;
        return layout;
    }
};
