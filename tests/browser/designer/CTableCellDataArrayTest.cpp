#include "browser/designer/CTableCellDataArray.h"

#include <gtest/gtest.h>

namespace {

using Cell = CTableCellDataArray::Cell;

// A cell of a grid of 50-pixel squares: row r, column c, spanning rs x cs.
Cell Square(int id, int r, int c, int rs = 1, int cs = 1)
{
    return {id, rs, cs, {c * 50, r * 50, (c + cs) * 50, (r + rs) * 50}};
}

// The map as text, row by row: each position's cell id, '.' where none is.
std::string Layout(const CTableCellDataArray& map)
{
    std::string s;
    for (int r = 0; r < map.GetRowCount(); ++r) {
        if (r) s += '|';
        for (int c = 0; c < map.GetColumnCount(); ++c) {
            const auto* rec = map.Lookup(r, c);
            s += rec ? static_cast<char>('0' + rec->cell) : '.';
        }
    }
    return s;
}

TEST(CTableCellDataArrayTest, SpansFillEveryPositionTheyCover)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Cell>> rows;
        const char* layout;
    };
    const Case cases[] = {
        {"plain 2x2", {{Square(0, 0, 0), Square(1, 0, 1)}, {Square(2, 1, 0), Square(3, 1, 1)}}, "01|23"},
        {"column span", {{Square(0, 0, 0, 1, 2)}, {Square(1, 1, 0), Square(2, 1, 1)}}, "00|12"},
        // The second row's first cell goes past the column taken from above.
        {"row span", {{Square(0, 0, 0, 2, 1), Square(1, 0, 1)}, {Square(2, 1, 1)}}, "01|02"},
        {"row span in the middle",
         {{Square(0, 0, 0), Square(1, 0, 1, 2, 1), Square(2, 0, 2)}, {Square(3, 1, 0), Square(4, 1, 2)}},
         "012|314"},
        // A row span reaching past the last row stops at the table's end.
        {"row span past the end", {{Square(0, 0, 0, 9, 1), Square(1, 0, 1)}}, "01"},
        {"spans below 1 count as 1", {{{0, 0, 0, {0, 0, 50, 50}}, {1, -3, -1, {50, 0, 100, 50}}}}, "01"},
        // A row span down into a column span: the later cell takes the
        // position over, nothing is lost track of.
        {"overlapping spans",
         {{Square(0, 0, 0), Square(1, 0, 1, 2, 1)}, {Square(2, 1, 0, 1, 3)}},
         "01.|222"},
        {"ragged rows", {{Square(0, 0, 0), Square(1, 0, 1), Square(2, 0, 2)}, {Square(3, 1, 0)}}, "012|3.."},
        {"no rows", {}, ""},
        {"a row without cells", {{}, {Square(0, 1, 0)}}, ".|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCellDataArray map;
        map.Build(c.rows);
        EXPECT_EQ(Layout(map), c.layout);
    }
}

TEST(CTableCellDataArrayTest, LinesAreTheSmallestEdgesAndFindThePointersCell)
{
    // Row 0: a short cell and a tall one (spanning into row 1).
    CTableCellDataArray map;
    map.Build({{{0, 1, 1, {0, 0, 40, 30}}, {1, 2, 1, {40, 0, 100, 80}}}, {{2, 1, 1, {0, 30, 40, 80}}}});
    EXPECT_EQ(map.GetRowCount(), 2);
    EXPECT_EQ(map.GetColumnCount(), 2);
    EXPECT_EQ(map.GetRowBottom(0), 30);
    EXPECT_EQ(map.GetRowBottom(1), 80);
    EXPECT_EQ(map.GetColumnRight(0), 40);
    EXPECT_EQ(map.GetColumnRight(1), 100);
    EXPECT_EQ(map.GetRowBottom(5), CTableCellDataArray::kUnset);

    struct Case {
        int x, y, row, column;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{40, 30, 0, 0}, Case{41, 31, 1, 1}, Case{100, 80, 1, 1},
                          Case{101, 81, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(map.RowAt(c.y), c.row);
        EXPECT_EQ(map.ColumnAt(c.x), c.column);
    }
    // The extremes over a line skip missing positions and fall back when
    // a line has no records.
    EXPECT_EQ(map.LargestTop(1, -1), 30); // above the tall cell's top of 0
    EXPECT_EQ(map.SmallestBottom(0, -1), 30);
    EXPECT_EQ(map.LargestLeft(1, -1), 40);
    EXPECT_EQ(map.SmallestRight(0, -1), 40);
    EXPECT_EQ(map.LargestTop(7, -1), -1);
    EXPECT_EQ(map.SmallestRight(-1, -1), -1);

    map.Clear();
    EXPECT_EQ(map.GetRowCount(), 0);
    EXPECT_EQ(map.Lookup(0, 0), nullptr);
    EXPECT_EQ(map.RowAt(10), 0);
}

TEST(CTableCellDataArrayTest, HugeSpansStayBounded)
{
    CTableCellDataArray map;
    map.Build({{{0, 1, 1 << 30, {0, 0, 10, 10}}}});
    EXPECT_EQ(map.GetColumnCount(), CTableCellDataArray::kMaxSpan);
    EXPECT_EQ(map.GetRowCount(), 1);
}

} // namespace
