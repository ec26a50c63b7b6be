// What a painter of an element behaviour draws in the element's box: lines
// in the box's own coordinates (from the box's left and top), each solid or
// dotted (one pixel on, one off) in a colour. The page shows the drawing as
// a picture of the box's size; a line ends before its end point, as a
// line drawn with a pen does.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <vector>

namespace vesk::html {

class PainterCanvas {
public:
    struct Line {
        POINT from{}, to{};
        COLORREF colour = 0;
        bool dotted = false;
    };

    void DrawLine(POINT from, POINT to, COLORREF colour, bool dotted);
    const std::vector<Line>& Lines() const { return lines_; }

    // The drawing as an SVG picture of the given size, whole pixels lit.
    std::string Svg(int width, int height) const;

private:
    std::vector<Line> lines_;
};

} // namespace vesk::html
