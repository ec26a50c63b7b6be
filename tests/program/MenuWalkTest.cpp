// No silent command: with a document of each shipped type in front, every
// enabled item of every menu is chosen with the keyboard as a user does
// (Alt and the menu's letter, arrows down to the item, Enter), and each must
// change something a user sees: a window or dialog comes up (and is closed
// again), the title, a file, the main window's picture (document, panels,
// output, status bar) or the item's own check mark. An item that does none
// of these fails the walk. The table of what every item did is printed and
// kept beside the pictures.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// The menus of the bar and their letters, and the submenus walked into
// (labels as the menus show them).
const std::vector<std::pair<std::string, std::string>> kTopMenus{
    {"File", "f"}, {"Edit", "e"}, {"View", "v"}, {"Tools", "t"}, {"Java", "j"}, {"Window", "w"}, {"Help", "h"}};
const std::set<std::string> kSubmenus{"Spell Chec&k", "Zoom",   "Fi&nd Options", "Choose &Font", "Window Tabs",
                                      "&Stop",        "Ma&cro", "Re&pair"};

// Items the walk leaves alone, and why.
const std::map<std::string, std::string> kLeftAlone{
    {"File\tE&xit", "ends the program (the menu bar's own check)"},
    {"Help/Repair\tReset &All Data", "wipes the user's data folder (the repair check's own)"},
    {"Help\t&Support...", "hands a mail address to the desktop's mail program, which this machine has not"},
    {"Help\t&Tarvex...", "hands the home page to the desktop's browser, which this machine has not"},
    {"Tools\tRun &Browser...", "starts the desktop's browser on the page, which this machine has not (the HTML pages check's own)"},
    {"Help\t&Check for Updates...", "opens the web site's page in a window of its own once loaded; no web site answers here"},
    {"Help\t&Vesk Pro Online...", "opens the web site's page in a window of its own once loaded; no web site answers here"},
    {"Window\t&Arrange Icons", "lines up minimised windows; none is minimised"},
    {"Tools/Macro\t&Record or Stop Macro", "records the keys that follow (the macro check records and replays)"},
    {"Tools/Macro\t&Play Last Macro", "plays what was recorded (the macro check records and replays)"},
};

// Items that need the document changed first to show what they do, and
// the keys that do it (typed into the document before the item is chosen).
const std::map<std::string, std::string> kPrepare{
    {"File\tSa&ve All", "ctrl+End space"},
    // Reformat puts a line indented too far back where it belongs.
    {"Edit\tRefor&mat\tCtrl+Shift+F", "ctrl+Home Down Home space space space space space space"},
};
// Items that change the whole window and the keys that change it back.
const std::map<std::string, std::string> kUndo{
    {"View\tF&ull Screen\tShift+Alt+Enter", "shift+alt+Return"},
};

struct Item {
    std::string path;  // "View/Zoom"
    std::string label; // "Zoom &In\tShift+Ctrl+'-'"
    int row = 0;       // among the popup's items that are not separators
    std::string Key() const { return path + "\t" + label; }
};

// The lines "<path>\t<position>\t<label>" of every popup named, of the
// menu bar of the file type active now, written to `out`.
std::string ListingScript(const fs::path& out)
{
    std::string tops, subs;
    for (const auto& [name, letter] : kTopMenus) tops += (tops.empty() ? "'" : ", '") + name + "'";
    for (const std::string& s : kSubmenus) subs += (subs.empty() ? "'" : ", '") + s + "'";
    return "!!script\n"
           "var lines = [];\n"
           "function Walk(menu, path, subs) {\n"
           "  for (var i = 0; menu && i < menu.count; ++i) {\n"
           "    var label = menu.getItemLabel(i);\n"
           "    lines.push(path + '\\t' + i + '\\t' + label);\n"
           "    if (subs.indexOf(label) >= 0) Walk(menu.getMenu(label), path + '/' + label.replace(/&/g, ''), subs);\n"
           "  }\n"
           "}\n"
           "function DoCommand() {\n"
           "  var e = Host.getActiveEditor();\n"
           "  var type = e ? e.getDocumentTemplate().getFileType() : '.main';\n"
           "  var tops = [" + tops + "], subs = [" + subs + "];\n"
           "  for (var t = 0; t < tops.length; ++t) Walk(Host.getMenu(tops[t], type), tops[t], subs);\n"
           "  var out = Host.newEditor('" + out.string() + "', false);\n"
           "  out.removeAll();\n"
           "  out.insert(0, 0, lines.join('\\n') + '\\n');\n"
           "  out.save();\n"
           "  out.close();\n"
           "}\n"
           "!!/script\n";
}

// Pixels that differ between two pictures of one size (all when the sizes differ).
int Differing(const Image& a, const Image& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return a.Width() * a.Height() + 1;
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
        }
    return n;
}

// The highlighted row of an open popup holds white text when its item is
// enabled, grey text when it is not.
bool HighlightedRowEnabled(const Image& popup)
{
    int white = 0, band = 0;
    for (int y = 0; y < popup.Height(); ++y) {
        int highlight = 0, first = -1, last = -1;
        for (int x = 0; x < popup.Width(); ++x) {
            const Rgb p = popup.At(x, y);
            if (p.r == 10 && p.g == 36 && p.b == 106) {
                ++highlight;
                if (first < 0) first = x;
                last = x;
            }
        }
        if (highlight * 2 < popup.Width()) continue;
        ++band;
        // Inside the bar only: the popup's raised edge is white too.
        for (int x = first; x <= last; ++x) {
            const Rgb p = popup.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    }
    return band > 0 && white > 3;
}

// What a walk needs of the program: what a user sees before and after a
// command, and putting things back for the next one.
class WalkTest : public ProgramTest {
protected:
    std::map<std::string, fs::file_time_type> Files()
    {
        std::map<std::string, fs::file_time_type> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(Program().WorkDir(), ec))
            if (e.is_regular_file(ec)) files[e.path().string()] = e.last_write_time(ec);
        return files;
    }
    // The program's windows a user deals with: menus and tooltips (which
    // the window manager does not frame) left out.
    static std::vector<XWindow> ManagedTopFirst()
    {
        std::vector<XWindow> ids;
        for (const WindowInfo& top : ViewableTopLevelsTopFirst())
            if (!top.overrideRedirect) ids.push_back(top.id);
        return ids;
    }
    std::set<XWindow> Windows()
    {
        const std::vector<XWindow> ids = ManagedTopFirst();
        return {ids.begin(), ids.end()};
    }

    // What a user sees before a command.
    struct Seen {
        std::optional<Image> shot;
        std::set<XWindow> windows;
        std::string title;
        std::map<std::string, fs::file_time_type> files;
    };
    Seen Look(XWindow main, const std::string& name)
    {
        return {Program().SettledShot(main, name + "-before"), Windows(), WindowTitle(main), Files()};
    }

    // What changed since `before`, once the command was given ("" when
    // nothing did); the windows it opened.
    std::string Changed(XWindow main, const Seen& before, const std::string& name, std::set<XWindow>& opened)
    {
        std::string did;
        WaitUntil(
            [&] {
                for (XWindow w : Windows())
                    if (!before.windows.count(w)) opened.insert(w);
                if (!opened.empty()) return true;
                if (WindowTitle(main) != before.title) {
                    did = "title \"" + WindowTitle(main) + "\"";
                    return true;
                }
                if (Files() != before.files) {
                    did = "a file";
                    return true;
                }
                const auto now = Program().Shot(main, name + "-after");
                if (now && before.shot && Differing(*now, *before.shot) > 50) {
                    did = "the main window";
                    return true;
                }
                return false;
            },
            Ms(2500));
        // A dialog may show in the picture a moment before the window
        // manager lists it.
        if (opened.empty() && !did.empty())
            WaitUntil(
                [&] {
                    for (XWindow w : Windows())
                        if (!before.windows.count(w)) opened.insert(w);
                    return !opened.empty();
                },
                Ms(800));
        if (!opened.empty()) did = "window \"" + WindowTitle(*opened.begin()) + "\"";
        return did;
    }

    // Closes what the command opened and brings the document back.
    void PutBack(XWindow main, const Seen& before, const std::set<XWindow>& opened, const fs::path& document)
    {
        // Windows are closed from the top down, and one may bring up the
        // next (a search ends with a message). A question without Cancel
        // takes neither Escape nor the close box: its No answers it.
        const auto newest = [&]() -> XWindow {
            for (XWindow w : ManagedTopFirst())
                if (!before.windows.count(w)) return w;
            return 0;
        };
        for (int round = 0; round < 8; ++round) {
            XWindow w = 0;
            if (!WaitUntil([&] { return (w = newest()) != 0; }, Ms(opened.empty() ? 1 : 700))) break;
            for (const char* keys : {"Escape", "Escape", "n", "alt+F4"}) {
                if (!Windows().count(w)) break;
                FocusWindow(w);
                Key(keys);
                WaitUntil([&] { return !Windows().count(w); }, Ms(1500));
            }
        }
        if (!document.empty() && !TitleNames(main, document.filename().string())) {
            OpenThroughDialog(Program(), main, document);
            WaitUntil([&] { return TitleNames(main, document.filename().string()); });
        }
        if (WindowTitle(main).find(":2") != std::string::npos) {
            FocusWindow(main);
            Key("ctrl+w");
        }
    }

    // File/Exit; the questions about changed documents are answered No.
    void ExitAnsweringNo(XWindow main)
    {
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("alt+f"));
        ASSERT_TRUE(Key("x"));
        for (int round = 0; round < 8 && Program().Running(); ++round) {
            XWindow question = 0;
            WaitUntil([&] {
                for (XWindow w : ManagedTopFirst())
                    if (w != main) return (question = w) != 0;
                return !Program().Running();
            }, Ms(3000));
            if (question && FocusWindow(question)) Key("n");
        }
        const auto code = Program().WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
    }
};

class MenuWalkTest : public WalkTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::vector<Item> ListMenus(XWindow main)
    {
        const fs::path out = Program().WorkDir() / "menus.txt";
        fs::remove(out);
        std::vector<Item> items;
        // A menu may fill itself the first time it opens (Help lists the help
        // pages then): opened once, it is listed as the user meets it.
        for (const auto& [name, letter] : kTopMenus)
            if (name == GetParam()) {
                // (A type without this menu opens none.)
                if (!FocusWindow(main) || !Key("alt+" + letter)) return items;
                OpenedPopup(main);
                Key("Escape Escape");
                WaitUntil([&] { return !OpenedPopupNow(); });
            }
        if (!FocusWindow(main) || !Key("ctrl+shift+F6") || !Program().WaitForFile(out, "\n")) return items;
        std::istringstream lines(ReadFileText(out));
        std::map<std::string, int> rows;
        for (std::string line; std::getline(lines, line);) {
            const size_t a = line.find('\t'), b = line.find('\t', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            Item item{line.substr(0, a), line.substr(b + 1), 0};
            if (item.label.empty()) continue; // a separator
            item.row = rows[item.path]++;
            items.push_back(item);
        }
        return items;
    }

    // The keys that open the menus down to the item and select it.
    std::vector<std::string> KeysTo(const std::vector<Item>& all, const Item& item)
    {
        std::vector<std::string> keys;
        std::string path;
        std::istringstream parts(item.path);
        for (std::string part; std::getline(parts, part, '/');) {
            if (path.empty()) {
                for (const auto& [name, letter] : kTopMenus)
                    if (name == part) keys.push_back("alt+" + letter);
            } else {
                for (const Item& parent : all)
                    if (parent.path == path && Strip(parent.label) == part) {
                        for (int i = 0; i < parent.row; ++i) keys.push_back("Down");
                        keys.push_back("Right");
                    }
            }
            path += (path.empty() ? "" : "/") + part;
        }
        for (int i = 0; i < item.row; ++i) keys.push_back("Down");
        return keys;
    }
    static std::string Strip(std::string label)
    {
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        return label.substr(0, label.find('\t'));
    }

    // Opens the menus down to the item; the picture of its popup.
    std::optional<Image> Select(XWindow main, const std::vector<std::string>& keys, const std::string& shot)
    {
        if (!FocusWindow(main)) return std::nullopt;
        // Each submenu is waited for over the popup it opens from.
        XWindow last = main;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!Key(keys[i])) return std::nullopt;
            if (i == 0 || keys[i] == "Right") {
                const auto popup = OpenedPopupOver(main, last);
                if (!popup) return std::nullopt;
                last = popup->id;
            }
        }
        const auto tops = ViewableTopLevelsTopFirst();
        for (const WindowInfo& top : tops)
            if (top.overrideRedirect) return Program().Shot(top.id, shot);
        return std::nullopt;
    }

    static bool OpenedPopupNow()
    {
        for (const WindowInfo& top : ViewableTopLevelsTopFirst())
            if (top.overrideRedirect && top.width >= 20) return true;
        return false;
    }

    // Chooses one item and says what it did ("" when nothing).
    std::string Choose(XWindow main, const std::vector<Item>& all, const Item& item, const fs::path& document,
                       int n)
    {
        const std::string name = "walk-" + std::to_string(n);
        if (const auto prepare = kPrepare.find(item.Key()); prepare != kPrepare.end())
            if (!FocusWindow(main) || !Key(prepare->second)) return "could not prepare the document";
        const Seen before = Look(main, name);
        const std::vector<std::string> keys = KeysTo(all, item);
        const auto popup = Select(main, keys, name + "-menu");
        if (!popup) return "the menu did not open";
        if (!HighlightedRowEnabled(*popup)) {
            Key("Escape Escape Escape");
            return "disabled";
        }
        Key("Return");
        std::set<XWindow> opened;
        std::string did = Changed(main, before, name, opened);
        // Put things back for the next item: windows closed, the document
        // open again, a toggled item toggled back.
        if (const auto undo = kUndo.find(item.Key()); undo != kUndo.end()) {
            FocusWindow(main);
            Key(undo->second);
            WaitUntil([&] { return Windows() == before.windows; }, Ms(3000));
            return did;
        }
        PutBack(main, before, opened, document);
        if (did.empty() || did == "the main window") {
            const auto again = Select(main, keys, name + "-again");
            const bool marked = again && Differing(*again, *popup) > 10;
            if (marked) {
                Key("Return");
                if (did.empty()) did = "its check mark";
            } else {
                Key("Escape Escape Escape");
            }
        }
        return did;
    }

    // Walks every item not walked before; the report gets a line per item.
    void Walk(XWindow main, const fs::path& document, const std::string& type, std::set<std::string>& walked,
              std::string& report, std::string& silent)
    {
        const std::vector<Item> all = ListMenus(main);
        ASSERT_FALSE(all.empty()) << "no menus listed";
        const std::string top = GetParam();
        for (const Item& item : all) {
            if (item.path.compare(0, top.size(), top) != 0 ||
                (item.path.size() > top.size() && item.path[top.size()] != '/'))
                continue;
            if (kSubmenus.count(item.label) || walked.count(item.Key())) continue;
            walked.insert(item.Key());
            std::string did;
            if (const auto left = kLeftAlone.find(item.Key()); left != kLeftAlone.end()) {
                did = "left alone: " + left->second;
            } else if (item.path == "Window" && item.label.size() > 2 && item.label[0] == '&' &&
                       std::isdigit(static_cast<unsigned char>(item.label[1]))) {
                did = "left alone: activates an open window";
            } else {
                did = Choose(main, all, item, document, static_cast<int>(walked.size()));
                if (did.empty()) silent += "\n  " + type + " " + item.path + ": \"" + item.label + "\"";
                // Without its menus the rest of the walk cannot go on.
                if (did == "the menu did not open") {
                    ADD_FAILURE() << type << " " << item.Key() << ": the menu did not open";
                    return;
                }
            }
            std::string label = item.label;
            std::replace(label.begin(), label.end(), '\t', ' ');
            const std::string line = type + "\t" + item.path + "\t" + label + "\t" + (did.empty() ? "NOTHING" : did) + "\n";
            report += line;
            std::ofstream(Program().Root() / "menu-walk.txt", std::ios::app) << line;
        }
    }
};

// One walk a top menu, so that the walks can run side by side.
TEST_P(MenuWalkTest, EveryEnabledItemDoesSomethingOrSaysWhyNot)
{
    const auto script = Program().AddTool("Check/menus.script", ListingScript(Program().WorkDir() / "menus.txt"));
    std::vector<std::pair<std::string, fs::path>> documents{
        {".java", Program().AddDocument("Shapes.java", "class Shapes {\n    int area() { return 0; }\n}\n")},
        {".txt", Program().AddDocument("Notes.txt", "notes\n")},
        {".html", Program().AddDocument("Page.html", "<html><body>page</body></html>\n")},
        {".script", Program().AddDocument("Mine.script", "!!script\nfunction DoCommand() {}\n!!/script\n")},
    };
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);

    std::set<std::string> walked;
    std::string report, silent;
    for (const auto& [type, file] : documents) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(OpenThroughDialog(Program(), main, file)) << WindowTitle(main);
        ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, file.filename().string()); })) << WindowTitle(main);
        Walk(main, file, type, walked, report, silent);
    }
    std::ofstream(Program().Root() / "shots" / ("menu-walk-" + GetParam() + ".txt")) << report;
    std::printf("%s", report.c_str());
    EXPECT_TRUE(silent.empty()) << "items that did nothing visible:" << silent;
    // The walk changed documents (Indent, Reformat): their questions at the
    // end are answered No.
    Program().Shot(0, "before-exit");
    ExitAnsweringNo(main);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuWalkTest,
                         ::testing::Values("File", "Edit", "View", "Tools", "Java", "Window", "Help"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Buttons that need something first to show what they do, and the keys.
const std::map<std::string, std::string> kToolbarPrepare{
    {"Clear Output", "ctrl+shift+F6"}, // the probe writes a line into the output
};
// Buttons that change the layout and how it is put back.
const std::map<std::string, std::string> kToolbarUndo{
    {"Workspace Panel", "click"},
    {"Output Panel", "click"},
    {"Full Screen", "shift+alt+Return"},
};

// A document to walk the toolbar with, and the buttons to click (all when
// none are named).
struct ToolbarStop {
    std::string type;
    fs::path document;
    std::set<std::string> only;
};

class ToolbarWalkTest : public WalkTest {
protected:
    // Starts the program, opens each document in turn and clicks its
    // buttons; the table of what each did is printed and kept. The buttons
    // drawn grey with the first document in front.
    std::set<std::string> WalkTheBar(const std::vector<ToolbarStop>& stops, const std::string& table)
    {
        std::set<std::string> greyed;
        const std::string jdk = PackagedJdk();
        EXPECT_FALSE(jdk.empty()) << "the openjdk-17 JDK is needed";
        Program().SetEnvironment("JAVA_HOME", jdk);
        const auto probe = Program().AddTool("Check/output.script", "!!script\n"
                                                                    "function DoCommand() {\n"
                                                                    "  var o = Host.getOutput('Results', true);\n"
                                                                    "  o.writeLine('a line to clear');\n"
                                                                    "  o.setActive();\n"
                                                                    "}\n"
                                                                    "!!/script\n");
        const XWindow main = StartWithScriptOnCtrlShiftF6(probe);
        if (!main) {
            ADD_FAILURE() << "no main window";
            return greyed;
        }
        // The pointer rests off the window while pictures are taken, so that
        // no raised button or tooltip is taken for a change.
        const auto park = [] { RunTool({"xdotool", "mousemove", "1275", "1018"}); };
        park();
        const auto bar = Program().SettledShot(main, "toolbar-walk");
        const ToolbarGripper g = bar ? FindToolbarGripper(*bar) : ToolbarGripper{};
        if (g.x < 0) {
            ADD_FAILURE() << "no toolbar found";
            return greyed;
        }
        const std::vector<int> buttons = ToolbarButtonsAlong(*bar, g);
        EXPECT_GE(buttons.size(), 20u) << "the toolbar's buttons were not found; gripper at " << g.x << "," << g.y;
        std::vector<std::pair<std::string, int>> named;
        for (int x : buttons) named.emplace_back(TooltipAt(main, x, g.y + 9), x);
        park();

        std::string report, silent;
        int n = 0;
        for (const ToolbarStop& stop : stops) {
            if (!OpenThroughDialog(Program(), main, stop.document) ||
                !WaitUntil([&] { return TitleNames(main, stop.document.filename().string()); })) {
                ADD_FAILURE() << "could not open " << stop.document << ": " << WindowTitle(main);
                continue;
            }
            park();
            for (const auto& [tip, x] : named) {
                if (!stop.only.empty() && !stop.only.count(tip)) continue;
                const std::string name = "button-" + std::to_string(++n);
                if (const auto prepare = kToolbarPrepare.find(tip); prepare != kToolbarPrepare.end()) {
                    FocusWindow(main);
                    Key(prepare->second);
                }
                std::string did;
                const Rect icon{x - 10, g.y + 1, 20, 17};
                const auto now = Program().Shot(main, name + "-look");
                if (!now || now->DarkPixels(icon) + now->SaturatedPixels(icon) <= 3) {
                    did = "disabled (drawn grey)";
                    if (&stop == &stops.front()) greyed.insert(tip);
                } else {
                    const Seen before = Look(main, name);
                    // (One pixel aside: a move to where the pointer rests never reports back.)
                    Click(main, x + 1, g.y + 9);
                    park();
                    std::set<XWindow> opened;
                    did = Changed(main, before, name, opened);
                    if (did.empty()) silent += "\n  " + stop.type + " \"" + tip + "\"";
                    if (const auto undo = kToolbarUndo.find(tip); undo != kToolbarUndo.end()) {
                        if (undo->second == "click") {
                            Click(main, x + 1, g.y + 9);
                        } else {
                            FocusWindow(main);
                            Key(undo->second);
                        }
                        park();
                        WaitUntil([&] { return Windows() == before.windows; }, Ms(3000));
                        Program().SettledShot(main, name + "-back");
                    } else {
                        PutBack(main, before, opened, stop.document);
                    }
                }
                report += stop.type + "\t" + (tip.empty() ? "(no tip)" : tip) + "\t" + (did.empty() ? "NOTHING" : did) + "\n";
            }
        }
        std::ofstream(Program().Root() / "shots" / table) << report;
        std::printf("%s", report.c_str());
        EXPECT_TRUE(silent.empty()) << "buttons that did nothing visible:" << silent;
        Program().Shot(0, "before-exit");
        ExitAnsweringNo(main);
        return greyed;
    }
};

// Every button of the toolbar with a Java document in front: an enabled
// one, clicked with the real pointer, changes something a user sees; a
// disabled one is drawn grey.
TEST_F(ToolbarWalkTest, EveryEnabledButtonDoesSomethingWithAJavaDocument)
{
    const auto source = Program().AddDocument("Shapes.java", "public class Shapes {\n"
                                                             "    public static void main(String[] args) {\n"
                                                             "        System.out.println(\"shapes\");\n"
                                                             "    }\n"
                                                             "}\n");
    const std::set<std::string> greyed = WalkTheBar({{".java", source, {}}}, "toolbar-walk-java.txt");
    EXPECT_LE(greyed.size(), 17u) << "fewer than ten buttons enabled";
    // The Java buttons run the Java menu's scripts.
    for (const char* java : {"Compile - Syntax Check", "Run", "Debug"})
        EXPECT_FALSE(greyed.count(java)) << java << " is grey with a Java document in front";
}

// The buttons that each kind of document serves its own way, with a text,
// an HTML and a script document in front.
TEST_F(ToolbarWalkTest, TheButtonsEachDocumentServesDoSomethingWithTheOtherTypes)
{
    const std::set<std::string> perType{"Editor Help", "Compile - Syntax Check", "Run", "Debug"};
    std::vector<ToolbarStop> stops;
    for (const auto& [type, text] : std::vector<std::pair<std::string, std::string>>{
             {".txt", "notes\n"},
             {".html", "<html><body>page</body></html>\n"},
             {".script", "!!script\nfunction DoCommand() {}\n!!/script\n"}})
        stops.push_back({type, Program().AddDocument("Other" + type, text), perType});
    WalkTheBar(stops, "toolbar-walk-other-types.txt");
}

} // namespace
