// Word completion in the real program: a prefix typed at the end of a file
// and Escape complete it to a word from earlier in the file, the next
// Escape to the next such word; the saved file holds the completion, and
// undo gives back the one before.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class WordCompletionTest : public ProgramTest {};

TEST_F(WordCompletionTest, EscapeCompletesThePrefixFromTheWordsOfTheFile)
{
    const std::string original = "alphabet = 1;\nprint(alpha_beta);\n";
    const auto file = Program().AddDocument("Words.txt", original);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Words.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));

    // A new last line; any key of the tables, Ctrl+S too, ends a cycle, so
    // both Escapes come before the save.
    ASSERT_TRUE(Key("ctrl+End Return"));
    ASSERT_TRUE(TypeText("x = alp"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string second = original + "x = alpha_beta\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == second; })) << ReadFileText(file);
    Program().SettledShot(main, "completed");
    KeepShot("completed", "program-word-completion");

    // Each completion is an undo step: one back is the first candidate.
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string first = original + "x = alphabet\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == first; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
