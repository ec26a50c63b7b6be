// The small dialogs as a user meets them in the running program: the
// "not found" notice of a search hidden for good by its check box (the
// choice kept in the settings file and honoured by the next search), and a
// script's one-line prompt answered with typed text or dismissed.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class SmallDialogsTest : public ProgramTest {};

TEST_F(SmallDialogsTest, ANoticeTickedNotToShowStaysAwayOnTheNextSearch)
{
    const auto file = Program().AddDocument("Search.txt", "alpha beta\ngamma\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Search.txt") != std::string::npos; }));
    SettleAfterStart(main);

    // A search for a word the file does not hold: the notice comes with its
    // box clear; Space ticks the box (it has the focus), Enter is OK.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow find = WaitForWindowByTitle("^Find$");
    ASSERT_NE(find, 0u);
    ASSERT_TRUE(TypeText("zebra"));
    ASSERT_TRUE(Key("Return"));
    const XWindow notice = WaitForWindowByTitle("^Notice$");
    ASSERT_NE(notice, 0u) << "a failed search tells so";
    Program().SettledShot(notice, "not_found_notice");
    KeepShot("not_found_notice", "program_not_found_notice");
    EXPECT_FALSE(SettingsHold("NotifyNotFound=")) << "nothing stored before OK";
    ASSERT_TRUE(Key("space"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Notice$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("[Alerts]") && SettingsHold("NotifyNotFound=0"); }))
        << ReadFileText(Program().SettingsFile());

    // The same search again: no notice. Had one come, Escape would close
    // it and leave the Find dialog up; without one Escape closes Find.
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == find; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Find$")) << "Escape closed Find: no notice stood in between";
    EXPECT_TRUE(FindWindowsByTitle("^Notice$").empty());

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, AScriptsPromptHandsBackWhatTheUserTyped)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var typed = Host.prompt('Name of the branch:', 'draft');\n"
                      "  Application.setConfiguration('Check', 'typed', String(typed));\n"
                      "  var kept = Host.prompt('Tag:', 'v1');\n"
                      "  Application.setConfiguration('Check', 'dismissed', String(kept));\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);

    // The prompt comes with the script's text and value, the value ready to
    // be typed over.
    const XWindow prompt = WaitForWindowByTitle("^Prompt$", Ms(15000));
    ASSERT_NE(prompt, 0u) << Program().Stderr();
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == prompt; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(TypeText("release-2"));
    Program().SettledShot(prompt, "prompt");
    KeepShot("prompt", "program_prompt");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("typed=release-2"); })) << ReadFileText(Program().SettingsFile());

    // The second one is dismissed: the script gets nothing back.
    ASSERT_TRUE(WaitUntil([&] {
        const XWindow next = WaitForWindowByTitle("^Prompt$", Ms(500));
        return next != 0 && FocusedWindow() == next;
    }));
    ASSERT_TRUE(TypeText("ignored"));
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("dismissed=undefined"); }))
        << ReadFileText(Program().SettingsFile());

    SettleAfterStart(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
