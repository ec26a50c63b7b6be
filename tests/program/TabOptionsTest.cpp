// View/Tab Options in the running program: with a Java editor active the
// dialog names the type, a smaller tab and indent typed as spaces take effect in the
// editor at once (the Tab key then inserts spaces, seen in the saved file),
// and the shared defaults stay as they were.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class TabOptionsTest : public ProgramTest {};

} // namespace

TEST_F(TabOptionsTest, TheJavaTypesTabsBecomeTwoSpacesAndTheSharedDefaultsStay)
{
    const auto file = Program().AddDocument("Tabs.java", "x\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Tabs.java") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v b"));
    const XWindow dialog = WaitForWindowByTitle("^Tab Options for ");
    ASSERT_NE(dialog, 0u) << "View/Tab Options... names the active editor's type";
    Program().SettledShot(dialog, "tab_options");
    KeepShot("tab_options", "program_tab_options");
    // The tab size field has the focus: 2, "Insert spaces for tabs", and
    // an indent of 2 as well.
    ASSERT_TRUE(Key("End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("2"));
    ASSERT_TRUE(Key("Tab space Tab End BackSpace BackSpace"));
    ASSERT_TRUE(TypeText("2"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tab Options"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home Tab ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "  x\n"; })) << "on disk: [" << ReadFileText(file) << "]";

    ASSERT_TRUE(Key("alt+f x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    // The shared defaults were not the type's to change.
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_EQ(settings.find("TabSize=2"), std::string::npos) << settings;
    EXPECT_EQ(Program().SanitizerReport(), "");
}
