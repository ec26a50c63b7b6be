// Ending the program as a user and the system do: the close box with a
// modified document, SIGTERM at the end of a session, closing a maximised
// window, whose placement the next start finds in the settings, and a close
// that cannot write a map file a script changed, which says so once.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

using namespace progtest;

namespace {

const char* const kText = "first line\nsecond line\n";

class ClosingTest : public ProgramTest {
protected:
    // Starts with a text file and types a word at its start.
    XWindow StartWithModifiedFile()
    {
        file_ = Program().AddDocument("notes.txt", kText);
        const XWindow main = StartAndWaitForMainWindow({file_.string()});
        if (!main) return 0;
        SettleAfterStart(main);
        if (!Key("ctrl+Home") || !TypeText("typed ")) return 0;
        // The keys reach the program on its own time: the document must be
        // modified before anything asks about it.
        // Copying the first line back is a round trip through the program's
        // queue behind the typed keys.
        if (!Key("Home") || !Key("shift+End") || !Key("ctrl+c")) return 0;
        if (!WaitUntil([] { return ReadClipboard().rfind("typed ", 0) == 0; })) return 0;
        if (!Key("ctrl+Home")) return 0;
        return main;
    }

    // The question the program asks: a window above the main window. Menus
    // and tips are popups kept from the window manager; a File menu still
    // open from the keys that asked for the close is no question.
    static XWindow WaitForQuestion(XWindow main)
    {
        XWindow found = 0;
        WaitUntil([&] {
            auto tops = ViewableTopLevelsTopFirst();
            std::erase_if(tops, [](const WindowInfo& w) { return w.overrideRedirect; });
            if (!tops.empty() && tops.front().id != main && tops.front().width > 1) found = tops.front().id;
            return found != 0;
        });
        return found;
    }

    // The main window's close box: the last of its caption buttons.
    bool ClickCloseBox(XWindow main)
    {
        const auto shot = Program().SettledShot(main, "before-close");
        if (!shot) return false;
        // The title's letters may look like narrow buttons: the box is the rightmost.
        const auto buttons = CaptionButtons(*shot, {0, 0, shot->Width(), 30});
        if (buttons.size() < 3) return false;
        const Rect& box = buttons.back();
        // A synchronous move to where the pointer already is never ends: it
        // leaves the box first.
        return MovePointer(main, box.x - 40, box.y + 100) &&
               Click(main, box.x + box.width / 2, box.y + box.height / 2);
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

    std::filesystem::path file_;
};

TEST_F(ClosingTest, TheCloseBoxWithAModifiedDocumentAndCancelKeepsTheProgram)
{
    const XWindow main = StartWithModifiedFile();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(ClickCloseBox(main));
    const XWindow question = WaitForQuestion(main);
    ASSERT_NE(question, 0u) << "no save prompt";
    FocusWindow(question);
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        return !tops.empty() && tops.front().id == main;
    })) << "the prompt stayed";
    EXPECT_TRUE(Program().Running());
    EXPECT_TRUE(GetWindowInfo(main) && GetWindowInfo(main)->viewable) << "the main window went";
    EXPECT_EQ(ReadFileText(file_), kText) << "Cancel saved the document";

    // The program is still the user's: the next close saves and ends it.
    ASSERT_TRUE(ClickCloseBox(main));
    XWindow again = WaitForQuestion(main);
    // Under load the click can land while the frame is still taking the
    // activation back from the closed prompt; a user clicks once more.
    if (!again) {
        ASSERT_TRUE(ClickCloseBox(main));
        again = WaitForQuestion(main);
    }
    ASSERT_NE(again, 0u);
    FocusWindow(again);
    ASSERT_TRUE(Key("Return"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(ReadFileText(file_), std::string("typed ") + kText);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ClosingTest, EndingSignalsSaveAModifiedDocumentAndCtrlCClosesAsTheCloseBox)
{
    const struct {
        const char* name;
        int signal;
        bool closeBox; // the close box's road keeps the window's placement; the session's end does not
    } cases[] = {
        {"SIGTERM ends the session", SIGTERM, false},
        {"SIGHUP ends the session", SIGHUP, false},
        {"Ctrl+C is the close box", SIGINT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (Program().Pid() > 0) Program().Abandon();
        std::filesystem::remove(Program().SettingsFile());
        const XWindow main = StartWithModifiedFile();
        ASSERT_NE(main, 0u);
        ASSERT_EQ(::kill(Program().Pid(), c.signal), 0);
        // The save prompt, as at log-off or at the close box; Yes is the default.
        const XWindow question = WaitForQuestion(main);
        ASSERT_NE(question, 0u) << "no save prompt";
        FocusWindow(question);
        ASSERT_TRUE(Key("Return"));
        const auto code = Program().WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
        EXPECT_EQ(ReadFileText(file_), std::string("typed ") + kText);
        EXPECT_FALSE(ReadFileText(Program().SettingsFile()).empty()) << "the settings were not written";
        EXPECT_EQ(StoredPlacement().size(), c.closeBox ? 10u : 0u);
    }
}

TEST_F(ClosingTest, ClosingWhileMaximisedStoresARestoreToMaximisedPlacementAtTheOrigin)
{
    const auto file = Program().AddDocument("Hello.txt", kText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto before = GetWindowInfo(main);
    ASSERT_TRUE(before);
    const auto shot = Program().SettledShot(main, "normal");
    ASSERT_TRUE(shot);
    const auto buttons = CaptionButtons(*shot, {0, 0, shot->Width(), 30});
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_TRUE(Click(main, buttons[1].x + buttons[1].width / 2, buttons[1].y + buttons[1].height / 2));
    std::optional<WindowInfo> maxed;
    ASSERT_TRUE(WaitUntil([&] {
        maxed = GetWindowInfo(main);
        return maxed && maxed->width > before->width + 100;
    })) << "the window did not grow";

    ExitThroughFileMenu();
    // flags, show command, minimised x and y, maximised x and y, normal rectangle
    const std::vector<long> n = StoredPlacement();
    ASSERT_EQ(n.size(), 10u) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(n[0], 2) << "restore to maximised";
    EXPECT_EQ(n[1], 3) << "shown maximised";
    EXPECT_EQ(n[4], 0);
    EXPECT_EQ(n[5], 0);
    EXPECT_EQ(n[6], 0);
    EXPECT_EQ(n[7], 0);
    // The maximised size without the frame on either side.
    EXPECT_LT(n[8], maxed->width);
    EXPECT_GE(n[8], maxed->width - 24);
    EXPECT_LT(n[9], maxed->height);
    EXPECT_GE(n[9], maxed->height - 24);
}

// A script changes a map file whose new version cannot be written (the
// name the save writes it under first is taken by a folder): File/Exit
// shows the shut-down error report once, OK ends the program, and the log
// names the file.
TEST_F(ClosingTest, AMapFileThatCannotBeWrittenAtTheCloseIsReportedOnce)
{
    const auto marker = Program().WorkDir() / "changed.log";
    std::filesystem::create_directories(Program().WorkDir());
    const auto script = Program().AddTool("Scripts/map.script",
                                          "!!script\nfunction DoCommand(id, p) {\n"
                                          "  Host.getMapFile('Probe').add('k', 1);\n"
                                          "  var o = Host.getOutput('Probe');\n"
                                          "  o.openLog('" + marker.string() + "');\n"
                                          "  o.closeLog();\n"
                                          "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));
    std::filesystem::create_directories(Program().DataDir() / "Probe.map.~save");

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(Program().WaitForFile(marker)) << "the script did not run";

    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const XWindow report = WaitForQuestion(main);
    ASSERT_NE(report, 0u) << "no report of the failed save";
    ASSERT_TRUE(Program().SettledShot(report, "report"));
    KeepShot("report", "closing_map_save_report");
    FocusWindow(report);
    ASSERT_TRUE(Key("Return"));
    // A second report would keep the program from ending.
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    const std::string log = ReadFileText(Program().LogFile());
    const std::string line = "Cannot open map file";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("Probe.map", first), std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "written twice:\n" << log;
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
