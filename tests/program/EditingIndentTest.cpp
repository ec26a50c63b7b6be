// Shifting and re-indenting lines in the real program: Tab and Shift+Tab
// over selected lines, Reindent by the language, Edit/Indent and
// Edit/Reformat from the menu, each saved to disk.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class EditingIndentTest : public ProgramTest {};

TEST_F(EditingIndentTest, TabShiftTabReindentAndEditIndentChangeTheSelectedLinesOnDisk)
{
    const std::string original = "class A {\nint x;\nint y;\n}\n";
    const auto file = Program().AddDocument("Shift.java", original);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shift.java") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    auto savedAs = [&](const std::string& expected) {
        EXPECT_TRUE(Key("ctrl+s"));
        return WaitUntil([&] { return ReadFileText(file) == expected; });
    };

    // Lines 2 and 3 selected down to the start of line 4: Tab shifts the
    // two of them and leaves the line of the selection's end alone.
    ASSERT_TRUE(Key("ctrl+Home Down shift+Down shift+Down"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file) != original; })) << "nothing saved";
    const std::string shifted = ReadFileText(file);
    // One indentation step, a tab or the spaces of the type's settings.
    const std::string unit = shifted.substr(10, shifted[10] == '\t' ? 1 : 4);
    const std::string indented = "class A {\n" + unit + "int x;\n" + unit + "int y;\n}\n";
    EXPECT_EQ(shifted, indented);

    // Shift+Tab over the same lines takes exactly that step back.
    ASSERT_TRUE(Key("shift+Tab"));
    EXPECT_TRUE(savedAs(original)) << ReadFileText(file);

    // Reindent of the still selected lines: the language puts them one
    // level inside the class; one undo takes the whole change back.
    ASSERT_TRUE(Key("ctrl+shift+d"));
    EXPECT_TRUE(savedAs(indented)) << ReadFileText(file);
    ASSERT_TRUE(Key("ctrl+z"));
    EXPECT_TRUE(savedAs(original)) << ReadFileText(file);

    // Edit/Indent from the menu over the same selection takes the line of
    // the selection's end too.
    ASSERT_TRUE(Key("ctrl+Home Down shift+Down shift+Down"));
    ASSERT_TRUE(Key("alt+e i Return"));
    EXPECT_TRUE(savedAs("class A {\n" + unit + "int x;\n" + unit + "int y;\n" + unit + "}\n")) << ReadFileText(file);

    // Edit/Reformat with nothing selected takes the whole file: the class's
    // closing brace goes back to the margin, its members stay inside.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("alt+e m"));
    EXPECT_TRUE(savedAs(indented)) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
