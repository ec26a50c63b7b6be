// Spell checking in the running program with the real keyboard: Edit /
// Spell Check / Spell Check... opens the Spelling dialog on a Java file with
// a misspelt word in a comment, Change puts the typed word in its place, the
// end of the check says so, and the saved file shows the change; one undo
// takes all of the dialog's changes back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class SpellingTest : public ProgramTest {};

} // namespace

TEST_F(SpellingTest, ChangeFromTheSpellingDialogReachesTheSavedFileAsOneUndoStep)
{
    const std::string original = "public class Spell {\n    // the quick brwn fox\n    int countt = 1;\n}\n";
    const auto file = Program().AddDocument("Spell.java", original);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Spell.java") != std::string::npos; }));
    SettleAfterStart(main);

    // Edit, its Spell Check submenu, Spell Check...
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+e k s"));
    const XWindow dialog = WaitForWindowByTitle("^Spelling$");
    ASSERT_NE(dialog, 0u) << "the menu command opens the Spelling dialog";
    Program().SettledShot(dialog, "spelling_dialog");
    KeepShot("spelling_dialog", "program_spelling_dialog");

    // The word to change to, typed over the suggestion in "Change to:";
    // then on past the suggestions, Ignore and Ignore All to Change.
    ASSERT_TRUE(Key("Tab End shift+Home"));
    ASSERT_TRUE(TypeText("brown"));
    ASSERT_TRUE(Key("Tab Tab Tab Tab space"));
    // Code is not checked ("countt"): the check ends after the comment.
    const XWindow done = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(done, 0u) << "the end of the check is told";
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Spelling$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::string changed = "public class Spell {\n    // the quick brown fox\n    int countt = 1;\n}\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == changed; })) << "on disk: [" << ReadFileText(file) << "]";

    // The dialog's changes are in the editor's undo history.
    ASSERT_TRUE(Key("ctrl+z ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == original; })) << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

TEST_F(SpellingTest, TheOptionsChosenInTheDialogAreSavedWhenTheProgramCloses)
{
    const XWindow main = StartAndWaitForMainWindow({});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+e k o"));
    const XWindow options = WaitForWindowByTitle("^Spelling Options$");
    ASSERT_NE(options, 0u) << "Edit/Spell Check/Options... opens the options dialog";
    Program().SettledShot(options, "spelling_options");
    KeepShot("spelling_options", "program_spelling_options");
    // From the first box (auto-correction) past the seven engine options,
    // "Check code" and "Check tags" to "Check comments", which is on.
    ASSERT_TRUE(Key("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Spelling Options$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    const std::string ini = ReadFileText(Program().DataDir() / "Spelling.ini");
    EXPECT_NE(ini.find("CheckComments=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CheckStrings=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("SearchDepth=100"), std::string::npos) << ini;
    EXPECT_EQ(Program().SanitizerReport(), "");
}
