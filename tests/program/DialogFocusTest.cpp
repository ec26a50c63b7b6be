// Modal dialogs take the keyboard from the moment they show: the first
// Escape pressed closes each of them, with no click or second key needed.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class DialogFocusTest : public ProgramTest {};

TEST_F(DialogFocusTest, TheFirstEscapeClosesEachDialogAsSoonAsItShows)
{
    const auto file = Program().AddDocument("Notes.txt", "some text\n");
    const auto tips = Program().InstallDir() / "Documents" / "Ide" / "_tips.info";
    std::filesystem::create_directories(tips.parent_path());
    WriteFileText(tips, "; tips\nFirst tip\nSecond tip\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Notes.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    struct Case {
        const char* keys; // opening it
        const char* title;
    };
    const Case cases[] = {
        {"ctrl+o", "^Open"},
        {"ctrl+h", "^Replace"},
        {"alt+v b", "^Tab Options"},
        {"alt+w w", "^Windows"},
        {"alt+h Return", "^Tip of the Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key(c.keys));
        const XWindow dialog = WaitForWindowByTitle(c.title);
        ASSERT_NE(dialog, 0u) << "the dialog did not show";
        // One Escape, at once.
        ASSERT_TRUE(Key("Escape"));
        const bool closed = WaitForNoWindowByTitle(c.title, Ms(3000));
        if (!closed) {
            Program().SettledShot(dialog, "escape_lost");
            Key("Escape");
            WaitForNoWindowByTitle(c.title);
        }
        EXPECT_TRUE(closed) << "the first Escape was lost";
    }
    ExitThroughFileMenu();
}

} // namespace

namespace {

class TipFocusTest : public ProgramTest {};

// The tip shown at start, closed with Escape: the next click goes to the
// editor at once and puts the caret where it was clicked.
TEST_F(TipFocusTest, AClickAfterTheStartTipClosesReachesTheEditor)
{
    const auto tips = Program().InstallDir() / "Documents" / "Ide" / "_tips.info";
    std::filesystem::create_directories(tips.parent_path());
    WriteFileText(tips, "; tips\nFirst tip\n");
    Program().SetTipAtStart(ProgramHarness::TipAtStart::Keep);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
    const auto file = Program().AddDocument("Clicked.txt", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    const XWindow tip = WaitForWindowByTitle("^Tip of the Day$");
    ASSERT_NE(tip, 0u);
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Tip of the Day$"));
    ASSERT_TRUE(TitleNames(main, "Clicked.txt")) << WindowTitle(main);

    // Well inside the editor, past the end of a line near the top: the
    // caret goes to that line's end, where the typed text lands.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 2, 140));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] {
        saved = ReadFileText(file);
        return saved != text;
    })) << "nothing was typed";
    EXPECT_EQ(saved.find("line 0X"), std::string::npos) << "the click did not move the caret";
    EXPECT_NE(saved.find("X\n"), std::string::npos) << saved.substr(0, 200);
    ExitThroughFileMenu();
}

} // namespace
