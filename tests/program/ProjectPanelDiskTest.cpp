// The workspace panel's trees on disks that refuse them something: the
// user's inotify watches used up (in a user namespace of the test's own,
// whose limit binds no other process), folders the program may not read
// (the program started without the capabilities that let root read
// everything), a folder shown busy while it is read, and links that lead
// back to a folder shown above them.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace progtest;

namespace {

class ProjectPanelDiskTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    }

    // Adds the tools tab "Checks" over `folder` (and a tab "Other" over
    // `other` when given) at start-up, binds Ctrl+Shift+F6 to a script of
    // `keyBody` (the body of DoCommand; `Probe()` writes the "Results"
    // output tab's lines into the value "out"), and starts.
    XWindow StartWithTabs(const std::filesystem::path& folder, const std::string& keyBody,
                          const std::filesystem::path& other = {})
    {
        const std::string otherTab =
            other.empty() ? "" : "  Application.addWorkspaceTab('Other', '', '" + other.string() + "', '', 0, 0);\n";
        Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                          "!!script\n"
                          "function OnNotify(a) {\n" + otherTab +
                          "  Application.addWorkspaceTab('Checks', '', '" + folder.string() + "', '', 0, 0);\n"
                          "  Application.selectWorkspaceTab('Checks');\n"
                          "  Application.setConfiguration('Check', 'tab', 'added');\n"
                          "}\n"
                          "!!/script\n");
        const auto key = Program().AddTool("Check/key.script",
                                           "!!script\n"
                                           "function Probe() {\n"
                                           "  var e = Host.getOutput('Results', false).getEditor(), text = [];\n"
                                           "  if (e) for (var i = 0; i < e.getLineCount(); i++)\n"
                                           "    text.push(e.copy(i, 0, i, e.getLineLength(i)));\n"
                                           "  Application.setConfiguration('Check', 'out', text.join('|'));\n"
                                           "}\n"
                                           "function Cfg(name) { return String(Application.getConfiguration('Check', name, '')); }\n"
                                           "function DoCommand(id, p) {\n" + keyBody +
                                           "  var n = Number(Cfg('n') || '0');\n"
                                           "  Application.setConfiguration('Check', 'n', String(n + 1));\n"
                                           "}\n"
                                           "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow();
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return SettingsHold("tab=added"); })) << ReadFileText(Program().SettingsFile());
        SettleAfterStart(main);
        return main;
    }

    // Presses the key once the press before has been served; false when it
    // was not served.
    bool PressKey(XWindow main)
    {
        const std::string before = SettingValue("n");
        FocusWindow(main);
        if (!Key("ctrl+shift+F6")) return false;
        return WaitUntil([&] { return SettingValue("n") != before; });
    }

    // Presses the key, then Enter, until the script `name` has run (its
    // folder may still be read in the background at the first presses).
    bool RunByKey(XWindow main, const std::string& name)
    {
        return WaitUntil(
            [&] {
                if (!PressKey(main)) return false;
                Key("Return");
                return WaitUntil([&] { return SettingValue("log").find(name + ";") != std::string::npos; }, Ms(1500));
            },
            Ms(20000));
    }
};

// A tool script that adds its name to the value "log".
std::string LoggingScript(const std::string& name)
{
    return "!!script\n"
           "function DoCommand(id, p) {\n"
           "  var log = String(Application.getConfiguration('Check', 'log', ''));\n"
           "  Application.setConfiguration('Check', 'log', log + '" + name + ";');\n"
           "}\n"
           "!!/script\n";
}

// Whether the kernel lets this test make a user namespace of its own and
// set the inotify watch limit inside it.
bool UserNamespaceLimitsWork()
{
    return RunTool({"unshare", "-U", "-r", "--", "sh", "-c", "echo 0 > /proc/sys/user/max_inotify_watches"}).Ok();
}

// The right edge of the ink of the panel's first rows, at the left of the
// window: the longest label's end (a selected label's highlight included).
int LabelsRight(const Image& shot)
{
    int right = -1;
    for (int y = 95; y < 300; ++y)
        for (int x = 20; x < 195; ++x)
            if (shot.At(x, y).Brightness() < 96) right = std::max(right, x);
    return right;
}

} // namespace

// The watches of the program's user used up: the tab's worker cannot watch
// its folder and says so in the tab's warning line with the system's reason;
// the tree still shows the folder and takes in a file made on disk once it
// is asked to look again.
TEST_F(ProjectPanelDiskTest, AWatchLimitReachedIsToldAndTheTreeStillUpdatesOnRequest)
{
    if (!UserNamespaceLimitsWork()) GTEST_SKIP() << "no user namespace with a watch limit of its own here";
    // The program runs in a user namespace of its own whose watch limit is 0.
    Program().SetLauncher({"/usr/bin/unshare", "-U", "-r", "--", "/bin/sh", "-c",
                           "echo 0 > /proc/sys/user/max_inotify_watches && exec \"$@\"", "sh"});
    const auto folder = Program().WorkDir() / "Checks";
    WriteFileText(folder / "alpha.script", LoggingScript("alpha"));
    const XWindow main = StartWithTabs(folder,
                                       "  Probe();\n"
                                       "  Application.updateWorkspaceTab('Checks');\n"
                                       "  var tab = Application.getWorkspaceTab('Checks');\n"
                                       "  tab.selectItem(Cfg('log') == '' ? 'Checks/alpha' : 'Checks/made');\n"
                                       "  tab.activate();\n");
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(RunByKey(main, "alpha")) << ReadFileText(Program().SettingsFile());
    const std::string warning = "Warning - automatic update of tools view watched directory " + folder.string() +
                                " failed (error: Not enough quota is available to process this command.)";
    EXPECT_TRUE(WaitUntil([&] {
        PressKey(main);
        return SettingValue("out").find(warning) != std::string::npos;
    })) << SettingValue("out");
    EXPECT_NE(SettingValue("out").find(warning + "|You will need to update the tree view manually."), std::string::npos)
        << SettingValue("out");
    // Each press asks the tab to look again before it selects.
    WriteFileText(folder / "made.script", LoggingScript("made"));
    EXPECT_TRUE(RunByKey(main, "made")) << SettingValue("log");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Folders the program may not read, the program started without the
// capabilities that let root read any folder: a tab whose folder cannot be
// read says so in its warning line; in a tab that can be read, a folder
// that cannot shows and opens empty while its sibling's scripts run.
TEST_F(ProjectPanelDiskTest, FoldersThatCannotBeReadAreToldOrShowEmpty)
{
    if (!RunTool({"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                  "--bounding-set=-dac_override,-dac_read_search", "--", "true"})
             .Ok())
        GTEST_SKIP() << "setpriv cannot drop capabilities here";
    Program().SetLauncher({"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
                           "--bounding-set=-dac_override,-dac_read_search", "--"});
    namespace fs = std::filesystem;
    const auto folder = Program().WorkDir() / "Checks";
    const auto shut = Program().WorkDir() / "Shut";
    WriteFileText(folder / "alpha.script", LoggingScript("alpha"));
    WriteFileText(folder / "open" / "deep.script", LoggingScript("deep"));
    WriteFileText(folder / "locked" / "inside.script", LoggingScript("inside"));
    WriteFileText(shut / "hidden.script", LoggingScript("hidden"));
    ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(shut.c_str(), 0), 0);
    const XWindow main = StartWithTabs(folder,
                                       "  Probe();\n"
                                       "  var log = Cfg('log');\n"
                                       "  if (log == 'alpha;deep;deep;') {\n"
                                       "    Application.selectWorkspaceTab('Other');\n"
                                       "  } else {\n"
                                       "    var tab = Application.getWorkspaceTab('Checks');\n"
                                       "    tab.selectItem(log == '' ? 'Checks/alpha' : log == 'alpha;' ? 'Checks/open/deep'\n"
                                       "                                                               : 'Checks/locked/inside');\n"
                                       "    tab.activate();\n"
                                       "  }\n",
                                       shut);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    EXPECT_TRUE(RunByKey(main, "alpha")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(RunByKey(main, "deep")) << SettingValue("log");
    // The locked folder has no items to select: the press leaves "deep"
    // selected, and Enter runs it again.
    ASSERT_TRUE(PressKey(main));
    Program().SettledShot(main, "locked");
    Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("log") == "alpha;deep;deep;"; })) << SettingValue("log");
    // The tab "Other" shown, its worker reads its folder and tries to watch it.
    const std::string warning = "Warning - automatic update of tools view watched directory " + shut.string() +
                                " failed (error: Access is denied.)";
    EXPECT_TRUE(WaitUntil([&] {
        PressKey(main);
        return SettingValue("out").find(warning) != std::string::npos;
    })) << SettingValue("out");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
    fs::permissions(folder / "locked", fs::perms::owner_all);
    fs::permissions(shut, fs::perms::owner_all);
}

// A folder being read shows " [Parsing...]" behind its name until its
// items are in: held there while a script holds the trees' updates back.
TEST_F(ProjectPanelDiskTest, AFolderBeingReadShowsItIsBusy)
{
    const auto folder = Program().WorkDir() / "Checks";
    WriteFileText(folder / "a.script", LoggingScript("a"));
    WriteFileText(folder / "sub" / "b.script", LoggingScript("b"));
    // The first presses select "a" until it has run; the next selects
    // "sub" and holds the trees back; the last lets them go.
    const XWindow main = StartWithTabs(folder,
                                       "  var tab = Application.getWorkspaceTab('Checks');\n"
                                       "  if (Cfg('log') == '') tab.selectItem('Checks/a');\n"
                                       "  else if (Cfg('step') == '') {\n"
                                       "    tab.selectItem('Checks/sub');\n"
                                       "    Application.lockWorkspacePanelUpdate(true);\n"
                                       "    Application.setConfiguration('Check', 'step', 'held');\n"
                                       "  } else {\n"
                                       "    Application.lockWorkspacePanelUpdate(false);\n"
                                       "    Application.setConfiguration('Check', 'step', 'released');\n"
                                       "  }\n"
                                       "  tab.activate();\n");
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(RunByKey(main, "a")) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(PressKey(main));
    ASSERT_EQ(SettingValue("step"), "held");
    const auto selected = Program().SettledShot(main, "sub-selected");
    ASSERT_TRUE(selected);
    ASSERT_TRUE(Key("Right"));
    std::optional<Image> busy;
    EXPECT_TRUE(WaitUntil([&] {
        busy = Program().SettledShot(main, "sub-busy");
        return busy && LabelsRight(*busy) > LabelsRight(*selected) + 40;
    })) << LabelsRight(*selected);
    KeepShot("sub-busy", "ProjectPanelDiskTest-sub-busy");
    ASSERT_TRUE(PressKey(main));
    ASSERT_EQ(SettingValue("step"), "released");
    // The suffix goes once the folder is read, and its script is there.
    std::optional<Image> read;
    EXPECT_TRUE(WaitUntil([&] {
        read = Program().SettledShot(main, "sub-read");
        return read && LabelsRight(*read) < LabelsRight(*selected) + 20 && busy &&
               LabelsRight(*read) < LabelsRight(*busy);
    }));
    KeepShot("sub-read", "ProjectPanelDiskTest-sub-read");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Links between folders outside the tab's folder: Checks/A leads to x,
// x/B to y, and y/Back back to x, which the tree shows above it as A.
// Back is not shown, so no expansion shows x again below itself.
TEST_F(ProjectPanelDiskTest, ALinkBackToAFolderShownAboveItIsNotWalked)
{
    namespace fs = std::filesystem;
    const auto folder = Program().WorkDir() / "Checks";
    const auto x = Program().WorkDir() / "x";
    const auto y = Program().WorkDir() / "y";
    WriteFileText(folder / "alpha.script", LoggingScript("alpha"));
    WriteFileText(x / "in-x.script", LoggingScript("in-x"));
    WriteFileText(y / "in-y.script", LoggingScript("in-y"));
    fs::create_directory_symlink(x, folder / "A.lnk");
    fs::create_directory_symlink(y, x / "B.lnk");
    fs::create_directory_symlink(x, y / "Back.lnk");
    const XWindow main = StartWithTabs(folder, "  var tab = Application.getWorkspaceTab('Checks');\n"
                                               "  tab.selectItem(Cfg('log') == '' ? 'Checks/A/B/in-y'\n"
                                               "                                  : 'Checks/A/B/Back/in-x');\n"
                                               "  tab.activate();\n");
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(RunByKey(main, "in-y")) << ReadFileText(Program().SettingsFile());
    Program().SettledShot(main, "chain");
    KeepShot("chain", "ProjectPanelDiskTest-chain");
    // A/B/Back/in-x is not there: in-y stays selected and runs again.
    ASSERT_TRUE(PressKey(main));
    Program().SettledShot(main, "chain-again");
    Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("log").size() > std::string("in-y;").size(); }));
    EXPECT_EQ(SettingValue("log"), "in-y;in-y;");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
