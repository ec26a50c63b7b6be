// The menus a user meets carry every command at its place, with the key
// text that names its accelerator: a script run from a hot key writes the
// items of each menu of the menu bar shown now (the main window's own with
// no document, a document type's while one of its documents is active), and
// the table below must be found in each.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

struct MenuItem {
    const char* menu; // the popup, by its path without mnemonics
    const char* label; // the item as the menu shows it: mnemonic and key text included
};

// Every item the commands give a menu place for.
const MenuItem kItems[] = {
    {"File", "&Save\tCtrl+S"},
    {"File", "Save &As..."},
    {"File", "Save Cop&y As..."},
    {"File", "&Close\tCtrl+W"},
    {"File", "Sa&ve All"},
    {"File", "&Print...\tCtrl+P"},
    {"File", "Print Set&up..."},
    {"Edit", "&Undo\tCtrl+Z"},
    {"Edit", "&Redo\tCtrl+Y"},
    {"Edit", "Repeat\tCtrl+R"},
    {"Edit", "Cu&t\tCtrl+X"},
    {"Edit", "&Copy\tCtrl+C"},
    {"Edit", "&Paste\tCtrl+V"},
    {"Edit", "&Delete\tDel"},
    {"Edit", "Select &All\tCtrl+A"},
    {"Edit", "&Find...\tCtrl+F"},
    {"Edit", "R&eplace...\tCtrl+H"},
    {"Edit", "Find in File&s..."},
    {"Edit", "&Go to...\tCtrl+G"},
    {"Edit", "G&o to Delimiter"},
    {"Edit", "Se&lect to Delimiter"},
    {"Edit", "Re&indent\tCtrl+Shift+D"},
    {"Edit", "Refres&h Code Folding"},
    {"Edit", "Remo&ve Code Folding"},
    {"Edit", "Show &WhiteSpace"},
    {"Edit/Spell Check", "&Spell Check..."},
    {"Edit/Spell Check", "&Options..."},
    {"View", "Smart &Keys..."},
    {"View", "Ta&b Options..."},
    {"View", "P&references..."},
    {"View", "Show Command &Info"},
    {"View", "Mana&ge Places..."},
    {"View", "F&ull Screen\tShift+Alt+Enter"},
    {"View", "&Output Panel"},
    {"View", "&Workspace Panel"},
    {"View", "&Toolbar"},
    {"View", "&Toolbars..."},
    {"View", "File &Associations..."},
    {"View/Zoom", "Zoom &In\tShift+Ctrl+'-'"},
    {"View/Zoom", "Zoom O&ut\tCtrl+'-'"},
    {"View/Zoom", "Zoom &Normal\tShift+Ctrl+Alt+'-'"},
    {"View/Choose Font", "&All..."},
    {"View/Choose Font", "Ed&itor..."},
    {"View/Choose Font", "&Printer..."},
    {"View/Choose Font", "&Output..."},
    {"View/Window Tabs", "Enable"},
    {"View/Window Tabs", "Bottom"},
    {"View/Window Tabs", "Single Row"},
    {"View/Window Tabs", "Split"},
    {"Window", "More Windows..."},
    {"Window", "&New Window"},
    {"Window", "C&lose All"},
    {"Help", "&Editor"},
    {"Help", "&Support..."},
    {"Help", "&Tarvex..."},
    {"Help/Repair", "Reset &All Data"},
    {"Help/Repair", "Reset &Panels"},
    {"Help/Repair", "Reset &Solutions"},
};

// Writes "<menu>\t<label>" for every item of the popups named, of the menu
// bar of the file type active now, to the file given.
std::string ListingScript(const std::filesystem::path& out)
{
    std::set<std::string> menus;
    for (const MenuItem& item : kItems) menus.insert(item.menu);
    std::string names;
    for (const std::string& m : menus) names += (names.empty() ? "'" : ", '") + m + "'";
    return "!!script\n"
           // A submenu by its text without the mnemonic; asking the menu for a
           // name it does not hold would add an empty submenu of that name.
           "function Sub(menu, name) {\n"
           "  for (var i = 0; i < menu.count; ++i) {\n"
           "    var label = menu.getItemLabel(i);\n"
           "    if (label.replace(/&/g, '') == name) return menu.getMenu(label);\n"
           "  }\n"
           "  return null;\n"
           "}\n"
           "function DoCommand() {\n"
           "  var e = Host.getActiveEditor();\n"
           "  var type = e ? e.getDocumentTemplate().getFileType() : '.main';\n"
           "  var names = [" + names + "], lines = [];\n"
           "  for (var n = 0; n < names.length; ++n) {\n"
           "    var path = names[n].split('/');\n"
           "    var menu = Host.getMenu(path[0], type);\n"
           "    for (var i = 1; menu && i < path.length; ++i) menu = Sub(menu, path[i]);\n"
           "    for (var i = 0; menu && i < menu.count; ++i) lines.push(names[n] + '\\t' + menu.getItemLabel(i));\n"
           "  }\n"
           "  var out = Host.newEditor('" + out.string() + "', false);\n"
           "  out.removeAll();\n"
           "  out.insert(0, 0, type + '\\n' + lines.join('\\n') + '\\n');\n"
           "  out.save();\n"
           "  out.close();\n"
           "}\n"
           "!!/script\n";
}

class MenuPathsTest : public ProgramTest {};

TEST_F(MenuPathsTest, EveryCommandStandsAtItsPlaceWithItsKeyTextInEachMenuBar)
{
    const auto out = Program().WorkDir() / "menus.txt";
    const auto script = Program().AddTool("Check/menus.script", ListingScript(out));
    const auto java = Program().AddDocument("Shapes.java", "class Shapes {}\n");
    const auto text = Program().AddDocument("Notes.txt", "notes\n");
    const auto html = Program().AddDocument("Page.html", "<html></html>\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    // The main window's bar first, then each document type's in front.
    struct Case {
        std::filesystem::path file;
        std::string type;
    };
    const std::vector<Case> cases{{{}, ".main"}, {java, ".java"}, {text, ".txt"}, {html, ".html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (!c.file.empty()) {
            ASSERT_TRUE(OpenThroughDialog(Program(), main, c.file)) << WindowTitle(main);
            ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, c.file.filename().string()); })) << WindowTitle(main);
        }
        std::filesystem::remove(out);
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+shift+F6"));
        ASSERT_TRUE(Program().WaitForFile(out, "\n")) << ReadFileText(Program().LogFile());
        std::istringstream lines(ReadFileText(out));
        std::string shown;
        std::getline(lines, shown);
        EXPECT_EQ(shown, c.type);
        std::set<std::string> items;
        for (std::string line; std::getline(lines, line);) items.insert(line);
        std::string missing;
        for (const MenuItem& item : kItems)
            if (!items.count(std::string(item.menu) + "\t" + item.label))
                missing += "\n  " + std::string(item.menu) + ": \"" + item.label + "\"";
        EXPECT_TRUE(missing.empty()) << "missing:" << missing << "\nthe menus hold:\n" << ReadFileText(out);
    }
    ExitThroughFileMenu();
}

} // namespace
