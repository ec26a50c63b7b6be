// Docking in the running program with the real pointer, where a drop used
// to leave a bar unusable: the Workspace panel dropped into the output
// panel's row leaves the output panel a usable width, kept at exit.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv).Ok();
}

// Presses the left button at (x, y) of the window, moves through each
// point in turn and releases it at the last.
bool DragThrough(XWindow window, int x, int y, const std::vector<std::pair<int, int>>& points)
{
    const std::string w = std::to_string(window);
    bool ok = Xdotool({"mousemove", "--window", w, std::to_string(x), std::to_string(y)});
    ok = ok && Xdotool({"mousedown", "1"});
    for (const auto& [px, py] : points)
        ok = ok && Xdotool({"mousemove", "--window", w, std::to_string(px), std::to_string(py)});
    ok = ok && Xdotool({"mouseup", "1"});
    return ok;
}

// A number from the settings file ("name=value"); -1 when it is missing.
int SettingNumber(const std::string& settings, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(settings, m, std::regex("\n" + name + "=(-?[0-9]+)"))) return -1;
    return std::stoi(m[1].str());
}

// Where the Workspace panel's caption stands once View/Workspace Panel has
// shown it (window coordinates): along its top, at the left.
constexpr int kWorkspaceCaptionX = 60, kWorkspaceCaptionY = 83;

class DockingFaultsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) WindowTabsOff();
    }
    XWindow main_ = 0;
};

} // namespace

// The Workspace panel, docked at the left, dragged by its caption down
// through the output panel's row and dropped near the window's bottom edge:
// both panels share the bottom, the output panel keeps a usable width, and
// that width is what the exit keeps.
TEST_F(DockingFaultsTest, TheWorkspacePanelDroppedIntoTheOutputRowLeavesTheOutputPanelAUsableWidth)
{
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    SettleAfterStart(main_);
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    // View/Workspace Panel shows it, docked at the left.
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("w"));
    const auto before = Program().SettledShot(main_, "before-drag");
    ASSERT_TRUE(before);
    const int panelTop = DocumentsBottom(*before);
    ASSERT_LT(panelTop, info->height - 60) << "no output panel below the documents' area";
    // The Workspace panel's caption runs along its top, below the toolbar.
    const int grabX = kWorkspaceCaptionX, grabY = kWorkspaceCaptionY;
    ASSERT_TRUE(DragThrough(main_, grabX, grabY,
                            {{grabX + 20, grabY + 40},
                             {info->width / 3, panelTop + 40},
                             {info->width / 3, info->height - 45},
                             {info->width / 3, info->height - 37}}));
    const auto after = Program().SettledShot(main_, "after-drop");
    ASSERT_TRUE(after);
    KeepShot("after-drop", "workspace-dropped-into-output-row");
    ExitThroughFileMenu();
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_GE(SettingNumber(settings, "OutputWindowWidth"), 100) << settings;
}

