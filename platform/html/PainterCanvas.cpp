#include "platform/html/PainterCanvas.h"

#include <cmath>
#include <map>
#include <utility>

namespace vesk::html {

void PainterCanvas::DrawLine(POINT from, POINT to, COLORREF colour, bool dotted)
{
    if (from.x == to.x && from.y == to.y) return;
    lines_.push_back({from, to, colour, dotted});
}

namespace {

std::string Number(double v)
{
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

std::string PainterCanvas::Svg(int width, int height) const
{
    // One path per colour and kind. A line along a row or a column covers
    // the pixels from its start up to its end's neighbour, through their
    // middles, its dots on whole pixels; another runs between the middles
    // of its end pixels, one pixel short.
    std::map<std::pair<COLORREF, bool>, std::string> paths;
    for (const Line& l : lines_) {
        std::string& d = paths[{l.colour, l.dotted}];
        const int dx = l.to.x - l.from.x, dy = l.to.y - l.from.y;
        double x1 = l.from.x + 0.5, y1 = l.from.y + 0.5, x2 = l.to.x + 0.5, y2 = l.to.y + 0.5;
        if (dy == 0) {
            x1 = x2 = dx < 0 ? 1.0 : 0.0;
            x1 += l.from.x;
            x2 += l.to.x;
        } else if (dx == 0) {
            y1 = y2 = dy < 0 ? 1.0 : 0.0;
            y1 += l.from.y;
            y2 += l.to.y;
        } else {
            const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            x2 -= dx / length;
            y2 -= dy / length;
        }
        d += "M" + Number(x1) + " " + Number(y1) + "L" + Number(x2) + " " + Number(y2);
    }
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
                      std::to_string(height) + "' shape-rendering='crispEdges'>";
    for (const auto& [key, d] : paths) {
        const COLORREF c = key.first;
        svg += "<path d='" + d + "' fill='none' stroke-width='1' stroke='rgb(" + std::to_string(GetRValue(c)) + "," +
               std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)) + ")'" +
               (key.second ? " stroke-dasharray='1 1'" : "") + "/>";
    }
    return svg + "</svg>";
}

} // namespace vesk::html
