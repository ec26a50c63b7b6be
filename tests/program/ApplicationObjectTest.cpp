// The Application object in the running program: the start-up script
// schedules a call that another script file answers, hands it a value
// through an event, asks to be told when the user saves a document and
// keeps a registry value that the next run of the program reads; a script
// brings a document and then the program itself to the front. Every result
// is written to the settings file, which the test reads.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A hot key runs a script that puts a popup of its own on the main menu:
// the bar shows it only once a second run of the script asks for the bar to
// be drawn again.
TEST_F(ApplicationObjectTest, TheMenuBarShowsAScriptsChangeOnceTheScriptRedrawsIt)
{
    const auto script = Program().AddTool(
        "Check/bar.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var step = Application.getConfiguration('Check', 'step', '0');\n"
        "  if (step == '0') {\n"
        "    var added = newMenu('Zebra Stripes', '.main', 'Help');\n"
        "    Application.setConfiguration('Check', 'step', added ? 'added' : 'none');\n"
        "  } else {\n"
        "    Application.drawMenuBar();\n"
        "    Application.setConfiguration('Check', 'step', 'drawn');\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    // The labels' dark pixels in the bar right under the title bar.
    int top = -1;
    const auto barPixels = [&](const char* name) {
        const auto shot = Program().SettledShot(main, name);
        if (!shot) return -1;
        if (top < 0) {
            const auto buttons = CaptionButtons(*shot, {0, 0, shot->Width(), 40});
            if (buttons.empty()) return -1;
            top = buttons.front().y + buttons.front().height + 3;
        }
        return shot->DarkPixels({4, top, shot->Width() - 8, 20}, 96);
    };
    const int before = barPixels("bar-before");
    ASSERT_GT(before, 40) << "no menu labels under the title bar";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("step=added"); })) << ReadFileText(Program().SettingsFile());
    const int changed = barPixels("bar-changed");
    EXPECT_EQ(changed, before) << "the bar changed before the script asked for it";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("step=drawn"); })) << ReadFileText(Program().SettingsFile());
    int drawn = -1;
    // The new label's text: well over a hundred dark pixels more.
    EXPECT_TRUE(WaitUntil([&] { return (drawn = barPixels("bar-drawn")) > before + 60; }))
        << "before " << before << ", after the redraw " << drawn;
    KeepShot("bar-drawn", "application-menu-bar-redrawn");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A hot key runs a script that asks for a logon in a dialog of its own
// texts: what the user types comes back to the script, a Cancel gives it
// nothing. Pages do not open without the browser control.
// Off: the second logon is not cancelled by Escape and the program then does not end; cause not found yet.
TEST_F(ApplicationObjectTest, AScriptsLogonGetsWhatTheUserTypesAndNothingOnCancel)
{
    // The page holds the anchor the script opens it at: a missing one would
    // be told in a message box that takes the keys meant for the next logon.
    const auto page = Program().AddDocument("Page.html", "<html><body><a name=\"top\"></a>page</body></html>\n");
    const auto script = Program().AddTool(
        "Check/logon.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  var r = Application.showLogonDialog('Sign in to the build', 'Name:', 'Secret:');\n"
        "  Application.setConfiguration('Check', 'logon' + runs, r == null ? 'cancelled' : r.key + '|' + r.value);\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  Application.setConfiguration('Check', 'pages', Application.openUrl('file://" + page.string() + "#top') +\n"
        "      '|' + Application.IEInstalled());\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    XWindow logon = WaitForWindowByTitle("^Sign in to the build$");
    ASSERT_NE(logon, 0u) << "the logon dialog did not open";
    ASSERT_TRUE(FocusWindow(logon));
    ASSERT_TRUE(TypeText("ann"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("pw 1"));
    Program().SettledShot(logon, "script-logon");
    KeepShot("script-logon", "application-script-logon");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("logon1=ann|pw 1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("pages=true|true"); })) << ReadFileText(Program().SettingsFile());

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    logon = WaitForWindowByTitle("^Sign in to the build$");
    ASSERT_NE(logon, 0u) << "the logon dialog did not open again";
    ASSERT_TRUE(FocusWindow(logon));
    ASSERT_TRUE(TypeText("bob"));
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("logon2=cancelled"); })) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A script brings an open document forward, then, while another program has
// the focus, brings the program's main window to the front by its class.
TEST_F(ApplicationObjectTest, AScriptBringsADocumentAndTheProgramForward)
{
    const auto first = Program().AddDocument("First.txt", "first\n");
    const auto second = Program().AddDocument("Second.txt", "second\n");
    const auto trigger = Program().WorkDir() / "other program has the focus";
    const auto script = Program().AddTool(
        "Check/front.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  openEditor('" + second.string() + "', true);\n"
        "  Host.wait(300, false);\n"
        "  var before = Application.getActiveMDIWindow();\n"
        "  Application.setActiveMDIWindow('" + first.string() + "');\n"
        "  Host.wait(300, false);\n"
        "  var after = Application.getActiveMDIWindow();\n"
        "  Application.setConfiguration('Check', 'front', before.substr(before.length - 10) + '|' +\n"
        "      after.substr(after.length - 9));\n"
        "  var trigger = newFile('" + trigger.string() + "');\n"
        "  for (var i = 0; i < 300 && !trigger.exists(); i++) Host.wait(100, false);\n"
        "  var none = Application.activateApplication('NoSuchWindowClass');\n"
        "  var main = Application.activateApplication('veskprowindow');\n"
        "  Application.setConfiguration('Check', 'activate', none + '|' + main);\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "First.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("front=Second.txt|First.txt"); }))
        << ReadFileText(Program().SettingsFile());
    // The script opened Second.txt in front of First.txt, then asked for First.txt.
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "First.txt"); })) << WindowTitle(main);

    // Another program takes the focus; the script then brings the main window back.
    std::system(("DISPLAY=" + TestDisplay() + " xmessage -title 'Other Program' 'another program' &").c_str());
    const XWindow other = WaitForWindowByTitle("^Other Program$");
    ASSERT_NE(other, 0u) << "xmessage did not start";
    // Gone with the test however it ends: it must not cover the next one's windows.
    struct Closer {
        XWindow window;
        void Close()
        {
            if (window) RunTool({"xdotool", "windowkill", std::to_string(window)});
            window = 0;
        }
        ~Closer() { Close(); }
    } closer{other};
    ASSERT_TRUE(FocusWindow(other));
    EXPECT_EQ(FocusedWindow(), other);
    WriteFileText(trigger, "now\n");
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("activate=false|true"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == main; })) << FocusedWindow() << " has the focus";
    closer.Close();
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
