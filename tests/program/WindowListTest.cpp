// The window list and full screen in the real program: Window/More
// Windows... lists the open editor windows, and the one chosen there with
// the keyboard (by moving to it, or by typing its name's first letters)
// comes to the front; View/Full Screen's keys make the main
// window stand past the screen and put it back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class WindowListTest : public ProgramTest {};

} // namespace

TEST_F(WindowListTest, TheChosenWindowComesToTheFrontAndFullScreenGrowsTheWindowPastTheScreen)
{
    const auto a = Program().AddDocument("Alpha.java", "class Alpha {}\n");
    const auto b = Program().AddDocument("Beta.java", "class Beta {}\n");
    const auto c = Program().AddDocument("Gamma.java", "class Gamma {}\n");
    const XWindow main = StartAndWaitForMainWindow({a.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Alpha.java"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, b)) << WindowTitle(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, c)) << WindowTitle(main);
    Program().SettledShot(main, "three-files");

    // Window/More Windows... (the first item of the Window menu).
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+w"));
    ASSERT_TRUE(Key("Return"));
    const XWindow list = WaitForWindowByTitle("^Windows$");
    ASSERT_NE(list, 0u);
    Program().SettledShot(list, "window-list");
    // The second row is Beta's window: Home, Down, then Activate.
    ASSERT_TRUE(Key("Home"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("alt+a"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Windows$"));
    // What is typed now goes into Beta's window: saved, it is on the disk.
    // (A loaded machine gives the main window the focus back a while after
    // the list has gone.)
    Program().SettledShot(main, "activated");
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == main; })) << "focus on " << FocusedWindow();
    // The activation is posted: keys typed before it lands reach no editor.
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Beta.java"); })) << WindowTitle(main);
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(b) == "Xclass Beta {}\n"; })) << ReadFileText(b);
    EXPECT_EQ(ReadFileText(a), "class Alpha {}\n");
    EXPECT_EQ(ReadFileText(c), "class Gamma {}\n");

    // Typing a name's first letters in the list picks that window; Enter
    // brings it to the front. A letter that begins no name is passed over.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+w"));
    ASSERT_TRUE(Key("Return"));
    const XWindow again = WaitForWindowByTitle("^Windows$");
    ASSERT_NE(again, 0u);
    Program().SettledShot(again, "window-list-again");
    ASSERT_TRUE(TypeText("gqa"));
    Program().SettledShot(again, "window-list-typed");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Windows$"));
    Program().SettledShot(main, "activated-by-name");
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Gamma.java"); })) << WindowTitle(main);
    ASSERT_TRUE(TypeText("Y"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(c) == "Yclass Gamma {}\n"; })) << ReadFileText(c);
    EXPECT_EQ(ReadFileText(b), "Xclass Beta {}\n");

    // Full screen and back, by its keys.
    const auto before = GetWindowInfo(main);
    ASSERT_TRUE(before);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("shift+alt+Return"));
    std::optional<WindowInfo> full;
    ASSERT_TRUE(WaitUntil([&] {
        full = GetWindowInfo(main);
        return full && full->width > before->width && full->x < 0 && full->y < 0;
    })) << "the main window did not grow past the screen";
    Program().SettledShot(main, "full-screen");
    ASSERT_TRUE(Key("shift+alt+Return"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = GetWindowInfo(main);
        return now && now->x == before->x && now->y == before->y && now->width == before->width &&
               now->height == before->height;
    })) << "the main window did not come back";
    ExitThroughFileMenu();
}
