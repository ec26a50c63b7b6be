// Going places in the real program: Ctrl+G and a typed line number select
// that line of a long file, and Edit/Go to Delimiter from an opening brace
// selects its partner past a brace in a string and one in a comment; what
// is typed over it reaches the file on disk.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace progtest;

namespace {

class GoToTest : public ProgramTest {};

// 200 lines "line k"; a block opens on line 150 and closes on line 160,
// with braces in a string and in a comment between.
std::string LongFile()
{
    std::string text;
    for (int k = 1; k <= 200; ++k) {
        switch (k) {
        case 150: text += "{ line 150\n"; break;
        case 155: text += "  s = \"}\";\n"; break;
        case 156: text += "  // }\n"; break;
        case 160: text += "} end 160\n"; break;
        default: text += "line " + std::to_string(k) + "\n";
        }
    }
    return text;
}

std::string LineOf(const std::string& text, int number)
{
    std::istringstream in(text);
    std::string line;
    for (int k = 1; std::getline(in, line); ++k)
        if (k == number) return line;
    return "<none>";
}

TEST_F(GoToTest, CtrlGSelectsTheTypedLineAndGoToDelimiterItsBracesPartner)
{
    const auto file = Program().AddDocument("Go.txt", LongFile());
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Go.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));

    ASSERT_TRUE(Key("ctrl+g"));
    const XWindow dialog = WaitForWindowByTitle("^Go to line number$");
    ASSERT_NE(dialog, 0u) << "no Go To dialog";
    ASSERT_TRUE(TypeText("150"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Go to line number$"));

    // The whole line 150 is selected: copying it gives its text.
    ASSERT_TRUE(Key("ctrl+c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()).find("{ line 150") == 0; }))
        << "clipboard: [" << copied << "]";
    Program().SettledShot(main, "goto-line");
    KeepShot("goto-line", "program-goto-line");

    // The brace at the line's start, then Edit/Go to Delimiter: the partner
    // on line 160 is selected, not the braces in the string or the comment.
    ASSERT_TRUE(Key("Home shift+Right"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("o"));
    Program().SettledShot(main, "goto-delimiter");
    KeepShot("goto-delimiter", "program-goto-delimiter");
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] { return LineOf(saved = ReadFileText(file), 160) == "X end 160"; }))
        << "line 160: " << LineOf(saved, 160);
    EXPECT_EQ(LineOf(saved, 150), "{ line 150");
    EXPECT_EQ(LineOf(saved, 155), "  s = \"}\";");
    EXPECT_EQ(LineOf(saved, 156), "  // }");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
