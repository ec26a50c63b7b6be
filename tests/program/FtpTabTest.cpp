// The workspace panel's FTP tab against a real ProFTPD on loopback: a
// start-up script adds the tab for the site "web" below "/docs", and a hot
// key selects items of its tree by their labels. The tab's context-menu
// script posts the remote path of the item the menu key was pressed on, so
// the check reads what the tree holds, in which order, under which labels.
// The server's folder changes between rescans; "Open" downloads into the
// site's local directory, whose copy Enter opens.
#include "tests/program/FtpTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

class FtpTabTest : public FtpTest {
protected:
    void SetUp() override
    {
        FtpTest::SetUp();
        if (!IsSkipped()) Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    }

    fs::path Local() { return Program().WorkDir() / "local"; }

    // The site "web" (its local directory Local()), the tab "Site" added at
    // start-up with a rescan every second, the tab's context-menu script,
    // the download script and the hot key, which does what the test
    // answers to its post "step": "select|<label path>" selects the root,
    // then that item, and gives the tree the keyboard; "output" posts the
    // "FTP" output tab's lines.
    XWindow StartWithTab()
    {
        SiteRecord web;
        web.port = Server().Port();
        web.passive = true;
        web.localDirectory = Local().string();
        WriteFileText(Program().DataDir() / "Sites.bin", SitesFileOf({web}));
        Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                          "!!script\n" + PostHelper() +
                              "function OnNotify(a) {\n"
                              "  Application.addNamedDirectory('web', '" + Local().string() + "');\n"
                              "  Application.addWorkspaceTab('Site', '@web', '/docs', '', 1000, 4);\n"
                              "  Application.selectWorkspaceTab('Site');\n"
                              "  put('tab', 'added');\n"
                              "}\n!!/script\n");
        // The menu shows only when the test asks for it.
        Program().AddTool("EventHandlers/Context Menus/Site.script",
                          "!!script\n" + PostHelper() +
                              "function OnEvent(menu, at, name) {\n"
                              "  put('clicked', at);\n"
                              "  return String(HttpPost('', '" + Base() + "menu', '')) == 'show';\n"
                              "}\n!!/script\n");
        Program().AddTool("EventHandlers/Ftp/OnDownloadComplete.script",
                          "!!script\n" + PostHelper() + "function OnNotify(path) { put('downloaded', path); }\n!!/script\n");
        const auto key = Program().AddTool("Check/key.script",
                                           "!!script\n" + PostHelper() +
                                               "function DoCommand() {\n"
                                               "  var step = String(HttpPost('', '" + Base() + "step', '')).split('|');\n"
                                               "  if (step[0] == 'select') {\n"
                                               "    var tab = Application.getWorkspaceTab('Site');\n"
                                               "    tab.selectItem('@web/docs');\n"
                                               "    if (step[1]) tab.selectItem(step[1]);\n"
                                               "    tab.activate();\n"
                                               "  } else if (step[0] == 'output') {\n" +
                                               PostOutput("FTP", "output") +
                                               "  }\n"
                                               "  put('ran', step.join('|'));\n"
                                               "}\n!!/script\n");
        Answer("menu", "hide");
        const XWindow main = StartWithScriptOnCtrlShiftF6(key);
        if (main) EXPECT_TRUE(WaitForPosted("tab"));
        return main;
    }

    // Runs a step by the hot key; false when the script did not run it.
    bool Step(XWindow main, const std::string& step)
    {
        Answer("step", step);
        const size_t before = Posted("ran").size();
        return FocusWindow(main) && Key("ctrl+shift+F6") &&
               WaitUntil([&] { return Posted("ran").size() > before; }, Ms(20000));
    }

    // The remote path of the item the menu key is pressed on after the
    // keys `keys` (after a "select" step); empty when the menu script did
    // not run.
    std::string PathAfterKeys(const std::string& keys)
    {
        const size_t before = Posted("clicked").size();
        if (!keys.empty() && !Key(keys)) return "";
        if (!Key("Menu") || !WaitUntil([&] { return Posted("clicked").size() > before; }, Ms(10000))) return "";
        return PostedOnce("clicked");
    }

    // Selects an item by its labels (retried while folders on the way are
    // still being listed) and answers its remote path, or what is selected
    // instead when it did not come within the limit.
    std::string PathOfItem(XWindow main, const std::string& labels, Ms limit = Ms(30000))
    {
        std::string path;
        WaitUntil(
            [&] {
                path = Step(main, "select|" + labels) ? PathAfterKeys("") : "";
                return !path.empty() && path != "/docs";
            },
            limit);
        return path;
    }

    // The rows of the tree from the root down, by their remote paths.
    std::vector<std::string> Rows(XWindow main, int count)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i) {
            if (!Step(main, "select|")) return rows;
            std::string keys;
            for (int k = 0; k < i; ++k) keys += k ? " Down" : "Down";
            rows.push_back(PathAfterKeys(keys));
        }
        return rows;
    }

    std::string Output(XWindow main)
    {
        const size_t before = Posted("output").size();
        if (!Step(main, "output") || !WaitUntil([&] { return Posted("output").size() > before; })) return "";
        return PostedOnce("output");
    }

    // Moves the pointer off the tree and waits until no tip shows, so that
    // the next window to come up is a menu.
    static void PointerAway(XWindow main)
    {
        MovePointer(main, 500, 300);
        WaitUntil([] { return ShownTooltip().empty(); });
    }

    std::string Base() { return "http://127.0.0.1:" + std::to_string(HttpPort()) + "/"; }
};

} // namespace

TEST_F(FtpTabTest, TheTabShowsTheSiteFollowsItsChangesAndDownloads)
{
    const fs::path docs = Server().Site() / "docs";
    WriteFileText(docs / "index.html", "<p>index</p>\n");
    WriteFileText(docs / "with blank.html", "blank\n");
    WriteFileText(docs / "caf\xC3\xA9.html", "cafe\n");
    WriteFileText(docs / "zero.txt", "");
    WriteFileText(docs / "a" / "b" / "c.txt", "deep\n");
    // A legal name on this server that names other folders elsewhere.
    WriteFileText(docs / "..\\..\\escape.txt", "escape\n");
    fs::create_directories(docs / "empty");
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    // An old local copy that the download replaces.
    WriteFileText(Local() / "docs" / "a" / "b" / "c.txt", "old\n");

    const XWindow main = StartWithTab();
    ASSERT_NE(main, 0u) << Program().Diagnosis();

    // Files before folders, each group by label without regard to case; a
    // page's label without its extension, a text's too.
    const std::vector<std::string> expected = {"/docs",          "/docs/caf\xC3\xA9.html", "/docs/..\\..\\escape.txt",
                                               "/docs/index.html", "/docs/with blank.html", "/docs/zero.txt",
                                               "/docs/a",        "/docs/empty"};
    std::vector<std::string> rows;
    EXPECT_TRUE(WaitUntil([&] { return (rows = Rows(main, int(expected.size()))) == expected; }, Ms(60000)))
        << ::testing::PrintToString(rows) << Server().Logs();
    EXPECT_EQ(PathOfItem(main, "@web/docs/caf\xC3\xA9"), "/docs/caf\xC3\xA9.html");
    EXPECT_EQ(PathOfItem(main, "@web/docs/with blank"), "/docs/with blank.html");
    EXPECT_EQ(PathOfItem(main, "@web/docs/zero"), "/docs/zero.txt");
    // Folders never listed are listed when first opened, down to the file.
    EXPECT_EQ(PathOfItem(main, "@web/docs/a/b/c"), "/docs/a/b/c.txt");
    const auto shot = Program().SettledShot(main, "ftp-tab");
    ASSERT_TRUE(shot);
    KeepShot("ftp-tab", "program_ftp_tab");
    // A file's tip under the pointer: its size and time, or for an empty
    // file that they are not available. The rows: the root, four files.
    std::vector<int> shown;
    for (int y = 95, start = -1; y < shot->Height() - 250; ++y) {
        const bool ink = shot->DarkPixels({20, y, 175, 1}) > 0;
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            shown.push_back((start + y) / 2);
            start = -1;
        }
    }
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(TooltipAt(main, 78, shown[3]).rfind("File size: 13 - last write: ", 0), 0u);
    PointerAway(main);
    EXPECT_EQ(TooltipAt(main, 78, shown[5]), "file size and time not available");
    PointerAway(main);

    // "Open" from the item's menu: "Delete" is offered greyed.
    Answer("menu", "show");
    ASSERT_TRUE(Step(main, "select|@web/docs/a/b/c"));
    ASSERT_TRUE(Key("Menu"));
    const auto popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "the item menu did not open";
    const auto menu = Program().SettledShot(popup->id, "ftp-menu");
    ASSERT_TRUE(menu);
    KeepShot("ftp-menu", "program_ftp_tab_menu");
    // The rows of text: "Open" in black, "Delete" and "Refresh" greyed.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0, start = -1; y <= menu->Height(); ++y) {
        const bool ink = y < menu->Height() && menu->DarkPixels({4, y, menu->Width() - 8, 1}, 170) > 0;
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            if (y - start >= 4) bands.push_back({start, y});
            start = -1;
        }
    }
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_GT(menu->DarkPixels({4, bands[0].first, menu->Width() - 8, bands[0].second - bands[0].first}), 0);
    EXPECT_EQ(menu->DarkPixels({4, bands[1].first, menu->Width() - 8, bands[1].second - bands[1].first}), 0);
    ASSERT_TRUE(Click(popup->id, popup->width / 2, (bands[0].first + bands[0].second) / 2));
    PointerAway(main);
    Answer("menu", "hide");
    const fs::path downloaded = Local() / "docs" / "a" / "b" / "c.txt";
    ASSERT_TRUE(WaitForPosted("downloaded")) << Output(main);
    EXPECT_EQ(PostedOnce("downloaded"), downloaded.string());
    EXPECT_EQ(ReadFileText(downloaded), "deep\n");
    // Enter (a double click) on the file opens the local copy: the site's
    // named folder and the remote path.
    ASSERT_TRUE(Step(main, "select|@web/docs/a/b/c"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("c.txt") != std::string::npos; })) << WindowTitle(main);

    // A name with backslashes and dots is no local path: nothing is written.
    ASSERT_EQ(PathOfItem(main, "@web/docs/escape"), "/docs/..\\..\\escape.txt");
    Answer("menu", "show");
    ASSERT_TRUE(Step(main, "select|@web/docs/escape"));
    ASSERT_TRUE(Key("Menu"));
    const auto second = OpenedPopup(main);
    ASSERT_TRUE(second);
    ASSERT_TRUE(Click(second->id, second->width / 2, (bands[0].first + bands[0].second) / 2));
    Answer("menu", "hide");
    std::string output;
    EXPECT_TRUE(WaitUntil([&] { return (output = Output(main)).find("cannot be stored as a local file") != std::string::npos; }))
        << output;
    for (const auto& entry : fs::recursive_directory_iterator(Program().Root()))
        if (entry.path().string().rfind(Server().Site().string(), 0) != 0)
            EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();

    // The server's folder changes: the next rescans show it.
    WriteFileText(docs / "new.txt", "new\n");
    fs::remove(docs / "zero.txt");
    EXPECT_EQ(PathOfItem(main, "@web/docs/new"), "/docs/new.txt");
    EXPECT_TRUE(WaitUntil([&] { return PathOfItem(main, "@web/docs/zero", Ms(1)) == "/docs"; }, Ms(20000)));

    output = Output(main);
    for (const char* line : {"Opening FTP conection to @web", "Scanning directory /docs", "Scanning directory /docs/a",
                             "Downloading c.txt to ", "Downloading c.txt complete"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
