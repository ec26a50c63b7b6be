// The bar layout of the running program lasts: the output panel dragged out
// to float with the real pointer is floating again, at the same place and
// size, when the program starts the next time, and the layout file and the
// bar ids are on disk.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace progtest;

namespace {

std::set<XWindow> TopLevels()
{
    std::set<XWindow> out;
    for (const WindowInfo& w : ViewableTopLevelsTopFirst()) out.insert(w.id);
    return out;
}

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv).Ok();
}

// The text as the map file stores its strings (UTF-16, little-endian).
std::string Wide(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

class BarStateTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) WindowTabsOff();
    }
};

TEST_F(BarStateTest, FloatingOutputPanelComesBackAfterRestart)
{
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto docked = Program().SettledShot(main, "docked");
    ASSERT_TRUE(docked);
    const int panelTop = DocumentsBottom(*docked);
    ASSERT_LT(panelTop, info->height - 60) << "no panel below the documents' area";

    // Dragged by its caption with Ctrl held, the panel floats in a frame of its own.
    const std::set<XWindow> tops = TopLevels();
    const std::string m = std::to_string(main);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m, "10", std::to_string(panelTop + 50)}));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    ASSERT_TRUE(Xdotool({"keydown", "ctrl"}));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m, std::to_string(info->width / 2), std::to_string(info->height / 2 - 40)}));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m, std::to_string(info->width / 2), std::to_string(info->height / 2)}));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(Xdotool({"keyup", "ctrl"}));
    XWindow floating = 0;
    WaitUntil([&] {
        for (XWindow w : TopLevels())
            if (!tops.count(w)) floating = w;
        return floating != 0;
    });
    ASSERT_NE(floating, 0u) << "the panel did not float";
    const auto floatingBefore = Program().SettledShot(floating, "floating-before");
    ASSERT_TRUE(floatingBefore);
    const auto before = GetWindowInfo(floating);
    ASSERT_TRUE(before);
    ExitThroughFileMenu();

    const std::string layout = ReadFileText(Program().DataDir() / "Vesk Pro ToolBarStates.map");
    EXPECT_NE(layout.find(Wide("[WorkspaceDockState-Summary]Bars")), std::string::npos);
    EXPECT_NE(layout.find(Wide("[WorkspaceDockState-Bar0]BarID")), std::string::npos);
    EXPECT_NE(layout.find(Wide("Output Panel")), std::string::npos);
    const std::string ids = ReadFileText(Program().DataDir() / "RestoreState.map");
    EXPECT_NE(ids.find(Wide("NextChildWindowID")), std::string::npos);
    EXPECT_NE(ids.find(Wide("Workspace Panel")), std::string::npos);

    // The next start: the panel floats again where it was, as large as it
    // was, and the documents' area reaches down to the status bar.
    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    std::optional<WindowInfo> again;
    WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.id != main && std::abs(w.width - before->width) <= 2 && std::abs(w.height - before->height) <= 2)
                again = w;
        return again.has_value();
    });
    ASSERT_TRUE(again) << "no floating panel after the restart";
    EXPECT_NEAR(again->x, before->x, 2);
    EXPECT_NEAR(again->y, before->y, 2);
    const auto restored = Program().SettledShot(main, "restored");
    ASSERT_TRUE(restored);
    // Left of the floating frame, where the docked panel stood, the
    // documents' area now shows.
    const Rgb grey{128, 128, 128};
    EXPECT_FALSE(docked->At(60, panelTop + 40) == grey);
    EXPECT_TRUE(restored->At(60, panelTop + 40) == grey) << "the panel is docked at the bottom again";
    // The frame stands above the main window that owns it, drawn as it was.
    const auto floatingAfter = Program().SettledShot(again->id, "floating-after");
    ASSERT_TRUE(floatingAfter);
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{floatingBefore->Width() / 4, floatingBefore->Height() / 2},
                               std::pair{floatingBefore->Width() / 4, 12}})
        EXPECT_TRUE(floatingAfter->At(x, y) == floatingBefore->At(x, y)) << "at " << x << ", " << y;
    KeepShot("restored", "program_bar_state_restored");
    KeepShot("floating-after", "program_bar_state_floating_panel");
    ExitThroughFileMenu();
}

} // namespace
