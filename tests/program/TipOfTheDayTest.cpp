// The tip of the day in the running program: it follows the splash at a
// start where the settings ask for it, Next steps on, unticking the box and
// closing keeps it away, and Help/Tip of the Day goes on where the last
// showing stopped.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace progtest;

namespace {

class TipOfTheDayTest : public ProgramTest {};

std::string SettingsValue(const std::string& settings, const std::string& key)
{
    const auto at = settings.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 2;
    return settings.substr(start, settings.find_first_of("\r\n", start) - start);
}

} // namespace

TEST_F(TipOfTheDayTest, ShowsAfterTheSplashStepsOnAndHelpGoesOnWhereItStopped)
{
    const auto tips = Program().InstallDir() / "Documents" / "Ide" / "_tips.info";
    std::filesystem::create_directories(tips.parent_path());
    std::ofstream(tips, std::ios::binary) << "; tips\nFirst tip\nSecond tip\n";
    Program().SetTipAtStart(ProgramHarness::TipAtStart::Keep);

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    const XWindow tip = WaitForWindowByTitle("^Tip of the Day$");
    ASSERT_NE(tip, 0u) << "a first start shows the tip once the splash is gone";
    Program().SettledShot(tip, "tip");
    KeepShot("tip", "program_tip_of_the_day");
    // Next Tip, then untick "Show Tips on StartUp" and close.
    ASSERT_TRUE(FocusWindow(tip));
    ASSERT_TRUE(Key("alt+n alt+s Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tip of the Day$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+h Return"));
    const XWindow again = WaitForWindowByTitle("^Tip of the Day$");
    ASSERT_NE(again, 0u) << "Help/Tip of the Day... shows it";
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tip of the Day$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingsValue(settings, "StartUp"), "0") << settings;
    // The start showed the first tip and Next the second; Help went round to
    // the first again: the next showing begins after it.
    EXPECT_EQ(SettingsValue(settings, "FilePos"), std::to_string(std::string("; tips\nFirst tip\n").size())) << settings;
    EXPECT_EQ(Program().SanitizerReport(), "");
}
