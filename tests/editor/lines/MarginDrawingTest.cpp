// The editor's margin: masked glyph transfers, the glyph and cursor images
// the program brings, and a strip of numbered rows with their glyphs.
#include "tests/editor/lines/LineDrawingFixture.h"

#include "editor/lines/MarginDrawing.h"
#include "editor/lines/MarginGlyphs.h"

#include <string>

namespace {

constexpr char16_t kImages[] = u"" VESK_SOURCE_DIR "/res/Images";

HBITMAP Solid32(int w, int h, COLORREF (*paint)(int x, int y))
{
    BITMAPINFO bi {};
    bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = paint(x, y);
            bits[y * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return bitmap;
}

bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; }

class MarginDrawingTest : public LineDrawingFixture {
protected:
    MarginDrawingTest() { EXPECT_TRUE(LoadMarginGlyphs(kImages)); }
    ~MarginDrawingTest() override { FreeMarginGlyphs(); }
};

TEST_F(MarginDrawingTest, MaskedBitmapLeavesTheBackgroundWhereTheMaskIsBlack)
{
    const COLORREF blue = RGB(0, 0, 200);
    // The image is red inside a 4x4 square and green around it; the mask
    // shows only the square.
    HBITMAP image = Solid32(8, 8, [](int x, int y) {
        return x >= 2 && x < 6 && y >= 2 && y < 6 ? RGB(255, 0, 0) : RGB(0, 255, 0);
    });
    HBITMAP colourMask = Solid32(8, 8, [](int x, int y) {
        return x >= 2 && x < 6 && y >= 2 && y < 6 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    });
    // The same mask as a monochrome bitmap (rows of 16 bits).
    WORD rows[8] = {};
    for (int y = 2; y < 6; ++y) rows[y] = 0x3C; // bits 2-5 of the first byte
    HBITMAP monoMask = CreateBitmap(8, 8, 1, 1, rows);
    for (HBITMAP mask : {colourMask, monoMask}) {
        canvas.Clear(blue);
        SetTextColor(canvas.dc, RGB(9, 9, 9));
        SetBkColor(canvas.dc, RGB(8, 8, 8));
        DrawMaskedBitmap(8, canvas.dc, image, mask, 10, 20, 8);
        EXPECT_EQ(canvas.CountColor(RECT {12, 22, 16, 26}, RGB(255, 0, 0)), 16);
        EXPECT_EQ(canvas.CountColor(RECT {0, 0, canvas.width, canvas.height}, blue), canvas.width * canvas.height - 16);
        EXPECT_EQ(GetTextColor(canvas.dc), RGB(9, 9, 9));
        EXPECT_EQ(GetBkColor(canvas.dc), RGB(8, 8, 8));
    }
    // Without a mask nothing is drawn.
    canvas.Clear(blue);
    DrawMaskedBitmap(8, canvas.dc, image, nullptr, 10, 20, 8);
    EXPECT_EQ(canvas.CountColor(RECT {0, 0, canvas.width, canvas.height}, blue), canvas.width * canvas.height);
    DeleteObject(image);
    DeleteObject(colourMask);
    DeleteObject(monoMask);
}

TEST_F(MarginDrawingTest, ProgramImagesLoadAtTheirSizes)
{
    struct Glyph {
        int slot;
        int size;
    };
    for (const Glyph g : {Glyph {0, 10}, Glyph {2, 9}, Glyph {4, 10}, Glyph {kGlyphFoldExpanded, 9},
                          Glyph {kGlyphFoldFolded, 9}}) {
        SCOPED_TRACE(g.slot);
        for (int slot : {g.slot, g.slot + 1}) {
            BITMAP bm {};
            ASSERT_TRUE(GetObject(MarginGlyph(slot), sizeof(bm), &bm));
            EXPECT_EQ(bm.bmWidth, g.size);
            EXPECT_EQ(bm.bmHeight, g.size);
        }
    }
    EXPECT_EQ(MarginGlyphX(), 13);
    EXPECT_EQ(MarginGlyph(kMarginGlyphCount), nullptr);
    for (int id : {IDC_MARGIN, IDC_PAN_DOWN, IDC_PAN_ORIGIN, IDC_PAN_LEFT, IDC_PAN_RIGHT, IDC_PAN_UP}) {
        SCOPED_TRACE(id);
        HCURSOR cursor = LoadCursorFromFile(EditorImagePath(id, kImages));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_EQ(info.fIcon, FALSE);
        // The margin arrow points at its tip; the panning cursors at their middle.
        EXPECT_EQ(info.xHotspot, id == IDC_MARGIN ? 20u : 16u);
        EXPECT_EQ(info.yHotspot, id == IDC_MARGIN ? 1u : 16u);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
    EXPECT_TRUE(EditorImagePath(4242, kImages).IsEmpty());
    // Missing files leave the glyphs out.
    EXPECT_FALSE(LoadMarginGlyphs(u"/nonexistent"));
    EXPECT_EQ(MarginGlyph(0), nullptr);
    EXPECT_EQ(MarginGlyphX(), 13);
}

TEST_F(MarginDrawingTest, NumberColumnWidensWithTheDigitsOfTheLastLine)
{
    // Last line numbers are 0-based: 99 lines end at number 98.
    const std::pair<int, int> cases[] = {{0, 3}, {9, 3}, {98, 3}, {99, 4}, {998, 4}, {999, 5}, {99999, 7}};
    for (auto [last, width] : cases) EXPECT_EQ(MarginNumberWidth(last), width) << last;
}

// A forty-row view of a ten-line document: rows past the end continue the
// numbering (1 to 41), glyphs only on the lines.
TEST_F(MarginDrawingTest, FortyRowStripNumbersAndGlyphs)
{
    const int rows = 40;
    const int cw = view.charWidth;
    const int lh = lineHeight;
    const int digits = MarginNumberWidth(9);
    const int leftMargin = 22 + digits * cw;
    gditest::Canvas strip(leftMargin + 40, 2 + lh * (rows + 1));
    HGDIOBJ old = SelectObject(strip.dc, font);
    SetBkMode(strip.dc, TRANSPARENT);
    const COLORREF marginColor = FindSyntaxColor(u"background margin")->m_color;
    const COLORREF numbers = RGB(0, 0, 160);
    const COLORREF bookmark = FindSyntaxColor(u"background bookmark")->m_color;

    std::vector<CLineData*> doc;
    for (int i = 0; i < 10; ++i) doc.push_back(Line(u"line", i));
    // Line 1 holds two children (folded), line 4 one (shown).
    doc[1]->AppendChild(doc[2]);
    doc[1]->AppendChild(doc[3]);
    doc[1]->m_nChildrenVisible = 0;
    doc[4]->AppendChild(doc[5]);
    doc[4]->m_nChildrenVisible = 1;
    Mark(doc[0], u"bp", -1, CBookmark::kBreakpoint);
    Mark(doc[3], u"off", -1, CBookmark::kDisabledBreakpoint);
    Mark(doc[6], u"here", -1, CBookmark::kExecutionLine);
    Mark(doc[7], u"mark", -1, CBookmark::kOrdinary);
    Mark(doc[8], u"anchor", -1, CBookmark::kHiddenAnchor);
    Mark(doc[9], u"block", 2, CBookmark::kBlockStart);

    strip.Clear(RGB(0, 0, 0));
    {
        const RECT margin {0, 0, leftMargin, strip.height};
        HBRUSH brush = CreateSolidBrush(marginColor);
        FillRect(strip.dc, &margin, brush);
        DeleteObject(brush);
    }
    SetTextColor(strip.dc, numbers);
    for (int row = 0; row <= rows; ++row) DrawMarginLineNumber(strip.dc, row, 2 + row * lh, leftMargin, cw);
    for (int row = 0; row < 10; ++row) DrawLineMargin(strip.dc, doc[row], 2 + row * lh + (lh - 9) / 2 + 1, lh);
    strip.SavePng("MarginStrip.png");

    auto rowBox = [&](int row, int left, int right) { return RECT {left, 2 + row * lh, right, 2 + (row + 1) * lh}; };
    for (int row = 0; row <= rows; ++row) {
        SCOPED_TRACE(row);
        // The number's colon ends one character left of the text.
        const RECT ink = strip.Ink(marginColor, rowBox(row, 22, leftMargin));
        EXPECT_GT(ink.right, leftMargin - 2 * cw);
        EXPECT_LE(ink.right, leftMargin - cw);
        const int length = static_cast<int>(std::to_string(row + 1).size()) + 1;
        EXPECT_GE(ink.left, leftMargin - cw - length * cw);
    }
    auto red = [&](int row) { return strip.Count(rowBox(row, 13, 24), Reddish); };
    auto yellow = [&](int row) {
        return strip.Count(rowBox(row, 13, 24), [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 180 && GetBValue(c) < 80; });
    };
    auto fold = [&](int row) { return strip.CountColor(rowBox(row, 2, 11), RGB(255, 255, 255)); };
    auto bar = [&](int row) { return strip.CountColor(rowBox(row, 0, 4), bookmark); };
    EXPECT_GT(red(0), 40);            // the disc
    EXPECT_GT(red(3), 10);            // the ring
    EXPECT_LT(red(3), red(0));
    EXPECT_GT(yellow(6), 15);         // the arrow
    EXPECT_GT(fold(1), 0);            // folded: plus
    EXPECT_GT(fold(4), 0);            // expanded: minus
    EXPECT_GT(bar(7), 0);
    for (int row : {2, 5, 8, 9}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(red(row) + yellow(row) + fold(row) + bar(row), 0);
    }
    // The plus has a vertical stroke the minus lacks.
    const int foldTop1 = 2 + lh + (lh - 9) / 2 + 1;
    const int foldTop4 = 2 + 4 * lh + (lh - 9) / 2 + 1;
    EXPECT_EQ(strip.At(2 + 4, foldTop1 + 2), RGB(0, 0, 0));
    EXPECT_EQ(strip.At(2 + 4, foldTop4 + 2), RGB(255, 255, 255));
    for (int row = 10; row < rows; ++row) EXPECT_EQ(red(row) + yellow(row) + fold(row) + bar(row), 0);

    // Code folding off: no fold boxes.
    const int savedFolding = g_bCodeFolding;
    g_bCodeFolding = 0;
    strip.Clear(marginColor);
    DrawLineMargin(strip.dc, doc[1], foldTop1, lh);
    g_bCodeFolding = savedFolding;
    EXPECT_EQ(fold(1), 0);
    SelectObject(strip.dc, old);
}

} // namespace

namespace {

// The box a printed page gets: the glyph's size scaled, a minus, and for a
// folded line a plus.
TEST_F(MarginDrawingTest, FoldBoxesScaleWithThePrintedPage)
{
    HBITMAP glyph = Solid32(9, 9, [](int, int) { return RGB(255, 255, 255); });
    auto black = [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; };
    struct Case {
        int scaleX, scaleY;
        bool plus;
    };
    for (const Case& c : {Case {100, 100, false}, Case {300, 200, false}, Case {300, 200, true}, Case {500, 500, true}}) {
        SCOPED_TRACE(testing::Message() << c.scaleX << "% x " << c.scaleY << "%" << (c.plus ? " plus" : " minus"));
        canvas.Clear(kWhite);
        const int x = 20, y = 10;
        const int w = c.scaleX * 9 / 100, h = c.scaleY * 9 / 100;
        const int answer = c.plus ? DrawFoldPlusBox(c.scaleX, canvas.dc, x, y, c.scaleY, glyph)
                                  : DrawFoldMinusBox(c.scaleX, canvas.dc, x, y, c.scaleY, glyph);
        EXPECT_EQ(answer, w);
        // The ink's bounds are the scaled box (give or take the pen's width).
        int left = canvas.width, top = canvas.height, right = -1, bottom = -1;
        for (int py = 0; py < canvas.height; ++py)
            for (int px = 0; px < canvas.width; ++px)
                if (black(canvas.At(px, py))) {
                    left = std::min(left, px), right = std::max(right, px);
                    top = std::min(top, py), bottom = std::max(bottom, py);
                }
        EXPECT_NEAR(left, x, 1);
        EXPECT_NEAR(top, y, 1);
        EXPECT_NEAR(right - left + 1, w, 2);
        EXPECT_NEAR(bottom - top + 1, h, 2);
        const int cx = x + w / 2, cy = y + h / 2;
        // The minus runs through the centre; the plus's upright only in a plus.
        EXPECT_TRUE(black(canvas.At(cx - w / 4 + 1, cy)) || black(canvas.At(cx - w / 4 + 1, cy - 1)));
        EXPECT_EQ(black(canvas.At(cx, cy - h / 4 + 1)) || black(canvas.At(cx - 1, cy - h / 4 + 1)), c.plus);
    }
    // A glyph without a size draws nothing.
    canvas.Clear(kWhite);
    EXPECT_EQ(DrawFoldPlusBox(300, canvas.dc, 20, 10, 300, nullptr), 0);
    EXPECT_EQ(canvas.Count(RECT {0, 0, canvas.width, canvas.height}, [](COLORREF c) { return c != RGB(255, 255, 255); }), 0);
    DeleteObject(glyph);
}

} // namespace
