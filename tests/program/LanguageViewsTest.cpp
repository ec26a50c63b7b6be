// The language views in the running program: a Java file opened through
// File/Open is coloured, F1 runs the Java help script of the tools folder
// and Reformat re-indents the file; in an HTML page Go to Delimiter from a
// tag's '<' selects its '>' on a later line.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class LanguageViewsTest : public ProgramTest {};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The width of a line's leading blanks, a tab counting 4.
int Indent(const std::string& line)
{
    int width = 0;
    for (char c : line) {
        if (c == ' ') ++width;
        else if (c == '\t') width += 4;
        else break;
    }
    return width;
}

int BluePixels(const Image& shot, Rect r)
{
    int count = 0;
    const Rect area = shot.Clip(r);
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb c = shot.At(x, y);
            if (c.b > 200 && c.r < 50 && c.g < 50) ++count;
        }
    return count;
}

TEST_F(LanguageViewsTest, JavaViewColoursRunsItsHelpScriptAndReformats)
{
    const auto helped = Program().WorkDir() / "helped.txt";
    Program().AddTool("Help/javaContextHelp.script",
                      "!!script\nfunction DoCommand(id, p) {\n"
                      "  execute('/bin/sh', 'sh -c \"echo java help > \\'" + helped.string() + "\\'\"');\n"
                      "}\n!!/script\n");
    const auto file = Program().AddDocument("Shape.java", "public class Shape {\n"
                                                          "int x;\n"
                                                          "void grow() {\n"
                                                          "x = x + 1;\n"
                                                          "}\n"
                                                          "}\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, file));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Shape.java"); })) << WindowTitle(main);
    const auto shot = Program().SettledShot(main, "language-views-java");
    ASSERT_TRUE(shot);
    KeepShot("language-views-java", "program_language_views_java");
    // "public class" in the keyword colour on the first line.
    EXPECT_GT(BluePixels(*shot, Rect{0, 0, shot->Width(), shot->Height() / 3}), 20);

    // F1 in the editor runs the type's help script.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("F1"));
    EXPECT_TRUE(Program().WaitForFile(helped, "java help")) << "the Java help script did not run";

    // Reformat (Ctrl+Shift+F) re-indents the whole file; saved, the file
    // on disk shows the nesting.
    ASSERT_TRUE(Key("ctrl+shift+f"));
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        lines = Lines(ReadFileText(file));
        return lines.size() == 6 && Indent(lines[1]) > 0 && Indent(lines[3]) > Indent(lines[2]);
    })) << ReadFileText(file);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Indent(lines[0]), 0);
    EXPECT_EQ(Indent(lines[1]), Indent(lines[2]));
    EXPECT_EQ(Indent(lines[4]), Indent(lines[2]));
    EXPECT_EQ(Indent(lines[5]), 0);
    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(LanguageViewsTest, HtmlViewGoesToTheTagsClosingBracketOnALaterLine)
{
    const auto file = Program().AddDocument("Box.html", "<div class=\"box\"\n"
                                                        "     id=\"b\">\n"
                                                        "<p>text<br>more</p>\n"
                                                        "</div>\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, file));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Box.html"); })) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    // The '<' at the file's start, then Edit/Go to Delimiter: its partner
    // is selected, and typing replaces it.
    ASSERT_TRUE(Key("ctrl+Home shift+Right"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("o"));
    Program().SettledShot(main, "language-views-html");
    KeepShot("language-views-html", "program_language_views_html");
    ASSERT_TRUE(TypeText("X"));
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        lines = Lines(ReadFileText(file));
        return lines.size() == 4 && lines[1] == "     id=\"b\"X";
    })) << ReadFileText(file);
    EXPECT_EQ(lines.size() > 0 ? lines[0] : "", "<div class=\"box\"");
    ASSERT_TRUE(Program().Terminate());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
