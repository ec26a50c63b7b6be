// The small dialogs scripts open for tools and Java packages, and the
// breakpoint dialog of the editor's margin, driven with real keys and
// clicks in the running program: what the scripts get back is written into
// the settings file by the scripts themselves.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// Runs the program with a script generated per test and bound to a hot key, then answers the
// dialog that script opens. Start has to come first: it writes the script and hot key file,
// launches the program and fills main_, which RunFor focuses before pressing the key. What the
// dialog returns travels from the script into the settings file, where Result polls for it. A run
// counter kept in those settings gives repeated presses their own result keys and lets a script
// act differently on a later press. The breakpoint test at the end compares screenshots as well,
// using the helpers placed just before it.
class JavaDialogsTest : public ProgramTest {
protected:
    // Some tests build paths from work_ before they call Start, so it is filled here already.
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one still goes on and
        // has to check before it uses Program().
        if (!IsSkipped()) work_ = Program().WorkDir();
    }
    // Ctrl+Shift+F6 runs `command` with `run` counting the runs (1, 2, ...);
    // `Check(key, value)` stores a result. Every file dialog and folder
    // picker starts in the work folder.
    XWindow Start(const std::string& command, const std::vector<std::string>& args = {},
                  const std::string& extra = "")
    {
        work_ = Program().WorkDir();
        std::filesystem::create_directories(work_);
        // The tools and the hot key file are all written before the launch further down, so the
        // program finds them when it starts.
        Program().AddTool("EventHandlers/Directory/onDefaultDirectory.script",
                          "!!script\nfunction OnEvent(kind, text) { return '" + work_.string() + "'; }\n!!/script\n");
        // `command` is pasted into the body of DoCommand, so it can use `run` and has to be whole
        // statements. `extra` lands at the top level, which lets `command` name functions declared
        // there. The counter is stored before `command` runs, so a cancelled dialog still counts
        // as a run: a missing value reads as '0', and the first press gives 1.
        const auto script = Program().AddTool(
            "Check/dialogs.script",
            "!!script\n"
            "function Check(key, value) { Application.setConfiguration('Check', key, String(value)); }\n"
            "function texts(l) { var s = []; if (l) for (var i = 0; i < l.count; ++i) s.push(String(l.item(i)));"
            " return s.join('+'); }\n" +
                extra +
                "function DoCommand() {\n"
                "  var run = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
                "  Application.setConfiguration('Check', 'runs', String(run));\n" +
                command +
                "}\n"
                "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        // If no main window comes, the result is 0 and settling is skipped; callers compare the
        // returned value with 0 to stop the test.
        const XWindow main = StartAndWaitForMainWindow(args);
        if (main) SettleAfterStart(main);
        main_ = main;
        return main;
    }
    // Runs the script and waits for the window it brings up.
    XWindow RunFor(const std::string& title)
    {
        // The ASSERT macros need a function that returns void, so a failure here is only recorded.
        // A window that does not come is returned as 0, and it is up to the caller to stop.
        EXPECT_TRUE(FocusWindow(main_));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        // The title goes into a regular expression between anchors, so a window with a longer
        // title does not match.
        const XWindow window = WaitForWindowByTitle("^" + title + "$");
        // Later keys go to whatever has the focus, so the dialog must have it before the test
        // types.
        if (window) WaitUntil([&] { return FocusedWindow() == window; });
        return window;
    }
    // The program writes the value in its own time after the dialog closes, hence the polling. An
    // old value would satisfy the wait at once, so scripts that run more than once put the run
    // number into the key.
    bool Result(const std::string& key, const std::string& value)
    {
        return WaitUntil([&] { return SettingValue(key) == value; });
    }
    // The text of the edit that has the focus.
    static std::string FocusedEditText()
    {
        // Going to the start and selecting to the end takes the whole text wherever the caret was.
        // The copy replaces the clipboard, which matters to a test that checks it afterwards. The
        // odd return text makes a comparison fail readably if the keys could not be sent.
        if (!Key("ctrl+Home ctrl+shift+End ctrl+c")) return "<no keys>";
        return ReadClipboard();
    }
    // An empty `text` just clears the field, and nothing is typed if the clearing keys failed.
    static bool ReplaceFocusedText(const std::string& text)
    {
        return Key("ctrl+Home ctrl+shift+End BackSpace") && (text.empty() || TypeText(text));
    }

    std::filesystem::path work_;
    // Set by Start and 0 until then; RunFor gives this window the focus before it presses the hot
    // key.
    XWindow main_ = 0;
};

TEST_F(JavaDialogsTest, ConfirmFileShowsTheFileAndAnswersTheTypedOneOrNothing)
{
    const auto source = Program().AddDocument("src/Tool.java", "class Tool {}\n");
    // This file is never created, so the answer expected below shows that a typed path is returned
    // even when nothing exists there.
    const auto other = work_ / "src" / "Other.java";
    ASSERT_NE(Start("  var r = confirmFile('The file to compile:', 'Pick a folder', Host.newFile('" +
                    source.string() + "'), '', 'Confirm Source');\n"
                    "  Check('confirm' + run, r ? r.path : 'empty');\n"),
              0u);
    const XWindow dialog = RunFor("Confirm Source");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "confirm_file");
    KeepShot("confirm_file", "program_confirm_file");
    EXPECT_EQ(FocusedEditText(), source.string());
    // Without a filter "..." picks a folder.
    ASSERT_TRUE(Key("Tab space"));
    ASSERT_NE(WaitForWindowByTitle("^Pick a folder$"), 0u) << "the folder picker did not come";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Pick a folder$"));
    // Cancelling the picker must leave the dialog open. Typing before the focus is back would send
    // the new path to another window.
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    ASSERT_TRUE(ReplaceFocusedText(other.string()));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(Result("confirm1", other.string())) << ReadFileText(Program().SettingsFile());

    // The second run starts from the same arguments; Escape makes the script see a false value,
    // which it stores as 'empty' under confirm2.
    ASSERT_NE(RunFor("Confirm Source"), 0u);
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(Result("confirm2", "empty"));
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(JavaDialogsTest, EditDirectoryFilePathAppendsChosenFilesAndAnswersTheParts)
{
    Program().AddDocument("One.java", "class One {}\n");
    Program().AddDocument("Two.java", "class Two {}\n");
    // The first run edits 'a;b;', later ones a single folder. A list answer is stored as its
    // count, a colon and its items joined by '+'; an answer of another type is stored as it is.
    ASSERT_NE(Start("  var r = editDirectoryFilePath('Class Path', '', run == 1 ? 'a;b;' : '" +
                    (work_ / "lib").string() + "', 'Java files', '*.java');\n"
                    "  Check('value' + run, (typeof r == 'object' && r) ? r.count + ':' + texts(r) : r);\n"),
              0u);
    XWindow dialog = RunFor("Class Path");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(Key("Return"));
    // The value is split at each semicolon and the empty part after the last one is kept: 'a;b;'
    // gives 'a', 'b' and '', so the count is 3 and the joined text ends in '+'.
    EXPECT_TRUE(Result("value1", "3:a+b+")) << ReadFileText(Program().SettingsFile());

    // "File..." (after the value and "Directory...") with two files chosen.
    dialog = RunFor("Class Path");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "edit_directory_file");
    KeepShot("edit_directory_file", "program_edit_directory_file");
    ASSERT_TRUE(Key("Tab Tab space"));
    const XWindow files = WaitForWindowByTitle("^Open$");
    ASSERT_NE(files, 0u) << "no file dialog";
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == files; }));
    // Quotes around each name let one field carry two files. The bare names resolve against the
    // work folder, where Start's event handler makes the dialog open.
    ASSERT_TRUE(TypeText("\"One.java\" \"Two.java\""));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open$"));
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    ASSERT_TRUE(Key("Return"));
    // The existing folder stays first and the two files follow in the order typed, which makes
    // three parts with full paths.
    EXPECT_TRUE(Result("value2", "3:" + (work_ / "lib").string() + "+" + (work_ / "One.java").string() + "+" +
                                     (work_ / "Two.java").string()))
        << ReadFileText(Program().SettingsFile());
}

TEST_F(JavaDialogsTest, EditDirectoryPathBrowsesWithItsOwnTitle)
{
    // The first two arguments are empty, yet the dialog is expected under the title "Edit
    // Directory". The script tests for undefined and null by name, so an empty string would be
    // stored as itself and not as 'empty'.
    ASSERT_NE(Start("  var r = editDirectoryPath('', '', '" + work_.string() + "');\n"
                    "  Check('folder' + run, r === undefined || r === null ? 'empty' : r);\n"),
              0u);
    const XWindow dialog = RunFor("Edit Directory");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "edit_directory");
    KeepShot("edit_directory", "program_edit_directory");
    ASSERT_TRUE(Key("Tab space"));
    ASSERT_NE(WaitForWindowByTitle("^Locate your directory$"), 0u);
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Locate your directory$"));
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    // "Auto Update" stays hidden: after "Browse..." the next stop is OK.
    ASSERT_TRUE(Key("Tab Tab Return"));
    // The picker was cancelled, so OK has to answer the folder the dialog was opened with.
    EXPECT_TRUE(Result("folder1", work_.string())) << ReadFileText(Program().SettingsFile());
}

TEST_F(JavaDialogsTest, RunApplicationInsertsAFileAtTheCaretAndCallsItsButton)
{
    const auto inserted = Program().AddDocument("input.txt", "data\n");
    // Helped is passed as a function, not as text; its declaration goes in through the `extra`
    // argument of Start.
    ASSERT_NE(Start("  var r = chooseApplication('Program to run:', 'Pick', '/bin/echo', '', 'Parameters:',\n"
                    "                            'before after', '', 'Help', Helped, '', null, 'Directory');\n"
                    "  Check('app' + run, r ? r.key + '|' + r.value : 'empty');\n",
                    {}, "function Helped() { Check('helped', 'yes'); }\n"),
              0u);
    const XWindow dialog = RunFor("Run Application");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "run_application");
    KeepShot("run_application", "program_run_application");
    // The program's path goes to the clipboard, where it must stay.
    EXPECT_EQ(FocusedEditText(), "/bin/echo");
    // The program's "..." has no filter and is passed over: the parameters.
    ASSERT_TRUE(Key("Tab ctrl+Home"));
    // Seven steps from the start of 'before after' pass the six letters of "before" and the space,
    // so the caret stands right before "after".
    ASSERT_TRUE(Key("Right Right Right Right Right Right Right"));
    ASSERT_TRUE(Key("Tab space"));
    const XWindow chooser = WaitForWindowByTitle("^Choose a file to insert into the parameter list$");
    ASSERT_NE(chooser, 0u);
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == chooser; }));
    ASSERT_TRUE(TypeText(inserted.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Choose a file to insert into the parameter list$"));
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    // The clipboard still holds the path copied by FocusedEditText above. An insertion done by
    // pasting would have left the chosen file's path there instead.
    EXPECT_EQ(ReadClipboard(), "/bin/echo") << "the clipboard was changed";
    // "Help" has its callback; "Directory" has none and stays hidden.
    ASSERT_TRUE(Key("Tab Tab space"));
    // The callback runs while the dialog is still open; waiting for its mark keeps the next keys
    // from arriving in the middle of it.
    EXPECT_TRUE(Result("helped", "yes"));
    ASSERT_TRUE(Key("Tab Return"));
    // The file goes in exactly at the caret with no space added, so its path is followed directly
    // by "after".
    EXPECT_TRUE(Result("app1", "/bin/echo|before " + inserted.string() + "after"))
        << ReadFileText(Program().SettingsFile());
}

TEST_F(JavaDialogsTest, ChooseApplicationKeepsTheListOfProgramsThatExist)
{
    // The list is built on the first run only and kept in a global, so the second run starts from
    // what the first dialog left in it. The path 'gone' is never created. After each call the
    // script writes out the list itself, which shows changes the dialog made to the caller's
    // object.
    ASSERT_NE(Start("  if (run == 1) {\n"
                    "    var programs = newList();\n"
                    "    var add = function(k, v) { programs.addTail(newAssociation(k, v)); };\n"
                    "    add('/bin/echo', '-e'); add('" + (work_ / "gone").string() + "', '-g');"
                    " add('/bin/cat', '-c');\n"
                    "    Host.setGlobal('Programs', programs);\n"
                    "  }\n"
                    "  var list = Host.getGlobal('Programs');\n"
                    "  var r = chooseApplication('Program:', 'Pick', '/bin/echo', '', 'Parameters:', '', '',"
                    " '', null, '', list);\n"
                    "  var s = [];\n"
                    "  for (var i = 0; i < list.count; ++i) s.push(list.item(i).key + '=' + list.item(i).value);\n"
                    "  Check('list' + run, (r ? r.key + '|' + r.value : 'empty') + ' ' + s.join(','));\n"),
              0u);
    XWindow dialog = RunFor("Choose Application");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "choose_application");
    KeepShot("choose_application", "program_choose_application");
    // The program's whole text: its entry gets the new parameters.
    ASSERT_TRUE(ReplaceFocusedText("/bin/cat"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(ReplaceFocusedText("n1"));
    ASSERT_TRUE(Key("shift+Tab Return"));
    // The entry for /bin/cat keeps its place and its value goes from -c to n1, while the entry for
    // the missing 'gone' has been dropped.
    EXPECT_TRUE(Result("list1", "/bin/cat|n1 /bin/echo=-e,/bin/cat=n1")) << ReadFileText(Program().SettingsFile());

    // Only the start of an entry's text: a new program at the head.
    dialog = RunFor("Choose Application");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(ReplaceFocusedText("/bin/ec"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(ReplaceFocusedText("x2"));
    ASSERT_TRUE(Key("shift+Tab Return"));
    // The typed text must not be completed to /bin/echo: it is answered as typed and becomes a new
    // first entry, and the two older entries keep their order and values.
    EXPECT_TRUE(Result("list2", "/bin/ec|x2 /bin/ec=x2,/bin/echo=-e,/bin/cat=n1"))
        << ReadFileText(Program().SettingsFile());
}

TEST_F(JavaDialogsTest, CreateJavaPackageMakesTheTypedFolderUnderTheStartFolder)
{
    // Written before the start, so that the program comes up with the work folder as its working
    // directory; the new folder is expected under it.
    WriteSettings("[Preferences]\nWorkingDirectoryPath=" + work_.string() + "\n");
    ASSERT_NE(Start("  var f = run == 1 ? Java.createJavaPackage() : chooseNewSubpackage();\n"
                    "  Check('package' + run, f ? f.path : 'empty');\n"),
              0u);
    const XWindow dialog = RunFor("Create Directory for Sub-Package");
    ASSERT_NE(dialog, 0u);
    // Without a name Create is disabled: Enter does nothing.
    ASSERT_TRUE(Key("Return"));
    // This also proves the Enter before it harmless: had the dialog closed, the name would have
    // gone elsewhere and the path check below would fail.
    ASSERT_TRUE(TypeText("util"));
    Program().SettledShot(dialog, "create_package");
    KeepShot("create_package", "program_create_package");
    ASSERT_TRUE(Key("Tab"));
    // The next field shows the full path put together from the start folder and the typed name, so
    // 'util' appears as the work folder plus /util.
    EXPECT_EQ(FocusedEditText(), (work_ / "util").string());
    ASSERT_TRUE(Key("shift+Tab Return"));
    EXPECT_TRUE(Result("package1", (work_ / "util").string())) << ReadFileText(Program().SettingsFile());
    // The script stores its result only after the dialog has returned, so the folder can be
    // checked here without another wait.
    EXPECT_TRUE(std::filesystem::is_directory(work_ / "util"));

    // The Host's road to the same dialog: a name that is no single folder
    // leaves Create disabled, and Escape answers nothing.
    ASSERT_NE(RunFor("Create Directory for Sub-Package"), 0u);
    ASSERT_TRUE(TypeText("up/down"));
    ASSERT_TRUE(Key("Return"));
    // The dialog must still be there after Enter; otherwise the Escape that follows would not be
    // what ended it.
    EXPECT_FALSE(FindWindowsByTitle("^Create Directory for Sub-Package$").empty());
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(Result("package2", "empty")) << ReadFileText(Program().SettingsFile());
    // Not even the first part of the refused name may have been created.
    EXPECT_FALSE(std::filesystem::exists(work_ / "up"));
}

// With a project of two packages both source folders are parents to
// choose: the last one in the list, then the first, each gets the new
// folder.
TEST_F(JavaDialogsTest, CreateJavaPackageOffersTheFoldersOfTheProjectsPackages)
{
    namespace fs = std::filesystem;
    // Both source folders exist before the start, because the startup script below puts them into
    // a project as soon as it runs.
    fs::create_directories(work_ / "a" / "src");
    fs::create_directories(work_ / "b" / "src");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var p = Host.newProject('" + (work_ / "two.project").string() + "');\n"
                      "  p.addPackage(Host.newPackage('Java', '" + (work_ / "a" / "src").string() + "', '" +
                          (work_ / "a" / "bin").string() + "', 'alpha'));\n"
                      "  p.addPackage(Host.newPackage('Java', '" + (work_ / "b" / "src").string() + "', '" +
                          (work_ / "b" / "bin").string() + "', 'beta'));\n"
                      "  Application.setConfiguration('Check', 'project', 'made');\n"
                      "}\n"
                      "!!/script\n");
    ASSERT_NE(Start("  var f = Java.createJavaPackage();\n"
                    "  Check('package' + run, f ? f.path : 'empty');\n"),
              0u);
    // The dialog takes its parent folders from the project, so the first press has to wait until
    // the startup script reports that both packages were added.
    ASSERT_TRUE(Result("project", "made")) << ReadFileText(Program().SettingsFile());
    // The name first, then the parent list: its last entry.
    ASSERT_NE(RunFor("Create Directory for Sub-Package"), 0u);
    ASSERT_TRUE(TypeText("one"));
    // One step back from the name is the list of parents; End picks the folder of the package
    // added last, b/src, and Return creates the folder without leaving the list.
    ASSERT_TRUE(Key("shift+Tab End Return"));
    EXPECT_TRUE(Result("package1", (work_ / "b" / "src" / "one").string())) << ReadFileText(Program().SettingsFile());
    // The first entry.
    ASSERT_NE(RunFor("Create Directory for Sub-Package"), 0u);
    ASSERT_TRUE(TypeText("two"));
    ASSERT_TRUE(Key("shift+Tab Home Return"));
    EXPECT_TRUE(Result("package2", (work_ / "a" / "src" / "two").string())) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(fs::is_directory(work_ / "b" / "src" / "one"));
    EXPECT_TRUE(fs::is_directory(work_ / "a" / "src" / "two"));
}

TEST_F(JavaDialogsTest, ADoubleClickOnAChoiceListRowChoosesItAndCtrlCCopiesIt)
{
    ASSERT_NE(Start("  var l = newList(); l.addTail('apple'); l.addTail('banana'); l.addTail('cherry');\n"
                    "  var r = chooseFromList('Pick a fruit', l, null, false, false);\n"
                    "  Check('fruit' + run, r ? r : 'empty');\n"),
              0u);
    const XWindow dialog = RunFor("Choose List");
    ASSERT_NE(dialog, 0u);
    // Two steps down end on 'banana', the second of three rows, so neither the first nor the last
    // row could pass for it.
    ASSERT_TRUE(Key("Down Down"));
    const auto shot = Program().SettledShot(dialog, "choose_list");
    ASSERT_TRUE(shot);
    ASSERT_TRUE(Key("ctrl+c"));
    // The program handles the copy in its own time, so the clipboard is polled instead of read
    // once.
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "banana"; })) << ReadClipboard();
    EXPECT_FALSE(FindWindowsByTitle("^Choose List$").empty()) << "Ctrl+C closed the dialog";
    // The selected row: the rows below the caption with a long run of the
    // selection colour.
    int top = -1, bottom = -1, left = -1;
    // The scan looks for rows of pixels in the selection colour. `run` counts such pixels over the
    // whole width, adjacent or not, so the letters drawn over the bar do not spoil the count, and
    // `start` keeps the first one. More than 60 are needed, which leaves out small bits of the
    // same colour.
    for (int y = 30; y < shot->Height(); ++y) {
        int run = 0, start = -1;
        for (int x = 0; x < shot->Width(); ++x) {
            const Rgb c = shot->At(x, y);
            if (c == Rgb{10, 36, 106}) {
                if (run++ == 0) start = x;
            }
        }
        if (run > 60) {
            if (top < 0) top = y;
            bottom = y;
            if (left < 0) left = start;
        }
    }
    ASSERT_GE(top, 0) << "no selected row seen";
    // Aims at the middle of the bar's height and a little in from its left edge: rows 50 to 65
    // would give y 57. The shot's pixels are used directly as positions in the dialog.
    ASSERT_TRUE(DoubleClick(dialog, left + 10, (top + bottom) / 2));
    EXPECT_TRUE(Result("fruit1", "banana")) << ReadFileText(Program().SettingsFile());
}

// --- The breakpoint dialog from the margin -----------------------------------------------

bool IsDisc(Rgb c) { return c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80; }

// The centre of the pixels found and their number. With a count of 0 the position stays at -1 and
// must not be used.
struct Spot {
    int x = -1, y = -1, count = 0;
};
// The red disc that `shot` shows where `before` did not, left of the text
// (the toolbar's debugger buttons change too, further right).
Spot DiscOf(const Image& shot, const Image& before)
{
    Spot spot;
    long sx = 0, sy = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < std::min(shot.Width(), 100); ++x)
            if (IsDisc(shot.At(x, y)) && !IsDisc(before.At(x, y))) {
                sx += x;
                sy += y;
                ++spot.count;
            }
    // Guards the division when nothing was found. The centre is the average rounded down: pixels
    // at x 10, 11 and 13 give 34 / 3 = 11.
    if (spot.count) {
        spot.x = static_cast<int>(sx / spot.count);
        spot.y = static_cast<int>(sy / spot.count);
    }
    return spot;
}
// Pixels that differ in a square around the spot.
int Differing(const Image& a, const Image& b, const Spot& at)
{
    int n = 0;
    for (int y = at.y - 8; y <= at.y + 8; ++y)
        for (int x = at.x - 8; x <= at.x + 8; ++x)
            n += !(a.At(x, y) == b.At(x, y));
    return n;
}

TEST_F(JavaDialogsTest, AClickOnABreakpointInTheMarginEditsAndRemovesIt)
{
    const auto file = Program().AddDocument("src/Loop.java",
                                            "class Loop {\n    public static void main(String[] a) {\n"
                                            "        int n = 0;\n        n++;\n    }\n}\n");
    Program().AddTool("Check/update.script", "!!script\nfunction UpdateBreakpoint(b) {"
                                             " Application.setConfiguration('Check', 'updated', String(b.active)); }\n"
                                             "!!/script\n");
    // The first press sets the breakpoint and creates a debugger whose update handler is the
    // script above; the global keeps that debugger after the script ends. Later presses only
    // report the breakpoint's count and active state, or 'none'.
    const XWindow main = Start("  var e = Host.getActiveEditor();\n"
                               "  if (run == 1) {\n"
                               "    e.setBreakpoint(2);\n"
                               "    var d = Application.newCLDebugger('/bin/cat', 'cat', '', 0, Host.getOutput('Cat'));\n"
                               "    d.updateBreakpointHandler = 'Check/update.script';\n"
                               "    Host.setGlobal('Debugger', d);\n"
                               "  }\n"
                               "  var b = e.getBreakpoint(2);\n"
                               "  Check('breakpoint' + run, b ? b.count + ' ' + b.active : 'none');\n",
                               {file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Loop.java") != std::string::npos; }));
    // Taken before a breakpoint exists, this is the baseline for the later shots, so it has to
    // wait until the file is shown.
    const auto before = Program().SettledShot(main, "margin_before");
    ASSERT_TRUE(before);
    ASSERT_TRUE(FocusWindow(main));
    // The hot key is pressed directly, not through RunFor, because this script opens no window to
    // wait for.
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Result("breakpoint1", "0 true")) << ReadFileText(Program().SettingsFile());
    const auto active = Program().SettledShot(main, "margin_active");
    ASSERT_TRUE(active);
    const Spot disc = DiscOf(*active, *before);
    ASSERT_GT(disc.count, 10) << "no breakpoint image in the margin";

    ASSERT_TRUE(Click(main, disc.x, disc.y));
    XWindow dialog = WaitForWindowByTitle("^Breakpoint$");
    ASSERT_NE(dialog, 0u) << "a click on the breakpoint opened nothing";
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    Program().SettledShot(dialog, "breakpoint");
    KeepShot("breakpoint", "program_breakpoint");
    // Active is first: cleared; the count is next.
    ASSERT_TRUE(Key("space Tab"));
    // Letters after the number are not kept: '12abc' is reported as 12 by the second press below.
    ASSERT_TRUE(ReplaceFocusedText("12abc"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Breakpoint$"));
    EXPECT_TRUE(Result("updated", "false")) << "the debugger's update handler did not run";
    const auto inactive = Program().SettledShot(main, "margin_inactive");
    ASSERT_TRUE(inactive);
    // The inactive image: a ring, not the filled disc.
    EXPECT_LT(DiscOf(*inactive, *before).count, disc.count / 2) << "the active image is still shown";
    EXPECT_GT(Differing(*inactive, *active, disc), 10) << "the image did not change";
    EXPECT_GT(Differing(*inactive, *before, disc), 10) << "no inactive image";
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(Result("breakpoint2", "12 false")) << ReadFileText(Program().SettingsFile());

    // Reopened on the inactive image: Remove (after the count, the handler
    // and its "...") takes it away. The pointer leaves the spot first, so
    // that moving it there again is a move.
    ASSERT_TRUE(MovePointer(main, disc.x + 300, disc.y + 200));
    ASSERT_TRUE(Click(main, disc.x, disc.y));
    dialog = WaitForWindowByTitle("^Breakpoint$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; }));
    // From Active, four steps pass the count, the handler and its "..." and stop on Remove.
    ASSERT_TRUE(Key("Tab Tab Tab Tab space"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Breakpoint$"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(Result("breakpoint3", "none")) << ReadFileText(Program().SettingsFile());
    const auto removed = Program().SettledShot(main, "margin_removed");
    ASSERT_TRUE(removed);
    // No pixel around the spot may differ from the shot taken before the breakpoint was set.
    EXPECT_EQ(Differing(*removed, *before, disc), 0) << "the mark is still drawn";
}

} // namespace
