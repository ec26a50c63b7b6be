// Toolbars that scripts build: a start-up script makes a floating bar with
// image buttons (a PNG and a BMP), a radio button, a separator, a label, a
// menu button, an edit field and a combo box, and adds a menu item of its
// own. Seen from outside: the bar stays after the script ended, a real
// click on each button runs that button's script and no other, the radio
// button stays pressed until clicked again, the tool tip shows under the
// pointer and the menu button's arrow opens the popup its script filled.
// The main toolbar's Run button runs the script a start-up script bound to
// it last.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// A square picture of one colour inside a one-pixel frame of another: the
// frame's colour (the top-left pixel's) is the one the bar shows as its
// background.
struct Square {
    Rgb inside;
    Rgb frame{255, 0, 255};
    int size = 16;
    Rgb At(int x, int y) const
    {
        return x == 0 || y == 0 || x == size - 1 || y == size - 1 ? frame : inside;
    }
};

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The picture as a PNG file: RGB rows in one stored (uncompressed) block.
std::string PngOf(const Square& square)
{
    std::string rows;
    for (int y = 0; y < square.size; ++y) {
        rows.push_back('\0');
        for (int x = 0; x < square.size; ++x) {
            const Rgb c = square.At(x, y);
            rows.push_back(static_cast<char>(c.r));
            rows.push_back(static_cast<char>(c.g));
            rows.push_back(static_cast<char>(c.b));
        }
    }
    std::uint32_t a = 1, b = 0;
    for (const char c : rows) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    std::string deflated = "\x78\x01\x01";
    PutLittleEndian(deflated, static_cast<std::uint32_t>(rows.size()), 2);
    PutLittleEndian(deflated, static_cast<std::uint32_t>(~rows.size()) & 0xFFFF, 2);
    deflated += rows;
    PutBigEndian(deflated, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&](const std::string& type, const std::string& data) {
        PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
        png += type + data;
        PutBigEndian(png, Crc32(type + data));
    };
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(square.size));
    PutBigEndian(header, static_cast<std::uint32_t>(square.size));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", deflated);
    chunk("IEND", "");
    return png;
}

// The picture as a 24-bit BMP file (rows bottom up, padded to four bytes).
std::string BmpOf(const Square& square)
{
    const int rowBytes = (square.size * 3 + 3) / 4 * 4;
    const auto pixels = static_cast<std::uint32_t>(rowBytes * square.size);
    std::string bmp = "BM";
    PutLittleEndian(bmp, 54 + pixels, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 54, 4);
    PutLittleEndian(bmp, 40, 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(square.size), 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(square.size), 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) PutLittleEndian(bmp, 0, 4);
    for (int y = square.size - 1; y >= 0; --y) {
        for (int x = 0; x < square.size; ++x) {
            const Rgb c = square.At(x, y);
            bmp.push_back(static_cast<char>(c.b));
            bmp.push_back(static_cast<char>(c.g));
            bmp.push_back(static_cast<char>(c.r));
        }
        bmp.append(static_cast<size_t>(rowBytes - square.size * 3), '\0');
    }
    return bmp;
}

// The middle of the pixels of about this colour in the shot, if there are
// a few.
std::optional<std::pair<int, int>> CentreOf(const Image& shot, Rgb colour)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const Rgb p = shot.At(x, y);
            if (std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 && std::abs(p.b - colour.b) < 40) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n < 20) return std::nullopt;
    return std::make_pair(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

constexpr Rgb kRed{220, 0, 0};
constexpr Rgb kBlue{0, 0, 220};
constexpr Rgb kGreen{0, 170, 0};
constexpr Rgb kYellow{230, 200, 0};
constexpr Rgb kCyan{0, 200, 220};

class ScriptToolBarTest : public ProgramTest {
protected:
    // A script whose DoCommand counts its runs in the setting of its name.
    std::filesystem::path CountingScript(const std::string& name)
    {
        return Program().AddTool("Check/" + name + ".script",
                                 "!!script\n"
                                 "function DoCommand() {\n"
                                 "  var n = Number(Application.getConfiguration('Check', '" + name + "', '0')) + 1;\n"
                                 "  Application.setConfiguration('Check', '" + name + "', String(n));\n"
                                 "}\n"
                                 "!!/script\n");
    }
    std::string Setting(const std::string& key) { return SettingValue(key); }
};

TEST_F(ScriptToolBarTest, EachButtonOfAScriptsToolbarRunsItsOwnScript)
{
    const auto png = Program().AddTool("Check/red.png", PngOf(Square{kRed}));
    const auto bmp = Program().AddTool("Check/blue.bmp", BmpOf(Square{kBlue}));
    const auto greenPng = Program().AddTool("Check/green.png", PngOf(Square{kGreen}));
    const auto yellowPng = Program().AddTool("Check/yellow.png", PngOf(Square{kYellow}));
    const auto cyanPng = Program().AddTool("Check/cyan.png", PngOf(Square{kCyan}));
    CountingScript("icon");
    CountingScript("blue");
    CountingScript("item");
    CountingScript("picked");
    // The radio button's script reads the button's state as the click left it.
    Program().AddTool("Check/radio.script",
                      "!!script\n"
                      "function DoCommand() {\n"
                      "  var bar = Host.getToolBar('Tools');\n"
                      "  var was = Application.getConfiguration('Check', 'radio', '');\n"
                      "  Application.setConfiguration('Check', 'radio',\n"
                      "    was + bar.isButtonPressed(Number(Application.getConfiguration('Check', 'radioId', '0'))));\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("Check/menu.script",
                      "!!script\n"
                      "function OnEvent(menu, parameter) {\n"
                      "  menu.appendItem('Picked', 'Check/picked.script', 'Picks');\n"
                      "  return true;\n"
                      "}\n"
                      "!!/script\n");
    // A menu button whose script fills the popup but answers false.
    Program().AddTool("Check/refuse.script",
                      "!!script\n"
                      "function OnEvent(menu, parameter) {\n"
                      "  menu.appendItem('Never', 'Check/picked.script', 'Never shown');\n"
                      "  Application.setConfiguration('Check', 'refused', 'asked');\n"
                      "  return false;\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("Check/bar.script",
                      "!!script\n"
                      "function OnShow() { Application.setConfiguration('Check', 'onShow', 'ran'); }\n"
                      "!!/script\n");
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        "!!script\n"
        "function OnNotify() {\n"
        "  var menu = Host.newMenu('&Zeta', '.main', 'Tools');\n"
        "  var item = menu.appendItem('&Item', 'Check/item.script', 'The item');\n"
        "  menu.drawMenuBar();\n"
        "  var bar = Host.newToolBar('Tools', 'float', 'Check/bar.script');\n"
        "  var ids = [];\n"
        "  var add = function (kind, image, script, tip) {\n"
        "    var b = Host.newToolBarButton(kind);\n"
        "    b.imagePath = image; b.scriptPath = script; b.description = tip + ' here'; b.toolTipText = tip;\n"
        "    ids.push(bar.appendButton(b));\n"
        "    return b;\n"
        "  };\n"
        "  add('icon', '" + png.generic_string() + "', 'Check/icon.script', 'Red icon');\n"
        "  add('icon', '" + bmp.generic_string() + "', 'Check/blue.script', 'Blue icon');\n"
        "  add('icon-radio', '" + greenPng.generic_string() + "', 'Check/radio.script', 'Green radio');\n"
        "  ids.push(bar.appendButton(Host.newToolBarButton('separator')));\n"
        "  var label = Host.newToolBarButton('label'); label.text = 'Go:';\n"
        "  ids.push(bar.appendButton(label));\n"
        "  add('menu', '" + yellowPng.generic_string() + "', 'Check/menu.script', 'Yellow menu');\n"
        "  var edit = Host.newToolBarButton('edit'); edit.width = 60;\n"
        "  ids.push(bar.appendButton(edit));\n"
        "  var combo = Host.newToolBarButton('combobox'); combo.width = 80;\n"
        "  ids.push(bar.appendButton(combo));\n"
        "  add('menu', '" + cyanPng.generic_string() + "', 'Check/refuse.script', 'Cyan menu');\n"
        "  Application.setConfiguration('Check', 'radioId', String(ids[2]));\n"
        "  var shown = bar.show();\n"
        "  Application.setConfiguration('Check', 'made',\n"
        "    item + ';' + ids.join(',') + ';' + shown + ';' + bar.count + ';' + bar.visible + ';' + bar.type);\n"
        "  bar = null; menu = null; label = null; edit = null; combo = null;\n"
        "  CollectGarbage();\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Setting("made").empty(); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);

    // The menu item and the command buttons each have a command of their
    // own in the script range; the window buttons take window ids; the
    // separator gives 0.
    const std::string made = Setting("made");
    const auto fields = [&] {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t at; (at = made.find_first_of(";,", start)) != std::string::npos; start = at + 1)
            parts.push_back(made.substr(start, at - start));
        parts.push_back(made.substr(start));
        return parts;
    }();
    ASSERT_EQ(fields.size(), 14u) << made;
    const int itemId = std::stoi(fields[0]);
    std::vector<int> commandIds{itemId, std::stoi(fields[1]), std::stoi(fields[2]), std::stoi(fields[3]),
                                std::stoi(fields[6]), std::stoi(fields[9])};
    for (size_t i = 0; i < commandIds.size(); ++i) {
        EXPECT_GE(commandIds[i], 20000) << made;
        EXPECT_LE(commandIds[i], 28999) << made;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(commandIds[i], commandIds[j]) << made;
    }
    EXPECT_EQ(fields[4], "0") << "the separator: " << made;
    EXPECT_EQ(fields[10], "true") << "show answers the bar's visibility: " << made;
    EXPECT_EQ(fields[11], "9") << "count: " << made;
    EXPECT_EQ(fields[13], "ToolBar") << made;
    EXPECT_EQ(Setting("onShow"), "ran") << "the handler script's OnShow";

    // The bar is still there after the script ended and dropped its variable.
    const XWindow bar = WaitForWindowByTitle("^Tools$", Ms(8000));
    ASSERT_NE(bar, 0u) << Program().Stderr();
    const auto shot = Program().SettledShot(bar, "script_toolbar");
    ASSERT_TRUE(shot);
    KeepShot("script_toolbar", "ScriptToolBarTest-buttons");
    const auto red = CentreOf(*shot, kRed);
    const auto blue = CentreOf(*shot, kBlue);
    const auto green = CentreOf(*shot, kGreen);
    const auto yellow = CentreOf(*shot, kYellow);
    const auto cyan = CentreOf(*shot, kCyan);
    ASSERT_TRUE(red && blue && green && yellow && cyan) << "the five images are not all on the bar";
    EXPECT_LT(red->first, blue->first);
    EXPECT_LT(blue->first, green->first);
    EXPECT_LT(green->first, yellow->first);

    // The tool tip of the PNG button under the resting pointer.
    EXPECT_EQ(TooltipAt(bar, red->first, red->second), "Red icon");

    // A click on the red button runs its script, and only its. (One pixel
    // aside: a move to where the pointer rests is never reported back.)
    ASSERT_TRUE(Click(bar, red->first + 1, red->second));
    EXPECT_TRUE(WaitUntil([&] { return Setting("icon") == "1"; })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Click(bar, blue->first + 1, blue->second));
    EXPECT_TRUE(WaitUntil([&] { return Setting("blue") == "1"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Setting("icon"), "1");
    EXPECT_EQ(Setting("item"), "");

    // The menu item runs its own script, not a button's.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+z"));
    ASSERT_TRUE(Key("i"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("item") == "1"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Setting("icon"), "1");
    EXPECT_EQ(Setting("blue"), "1");

    // The radio button stays pressed after the first click and is released
    // by the second; its script sees the state the click left.
    ASSERT_TRUE(Click(bar, green->first, green->second));
    ASSERT_TRUE(WaitUntil([&] { return Setting("radio") == "1"; })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Click(bar, green->first + 1, green->second));
    EXPECT_TRUE(WaitUntil([&] { return Setting("radio") == "10"; })) << ReadFileText(Program().SettingsFile());

    // The menu button's arrow opens the popup its script filled; the item
    // chosen runs its script.
    ASSERT_TRUE(Click(bar, yellow->first, yellow->second));
    const auto popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "no popup under the menu button";
    Program().SettledShot(popup->id, "script_toolbar_menu");
    KeepShot("script_toolbar_menu", "ScriptToolBarTest-menu");
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("picked") == "1"; })) << ReadFileText(Program().SettingsFile());

    // A script that answers false is asked, and no popup shows.
    const size_t before = ViewableTopLevelsTopFirst().size();
    ASSERT_TRUE(Click(bar, cyan->first, cyan->second));
    EXPECT_TRUE(WaitUntil([&] { return Setting("refused") == "asked"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_FALSE(WaitUntil([&] { return ViewableTopLevelsTopFirst().size() > before; }, Ms(800)))
        << "a popup showed though the script answered false";

    EXPECT_NE(WaitForWindowByTitle("^Tools$", Ms(2000)), 0u) << "the bar went";
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Binding the main toolbar's Run button twice: the second binding finds the
// button again and a click runs the second script. Bad bindings answer as
// they should and change nothing.
TEST_F(ScriptToolBarTest, TheMainToolbarsRunButtonRunsTheScriptBoundToItLast)
{
    CountingScript("first");
    CountingScript("second");
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        "!!script\n"
        "function OnNotify() {\n"
        "  var bar = Host.getToolBar('Main');\n"
        "  var r = [];\n"
        "  r.push(bar.setButton('Run', 'Check/first.script', 'First', 'First run'));\n"
        "  r.push(bar.setButton('Run', 'Check/second.script', 'Second', 'Second run'));\n"
        "  r.push(bar.setButton('NoSuchButton', 'Check/first.script', 'First', 'First run'));\n"
        "  r.push(bar.setButton('Run', 'Check/missing.script', 'Missing', 'Missing run'));\n"
        "  try { bar.setButton(bar.count, 'Check/first.script', 'First', 'First run'); r.push('no error'); }\n"
        "  catch (e) { r.push(e.message); }\n"
        "  Application.setConfiguration('Check', 'bound', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Setting("bound").empty(); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    const std::string bound = Setting("bound");
    const size_t bar1 = bound.find('|');
    const size_t bar2 = bound.find('|', bar1 + 1);
    ASSERT_NE(bar2, std::string::npos) << bound;
    EXPECT_GE(std::stoi(bound.substr(0, bar1)), 20000) << bound;
    EXPECT_GE(std::stoi(bound.substr(bar1 + 1)), 20000) << bound;
    EXPECT_NE(bound.substr(0, bar1), bound.substr(bar1 + 1, bar2 - bar1 - 1)) << bound;
    EXPECT_NE(bound.find("|-1|-1|Button index is out of range in call to setButton()"), std::string::npos) << bound;

    // The Run button is the one with the green picture along the bar.
    const auto shot = Program().SettledShot(main, "main_toolbar");
    ASSERT_TRUE(shot);
    const ToolbarGripper g = FindToolbarGripper(*shot);
    ASSERT_GE(g.x, 0);
    long sum = 0, n = 0;
    for (int y = g.y - 6; y < g.y + 16; ++y)
        for (int x = g.x; x < shot->Width(); ++x) {
            const Rgb p = shot->At(x, y);
            if (p.g > 120 && p.r < 90 && p.b < 90) sum += x, ++n;
        }
    ASSERT_GT(n, 10) << "no green Run picture on the main toolbar";
    const int runX = static_cast<int>(sum / n);
    EXPECT_EQ(TooltipAt(main, runX, g.y + 5), "Second run");
    ASSERT_TRUE(Click(main, runX + 1, g.y + 5));
    EXPECT_TRUE(WaitUntil([&] { return Setting("second") == "1"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Setting("first"), "");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A combo box on a script's toolbar: its arrow shows the rows its handler
// answered, with the row the handler named chosen; picking a row and
// typing run the change handlers; Ctrl+C and Ctrl+V, and the Edit menu's
// Copy and Paste, act on the combo, not on the document behind it.
TEST_F(ScriptToolBarTest, ACombosListComesFromItsHandlerAndItsKeysActOnItself)
{
    const auto document = Program().AddDocument("Behind.txt", "behind\n");
    const auto handler = Program().AddTool(
        "Check/combo.script",
        "!!script\n"
        "function Fill(choice) {\n"
        "  var rows = Host.newList();\n"
        "  rows.addTail('alpha'); rows.addTail('beta'); rows.addTail('gamma');\n"
        "  choice.value = 1;\n"
        "  return rows;\n"
        "}\n"
        "function Add(key, value) {\n"
        "  Application.setConfiguration('Check', key, Application.getConfiguration('Check', key, '') + '[' + value + ']');\n"
        "}\n"
        "function Typed(text) { Add('texts', text); }\n"
        "function Picked(index) { Add('rows', index); }\n"
        "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var bar = Host.newToolBar('Chooser', 'float');\n"
                      "  var combo = Host.newToolBarButton('combobox');\n"
                      "  combo.width = 200;\n"
                      "  combo.scriptHandler = '" + handler.generic_string() + "';\n"
                      "  combo.onDropDownHandler = 'Fill';\n"
                      "  combo.onTextChangeHandler = 'Typed';\n"
                      "  combo.onItemChangeHandler = 'Picked';\n"
                      "  bar.appendButton(combo);\n"
                      "  bar.show();\n"
                      "  Application.setConfiguration('Check', 'made', combo.type);\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Setting("made") == "ToolBarComboBoxButton"; }))
        << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    const XWindow bar = WaitForWindowByTitle("^Chooser$", Ms(8000));
    ASSERT_NE(bar, 0u);
    const auto info = GetWindowInfo(bar);
    ASSERT_TRUE(info);
    Program().SettledShot(bar, "combo_bar");

    // The arrow, at the combo's right end, opens the handler's rows with
    // the second one chosen.
    ASSERT_TRUE(Click(bar, 195, info->height - 12));
    const auto list = OpenedPopup(main);
    ASSERT_TRUE(list) << "the list did not open";
    const auto listShot = Program().SettledShot(list->id, "combo_list");
    ASSERT_TRUE(listShot);
    KeepShot("combo_list", "ScriptToolBarTest-combo-list");
    EXPECT_GE(list->height, 3 * 10) << "three rows and the empty one";
    // The chosen row is drawn in the highlight colour; the others not.
    const int rowHeight = list->height / 4;
    const auto rowColour = [&](int row) { return listShot->MostCommon(Rect{2, row * rowHeight + 2, list->width - 4, rowHeight - 4}); };
    EXPECT_NE(rowColour(1), rowColour(0)) << "the row the handler named is not chosen";
    EXPECT_EQ(rowColour(0), rowColour(2));

    // Picking the third row gives its text and index to the handlers.
    ASSERT_TRUE(Click(list->id, list->width / 2, 2 * rowHeight + rowHeight / 2));
    EXPECT_TRUE(WaitUntil([&] { return Setting("rows").find("[2]") != std::string::npos; }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_NE(Setting("texts").find("[gamma]"), std::string::npos) << Setting("texts");

    // Typing runs the text handler with what the field holds.
    ASSERT_TRUE(Click(bar, 30, info->height - 12));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeText("X"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts").find("[gammaX]") != std::string::npos; }))
        << Setting("texts");

    // Ctrl+A and Ctrl+C copy the combo's text; Ctrl+V pastes into it, and the
    // document behind keeps its text.
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(Key("ctrl+c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "gammaX"; })) << ReadClipboard();
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("ctrl+v"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts").find("[gammaXgammaX]") != std::string::npos; }))
        << Setting("texts");
    // The main window's Edit menu, opened by its keys from the floating bar,
    // acts on the combo too: Copy takes the selected text, Paste puts it
    // where the caret is.
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "gammaXgammaX"; })) << ReadClipboard();
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("p"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts").find("[gammaXgammaXgammaXgammaX]") != std::string::npos; }))
        << Setting("texts");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_FALSE(WaitUntil([&] { return ReadFileText(document) != "behind\n"; }, Ms(1000)))
        << "the document took the keys: " << ReadFileText(document);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// An edit field on a script's toolbar: typing runs its text handler with
// the field's text; Ctrl+C, Ctrl+V and the Edit menu's Cut act on the field,
// not on the document behind it.
TEST_F(ScriptToolBarTest, AnEditFieldsTypingRunsItsHandlerAndItsKeysActOnItself)
{
    const auto document = Program().AddDocument("Behind.txt", "behind\n");
    const auto handler = Program().AddTool(
        "Check/field.script",
        "!!script\n"
        "function Typed(text) {\n"
        "  Application.setConfiguration('Check', 'texts', Application.getConfiguration('Check', 'texts', '') + '[' + text + ']');\n"
        "}\n"
        "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var bar = Host.newToolBar('Field', 'float');\n"
                      "  var edit = Host.newToolBarButton('edit');\n"
                      "  var r = [edit.width];\n"
                      "  edit.width = 200;\n"
                      "  edit.scriptHandler = '" + handler.generic_string() + "';\n"
                      "  edit.onTextChangeHandler = 'Typed';\n"
                      "  bar.appendButton(edit);\n"
                      "  bar.show();\n"
                      "  r.push(edit.type, edit.onTextChangeHandler);\n"
                      "  Application.setConfiguration('Check', 'made', r.join(','));\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Setting("made").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Setting("made"), "150,ToolBarEditButton,Typed");
    SettleAfterStart(main);
    const XWindow bar = WaitForWindowByTitle("^Field$", Ms(8000));
    ASSERT_NE(bar, 0u);
    const auto info = GetWindowInfo(bar);
    ASSERT_TRUE(info);
    Program().SettledShot(bar, "edit_bar");

    ASSERT_TRUE(Click(bar, 30, info->height - 12));
    ASSERT_TRUE(TypeText("ab"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts") == "[a][ab]"; })) << Setting("texts");
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(Key("ctrl+c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "ab"; })) << ReadClipboard();
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("ctrl+v"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts").find("[abab]") != std::string::npos; })) << Setting("texts");
    // The Edit menu by its keys: Cut takes the selection out of the field.
    ASSERT_TRUE(Key("shift+Home"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("t"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "abab"; })) << ReadClipboard();
    EXPECT_TRUE(WaitUntil([&] { return Setting("texts").find("[abab][]") != std::string::npos; })) << Setting("texts");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_FALSE(WaitUntil([&] { return ReadFileText(document) != "behind\n"; }, Ms(1000)))
        << "the document took the keys: " << ReadFileText(document);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Bad input to a script's toolbar: a text button whose script cannot be
// found is not added; a combo box's drop-down handler that answers a
// string, then throws, then answers 10,000 rows leaves the list as it was
// the first two times and fills it the third, with the row it named chosen.
TEST_F(ScriptToolBarTest, ABadButtonIsRefusedAndOddDropDownAnswersDoNoHarm)
{
    const auto handler = Program().AddTool(
        "Check/odd.script",
        "!!script\n"
        "function Next(choice) {\n"
        "  var n = Number(Application.getConfiguration('Check', 'calls', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'calls', String(n));\n"
        "  if (n == 1) return 'not a list';\n"
        "  if (n == 2) throw new Error('no rows today');\n"
        "  var rows = Host.newList();\n"
        "  for (var i = 0; i < 10000; ++i) rows.addTail('row ' + i);\n"
        "  choice.value = 9999;\n"
        "  return rows;\n"
        "}\n"
        "function Typed(text) { Application.setConfiguration('Check', 'typed', text); }\n"
        "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var bar = Host.newToolBar('Odd', 'float');\n"
                      "  var r = [bar.appendButton('Gone', 'Check/missing.script', 'No such script', 'Gone', false, ''),\n"
                      "           bar.count];\n"
                      "  var combo = Host.newToolBarButton('combobox');\n"
                      "  combo.width = 200;\n"
                      "  combo.scriptHandler = '" + handler.generic_string() + "';\n"
                      "  combo.onDropDownHandler = 'Next';\n"
                      "  combo.onTextChangeHandler = 'Typed';\n"
                      "  bar.appendButton(combo);\n"
                      "  r.push(bar.count);\n"
                      "  bar.show();\n"
                      "  Application.setConfiguration('Check', 'made', r.join(','));\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Setting("made").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Setting("made"), "-1,0,1");
    SettleAfterStart(main);
    const XWindow bar = WaitForWindowByTitle("^Odd$", Ms(8000));
    ASSERT_NE(bar, 0u);
    const auto info = GetWindowInfo(bar);
    ASSERT_TRUE(info);

    // A string, then an error: the list stays empty. Each click on the
    // arrow lands a pixel aside from the last: a move to where the pointer
    // rests is never reported back.
    int arrowX = 195;
    for (const char* calls : {"1", "2"}) {
        ASSERT_TRUE(Click(bar, arrowX--, info->height - 12));
        ASSERT_TRUE(WaitUntil([&] { return Setting("calls") == calls; })) << ReadFileText(Program().SettingsFile());
        ASSERT_TRUE(Key("Escape"));
    }
    // Ten thousand rows, the one named chosen: it is the combo's text.
    ASSERT_TRUE(Click(bar, arrowX, info->height - 12));
    ASSERT_TRUE(WaitUntil([&] { return Setting("calls") == "3"; })) << ReadFileText(Program().SettingsFile());
    const auto list = OpenedPopup(main);
    ASSERT_TRUE(list) << "the list did not open";
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeText("X"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("typed") == "row 9999X"; })) << Setting("typed");
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
