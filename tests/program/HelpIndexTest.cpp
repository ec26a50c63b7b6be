// Help in the running program: the help index collection of the documents
// folder loads in the background at start-up and is cached in the data
// folder's MasterIndex.bin (rewritten only when an index file changes);
// scripts look keywords up through it and hand their targets to the
// target-list script; the workspace panel's Info tab scrolls its keyword
// list to what is typed and shows the keyword Enter picks; the active subset
// limits every lookup and lasts; with -noindex nothing loads.
//
// The collection is written by the program itself: a first start whose
// start-up script makes the index files through the IndexFile object.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace progtest;

namespace {

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

// A text as the map files keep strings of values: UTF-16, little-endian.
std::string Wide(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A text as the map files keep a string value inside a list: the
// variant's type (a string), its length in bytes, then UTF-16 as above.
std::string StringValue(const std::string& ascii)
{
    const size_t bytes = 2 * ascii.size();
    std::string out = {'\x08', '\0'};
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bytes >> shift) & 0xFF);
    return out + Wide(ascii);
}

// Three index files. Keywords are sorted the way the program compares them
// (only A-Z folded). Labels may name "Labels" entries (\u0001 n \u0002);
// locations are file numbers or "<n>#" with an anchor form.
const char* const kGenerator = R"(
function Fold(s) { return s.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); }); }
function Sorted(keys) {
  keys.sort(function (a, b) { var x = Fold(a), y = Fold(b); return x < y ? -1 : x > y ? 1 : 0; });
  return keys;
}
function Arr(items) { var a = newArray(0); for (var i = 0; i < items.length; i++) a.append(items[i]); return a; }
function Index(name, title, url, book, files, labels, entries) {
  var f = getIndexFile(name);
  f.writeProperty('Title', title);
  if (url != '') f.writeProperty('URL', url);
  if (book != '') f.writeProperty('Book', book);
  var keys = [], map = newMap(), items = newArray(0);
  for (var i = 0; i < entries.length; i++) {
    keys.push(entries[i][0]);
    var list = newList();
    for (var j = 0; j < entries[i][1].length; j++) {
      list.addTail(items.size);
      items.append(newAssociation(entries[i][1][j][0], entries[i][1][j][1]));
    }
    map.add(entries[i][0], list);
  }
  f.writeProperty('SortedKeywords', Arr(Sorted(keys)));
  f.writeProperty('Keywords', map);
  f.writeProperty('Items', items);
  f.writeProperty('Files', Arr(files));
  f.writeProperty('Labels', Arr(labels));
}
function OnNotify() {
  var pages = '@PAGES@';
  Index('java', 'Java', pages + '/java', 'Java', ['String.html', 'PrintStream.html'], ['zero', 'String', 'println'],
        [['String', [['class \u00011\u0002', 0], ['constructor', '0#\u0003ctor']]],
         ['print', [['print', '1#\u0004print']]],
         ['println', [['method \u00012\u0002', '1#\u00012']]],
         ['priority', [['priority', 1]]],
         ['abacus', [['abacus', 0]]]]);
  // The contents: a book of two topics, an empty book, a book whose one
  // topic names no item, and a topic at the top.
  var classes = newList(); classes.addTail(0); classes.addTail(2);
  var lost = newList(); lost.addTail(99);
  var content = newList();
  content.addTail(newAssociation('Classes', classes));
  content.addTail(newAssociation('Empty', newList()));
  content.addTail(newAssociation('Lost', lost));
  content.addTail(4);
  getIndexFile('java').writeProperty('Content', content);
  Index('other', 'Other', 'undefined', '', ['x.html'], [], [['Strong', [['Strong', 0]]], ['print', [['print too', 0]]]]);
  Index('third', 'Third', pages + '/third', '', ['t.html'], [], [['Zulu', [['Zulu', 0]]], ['rupert', [['rupert', 0]]]]);
  // For the searches: more targets than a search lists, "abab", which
  // only a wild card that tries every place of its literal finds, and a
  // keyword that begins with a small "str".
  if (Application.getConfiguration('Check', 'many', '') == 'yes') {
    var many = [['abab', [['abab', 0]]], ['stress', [['stress', 0]]]];
    for (var i = 0; i < 520; i++) { var k = 'item' + ('00' + i).slice(-3); many.push([k, [[k, 0]]]); }
    Index('many', 'Many', 'undefined', '', ['m.html'], [], many);
  }
  Application.setConfiguration('Check', 'generated', 'yes');
}
)";

// The target-list script of the checks: what it was handed goes to the
// settings; the first target is answered as the one shown.
const char* const kRecorder = R"(
function OnEvent(keyword, targets) {
  var lines = [];
  for (var i = 0; i < targets.count; i++) lines.push(targets.getAt(i).key + ' -> ' + targets.getAt(i).value);
  var n = Number(Application.getConfiguration('Check', 'events', '0')) + 1;
  Application.setConfiguration('Check', 'events', '' + n);
  Application.setConfiguration('Check', 'event', keyword + ' :: ' + lines.join(' | '));
  return targets.getAt(0);
}
)";

// Ctrl+Shift+F6: whether the collection is loaded, String's targets, the
// output panel's text and the answer of showHelp for String.
const char* const kProbe = R"(
function DoCommand(id, p) {
  var loaded = Application.isKernoLoaded();
  var r = ['loaded:' + loaded];
  if (loaded) {
    var list = Application.getKernoItemList('String');
    var lines = [];
    for (var i = 0; i < list.count; i++) lines.push(list.getAt(i).key + ' -> ' + list.getAt(i).value);
    r.push('items:' + lines.join(' | '));
    r.push('strong:' + Application.getKernoItemList('Strong').count);
    var e = Host.getOutput('Results', false).getEditor();
    r.push('output:' + e.copy(0, 0, e.getLineCount() - 1, 10000).replace(/\r?\n/g, '~'));
    r.push('show:' + Application.showHelp('String'));
    r.push('missing:' + Application.showHelp('NoSuchKeyword'));
  }
  Application.setConfiguration('Check', 'probe', r.join(';'));
}
)";

// The arrows at the right end of the Info tab's strip of views, shown while
// the panel is too narrow for all five tabs: two 16-pixel buttons side by
// side whose raised edges (a white top, a dark right side) run through the
// same row. Searched in the top left quarter of a picture of the main
// window, where the workspace panel stands.
std::optional<Rect> FindStripArrows(const Image& shot)
{
    const Rgb white{255, 255, 255}, dark{64, 64, 64};
    for (int y = 0; y < shot.Height() / 2; ++y)
        for (int x = 0; x + 32 < shot.Width() / 2; ++x) {
            bool arrows = shot.At(x + 15, y) == dark && shot.At(x + 31, y) == dark;
            for (int i = 0; arrows && i < 15; ++i) arrows = shot.At(x + i, y) == white && shot.At(x + 16 + i, y) == white;
            if (arrows) return Rect{x, y, 32, 16};
        }
    return std::nullopt;
}

// The left edge of the Info tab in the row of the strip's arrows: the
// first column right of the panel's sunken frame (its grey, then dark
// line); -1 when there is none.
int InfoTabLeft(const Image& shot, const Rect& arrows)
{
    const int y = arrows.y + 8;
    for (int x = 2; x < arrows.x; ++x)
        if (shot.At(x - 2, y) == Rgb{128, 128, 128} && shot.At(x - 1, y) == Rgb{64, 64, 64}) return x;
    return -1;
}

// The columns of the selected tab of the strip whose arrows are given: the
// selected tab stands two rows above the others, so the highest row of the
// tabs is its top edge, white from its left to its right end.
std::pair<int, int> SelectedTabSpan(const Image& shot, const Rect& arrows, int left)
{
    std::pair<int, int> span{-1, -1};
    for (int y = arrows.y + arrows.height / 2; y > 0; --y) {
        std::pair<int, int> white{-1, -1};
        for (int x = left + 2; x < arrows.x; ++x)
            if (shot.At(x, y) == Rgb{255, 255, 255}) {
                if (white.first < 0) white.first = x;
                white.second = x;
            }
        if (white.first < 0) break;
        span = white;
    }
    return span;
}

// Pixels that differ between two pictures in an area.
int DifferingIn(const Image& a, const Image& b, const Rect& r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) n += !(a.At(x, y) == b.At(x, y));
    return n;
}

// The selected row of a tree with the keyboard in a part of a picture: the
// rows holding at least 15 pixels of the selection colour; its left column,
// top and height (width 0 when there is none).
Rect SelectedRow(const Image& shot, const Rect& area)
{
    const Rgb selection{10, 36, 106};
    Rect row{area.x + area.width, -1, 0, 0};
    for (int y = area.y; y < area.y + area.height; ++y) {
        int n = 0, left = -1;
        for (int x = area.x; x < area.x + area.width; ++x)
            if (shot.At(x, y) == selection) {
                ++n;
                if (left < 0) left = x;
            }
        if (n < 15) continue;
        if (row.y < 0) row.y = y;
        row.x = std::min(row.x, left);
        row.height = y - row.y + 1;
        row.width = 1;
    }
    return row;
}

class HelpIndexTest : public ProgramTest {
protected:
    fs::path Documents() { return Program().InstallDir() / "Documents"; }
    fs::path Cache() { return Program().DataDir() / "MasterIndex.bin"; }
    fs::path StartupScript() { return Program().ToolsDir() / "EventHandlers" / "Startup" / "onStartup.script"; }

    // A first start writes the three index files; the program saves them at its end.
    void GenerateCollection()
    {
        std::string generator = kGenerator;
        generator.replace(generator.find("@PAGES@"), 7, (Documents() / "pages").string());
        Program().AddTool("EventHandlers/Startup/onStartup.script", Js(generator));
        const XWindow main = StartAndWaitForMainWindow();
        ASSERT_NE(main, 0u);
        ASSERT_TRUE(WaitUntil([&] { return SettingsHold("generated=yes"); })) << ReadFileText(Program().LogFile());
        ASSERT_EQ(Program().Terminate(), 0);
        for (const char* name : {"java.index", "other.index", "third.index"})
            ASSERT_TRUE(fs::exists(Documents() / name)) << name;
        fs::remove(StartupScript());
        // That start found no index files yet: its cache goes, so that the
        // checks begin without one.
        fs::remove(Cache());
        Program().AddTool("EventHandlers/Help/onProcessTargetList.script", Js(kRecorder));
        const auto probe = Program().AddTool("Check/probe.script", Js(kProbe));
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(probe.string(), "Ctrl + Shift + F6", 6, 0x75));
    }
    // Starts, then presses the probe's key until the collection answers.
    XWindow StartAndWaitForTheLoad(const std::vector<std::string>& args = {})
    {
        const XWindow main = StartAndWaitForMainWindow(args);
        if (!main) return 0;
        SettleAfterStart(main);
        const bool loaded = WaitUntil([&] {
            FocusWindow(main);
            Key("ctrl+shift+F6");
            return WaitUntil([&] { return SettingValue("probe").rfind("loaded:true", 0) == 0; }, Ms(300));
        });
        EXPECT_TRUE(loaded) << SettingValue("probe") << "\n" << ReadFileText(Program().LogFile());
        return loaded ? main : 0;
    }
    // Binds Ctrl+Shift+F6 to a tool script, starts, and presses the key
    // until the script's setting reads `done`.
    XWindow StartAndRunKeyScript(const fs::path& script, const char* done)
    {
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow();
        if (!main) return 0;
        SettleAfterStart(main);
        const bool ran = WaitUntil([&] {
            FocusWindow(main);
            Key("ctrl+shift+F6");
            return WaitUntil([&] { return SettingsHold(done); }, Ms(300));
        });
        EXPECT_TRUE(ran) << ReadFileText(Program().SettingsFile());
        return ran ? main : 0;
    }
    std::string CacheBytes() { return ReadFileText(Cache()); }
    // A key script that brings the Info tab's view of that name forward
    // once the collection is there, by way of another view, so that the
    // view's input box has the keyboard whatever had it before; "opens"
    // counts its runs.
    fs::path ViewOpener(const std::string& view, const std::string& before = "")
    {
        const std::string other = view == "Documents" ? "Contents" : "Documents";
        return Program().AddTool(
            "Check/open.script",
            Js("function DoCommand(id, p) {\n"
               "  if (!Application.isKernoLoaded()) return;\n" +
               before + "  Application.selectWorkspaceTab('Info/" + other +
               "');\n"
               "  var opened = Application.selectWorkspaceTab('Info/" + view +
               "');\n"
               "  var n = Number(Application.getConfiguration('Check', 'opens', '0')) + 1;\n"
               "  Application.setConfiguration('Check', 'opens', '' + n);\n"
               "  Application.setConfiguration('Check', 'opened', '' + opened);\n"
               "}\n"));
    }
    // A key script that brings the Info tab's views forward by their names,
    // the next one on each run; "view" counts from 0.
    fs::path ViewCycler(const std::string& names)
    {
        return Program().AddTool("Check/views.script",
                                 Js("function DoCommand(id, p) {\n"
                                    "  if (!Application.isKernoLoaded()) return;\n"
                                    "  var names = [" + names + "];\n"
                                    "  var n = Number(Application.getConfiguration('Check', 'view', '-1')) + 1;\n"
                                    "  if (n >= names.length) return;\n"
                                    "  Application.selectWorkspaceTab('Info/' + names[n]);\n"
                                    "  Application.setConfiguration('Check', 'view', '' + n);\n"
                                    "}\n"));
    }
    // Runs the cycler's key until view n is there (view 0 comes with the start).
    bool ShowViewNumber(XWindow main, int n)
    {
        if (n == 0) return true;
        FocusWindow(main);
        Key("ctrl+shift+F6");
        return WaitUntil([&] { return SettingValue("view") == std::to_string(n); });
    }
    // Runs the view opener's key once more.
    void ReopenView(XWindow main)
    {
        const std::string before = SettingValue("opens");
        FocusWindow(main);
        Key("ctrl+shift+F6");
        EXPECT_TRUE(WaitUntil([&] { return SettingValue("opens") != before; }));
    }
    // Takes a value the checks wait for out of the settings file.
    void ForgetSetting(const std::string& key)
    {
        std::string text = ReadFileText(Program().SettingsFile());
        const size_t at = text.find("\n" + key + "=");
        if (at != std::string::npos) text.insert(at + 1, "was-");
        WriteFileText(Program().SettingsFile(), text);
    }
    std::string HelpMap() { return ReadFileText(Program().DataDir() / "HelpEngine.map"); }
    bool HelpMapHolds(const std::string& ascii) { return HelpMap().find(Wide(ascii)) != std::string::npos; }
    // Replaces the text of the edit field that has the keyboard.
    static void ReplaceText(const std::string& text)
    {
        Key("End");
        Key("shift+Home");
        TypeText(text);
    }
};

// 9 keywords in the three files: the cache holds the header, 9 entries and
// the closing word. A second start with the same files reads it and leaves
// it; a changed index file has it rewritten.
TEST_F(HelpIndexTest, LoadsAtStartAndKeepsTheMergedOrderInTheCache)
{
    GenerateCollection();
    const XWindow main = StartAndWaitForTheLoad();
    ASSERT_NE(main, 0u);
    const std::string probe = SettingValue("probe");
    EXPECT_NE(probe.find("Kerno engine loaded."), std::string::npos) << probe;
    const std::string pages = (Documents() / "pages").string();
    // String's targets in the whole collection: the book prefix, the label
    // reference filled in, a file number's anchor being the label, an anchor of its own.
    EXPECT_NE(probe.find("items:Java: class String -> " + pages + "/java/String.html#Java: class String | "
                         "Java: constructor -> " + pages + "/java/String.html#ctor;"),
              std::string::npos)
        << probe;
    EXPECT_NE(probe.find("strong:1"), std::string::npos) << probe;
    // showHelp hands the targets to the target-list script and answers true;
    // a keyword without targets answers false and calls nothing.
    EXPECT_NE(probe.find("show:true;missing:false"), std::string::npos) << probe;
    EXPECT_EQ(SettingValue("events"), "1");
    EXPECT_EQ(SettingValue("event").rfind("String :: Java: class String -> ", 0), 0u) << SettingValue("event");
    // The target shown joins the Favorites tab's history as "label - location".
    EXPECT_TRUE(WaitUntil([&] {
        return ReadFileText(Program().DataDir() / "HelpEngine.map")
                   .find(Wide("Java: class String - " + pages + "/java/String.html#Java: class String")) !=
               std::string::npos;
    }));

    std::string bytes = CacheBytes();
    ASSERT_EQ(bytes.size(), 4u * (9 + 2));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\xff\xff", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");

    const auto written = fs::last_write_time(Cache());
    ASSERT_NE(StartAndWaitForTheLoad(), 0u);
    EXPECT_EQ(fs::last_write_time(Cache()), written);
    EXPECT_EQ(CacheBytes(), bytes);
    ExitThroughFileMenu();

    fs::last_write_time(Documents() / "third.index", written + std::chrono::seconds(10));
    ASSERT_NE(StartAndWaitForTheLoad(), 0u);
    EXPECT_NE(fs::last_write_time(Cache()), written);
    EXPECT_EQ(CacheBytes(), bytes);
    ExitThroughFileMenu();
}

// The Info tab: typing "pri" in the Index tab's keyword box scrolls the
// list to "print" (the first keyword not less than it); Enter shows it,
// and the target-list script gets both files' targets of "print".
TEST_F(HelpIndexTest, IndexTabShowsTheTypedKeyword)
{
    GenerateCollection();
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    // Ctrl+Shift+F6 opens the Index tab (the name in any letter case) once the collection is there.
    const auto opener = Program().AddTool(
        "Check/open.script", Js("function DoCommand(id, p) {\n"
                                "  if (!Application.isKernoLoaded()) return;\n"
                                "  Application.setConfiguration('Check', 'opened', "
                                "'' + Application.selectWorkspaceTab('Info/index'));\n"
                                "}\n"));
    const XWindow again = StartAndRunKeyScript(opener, "opened=true");
    ASSERT_NE(again, 0u);
    Program().SettledShot(again, "index-tab");
    ASSERT_TRUE(TypeText("pri"));
    // The list follows once the collection is there; Enter then shows the top keyword.
    ASSERT_TRUE(WaitUntil([&] {
        Key("Return");
        return WaitUntil([&] { return !SettingValue("event").empty(); }, Ms(300));
    })) << ReadFileText(Program().SettingsFile());
    const std::string event = SettingValue("event");
    EXPECT_EQ(event.rfind("print :: ", 0), 0u) << event;
    EXPECT_NE(event.find("Java: print -> " + (Documents() / "pages").string() + "/java/PrintStream.html# print"),
              std::string::npos)
        << event;
    EXPECT_NE(event.find("print too -> Help path for Other is undefined"), std::string::npos) << event;
    Program().SettledShot(again, "index-tab-typed");
    ExitThroughFileMenu();
    // What was typed is the keyword box's history.
    EXPECT_NE(ReadFileText(Program().DataDir() / "HelpEngine.map").find(Wide("pri")), std::string::npos);
}

// The active subset limits lookups to one index file, and the choice lasts.
TEST_F(HelpIndexTest, SubsetLimitsLookupsAndLasts)
{
    GenerateCollection();
    // File 2 of 3 by title: Other.
    WriteSettings("[Workspace]\nKernoActiveSubset=2\n");
    ASSERT_NE(StartAndWaitForTheLoad(), 0u);
    std::string probe = SettingValue("probe");
    EXPECT_NE(probe.find("items:;strong:1;"), std::string::npos) << probe;
    EXPECT_NE(probe.find("show:false"), std::string::npos) << probe;
    ExitThroughFileMenu();
    EXPECT_EQ(SettingValue("KernoActiveSubset"), "2");
    // A saved subset that names no loaded file is the whole collection.
    WriteSettings("[Workspace]\nKernoActiveSubset=7\n");
    ASSERT_NE(StartAndWaitForTheLoad(), 0u);
    probe = SettingValue("probe");
    EXPECT_NE(probe.find("items:Java: class String"), std::string::npos) << probe;
    ExitThroughFileMenu();
}

// The user chooses file 2 of 3 (Other) in the Active Subset box with the
// mouse and the keys: lookups and the Index view's list hold only its
// keywords, and the choice is still there after a restart.
TEST_F(HelpIndexTest, SubsetChosenInItsBoxLimitsTheIndexAndLasts)
{
    GenerateCollection();
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    // Brings the Index view forward (its keyword box gets the keyboard) and
    // notes what two lookups find.
    const auto opener = ViewOpener(
        "Index", "  Application.setConfiguration('Check', 'lookups', 'String:' + Application.getKernoItemList('String').count +\n"
                 "                               ';Strong:' + Application.getKernoItemList('Strong').count);\n");
    const XWindow main = StartAndRunKeyScript(opener, "opened=true");
    ASSERT_NE(main, 0u);
    EXPECT_EQ(SettingValue("lookups"), "String:2;Strong:1") << "the entire collection at first";
    const auto shot = Program().SettledShot(main, "subset-before");
    ASSERT_TRUE(shot);
    const auto arrows = FindStripArrows(*shot);
    ASSERT_TRUE(arrows) << "no strip of views found";
    const int left = InfoTabLeft(*shot, *arrows);
    ASSERT_GT(left, 0);
    // The subset box stands above the strip: up from the tabs' tops, the
    // first line that is not the button face is its bottom edge.
    const int x = left + 40;
    int bottom = arrows->y - 8;
    while (bottom > 0 && shot->At(x, bottom) == Rgb{212, 208, 200}) --bottom;
    ASSERT_GT(bottom, 0);
    ASSERT_TRUE(Click(main, x, bottom - 6));
    ASSERT_TRUE(WaitUntil([&] { return OpenedPopup(main).has_value(); })) << "the box's list did not drop";
    // [Entire Collection], Java, Other, Third: two down is Other.
    Key("Down");
    Key("Down");
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !OpenedPopup(main).has_value(); }));
    ReopenView(main);
    EXPECT_EQ(SettingValue("lookups"), "String:0;Strong:1");
    // "a" puts the subset's first keyword not below it at the top: "print"
    // (Java's "abacus" is not listed), and Enter shows only Other's target.
    ASSERT_TRUE(TypeText("a"));
    ASSERT_TRUE(WaitUntil([&] {
        Key("Return");
        return WaitUntil([&] { return !SettingValue("event").empty(); }, Ms(300));
    })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("event"), "print :: print too -> Help path for Other is undefined");
    Program().SettledShot(main, "subset-chosen");
    KeepShot("subset-chosen", "help_subset_chosen");
    ExitThroughFileMenu();
    EXPECT_EQ(SettingValue("KernoActiveSubset"), "2");

    ForgetSetting("opened");
    const XWindow again = StartAndRunKeyScript(opener, "opened=true");
    ASSERT_NE(again, 0u);
    EXPECT_EQ(SettingValue("lookups"), "String:0;Strong:1") << "the subset chosen before the restart";
    ExitThroughFileMenu();
}

// With -noindex the engine is off: nothing loads, no cache is written.
TEST_F(HelpIndexTest, NoIndexSwitchLeavesTheEngineOff)
{
    GenerateCollection();
    const XWindow main = StartAndWaitForMainWindow({"-noindex"});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    FocusWindow(main);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("probe").empty(); }));
    EXPECT_EQ(SettingValue("probe"), "loaded:false");
    ExitThroughFileMenu();
    EXPECT_FALSE(fs::exists(Cache()));
}

// F1 on a word in a Java editor: the shipped context-help script looks the
// word up, the shipped target-list script opens its page in the
// information view, drawn by the browser engine (the page's own colour),
// scrolled to the anchor the target names (its label, "Java: priority",
// far down the page). The File menu's keys then reach the main window from
// the page.
TEST_F(HelpIndexTest, F1OnAJavaWordShowsItsHelpPage)
{
    GenerateCollection();
    // The shipped target-list script again, not the recorder.
    fs::copy_file(fs::path(VESK_PROGRAM_PATH).parent_path() / "Tools" / "EventHandlers" / "Help" /
                      "onProcessTargetList.script",
                  Program().ToolsDir() / "EventHandlers" / "Help" / "onProcessTargetList.script",
                  fs::copy_options::overwrite_existing);
    WriteFileText(Documents() / "pages" / "java" / "PrintStream.html",
                  "<!DOCTYPE html><html><head><title>PrintStream</title></head>"
                  "<body style=\"margin:0;background:rgb(30,160,80)\"><h1>priority</h1>"
                  "<div style=\"height:2000px\"></div><a name=\"Java: priority\" "
                  "style=\"display:block;height:100px;background:rgb(40,90,200)\"></a>"
                  "<div style=\"height:2000px\"></div></body></html>\n");
    const auto source = Program().AddDocument("Check.java", "priority\n");
    const XWindow main = StartAndWaitForMainWindow({source.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Check.java") != std::string::npos; }));
    const auto pixels = [&](const std::string& name, Rgb colour) {
        const auto shot = Screenshot(main, Program().Root() / "shots" / (name + ".png"));
        int n = 0;
        if (shot)
            for (int y = 0; y < shot->Height(); y += 2)
                for (int x = 0; x < shot->Width(); x += 2) n += shot->At(x, y) == colour;
        return n;
    };
    // F1 is answered once the collection is there: until then a message box
    // says that the help index is not loaded.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (const XWindow notYet = MessageBoxOf(700)) {
                FocusWindow(notYet);
                Key("Return");
                WaitUntil([&] { return MessageBoxOf(700) == 0; });
            }
            FocusWindow(main);
            Key("ctrl+Home");
            Key("F1");
            return WaitUntil([&] { return pixels("help-page", Rgb{30, 160, 80}) > 5000; }, Ms(1500));
        },
        Ms(40000)))
        << ReadFileText(Program().LogFile());
    // The anchor's block is in view: the page was scrolled to it.
    EXPECT_TRUE(WaitUntil([&] { return pixels("help-anchor", Rgb{40, 90, 200}) > 5000; }));
    KeepShot("help-anchor", "help_index_f1_page");
    ExitThroughFileMenu();
}

// F1 on a word of a Java editor that the help does not know: the shipped
// context-help script says so in a message box instead of doing nothing,
// and no target is handed on.
TEST_F(HelpIndexTest, F1OnAJavaWordWithoutHelpSaysSo)
{
    GenerateCollection();
    const auto source = Program().AddDocument("Check.java", "nothing\n");
    const XWindow main = StartAndWaitForTheLoad({source.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Check.java") != std::string::npos; }));
    const std::string events = SettingValue("events");
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] {
        FocusWindow(main);
        Key("ctrl+Home");
        Key("F1");
        return WaitUntil([&] { return (box = MessageBoxOf(700)) != 0; }, Ms(1500));
    })) << ReadFileText(Program().LogFile());
    Program().SettledShot(box, "no-help");
    KeepShot("no-help", "help_f1_no_help");
    FocusWindow(box);
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(700) == 0; }));
    EXPECT_EQ(SettingValue("events"), events) << "the target-list script was called";
    ExitThroughFileMenu();
}

// The Contents tab: a script selects a topic by its path of labels through
// the workspace tab "Info/Contents" (expanding the books on the way); Enter
// in the tree opens it through the target-list script.
TEST_F(HelpIndexTest, ContentsTreeSelectsATopicByItsPathAndOpensIt)
{
    GenerateCollection();
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    const auto opener = Program().AddTool(
        "Check/contents.script", Js("function DoCommand(id, p) {\n"
                                    "  if (!Application.isKernoLoaded()) return;\n"
                                    "  Application.selectWorkspaceTab('Info/Contents');\n"
                                    "  Application.getWorkspaceTab('Info/Contents').selectItem('java/classes/CLASS STRING');\n"
                                    "  Application.setConfiguration('Check', 'selected', 'yes');\n"
                                    "}\n"));
    const XWindow main = StartAndRunKeyScript(opener, "selected=yes");
    ASSERT_NE(main, 0u);
    Program().SettledShot(main, "contents-tab");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("event").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("event"), "class String :: Java: class String -> " + (Documents() / "pages").string() +
                                         "/java/String.html#Java: class String");
    ExitThroughFileMenu();
}

// The Contents tab by the mouse and keys: a book with topics has a button;
// an empty book has none, and a book whose topics name no item loses its
// button once opened; a double click on a topic shows it through the
// target-list script, and the Tab key leaves the keyboard in the tree.
TEST_F(HelpIndexTest, ContentsTreeButtonsAndADoubleClickOnATopic)
{
    GenerateCollection();
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    // Each run selects the next path, with the tree given the keyboard; a
    // path ending in "/?" opens the book first by looking for a child.
    const auto selector = Program().AddTool(
        "Check/contents.script",
        Js("function DoCommand(id, p) {\n"
           "  if (!Application.isKernoLoaded()) return;\n"
           "  var paths = ['java/classes', 'java/lost/?', 'java/empty/?', 'java/classes/class string'];\n"
           "  var n = Number(Application.getConfiguration('Check', 'step', '-1')) + 1;\n"
           "  if (n >= paths.length) return;\n"
           "  Application.selectWorkspaceTab('Info/Documents');\n"
           "  Application.selectWorkspaceTab('Info/Contents');\n"
           "  var tab = Application.getWorkspaceTab('Info/Contents');\n"
           "  var path = paths[n];\n"
           "  if (path.slice(-2) == '/?') { tab.selectItem(path); path = path.slice(0, -2); }\n"
           "  tab.selectItem(path);\n"
           "  Application.setConfiguration('Check', 'step', '' + n);\n"
           "}\n"));
    const XWindow main = StartAndRunKeyScript(selector, "step=0");
    ASSERT_NE(main, 0u);
    // Dark pixels (the button's plus or minus) just left of the selected row's text.
    Rect row;
    const auto buttonBeside = [&](int step, int rowsDown = 0) {
        if (step > 0) {
            FocusWindow(main);
            Key("ctrl+shift+F6");
            if (!WaitUntil([&] { return SettingValue("step") == std::to_string(step); })) return -1;
        }
        const std::string name = "contents-step-" + std::to_string(step);
        const auto shot = Program().SettledShot(main, name);
        if (!shot) return -1;
        const auto arrows = FindStripArrows(*shot);
        if (!arrows) return -1;
        const int left = InfoTabLeft(*shot, *arrows);
        row = SelectedRow(*shot, Rect{left, arrows->y + 24, arrows->x + arrows->width - left, 300});
        if (row.width == 0) return -1;
        return shot->DarkPixels(Rect{row.x - 20, row.y + rowsDown * row.height, 18, row.height}, 40);
    };
    EXPECT_GE(buttonBeside(0), 5) << "Classes has a button";
    // Classes, Empty, Lost: Lost, two rows down, has one until it is opened.
    const Rect classes = row;
    KeepShot("contents-step-0", "help_contents_buttons");
    const auto first = Program().Shot(main, "contents-first");
    ASSERT_TRUE(first);
    EXPECT_GE(first->DarkPixels(Rect{classes.x - 20, classes.y + 2 * classes.height, 18, classes.height}, 40), 5)
        << "Lost has a button before it is opened";
    EXPECT_EQ(first->DarkPixels(Rect{classes.x - 20, classes.y + classes.height, 18, classes.height}, 40), 0)
        << "Empty has none";
    EXPECT_EQ(buttonBeside(1), 0) << "Lost lost its button";
    EXPECT_EQ(buttonBeside(2), 0) << "Empty has no button after an attempt to open it";
    KeepShot("contents-step-2", "help_contents_no_buttons");
    ASSERT_GE(buttonBeside(3), 0) << "no topic selected";
    // A double click on the topic shows it.
    ASSERT_TRUE(DoubleClick(main, row.x + 20, row.y + row.height / 2));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("events") == "1"; })) << ReadFileText(Program().SettingsFile());
    const std::string shown = "class String :: Java: class String -> " + (Documents() / "pages").string() +
                              "/java/String.html#Java: class String";
    EXPECT_EQ(SettingValue("event"), shown);
    // Tab goes round the view's tab stops, of which the tree is the only
    // one: the keyboard stays there, and Enter opens the topic again.
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("events") == "2"; })) << "the tree lost the keyboard to Tab";
    EXPECT_EQ(SettingValue("event"), shown);
    ExitThroughFileMenu();
}

// The Search tab: "pri*" typed in the expression box and Enter search by
// wild cards (the first method at the first start); the targets found are
// listed and kept as the last search result in HelpEngine.map.
TEST_F(HelpIndexTest, SearchTabFindsKeywordsByWildCards)
{
    GenerateCollection();
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    const auto opener = Program().AddTool(
        "Check/search.script", Js("function DoCommand(id, p) {\n"
                                  "  if (!Application.isKernoLoaded()) return;\n"
                                  "  Application.setConfiguration('Check', 'opened', "
                                  "'' + Application.selectWorkspaceTab('Info/Search'));\n"
                                  "}\n"));
    const XWindow main = StartAndRunKeyScript(opener, "opened=true");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(TypeText("pri*"));
    ASSERT_TRUE(Key("Return"));
    const auto map = Program().DataDir() / "HelpEngine.map";
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(map).find(Wide("Java: method println")) != std::string::npos; }))
        << ReadFileText(Program().SettingsFile());
    const std::string bytes = ReadFileText(map);
    for (const char* label : {"Java: print", "Java: priority", "print too"})
        EXPECT_NE(bytes.find(Wide(label)), std::string::npos) << label;
    EXPECT_EQ(bytes.find(Wide("Java: abacus")), std::string::npos);
    EXPECT_NE(bytes.find(Wide("pri*")), std::string::npos); // the expression's history
    Program().SettledShot(main, "search-tab");
    KeepShot("search-tab", "help_index_search_tab");
    ExitThroughFileMenu();
}

// The Search tab by the keyboard alone: Shift+Tab from the expression box
// reaches the method box, whose arrow keys choose the method; each search's
// targets are the last result in HelpEngine.map.
TEST_F(HelpIndexTest, SearchTabFindsByEachMethodAndStopsPast500Targets)
{
    WriteSettings("[Check]\nmany=yes\n[Preferences]\nShowProjectPanel=1\n");
    GenerateCollection();
    const XWindow main = StartAndRunKeyScript(ViewOpener("Search"), "opened=true");
    ASSERT_NE(main, 0u);
    const auto search = [&](const std::string& expression, const std::string& found) {
        ReplaceText(expression);
        Key("Return");
        return WaitUntil([&] { return HelpMapHolds(found); });
    };
    const auto nextMethod = [&] {
        Key("shift+Tab");
        Key("Down");
        Key("Tab");
    };
    // Wild cards: "*ab" tries every place of "ab", so "abab" is found.
    ASSERT_TRUE(search("*ab", "abab")) << HelpMap();
    EXPECT_FALSE(HelpMapHolds("Java: abacus"));

    nextMethod(); // Soundex: Robert and rupert are both R163.
    ASSERT_TRUE(search("Robert", "rupert")) << HelpMap();
    EXPECT_FALSE(HelpMapHolds("abab"));

    nextMethod(); // A regular expression, any letter case.
    ASSERT_TRUE(search("^STR", "stress")) << HelpMap();
    EXPECT_TRUE(HelpMapHolds("Java: constructor"));
    EXPECT_TRUE(HelpMapHolds("Strong"));
    EXPECT_FALSE(HelpMapHolds("rupert"));

    // The same, letter case counting. A search first empties the last
    // result: what was there goes, then what it finds comes.
    const auto searchAgain = [&](const std::string& expression, const std::string& gone, const std::string& found) {
        ReplaceText(expression);
        Key("Return");
        return WaitUntil([&] { return !HelpMapHolds(gone); }) && WaitUntil([&] { return HelpMapHolds(found); });
    };
    nextMethod();
    ASSERT_TRUE(searchAgain("^Str", "stress", "Strong")) << HelpMap();
    EXPECT_TRUE(HelpMapHolds("Java: constructor"));
    EXPECT_FALSE(HelpMapHolds("stress"));
    ASSERT_TRUE(searchAgain("^str", "Strong", "stress")) << HelpMap();
    EXPECT_FALSE(HelpMapHolds("Java: constructor"));

    // Back to wild cards: 520 keywords of one target each; the search lists
    // the stop line, then the targets it had.
    Key("shift+Tab");
    Key("Home");
    Key("Tab");
    ASSERT_TRUE(search("item*", "item500")) << HelpMap();
    std::string map = HelpMap();
    const size_t stop = map.find(Wide("More than 500 items matched - stopping search"));
    ASSERT_NE(stop, std::string::npos);
    EXPECT_LT(stop, map.find(Wide("item000")));
    EXPECT_EQ(map.find(Wide("item501")), std::string::npos);

    // Display of a target whose help path is undefined: a message box, and
    // the target-list script is not called.
    ASSERT_TRUE(search("Strong", "Help path for Other is undefined")) << HelpMap();
    Key("Tab"); // "Search" ("Display" is off until a line is chosen)
    Key("Tab"); // the result list
    Key("Home");
    Key("Return");
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(700)) != 0; })) << Program().Diagnosis();
    Program().SettledShot(box, "undefined-path");
    KeepShot("undefined-path", "help_search_undefined_path");
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(700) == 0; }));
    EXPECT_EQ(SettingValue("events"), "");

    // A target with a path goes to the script, its location first.
    ReopenView(main); // the expression box has the keyboard again
    ASSERT_TRUE(search("abac*", "Java: abacus")) << HelpMap();
    Key("Tab");
    Key("Tab");
    Key("Home");
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("event").empty(); })) << ReadFileText(Program().SettingsFile());
    const std::string location = (Documents() / "pages").string() + "/java/String.html#Java: abacus";
    EXPECT_EQ(SettingValue("event"), location + " :: Java: abacus -> " + location);
    ExitThroughFileMenu();
}

// The Favorites tab: the target a script showed is the history box's first
// line; Add takes it through the dialog, a second Add keeps it under a label
// of the user's, Edit renames the first and Remove drops the second; the
// list is back after a restart and Enter on it shows the target.
TEST_F(HelpIndexTest, FavoritesKeepWhatTheUserAddsEditsAndRemoves)
{
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    GenerateCollection();
    const XWindow main = StartAndRunKeyScript(
        ViewOpener("Favorites", "  if (Application.getConfiguration('Check', 'shown', '') == '')\n"
                                "    Application.setConfiguration('Check', 'shown', '' + Application.showHelp('String'));\n"),
        "opened=true");
    ASSERT_NE(main, 0u);
    EXPECT_EQ(SettingValue("shown"), "true");
    const std::string location = (Documents() / "pages").string() + "/java/String.html#Java: class String";
    ASSERT_TRUE(WaitUntil([&] { return HelpMapHolds("Java: class String - " + location); })) << HelpMap();
    Program().SettledShot(main, "favorites-history");
    KeepShot("favorites-history", "help_favorites_history");

    // The dialog of Add, Edit: the label field has the keyboard first.
    const auto dialog = [&](const std::function<void()>& fill) {
        Key("space");
        const XWindow box = WaitForWindowByTitle("^Edit Favorites Item$");
        if (!box) return false;
        fill();
        Key("Return");
        return WaitForNoWindowByTitle("^Edit Favorites Item$");
    };
    const std::string labelAndLocation = StringValue("Java: class String") + StringValue(location);
    // Tab order: the history box, ">", Display, Remove, Add, Edit, the list.
    const auto tabs = [&](int n) {
        ReopenView(main);
        for (int i = 0; i < n; ++i) Key("Tab");
    };
    tabs(4); // Add
    ASSERT_TRUE(dialog([] {}));
    ASSERT_TRUE(WaitUntil([&] { return HelpMap().find(labelAndLocation) != std::string::npos; })) << HelpMap();
    tabs(4);
    ASSERT_TRUE(dialog([] { ReplaceText("Mine"); }));
    ASSERT_TRUE(WaitUntil([&] { return HelpMap().find(StringValue("Mine") + StringValue(location)) != std::string::npos; }))
        << HelpMap();
    // The list is sorted: "Java: class String", then "Mine".
    tabs(6);
    Key("Home");
    Key("shift+Tab"); // Edit
    ASSERT_TRUE(dialog([] { ReplaceText("Kept"); }));
    ASSERT_TRUE(WaitUntil([&] { return HelpMap().find(labelAndLocation) == std::string::npos; })) << HelpMap();
    EXPECT_NE(HelpMap().find(StringValue("Kept") + StringValue(location)), std::string::npos);
    tabs(6);
    Key("End"); // "Mine"
    for (int i = 0; i < 3; ++i) Key("shift+Tab"); // Remove
    Key("space");
    ASSERT_TRUE(WaitUntil([&] { return HelpMap().find(StringValue("Mine")) == std::string::npos; })) << HelpMap();
    Program().SettledShot(main, "favorites-list");
    KeepShot("favorites-list", "help_favorites_list");
    ExitThroughFileMenu();

    // After a restart: the list's one line, shown by Enter.
    ForgetSetting("opened");
    const XWindow again = StartAndRunKeyScript(ViewOpener("Favorites"), "opened=true");
    ASSERT_NE(again, 0u);
    const std::string before = SettingValue("event");
    for (int i = 0; i < 6; ++i) Key("Tab"); // the list
    Key("Home");
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("event") != before; })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("event"), location + " :: Kept -> " + location);
    ExitThroughFileMenu();
}

// The workspace panel is narrower than the Info tab's five tabs: arrows at
// the strip's right end scroll it by one tab, and every view can be reached
// by the mouse alone, looking as it does when a script brings it forward.
TEST_F(HelpIndexTest, InfoTabStripScrollsToEveryViewByItsArrows)
{
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    GenerateCollection();
    // Each run brings the next view forward by its name; the sixth the
    // Documents view again.
    const XWindow main = StartAndRunKeyScript(
        ViewCycler("'Documents', 'Contents', 'Index', 'Search', 'Favorites', 'Documents'"), "view=0");
    ASSERT_NE(main, 0u);
    std::vector<Image> byName;
    for (int n = 0; n < 6; ++n) {
        ASSERT_TRUE(ShowViewNumber(main, n));
        const auto shot = Program().SettledShot(main, "strip-by-name-" + std::to_string(n));
        ASSERT_TRUE(shot);
        byName.push_back(*shot);
    }
    const auto arrows = FindStripArrows(byName.back());
    ASSERT_TRUE(arrows) << "no arrows at the end of the Info tab's strip";
    KeepShot("strip-by-name-5", "help_info_strip_arrows");
    const int left = InfoTabLeft(byName.back(), *arrows);
    ASSERT_GT(left, 0);
    EXPECT_EQ(FindStripArrows(byName[4])->x, arrows->x) << "the arrows stay where they are";
    // The views' area, below the strip.
    const Rect view{left, arrows->y + 24, arrows->x + arrows->width - left, 120};
    const int y = arrows->y + arrows->height / 2;
    // Where the last tab stands once the strip is scrolled to its end.
    const auto [lastLeft, lastRight] = SelectedTabSpan(byName[4], *arrows, left);
    ASSERT_GT(lastRight - lastLeft, 30) << lastLeft << ".." << lastRight;
    for (int n = 1; n < 5; ++n) {
        // The right arrow brings tab n to the strip's start, where a click
        // selects it; at the end the last tab has come into view whole.
        ASSERT_TRUE(Click(main, arrows->x + 24, y));
        ASSERT_TRUE(Click(main, n < 4 ? left + 20 : (lastLeft + lastRight) / 2, y));
        const std::string name = "strip-clicked-" + std::to_string(n);
        std::optional<Image> shot;
        EXPECT_TRUE(WaitUntil([&] {
            shot = Program().SettledShot(main, name);
            return shot && DifferingIn(*shot, byName[static_cast<size_t>(n)], view) < 40;
        })) << "view " << n << " by the arrows does not look as by its name";
        ASSERT_TRUE(shot);
        EXPECT_GT(DifferingIn(*shot, byName[static_cast<size_t>(n - 1)], view), 200) << "view " << n;
        if (n == 4) KeepShot(name, "help_info_strip_scrolled");
    }
    // The strip went no further than its end (Search first): the left arrow
    // goes back one tab, and Index is first again.
    ASSERT_TRUE(Click(main, arrows->x + 8, y));
    ASSERT_TRUE(Click(main, left + 20, y));
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().SettledShot(main, "strip-back");
        return shot && DifferingIn(*shot, byName[2], view) < 40;
    }));
    ExitThroughFileMenu();
}

// Each of the Info tab's five views comes forward by its name, in any
// letter case, and looks different from the one before.
TEST_F(HelpIndexTest, EachViewOfTheInfoTabComesForwardByItsName)
{
    WriteSettings("[Preferences]\nShowProjectPanel=1\n");
    GenerateCollection();
    const XWindow main =
        StartAndRunKeyScript(ViewCycler("'documents', 'Contents', 'INDEX', 'Search', 'favorites'"), "view=0");
    ASSERT_NE(main, 0u);
    std::optional<Image> previous;
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(ShowViewNumber(main, n));
        const std::string name = "info-view-" + std::to_string(n);
        const auto shot = Program().SettledShot(main, name);
        ASSERT_TRUE(shot);
        KeepShot(name, "help_" + name);
        if (previous) EXPECT_FALSE(*shot == *previous) << "view " << n << " looks as the one before";
        previous = shot;
    }
    ExitThroughFileMenu();
}

} // namespace
