// The program on a desktop with a window manager (openbox, started by the
// test on the test display): its main window is the manager's decorated
// window with the program's icon, the manager's maximise repaints it whole
// and the program keeps it as maximised, closing it through the manager
// asks about a modified document, and the placement left at exit comes back
// at the next start; pictures at scale 1 and 2 are kept for a look by eye.
// Without a manager, the desktop's theme colours the program's windows.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <regex>
#include <sstream>

using namespace progtest;

namespace {

const char* const kText = "first line\nsecond line\n";

std::string Hex(XWindow id)
{
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

// The numbers of a CARDINAL property as xprop prints them ("NAME(CARDINAL) = 1, 2, 3").
std::vector<long> Numbers(const std::string& property)
{
    std::vector<long> n;
    const auto eq = property.find('=');
    if (eq == std::string::npos) return n;
    std::stringstream in(property.substr(eq + 1));
    for (std::string part; std::getline(in, part, ',');) n.push_back(std::atol(part.c_str()));
    return n;
}

// The sunken panes of the status bar at the bottom of a picture of the main
// window's client area (`scale` device pixels to a pixel of the program's):
// the most runs of pane-edge shadow along one row of the bar, each as long
// as a narrow pane at least. (Scaled up, the shadow's grey blends a little
// with the face beside it.)
int StatusBarPanes(const Image& shot, int scale)
{
    auto shadow = [](Rgb c) { return c.Brightness() >= 100 && c.Brightness() <= 175; };
    int most = 0;
    for (int y = std::max(0, shot.Height() - 24 * scale); y < shot.Height(); ++y) {
        int runs = 0, length = 0;
        for (int x = 0; x <= shot.Width(); ++x) {
            if (x < shot.Width() && shadow(shot.At(x, y))) {
                ++length;
                continue;
            }
            if (length >= 14 * scale) ++runs;
            length = 0;
        }
        most = std::max(most, runs);
    }
    return most;
}

// The main toolbar ends inside a picture of the main window's client area
// (`scale` device pixels to a pixel of the program's): in the rows of its
// buttons' pictures (where the open button's folder yellow shows), the
// columns next to the window's right edge are the bare face of the dock bar,
// more of them than lie between two buttons' pictures. A toolbar cut by the
// edge shows a button's picture or half of one there.
void ExpectToolbarWhole(const Image& shot, int scale)
{
    const Rgb face{212, 208, 200};
    auto yellow = [](Rgb c) { return c.r >= 200 && c.g >= 170 && c.g <= 240 && c.b <= 120; };
    int top = -1, bottom = -1;
    for (int y = 0; y < std::min(shot.Height(), 90 * scale); ++y)
        for (int x = 0; x < std::min(shot.Width(), 120 * scale); ++x)
            if (yellow(shot.At(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no main toolbar under the menu";
    auto bare = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (!(shot.At(x, y) == face)) return false;
        return true;
    };
    int x = shot.Width() - 1;
    // (The dock bar's own edge along the window's right side.)
    while (x > shot.Width() - 1 - 3 * scale && !bare(x)) --x;
    int gap = 0;
    for (; x >= 0 && bare(x); --x) ++gap;
    EXPECT_GE(gap, 12 * scale) << "the toolbar runs into the window's right edge: its last column " << x << " of "
                               << shot.Width() << ", rows " << top << "-" << bottom;
}

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv).Ok();
}

class DesktopTest : public ProgramTest {
protected:
    // The program's other visible window (a question), as the manager's
    // clients are found: by the program's process id.
    XWindow WaitForOtherWindow(XWindow main)
    {
        XWindow found = 0;
        WaitUntil([&] {
            const CommandResult r =
                RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(Program().Pid())});
            std::istringstream in(r.out);
            for (std::string line; std::getline(in, line);) {
                const XWindow id = std::stoul(line);
                const auto info = GetWindowInfo(id);
                if (id != main && info && info->viewable && !info->overrideRedirect && info->width > 50) found = id;
            }
            return found != 0;
        });
        return found;
    }
    // The ten numbers of "Main" in section "Settings"; empty when missing.
    std::vector<long> StoredPlacement()
    {
        const std::string ini = ReadFileText(Program().SettingsFile());
        std::smatch m;
        std::vector<long> n;
        if (!std::regex_search(ini, m, std::regex(R"(\nMain=([-0-9,]+))"))) return n;
        std::stringstream in(m[1].str());
        for (std::string part; std::getline(in, part, ',');) n.push_back(std::stol(part));
        return n;
    }
    bool Maximised(XWindow id)
    {
        return WindowProperty(id, "_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
    }
};

TEST_F(DesktopTest, TheMainWindowLivesInTheWindowManagersFrame)
{
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    const auto file = Program().AddDocument("notes.txt", kText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    // Decorated by the manager, with the program's icon for the task bar.
    std::vector<long> extents;
    ASSERT_TRUE(WaitUntil([&] {
        extents = Numbers(WindowProperty(main, "_NET_FRAME_EXTENTS"));
        return extents.size() == 4 && extents[2] > 0;
    })) << WindowProperty(main, "_NET_FRAME_EXTENTS");
    EXPECT_FALSE(WindowProperty(main, "_NET_WM_ICON").empty()) << "no icon for the task bar";
    const auto first = Program().SettledShot(main, "framed");
    ASSERT_TRUE(first);
    EXPECT_TRUE(CaptionButtons(*first, {0, 0, first->Width(), 30}).empty()) << "a caption drawn inside the frame";
    ASSERT_TRUE(Program().SettledShot(0, "desktop-scale1"));
    KeepShot("desktop-scale1", "desktop_main_window_scale1");

    // A size of the manager's, then its maximise: the program repaints all of
    // it (the status bar along the new bottom, nothing left unpainted).
    ASSERT_TRUE(RunTool({"wmctrl", "-i", "-r", Hex(main), "-e", "0,60,50,900,640"}).Ok());
    std::optional<WindowInfo> normal;
    ASSERT_TRUE(WaitUntil([&] {
        normal = GetWindowInfo(main);
        return normal && normal->width == 900 && normal->height == 640;
    })) << "the manager's size did not take";
    // The program has taken the size when it has painted its status bar along the new bottom.
    const Rgb face{212, 208, 200};
    ASSERT_TRUE(WaitUntil([&] {
        const auto sized = Program().Shot(main, "sized");
        return sized && sized->Height() == 640 && sized->MostCommon({0, 620, sized->Width(), 20}) == face;
    }));
    ASSERT_TRUE(RunTool({"wmctrl", "-i", "-r", Hex(main), "-b", "add,maximized_vert,maximized_horz"}).Ok());
    std::optional<WindowInfo> maxed;
    ASSERT_TRUE(WaitUntil([&] {
        maxed = GetWindowInfo(main);
        return maxed && maxed->width > normal->width + 100 && maxed->height > normal->height + 100;
    }));
    // The new size is waited for in the picture (a sanitized program under
    // load may take a while to lay out and paint it), then judged.
    std::optional<Image> shot;
    WaitUntil([&] {
        shot = Program().Shot(main, "maximised");
        return shot && shot->MostCommon({0, shot->Height() - 20, shot->Width(), 20}) == face &&
               !(shot->MostCommon({normal->width, 0, shot->Width() - normal->width, shot->Height()}) == Rgb{0, 0, 0});
    });
    shot = Program().SettledShot(main, "maximised");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->MostCommon({0, shot->Height() - 20, shot->Width(), 20}), face) << "no status bar at the bottom";
    const Rect grown{normal->width, 0, shot->Width() - normal->width, shot->Height()};
    EXPECT_GT(shot->DistinctColours(grown), 2) << "the grown part was not painted";
    EXPECT_NE(shot->MostCommon(grown), (Rgb{0, 0, 0}));
    KeepShot("maximised", "desktop_main_window_maximised");

    // Back to the manager's size.
    ASSERT_TRUE(RunTool({"wmctrl", "-i", "-r", Hex(main), "-b", "remove,maximized_vert,maximized_horz"}).Ok());
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = GetWindowInfo(main);
        return now && now->width == normal->width && now->height == normal->height;
    }));
    ASSERT_TRUE(WaitUntil([&] {
        const auto back = Program().Shot(main, "back");
        return back && back->MostCommon({0, back->Height() - 20, back->Width(), 20}) == face;
    }));

    // The manager's close with a modified document: the program's close road asks.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home") && TypeText("typed "));
    ASSERT_TRUE(Key("Home") && Key("shift+End") && Key("ctrl+c"));
    ASSERT_TRUE(WaitUntil([] { return ReadClipboard().rfind("typed ", 0) == 0; }));
    ASSERT_TRUE(RunTool({"wmctrl", "-i", "-c", Hex(main)}).Ok());
    const XWindow question = WaitForOtherWindow(main);
    ASSERT_NE(question, 0u) << "no save prompt";
    FocusWindow(question);
    ASSERT_TRUE(Key("Return"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(ReadFileText(file), std::string("typed ") + kText);
    std::vector<long> placement = StoredPlacement();
    ASSERT_EQ(placement.size(), 10u) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(placement[1], 1) << "closed in its normal state";

    // The next start puts the window where the manager had it; maximised by
    // the manager, the program keeps that state in its placement at exit.
    const XWindow again = StartAndWaitForMainWindow();
    ASSERT_NE(again, 0u);
    SettleAfterStart(again);
    // (A new window's frame is guessed until the manager tells it, so its
    // client area may differ by the frame's borders.)
    std::optional<WindowInfo> restored;
    auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    ASSERT_TRUE(WaitUntil([&] {
        restored = GetWindowInfo(again);
        return restored && near(restored->width, normal->width) && near(restored->height, normal->height) &&
               near(restored->x, normal->x) && near(restored->y, normal->y);
    })) << (restored ? restored->x : 0) << "," << (restored ? restored->y : 0) << " "
        << (restored ? restored->width : 0) << "x" << (restored ? restored->height : 0);
    ASSERT_TRUE(RunTool({"wmctrl", "-i", "-r", Hex(again), "-b", "add,maximized_vert,maximized_horz"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return Maximised(again); }));
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = GetWindowInfo(again);
        return now && now->width > normal->width + 100;
    }));
    FocusWindow(again);
    ExitThroughFileMenu();
    placement = StoredPlacement();
    ASSERT_EQ(placement.size(), 10u);
    EXPECT_EQ(placement[1], 3) << "the manager's maximise is the program's";
}

// At scale 2 on a screen of the size scale 2 is used on (2560 pixels
// wide), the framed window at its first start shows whole: within the
// screen, the main toolbar to its last button, all the status bar's panes.
TEST_F(DesktopTest, AtScaleTwoTheFramedWindowShowsWhole)
{
    HiDpiScreen hidpi;
    if (!hidpi.Running()) GTEST_SKIP() << "no Xvfb for a screen of its own";
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    Program().SetEnvironment("GDK_SCALE", "2");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return Numbers(WindowProperty(main, "_NET_FRAME_EXTENTS")).size() == 4; }));
    // The window within the screen.
    const auto screen = Program().SettledShot(0, "desktop-scale2");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Width(), 2560);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    EXPECT_GE(info->x, 0);
    EXPECT_GE(info->y, 0);
    EXPECT_LE(info->x + info->width, screen->Width());
    EXPECT_LE(info->y + info->height, screen->Height());
    KeepShot("desktop-scale2", "desktop_main_window_scale2");
    // Nothing of it clipped by the window's right edge.
    const auto shot = Program().SettledShot(main, "window-scale2");
    ASSERT_TRUE(shot);
    ExpectToolbarWhole(*shot, 2);
    EXPECT_EQ(StatusBarPanes(*shot, 2), 9) << "panes cut off in a window " << shot->Width() << " wide";
    KeepShot("window-scale2", "desktop_main_window_only_scale2");
    ExitThroughFileMenu();
}

// At scale 2 under the manager the message pane says "Ready" once the
// program has started, with no key pressed: the text set at start-up is
// painted without input to wake it. (The pointer rests off the window: on
// the row of window tabs, away from a tab, it empties the pane on purpose.)
TEST_F(DesktopTest, AtScaleTwoTheStatusBarSaysReadyWithoutInput)
{
    HiDpiScreen hidpi;
    if (!hidpi.Running()) GTEST_SKIP() << "no Xvfb for a screen of its own";
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    Program().SetEnvironment("GDK_SCALE", "2");
    ASSERT_TRUE(Xdotool({"mousemove", "2559", "1599"}));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_FALSE(2559 >= info->x && 2559 < info->x + info->width && 1599 >= info->y &&
                 1599 < info->y + info->height)
        << "the pointer lies over the window";
    // The word's dark pixels at the left end of the bar, below the pane's top edge.
    constexpr int scale = 2;
    std::optional<Image> shot;
    const bool ready = WaitUntil(
        [&] {
            shot = Program().Shot(main, "ready-scale2");
            return shot && shot->DarkPixels({4 * scale, shot->Height() - 18 * scale, 120 * scale, 15 * scale}) > 40;
        },
        Ms(8000));
    ASSERT_TRUE(shot);
    KeepShot("ready-scale2", "desktop_status_ready_scale2");
    EXPECT_TRUE(ready) << "the message pane stays empty: "
                       << shot->DarkPixels({4 * scale, shot->Height() - 18 * scale, 120 * scale, 15 * scale})
                       << " dark pixels";
    FocusWindow(main);
    ExitThroughFileMenu();
}

// The status bar's panes (encoding, caret, file type, the four key states,
// read-only and recording) all show at both scales, at the first start and
// in the manager's frame: none is cut off by a window narrower than they are.
// (Scale 1 on the test run's shared screen, scale 2 on a 2560-pixel screen
// of its own.)
TEST_F(DesktopTest, TheStatusBarShowsAllItsPanesAtScaleOneAndTwo)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::optional<HiDpiScreen> hidpi;
        if (scale == 2) {
            hidpi.emplace();
            if (!hidpi->Running()) GTEST_SKIP() << "no Xvfb for a screen of its own";
        }
        WindowManager wm;
        if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
        Program().SetEnvironment("GDK_SCALE", std::to_string(scale));
        // Each scale from a first start: no placement of an earlier run.
        std::filesystem::remove(Program().SettingsFile());
        const XWindow main = StartAndWaitForMainWindow();
        ASSERT_NE(main, 0u);
        SettleAfterStart(main);
        const auto shot = Program().SettledShot(main, "status-scale" + std::to_string(scale));
        ASSERT_TRUE(shot);
        EXPECT_EQ(StatusBarPanes(*shot, scale), 9) << "panes cut off in a window " << shot->Width() << " wide";
        const auto info = GetWindowInfo(main);
        ASSERT_TRUE(info);
        const auto screen = Program().SettledShot(0, "status-screen" + std::to_string(scale));
        ASSERT_TRUE(screen);
        EXPECT_GE(info->x, 0);
        EXPECT_LE(info->x + info->width, screen->Width()) << "the window runs off the screen";
        KeepShot("status-scale" + std::to_string(scale), "desktop_status_bar_scale" + std::to_string(scale));
        ExitThroughFileMenu();
    }
}

// A placement kept from an earlier run comes back exactly in the manager's
// frame: the frame is known before the window first shows, so the window
// neither lands off by the frame's borders nor moves when the manager's
// answer arrives, and the same placement is stored again at exit.
TEST_F(DesktopTest, AStoredPlacementComesBackExactlyInTheManagersFrame)
{
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    WriteSettings("[Settings]\nMain=0,1,-1,-1,-1,-1,130,90,930,690\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    const auto first = GetWindowInfo(main);
    ASSERT_TRUE(first);
    std::vector<long> ext;
    ASSERT_TRUE(WaitUntil([&] {
        ext = Numbers(WindowProperty(main, "_NET_FRAME_EXTENTS"));
        return ext.size() == 4 && ext[2] > 0;
    }));
    SettleAfterStart(main);
    const auto settled = GetWindowInfo(main);
    ASSERT_TRUE(settled);
    // (left, right, top, bottom) around the client area.
    EXPECT_EQ(settled->x, 130 + ext[0]);
    EXPECT_EQ(settled->y, 90 + ext[2]);
    EXPECT_EQ(settled->width, 800 - ext[0] - ext[1]);
    EXPECT_EQ(settled->height, 600 - ext[2] - ext[3]);
    EXPECT_EQ(first->width, settled->width) << "the client area changed size once the manager answered";
    EXPECT_EQ(first->height, settled->height) << "the client area changed size once the manager answered";
    ExitThroughFileMenu();
    const std::vector<long> placement = StoredPlacement();
    ASSERT_EQ(placement.size(), 10u) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ((std::vector<long>(placement.begin() + 6, placement.end())), (std::vector<long>{130, 90, 930, 690}));
}

// Looking along the middle row: the first column of the documents' area
// (a long run of the MDI client's dark grey, which edges' shadows are not),
// where the left dock bar ends.
int DocumentsLeft(const Image& shot)
{
    const Rgb grey{128, 128, 128};
    const int y = shot.Height() / 2;
    for (int x = 0, run = 0; x < shot.Width(); ++x) {
        run = shot.At(x, y) == grey ? run + 1 : 0;
        if (run == 40) return x - 39;
    }
    return shot.Width();
}

// How thick the drag outline drawn over the documents' area (the MDI
// client's grey) is at its left side: the most pixels one row of its middle
// third changes, counted from the outline's leftmost column. 0 when nothing
// of the area changed.
int OutlineThickness(const Image& before, const Image& during)
{
    if (before.Width() != during.Width() || before.Height() != during.Height()) return 0;
    const Rgb grey{128, 128, 128};
    auto changed = [&](int x, int y) { return before.At(x, y) == grey && !(during.At(x, y) == grey); };
    int left = before.Width(), top = before.Height(), right = -1, bottom = -1;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x)
            if (changed(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return 0;
    int thickest = 0;
    const int third = (bottom - top) / 3;
    for (int y = top + third; y <= bottom - third; ++y)
        for (int x = std::min(right, left + 12); x >= left; --x)
            if (changed(x, y)) {
                thickest = std::max(thickest, x - left + 1);
                break;
            }
    return thickest;
}

// A floating toolbar or panel in the manager's hands is still dragged by
// its own small caption: dropped on the main window's left edge it docks
// there. Dragged off with Ctrl, the panel shows the floating outline.
TEST_F(DesktopTest, AFloatingBarDraggedByItsCaptionDocksUnderTheManager)
{
    WindowManager wm;
    if (!wm.Running()) GTEST_SKIP() << "openbox could not start (tools/install-deps installs it)";
    WriteSettings("[Preferences]\nMDITabsAttached=0\n[Settings]\nMain=0,1,-1,-1,-1,-1,40,40,940,740\n");
    struct Bar {
        const char* name;
        bool ctrl; // held to float it
        // Where it is grabbed in the main window, given where the documents' area ends below.
        std::function<std::pair<int, int>(int documentsBottom)> grab;
    };
    // (The panel first: the left dock runs the window's full height, and a
    // toolbar docked there first would be under the panel's grip.)
    const Bar bars[] = {
        {"the output panel, with Ctrl", true, [](int bottom) { return std::pair{10, bottom + 50}; }},
        {"the main toolbar, by its gripper", false, [](int) { return std::pair{4, 36}; }},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        const XWindow main = StartAndWaitForMainWindow();
        ASSERT_NE(main, 0u);
        SettleAfterStart(main);
        const auto info = GetWindowInfo(main);
        ASSERT_TRUE(info);
        const auto before = Program().SettledShot(main, "float-before");
        ASSERT_TRUE(before);
        const int documentsLeft = DocumentsLeft(*before);
        const auto [gx, gy] = bar.grab(DocumentsBottom(*before));

        // Dragged into the documents' area it floats in a frame of its own.
        const std::string m = std::to_string(main);
        ASSERT_TRUE(Xdotool({"mousemove", "--window", m, std::to_string(gx), std::to_string(gy)}));
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        if (bar.ctrl) ASSERT_TRUE(Xdotool({"keydown", "ctrl"}));
        ASSERT_TRUE(Xdotool({"mousemove", "--window", m, std::to_string(info->width / 2), std::to_string(info->height / 2 - 40)}));
        ASSERT_TRUE(Xdotool({"mousemove", "--window", m, std::to_string(info->width / 2), std::to_string(info->height / 2)}));
        if (bar.ctrl) {
            // Meanwhile the floating frame's outline shows, as thick as ever
            // though the manager's borders are a pixel wide.
            int thickness = 0;
            WaitUntil(
                [&] {
                    const auto during = Program().Shot(main, "float-outline");
                    thickness = during ? OutlineThickness(*before, *during) : 0;
                    return thickness >= 3;
                },
                Ms(5000));
            EXPECT_GE(thickness, 3) << "the outline is " << thickness << " pixels thick";
            KeepShot("float-outline", "desktop_floating_drag_outline");
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        if (bar.ctrl) ASSERT_TRUE(Xdotool({"keyup", "ctrl"}));
        XWindow floating = 0;
        WaitUntil([&] {
            for (XWindow w : FindWindowsByClass(".*")) {
                const auto wi = GetWindowInfo(w);
                if (w != main && wi && wi->width > 40 &&
                    WindowProperty(w, "_NET_WM_WINDOW_TYPE").find("UTILITY") != std::string::npos)
                    floating = w;
            }
            return floating != 0;
        });
        ASSERT_NE(floating, 0u) << "it did not float";
        ASSERT_TRUE(Program().SettledShot(floating, "float-floating"));

        // Its caption is the program's: a drag from it to the main window's
        // left edge docks it there, from the first press on the new frame.
        ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(floating), "30", "6"}));
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        ASSERT_TRUE(Xdotool({"mousemove", "--window", m, "80", std::to_string(info->height / 2)}));
        ASSERT_TRUE(Xdotool({"mousemove", "--window", m, "2", std::to_string(info->height / 2)}));
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        std::optional<Image> after;
        EXPECT_TRUE(WaitUntil([&] {
            after = Program().Shot(main, "float-docked-left");
            return after && DocumentsLeft(*after) > documentsLeft + 15;
        })) << "it did not dock at the left";
        EXPECT_TRUE(WaitUntil([&] {
            const auto wi = GetWindowInfo(floating);
            return !wi || !wi->viewable;
        })) << "the floating frame stays";
        KeepShot("float-docked-left", std::string("desktop_docked_left_under_manager_") + (bar.ctrl ? "panel" : "toolbar"));
        ExitThroughFileMenu();
    }
}

TEST_F(DesktopTest, TheDesktopThemeColoursTheProgram)
{
    // The user's theme: GTK reads these at the program's start.
    WriteFileText(Program().Root() / "home/config/gtk-3.0/gtk.css",
                  "window.background { background-color: #6a8caf; color: #101010; }\n");
    WriteFileText(Program().Root() / "home/config/gtk-3.0/settings.ini",
                  "[Settings]\ngtk-font-name = DejaVu Sans 11\n");
    Program().SetDesktopLook(true);
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "themed");
    ASSERT_TRUE(shot);
    // The status bar along the bottom has the theme's face colour.
    EXPECT_EQ(shot->MostCommon({0, shot->Height() - 20, shot->Width(), 20}), (Rgb{0x6a, 0x8c, 0xaf}));
    KeepShot("themed", "desktop_main_window_themed");
    ExitThroughFileMenu();
}

} // namespace
