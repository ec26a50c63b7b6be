// A line wrapped at a width, as printing draws it: how many characters fit
// (tabs included), the rows a long line takes, their colours, and the black
// and white form.
#include "tests/editor/lines/LineDrawingFixture.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/LineDrawing.h"

#include <string>

namespace {

using LineWrappingTest = LineDrawingFixture;

bool IsInk(COLORREF c) { return c != RGB(255, 255, 255); }
bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

TEST_F(LineWrappingTest, FitCharsCountsWhatFitsTheWidthWithTabsExpanded)
{
    struct Case {
        std::u16string text;
        int count;   // characters offered
        int columns; // width in character widths (-1: zero pixels)
        int fit;
    };
    const Case cases[] = {
        {u"abcdefghijklmnopqrstuvwxyz", 26, 5, 5},
        {u"abcdefghijklmnopqrstuvwxyz", 26, 25, 25},  // past two steps of ten
        {u"abcdefghijklmnopqrstuvwxyz", 26, 26, 26},
        {u"abcdefghijklmnopqrstuvwxyz", 26, 40, 26},
        {u"abcdefghijklmnopqrstuvwxyz", 3, 40, 3},    // never more than offered
        {u"abcdefghijklmnopqrstuvwxyz", 26, 0, 0},
        {u"abcdefghijklmnopqrstuvwxyz", 26, -1, 0},
        // Tab size 4: the tab after "a" reaches column 4.
        {u"a\tbc", 4, 3, 1},
        {u"a\tbc", 4, 4, 2},
        {u"a\tbc", 4, 5, 3},
        {u"\t\tx", 3, 7, 1},
        {u"\t\tx", 3, 9, 3},
        {u"ab\tcdefghijklmnop", 17, 14, 13},  // down from a step of ten that does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << std::string(c.text.begin(), c.text.end()) << "' in " << c.columns);
        const int width = c.columns < 0 ? 0 : c.columns * view.charWidth + view.charWidth / 2;
        EXPECT_EQ(FitChars(&view, c.text.c_str(), c.columns == 0 ? view.charWidth / 2 : width, canvas.dc, c.count), c.fit);
    }
}

TEST_F(LineWrappingTest, LongLineTakesRowsOfWhatFitsInItsColours)
{
    const COLORREF blue = RGB(0, 0, 230);
    const COLORREF red = RGB(230, 0, 0);
    CSyntaxColorItem keyword(u"wrap keyword", u"wrap keyword", blue, 1);
    CSyntaxColorItem text(u"wrap text", u"wrap text", red, 1);
    CLineData* line = Line(u"abcdefghijabcdefghijabcdefghij");
    SetRanges(line->ColorRangeHead(), {{&keyword, 15}, {&text, 15}});
    const int width = 12 * view.charWidth;
    auto row = [&](int r, int column, int columns) { return Cell(column, columns, r * lineHeight); };

    EXPECT_EQ(line->DrawWrapped(canvas.dc, ColumnX(0), 0, width, &view), 3);
    // Rows of 12, 12 and 6 characters, nothing right of the width.
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_GT(canvas.Count(row(r, 0, 1), IsInk), 0);
        EXPECT_EQ(canvas.Count(RECT {ColumnX(12), r * lineHeight, canvas.width, (r + 1) * lineHeight}, IsInk), 0);
    }
    EXPECT_GT(canvas.Count(row(2, 5, 1), IsInk), 0);
    EXPECT_EQ(canvas.Count(row(2, 6, 6), IsInk), 0);
    EXPECT_EQ(canvas.Count(RECT {0, 3 * lineHeight, canvas.width, canvas.height}, IsInk), 0);
    // The colour change at character 15 falls in the second row, at its column 3.
    EXPECT_GT(CountColor(row(0, 0, 12), blue), 0);
    EXPECT_EQ(CountColor(row(0, 0, 12), red), 0);
    EXPECT_GT(CountColor(row(1, 0, 3), blue), 0);
    EXPECT_EQ(CountColor(row(1, 0, 3), red), 0);
    EXPECT_GT(CountColor(row(1, 3, 9), red), 0);
    EXPECT_EQ(CountColor(row(1, 3, 9), blue), 0);

    // An empty line is one row; a width narrower than a character still
    // moves on, one character a row.
    EXPECT_EQ(Line(u"")->DrawWrapped(canvas.dc, ColumnX(0), 0, width, &view), 1);
    EXPECT_EQ(Line(u"")->DrawMonochrome(canvas.dc, ColumnX(0), 0, width, &view), 1);
    canvas.Clear(kWhite);
    EXPECT_EQ(Line(u"abc")->DrawWrapped(canvas.dc, ColumnX(0), 0, 1, &view), 3);
    EXPECT_GT(canvas.Count(row(2, 0, 1), IsInk), 0);
    EXPECT_EQ(Line(u"abc")->DrawMonochrome(canvas.dc, ColumnX(0), 0, 0, &view), 3);
}

TEST_F(LineWrappingTest, MonochromeDrawsOnlyBlackOnWhiteMarksIncluded)
{
    CSyntaxColorItem keyword(u"mono keyword", u"mono keyword", RGB(0, 0, 230), 1);
    CLineData* line = Line(u"int\tx = 1; // a comment that wraps");
    SetRanges(line->ColorRangeHead(), {{&keyword, 3}, {comment, line->m_nLength - 3}});
    view.whiteSpace = true;
    const COLORREF previous = SetTextColor(canvas.dc, RGB(1, 2, 3));
    const int rows = line->DrawMonochrome(canvas.dc, ColumnX(0), 0, 20 * view.charWidth, &view);
    EXPECT_EQ(rows, 2);
    const RECT all {0, 0, canvas.width, canvas.height};
    EXPECT_GT(canvas.Count(all, IsInk), 0);
    EXPECT_EQ(canvas.Count(all, [](COLORREF c) { return !IsGrey(c); }), 0);
    // The tab's mark is there, in black.
    EXPECT_GT(canvas.Count(Cell(3), IsInk), 0);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 2, 3));

    // The coloured form of the same line does use colours.
    canvas.Clear(kWhite);
    EXPECT_EQ(line->DrawWrapped(canvas.dc, ColumnX(0), 0, 20 * view.charWidth, &view), rows);
    EXPECT_GT(canvas.Count(all, [](COLORREF c) { return !IsGrey(c); }), 0);
    SetTextColor(canvas.dc, previous);
}

} // namespace
