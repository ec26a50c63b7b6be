// The designer's objects as scripts make them, in the running program: a
// grid added to an element of the designer's page draws itself there and
// again with each new size and Refresh, and goes with its cookie; a table
// designer attached to the page does the table work and lets go of the
// cells selected when it is detached. Cells selected at their left edges
// go to the clipboard as text and as "HTML Format" through Edit/Copy and
// Edit/Cut, and Edit/Undo brings cut cells back.
#include "tests/program/DesignerPageFixture.h"

#include <regex>

using namespace progtest;

namespace {

class HtmlDesignerObjectsTest : public DesignerPageFixture {
protected:
    // The grid's dotted lines.
    static constexpr Rgb kGrid{255, 153, 153};

    // The columns of the grid's box that hold its vertical lines (a third
    // of the box's height or more of the grid's colour).
    static std::vector<int> GridColumns(const Image& shot)
    {
        const Rect box = Box(shot, kGrid);
        std::vector<int> columns;
        for (int x = box.x; x < box.x + box.width; ++x)
            if (Count(shot, kGrid, {x, box.y, 1, box.height}) * 3 >= box.height) columns.push_back(x);
        return columns;
    }
    static std::vector<int> Gaps(const std::vector<int>& columns)
    {
        std::vector<int> gaps;
        for (size_t i = 1; i < columns.size(); ++i) gaps.push_back(columns[i] - columns[i - 1]);
        return gaps;
    }

    // Presses 1 pixel inside the cell's left edge once the pointer came there.
    void ClickCellEdge(const Rect& cell, bool ctrl)
    {
        const int x = cell.x + 1, y = cell.y + cell.height / 2;
        EXPECT_TRUE(MovePointer(main_, x + 10, y));
        EXPECT_TRUE(MovePointer(main_, x, y));
        EXPECT_TRUE(Program().SettledShot(main_, "cell-hover"));
        if (ctrl) EXPECT_TRUE(RunTool({"xdotool", "keydown", "ctrl"}).Ok());
        EXPECT_TRUE(RunTool({"xdotool", "click", "1"}).Ok());
        if (ctrl) EXPECT_TRUE(RunTool({"xdotool", "keyup", "ctrl"}).Ok());
    }
    static std::string ClipboardAs(const std::string& target)
    {
        const CommandResult r = RunTool({"xclip", "-o", "-selection", "clipboard", "-t", target}, Ms(3000));
        return r.Ok() ? r.out : std::string();
    }
};

// A 2x2 table with coloured cells: a red, b blue, c green, d magenta.
const std::string kTable = "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                           "<tr><td id=\"a\" width=\"100\" style=\"background:rgb(255,0,0)\">a</td>"
                           "<td id=\"b\" width=\"200\" style=\"background:rgb(0,0,255)\">b</td></tr>"
                           "<tr><td id=\"c\" style=\"background:rgb(0,128,0)\">c</td>"
                           "<td id=\"d\" style=\"background:rgb(255,0,255)\">d</td></tr></table>";
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 128, 0}, kMagenta{255, 0, 255};
// Selected cells show inverted: red as cyan, green as this pink, magenta as lime.
constexpr Rgb kCyan{0, 255, 255}, kLime{0, 255, 0};

TEST_F(HtmlDesignerObjectsTest, AScriptsGridOnAnElementRepaintsWithEachSizeAndRefreshAndGoesWithItsCookie)
{
    ASSERT_TRUE(ShowDesign("grid", PageWith("<div id=\"area\" style=\"width:300px;height:120px\"></div>"),
                           PageScript("  var area = dom.getElementById('area');\n"
                                      "  var grid = new ActiveXObject('Editors.XHtmlGrid');\n"
                                      "  grid.SetGridSize(30);\n"
                                      "  var cookie = area.addBehavior(null, grid);\n"
                                      "  note('cookie', cookie > 0 ? 'given' : cookie);\n"
                                      "  typed('1');\n"
                                      "  grid.SetGridSize(45);\n"
                                      "  note('size', 45);\n"
                                      "  typed('2');\n"
                                      "  area.setAttribute('style', 'width:400px;height:120px');\n"
                                      "  note('wider', 'yes');\n"
                                      "  typed('3');\n"
                                      "  grid.Refresh();\n"
                                      "  note('refreshed', 'yes');\n"
                                      "  typed('4');\n"
                                      "  note('removed', area.removeBehavior(cookie) + ' ' + area.removeBehavior(cookie));\n"
                                      "  typed('5');\n"
                                      "  note('again', area.addBehavior(null, grid) > cookie ? 'yes' : 'no');\n")));
    EXPECT_EQ(Count(*page_, kGrid), 0);
    ASSERT_TRUE(RunScriptUntil("cookie", "given"));
    // Lines 30 pixels apart from the element's left edge, under its 300 pixels.
    auto shot = ShotWhen("grid-30", [](const Image& i) { return GridColumns(i).size() == 10; });
    ASSERT_TRUE(shot) << "no grid of ten columns showed";
    KeepShot("grid-30", "HtmlDesignerObjectsTest-grid");
    const Rect first = Box(*shot, kGrid);
    EXPECT_EQ(Gaps(GridColumns(*shot)), std::vector<int>(9, 30));
    EXPECT_GE(first.width, 298);
    EXPECT_LE(first.width, 300);

    ASSERT_TRUE(TypeInParagraph("1"));
    ASSERT_TRUE(WaitForSetting("size", "45"));
    shot = ShotWhen("grid-45", [](const Image& i) { return GridColumns(i).size() == 7; });
    ASSERT_TRUE(shot) << "the new size did not show";
    EXPECT_EQ(Gaps(GridColumns(*shot)), std::vector<int>(6, 45));
    EXPECT_EQ(Box(*shot, kGrid).x, first.x);

    // A wider element has its grid drawn again over its whole new box,
    // and Refresh draws the same.
    ASSERT_TRUE(TypeText("2"));
    ASSERT_TRUE(WaitForSetting("wider", "yes"));
    shot = ShotWhen("grid-wider", [](const Image& i) { return Box(i, kGrid).width >= 398; });
    EXPECT_TRUE(shot) << "the wider element's grid was not drawn again";
    if (shot) EXPECT_EQ(Gaps(GridColumns(*shot)), std::vector<int>(8, 45));
    ASSERT_TRUE(TypeText("3"));
    ASSERT_TRUE(WaitForSetting("refreshed", "yes"));
    shot = ShotWhen("grid-refreshed", [](const Image& i) { return Box(i, kGrid).width >= 398; });
    EXPECT_TRUE(shot) << "Refresh lost the wider element's grid";
    if (shot) EXPECT_EQ(Gaps(GridColumns(*shot)), std::vector<int>(8, 45));

    // The cookie takes it off, once.
    ASSERT_TRUE(TypeText("4"));
    ASSERT_TRUE(WaitForSetting("removed"));
    EXPECT_EQ(SettingValue("removed"), "true false");
    EXPECT_TRUE(ShotWhen("grid-removed", [](const Image& i) { return Count(i, kGrid) == 0; })) << "the grid stayed";
    // Added again, it stays on the page through the save and the exit, and
    // nothing of it is written back.
    ASSERT_TRUE(TypeText("5"));
    ASSERT_TRUE(WaitForSetting("again", "yes"));
    EXPECT_TRUE(ShotWhen("grid-again", [](const Image& i) { return GridColumns(i).size() == 9; }));
    ASSERT_TRUE(SaveHolding("Some text12345"));
    const std::string saved = ReadFileText(file_);
    for (const char* trace : {"svg", "isolation", "before", "behavior"})
        EXPECT_EQ(saved.find(trace), std::string::npos) << trace << " in\n" << saved;
    EXPECT_EQ(Program().Terminate(), 0);
}

TEST_F(HtmlDesignerObjectsTest, AScriptsTableDesignerDoesTheTableWorkAndLetsTheCellsGoWhenDetached)
{
    ASSERT_TRUE(ShowDesign("tables", PageWith(kTable),
                           PageScript("  try { new ActiveXObject('Editors.XHtmlTableDesigner').Attach(Application);\n"
                                      "        note('bad', 'taken'); } catch (e) { note('bad', 'refused'); }\n"
                                      "  var t = new ActiveXObject('Editors.XHtmlTableDesigner');\n"
                                      "  t.Attach(dom);\n"
                                      "  note('attached', 'yes');\n"
                                      "  var a = dom.getElementById('a');\n"
                                      "  for (var i = 0; i < 300 && a.getAttribute('width') != '110'; i++) Host.wait(100);\n"
                                      "  note('dragged', a.getAttribute('width'));\n"
                                      "  t.Detach();\n"
                                      "  note('detached', 'yes');\n")));
    ASSERT_TRUE(RunScriptUntil("attached", "yes"));
    EXPECT_EQ(SettingValue("bad"), "refused");
    const Rect red = Box(*page_, kRed), magenta = Box(*page_, kMagenta);
    ASSERT_EQ(red.width, 100);
    // The last cell selected at its left edge.
    ClickCellEdge(magenta, false);
    ASSERT_TRUE(ShotWhen("cell-selected", [](const Image& i) { return Count(i, kMagenta) == 0 && Count(i, kLime) > 500; }))
        << "the cell is not shown selected";
    // With Ctrl held (the selection stays), the first column's right border
    // dragged 10 pixels to the right.
    const int x = red.x + red.width - 2, y = red.y + red.height / 4;
    ASSERT_TRUE(MovePointer(main_, x - 1, y));
    ASSERT_TRUE(MovePointer(main_, x, y));
    ASSERT_TRUE(Program().SettledShot(main_, "border-hover"));
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "ctrl", "mousedown", "1"}).Ok());
    ASSERT_TRUE(MovePointer(main_, x + 5, y));
    ASSERT_TRUE(MovePointer(main_, x + 10, y));
    ASSERT_TRUE(Program().SettledShot(main_, "border-dragging"));
    ASSERT_TRUE(RunTool({"xdotool", "mouseup", "1", "keyup", "ctrl"}).Ok());
    ASSERT_TRUE(WaitForSetting("detached", "yes"));
    EXPECT_EQ(SettingValue("dragged"), "110");
    // Detached, the table designer let the selected cell go.
    const auto shot = ShotWhen("detached", [](const Image& i) { return Count(i, kMagenta) > 500; });
    EXPECT_TRUE(shot) << "the cell is still selected";
    if (shot) {
        EXPECT_EQ(Box(*shot, kRed).width, 110);
        EXPECT_EQ(Count(*shot, kLime), 0);
    }
    EXPECT_EQ(Program().Terminate(), 0);
}

TEST_F(HtmlDesignerObjectsTest, SelectedCellsAreCopiedAndCutAsTextAndAsHtmlAndUndoBringsThemBack)
{
    ASSERT_TRUE(ShowDesign("cells", PageWith(kTable), PageScript("")));
    const Rect a = Box(*page_, kRed), d = Box(*page_, kMagenta);
    ClickCellEdge(a, false);
    ASSERT_TRUE(ShotWhen("one-cell", [](const Image& i) { return Count(i, kRed) == 0 && Count(i, kCyan) > 500; }));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    EXPECT_TRUE(WaitUntil([] { return ReadClipboard() == "a"; })) << "[" << ReadClipboard() << "]";
    const std::string one = ClipboardAs("HTML Format");
    EXPECT_NE(one.find("StartFragment:"), std::string::npos) << one;
    EXPECT_TRUE(std::regex_search(one, std::regex("<!--StartFragment--><table><tr><td id=\"a\"[^>]*>a</td></tr></table>")))
        << one;

    // Two cells of two rows, cut: their rows' text and a table of both rows.
    ClickCellEdge(d, true);
    ASSERT_TRUE(ShotWhen("two-cells", [](const Image& i) { return Count(i, kMagenta) == 0 && Count(i, kLime) > 500; }));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("t"));
    EXPECT_TRUE(ShotWhen("cut", [](const Image& i) {
        return Count(i, kCyan) == 0 && Count(i, kLime) == 0 && Count(i, kBlue) > 500 && Count(i, kGreen) > 500;
    })) << "the cells did not go";
    EXPECT_TRUE(WaitUntil([] { return ReadClipboard() == "a\r\nd"; })) << "[" << ReadClipboard() << "]";
    const std::string two = ClipboardAs("HTML Format");
    EXPECT_TRUE(std::regex_search(two, std::regex("<table><tr><td id=\"a\"[^>]*>a</td></tr><tr><td id=\"d\"[^>]*>d</td>"
                                                  "</tr></table><!--EndFragment-->")))
        << two;
    EXPECT_EQ(two.find(">b<"), std::string::npos);
    EXPECT_EQ(two.find(">c<"), std::string::npos);
    // Edit/Undo: back, and selected.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("u"));
    EXPECT_TRUE(ShotWhen("uncut", [](const Image& i) { return Box(i, kCyan).width == 100 && Count(i, kLime) > 500; }))
        << "the cells did not come back selected";
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
