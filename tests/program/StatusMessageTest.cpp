// A script's status message in the running program: Application.postStatusMessage
// puts its text into the status bar's message pane as the user reads it, a
// wide text wider than a narrow one of as many letters; a text of 10,000
// characters and one with characters beyond the 16-bit range (and a lone
// half of a pair) are shown as far as the pane goes, without harm. Each
// press of the hot key posts the next text; the pane is compared with the
// picture before any message.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace progtest;

namespace {

// How a picture differs from another in the left half of the window's
// bottom rows, where the message pane lies: the pixels that changed and the
// rightmost column with a change (-1 when none).
struct Change {
    int pixels = 0;
    int right = -1;
};

Change ChangeInMessagePane(const Image& before, const Image& after)
{
    Change change;
    if (before.Width() != after.Width() || before.Height() != after.Height()) return change;
    for (int y = after.Height() - 28; y < after.Height() - 2; ++y)
        for (int x = 0; x < after.Width() / 2; ++x)
            if (!(before.At(x, y) == after.At(x, y))) {
                ++change.pixels;
                change.right = std::max(change.right, x);
            }
    return change;
}

class StatusMessageTest : public ProgramTest {};

TEST_F(StatusMessageTest, AScriptsStatusMessageShowsItsText)
{
    const auto script = Program().AddTool(
        "Check/status.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var step = Number(Application.getConfiguration('Check', 'posted', '0')) + 1;\n"
        "  var texts = ['iiiiiiiiiiiiiiii', 'WWWWWWWWWWWWWWWW', new Array(10001).join('M'),\n"
        "               'clef \\uD834\\uDD1E smile \\uD83D\\uDE00 half \\uD83D'];\n"
        "  Application.postStatusMessage(texts[step - 1]);\n"
        "  Application.setConfiguration('Check', 'posted', String(step));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    const std::optional<Image> before = Program().SettledShot(main, "status-before");
    ASSERT_TRUE(before);

    // Posts the next text and waits for the pane to show a change.
    const auto post = [&](int step, const std::string& shot) -> std::optional<Change> {
        if (!FocusWindow(main) || !Key("ctrl+shift+F6")) return std::nullopt;
        if (!WaitUntil([&] { return SettingsHold("posted=" + std::to_string(step)); })) return std::nullopt;
        Change change;
        std::optional<Image> after;
        WaitUntil([&] {
            after = Program().SettledShot(main, shot);
            return after && (change = ChangeInMessagePane(*before, *after)).pixels > 0;
        });
        return change;
    };
    const auto narrow = post(1, "status-narrow");
    ASSERT_TRUE(narrow);
    const auto wide = post(2, "status-wide");
    ASSERT_TRUE(wide);
    KeepShot("status-wide", "status-message-wide");
    // Sixteen W reach well past sixteen i: the letters themselves are drawn.
    EXPECT_GT(narrow->right, 20) << "the narrow text is drawn";
    EXPECT_GT(wide->right, 2 * narrow->right) << "narrow ends at " << narrow->right << ", wide at " << wide->right;
    EXPECT_GT(wide->pixels, 2 * narrow->pixels);

    // A text of 10,000 letters fills the pane; one beyond the 16-bit range
    // is shown too; the program goes on.
    const auto huge = post(3, "status-huge");
    ASSERT_TRUE(huge);
    KeepShot("status-huge", "status-message-huge");
    EXPECT_GT(huge->right, wide->right);
    const auto astral = post(4, "status-astral");
    ASSERT_TRUE(astral);
    KeepShot("status-astral", "status-message-astral");
    EXPECT_GT(astral->right, narrow->right);
    EXPECT_TRUE(Program().Running());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
