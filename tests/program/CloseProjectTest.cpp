// File/Close Project in the running program: a project opened from the
// command line names itself in the main window's title; the File menu's
// Close Project closes it and the title loses the project again. With no
// project open the item is grey and does nothing.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class CloseProjectTest : public ProgramTest {};

TEST_F(CloseProjectTest, TheFileMenuClosesTheOpenProjectAndTheTitleLosesIt)
{
    const auto project = Program().AddDocument("Shop.pxv", std::string(4, '\0'));
    const XWindow main = StartAndWaitForMainWindow({project.string()});
    ASSERT_NE(main, 0u);
    // The project opens once start-up is over.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shop") != std::string::npos; }, Ms(8000)))
        << WindowTitle(main);
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    Program().SettledShot(0, "file_menu_with_project");
    ASSERT_TRUE(Key("j")); // Close Pro&ject
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shop") == std::string::npos; }, Ms(5000)))
        << "the title still names the project: " << WindowTitle(main);
    const std::string closed = WindowTitle(main);
    EXPECT_NE(closed.find("Vesk Pro"), std::string::npos) << closed;

    // Nothing is open now: the item is grey, and choosing it changes nothing.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    Program().SettledShot(0, "file_menu_without_project");
    ASSERT_TRUE(Key("j")); // Close Pro&ject
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(WindowTitle(main), closed);
    EXPECT_TRUE(Program().Running()) << Program().Stderr();

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
