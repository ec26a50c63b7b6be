// Faults users met in the running program, each checked from outside as a
// user would meet it: events, dialogs, painting, caption buttons, keys,
// switches and menu items.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace progtest;

namespace {

const char* const kJavaText = "public class Hello {\n"
                              "    int x;\n"
                              "}\n";

constexpr Rgb kMdiGrey{128, 128, 128};

class UserFaultsTest : public ProgramTest {
protected:
    // The program started with a Java file; its main window, focused.
    XWindow StartWithJavaFile(bool focus = true, Splash splash = Splash::WaitUntilGone)
    {
        const auto file = Program().AddDocument("Hello.java", kJavaText);
        const XWindow main = StartAndWaitForMainWindow({file.string()}, splash);
        if (main && focus) SettleAfterStart(main);
        return main;
    }

    // The top-level window above all others that is not `except` (a popup
    // menu or dialog); 0 when none comes within the limit.
    static XWindow WaitForNewTopWindow(XWindow except, Ms limit = kStepLimit)
    {
        XWindow found = 0;
        WaitUntil(
            [&] {
                const auto tops = ViewableTopLevelsTopFirst();
                if (!tops.empty() && tops.front().id != except && tops.front().width > 1) found = tops.front().id;
                return found != 0;
            },
            limit);
        return found;
    }

    // The window's area in a picture of the whole screen.
    static Rect AreaOf(XWindow id)
    {
        const auto info = GetWindowInfo(id);
        return info ? Rect{info->x, info->y, info->width, info->height} : Rect{};
    }
};

// (a) A handler for "file opened" runs for a file named on the command line.
// A script reaches nothing outside the program yet, so the handler makes
// itself seen in the one place it can: its error goes to the output panel,
// which is empty after a plain start.
TEST_F(UserFaultsTest, FileOpenedHandlerRunsForCommandLineFile)
{
    Program().AddTool("EventHandlers/File/onFileOpened.script",
                      "!!script\n"
                      "function OnNotify(editor) { throw new Error(\"onFileOpened ran\"); }\n"
                      "!!/script\n");
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    // The output panel sits between the editor area and the status bar: the
    // band of the window's lower part with the panel's face colour.
    const bool written = WaitUntil(
        [&] {
            const auto shot = Program().SettledShot(main, "output");
            if (!shot) return false;
            // Inside the panel's sunken edge, left of its scroll bar, above the status bar.
            const Rect panel{10, shot->Height() * 3 / 4 + 12, shot->Width() * 2 / 3, shot->Height() / 4 - 52};
            return shot->DarkPixels(panel, 80) > 50;
        },
        Ms(5000));
    EXPECT_TRUE(written) << "no handler output in the output panel";
    EXPECT_EQ(Program().Terminate(), 0);
}

// (b) File/New shows its dialog above the main window, and the main window
// takes no input while the dialog is up: a click on its menu opens nothing
// and does not bring it above the dialog.
TEST_F(UserFaultsTest, NewDialogIsAboveDisabledMainWindow)
{
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_NE(WaitForNewTopWindow(main), 0u) << "no File menu";
    ASSERT_TRUE(Key("n"));
    const XWindow dialog = WaitForWindowByTitle("^New$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(WaitUntil([&] { return StackingIndex(dialog) >= 0 && StackingIndex(dialog) < StackingIndex(main); }))
        << "dialog " << StackingIndex(dialog) << ", main " << StackingIndex(main);

    // The "File" menu title, left in the menu bar just below the caption.
    ASSERT_TRUE(Click(main, 18, 32));
    const XWindow popup = WaitForNewTopWindow(dialog, Ms(1500));
    EXPECT_EQ(popup, 0u) << "the disabled main window opened a menu";
    if (popup) Key("Escape");
    EXPECT_LT(StackingIndex(dialog), StackingIndex(main)) << "the main window came above its modal dialog";
    Program().Terminate(Ms(3000)); // a modal dialog may keep the close request; the harness kills then
}

// (c) After maximising, the newly exposed parts are painted: the status bar
// still says "Ready" at the bottom of the screen.
TEST_F(UserFaultsTest, MaximisedMainWindowPaintsStatusBar)
{
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    const auto before = Program().SettledShot(0, "before");
    ASSERT_TRUE(before);
    const Rect area = AreaOf(main);
    const Rect statusBefore{area.x + 4, area.y + area.height - 22, 150, 18};
    ASSERT_GT(before->DarkPixels(statusBefore, 80), 10) << "no status text before maximising";

    const auto buttons = CaptionButtons(*before, {area.x, area.y, area.width, 30});
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_TRUE(Click(0, buttons[1].x + buttons[1].width / 2, buttons[1].y + buttons[1].height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        const auto info = GetWindowInfo(main);
        return info && info->width > area.width + 100;
    })) << "the window did not grow";

    const auto maxed = GetWindowInfo(main);
    ASSERT_TRUE(maxed);
    const int screenBottom = std::min(maxed->y + maxed->height, 1024);
    const bool painted = WaitUntil(
        [&] {
            const auto shot = Program().SettledShot(0, "maximised");
            return shot && shot->DarkPixels({std::max(maxed->x, 0) + 4, screenBottom - 24, 150, 20}, 80) > 10;
        },
        Ms(3000));
    EXPECT_TRUE(painted) << "the status bar of the maximised window shows no text";
    EXPECT_EQ(Program().Terminate(), 0);
}

// (d) A minimised editor window leaves its title bar at the bottom of the
// MDI client.
TEST_F(UserFaultsTest, MinimisedEditorLeavesTitleBarAtClientBottom)
{
    // The editor opens restored, with a title bar of its own.
    WriteSettings("[Settings]\nShowCmd=1\n");
    const XWindow main = StartWithJavaFile(false); // the pointer alone does it
    ASSERT_NE(main, 0u);
    const auto shot = Program().SettledShot(main, "before");
    ASSERT_TRUE(shot);
    // The editor's title bar is the second blue bar, below the main window's.
    const auto buttons = CaptionButtons(*shot, {0, 30, shot->Width(), 80});
    ASSERT_EQ(buttons.size(), 3u) << "no caption buttons on the editor window";
    ASSERT_TRUE(Click(main, buttons[0].x + buttons[0].width / 2, buttons[0].y + buttons[0].height / 2));

    // The MDI client: the grey below the editor, to the bottom of its grey.
    const int column = shot->Width() - 60;
    bool seen = false;
    ASSERT_TRUE(WaitUntil([&] {
        const auto after = Program().SettledShot(main, "minimised");
        if (!after) return false;
        // The longest stretch of grey down a column the editor never covered
        // (the edges of the panels are that grey too, one line high).
        int bottom = -1, longest = 0, run = 0;
        for (int y = 0; y < after->Height(); ++y) {
            run = after->At(column, y) == kMdiGrey ? run + 1 : 0;
            if (run > longest) longest = run, bottom = y + 1;
        }
        if (longest < 100) return false;
        // The editor page is gone from the top of the client...
        const bool pageGone = after->At(60, 120) == kMdiGrey;
        // ...and a title bar sits at its bottom left.
        const Rect corner{8, bottom - 26, 200, 26};
        int other = 0;
        for (int y = corner.y; y < corner.y + corner.height; ++y)
            for (int x = corner.x; x < corner.x + corner.width; ++x) other += !(after->At(x, y) == kMdiGrey);
        seen = pageGone && other > 1500;
        return pageGone;
    })) << "the editor window was not minimised";
    EXPECT_TRUE(seen) << "no minimised title bar at the bottom of the MDI client";
    EXPECT_EQ(Program().Terminate(), 0);
}

// (e) Each caption button of the main window shows its symbol: dark pixels
// inside the button's face.
TEST_F(UserFaultsTest, CaptionButtonsShowSymbols)
{
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    const auto shot = Program().SettledShot(main, "caption");
    ASSERT_TRUE(shot);
    const auto buttons = CaptionButtons(*shot, {0, 0, shot->Width(), 30});
    ASSERT_EQ(buttons.size(), 3u);
    for (const Rect& b : buttons) {
        // Inside the 3-D edges, whose shadow is dark too.
        const Rect face{b.x + 3, b.y + 3, b.width - 6, b.height - 6};
        EXPECT_GT(shot->DarkPixels(face, 80), 3) << "button at x=" << b.x << " is blank";
    }
    EXPECT_EQ(Program().Terminate(), 0);
}

// (f) The accelerators of File/New and File/Open.
TEST_F(UserFaultsTest, CtrlNAndCtrlOOpenTheirDialogs)
{
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    struct Case {
        const char* keys;
        const char* title;
    };
    for (const Case& c : {Case{"ctrl+n", "^New$"}, Case{"ctrl+o", "^Open"}}) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key(c.keys));
        const XWindow dialog = WaitForWindowByTitle(c.title, Ms(3000));
        EXPECT_NE(dialog, 0u) << "no dialog";
        if (!dialog) continue;
        FocusWindow(dialog);
        Key("Escape");
        EXPECT_TRUE(WaitForNoWindowByTitle(c.title)) << "Escape did not close the dialog";
    }
    EXPECT_EQ(Program().Terminate(), 0);
}

// (g) Usage on request, without a window; an unknown switch is reported and
// the program starts all the same.
TEST_F(UserFaultsTest, HelpSwitchPrintsUsageAndUnknownSwitchWarns)
{
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        ProgramHarness program;
        ASSERT_TRUE(program.Start({help}));
        const XWindow main = program.WaitForMainWindow(kStartLimit);
        EXPECT_EQ(main, 0u) << "a window opened";
        const auto code = program.Running() ? program.Terminate() : program.WaitForExit();
        EXPECT_EQ(code, 0);
        if (main) continue;
        EXPECT_NE(program.Stdout().find("sage"), std::string::npos) << "stdout: " << program.Stdout();
    }

    const auto file = Program().AddDocument("Hello.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({"-nosuchswitch", file.string()});
    ASSERT_NE(main, 0u);
    std::istringstream err(Program().Stderr());
    int lines = 0;
    for (std::string line; std::getline(err, line);) lines += line.find("nosuchswitch") != std::string::npos;
    EXPECT_EQ(lines, 1) << "stderr: " << Program().Stderr();
    EXPECT_EQ(Program().Terminate(), 0);
}

// (h) Help/Tip of the Day is enabled: it opens the tip dialog.
TEST_F(UserFaultsTest, TipOfTheDayIsDrawnEnabledNowThatItsDialogExists)
{
    const XWindow main = StartWithJavaFile();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("alt+h"));
    const XWindow popup = WaitForNewTopWindow(main);
    ASSERT_NE(popup, 0u) << "no Help menu";
    // Down takes the highlight past the tip item to the next one, so the tip
    // item shows its own colours above the highlighted row.
    ASSERT_TRUE(Key("Down"));
    std::optional<Image> shot;
    int highlightTop = -1;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(popup, "help-menu");
        if (!shot || shot->Height() <= 20) return false;
        highlightTop = -1;
        for (int y = 0; y < shot->Height() && highlightTop < 0; ++y)
            if (const auto c = shot->MostCommon({0, y, shot->Width(), 1}); c.b > 80 && c.r < 60) highlightTop = y;
        return highlightTop > 10;
    })) << "no item below the tip got the highlight";
    const Rect tip{4, 2, shot->Width() - 8, highlightTop - 4};
    EXPECT_GT(shot->DistinctColours(tip), 1) << "no tip item text";
    // Enabled text is black; greyed text is mid-grey with a light shadow.
    EXPECT_LT(shot->DarkestBrightness(tip), 100) << "Tip of the Day is drawn greyed";
    Key("Escape");
    Key("Escape");
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace

// The splash window start-up shows over the main window is not covered by
// the document that start-up opens: its face and its text show in the
// middle of the window while it is up.
TEST_F(UserFaultsTest, SplashShowsOverTheOpenedDocument)
{
    const XWindow main = StartWithJavaFile(false, Splash::Leave);
    ASSERT_NE(main, 0u);
    const bool seen = WaitUntil(
        [&] {
            const auto shot = Program().Shot(main, "splash");
            if (!shot) return false;
            // The splash is centred: its middle band holds the dialog face
            // and the dark text of the version line.
            const Rect middle{shot->Width() / 2 - 120, shot->Height() / 2 - 40, 240, 60};
            const Rgb face = shot->MostCommon(middle);
            return face.r > 190 && face.r < 225 && face.b < face.r && shot->DarkPixels(middle, 80) > 20;
        },
        Ms(2500));
    EXPECT_TRUE(seen) << "no splash face with text in the middle of the main window";
    EXPECT_EQ(Program().Terminate(), 0);
}
