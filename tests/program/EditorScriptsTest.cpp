// The editor's mouse-down script in the real program: a click in the text
// and one in the margin each run it with a Range at the clicked place and the
// editor object. The script makes itself seen by failing, so its error (with
// what it was given) goes to the output panel; a failing script leaves the
// click to the editor.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class EditorScriptsTest : public ProgramTest {};

struct Seen {
    int line = 0, character = 0;
    std::string editor;
};

std::vector<Seen> MouseDownsIn(const std::string& output)
{
    std::vector<Seen> seen;
    const std::regex line(R"(MOUSEDOWN (-?\d+),(-?\d+),(\w+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        seen.push_back({std::stoi((*it)[1].str()), std::stoi((*it)[2].str()), (*it)[3].str()});
    return seen;
}

} // namespace

TEST_F(EditorScriptsTest, AClickRunsTheMouseDownScriptWithTheClickedLineAndCharacter)
{
    Program().AddTool("EventHandlers/File/onMouseDown.script",
                      "!!script\n"
                      "function OnEvent(r, e) {\n"
                      "  throw new Error('MOUSEDOWN ' + r.startLineIndex + ',' + r.startCharIndex + ',' + typeof e);\n"
                      "}\n"
                      "!!/script\n");
    std::string text = "public class Clicked {\n";
    for (int i = 0; i < 30; ++i) text += "    int field" + std::to_string(i) + ";\n";
    text += "}\n";
    const auto file = Program().AddDocument("Clicked.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Clicked.java") != std::string::npos; }));
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // Into the text of a line a few rows down, then into the margin of a
    // line further down (the editor window opens at the top left).
    ASSERT_TRUE(Click(main, 150, 140));
    ASSERT_TRUE(Click(main, 20, 200));
    std::vector<Seen> seen;
    WaitUntil(
        [&] {
            seen = MouseDownsIn(CopyTextOfEditAt(main, info->width / 3, info->height - 80));
            return seen.size() >= 2;
        },
        Ms(8000));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0].line, 0);
    EXPECT_GT(seen[0].character, 4) << "right of the indentation";
    EXPECT_EQ(seen[0].editor, "object");
    EXPECT_GT(seen[1].line, seen[0].line);
    EXPECT_EQ(seen[1].character, -1) << "left of the text";
    EXPECT_EQ(seen[1].editor, "object");
}
