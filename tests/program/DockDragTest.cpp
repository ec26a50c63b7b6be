// The output panel of the running program dragged with the real pointer:
// with Ctrl held it floats in a small frame of its own, a double click on
// that frame's caption docks it back, and dragged by its caption to the left
// edge it docks there, the documents' area taking the room it left at the
// bottom. The screenshots are kept with the test tree.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace progtest;

namespace {

const Rgb kGrey{128, 128, 128};  // the documents' area (the MDI client)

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

// Presses the left button at (x, y) of `from`, moves through `via` to
// (toX, toY) of `to` and releases it there; Ctrl is held after the press
// when asked.
bool Drag(XWindow from, int x, int y, XWindow to, int viaX, int viaY, int toX, int toY, bool ctrl)
{
    const std::string f = std::to_string(from), t = std::to_string(to);
    bool ok = Xdotool({"mousemove", "--window", f, std::to_string(x), std::to_string(y)});
    ok = ok && Xdotool({"mousedown", "1"});
    if (ctrl) ok = ok && Xdotool({"keydown", "ctrl"});
    ok = ok && Xdotool({"mousemove", "--window", t, std::to_string(viaX), std::to_string(viaY)});
    ok = ok && Xdotool({"mousemove", "--window", t, std::to_string(toX), std::to_string(toY)});
    ok = ok && Xdotool({"mouseup", "1"});
    if (ctrl) ok = ok && Xdotool({"keyup", "ctrl"});
    return ok;
}

class DockDragTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) WindowTabsOff();
    }
};

TEST_F(DockDragTest, OutputPanelFloatsWithCtrlDocksBackAndDocksLeft)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto before = Program().SettledShot(main, "docked-bottom");
    ASSERT_TRUE(before);
    const int panelTop = DocumentsBottom(*before);
    ASSERT_LT(panelTop, info->height - 60) << "no panel below the documents' area";
    // The caption runs down the panel's left edge, its buttons at the top.
    const int grabX = 10, grabY = panelTop + 50;

    // With Ctrl held it floats: a new top-level window of the program.
    const std::set<XWindow> tops = TopLevels();
    ASSERT_TRUE(Drag(main, grabX, grabY, main, info->width / 2, info->height / 2 - 40, info->width / 2,
                     info->height / 2, true));
    XWindow floating = 0;
    WaitUntil([&] {
        for (XWindow w : TopLevels())
            if (!tops.count(w)) floating = w;
        return floating != 0;
    });
    ASSERT_NE(floating, 0u) << "the panel did not float";
    const auto floatShot = Program().SettledShot(floating, "floating");
    ASSERT_TRUE(floatShot);
    EXPECT_LT(floatShot->Width(), info->width) << "a small frame, not another main window";

    // A double click on its caption docks it back. Under load the two
    // clicks may reach the server further apart than a double click allows:
    // then it is clicked again, as a user would.
    bool docked = false;
    for (int attempt = 0; attempt < 3 && !docked; ++attempt) {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(floating), "30", "6"}));
        ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        docked = WaitUntil([&] { return !TopLevels().count(floating); }, Ms(3000));
    }
    EXPECT_TRUE(docked) << "the floating frame stays";
    const auto back = Program().SettledShot(main, "docked-back");
    ASSERT_TRUE(back);
    EXPECT_EQ(DocumentsBottom(*back), panelTop);

    // Dragged by its caption to the left edge it docks there: the documents'
    // area reaches down to the status bar and no longer starts at the left.
    ASSERT_TRUE(Drag(main, grabX, grabY, main, 80, info->height / 2, 2, info->height / 2, false));
    std::optional<Image> after;
    WaitUntil([&] {
        after = Program().SettledShot(main, "docked-left");
        return after && DocumentsBottom(*after) > panelTop + 40;
    });
    ASSERT_TRUE(after);
    EXPECT_GT(DocumentsBottom(*after), panelTop + 40) << "the bottom panel is still there";
    const int y = info->height / 2;
    EXPECT_TRUE(before->At(60, y) == kGrey) << "documents at the left before";
    EXPECT_FALSE(after->At(60, y) == kGrey) << "the panel stands at the left";
    KeepShot("docked-left", "program_panel_docked_left");
    ExitThroughFileMenu();
}

} // namespace
