/*
 * Draws the main toolbar's button pictures in code and returns them as one 32-bit bitmap strip, a
 * 16 by 15 cell for each non-zero command id in the order given. The pixels live in one vector
 * that starts in the background grey. For each cell a Canvas maps local coordinates into the
 * strip, and Draw picks the shapes by command id. Shapes are painted over one another and all of
 * them end in Dot, which clips to the cell, so the order of calls inside a picture matters.
 */
#include "mainframe/MainToolbarImages.h"

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

// Cells start in this colour, and pictures paint with it again to rub out parts of a shape already
// drawn.
constexpr COLORREF kClear = RGB(192, 192, 192);
// Outlines are a soft black: pure black is the editors' selection and text.
constexpr COLORREF kBlack = RGB(40, 40, 40);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 160);
constexpr COLORREF kSky = RGB(80, 140, 230);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 140, 0);
constexpr COLORREF kYellow = RGB(240, 210, 60);
constexpr COLORREF kBrown = RGB(128, 96, 0);

// Pixels of one picture inside a strip, in strip coordinates offset by the
// picture's left edge.
class Canvas {
public:
    Canvas(std::vector<uint32_t>& pixels, int stride, int left) : m_pixels(pixels), m_stride(stride), m_left(left) {}

    // Clipping happens before the cell's offset is added, so an oversized shape cannot spill into
    // the neighbouring picture. In a strip of three, 48 pixels wide, Dot(2, 1) in the second cell
    // writes index 48 + 16 + 2 = 66. COLORREF keeps red in its low byte while the bitmap wants it
    // above green and blue, hence the reordering: kSky becomes 0xFF508CE6.
    void Dot(int x, int y, COLORREF c)
    {
        if (x < 0 || y < 0 || x >= kImageWidth || y >= kImageHeight) return;
        m_pixels[static_cast<size_t>(y * m_stride + m_left + x)] =
            0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // Both corners are included: Fill(8, 11, 9, 13) paints two columns by three rows. Reversed
    // corners paint nothing.
    void Fill(int x0, int y0, int x1, int y1, COLORREF c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, COLORREF c)
    {
        Line(x0, y0, x1, y0, c);
        Line(x0, y1, x1, y1, c);
        Line(x0, y0, x0, y1, c);
        Line(x1, y0, x1, y1, c);
    }
    // A framed box filled with `inside`.
    void Box(int x0, int y0, int x1, int y1, COLORREF edge, COLORREF inside)
    {
        // The inside goes first because it covers the border pixels too; the frame then paints
        // over them.
        Fill(x0, y0, x1, y1, inside);
        Frame(x0, y0, x1, y1, edge);
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c)
    {
        // Bresenham's integer line, with dy kept negative so one error term serves both axes. From
        // (10, 0) to (14, 2), dx is 4, dy is -2 and err starts at 2, which gives (10, 0), (11, 1),
        // (12, 1), (13, 2), (14, 2).
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Dot(x0, y0, c);
            // Tested after the dot, so the end point is drawn and a line of zero length still
            // leaves one pixel.
            if (x0 == x1 && y0 == y1) break;
            // Both tests must see the error as it was before this step, so it is saved before
            // either branch changes it.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void Disc(int cx, int cy, int r, COLORREF c)
    {
        // The extra r / 2 rounds the outline: for radius 3 the limit is 9 + 1 = 10, which lets in
        // the offset (3, 1).
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r / 2) Dot(x, y, c);
    }
    void Ring(int cx, int cy, int r, COLORREF c)
    {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // The inner limit equals the outer limit of a disc one smaller. Radius 4 covers
                // squared distances 10 to 18 and a disc of radius 3 ends at 10, so the two join
                // without a gap.
                if (d <= r * r + r / 2 && d >= (r - 1) * (r - 1) + (r - 1) / 2) Dot(x, y, c);
            }
    }
    // A filled triangle.
    void Triangle(POINT a, POINT b, POINT c, COLORREF color)
    {
        // The cross product's sign tells on which side of the edge p to q a point lies. Three
        // results of one sign, or zero, mean inside or on an edge. Accepting both signs lets
        // callers list the corners in either direction.
        auto side = [](POINT p, POINT q, int x, int y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x) {
                const int s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) Dot(x, y, color);
            }
    }

    // Pieces that several pictures share.
    void Page(int x0, int y0, int x1, int y1)
    {
        Box(x0, y0, x1, y1, kBlack, kWhite);
        // The folded corner.
        Fill(x1 - 2, y0, x1, y0 + 2, kClear);
        // Drawn after the corner is cleared, since that also erased part of the outline. Page(3,
        // 0, 12, 14) clears columns 10 to 12 and rows 0 to 2, and the fold runs from (9, 0) to
        // (12, 3).
        Line(x1 - 3, y0, x1, y0 + 3, kBlack);
        Line(x1 - 3, y0, x1 - 3, y0 + 3, kBlack);
        Line(x1 - 3, y0 + 3, x1, y0 + 3, kBlack);
    }
    void Lines(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; y += 2) Line(x0, y, x1, y, kGrey);
    }
    void Folder(int x0, int y0, int x1, int y1)
    {
        // The body starts two rows down and the tab's bottom edge falls on the body's top edge, so
        // both share one brown row.
        Box(x0, y0 + 2, x1, y1, kBrown, kYellow);
        Box(x0, y0, x0 + 5, y0 + 2, kBrown, kYellow);
    }
    void Lens(int cx, int cy)
    {
        Disc(cx, cy, 3, kSky);
        Ring(cx, cy, 4, kBlack);
        // The handle reaches cx + 7, so Lens(9, 4) would end in column 16; Dot drops that pixel.
        Line(cx + 3, cy + 3, cx + 6, cy + 6, kBlack);
        Line(cx + 4, cy + 3, cx + 7, cy + 6, kBlack);
    }
    void ArrowRight(int x0, int y, int x1, COLORREF c)
    {
        // The shaft overlaps the head by two columns, leaving no gap, and the tip lands exactly on
        // x1.
        Fill(x0, y - 1, x1 - 3, y + 1, c);
        Triangle(POINT{x1 - 4, y - 4}, POINT{x1, y}, POINT{x1 - 4, y + 4}, c);
    }
    void ArrowLeft(int x0, int y, int x1, COLORREF c)
    {
        Fill(x0 + 3, y - 1, x1, y + 1, c);
        Triangle(POINT{x0 + 4, y - 4}, POINT{x0, y}, POINT{x0 + 4, y + 4}, c);
    }
    void Window(int x0, int y0, int x1, int y1)
    {
        Box(x0, y0, x1, y1, kBlack, kWhite);
        Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, kBlue);
    }

private:
    std::vector<uint32_t>& m_pixels;
    int m_stride;
    int m_left;
};

void Draw(Canvas& c, UINT id)
{
    switch (id) {
    case 57600: // new
        c.Page(3, 0, 12, 14);
        break;
    case 57601: // open
        c.Folder(0, 3, 13, 13);
        c.Line(10, 0, 14, 2, kBlack);
        c.Triangle(POINT{13, 0}, POINT{15, 3}, POINT{11, 3}, kBlack);
        break;
    case 57603: // save
        c.Box(1, 0, 14, 14, kBlack, kBlue);
        c.Box(3, 0, 12, 6, kBlack, kWhite);
        c.Fill(5, 10, 10, 14, kGrey);
        c.Fill(8, 11, 9, 13, kBlack);
        break;
    case 57607: // print
        c.Box(4, 0, 11, 7, kBlack, kWhite);
        c.Box(0, 6, 15, 12, kBlack, kGrey);
        c.Box(3, 11, 12, 14, kBlack, kWhite);
        c.Dot(13, 8, kGreen);
        break;
    case 57635: // cut
        c.Line(4, 0, 10, 9, kBlack);
        c.Line(11, 0, 5, 9, kBlack);
        c.Ring(4, 11, 3, kBlue);
        c.Ring(11, 11, 3, kBlue);
        break;
    case 57634: // copy
        c.Page(0, 0, 9, 10);
        c.Page(6, 4, 15, 14);
        c.Lines(8, 8, 13, 12);
        break;
    case 57637: // paste
        c.Box(1, 1, 11, 14, kBlack, kBrown);
        c.Box(4, 0, 8, 2, kBlack, kGrey);
        c.Page(6, 5, 15, 14);
        break;
    case 57643: // undo
        // An arc is made by drawing a ring and wiping its lower part. The second, smaller ring
        // thickens it, and the arrowhead comes last because the wipes would erase it.
        c.Ring(8, 9, 5, kBlue);
        c.Fill(3, 9, 13, 14, kClear);
        c.Ring(8, 9, 4, kBlue);
        c.Fill(3, 10, 13, 14, kClear);
        c.Triangle(POINT{0, 9}, POINT{6, 9}, POINT{3, 13}, kBlue);
        break;
    case 57644: // redo
        c.Ring(7, 9, 5, kBlue);
        c.Fill(2, 9, 12, 14, kClear);
        c.Ring(7, 9, 4, kBlue);
        c.Fill(2, 10, 12, 14, kClear);
        c.Triangle(POINT{15, 9}, POINT{9, 9}, POINT{12, 13}, kBlue);
        break;
    case 40062: // find in files
        c.Folder(0, 5, 11, 14);
        c.Lens(9, 4);
        break;
    case 40066: // find next
        c.Lens(4, 4);
        c.ArrowRight(7, 12, 15, kGreen);
        break;
    case 40067: // find previous
        c.Lens(4, 4);
        c.ArrowLeft(0, 12, 8, kGreen);
        break;
    case 57636: // find
        c.Lens(6, 5);
        break;
    case 40180: // editor help
        c.Disc(7, 7, 7, kBlue);
        c.Line(5, 4, 6, 3, kWhite);
        c.Line(6, 3, 9, 3, kWhite);
        c.Line(9, 3, 10, 5, kWhite);
        c.Line(10, 5, 8, 7, kWhite);
        c.Line(8, 7, 8, 8, kWhite);
        c.Dot(8, 11, kWhite);
        break;
    case 40311: // browser back
        c.ArrowLeft(1, 7, 14, kGreen);
        break;
    case 40312: // browser next
        c.ArrowRight(1, 7, 14, kGreen);
        break;
    case 32910: // compile
        c.Page(0, 0, 9, 14);
        c.Lines(2, 5, 7, 12);
        c.Fill(9, 2, 15, 5, kGrey);
        c.Line(12, 5, 12, 14, kBrown);
        c.Line(13, 5, 13, 14, kBrown);
        break;
    case 32915: // run
        c.Triangle(POINT{3, 1}, POINT{13, 7}, POINT{3, 13}, kGreen);
        break;
    case 40010: // run applet viewer
        c.Window(0, 0, 15, 14);
        c.Triangle(POINT{5, 5}, POINT{11, 9}, POINT{5, 13}, kGreen);
        break;
    case 40091: // run browser
        c.Disc(7, 7, 6, kSky);
        c.Ring(7, 7, 7, kBlue);
        c.Line(0, 7, 14, 7, kBlue);
        c.Line(7, 0, 7, 14, kBlue);
        c.Ring(7, 7, 3, kBlue);
        break;
    case 32916: // debug
        c.Disc(7, 8, 4, kBlack);
        c.Disc(7, 3, 2, kBlack);
        for (int y : {5, 8, 11}) {
            c.Line(1, y - 1, 3, y, kBlack);
            c.Line(11, y, 14, y - 1, kBlack);
        }
        c.Dot(6, 8, kRed);
        c.Dot(8, 8, kRed);
        break;
    case 40166: // stop
        c.Box(2, 1, 13, 12, kBlack, kRed);
        break;
    case 40254: // breakpoint
        c.Disc(7, 7, 5, kRed);
        c.Ring(7, 7, 6, kBlack);
        break;
    case 40194: // workspace panel
        c.Window(0, 0, 15, 14);
        c.Fill(1, 3, 5, 13, kSky);
        c.Line(6, 3, 6, 13, kBlack);
        break;
    case 40195: // output panel
        c.Window(0, 0, 15, 14);
        c.Fill(1, 9, 14, 13, kSky);
        c.Line(1, 8, 14, 8, kBlack);
        break;
    case 40221: // clear output
        c.Page(0, 0, 10, 14);
        c.Line(7, 6, 15, 14, kRed);
        c.Line(8, 6, 15, 13, kRed);
        c.Line(15, 6, 7, 14, kRed);
        c.Line(14, 6, 7, 13, kRed);
        break;
    case 40392: // full screen
        c.Frame(0, 0, 15, 14, kBlack);
        c.Frame(1, 1, 14, 13, kBlue);
        c.Triangle(POINT{2, 2}, POINT{6, 2}, POINT{2, 6}, kBlack);
        c.Triangle(POINT{13, 12}, POINT{9, 12}, POINT{13, 8}, kBlack);
        break;
    case 40430: // zoom in
        c.Lens(6, 5);
        c.Line(4, 5, 8, 5, kBlack);
        c.Line(6, 3, 6, 7, kBlack);
        break;
    case 40431: // zoom out
        c.Lens(6, 5);
        c.Line(4, 5, 8, 5, kBlack);
        break;
    default: // a command without a picture of its own
        // An id with no case still gets a visible box instead of an empty cell.
        c.Box(3, 3, 12, 11, kBlack, kGrey);
        break;
    }
}

HBITMAP MakeBitmap(int width, int height, std::vector<uint32_t>& pixels)
{
    // CreateBitmap copies the pixels, so the vector may go once this returns. The caller owns the
    // handle, which is null on failure.
    return ::CreateBitmap(width, height, 1, 32, pixels.data());
}

} // namespace

HBITMAP CreateMainToolbarImages(const UINT* ids, int count)
{
    std::vector<UINT> pictures;
    // Zeros take no cell: {57600, 0, 57601} gives two pictures, so a picture's index counts only
    // the non-zero ids before it. A null array counts as empty.
    for (int i = 0; ids && i < count; ++i)
        if (ids[i] != 0) pictures.push_back(ids[i]);
    // At least one cell is kept, so an empty list gives a blank 16 by 15 image instead of a
    // request for zero width.
    const int width = std::max<int>(1, static_cast<int>(pictures.size())) * kImageWidth;
    std::vector<uint32_t> pixels(static_cast<size_t>(width * kImageHeight),
                                 0xFF000000u | (GetRValue(kClear) << 16) | (GetGValue(kClear) << 8) | GetBValue(kClear));
    for (size_t i = 0; i < pictures.size(); ++i) {
        Canvas canvas(pixels, width, static_cast<int>(i) * kImageWidth);
        Draw(canvas, pictures[i]);
    }
    return MakeBitmap(width, kImageHeight, pixels);
}
