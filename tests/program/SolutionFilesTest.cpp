// Solution files in the running program: one named on the command line
// opens once the start-up scripts registered its build types, is written at
// exit and reopens at the next start from the last-workspace setting, where
// an excluded file deleted meanwhile is reported and dropped; a read-only
// solution opens and builds but refuses changes and is left as it was; a
// build record of a newer schema opens nothing; a project and a solution
// replace each other with the event scripts in their order, also when a
// second start hands a solution over.
#include "tests/program/ProgramHarness.h"
#include "tests/program/SolutionBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/stat.h>

using namespace progtest;
using namespace solution_bytes;

namespace fs = std::filesystem;

namespace {

// The text of an archive string as the file stores it (UTF-16LE).
std::string Wide(const std::string& text)
{
    std::string out;
    // Pairs each character with a zero byte, which is right for ASCII only: "ab" becomes 61 00 62
    // 00. Unlike Str() it writes no marker or length, so the result can be searched for inside a
    // longer stored string.
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

// Everything the program reads at its start has to be on disk first, so a test writes its solution
// and settings, then calls StartWithCheck(), and only then presses keys through Check(). What the
// scripts find out comes back through the settings section Check: "state" from the hot key,
// "order" from the event scripts.
class SolutionFilesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it is asked for again
        // here before Program() is used.
        if (IsSkipped()) return;
        // CoreBuild() makes builds of type "java", so this registration has to be installed before
        // a start that opens one of them.
        Program().AddTool("EventHandlers/Startup/onStartup.script", JavaBuildTypeStartupScript());
        // Every solution event script leaves its mark, in order.
        for (const char* name : {"onNewSolution", "onOpenSolution", "onSaveSolution", "onCloseSolution",
                                 "onSolutionClosed", "onLoadWindows", "onSaveWindows"}) {
            // Each script reads Check/order, appends its own name and a comma, and writes it back,
            // so a new solution leaves "onNewSolution,onOpenSolution,". Both entry points are
            // defined, so the mark is made whichever one the program calls for an event.
            Program().AddTool(std::string("EventHandlers/Solution/") + name + ".script",
                              std::string("!!script\n"
                                          "function Mark() {\n"
                                          "  Application.setConfiguration('Check', 'order',\n"
                                          "    Application.getConfiguration('Check', 'order', '') + '") +
                                  name + ",');\n"
                              "}\n"
                              "function OnNotify() { Mark(); }\n"
                              "function OnEvent() { Mark(); return false; }\n"
                              "!!/script\n");
        }
    }

    // Binds Ctrl+Shift+F6 to a script whose Run() sets Check/state, and starts.
    XWindow StartWithCheck(const std::string& run, const std::vector<std::string>& args = {})
    {
        // The text in run becomes the body of DoCommand() as it stands, so it has to end its last
        // statement and line itself.
        const fs::path script = Program().AddTool("Check/State.script", "!!script\nfunction DoCommand() {\n" + run +
                                                                            "}\n!!/script\n");
        // The key binding stores the script's path, so the script is added first; both are in
        // place before the program starts.
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow(args);
        return main;
    }

    // Runs the check script once more and answers what it set.
    std::string Check(XWindow main, int n)
    {
        // The hot key goes to the window with the focus, so the main window takes it before each
        // press.
        FocusWindow(main);
        Key("ctrl+shift+F6");
        std::string shown;
        // Within one run n has to be the number of presses so far, because the script counts them
        // itself. The colon belongs to the prefix so that waiting for 1 does not accept "10:".
        const std::string prefix = std::to_string(n) + ":";
        // rfind() with position 0 matches at the very start only. The outcome of the wait is not
        // looked at: after a timeout the last value read is returned, and the caller's comparison
        // fails showing it.
        WaitUntil([&] { return (shown = SettingValue("state")).rfind(prefix, 0) == 0; });
        return shown;
    }

    static std::string CheckScript(const std::string& body)
    {
        // Wraps body so that it finds the press count n, the current solution s and an array r to
        // fill or replace. The entries of r are joined with bars: r = ['none'] at the first press
        // is stored as "1:none". The "|| 0" covers that first press, when the global is not set
        // yet.
        return "  var n = (getGlobal('Check.n') || 0) + 1;\n"
               "  setGlobal('Check.n', n);\n"
               "  var s = Host.getCurrentSolution();\n"
               "  var r = [];\n" +
               body + "  Application.setConfiguration('Check', 'state', n + ':' + r.join('|'));\n";
    }

    Build CoreBuild(const std::vector<std::string>& excluded = {})
    {
        // The paths lie in this test's own work folder. The build is named "core" while its type
        // is "java", which lets a check tell which of the two the program shows.
        const fs::path work = Program().WorkDir();
        return {"java",
                {{"build\\buildName", "core"},
                 {"build\\sourceDirectory", (work / "p/src").string()},
                 {"build\\destinationDirectory", (work / "p/bin").string()},
                 {"build\\targets", "default"}},
                excluded};
    }
};

TEST_F(SolutionFilesTest, ASolutionReopensAtTheNextStartAndDropsADeletedExcludedFile)
{
    // Needed for the second start, which names no file and relies on the program reloading its
    // last workspace.
    WriteSettings("[Preferences]\nReloadWorkspace=1\n");
    const fs::path work = Program().WorkDir();
    // A.java is the one source that is not excluded, hence the count of 1 expected in both answers
    // below.
    Program().AddDocument("p/src/A.java", "class A {}\n");
    const fs::path b = Program().AddDocument("p/src/B.java", "class B {}\n");
    const fs::path c = Program().AddDocument("p/src/C.java", "class C {}\n");
    const fs::path file = work / "kept.solution";
    // A writer serves one file only. It keeps its class numbers between calls, so a second File()
    // would refer back to CXBuild as 0x8001 without ever having declared it in that file.
    SolutionWriter writer;
    WriteFileText(file, writer.File({CoreBuild({b.string(), c.string()})}, "default[release]"));
    // The names are sorted so that the answer does not depend on the order of the list, and the
    // else branch gives an answer even when no solution is open.
    const std::string check = CheckScript(
        "  if (s) {\n"
        "    var core = s.getBuildList().item(0);\n"
        "    var left = core.getFileList(true), names = [];\n"
        "    for (var i = 0; i < left.count; i++) names.push(left.item(i).name);\n"
        "    r = [s.name, s.buildCount, core.name, core.sourcePath, names.sort().join(','),\n"
        "         core.getSourceFileList(false).count, s.getTarget()];\n"
        "  } else r = ['none'];\n");

    // Named on the command line: opened once the type is registered.
    XWindow main = StartWithCheck(check, {file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "kept"); })) << WindowTitle(main);
    SettleAfterStart(main);
    const std::string state = "kept|1|core|" + (work / "p/src").string();
    EXPECT_EQ(Check(main, 1), "1:" + state + "|B.java,C.java|1|default[release]");
    ExitThroughFileMenu();
    // Shows that the first save kept C.java's path, so its absence at the end comes from the
    // deletion.
    EXPECT_NE(ReadFileText(file).find(Wide(c.string())), std::string::npos);

    // Deleted meanwhile: reported at the reload, gone from the list and, after the next save, from the file.
    fs::remove(c);
    main = StartWithCheck(check);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "kept"); })) << WindowTitle(main);
    SettleAfterStart(main);
    // Only the excluded list has shrunk. The source count stays 1, since C.java was not part of it
    // before either.
    EXPECT_EQ(Check(main, 1), "1:" + state + "|B.java|1|default[release]");
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        // The point, a third across and 80 pixels above the bottom edge, has to fall inside the
        // output pane, so it depends on the window's layout. The text is copied again on each try
        // because the message may arrive late.
        output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
        return output.find("not found for build") != std::string::npos;
    })) << output;
    // The message quotes the build's type, "java", not its name, "core".
    EXPECT_NE(output.find("Item \"" + c.string() + "\" not found for build \"java\" Item has been removed from the "
                          "file list."),
              std::string::npos)
        << output;
    ExitThroughFileMenu();
    const std::string saved = ReadFileText(file);
    EXPECT_EQ(saved.find(Wide(c.string())), std::string::npos);
    EXPECT_NE(saved.find(Wide(b.string())), std::string::npos);
    // Read after the program has ended, so that reports made during its shutdown count too.
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The session's end (SIGTERM, as at log-off) closes an open solution while
// its builds' types are still there: it is written and the program ends
// cleanly, as through the File menu.
TEST_F(SolutionFilesTest, TheSessionsEndWritesAnOpenSolutionAndEndsCleanly)
{
    const fs::path work = Program().WorkDir();
    const fs::path b = Program().AddDocument("p/src/B.java", "class B {}\n");
    const fs::path file = work / "ended.solution";
    SolutionWriter writer;
    WriteFileText(file, writer.File({CoreBuild({b.string()})}, "default[release]"));
    const XWindow main = StartWithCheck(CheckScript("  r = [s ? s.buildCount : 'none'];\n"), {file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "ended"); })) << WindowTitle(main);
    SettleAfterStart(main);
    EXPECT_EQ(Check(main, 1), "1:1");
    // With the file gone while the solution is open, finding B.java's path in it later proves that
    // the program wrote it anew at its end.
    fs::remove(file);
    ASSERT_EQ(::kill(Program().Pid(), SIGTERM), 0);
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_NE(ReadFileText(file).find(Wide(b.string())), std::string::npos) << "the solution was not written";
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SolutionFilesTest, AReadOnlySolutionBuildsButRefusesChangesAndStaysAsItWas)
{
    Program().AddDocument("p/src/A.java", "class A {}\n");
    const fs::path file = Program().WorkDir() / "locked.solution";
    SolutionWriter writer;
    const std::string bytes = writer.File({CoreBuild()}, "default[debug]");
    WriteFileText(file, bytes);
    // Comes after the writing, which needs the write permission, and before the first stat(), so
    // that both time stamps are taken from the file in its locked state.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct stat before {};
    ASSERT_EQ(stat(file.string().c_str(), &before), 0);
    // A script array is evaluated from left to right, so buildCount and getProperty() are asked
    // after the three attempted changes and show that none of them took hold.
    XWindow main = StartWithCheck(CheckScript("  var core = s.getBuildList().item(0);\n"
                                              "  r = [s.readOnly, core.getSourceFileList(true).count,\n"
                                              "       s.addBuild(s.newBuild('java')), s.setProperty('k', 'v'),\n"
                                              "       s.removeBuild(core), s.buildCount, s.getProperty('k', 'none')];\n"),
                                  {file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "locked"); })) << WindowTitle(main);
    SettleAfterStart(main);
    EXPECT_EQ(Check(main, 1), "1:true|1|false|false|false|1|none");
    ExitThroughFileMenu();
    struct stat after {};
    ASSERT_EQ(stat(file.string().c_str(), &after), 0);
    EXPECT_EQ(ReadFileText(file), bytes);
    // Equal bytes alone would not reveal a rewrite with the same content; the modification time
    // does, and its nanoseconds catch one within the same second.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SolutionFilesTest, ABuildRecordOfANewerSchemaOpensNothing)
{
    const fs::path file = Program().WorkDir() / "newer.solution";
    SolutionWriter writer;
    // The 2 goes into the CXBuild class record only, so the schema is what sets this file apart
    // from those that open.
    WriteFileText(file, writer.File({CoreBuild()}, "default[debug]", 2));
    XWindow main = StartWithCheck(CheckScript("  r = [s ? s.name : 'none'];\n"), {file.string()});
    ASSERT_NE(main, 0u);
    // The one message: the newer record's.
    auto box = [] {
        // Answers 0 when there is no box. The limits on visibility and width keep a main window
        // with the same bare title from being taken for it.
        for (XWindow id : FindWindowsByTitle("^Vesk Pro$")) {
            const auto info = GetWindowInfo(id);
            if (info && info->viewable && info->width < 700) return id;
        }
        return XWindow(0);
    };
    ASSERT_TRUE(WaitUntil([&] { return box() != 0; }, Ms(30000))) << Program().Diagnosis();
    Program().SettledShot(box(), "newer_build_record");
    KeepShot("newer_build_record", "SolutionFilesTest-newer-build-record");
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        // The box is looked up afresh on each try, as it may have closed since the last one, and
        // Enter is pressed only while one is there.
        if (XWindow still = box()) {
            ASSERT_TRUE(FocusWindow(still));
            ASSERT_TRUE(Key("Return"));
        }
        answered = WaitUntil([&] { return box() == 0; }, Ms(4000));
    }
    ASSERT_TRUE(answered) << "the box stayed after Enter, or another came";
    SettleAfterStart(main);
    EXPECT_FALSE(TitleNames(main, "newer")) << WindowTitle(main);
    EXPECT_EQ(Check(main, 1), "1:none");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SolutionFilesTest, AProjectAndASolutionReplaceEachOtherInTheirEventOrder)
{
    const fs::path work = Program().WorkDir();
    // The test creates neither the folder "made" nor "proj"; both files are left to the program to
    // write.
    const fs::path made = work / "made" / "fresh.solution";
    const fs::path project = work / "proj" / "proj.pxv";
    const fs::path handed = work / "handed.solution";
    SolutionWriter writer;
    WriteFileText(handed, writer.File({CoreBuild()}, "default[debug]"));
    // The solution is made by a script during the start, and Check/made is set after newSolution()
    // has returned, so the wait for "fresh|0" below also waits for the new solution. The path
    // stands in a single-quoted script string and must hold no quote or backslash.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\nfunction OnNotify() {\n"
                      "  var s = Host.newSolution('" + made.string() + "');\n"
                      "  Application.setConfiguration('Check', 'made', s ? s.name + '|' + s.buildCount : 'none');\n"
                      "}\n!!/script\n");
    // openProject() runs before getCurrentSolution() is asked, so the second entry tells whether
    // the solution was closed by then.
    XWindow main = StartWithCheck(CheckScript("  var p = Host.openProject('" + project.string() + "');\n"
                                              "  r = [p ? p.name : 'none', Host.getCurrentSolution() ? 'solution' : "
                                              "'no solution'];\n"));
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("made") == "fresh|0"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(TitleNames(main, "fresh")) << WindowTitle(main);
    EXPECT_TRUE(fs::exists(made));
    EXPECT_EQ(SettingValue("order"), "onNewSolution,onOpenSolution,");
    SettleAfterStart(main);

    // The project takes the solution's place: written and closed first.
    EXPECT_EQ(Check(main, 1), "1:proj|no solution");
    EXPECT_EQ(SettingValue("order"), "onNewSolution,onOpenSolution,onSaveSolution,onSaveWindows,onCloseSolution,"
                                     "onSolutionClosed,");
    // The same bytes File() would give for no builds: a count of four bytes, an empty string of
    // four, and the 14 letters of "default[debug]" in 4 + 28, 40 in all.
    EXPECT_EQ(ReadFileText(made), U32(0) + Str("") + Str("default[debug]"));
    EXPECT_TRUE(TitleNames(main, "proj")) << WindowTitle(main);

    // A second start hands a solution over: it replaces the project.
    std::vector<std::string> argv{"env", "-C", work.string()};
    // env expects its options first, then the variables, then the command, so the order of these
    // additions matters.
    for (const std::string& variable : Program().SameUserEnvironment()) argv.push_back(variable);
    argv.push_back(Program().Executable().string());
    argv.push_back(handed.string());
    // The second process has to end by itself within the limit, while the first one goes on and
    // opens the file.
    const CommandResult second = RunTool(argv, kStartLimit);
    ASSERT_FALSE(second.timedOut) << "the second start did not end";
    EXPECT_EQ(second.exitCode, 0) << second.err;
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "handed"); })) << WindowTitle(main);
    EXPECT_TRUE(fs::exists(project));
    // The list holds the first main window alone, so the second start left no window of its own.
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    const std::string order = SettingValue("order");
    // Only this stretch is compared, so later marks do no harm. It begins with the last mark of
    // the earlier closing, which shows that none of the seven scripts ran between that and
    // onLoadWindows.
    EXPECT_NE(order.find("onSolutionClosed,onLoadWindows,onOpenSolution,"), std::string::npos) << order;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
