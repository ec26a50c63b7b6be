#include "browser/designer/CXHtmlTableDesigner.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

using Designer = CXHtmlTableDesigner;

using Edges = std::array<LONG, 4>;
Edges Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(CXHtmlTableDesignerTest, DocumentRectWalksTheOffsetParentsUpToTheBody)
{
    // A cell in a table with a 2-pixel border in a div with a 3-pixel border.
    const Designer::OffsetBox cell{"TD", 5, 6, 40, 20, 1, 1};
    const Designer::OffsetBox table{"TABLE", 10, 12, 200, 100, 2, 2};
    const Designer::OffsetBox div{"DIV", 100, 50, 300, 300, 3, 3};
    const Designer::OffsetBox body{"body", 8, 8, 800, 600, 4, 4}; // its offset does not count

    EXPECT_EQ(Of(Designer::GetElementDocumentRect({cell})), (Edges{5, 6, 45, 26}));
    EXPECT_EQ(Of(Designer::GetElementDocumentRect({cell, table, div, body})), (Edges{5 + 12 + 103 + 4, 6 + 14 + 53 + 4,
               124 + 40, 77 + 20}));
    // Nothing above the body is walked.
    EXPECT_EQ(Of(Designer::GetElementDocumentRect({cell, body, div})), (Edges{9, 10, 49, 30}));
    EXPECT_EQ(Of(Designer::GetElementDocumentRect({})), (Edges{0, 0, 0, 0}));
}

TEST(CXHtmlTableDesignerTest, HitTestFindsBordersEdgesAndTheTable)
{
    // A 40x20 cell inside a table at (0,0)-(200,100) with spacing 2, border 1.
    auto cellAt = [](int ox, int oy, int cx = 50, int cy = 50) {
        Designer::HitInput in;
        in.tagName = "TD";
        in.offset = {ox, oy};
        in.client = {cx, cy};
        in.width = 40;
        in.height = 20;
        in.cellSpacing = 2;
        in.tableRect = {0, 0, 200, 100};
        in.tableClientLeft = in.tableClientTop = 1;
        return in;
    };
    auto tableAt = [](int ox) {
        Designer::HitInput in;
        in.tagName = "TABLE";
        in.offset = {ox, 10};
        in.cellSpacing = 2;
        return in;
    };
    struct Case {
        const char* name;
        Designer::HitInput in;
        int mode;
        UINT cursor;
    };
    const Case cases[] = {
        {"right border, 2 before", cellAt(38, 5), Designer::kHitColumnBorder, Designer::kColumnBorderCursor},
        {"right border, 1 after", cellAt(41, 5), Designer::kHitColumnBorder, Designer::kColumnBorderCursor},
        {"3 before the right border", cellAt(37, 5), Designer::kHitNone, 0},
        {"bottom border", cellAt(20, 18), Designer::kHitRowBorder, Designer::kRowBorderCursor},
        {"bottom border 1 after", cellAt(20, 21), Designer::kHitRowBorder, Designer::kRowBorderCursor},
        // The corner is the column's.
        {"bottom right corner", cellAt(39, 19), Designer::kHitColumnBorder, Designer::kColumnBorderCursor},
        {"left edge", cellAt(-1, 5), Designer::kHitCellEdge, Designer::kCellEdgeCursor},
        {"left edge inside", cellAt(2, 5), Designer::kHitCellEdge, Designer::kCellEdgeCursor},
        {"cell middle", cellAt(20, 10), Designer::kHitNone, 0},
        // The strip along the table's outline (spacing + border + 1 = 4) is not a cell's.
        {"at the table's left strip", cellAt(39, 5, 3, 50), Designer::kHitNone, 0},
        {"first inside the strip", cellAt(39, 5, 4, 50), Designer::kHitColumnBorder, Designer::kColumnBorderCursor},
        {"at the table's right strip", cellAt(39, 5, 196, 50), Designer::kHitNone, 0},
        {"at the table's bottom strip", cellAt(20, 19, 50, 96), Designer::kHitNone, 0},
        {"table edge", tableAt(0), Designer::kHitTableEdge, Designer::kTableEdgeCursor},
        {"table edge far side", tableAt(3), Designer::kHitTableEdge, Designer::kTableEdgeCursor},
        {"table inside", tableAt(4), Designer::kHitNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Designer::Hit hit = Designer::HitTest(c.in);
        EXPECT_EQ(hit.mode, c.mode);
        EXPECT_EQ(hit.cursor, c.cursor);
    }
    Designer::HitInput other = cellAt(39, 5);
    other.tagName = "td"; // the page's names are upper case; anything else is no cell
    EXPECT_EQ(Designer::HitTest(other).mode, Designer::kHitNone);
}

// Three columns (widths 100, 60, 80) and two rows (heights 30, 40); the
// first cell of row 0 spans both rows.
Designer TwoByThree()
{
    Designer d;
    d.Cells().Build({{{0, 2, 1, {0, 0, 100, 70}}, {1, 1, 1, {100, 0, 160, 30}}, {2, 1, 1, {160, 0, 240, 30}}},
                     {{3, 1, 1, {100, 30, 160, 70}}, {4, 1, 1, {160, 30, 240, 70}}}});
    return d;
}

TEST(CXHtmlTableDesignerTest, DragBoundsAreTheNeighbouringCellsLines)
{
    struct Case {
        const char* name;
        int mode;
        POINT at;
        int row, column;
        RECT bounds;
    };
    const Case cases[] = {
        // Near the right of column 1: its right border, between its left and column 2's right.
        {"column border on the right", Designer::kHitColumnBorder, {158, 10}, 0, 1, {100, 0, 240, 30}},
        // Near the left of column 1: the border before it, column 0's.
        {"column border on the left", Designer::kHitColumnBorder, {102, 50}, 1, 0, {0, 30, 160, 70}},
        // Row 0's bottom border, between row 0's largest top and row 1's smallest bottom.
        {"row border below", Designer::kHitRowBorder, {120, 28}, 0, 1, {100, 0, 160, 70}},
        // Row 1's top seen from row 1: the same border.
        {"row border above", Designer::kHitRowBorder, {200, 32}, 0, 2, {160, 0, 240, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Designer d = TwoByThree();
        ASSERT_TRUE(d.StartDrag(c.mode, c.at));
        EXPECT_EQ(d.GetDragRow(), c.row);
        EXPECT_EQ(d.GetDragColumn(), c.column);
        EXPECT_EQ(Of(d.GetDragBounds()), Of(c.bounds));
    }
    // The drawn line keeps 5 pixels inside the bounds.
    Designer d = TwoByThree();
    ASSERT_TRUE(d.StartDrag(Designer::kHitColumnBorder, {158, 10}));
    struct Clamp {
        POINT in, out;
    };
    for (const Clamp& c : {Clamp{{150, 10}, {150, 10}}, Clamp{{90, -50}, {105, 5}}, Clamp{{400, 90}, {235, 25}}}) {
        const POINT p = d.ClampDragPoint(c.in);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

TEST(CXHtmlTableDesignerTest, PressesThatStartNoDrag)
{
    Designer d = TwoByThree();
    EXPECT_FALSE(d.StartDrag(Designer::kHitColumnBorder, {500, 10})); // right of the table
    EXPECT_FALSE(d.StartDrag(Designer::kHitCellEdge, {10, 10}));
    EXPECT_FALSE(d.StartDrag(Designer::kHitTableEdge, {10, 10}));
    EXPECT_TRUE(d.Apply(10, {}).empty());
    Designer empty; // a table without rows
    empty.Cells().Build({});
    EXPECT_FALSE(empty.StartDrag(Designer::kHitColumnBorder, {0, 0}));
    EXPECT_TRUE(empty.Apply(10, {}).empty());
}

TEST(CXHtmlTableDesignerTest, ApplyGrowsOneSideAndShrinksTheOther)
{
    // Column 1's right border dragged 10 right: column 1 grows, column 2
    // shrinks; cell 3 has a width of its own, the others are measured.
    std::map<int, int> widths{{3, 70}};
    auto read = [&](int cell) -> std::optional<int> {
        auto it = widths.find(cell);
        return it == widths.end() ? std::nullopt : std::optional<int>(it->second);
    };
    Designer d = TwoByThree();
    ASSERT_TRUE(d.StartDrag(Designer::kHitColumnBorder, {158, 10}));
    auto changes = d.Apply(10, read);
    std::map<int, int> got;
    for (const auto& c : changes) got[c.cell] = c.value;
    EXPECT_EQ(got, (std::map<int, int>{{1, 70}, {3, 80}, {2, 70}, {4, 70}}));

    // Column 0's border: the spanning cell covers two rows of column 0 and
    // is adjusted once for each.
    ASSERT_TRUE(d.StartDrag(Designer::kHitColumnBorder, {98, 50}));
    got.clear();
    for (const auto& c : d.Apply(-4, read)) got[c.cell] = c.value;
    EXPECT_EQ(got, (std::map<int, int>{{0, 92}, {1, 64}, {3, 74}}));

    // Row 0's bottom border 5 down: row 0's cells taller, row 1's shorter,
    // the spanning cell in both rows unchanged.
    ASSERT_TRUE(d.StartDrag(Designer::kHitRowBorder, {120, 28}));
    got.clear();
    for (const auto& c : d.Apply(5, {})) got[c.cell] = c.value;
    EXPECT_EQ(got, (std::map<int, int>{{0, 70}, {1, 35}, {2, 35}, {3, 35}, {4, 35}}));
}

TEST(CXHtmlTableDesignerTest, ThePagesEventsDriveAHoverPressAndRelease)
{
    namespace dts = vesk::html;
    using Sizing = dts::DesignTableSizing;
    // One row: cells 60 and 40 wide at the body's top left; the first has a
    // width the page cannot use as a number, the second a whole one.
    auto cell = [](int left, int width, const char* widthText) {
        Sizing::Cell c;
        c.width = widthText;
        c.chain = {{"TD", left, 0, width, 20, 0, 0}, {"TABLE", 0, 0, 100, 20, 0, 0}, {"BODY", 0, 0, 800, 600, 0, 0}};
        return c;
    };
    const std::vector<std::vector<Sizing::Cell>> rows{{cell(0, 60, "50%"), cell(60, 40, "45")}};
    struct Case {
        const char* name;
        const char* firstWidth;
        int releaseX;
        std::vector<std::pair<int, int>> widths; // (cell, width) answered at the release
    };
    const Case cases[] = {
        {"measured and given widths", "50%", 66, {{0, 68}, {1, 37}}},
        {"dragged left", "50%", 50, {{0, 52}, {1, 53}}},
        {"given numbers start from themselves", "30", 66, {{0, 38}, {1, 37}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Designer d;
        Sizing::Hover hover;
        hover.tagName = "TD";
        hover.offset = {58, 5};
        hover.point = {58, 5};
        hover.width = 60;
        hover.height = 20;
        hover.table = rows[0][0].chain;
        hover.table.erase(hover.table.begin());
        EXPECT_EQ(d.OnHover(hover), Sizing::kCursorSizeWE);
        auto given = rows;
        given[0][0].width = c.firstWidth;
        ASSERT_TRUE(d.OnPress({58, 5}, given));
        EXPECT_EQ(d.OnDrag({500, 5}).at.x, 95) << "the line stays 5 inside the next column's right";
        EXPECT_TRUE(d.OnDrag({500, 5}).vertical);
        std::vector<std::pair<int, int>> widths;
        for (const Sizing::Attribute& a : d.OnRelease({c.releaseX, 9})) {
            EXPECT_EQ(a.name, "width");
            widths.emplace_back(a.cell, a.value);
        }
        EXPECT_EQ(widths, c.widths);
    }
    // Away from any border a press starts nothing.
    Designer d;
    Sizing::Hover middle;
    middle.tagName = "TD";
    middle.offset = {30, 10};
    middle.width = 60;
    middle.height = 20;
    EXPECT_EQ(d.OnHover(middle), Sizing::kCursorNone);
    EXPECT_FALSE(d.OnPress({30, 10}, rows));
    EXPECT_TRUE(d.OnRelease({40, 10}).empty());
}

} // namespace
