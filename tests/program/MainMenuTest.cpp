// The main menu's window list in the real program: with three files open,
// Alt+W on the real keyboard opens the Window menu, which ends with one
// numbered item per open window; the window's number picks it, and what is
// typed next goes into that file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace progtest;

namespace {

class MainMenuTest : public ProgramTest {};

} // namespace

TEST_F(MainMenuTest, TheWindowMenuListsTheOpenFilesAndTheirNumberActivatesOne)
{
    const auto a = Program().AddDocument("Alpha.java", "class Alpha {}\n");
    const auto b = Program().AddDocument("Beta.java", "class Beta {}\n");
    const auto c = Program().AddDocument("Gamma.java", "class Gamma {}\n");
    const XWindow main = StartAndWaitForMainWindow({a.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Alpha"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, b)) << WindowTitle(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, c)) << WindowTitle(main);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Gamma"); })) << WindowTitle(main);

    // The Window menu from the keyboard: a popup taller than its six fixed
    // items and "Windows...", since the three windows follow them.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+w"));
    const auto popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "Alt+W opened no popup";
    const auto shot = Program().SettledShot(popup->id, "window_menu");
    ASSERT_TRUE(shot);
    KeepShot("window_menu", "program_window_menu");
    // Eleven rows or more (six items, Windows..., a separator, three
    // windows) stand well above what the six fixed items need.
    EXPECT_GT(popup->height, 150) << "the window list is missing";
    EXPECT_GT(shot->DarkPixels(), 400) << "no item texts";

    // "2" is Beta's window's mnemonic: it comes to the front and takes what
    // is typed.
    ASSERT_TRUE(Key("2"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Beta"); })) << WindowTitle(main);
    Program().SettledShot(main, "beta_active");
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(b) == "Xclass Beta {}\n"; })) << ReadFileText(b);
    EXPECT_EQ(ReadFileText(a), "class Alpha {}\n");
    EXPECT_EQ(ReadFileText(c), "class Gamma {}\n");

    // Opened again, the list is rebuilt, not appended to: the same height.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+w"));
    const auto again = OpenedPopup(main);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->height, popup->height);
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
}

// With a Java file active every top menu opens from its Alt key with its
// items; the pictures are kept to be looked at.
TEST_F(MainMenuTest, EveryTopMenuOpensWithAJavaFileActive)
{
    const auto file = Program().AddDocument("Shown.java", "class Shown {\n}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Shown.java"); })) << WindowTitle(main);
    SettleAfterStart(main);
    for (const char* menu : {"f", "e", "v", "t", "j", "w", "h"}) {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key(std::string("alt+") + menu));
        const auto popup = OpenedPopup(main);
        ASSERT_TRUE(popup) << "no menu opened";
        EXPECT_GT(popup->height, 40) << "the menu has no items";
        const std::string shot = std::string("menu_") + menu;
        Program().SettledShot(0, shot);
        KeepShot(shot, std::string("MainMenuTest-java-") + menu);
        ASSERT_TRUE(Key("Escape Escape"));
    }
    ExitThroughFileMenu();
}
