// A script's note balloon in the real program: the "file opened" handler
// shows a note at a screen point; the balloon stands above the point with
// its pointer's tip on it, yellow with a black rim, and the first click
// elsewhere takes it away.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace progtest;

namespace {

class NoteWindowTest : public ProgramTest {};

constexpr int kTipX = 700, kTipY = 600;
const Rgb kNoteYellow{255, 255, 128};

bool IsNoteYellow(const Rgb& c) { return c == kNoteYellow; }

} // namespace

TEST_F(NoteWindowTest, AScriptsNoteStandsOnItsPointAndTheFirstClickTakesItAway)
{
    Program().AddTool("EventHandlers/File/onFileOpened.script",
                      "!!script\n"
                      "function Show() {\n"
                      "  Application.showNoteWindow('The file is open\\nClick to go on', Host.newPoint(" +
                          std::to_string(kTipX) + ", " + std::to_string(kTipY) +
                          "), 0, 0);\n"
                          "}\n"
                          "function OnNotify() { Show(); }\n"
                          "function OnEvent() { Show(); }\n"
                          "!!/script\n");
    const auto file = Program().AddDocument("Hello.java", "class Hello {}\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);

    // The note is a window of its own whose lower edge is the point's row.
    std::optional<WindowInfo> note;
    ASSERT_TRUE(WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.id != main && w.y + w.height == kTipY && w.x < kTipX && w.x + w.width > kTipX) {
                note = w;
                return true;
            }
        return false;
    })) << "no note window above the point";
    // Painted: yellow inside a black rim, with the text in black.
    std::optional<Image> screen;
    const Rect text{note->x + 4, note->y + 4, note->width - 8, note->height / 2};
    ASSERT_TRUE(WaitUntil([&] {
        screen = Program().Shot(0, "note-balloon");
        return screen && IsNoteYellow(screen->At(note->x + note->width / 2, note->y + 4)) &&
               screen->At(note->x + note->width / 2, note->y) == (Rgb{0, 0, 0}) && screen->DarkPixels(text, 60) > 30;
    })) << "the balloon is not painted";
    // The lowest row of the balloon: some pixels of the pointer, all within
    // two pixels of the point's column; nothing of it below the point.
    int nearest = 1000, farthest = 0;
    const Rgb below = screen->At(kTipX, kTipY);
    for (int x = note->x; x < note->x + note->width; ++x) {
        const Rgb c = screen->At(x, kTipY - 1);
        if (c == (Rgb{0, 0, 0}) || IsNoteYellow(c)) {
            nearest = std::min(nearest, std::abs(x - kTipX));
            farthest = std::max(farthest, std::abs(x - kTipX));
        }
    }
    EXPECT_LE(nearest, 1) << "the tip is not on the point";
    EXPECT_LE(farthest, 2) << "the lowest row is wider than a tip";
    EXPECT_FALSE(IsNoteYellow(below));
    // The corners of the window lie outside the balloon's round shape.
    EXPECT_FALSE(IsNoteYellow(screen->At(note->x, note->y)));
    EXPECT_FALSE(IsNoteYellow(screen->At(note->x + note->width - 1, note->y + note->height - 1)));

    // A click far from the note takes it away.
    ASSERT_TRUE(Click(0, 40, 300));
    EXPECT_TRUE(WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.id == note->id) return false;
        return true;
    })) << "the note stayed after a click";
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
}
