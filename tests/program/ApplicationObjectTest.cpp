// The Application object in the running program: the start-up script
// schedules a call that another script file answers, hands it a value
// through an event, asks to be told when the user saves a document and
// keeps a registry value that the next run of the program reads. Every
// result is written to the settings file, which the test reads.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

constexpr Rgb kShadow{128, 128, 128}; // the sunken pane borders of the status bar

// The columns of the status bar's pane borders and the row through them,
// searched from the bottom of the window.
std::pair<int, std::vector<int>> StatusBarEdges(const Image& image)
{
    for (int y = image.Height() - 5; y > image.Height() - 60 && y > 3; --y) {
        std::vector<int> edges;
        for (int x = 6; x < image.Width() - 6; ++x) {
            bool line = true;
            for (int dy = -3; dy <= 3 && line; ++dy) line = image.At(x, y + dy) == kShadow;
            if (line && (edges.empty() || edges.back() != x - 1)) edges.push_back(x);
        }
        if (edges.size() >= 9) return {y, edges};
    }
    return {-1, {}};
}

class ApplicationObjectTest : public ProgramTest {};

TEST_F(ApplicationObjectTest, ScheduledCallsEventsNotificationsAndTheRegistry)
{
    Program().AddTool("Check/Scheduled.script",
                      "!!script\n"
                      "function Later(number, argument) {\n"
                      "  Application.setConfiguration('Check', 'scheduled',\n"
                      "      argument + ' ' + Application.getEvent('handoff', 'later') + ' ' +\n"
                      "      (Application.getEvent('handoff', 'later') == null));\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("Check/Saved.script",
                      "!!script\n"
                      "function OnNotify(name, value) {\n"
                      "  var count = Number(Application.getConfiguration('Check', 'saved', '0')) + 1;\n"
                      "  Application.setConfiguration('Check', 'saved', String(count));\n"
                      "  var tab = Application.getWindowAtMDITabIndex(0);\n"
                      "  Application.setConfiguration('Check', 'active', Application.getActiveMDIWindow() + '|' +\n"
                      "      (tab ? tab.type : 'none') + '|' + Application.getWindowAtMDITabIndex(5));\n"
                      "  var main = Application.getWindowRect('Main');\n"
                      "  Application.setConfiguration('Check', 'main', String(main.right > main.left && \n"
                      "      Application.getWindowID() != 0));\n"
                      "  var before = Application.outputPanelVisible;\n"
                      "  Application.outputPanelVisible = false;\n"
                      "  Application.setConfiguration('Check', 'panel', before + '|' + Application.outputPanelVisible);\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var tools = File.getToolsPath();\n"
                      "  var known = Application.getRegistryValue('HKEY_CURRENT_USER', 'Software\\\\VeskCheck', 'kept');\n"
                      "  Application.setConfiguration('Check', 'registry', known == '' ? 'none' : known);\n"
                      "  Application.setRegistryValue('HKEY_CURRENT_USER', 'Software\\\\VeskCheck', 'kept', 'across runs');\n"
                      "  Application.setConfiguration('Check', 'short', String(\n"
                      "      Application.setRegistryValue('HKCU', 'Software\\\\VeskCheck', 'kept', 'x')));\n"
                      "  Application.setEvent('handoff', 'handed');\n"
                      "  Application.registerNotify(tools + '/Check/Saved.script', 'editor.saved');\n"
                      "  Application.schedule(function (value) {\n"
                      "      Application.setConfiguration('Check', 'callback', value); }, 0, 'called back');\n"
                      "  Application.setConfiguration('Check', 'planned', String(\n"
                      "      Application.schedule('Later', 0, 'ran', tools + '/Check/Scheduled.script')));\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Notes.txt", "first\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    // The scheduled call ran with its argument (after the run's number, as
    // every asynchronous run gets it) and took the event's value once.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("scheduled=ran handed true"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("planned=true"); }));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("callback=called back"); }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("registry=none"));
    EXPECT_TRUE(SettingsHold("short=false"));

    // The user changes the document and saves it: the script is told once.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Notes.txt") != std::string::npos; }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find('x') != std::string::npos; })) << ReadFileText(file);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("saved=1"); })) << ReadFileText(Program().SettingsFile());
    // The script told of the save (its last line written last) sees the
    // document's window first among the tabs, and hid the output panel.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("panel=true|false"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("active=" + file.string() + "|Window|undefined")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("main=true"));
    EXPECT_EQ(Program().Terminate(), 0);

    // The next run reads what the first one put in the registry.
    ASSERT_TRUE(Program().Start());
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("registry=across runs"); })) << Program().Diagnosis();
    EXPECT_EQ(Program().Terminate(), 0);
}

// A recording the start-up script starts shows "REC" in the text colour in
// the status bar's last pane; text the script puts on the clipboard is on
// the display's clipboard.
TEST_F(ApplicationObjectTest, ARecordingShowsRecInTheStatusBar)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  Application.setConfiguration('Check', 'started', String(Application.startMacroRecord()));\n"
                      "  Application.setClipboardText('put there by a script');\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("started=true"); }));
    std::optional<Image> shot;
    int dark = 0;
    // The pane is repainted after the message: wait for the text to turn dark.
    EXPECT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(main, "status-bar-rec");
        if (!shot) return false;
        const auto [y, edges] = StatusBarEdges(*shot);
        if (edges.size() < 9) return false;
        const Rect rec{edges[8] + 2, y - 5, 36, 11};
        dark = shot->DarkPixels(rec, 60);
        return dark > 8;
    })) << "dark pixels in the REC pane: " << dark;
    KeepShot("status-bar-rec", "application-status-bar-rec");
    // Other programs read the script's clipboard text.
    std::string clipboard;
    EXPECT_TRUE(WaitUntil([&] { return (clipboard = ReadClipboard()) == "put there by a script"; })) << clipboard;
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
