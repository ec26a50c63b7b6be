// Files edited through a page in the running program: a start-up script
// defines the "Notes page" type whose editor is a page the test writes; a
// script shows a file of the type, which opens in its page. The page's
// functions record each call, with its arguments, in the program's settings
// through `window.external`, and the test reads them there.
#include "tests/program/ProgramHarness.h"
#include "tests/program/XdndSource.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

constexpr Ms kFirstPageLimit{40000};

// The editor page. `saveAnswer` is what "File_Save" returns after writing
// the file (as script text; "undefined" for no answer, in which case it
// writes nothing). A page has no file writer of its own here: it writes
// the text through a hidden text editor of a file beside the document.
std::string EditorPage(const std::string& saveAnswer)
{
    return R"HTML(<!DOCTYPE html><html><head><title>Notes editor</title><script>
var ext = window.external, app = ext.Application, web = null;
function log(s) {
  var n = Number(app.getConfiguration('Page', 'n', '0')) + 1;
  app.setConfiguration('Page', 'n', String(n));
  app.setConfiguration('Page', 'call' + n, s);
}
function Application_Init(w) {
  web = w;
  var path = w.destinationPath;
  log('Application_Init ' + w.type + ' ' + path);
  var x = new XMLHttpRequest();
  x.open('GET', 'file://' + path, false);
  x.send();
  document.getElementById('t').value = x.responseText;
  log('shown ' + x.responseText.split('\n')[0]);
  return true;
}
function changed() { log('input'); web.modified = true; }
function File_Save(path, autoSave) {
  log('File_Save ' + path + ' ' + autoSave);
  var answer = )HTML" + saveAnswer + R"HTML(;
  if (answer === undefined) return answer;
  var copy = ext.Host.newEditor(path + '.txt');
  copy.removeAll();
  copy.insert(0, 0, document.getElementById('t').value);
  copy.save();
  copy.close();
  log('written');
  return answer;
}
function File_Reload(path) { log('File_Reload ' + path); }
function Edit_OnDropFile(path, point) { log('Edit_OnDropFile ' + path + ' at ' + point.x + ',' + point.y); }
var pushes = 0;
function addDo(n) { log('do ' + n); }
function addUndo(n) { log('undo ' + n); }
function addItem() { ++pushes; web.pushUndoCommand('Add Item', pushes, addDo, addUndo); log('pushed ' + pushes); }
function markDo(n) { log('mark ' + n); }
function markUndo(n) { log('unmark ' + n); }
function markItem() { web.pushUndoCommand('Mark', 'm', markDo, markUndo, false); log('pushed mark'); }
function File_Close() { log('File_Close'); }
function Event_OnReadOnlyChange(state) { log('Event_OnReadOnlyChange ' + state); return true; }
function Edit_SelectAll() {
  log('Edit_SelectAll');
  var t = document.getElementById('t');
  t.focus();
  t.select();
}
function Edit_Cut_Update(ui) { ui.enable(false); }
</script></head>
<body style="margin:0;background:rgb(250,220,60)">
<textarea id="t" oninput="changed()" style="position:absolute;left:20px;top:20px;width:400px;height:200px;
font-size:28px;border:0;background:rgb(255,255,255);color:rgb(0,0,0)"></textarea>
<div onclick="addItem()" style="position:absolute;left:460px;top:20px;width:100px;height:100px;background:rgb(40,90,200)"></div>
<div onclick="markItem()" style="position:absolute;left:460px;top:140px;width:100px;height:100px;background:rgb(30,160,70)"></div>
</body></html>
)HTML";
}

// The page's colours: its background, its text area and two blocks.
constexpr Rgb kPage{250, 220, 60};

class WebEditorTest : public ProgramTest {
protected:
    // The calls the page recorded, in order, one a line.
    std::string Calls()
    {
        std::string out;
        const int n = std::atoi(SettingValue("n").c_str());
        for (int i = 1; i <= n; ++i) out += SettingValue("call" + std::to_string(i)) + "\n";
        return out;
    }
    bool Called(const std::string& line) { return CountOf(line) > 0; }
    int CountOf(const std::string& line)
    {
        const std::string calls = Calls();
        int n = 0;
        // Whole lines only ("undo 1" is no "do 1").
        for (size_t at = calls.find(line + "\n"); at != std::string::npos; at = calls.find(line + "\n", at + 1))
            n += at == 0 || calls[at - 1] == '\n';
        return n;
    }
    // How many pixels of the window have the colour.
    int PixelsOf(XWindow window, Rgb colour, const std::string& name)
    {
        const auto shot = Screenshot(window, Program().Root() / "shots" / (name + ".png"));
        if (!shot) return 0;
        int n = 0;
        for (int y = 0; y < shot->Height(); y += 2)
            for (int x = 0; x < shot->Width(); x += 2) n += shot->At(x, y) == colour;
        return n;
    }
    // The type and its page, and a file of the type.
    void AddNotesType(const std::string& saveAnswer) { AddNotesTypeWithPage(EditorPage(saveAnswer)); }
    void AddNotesTypeWithPage(const std::string& html)
    {
        page_ = Program().AddDocument("editor/NotesEditor.html", html);
        document_ = Program().AddDocument("todo.npg", "first line of todo\nsecond\n");
        Program().AddTool("EventHandlers/Startup/onStartup.script",
                          "!!script\nfunction OnNotify() {\n"
                          "  Application.createDocumentType('Notes page', 'Notes', 'Notes pages', '.npg', '" +
                              page_.string() + "');\n}\n!!/script\n");
    }
    // Starts with a script on Ctrl+Shift+F6 that shows the next of the
    // files at each press.
    XWindow StartShowingInTurn(const std::vector<std::filesystem::path>& files)
    {
        std::string list;
        for (const auto& file : files) list += (list.empty() ? "'" : ", '") + file.string() + "'";
        return StartWithCommand("  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
                                "  Application.setConfiguration('Check', 'runs', String(runs));\n"
                                "  var files = [" + list + "];\n"
                                "  if (runs <= files.length) Application.showGeneratedPage(files[runs - 1]);\n");
    }
    // Starts with a script on Ctrl+Shift+F6 whose DoCommand runs `body`.
    XWindow StartWithCommand(const std::string& body)
    {
        const auto script =
            Program().AddTool("Check/run.script", "!!script\nfunction DoCommand(id, p) {\n" + body + "}\n!!/script\n");
        return StartWithScriptOnCtrlShiftF6(script);
    }
    // The page's window: the main window's title names the file (its path,
    // shortened as the text editors' are, "*" while modified).
    bool ShowsFile(XWindow main, bool modified)
    {
        const std::string title = WindowTitle(main);
        const bool star = title.find("todo.npg*") != std::string::npos;
        return title.find("todo") != std::string::npos && star == modified;
    }
    // Starts with the file shown in its page and waits for the page.
    XWindow OpenNotes()
    {
        const XWindow main = StartWithCommand("  Application.showGeneratedPage('" + document_.string() + "');\n");
        if (!main || !Key("ctrl+shift+F6")) return 0;
        if (!WaitUntil([&] { return Called("shown first line of todo"); }, kFirstPageLimit) ||
            !WaitUntil([&] { return PixelsOf(main, Rgb{250, 220, 60}, "page") > 3000; }) ||
            !WaitUntil([&] { return ShowsFile(main, false); }))
            return 0;
        return main;
    }
    // Clicks 40 pixels into the first block of the colour that lies 40
    // pixels off a place of the page's own colour (and so in the page).
    bool ClickOn(XWindow main, Rgb colour)
    {
        const auto shot = Program().SettledShot(main, "blocks");
        if (!shot) return false;
        for (int y = 0; y + 40 < shot->Height(); y += 2)
            for (int x = 0; x + 40 < shot->Width(); x += 2)
                if (shot->At(x, y) == kPage && shot->At(x + 40, y + 40) == colour) return Click(main, x + 40, y + 40);
        return false;
    }
    // Edit/Select All through the menu: in the page's fields the engine
    // keeps Ctrl+A as its own. "Paste as HTML" has the same letter, so the
    // second press reaches Select All.
    bool SelectAllByMenu() { return Key("alt+e") && Key("a") && Key("a") && Key("Return"); }
    // The calls recorded after the last one that is `line`.
    std::string CallsAfter(const std::string& line)
    {
        const std::string calls = Calls();
        const size_t at = calls.rfind(line + "\n");
        return at == std::string::npos ? "(no " + line + ")" : calls.substr(at + line.size() + 1);
    }
    std::filesystem::path page_, document_;
};

constexpr Rgb kTextArea{255, 255, 255};
constexpr Rgb kAddBlock{40, 90, 200};
constexpr Rgb kMarkBlock{30, 160, 70};

// The road: a script shows the file, which opens in its page; the page got a
// WebEdit object and shows the file's first line. Typing marks the document
// modified through the object; Ctrl+S saves through "File_Save" with the
// path and false, the file then holds the typed text and the title loses its
// "*". Closing the window tells the page.
TEST_F(WebEditorTest, AFileOfAPageTypeOpensInItsPageWhichSavesIt)
{
    AddNotesType("true");
    const XWindow main = StartWithCommand(
        "  Application.showGeneratedPage('" + document_.string() + "');\n"
        "  var page = File.newDocument('" + document_.string() + "').open();\n"
        "  Application.setConfiguration('Check', 'opened', page ? page.type : 'nothing');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return Called("Application_Init WebEdit " + document_.string()); }, kFirstPageLimit))
        << Calls() << Program().Diagnosis();
    EXPECT_TRUE(WaitUntil([&] { return Called("shown first line of todo"); })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("opened=WebEdit"); })) << ReadFileText(Program().SettingsFile());
    // The page, with the file's text in its white text area.
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{250, 220, 60}, "page") > 3000; })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);
    const auto shot = Program().SettledShot(main, "custom-editor");
    ASSERT_TRUE(shot.has_value());
    KeepShot("custom-editor", "custom-editor");

    // Typing into the text area.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    int areaX = 0, areaY = 0;
    for (int y = 0; y < shot->Height() && !areaX; y += 4)
        for (int x = 0; x + 40 < shot->Width() && !areaX; x += 4)
            if (shot->At(x, y) == Rgb{250, 220, 60} && shot->At(x + 40, y + 40) == Rgb{255, 255, 255}) {
                areaX = x + 200;
                areaY = y + 150;
            }
    ASSERT_GT(areaX, 0) << "no text area in the page";
    ASSERT_TRUE(Click(main, areaX, areaY));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("typed"));
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, true); })) << WindowTitle(main);

    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return Called("File_Save " + document_.string() + " false"); })) << Calls();
    const auto written = document_.string() + ".txt";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(written) == "first line of todo\nsecond\ntyped"; }))
        << ReadFileText(written) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);

    // Closing the window tells the page once.
    ASSERT_TRUE(Key("ctrl+F4"));
    EXPECT_TRUE(WaitUntil([&] { return Called("File_Close"); })) << Calls();
    EXPECT_EQ(CountOf("File_Close"), 1) << Calls();

    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page whose "File_Save" gives no result, by answering nothing or by
// throwing: the program says so in a message box, the title keeps its "*"
// and the file stays as it was.
struct SaveAnswer {
    const char* name;
    const char* script;
};
class WebEditorSaveWithoutResultTest : public WebEditorTest, public ::testing::WithParamInterface<SaveAnswer> {};

TEST_P(WebEditorSaveWithoutResultTest, LeavesTheDocumentModified)
{
    AddNotesType(GetParam().script);
    const XWindow main = StartWithCommand("  Application.showGeneratedPage('" + document_.string() + "');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Called("shown first line of todo"); }, kFirstPageLimit)) << Calls();
    ASSERT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{250, 220, 60}, "page") > 3000; }));
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 2 - 100, info->height / 3));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(WaitUntil([&] { return ShowsFile(main, true); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    XWindow box = 0;
    EXPECT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(info->width - 10)) != 0; })) << Calls();
    if (box) {
        Program().Shot(box, "file-save-no-answer");
        ASSERT_TRUE(FocusWindow(box));
        ASSERT_TRUE(Key("Return"));
        EXPECT_TRUE(WaitUntil([&] { return MessageBoxOf(info->width - 10) == 0; }));
    }
    EXPECT_TRUE(Called("File_Save " + document_.string() + " false")) << Calls();
    EXPECT_TRUE(ShowsFile(main, true)) << WindowTitle(main);
    EXPECT_EQ(ReadFileText(document_), "first line of todo\nsecond\n");
    EXPECT_FALSE(std::filesystem::exists(document_.string() + ".txt"));
    // Closed without saving: the question, answered No.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    XWindow question = 0;
    ASSERT_TRUE(WaitUntil([&] { return (question = MessageBoxOf(info->width - 10)) != 0; }));
    ASSERT_TRUE(FocusWindow(question));
    ASSERT_TRUE(Key("n"));
    EXPECT_TRUE(WaitUntil([&] { return Called("File_Close"); })) << Calls();
    // The page hears of the close before its window goes: the program is
    // ended once the window is gone (ended while the modified document is
    // still open, it would ask about saving it).
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("todo") == std::string::npos; })) << WindowTitle(main);
    EXPECT_EQ(ReadFileText(document_), "first line of todo\nsecond\n");
    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, WebEditorSaveWithoutResultTest,
                         ::testing::Values(SaveAnswer{"Nothing", "undefined"},
                                           SaveAnswer{"AnError", "(function () { throw new Error('no disk'); })()"}),
                         [](const ::testing::TestParamInfo<SaveAnswer>& info) { return std::string(info.param.name); });

// Outside changes: a newer file brings the reload question, whose "Reload the
// file" has the page read it again and leaves the document unmodified; a
// file made read-only is told to the page, and the page's edits then mark
// nothing and Ctrl+S saves nothing.
TEST_F(WebEditorTest, OutsideChangesReachThePage)
{
    AddNotesType("true");
    const XWindow main = OpenNotes();
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    ASSERT_TRUE(ClickOn(main, kTextArea));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(WaitUntil([&] { return ShowsFile(main, true); })) << WindowTitle(main);

    const auto before = std::filesystem::last_write_time(document_);
    std::ofstream(document_, std::ios::binary | std::ios::trunc) << "changed outside\n";
    std::filesystem::last_write_time(document_, before + std::chrono::seconds(10));
    XWindow question = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if ((question = WaitForWindowByTitle("^File Changed$", Ms(300)))) return true;
            FocusWindow(main);
            Key("shift");
            return false;
        },
        Ms(20000)))
        << "no reload question; " << Calls();
    Program().SettledShot(question, "reload-question");
    // "Reload the file" is the choice at first.
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return Called("File_Reload " + document_.string()); })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);
    EXPECT_EQ(CountOf("File_Save " + document_.string() + " false"), 0) << Calls();

    std::filesystem::permissions(document_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // The program looks at its files while it is busy with the user.
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (Called("Event_OnReadOnlyChange 1")) return true;
            FocusWindow(main);
            Key("shift");
            return false;
        },
        Ms(20000)))
        << Calls();
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(ClickOn(main, kTextArea));
    ASSERT_TRUE(TypeText("y"));
    ASSERT_TRUE(WaitUntil([&] { return CallsAfter("Event_OnReadOnlyChange 1").find("input") != std::string::npos; }))
        << Calls();
    ASSERT_TRUE(Key("ctrl+s"));
    // A command the page hears after the save's keys.
    ASSERT_TRUE(SelectAllByMenu());
    ASSERT_TRUE(WaitUntil([&] { return CountOf("Edit_SelectAll") == 1; })) << Calls();
    EXPECT_EQ(CountOf("File_Save " + document_.string() + " false"), 0) << Calls();
    EXPECT_TRUE(ShowsFile(main, false)) << WindowTitle(main);
    EXPECT_EQ(ReadFileText(document_), "changed outside\n");
    std::filesystem::permissions(document_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The Edit commands: Edit/Select All goes to the page's function, Edit/Copy
// (the page has none) to the engine, which copies the page's selection;
// Edit/Cut is greyed by the page's update function and does nothing.
TEST_F(WebEditorTest, EditCommandsGoToThePageOrTheEngine)
{
    AddNotesType("true");
    const XWindow main = OpenNotes();
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    ASSERT_TRUE(ClickOn(main, kTextArea));
    ASSERT_TRUE(SelectAllByMenu());
    ASSERT_TRUE(WaitUntil([&] { return Called("Edit_SelectAll"); })) << Calls();
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "first line of todo\nsecond\n"; })) << ReadClipboard();
    // Cut's letter on a greyed item runs nothing; the menu is left open.
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("t"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(SelectAllByMenu());
    ASSERT_TRUE(WaitUntil([&] { return CountOf("Edit_SelectAll") == 2; })) << Calls();
    EXPECT_EQ(CountOf("input"), 0) << "the greyed Cut changed the text: " << Calls();
    EXPECT_TRUE(ShowsFile(main, false)) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page may keep the CmdUI object its update function was given and use it
// later: once that update is over the object is inert (its command id reads
// 0 and its setters do nothing), and the program goes on.
TEST_F(WebEditorTest, ACmdUIObjectThePageKeepsIsInertAfterItsUpdate)
{
    AddNotesType("true");
    std::string page = EditorPage("true");
    const std::string update = "function Edit_Cut_Update(ui) { ui.enable(false); }";
    page.replace(page.find(update), update.size(),
                 "var kept = null;\n"
                 "function Edit_Cut_Update(ui) {\n"
                 "  ui.enable(false);\n"
                 "  if (kept) return;\n"
                 "  kept = ui;\n"
                 "  log('update ' + ui.commandID);\n"
                 "  setTimeout(function () { kept.enable(true); kept.setCheck(1); log('kept ' + kept.commandID); }, 300);\n"
                 "}");
    page_ = Program().AddDocument("editor/NotesEditor.html", page);
    const XWindow main = OpenNotes();
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return Calls().find("\nkept ") != std::string::npos; })) << Calls();
    EXPECT_TRUE(Called("kept 0")) << Calls();
    EXPECT_EQ(CountOf("update 0"), 0) << "the update's own object had no command: " << Calls();
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Files dropped on the page go to its "Edit_OnDropFile", one call a file,
// all with the same point; a folder, and a name past the system's path
// limit, are no files for the page. The engine opens none of them.
TEST_F(WebEditorTest, FilesDroppedOnThePageGoToItsDropFunction)
{
    XdndSource source;
    if (!source.Ready()) GTEST_SKIP() << "libX11 cannot be loaded to act as the drag source";
    AddNotesType("true");
    const auto one = Program().AddDocument("drops/one.txt", "1\n");
    const auto two = Program().AddDocument("drops/two.txt", "2\n");
    const auto three = Program().AddDocument("drops/three.txt", "3\n");
    const auto deep = Program().AddDocument("drops/" + std::string(120, 'd') + "/" + std::string(140, 'n') + ".txt", "deep\n");
    ASSERT_GE(deep.string().size(), 260u);
    const XWindow main = OpenNotes();
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_EQ(source.Drop(main, info->x + info->width / 2, info->y + info->height / 2, {one}), "");
    ASSERT_TRUE(WaitUntil([&] { return Calls().find("Edit_OnDropFile " + one.string() + " at ") != std::string::npos; }))
        << Calls();
    ASSERT_EQ(source.Drop(main, info->x + info->width / 2 + 20, info->y + info->height / 2,
                          {one.parent_path(), one, deep, two, three}),
              "");
    ASSERT_TRUE(WaitUntil([&] { return Calls().find("Edit_OnDropFile " + three.string()) != std::string::npos; }))
        << Calls();
    // One call a file, at the same point, and nothing for the folder.
    std::vector<std::string> points;
    const std::string calls = Calls();
    for (size_t at = calls.find("Edit_OnDropFile "); at != std::string::npos;
         at = calls.find("Edit_OnDropFile ", at + 1)) {
        const size_t end = calls.find('\n', at);
        const std::string line = calls.substr(at, end - at);
        points.push_back(line.substr(line.rfind(" at ") + 4));
    }
    ASSERT_EQ(points.size(), 4u) << calls;
    EXPECT_EQ(calls.find("Edit_OnDropFile " + deep.string()), std::string::npos) << calls;
    EXPECT_EQ(points[1], points[2]);
    EXPECT_EQ(points[2], points[3]);
    EXPECT_NE(points[0], points[1]) << "the point is not where the files were dropped";
    EXPECT_EQ(CountOf("Edit_OnDropFile " + one.string() + " at " + points[1]), 1) << calls;
    EXPECT_EQ(CountOf("Edit_OnDropFile " + two.string() + " at " + points[1]), 1) << calls;
    // The page is still the editor of the notes file: nothing else opened.
    EXPECT_TRUE(ShowsFile(main, false)) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The page's own undoable commands: Undo and Redo call its undo and do
// functions with the command's data; Repeat runs the last command again;
// undoing back to the file's state clears the title's "*"; a command pushed
// as not repeatable leaves Redo and Repeat with nothing to do.
TEST_F(WebEditorTest, ThePagesOwnCommandsAreUndoneRedoneAndRepeated)
{
    AddNotesType("true");
    const XWindow main = OpenNotes();
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    ASSERT_TRUE(ClickOn(main, kAddBlock));
    ASSERT_TRUE(WaitUntil([&] { return Called("pushed 1"); })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, true); })) << WindowTitle(main);
    // Pushing runs nothing.
    EXPECT_EQ(CountOf("do 1"), 0) << Calls();

    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(WaitUntil([&] { return Called("undo 1"); })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+y"));
    ASSERT_TRUE(WaitUntil([&] { return Called("do 1"); })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, true); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+r"));
    ASSERT_TRUE(WaitUntil([&] { return CountOf("do 1") == 2; })) << Calls();

    ASSERT_TRUE(ClickOn(main, kMarkBlock));
    ASSERT_TRUE(WaitUntil([&] { return Called("pushed mark"); })) << Calls();
    ASSERT_TRUE(Key("ctrl+r"));
    ASSERT_TRUE(Key("ctrl+y"));
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(WaitUntil([&] { return Called("unmark m"); })) << Calls();
    EXPECT_EQ(CallsAfter("pushed mark"), "unmark m\n");
    // Two undos more (the repeated and the redone command) are back at the
    // file's state.
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(WaitUntil([&] { return CountOf("undo 1") == 3; })) << Calls();
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page whose "Application_Init" never returns: the program stays usable
// (a hot key's script runs meanwhile), says once that the page does not
// answer, closes the page's window when asked and ends as usual.
TEST_F(WebEditorTest, APageThatNeverStartsLeavesTheProgramUsable)
{
    AddNotesType("true");
    std::string page = EditorPage("true");
    const std::string init = "function Application_Init(w) {";
    page.replace(page.find(init), init.size(), init + "\n  log('looping');\n  for (;;) {}");
    page_ = Program().AddDocument("editor/NotesEditor.html", page);
    const auto output = Program().WorkDir() / "results.txt";
    // The first press shows the file, each later one writes what the Results
    // tab shows.
    const XWindow main = StartWithCommand(
        "  var n = Number(Application.getConfiguration('Check', 'presses', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'presses', String(n));\n"
        "  if (n == 1) { Application.showGeneratedPage('" + document_.string() + "'); return; }\n"
        "  var e = getOutput('Results', false).getEditor();\n"
        "  var count = e.getLineCount();\n"
        "  var text = count ? e.copy(0, 0, count - 1, e.getLineLength(count - 1)) : '';\n"
        "  newFile('" + output.string() + "').writeText(n + ':' + text);\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Called("looping"); }, kFirstPageLimit)) << Calls() << Program().Diagnosis();
    const std::string warning = "Warning: the page file://" + page_.string() + " does not answer.";
    // What the Results tab shows, asked for by the hot key (keys the page
    // swallowed while it was being waited for get no answer).
    const auto results = [&] {
        std::filesystem::remove(output);
        FocusWindow(main);
        Key("ctrl+shift+F6");
        std::string shown;
        WaitUntil([&] { return (shown = ReadFileText(output)).find(':') != std::string::npos; }, Ms(3000));
        const size_t colon = shown.find(':');
        return colon == std::string::npos ? std::string("(no answer)") : shown.substr(colon + 1);
    };
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = results()).find(warning) != std::string::npos; }, Ms(20000)))
        << shown;
    EXPECT_TRUE(WaitUntil([&] { return ShowsFile(main, false); })) << WindowTitle(main);

    // Closed: the page's window goes although the page still does not answer.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("todo") == std::string::npos; }, Ms(20000)))
        << WindowTitle(main);
    shown = results();
    size_t count = 0;
    for (size_t at = shown.find(warning); at != std::string::npos; at = shown.find(warning, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << shown;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Types whose editor page cannot be shown: a page file that is missing, and
// an address that is neither "http://" nor a file. A file of each still
// opens (the engine shows its error page), the script that showed them goes
// on, and the program ends as usual.
TEST_F(WebEditorTest, AFileWhosePageCannotBeShownOpensWithoutHarm)
{
    struct Kind {
        const char* name;
        const char* extension;
        std::string page;
    };
    const Kind kinds[] = {
        {"Missing page", ".mpg", (Program().WorkDir() / "editor" / "missing.html").string()},
        {"Odd page", ".opg", "nothing-here:/page"},
    };
    std::string startup = "!!script\nfunction OnNotify() {\n";
    std::string show;
    std::vector<std::filesystem::path> files;
    for (const Kind& k : kinds) {
        startup += "  Application.createDocumentType('" + std::string(k.name) + "', 'X', 'X', '" + k.extension +
                   "', '" + k.page + "');\n";
        files.push_back(Program().AddDocument(std::string("file") + k.extension, "text\n"));
        show += "  Application.showGeneratedPage('" + files.back().string() + "');\n";
    }
    Program().AddTool("EventHandlers/Startup/onStartup.script", startup + "}\n!!/script\n");
    const XWindow main = StartWithCommand(show + "  Application.setConfiguration('Check', 'shown', 'yes');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("shown=yes"); }, kFirstPageLimit))
        << ReadFileText(Program().SettingsFile()) << Program().Diagnosis();
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("file") != std::string::npos; })) << WindowTitle(main);
    Program().SettledShot(main, "pages-that-cannot-show");
    for (const auto& file : files) EXPECT_EQ(ReadFileText(file), "text\n");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page a script adds as a tab of the project panel shows there once the
// tab is selected, and reaches the program through window.external.
TEST_F(WebEditorTest, APageTabOfTheProjectPanelShowsItsPage)
{
    const auto tabPage = Program().AddDocument(
        "tab/notes-tab.html",
        "<!DOCTYPE html><html><head><script>\n"
        "var app = window.external.Application;\n"
        "app.setConfiguration('Check', 'reached', app.getConfiguration('Check', 'added', 'no tab yet'));\n"
        "function Application_Init(w) { app.setConfiguration('Check', 'init', w.type); return true; }\n"
        "</script></head><body style=\"margin:0;background:rgb(120,40,180)\">tab</body></html>\n");
    const XWindow main = StartWithCommand("  var n = Application.addWorkspaceTab('Page Tab', '" + tabPage.string() +
                                          "', '" + tabPage.parent_path().string() +
                                          "', '', 0, -1);\n"
                                          "  Application.setConfiguration('Check', 'added', String(n));\n"
                                          "  Application.showWorkspacePanel(true);\n"
                                          "  Application.selectWorkspaceTab('Page Tab');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("added").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_NE(SettingValue("added"), "-1");
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("init=WebEdit"); }, kFirstPageLimit))
        << ReadFileText(Program().SettingsFile()) << Program().Diagnosis();
    EXPECT_FALSE(SettingValue("reached").empty()) << "the page did not reach the program";
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{120, 40, 180}, "page-tab") > 2000; }))
        << "the page does not show in the panel";
    Program().SettledShot(main, "page-tab");
    KeepShot("page-tab", "project-panel-page-tab");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Host.runDialogScript with a function: a popup titled as asked at the
// rectangle; closing it calls the function once with the page's script.
TEST_F(WebEditorTest, ADialogPageCallsItsFunctionOnceWhenItCloses)
{
    const auto dialog = Program().AddDocument(
        "dialog/options.html",
        "<!DOCTYPE html><html><head><script>var answer = 'from the page';</script></head>"
        "<body style=\"margin:0;background:rgb(40,170,90)\">options</body></html>\n");
    const XWindow main = StartWithCommand(
        "  Host.runDialogScript('" + dialog.string() + "', 'Options', Host.newRect(120, 140, 520, 440),\n"
        "    function (page) {\n"
        "      var n = Number(Application.getConfiguration('Check', 'closed', '0')) + 1;\n"
        "      Application.setConfiguration('Check', 'closed', String(n));\n"
        "      Application.setConfiguration('Check', 'answer', page ? page.answer : 'no page');\n"
        "    });\n"
        "  while (Application.getConfiguration('Check', 'closed', '0') == '0') Host.wait(100);\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow popup = WaitForWindowByTitle("^Options$", kFirstPageLimit);
    ASSERT_NE(popup, 0u) << Program().Diagnosis();
    const auto info = GetWindowInfo(popup);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->width, 400, 40);
    EXPECT_NEAR(info->height, 300, 60);
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(popup, Rgb{40, 170, 90}, "dialog") > 3000; }, kFirstPageLimit));
    Program().SettledShot(popup, "dialog-popup");
    KeepShot("dialog-popup", "dialog-popup");
    ASSERT_TRUE(FocusWindow(popup));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Options$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("closed=1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("answer=from the page")) << ReadFileText(Program().SettingsFile());
    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(SettingValue("closed"), "1");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Host.runDialogScript with a handler script: closing the popup runs the
// script's "OnNotify" once, with the page's script object.
TEST_F(WebEditorTest, ADialogPageWithAHandlerScriptNotifiesItOnceWhenItCloses)
{
    const auto dialog = Program().AddDocument(
        "dialog/handled.html",
        "<!DOCTYPE html><html><head><script>var answer = 'handled page';</script></head>"
        "<body style=\"margin:0;background:rgb(40,170,90)\">handled</body></html>\n");
    const auto handler = Program().AddTool(
        "Check/closed.script", "!!script\nfunction OnNotify(page) {\n"
                               "  var n = Number(Application.getConfiguration('Check', 'notified', '0')) + 1;\n"
                               "  Application.setConfiguration('Check', 'notified', String(n));\n"
                               "  Application.setConfiguration('Check', 'answer', page ? page.answer : 'no page');\n"
                               "}\n!!/script\n");
    const XWindow main = StartWithCommand("  Host.runDialogScript('" + dialog.string() +
                                          "', 'Handled', Host.newRect(100, 120, 500, 420), '" + handler.string() +
                                          "');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow popup = WaitForWindowByTitle("^Handled$", kFirstPageLimit);
    ASSERT_NE(popup, 0u) << Program().Diagnosis();
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(popup, Rgb{40, 170, 90}, "handled") > 3000; }, kFirstPageLimit));
    ASSERT_TRUE(FocusWindow(popup));
    ASSERT_TRUE(Key("alt+F4"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Handled$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("notified=1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("answer=handled page")) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
    EXPECT_EQ(SettingValue("notified"), "1");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A dialog page of the tools folder opened with only its path: a "Script
// Dialog" that stays hidden until its page has loaded, then takes the size
// its "Application_Init" gives it; the page closes it without posting.
TEST_F(WebEditorTest, AScriptDialogTakesTheSizeItsPageGivesAndClosesAtOnce)
{
    Program().AddTool("Dialogs/sized.dscript", R"HTML(<!DOCTYPE html><html><head><script>
var ext = window.external, app = ext.Application, web = null;
function log(s) {
  var n = Number(app.getConfiguration('Page', 'n', '0')) + 1;
  app.setConfiguration('Page', 'n', String(n));
  app.setConfiguration('Page', 'call' + n, s);
}
function Application_Init(w) {
  web = w;
  w.windowRect = ext.Host.newRect(200, 150, 620, 470);
  log('init ' + w.processDialogMessages + ' ' + w.name);
  return true;
}
function closeNow() { log('closing ' + web.isVisible()); web.close(false); }
document.addEventListener('click', closeNow);
</script></head><body style="margin:0;background:rgb(200,60,160)">dialog</body></html>
)HTML");
    const XWindow main = StartWithCommand("  Host.runDialogScript('@Tools/Dialogs/sized.dscript');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Called("init true Script Dialog"); }, kFirstPageLimit)) << Calls();
    const XWindow dialog = WaitForWindowByTitle("^Script Dialog$");
    ASSERT_NE(dialog, 0u);
    const auto info = GetWindowInfo(dialog);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->width, 420, 30);
    EXPECT_NEAR(info->height, 320, 50);
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(dialog, Rgb{200, 60, 160}, "script-dialog") > 3000; }));
    ASSERT_TRUE(Click(dialog, info->width / 2, info->height / 2));
    EXPECT_TRUE(WaitUntil([&] { return Called("closing true"); })) << Calls();
    EXPECT_TRUE(WaitForNoWindowByTitle("^Script Dialog$"));
    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// An editor page of words that notes what is selected in it ("selected"
// with the paragraph and the text). A file whose text begins with "own" gets
// the page with its own "Edit_Find".
std::string WordsPage()
{
    return R"HTML(<!DOCTYPE html><html><head><title>Words editor</title><script>
var app = window.external.Application;
function log(s) {
  var n = Number(app.getConfiguration('Page', 'n', '0')) + 1;
  app.setConfiguration('Page', 'n', String(n));
  app.setConfiguration('Page', 'call' + n, s);
}
function Application_Init(w) {
  var x = new XMLHttpRequest();
  x.open('GET', 'file://' + w.destinationPath, false);
  x.send();
  var text = x.responseText.split('\n')[0];
  if (text.indexOf('own') == 0) window.Edit_Find = function () { log('Edit_Find'); };
  log('Application_Init ' + text);
  return true;
}
var noted = '';
document.addEventListener('selectionchange', function () {
  var s = window.getSelection();
  var now = s.rangeCount && String(s) != '' ? 'selected ' + s.anchorNode.parentNode.id + ' ' + String(s) : '';
  if (now != '' && now != noted) log(noted = now);
});
</script></head>
<body style="margin:0;background:rgb(250,220,60)">
<p id="one" style="font-size:40px;margin:20px">alpha gamma</p>
<p id="two" style="font-size:40px;margin:20px">beta gamma</p>
</body></html>
)HTML";
}

class WebEditorWordsTest : public WebEditorTest {
protected:
    // The last selection the page noted.
    std::string LastSelected()
    {
        const std::string calls = Calls();
        const size_t at = calls.rfind("selected ");
        return at == std::string::npos ? "" : calls.substr(at, calls.find('\n', at) - at);
    }
    // Starts with the words page on the files, the first one shown.
    XWindow OpenWords(const std::vector<std::filesystem::path>& files)
    {
        AddNotesTypeWithPage(WordsPage());
        const XWindow main = StartShowingInTurn(files);
        if (!main || !Key("ctrl+shift+F6")) return 0;
        if (!WaitUntil([&] { return Called("Application_Init plain words"); }, kFirstPageLimit) ||
            !WaitUntil([&] { return PixelsOf(main, kPage, "words") > 3000; }))
            return 0;
        return main;
    }
};

// Edit/Find on a page without its own find: the program's find dialog over
// the page, whose Find Next selects the first match and then the next;
// Shift+F3 and F3 go back and forth between them, and Edit/Copy takes the
// match. A page with its own "Edit_Find" gets the call and no dialog.
TEST_F(WebEditorWordsTest, FindSelectsTheMatchesOfAPageWithoutItsOwnFind)
{
    const auto plain = Program().AddDocument("words.npg", "plain words\n");
    const auto own = Program().AddDocument("own.npg", "own find\n");
    const XWindow main = OpenWords({plain, own});
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow dialog = WaitForWindowByTitle("^Find$");
    ASSERT_NE(dialog, 0u) << "Edit/Find did not open the find dialog";
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(TypeText("gamma"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return LastSelected() == "selected one gamma"; })) << Calls();
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return LastSelected() == "selected two gamma"; })) << Calls();
    Program().SettledShot(main, "web-editor-find");
    KeepShot("web-editor-find", "web-editor-find");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("shift+F3"));
    EXPECT_TRUE(WaitUntil([&] { return LastSelected() == "selected one gamma"; })) << Calls();
    ASSERT_TRUE(Key("F3"));
    EXPECT_TRUE(WaitUntil([&] { return LastSelected() == "selected two gamma"; })) << Calls();
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "gamma"; })) << "copied: [" << copied << "]";

    // The page with its own find.
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return Called("Application_Init own find"); })) << Calls();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "own.npg"); })) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    EXPECT_TRUE(WaitUntil([&] { return CountOf("Edit_Find") == 1; })) << Calls();
    EXPECT_TRUE(FindWindowsByTitle("^Find$").empty());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// File/Print of a page editor: the print dialog, then the page in a PDF file
// in the documents folder, named after the page.
TEST_F(WebEditorWordsTest, FilePrintPrintsThePageThroughThePrintDialog)
{
    const auto plain = Program().AddDocument("words.npg", "plain words\n");
    const XWindow main = OpenWords({plain});
    ASSERT_NE(main, 0u) << Calls() << Program().Diagnosis();
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+p"));
    const XWindow dialog = WaitForWindowByTitle("^Print$");
    ASSERT_NE(dialog, 0u) << "no print dialog";
    ASSERT_TRUE(FocusWindow(dialog));
    Program().SettledShot(dialog, "web-editor-print");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Print$"));
    const auto pdf = Program().Root() / "home" / "Documents" / "Words editor.pdf";
    std::string printed;
    EXPECT_TRUE(WaitUntil([&] {
        const CommandResult text = RunTool({"pdftotext", pdf.string(), "-"});
        printed = text.Ok() ? text.out : "";
        return printed.find("alpha gamma") != std::string::npos && printed.find("beta gamma") != std::string::npos;
    })) << "printed: [" << printed << "]";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A page an editor page led to at another site reaches the program only at
// the program's own web site (the host of master.ini's "OnlineUrl"): there
// the page's scripts find `window.external`, elsewhere they do not. Each
// page tells its server what it found.
TEST_F(WebEditorTest, APageItLedToReachesTheProgramOnlyAtTheProgramsOwnSite)
{
    std::mutex lock;
    std::vector<std::string> reports;
    const auto serve = [&](const LoopbackRequest& request, LoopbackReply& reply) {
        if (request.path.rfind("/report?", 0) == 0) {
            std::lock_guard<std::mutex> hold(lock);
            reports.push_back(request.path.substr(8) + " ");
        }
        reply.Whole(200,
                    "<!DOCTYPE html><html><head><title>far</title></head><body>far<script>\n"
                    "window.addEventListener('load', function () {\n"
                    "  var r;\n"
                    "  try { window.external.Application.setConfiguration('Check', 'port' + location.port, 'reached');"
                    " r = 'reached'; }\n"
                    "  catch (e) { r = 'refused'; }\n"
                    "  var x = new XMLHttpRequest();\n"
                    "  x.open('GET', '/report?' + r + location.port, true);\n"
                    "  x.send();\n"
                    "});\n"
                    "</script></body></html>\n",
                    "Content-Type: text/html\r\n");
    };
    LoopbackHttpServer own(serve), far(serve);
    WriteFileText(Program().InstallDir() / "Ide" / "master.ini",
                  "[Workspace]\nOnlineUrl=http://127.0.0.1:" + std::to_string(own.Port()) + "/start\n");
    // The editor page leads on to the address its file holds.
    AddNotesTypeWithPage(R"HTML(<!DOCTYPE html><html><head><script>
function Application_Init(w) {
  var x = new XMLHttpRequest();
  x.open('GET', 'file://' + w.destinationPath, false);
  x.send();
  var to = x.responseText.split('\n')[0];
  setTimeout(function () { location.href = to; }, 0);
  return true;
}
</script></head><body>near</body></html>
)HTML");
    const auto toOwn = Program().AddDocument("own.npg", "http://127.0.0.1:" + std::to_string(own.Port()) + "/page.html\n");
    const auto toFar = Program().AddDocument("far.npg", "http://127.0.0.1:" + std::to_string(far.Port()) + "/page.html\n");
    const XWindow main = StartShowingInTurn({toOwn, toFar});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    const auto reported = [&](const std::string& what) {
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string& r : reports)
            if (r.rfind(what + " ", 0) == 0) return true;
        return false;
    };
    const std::string ownPort = std::to_string(own.Port()), farPort = std::to_string(far.Port());
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return reported("reached" + ownPort); }, kFirstPageLimit)) << Program().Diagnosis();
    EXPECT_EQ(SettingValue("port" + ownPort), "reached");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return reported("refused" + farPort); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("port" + farPort), "");
    EXPECT_FALSE(reported("refused" + ownPort));
    EXPECT_FALSE(reported("reached" + farPort));
    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
