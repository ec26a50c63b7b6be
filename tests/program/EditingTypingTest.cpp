// Typing in the real program: keys typed into an opened file change it, the
// file saved holds them, and undoing them and saving again gives the file
// back as it was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class EditingTypingTest : public ProgramTest {};

TEST_F(EditingTypingTest, TypedTextIsSavedAndUndoingItSavesTheFileAsItWas)
{
    const std::string original = "first line\nsecond line\n";
    const auto file = Program().AddDocument("Typed.txt", original);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Typed.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));

    // At the start of the second line: a word and a letter taken back,
    // Delete takes the first character after the caret, Enter breaks the
    // line there.
    ASSERT_TRUE(Key("ctrl+Home Down"));
    ASSERT_TRUE(TypeText("new X"));
    ASSERT_TRUE(Key("BackSpace Delete Return"));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string typed = "first line\nnew \necond line\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == typed; })) << ReadFileText(file);

    // The new line, the Delete, the Backspace and the two typing runs undone.
    ASSERT_TRUE(Key("ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == original; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
