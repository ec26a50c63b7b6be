// View/Preferences in the running program: the dialog shows the current
// switches, a changed one is taken over on OK and written with the other
// settings when the program closes.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class PreferencesTest : public ProgramTest {};

} // namespace

TEST_F(PreferencesTest, TheLineNumberSwitchIsTakenOverAndSaved)
{
    WriteSettings("[Preferences]\nShowLineNumbers=1\n");
    const auto file = Program().AddDocument("Numbers.java", "class A {\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // "S&plit" comes first with the same letter: the second press moves on.
    ASSERT_TRUE(Key("alt+v r"));
    const XWindow dialog = WaitForWindowByTitle("^Preferences$");
    ASSERT_NE(dialog, 0u) << "View/Preferences... opens the dialog";
    Program().SettledShot(dialog, "preferences");
    KeepShot("preferences", "program_preferences");
    // The first box has the focus; the second is "Show line numbers in editor".
    ASSERT_TRUE(Key("Tab space Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Preferences$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("ShowLineNumbers=0"), std::string::npos) << settings;
    EXPECT_EQ(Program().SanitizerReport(), "");
}
