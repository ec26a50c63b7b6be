// Drawing a line into a headless DC: tabs, the limits of long lines,
// white-space marks, colours, selected ranges, line ends and backgrounds.
#include "tests/editor/lines/LineDrawingFixture.h"

#include "editor/lines/LineDrawing.h"
#include "platform/gdi/SurfaceDC.h"

#include <string>

namespace {

using LineDrawingTest = LineDrawingFixture;

bool IsInk(COLORREF c) { return c != RGB(255, 255, 255); }

// --- Tabs -------------------------------------------------------------------

TEST_F(LineDrawingTest, TabsExpandToTheSameStopsMeasuredAndDrawn)
{
    struct Case {
        int tabSize;
        std::u16string text;
        int columns; // display columns of the whole line
        int lastColumn; // where the last character is drawn
    };
    const Case cases[] = {
        {4, u"a\tb", 5, 4},         {8, u"a\tb", 9, 8},          {4, u"\t\tx", 9, 8},
        {8, u"\t\tx", 17, 16},      {4, u"abcde\tf", 9, 8},      {8, u"abcde\tf", 9, 8},
        {4, u"ab\tcd\tef", 10, 9},  {8, u"abcdefgh\tx", 17, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab size " << c.tabSize << ", column " << c.lastColumn);
        view.tabSize = c.tabSize;
        CLineData* line = Line(c.text);
        EXPECT_EQ(MeasureTabbedText(0, -1, &view, canvas.dc, line).cx, c.columns * view.charWidth);
        // Every part measures as the distance between where its ends are drawn.
        const int n = line->m_nLength;
        for (int from = 0; from <= n; ++from)
            for (int to = from; to <= n; ++to)
                EXPECT_EQ(MeasureTabbedText(from, to, &view, canvas.dc, line).cx,
                          MeasureTabbedText(0, to, &view, canvas.dc, line).cx -
                              MeasureTabbedText(0, from, &view, canvas.dc, line).cx)
                    << from << ".." << to;

        canvas.Clear(kWhite);
        const int end = line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
        EXPECT_EQ(end, ColumnX(c.columns));
        // The last character's ink lies in its own cell and nowhere after.
        EXPECT_GT(canvas.Count(Cell(c.lastColumn), IsInk), 0);
        EXPECT_EQ(canvas.Count(RECT {ColumnX(c.lastColumn + 1), 0, canvas.width, lineHeight}, IsInk), 0);

        // A piece drawn from the middle of the line keeps the line's stops.
        canvas.Clear(kWhite);
        const int tab = static_cast<int>(c.text.find(u'\t'));
        const int x = ColumnX(0) + MeasureTabbedText(0, tab, &view, canvas.dc, line).cx;
        EXPECT_EQ(line->DrawRange(&view, canvas.dc, x, 0, tab, n), end);
    }
}

TEST_F(LineDrawingTest, StopsStayOnColumnsWhenScrolledByLessThanATab)
{
    view.tabSize = 4;
    view.firstColumn = 3; // column 0 lies three characters left of the margin
    CLineData* line = Line(u"ab\tc\td");
    canvas.Clear(kWhite);
    EXPECT_EQ(line->DrawLine(&view, canvas.dc, ColumnX(0), 0), ColumnX(9));
    EXPECT_GT(canvas.Count(Cell(4), IsInk), 0);
    EXPECT_GT(canvas.Count(Cell(8), IsInk), 0);
    EXPECT_EQ(canvas.Count(RECT {ColumnX(5), 0, ColumnX(8), lineHeight}, IsInk), 0);
}

// --- Long lines -----------------------------------------------------------------

TEST_F(LineDrawingTest, DrawingStopsAtX28000AndMeasuringIsExact)
{
    const int cw = view.charWidth;
    struct Case {
        int length;
        bool tabs;
    };
    for (const Case c : {Case {5000, false}, Case {5000, true}, Case {200000, false}}) {
        SCOPED_TRACE(c.length);
        std::u16string text(c.length, u'w');
        if (c.tabs)
            for (int i = 7; i < c.length; i += 9) text[i] = u'\t';
        CLineData* line = Line(text);
        const SIZE measured = MeasureTabbedText(0, -1, &view, canvas.dc, line);
        EXPECT_EQ(measured.cy, lineHeight);
        if (!c.tabs) EXPECT_EQ(measured.cx, c.length * cw); // well past a 16-bit extent
        // The drawing ends in the chunk that crosses x 28000: at most 256
        // characters beyond it.
        const int end = line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
        EXPECT_GE(end, kDrawStopX);
        EXPECT_LE(end, kDrawStopX + kMaxDrawnPerCall * cw * (c.tabs ? view.tabSize : 1));
        const SIZE drawn = DrawTabbedTextWithMarks(&view, canvas.dc, line, ColumnX(0), 0, 0, c.length);
        EXPECT_EQ(ColumnX(0) + drawn.cx, end);
        // What was drawn sits where measuring puts it.
        const int last = 3 * kMaxDrawnPerCall;
        EXPECT_EQ(DrawTabbedTextWithMarks(&view, canvas.dc, line, ColumnX(0), 0, 0, last).cx,
                  MeasureTabbedText(0, last, &view, canvas.dc, line).cx);
    }
}

// --- White space -----------------------------------------------------------------

TEST_F(LineDrawingTest, WhiteSpaceMarksSitOnTheirCharacters)
{
    // a, tab to column 4, space, b, a control character, U+0109 (its low byte
    // is a tab's), then the line end at column 8.
    CLineData* line = Line(u"a\t b\x01\u0109");
    // Marks are small and smoothed: any clearly green pixel counts.
    auto marked = [&](RECT r) {
        return canvas.Count(r, [](COLORREF c) { return GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 60; }) > 0;
    };
    view.whiteSpace = true;
    canvas.Clear(kWhite);
    EXPECT_EQ(line->DrawLine(&view, canvas.dc, ColumnX(0), 0), ColumnX(8));
    EXPECT_FALSE(marked(Cell(0)));
    EXPECT_TRUE(marked(Cell(1, 3)));  // tab
    EXPECT_TRUE(marked(Cell(4)));     // space
    EXPECT_FALSE(marked(Cell(5)));    // b
    EXPECT_TRUE(marked(Cell(6)));     // control character
    EXPECT_FALSE(marked(Cell(7)));    // U+0109
    EXPECT_TRUE(marked(Cell(8)));     // line end
    canvas.SavePng("LineDrawingWhiteSpace.png");

    // Part of the line: no end mark unless the part reaches the end.
    canvas.Clear(kWhite);
    line->DrawRange(&view, canvas.dc, ColumnX(0), 0, 0, 4);
    EXPECT_EQ(CountColor(RECT {ColumnX(4), 0, canvas.width, lineHeight}, kMarkColor), 0);

    // An empty line shows its end mark at column 0; a zero code shows nothing.
    CLineData* empty = Line(u"");
    canvas.Clear(kWhite);
    EXPECT_EQ(empty->DrawLine(&view, canvas.dc, ColumnX(0), 0), ColumnX(0));
    EXPECT_TRUE(marked(Cell(0)));
    const WCHAR savedTab = g_tabWhiteSpaceCode;
    const WCHAR savedEnd = g_endOfLineWhiteSpaceCode;
    g_tabWhiteSpaceCode = 0;
    g_endOfLineWhiteSpaceCode = 0;
    canvas.Clear(kWhite);
    line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
    g_tabWhiteSpaceCode = savedTab;
    g_endOfLineWhiteSpaceCode = savedEnd;
    EXPECT_FALSE(marked(Cell(1, 3)));
    EXPECT_TRUE(marked(Cell(4)));
    EXPECT_FALSE(marked(Cell(8)));

    view.whiteSpace = false;
    canvas.Clear(kWhite);
    line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
    EXPECT_EQ(CountColor(RECT {0, 0, canvas.width, lineHeight}, kMarkColor), 0);
}

// --- Colours -------------------------------------------------------------------------

TEST_F(LineDrawingTest, EachRangeDrawsInItsColour)
{
    const COLORREF blue = RGB(0, 0, 230);
    const COLORREF red = RGB(230, 0, 0);
    CSyntaxColorItem keyword(u"draw keyword", u"draw keyword", blue, 1);
    CSyntaxColorItem text(u"draw text", u"draw text", red, 1);
    CLineData* line = Line(u"intabcxyzcom");
    SetRanges(line->ColorRangeHead(), {{&keyword, 3}, {&text, 3}, {&keyword, 3}, {comment, 3}});
    const COLORREF previous = SetTextColor(canvas.dc, RGB(1, 2, 3));
    auto dominant = [&](int column, int columns) {
        const RECT r = Cell(column, columns);
        if (CountColor(r, blue) > 0 && CountColor(r, red) == 0) return blue;
        if (CountColor(r, red) > 0 && CountColor(r, blue) == 0) return red;
        return RGB(1, 1, 1);
    };
    line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
    EXPECT_EQ(dominant(0, 3), blue);
    EXPECT_EQ(dominant(3, 3), red);
    EXPECT_EQ(dominant(6, 3), blue);
    EXPECT_GT(CountColor(Cell(9, 3), kMarkColor), 0);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 2, 3));

    // Comments and text on a coloured block de-emphasised.
    const COLORREF grey = FindSyntaxColor(u"de-emphasis")->m_color;
    CSyntaxColorItem script(u"draw script", u"draw script", RGB(200, 255, 255), 0x40000000);
    SetRanges(line->Extra().pBackgrounds, {{SyntaxBackgroundWindow(), 4}, {&script, 2}, {SyntaxBackgroundWindow(), 0}});
    view.deEmphasize = true;
    canvas.Clear(kWhite);
    line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
    EXPECT_EQ(dominant(0, 3), blue);
    EXPECT_GT(CountColor(Cell(3, 3), grey), 0);
    EXPECT_EQ(CountColor(Cell(3, 3), red), 0);
    EXPECT_GT(CountColor(Cell(9, 3), grey), 0);

    // Without syntax colouring everything is window text.
    g_bStyleOn = false;
    canvas.Clear(kWhite);
    line->DrawLine(&view, canvas.dc, ColumnX(0), 0);
    const COLORREF windowText = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(CountColor(Cell(0, 12), windowText), 0);
    EXPECT_EQ(CountColor(Cell(0, 12), blue) + CountColor(Cell(0, 12), red), 0);
    SetTextColor(canvas.dc, previous);
}

TEST_F(LineDrawingTest, StaleLinesAreRecolouredBeforeDrawing)
{
    CLineData* line = Line(u"abc", 7);
    view.document.highestColored = 10;
    line->DrawLine(&view, canvas.dc, 0, 0);
    EXPECT_TRUE(view.colored.empty());
    view.document.pending.push_back(7);
    line->DrawRange(&view, canvas.dc, 0, 0, 1, 2);
    ASSERT_EQ(view.colored.size(), 1u);
    EXPECT_EQ(view.colored[0], std::make_pair(line, 0));
    view.document.pending.clear();
    view.document.highestColored = 3;
    DrawSelectedRange(&view, canvas.dc, line, 0, 0, 0, 3, false);
    EXPECT_EQ(view.colored.size(), 2u);
}

// --- Selection and line end ---------------------------------------------------------------

TEST_F(LineDrawingTest, SelectedRangeIsFilledInTheSelectionColours)
{
    const COLORREF savedText = g_selectionTextColor;
    const COLORREF savedBack = g_selectionBackColor;
    g_selectionTextColor = RGB(255, 255, 0);
    g_selectionBackColor = RGB(0, 0, 128);
    CLineData* line = Line(u"abc\tdefg");
    struct Case {
        int from, to;
        bool lineEnd;
        int firstColumn, endColumn; // the filled cells
    };
    for (const Case c : {Case {1, 3, false, 1, 3}, Case {2, 5, false, 2, 5}, Case {5, 8, true, 5, 9},
                         Case {6, 99, true, 6, 9}, Case {8, 8, true, 8, 9}}) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        canvas.Clear(kWhite);
        const int x = ColumnX(0) + MeasureTabbedText(0, c.from, &view, canvas.dc, line).cx;
        const int end = DrawSelectedRange(&view, canvas.dc, line, x, 0, c.from, c.to, c.lineEnd);
        EXPECT_EQ(end, ColumnX(c.endColumn));
        const RECT filled = Cell(c.firstColumn, c.endColumn - c.firstColumn);
        const int area = (filled.right - filled.left) * lineHeight;
        // No gap in the fill; smoothed text edges mix the two colours.
        EXPECT_EQ(CountColor(filled, kWhite), 0);
        EXPECT_GT(CountColor(filled, g_selectionBackColor), area / 2);
        if (std::min(c.to, line->m_nLength) > c.from) EXPECT_GT(CountColor(filled, g_selectionTextColor), 0);
        EXPECT_EQ(canvas.Count(RECT {0, 0, filled.left, lineHeight}, IsInk), 0);
        EXPECT_EQ(canvas.Count(RECT {filled.right, 0, canvas.width, lineHeight}, IsInk), 0);
    }
    // The DC is left as it was.
    EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
    EXPECT_NE(GetTextColor(canvas.dc), g_selectionTextColor);
    g_selectionTextColor = savedText;
    g_selectionBackColor = savedBack;
}

TEST_F(LineDrawingTest, LineEndCellTakesTheRowsBackgroundAndMark)
{
    const COLORREF current = FindSyntaxColor(u"background current line")->m_color;
    CLineData* line = Line(u"abc");
    const int x = ColumnX(3);
    canvas.Clear(kWhite);
    EXPECT_EQ(DrawLineEnd(line, x, 0, &view, canvas.dc, true, nullptr), x + view.charWidth);
    EXPECT_EQ(CountColor(RECT {x, 0, x + view.charWidth + 1, lineHeight}, current), (view.charWidth + 1) * lineHeight);
    EXPECT_EQ(canvas.Count(RECT {x + view.charWidth + 1, 0, canvas.width, canvas.height}, IsInk), 0);
    EXPECT_EQ(canvas.Count(RECT {0, 0, x, canvas.height}, IsInk), 0);

    view.whiteSpace = true;
    canvas.Clear(kWhite);
    DrawLineEnd(line, x, 0, &view, canvas.dc, false, nullptr);
    EXPECT_GT(CountColor(Cell(3), kMarkColor), 0);
    EXPECT_EQ(CountColor(Cell(3), current), 0);
}

// --- Backgrounds ------------------------------------------------------------------------------

TEST_F(LineDrawingTest, BackgroundRangesPaintBehindTheirColumns)
{
    const COLORREF window = SyntaxBackgroundWindow()->m_color;
    const COLORREF scriptColor = RGB(200, 255, 255);
    const COLORREF serverColor = RGB(255, 200, 207);
    CSyntaxColorItem script(u"draw script", u"draw script", scriptColor, 0x40000000);
    CSyntaxColorItem server(u"draw server", u"draw server", serverColor, 0x1000000);
    CLineData* line = Line(u"ab\tcdefgh");
    const RECT row {0, 10, canvas.width, 10 + lineHeight};
    auto colorAt = [&](int x) { return canvas.At(x, 12); };
    auto paint = [&](std::vector<std::pair<CSyntaxColorItem*, int>> ranges, int indent = 0) {
        SetRanges(line->Extra().pBackgrounds, ranges);
        line->Backgrounds()->nIndent = indent;
        canvas.Clear(RGB(0, 0, 0));
        PaintLineBackground(row, line, canvas.dc, false, nullptr, &view);
    };
    // Window 2, script over the tab and "c" (columns 2-4), server to the edge.
    paint({{SyntaxBackgroundWindow(), 2}, {&script, 2}, {&server, 0}});
    EXPECT_EQ(colorAt(ColumnX(1)), window);
    EXPECT_EQ(colorAt(ColumnX(2)), scriptColor);
    EXPECT_EQ(colorAt(ColumnX(5) - 1), scriptColor);
    EXPECT_EQ(colorAt(ColumnX(5)), serverColor);
    EXPECT_EQ(colorAt(canvas.width - 1), serverColor);
    EXPECT_EQ(canvas.At(5, 9), RGB(0, 0, 0)); // only the row
    EXPECT_EQ(canvas.At(5, 10 + lineHeight), RGB(0, 0, 0));
    // Text past the ranges is on the window colour.
    paint({{&script, 3}});
    EXPECT_EQ(colorAt(ColumnX(4) - 1), scriptColor);
    EXPECT_EQ(colorAt(ColumnX(4)), window);
    // To the line end after an uncovered indentation of two tab stops.
    paint({{&script, -1}}, 2);
    EXPECT_EQ(colorAt(ColumnX(8) - 1), window);
    EXPECT_EQ(colorAt(ColumnX(8)), scriptColor);
    EXPECT_EQ(colorAt(canvas.width - 1), scriptColor);

    // The caret's row is all current line; a view without background colours
    // paints the window colour.
    const COLORREF current = FindSyntaxColor(u"background current line")->m_color;
    canvas.Clear(RGB(0, 0, 0));
    PaintLineBackground(row, line, canvas.dc, true, nullptr, &view);
    EXPECT_EQ(CountColor(row, current), (row.right - row.left) * lineHeight);
    view.suppressHighlight = true;
    canvas.Clear(RGB(0, 0, 0));
    PaintLineBackground(row, line, canvas.dc, true, nullptr, &view);
    EXPECT_EQ(colorAt(ColumnX(8)), scriptColor);
    view.backgrounds = false;
    canvas.Clear(RGB(0, 0, 0));
    PaintLineBackground(row, line, canvas.dc, false, nullptr, &view);
    EXPECT_EQ(CountColor(row, vesk::gdi::SysColor(COLOR_WINDOW)), (row.right - row.left) * lineHeight);
}

TEST_F(LineDrawingTest, MarkedBlockRunsAcrossRows)
{
    // Block start on line 5 column 3, block end on line 7 column 2.
    const COLORREF block = FindSyntaxColor(u"background block")->m_color;
    CLineData* five = Line(u"0123456789", 5);
    CLineData* six = Line(u"abcdef", 6);
    CLineData* seven = Line(u"xyz wvu", 7);
    CBookmark* start = Mark(five, u"start", 3, CBookmark::kBlockStart);
    Mark(seven, u"end", 2, CBookmark::kBlockEnd);
    Mark(six, u"plain", 1, CBookmark::kOrdinary);
    const RECT rows[] = {{0, 0, canvas.width, 20}, {0, 20, canvas.width, 40}, {0, 40, canvas.width, 60}};
    auto blockColumns = [&](int row) {
        std::pair<int, int> span {-1, -1};
        for (int x = 0; x < canvas.width; ++x) {
            if (canvas.At(x, rows[row].top + 5) != block) continue;
            if (span.first < 0) span.first = x;
            span.second = x + 1;
        }
        return span;
    };
    CBookmark* carried = nullptr;
    PaintLineBackground(rows[0], five, canvas.dc, false, &carried, &view);
    EXPECT_EQ(carried, start);
    PaintLineBackground(rows[1], six, canvas.dc, false, &carried, &view);
    EXPECT_EQ(carried, start);
    PaintLineBackground(rows[2], seven, canvas.dc, false, &carried, &view);
    EXPECT_EQ(carried, nullptr);
    const int pastText = view.charWidth + 1;
    EXPECT_EQ(blockColumns(0), std::make_pair(ColumnX(3), ColumnX(10) + pastText));
    EXPECT_EQ(blockColumns(1), std::make_pair(ColumnX(0), ColumnX(6) + pastText));
    EXPECT_EQ(blockColumns(2), std::make_pair(ColumnX(0), ColumnX(2)));
    canvas.SavePng("LineDrawingBlock.png");

    // The caret's row paints only the highlight, but the block stays open
    // for the rows after it.
    carried = nullptr;
    PaintLineBackground(rows[0], five, canvas.dc, true, &carried, &view);
    EXPECT_EQ(carried, start);
    EXPECT_EQ(blockColumns(0), std::make_pair(-1, -1));
}

} // namespace
