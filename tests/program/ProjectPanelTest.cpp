// The workspace panel and its trees as a user meets them: the standard tabs
// at the left after a first start, hiding a tab through the panel's menu, a
// script's tools tab whose scripts run from the keyboard, files made on disk
// appearing without a refresh, and expanded folders coming back after a
// restart from the panel's state files.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

using namespace progtest;

namespace {

class ProjectPanelTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // These checks are about the panel: the program decides whether it shows.
        if (!IsSkipped()) Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    }

    // The section of the settings file that holds the tabs' shown flags.
    std::string VisibilitySection()
    {
        const std::string text = ReadFileText(Program().SettingsFile());
        const size_t at = text.find("[WorkspaceTabsVisible]");
        if (at == std::string::npos) return "";
        const size_t end = text.find("\n[", at + 1);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    // The state file of a root folder: its path in lower case, separators
    // as '_', "__" folded, and past 32 characters the MD5 digest in
    // upper-case hex.
    std::filesystem::path StateFileOf(const std::filesystem::path& root)
    {
        std::string name = root.string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::replace(name.begin(), name.end(), '/', '_');
        for (size_t at; (at = name.find("__")) != std::string::npos;) name.erase(at, 1);
        if (name.size() > 32) {
            const auto md5 = RunTool({"sh", "-c", "printf %s '" + name + "' | md5sum"});
            name = md5.out.substr(0, 32);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        }
        return Program().DataDir() / "PanelStates" / (name + ".txt");
    }

    // A start-up script that adds a tools tab "Checks" over `folder` and
    // shows it, and the hot key (Ctrl+Shift+F6) script `keyScript`.
    // `more` runs after that, in the same script.
    XWindow StartWithChecksTab(const std::filesystem::path& folder, const std::string& keyScript,
                               const std::string& more = "")
    {
        Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                          "!!script\n"
                          "function OnNotify(a) {\n"
                          "  Application.addWorkspaceTab('Checks', '', '" + folder.string() + "', '', 0, 0);\n"
                          "  Application.selectWorkspaceTab('Checks');\n" + more +
                          "  Application.setConfiguration('Check', 'tab', 'added');\n"
                          "}\n"
                          "!!/script\n");
        const auto key = Program().AddTool("Check/key.script", "!!script\n" + keyScript + "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow();
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return SettingsHold("tab=added"); })) << ReadFileText(Program().SettingsFile());
        SettleAfterStart(main);
        return main;
    }
};

// The rows of items the panel's tree shows: bands of rows with dark
// pixels (text, or a selected item) in the panel's part of the window.
int TreeRows(const Image& shot)
{
    const int right = 170, top = 90, bottom = shot.Height() - 120;
    int bands = 0;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
        const bool inked = shot.DarkPixels(Rect{20, y, right - 20, 1}) > 0;
        if (inked && !inBand) ++bands;
        inBand = inked;
    }
    return bands;
}

// A script that runs when its tree item is opened: it notes its name.
std::string NotingScript(const std::string& name)
{
    return "!!script\n"
           "function DoCommand(id, p) {\n"
           "  Application.setConfiguration('Check', 'ran', '" + name + "');\n"
           "}\n"
           "!!/script\n";
}

// The hot key's script: selects a tree item of the Checks tab by its path
// and gives the tree the keyboard, so that Enter opens it. The item is the
// one `next` names for the script that ran last ('' before any).
std::string SelectingScript(const std::string& next)
{
    return "function DoCommand(id, p) {\n"
           "  var next = {" + next + "};\n"
           "  var last = String(Application.getConfiguration('Check', 'ran', ''));\n"
           "  var tab = Application.getWorkspaceTab('Checks');\n"
           "  tab.selectItem(next[last]);\n"
           "  tab.activate();\n"
           "}\n";
}

} // namespace

// A first start: the panel stands at the left with the standard tabs, all
// shown, and the exit writes their names. The panel's menu, opened with the
// right button, hides "Files"; the next start keeps it hidden. Settings of
// the older form, keyed by position, are read once and replaced by names.
TEST_F(ProjectPanelTest, TheStandardTabsShowAndTheMenuHidesOneForGood)
{
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "panel-first-start");
    ASSERT_TRUE(shot);
    KeepShot("panel-first-start", "ProjectPanelTest-first-start");
    ExitThroughFileMenu();
    std::string section = VisibilitySection();
    for (const char* tab : {"Tools=1", "Folder=1", "Files=1"})
        EXPECT_NE(section.find(tab), std::string::npos) << tab << "\n" << section;

    // The panel's menu lists the tabs in order; "Files" is the last.
    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    // The Tools button's green mark finds the strip; right of the last
    // button (at most five follow Tools: Open Windows, MyProjects, Class,
    // Folder and Files) lies the bare panel, whose right button shows the menu.
    const auto before = Program().SettledShot(main, "panel-before-menu");
    ASSERT_TRUE(before);
    int markX = -1, markY = -1;
    for (int y = before->Height() - 1; y > before->Height() / 2 && markX < 0; --y)
        for (int x = 0; x < before->Width() / 3 && markX < 0; ++x)
            if (before->At(x, y) == Rgb{0, 120, 0}) markX = x, markY = y;
    ASSERT_GE(markX, 0) << "no Tools button on the strip";
    ASSERT_TRUE(Click(main, markX + 6 * 22 + 4, markY, 3));
    ASSERT_TRUE(WaitUntil([&] { return OpenedPopup(main).has_value(); })) << "no tab menu";
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return !OpenedPopup(main).has_value(); }));
    const auto hidden = Program().SettledShot(main, "panel-files-hidden");
    ASSERT_TRUE(hidden);
    KeepShot("panel-files-hidden", "ProjectPanelTest-files-hidden");
    ExitThroughFileMenu();
    section = VisibilitySection();
    EXPECT_NE(section.find("Files=0"), std::string::npos) << section;
    EXPECT_NE(section.find("Tools=1"), std::string::npos) << section;

    // The old form: positions instead of names, read once.
    std::string settings = ReadFileText(Program().SettingsFile());
    const size_t at = settings.find("[WorkspaceTabsVisible]");
    ASSERT_NE(at, std::string::npos);
    const size_t end = settings.find("\n[", at + 1);
    settings.replace(at, end == std::string::npos ? std::string::npos : end - at,
                     "[WorkspaceTabsVisible]\n0=1\n1=0\n2=1\n3=1\n4=1\n");
    WriteFileText(Program().SettingsFile(), settings);
    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    ExitThroughFileMenu();
    section = VisibilitySection();
    EXPECT_EQ(section.find("\n0="), std::string::npos) << section;
    EXPECT_NE(section.find("Files=1"), std::string::npos) << section;
}

// A script's tools tab over a folder of the test: Enter on a script runs
// its DoCommand; a script made on disk while the program runs can be
// opened without any refresh; a folder the user expands is written to the
// root's state file at exit and is expanded again by the next start (its
// path is still there after an exit that expanded nothing).
TEST_F(ProjectPanelTest, AToolsTabRunsScriptsFollowsTheDiskAndRemembersExpandedFolders)
{
    const auto folder = Program().WorkDir() / "Checks";
    WriteFileText(folder / "alpha.script", NotingScript("alpha"));
    WriteFileText(folder / "sub" / "beta.script", NotingScript("beta"));
    WriteFileText(folder / "sub" / "deeper" / "gamma.script", NotingScript("gamma"));
    XWindow main = StartWithChecksTab(
        folder, SelectingScript("'': 'Checks/alpha', 'alpha': 'Checks/made', 'made': 'Checks/sub'"));
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    // The tree reads its folder once the tab is shown: the hot key selects
    // "alpha" as soon as it is there, and Enter runs it.
    EXPECT_TRUE(WaitUntil([&] {
        FocusWindow(main);
        Key("ctrl+shift+F6");
        Key("Return");
        return WaitUntil([&] { return SettingsHold("ran=alpha"); }, Ms(500));
    })) << ReadFileText(Program().SettingsFile());
    const auto tree = Program().SettledShot(main, "tools-tab");
    ASSERT_TRUE(tree);
    KeepShot("tools-tab", "ProjectPanelTest-tools-tab");

    // Made on disk now: the tree shows it without being asked to look.
    WriteFileText(folder / "made.script", NotingScript("made"));
    EXPECT_TRUE(WaitUntil([&] {
        FocusWindow(main);
        Key("ctrl+shift+F6");
        Key("Return");
        return WaitUntil([&] { return SettingsHold("ran=made"); }, Ms(500));
    })) << ReadFileText(Program().SettingsFile());

    // The user expands "sub" with the keyboard: select it, then Right.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const auto collapsed = Program().SettledShot(main, "sub-selected");
    ASSERT_TRUE(collapsed);
    ASSERT_TRUE(Key("Right"));
    std::optional<Image> expanded;
    // The folder's two entries come once the worker has read it.
    EXPECT_TRUE(WaitUntil([&] {
        expanded = Program().SettledShot(main, "sub-expanded");
        return expanded && TreeRows(*expanded) == TreeRows(*collapsed) + 2;
    })) << TreeRows(*collapsed);
    ASSERT_TRUE(expanded);
    KeepShot("sub-expanded", "ProjectPanelTest-sub-expanded");
    ExitThroughFileMenu();
    const auto state = StateFileOf(folder);
    const std::string sub = (folder / "sub").string();
    EXPECT_NE(ReadFileText(state).find(sub + "\r\n"), std::string::npos)
        << state << ": " << ReadFileText(state);
    EXPECT_EQ(ReadFileText(state).find("deeper"), std::string::npos) << "a folder never expanded";

    // The next start expands "sub" again by itself: the tree shows as many
    // rows as when the user left it, and the exit keeps the folder in the file.
    main = StartWithChecksTab(folder, SelectingScript(""));
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    std::optional<Image> again;
    EXPECT_TRUE(WaitUntil([&] {
        again = Program().SettledShot(main, "restarted");
        return again && TreeRows(*again) == TreeRows(*expanded);
    })) << (again ? TreeRows(*again) : -1) << " rows, not " << TreeRows(*expanded);
    KeepShot("restarted", "ProjectPanelTest-restarted");
    ExitThroughFileMenu();
    EXPECT_NE(ReadFileText(state).find(sub + "\r\n"), std::string::npos) << ReadFileText(state);
}

// Trees a user's disk may hold and files the program may find damaged: a
// folder 210 levels deep is read down to its last file, a link to an
// ancestor is not walked into, names with a line break or a byte that is no
// UTF-8 stand beside the others, a state file of binary bytes, empty lines
// and a 10,000-character line is read over and written again whole, and
// tabs past the panel's 32 are refused.
TEST_F(ProjectPanelTest, DeepLoopingAndOddTreesDamagedStateFilesAndTooManyTabsAreBorne)
{
    namespace fs = std::filesystem;
    const auto folder = Program().WorkDir() / "Checks";
    WriteFileText(folder / "alpha.script", NotingScript("alpha"));
    fs::path deep = folder;
    std::string deepItem = "Checks";
    for (int level = 0; level < 210; ++level) {
        deep /= "d";
        deepItem += "/d";
    }
    WriteFileText(deep / "deep.script", NotingScript("deep"));
    deepItem += "/deep";
    fs::create_directory_symlink(folder, folder / "loop");
    WriteFileText(folder / "odd\nname.script", NotingScript("odd"));
    WriteFileText(folder / "bad\xff.script", NotingScript("bad"));
    std::string damaged("\x01\x02\xff\xfe\0binary\r\n\r\n\r\n", 17);
    damaged += std::string(10000, 'x') + "\r\n" + (folder / "nowhere").string() + "\r\n";
    WriteFileText(StateFileOf(folder), damaged);

    XWindow main = StartWithChecksTab(folder, SelectingScript("'': 'Checks/alpha', 'alpha': '" + deepItem + "'"),
                                      "  var answers = [];\n"
                                      "  for (var i = 0; i < 33; i++)\n"
                                      "    answers.push(Application.addWorkspaceTab('More' + i, '', '" +
                                          folder.string() + "', '', 0, 0));\n"
                                      "  Application.setConfiguration('Check', 'answers', answers.join(','));\n");
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    // The tabs past 32 are refused, the ones before them made.
    const std::string answers = SettingValue("answers");
    EXPECT_TRUE(answers.ends_with(",-1")) << answers;
    EXPECT_NE(answers.substr(0, 2), "-1") << answers;
    EXPECT_EQ(answers.find("-1"), answers.find(",-1") + 1) << "a refusal before a tab was made: " << answers;

    // The deep item is selected once the tree's worker has read its way down:
    // Enter when the tree has stopped changing.
    for (const char* name : {"alpha", "deep"}) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                FocusWindow(main);
                Key("ctrl+shift+F6");
                Program().SettledShot(main, "deep-tree", Ms(5000));
                Key("Return");
                return WaitUntil([&] { return SettingsHold(std::string("ran=") + name); }, Ms(1500));
            },
            Ms(60000)))
            << name << ": " << ReadFileText(Program().SettingsFile());
    }
    KeepShot("deep-tree", "ProjectPanelTest-deep-tree");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
    // Written again from the tree: the expanded folders down to the deepest,
    // whole, and nothing of the damage.
    const std::string state = ReadFileText(StateFileOf(folder));
    EXPECT_NE(state.find(deep.string() + "\r\n"), std::string::npos) << state.size() << " bytes";
    EXPECT_EQ(state.find("binary"), std::string::npos);
    EXPECT_EQ(state.find("xxxxxxxxxx"), std::string::npos);
    EXPECT_EQ(state.find("loop"), std::string::npos) << "a link upwards was walked";
}

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string StartUpScript(const std::string& run)
{
    return "!!script\nfunction Run() {\n" + run + "}\nfunction OnNotify() { Run(); }\nfunction OnEvent() { Run(); }\n!!/script\n";
}

// The hot key's script for the package trees: it notes the active editor's
// file; with none open yet it selects `folderItem` in the Folder tab, once
// one is open it gives the Files tab the keyboard.
std::string PackageKeyScript(const std::string& folderItem)
{
    return "!!script\n"
           "function DoCommand(id, p) {\n"
           "  var e = Host.getActiveEditor();\n"
           "  var path = e ? String(e.path) : '';\n"
           "  Application.setConfiguration('Check', 'open', path);\n"
           "  if (path == '') {\n"
           "    var t = Application.getWorkspaceTab('Folder');\n"
           "    t.selectItem('" + folderItem + "');\n"
           "    t.activate();\n"
           "  } else {\n"
           "    Application.selectWorkspaceTab('Files');\n"
           "    Application.getWorkspaceTab('Files').activate();\n"
           "  }\n"
           "}\n"
           "!!/script\n";
}

} // namespace

// A project of two Java packages made by a script: the Folder tab shows
// each package under its name with its folders, and Enter on a file there
// opens it; the Files tab lists every file of a package flat, sorted, each
// told apart by its folder, so the last item of the second package is the
// same-named file of its subfolder; a file made on disk joins the list by
// itself. A package handed to the Browser object shows as well, once.
TEST_F(ProjectPanelTest, PackagesShowInFolderAndFilesAndFollowTheDisk)
{
    namespace fs = std::filesystem;
    const fs::path work = Program().WorkDir();
    const fs::path a = work / "acme" / "src", b = work / "tools" / "src", c = work / "extra" / "src";
    for (const char* file : {"Main.java", "util/Helper.java", "util/more/Tool.java", ".hidden/Secret.java"})
        WriteFileText(a / file, "class X {}\n");
    WriteFileText(a / "docs" / "README.txt", "no sources here\n");
    for (const char* file : {"Main.java", "other/Main.java"}) WriteFileText(b / file, "class Y {}\n");
    WriteFileText(c / "Only.java", "class Z {}\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript("  var p = Host.newProject('" + (work / "two.project").string() + "');\n"
                                    "  p.addPackage(Host.newPackage('Java', '" + a.string() + "', '" + (work / "out1").string() +
                                    "', 'com.acme'));\n"
                                    "  p.addPackage(Host.newPackage('Java', '" + b.string() + "', '" + (work / "out2").string() +
                                    "', 'org.tools'));\n"
                                    "  var x = Host.newPackage('Java', '" + c.string() + "', '" + (work / "out3").string() +
                                    "', 'net.extra');\n"
                                    "  var first = Browser.addPackage(x), second = Browser.addPackage(x), bad = '';\n"
                                    "  try { Browser.addPackage(3); } catch (e) { bad = e.message || e.description; }\n"
                                    "  Application.selectWorkspaceTab('Folder');\n"
                                    "  Application.setConfiguration('Check', 'browser', first + '|' + second + '|' +\n"
                                    "    Browser.getPackageList().count + '|' + bad);\n"));
    const auto key = Program().AddTool("Check/key.script", PackageKeyScript("com.acme/util/Helper.java"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("browser="); })) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold(
        "browser=true|false|1|Invalid parameter 1 in call to Browser.addPackage(). Expected Package object."))
        << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    // The Folder tab with its three package roots and their first entries.
    std::optional<Image> folderShot;
    EXPECT_TRUE(WaitUntil([&] {
        folderShot = Program().SettledShot(main, "folder-tab");
        return folderShot && TreeRows(*folderShot) >= 7;
    }));
    KeepShot("folder-tab", "ProjectPanelTest-folder-tab");

    // Folder: the package's folder item, read when first reached.
    EXPECT_TRUE(WaitUntil([&] {
        FocusWindow(main);
        Key("ctrl+shift+F6");
        Key("Return");
        return WaitUntil([&] { return SettingValue("open").find("Helper.java") != std::string::npos; }, Ms(700));
    })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(EndsWith(SettingValue("open"), "acme/src/util/Helper.java")) << SettingValue("open");

    // Files: the last item is the second package's same-named file below "other".
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+shift+F6");
        return EndsWith(SettingValue("open"), "tools/src/other/Main.java");
    })) << SettingValue("open");
    const auto filesShot = Program().SettledShot(main, "files-tab");
    ASSERT_TRUE(filesShot);
    KeepShot("files-tab", "ProjectPanelTest-files-tab");

    // A file made on disk now sorts last in the second package.
    WriteFileText(b / "Zed.java", "class W {}\n");
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+shift+F6");
        Key("End");
        Key("Return");
        return WaitUntil([&] {
            Key("ctrl+shift+F6");
            return EndsWith(SettingValue("open"), "tools/src/Zed.java");
        }, Ms(700));
    })) << SettingValue("open");
    ExitThroughFileMenu();
}
