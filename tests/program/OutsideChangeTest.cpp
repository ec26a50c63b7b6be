// A file changed by another program while the user has typed into it: the
// user is asked before the typing is thrown away by a reload and again before
// a save writes over the other program's change; "No" keeps both.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace progtest;

namespace {

class OutsideChangeTest : public ProgramTest {};

// Another program's write, clearly later than the one the editor read.
void WriteOutside(const std::filesystem::path& file, const std::string& text)
{
    const auto before = std::filesystem::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::filesystem::last_write_time(file, before + std::chrono::seconds(10));
}

// The program's question box (its caption is the program's name alone).
XWindow WaitForQuestion(Ms limit = kStepLimit) { return WaitForWindowByTitle("^Vesk Pro$", limit); }

TEST_F(OutsideChangeTest, TypingAndAnOutsideChangeAreBothKeptUntilTheUserChooses)
{
    const auto file = Program().AddDocument("f.txt", "first text\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "f.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("TYPED "));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; })) << WindowTitle(main);

    // Another program writes the file; the user goes on (taps Shift) and
    // then comes back to the program: it asks before a reload would throw
    // the typing away.
    WriteOutside(file, "changed outside\n");
    XWindow question = 0;
    WaitUntil(
        [&] {
            if ((question = WaitForQuestion(Ms(300)))) return true;
            FocusWindow(main);
            Key("shift");
            return false;
        },
        Ms(20000));
    ASSERT_NE(question, 0u) << "the outside change of a modified document was not put to the user";
    Program().SettledShot(question, "reload-question");
    KeepShot("reload-question", "program_outside_change_reload_question");
    // No: the typing stays, the other program's text stays on disk.
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
    EXPECT_EQ(ReadFileText(file), "changed outside\n");
    EXPECT_NE(WindowTitle(main).find('*'), std::string::npos) << WindowTitle(main);
    // The same change is not asked about again meanwhile.
    EXPECT_EQ(WaitForQuestion(Ms(1500)), 0u);

    // Ctrl+S asks before it writes over the outside change; No saves nothing.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    question = WaitForQuestion();
    ASSERT_NE(question, 0u) << "the save wrote over the outside change without asking";
    Program().SettledShot(question, "save-question");
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
    EXPECT_EQ(ReadFileText(file), "changed outside\n");
    EXPECT_NE(WindowTitle(main).find('*'), std::string::npos) << "the refused save marked the document saved";

    // Yes writes the editor's text: the typing in front of the text read.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    question = WaitForQuestion();
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(Key("y"));
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] { return (saved = ReadFileText(file)) == "TYPED first text\n"; })) << saved;
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') == std::string::npos; })) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
