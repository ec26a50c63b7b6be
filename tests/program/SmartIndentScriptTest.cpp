// A file type's smart-indentation script in the real program: Enter after
// an opening brace runs it with the tag in effect, whose name and line the
// script reports by failing; its error goes to the output panel, and the
// language still indents the new line.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace progtest;

namespace {

class SmartIndentScriptTest : public ProgramTest {};

TEST_F(SmartIndentScriptTest, EnterHandsTheScriptTheTagOfTheBlock)
{
    Program().AddTool("EventHandlers/Java file/onSmartIndent.script",
                      "!!script\n"
                      "function OnEvent(e, text, isNew, line, tag) {\n"
                      "  throw new Error('SMARTINDENT ' + line + ',' + isNew + ',' + tag.type + ',' +\n"
                      "                  tag.range.startLineIndex + ',' + tag.getTagName() + ';');\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Tagged.java", "class Tagged {\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Tagged.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home End Return"));

    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const std::regex report(R"(SMARTINDENT (\d+),(\w+),(\w+),(-?\d+),([^;]*);)");
    std::smatch match;
    std::string output;
    WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return std::regex_search(output, match, report);
        },
        Ms(8000));
    ASSERT_FALSE(match.empty()) << output;
    EXPECT_EQ(match[1].str(), "1") << "the new line";
    EXPECT_EQ(match[2].str(), "true");
    EXPECT_EQ(match[3].str(), "Tag");
    EXPECT_EQ(match[4].str(), "0") << "the class's brace";
    EXPECT_EQ(match[5].str(), "{");

    // The failing script leaves the line to the language, which indents it.
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string text = ReadFileText(file);
        return text.rfind("class Tagged {\n", 0) == 0 && text.size() > 17 && (text[15] == '\t' || text[15] == ' ');
    })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
