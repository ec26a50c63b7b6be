// The Customize manager in the running program: the main window makes it at
// start and asks it to save its pages when File/Exit closes the window. No
// page is registered, so the save stores nothing: the settings written after
// it are there, and no file of the installation holds any state of the
// dialog's pages.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class CustomizeManagerTest : public ProgramTest {};

TEST_F(CustomizeManagerTest, ClosingThroughFileExitRunsTheEmptySaveOfTheCustomizePages)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().SanitizerReport() << "\n" << Program().Stderr();
    SettleAfterStart(main);
    // Whatever the start wrote goes: what is there afterwards came from the close.
    std::filesystem::remove(Program().SettingsFile());

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");

    // The close went past the pages' save to the settings written after it.
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("\nMain="), std::string::npos) << settings;
    EXPECT_NE(settings.find("OutputWindowWidth="), std::string::npos) << settings;

    // The pages' own state is nowhere: not in the data folder, not in the
    // user's configuration (where the registry file lives).
    for (const auto& folder : {Program().DataDir(), Program().Root() / "home"}) {
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = ReadFileText(entry.path());
            for (const char* key : {"AcceleratorsState", "WorkspaceState", "Toolbars State", "Toolbar_ID_"})
                EXPECT_EQ(text.find(key), std::string::npos) << entry.path() << " holds " << key;
        }
    }
}

} // namespace
