// New Dash templates as a user starts one: a start-up script puts "New Dash
// Template" and "Apply Dash Template" under Tools; a click on the first
// shows the dialog with the script's caption and the proposed name, the
// user names the template with a subfolder and describes it on two lines,
// OK opens the template in an HTML-coloured editor of its Dash type, the
// user writes it and saves it, the second item generates the page from it
// and the script's own file keeps the description. Escape and the close box
// answer nothing and open nothing; a size given to the dialog comes back.
// A Dash file on the command line opens in its Dash type, which is made
// once and registered in the registry and, with the program's file types
// installed, on the desktop, where another program's default stays.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

// What the output's log writes for an ASCII text: UTF-16 with its mark.
std::string Utf16Log(const std::string& ascii)
{
    std::string bytes = "\xff\xfe";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

class DashTemplatesTest : public ProgramTest {
protected:
    // The two Tools items and their scripts; the first answers in the
    // settings ("dash=..."), the second too ("applied=...").
    XWindow StartWithToolsItems()
    {
        const std::string folder = Program().WorkDir().string();
        Program().AddTool(
            "Check/NewDash.script",
            Js("function DoCommand(id, p) {\n"
               "  var folder = '" + folder + "';\n"
               "  var p = Dialog.defineDashTemplateProperties('New page template', 'html/page');\n"
               "  var seen = Application.getConfiguration('Check', 'dash', '');\n"
               "  if (!p) { Application.setConfiguration('Check', 'dash', seen + 'nothing;'); return; }\n"
               "  var ctx = Application.newDashContext(folder + '/site');\n"
               "  var editor = ctx.newTemplateFile('.html', folder, p.fileName);\n"
               "  var o = Host.getOutput('Dash');\n"
               "  o.openLog(folder + '/' + p.fileName + '.dash-properties');\n"
               "  o.writeLog(p.description);\n"
               "  o.closeLog();\n"
               "  Application.setConfiguration('Check', 'name', p.fileName);\n"
               "  Application.setConfiguration('Check', 'dash', seen + (editor ? 'opened;' : 'no editor;'));\n"
               "}"));
        const std::filesystem::path apply = Program().AddTool(
            "Check/ApplyDash.script",
            Js("function DoCommand(id, p) {\n"
               "  var folder = '" + folder + "';\n"
               "  var name = Application.getConfiguration('Check', 'name', '');\n"
               "  var ctx = Application.newDashContext(folder + '/site');\n"
               "  ctx.setValueEx('..title', 'Home');\n"
               "  ctx.setValueEx('..list', ['a', 'b']);\n"
               "  var ok = ctx.apply(folder + '/' + name + '.html-template', folder + '/' + name + '.html');\n"
               "  Application.setConfiguration('Check', 'applied', '' + ok);\n"
               "}"));
        Program().AddTool("EventHandlers/Startup/onStartup.script",
                          Js("function Run() {\n"
                             "  var tools = getMenu('Tools', '.main');\n"
                             "  tools.appendItem('New Dash Template', 'Check/NewDash.script', 'Starts a Dash template');\n"
                             "  tools.appendItem('Apply Dash Template', 'Check/ApplyDash.script', 'Generates from it');\n"
                             "  Application.setConfiguration('Check', 'items', 'added');\n"
                             "}\n"
                             "function OnNotify() { Run(); }\nfunction OnEvent() { Run(); }"));
        // With the template's own document active its type's menus stand
        // in the menu bar: the apply script is reached by a hot key too.
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(apply.string(), "Ctrl + Shift + F6", 6, 0x75));
        main_ = StartAndWaitForMainWindow();
        if (!main_) return 0;
        EXPECT_TRUE(WaitUntil([&] { return SettingsHold("items=added"); })) << ReadFileText(Program().SettingsFile());
        SettleAfterStart(main_);
        return main_;
    }

    // Opens Tools and clicks one of its last two items (1: the last, 2: the
    // one before it), found as the lowest lines of text in the menu.
    void ClickToolsItem(int fromBottom)
    {
        ASSERT_TRUE(FocusWindow(main_));
        ASSERT_TRUE(Key("alt+t"));
        const auto menu = OpenedPopup(main_);
        ASSERT_TRUE(menu) << "the Tools menu did not open";
        const auto screen = Program().SettledShot(0, "tools-menu");
        ASSERT_TRUE(screen);
        std::vector<std::pair<int, int>> bands; // rows of text lines: first, last
        for (int y = menu->y + 2; y < menu->y + menu->height - 2; ++y) {
            const bool ink = screen->DarkPixels({menu->x + 24, y, menu->width - 48, 1}, 140) > 0;
            if (ink && (bands.empty() || bands.back().second < y - 1)) bands.push_back({y, y});
            else if (ink) bands.back().second = y;
        }
        ASSERT_GE(bands.size(), 2u);
        const auto& band = bands[bands.size() - static_cast<size_t>(fromBottom)];
        ASSERT_TRUE(Click(0, menu->x + menu->width / 2, (band.first + band.second) / 2));
    }

    // The dialog, once it is up, and its dialog unit in pixels (252 across).
    XWindow WaitForDialog(const std::string& caption)
    {
        const XWindow dialog = WaitForWindowByTitle("^" + caption + "$");
        if (!dialog) return 0;
        const auto info = GetWindowInfo(dialog);
        if (!info) return 0;
        unit_ = (info->width - 6) / 252.0;
        clientTop_ = info->height - 3 - static_cast<int>(139 * unit_);
        return dialog;
    }
    int X(double units) const { return 3 + static_cast<int>(units * unit_); }
    int Y(double units) const { return clientTop_ + static_cast<int>(units * unit_); }

    XWindow main_ = 0;
    double unit_ = 1.5;
    int clientTop_ = 0;
};

TEST_F(DashTemplatesTest, ANamedAndDescribedTemplateIsWrittenInItsEditorAndGeneratesThePage)
{
    ASSERT_NE(StartWithToolsItems(), 0u);
    ClickToolsItem(2);
    const XWindow dialog = WaitForDialog("New page template");
    ASSERT_NE(dialog, 0u) << "no dialog";
    const auto shot = Program().SettledShot(dialog, "dialog");
    ASSERT_TRUE(shot);
    KeepShot("dialog", "program_new_dash_template_dialog");
    // The label's text over the name box, OK at the lower right (dark text
    // on the button face there), the proposed name in the box.
    EXPECT_GT(shot->DarkPixels({X(7), Y(14), X(200) - X(7), Y(22) - Y(14)}), 100);
    EXPECT_GT(shot->DarkPixels({X(210), Y(120), X(230) - X(210), Y(130) - Y(120)}), 5);
    EXPECT_EQ(CopyTextOfEditAt(dialog, X(100), Y(33)), "p1");

    // The copy left the whole name selected: typing replaces it.
    ASSERT_TRUE(TypeText("site/index"));
    ASSERT_TRUE(Click(dialog, X(100), Y(70)));
    ASSERT_TRUE(TypeText("The home page"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("of the site"));
    Program().SettledShot(dialog, "dialog-filled");
    ASSERT_TRUE(Click(dialog, X(219), Y(125)));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New page template$"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("dash="); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("dash"), "opened;") << ReadFileText(Program().SettingsFile());

    // The template's editor, in the folder the name made.
    const fs::path site = Program().WorkDir() / "site";
    EXPECT_TRUE(fs::is_directory(site));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find("index.html-template") != std::string::npos; }))
        << WindowTitle(main_);
    EXPECT_EQ(ReadFileText(site / "index.dash-properties"), Utf16Log("The home page\r\nof the site"));

    const auto before = Program().SettledShot(main_, "editor-empty");
    ASSERT_TRUE(before);
    ASSERT_TRUE(TypeText("<p><#=$..title#></p>\n<#@foreach n in $..list#>\nitem <#=$..list[n]#>\n<#@end#>\n"));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(site / "index.html-template", "<#@end#>"))
        << ReadFileText(site / "index.html-template");
    const auto typed = Program().SettledShot(main_, "editor-typed");
    ASSERT_TRUE(typed);
    KeepShot("editor-typed", "program_new_dash_template_editor");
    // The HTML tag and the Dash tags are coloured.
    EXPECT_GT(typed->SaturatedPixels(), before->SaturatedPixels() + 30);

    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("applied="); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("applied=true")) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(ReadFileText(site / "index.html"), "<p>Home</p>\r\nitem a\r\nitem b\r\n");
    ExitThroughFileMenu();
}

TEST_F(DashTemplatesTest, EscapeAndTheCloseBoxAnswerNothingAndTheSizeGivenComesBack)
{
    ASSERT_NE(StartWithToolsItems(), 0u);
    const std::string title = WindowTitle(main_);

    // Escape.
    ClickToolsItem(2);
    XWindow dialog = WaitForDialog("New page template");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "escape");
    ASSERT_TRUE(Click(dialog, X(100), Y(33)));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New page template$"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("dash") == "nothing;"; })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(WindowTitle(main_), title);

    // The close box.
    ClickToolsItem(2);
    dialog = WaitForDialog("New page template");
    ASSERT_NE(dialog, 0u);
    const auto shot = Program().SettledShot(dialog, "close-box");
    ASSERT_TRUE(shot);
    const auto buttons = CaptionButtons(*shot, {0, 0, shot->Width(), 40});
    ASSERT_FALSE(buttons.empty()) << "no close box";
    const Rect close = buttons.back();
    ASSERT_TRUE(Click(dialog, close.x + close.width / 2, close.y + close.height / 2));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New page template$"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("dash") == "nothing;nothing;"; }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(WindowTitle(main_), title);
    EXPECT_FALSE(fs::exists(Program().WorkDir() / "site"));

    // Made larger with the size grip, closed with OK: the same size again,
    // the description box grown with it.
    ClickToolsItem(2);
    dialog = WaitForDialog("New page template");
    ASSERT_NE(dialog, 0u);
    const auto small = Program().SettledShot(dialog, "small");
    const auto first = GetWindowInfo(dialog);
    ASSERT_TRUE(small && first);
    // (The frame is a few pixels wide: the corner's last pixels.)
    ASSERT_TRUE(MovePointer(dialog, first->width - 2, first->height - 2));
    ASSERT_TRUE(RunTool({"xdotool", "mousedown", "1"}).Ok());
    ASSERT_TRUE(MovePointer(dialog, first->width + 60, first->height + 40));
    ASSERT_TRUE(MovePointer(dialog, first->width + 115, first->height + 95));
    ASSERT_TRUE(RunTool({"xdotool", "mouseup", "1"}).Ok());
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = GetWindowInfo(dialog);
        return now && now->width > first->width + 100;
    }));
    const auto grown = GetWindowInfo(dialog);
    ASSERT_TRUE(grown);
    const auto large = Program().SettledShot(dialog, "large");
    ASSERT_TRUE(large);
    const Rgb white{255, 255, 255};
    auto whitePixels = [&](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) n += image.At(x, y) == white;
        return n;
    };
    // The description box takes most of the new room: well over half of it.
    const int added = grown->width * grown->height - first->width * first->height;
    EXPECT_GT(whitePixels(*large) - whitePixels(*small), added / 2);
    // OK followed the lower right corner.
    ASSERT_TRUE(Click(dialog, grown->width - 3 - static_cast<int>(33 * unit_),
                      grown->height - 3 - static_cast<int>(14 * unit_)));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New page template$"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("dash") == "nothing;nothing;opened;"; })) << ReadFileText(Program().SettingsFile());

    // The template's editor goes, so that the main menu with the tools
    // items stands again.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find("-template") != std::string::npos; }))
        << WindowTitle(main_);
    ASSERT_TRUE(Key("ctrl+w"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find("-template") == std::string::npos; }))
        << WindowTitle(main_);
    const double unit = unit_;
    const int clientTop = clientTop_;
    ClickToolsItem(2);
    dialog = WaitForDialog("New page template");
    ASSERT_NE(dialog, 0u);
    // (Measured on the dialog's first size.)
    unit_ = unit;
    clientTop_ = clientTop;
    const auto again = GetWindowInfo(dialog);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, grown->width);
    EXPECT_EQ(again->height, grown->height);
    EXPECT_EQ(again->x, grown->x);
    EXPECT_EQ(again->y, grown->y);
    ASSERT_TRUE(Click(dialog, X(100), Y(33)));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New page template$"));
    ExitThroughFileMenu();
}

TEST_F(DashTemplatesTest, ADashFileOnTheCommandLineOpensInItsDashTypeMadeOnceAndRegistered)
{
    // The program's file types on this desktop, and another program the
    // user's default for Dash templates.
    const fs::path data = Program().Root() / "home/data";
    WriteFileText(data / "mime/packages/veskpro.xml", ReadFileText(fs::path(VESK_SOURCE_DIR) / "packaging/veskpro.xml"));
    const CommandResult mime = RunTool({"update-mime-database", (data / "mime").string()}, Ms(30000));
    if (mime.exitCode < 0) GTEST_SKIP() << "update-mime-database is missing (tools/install-deps installs it)";
    ASSERT_TRUE(mime.Ok()) << mime.err;
    WriteFileText(data / "applications/mimeapps.list",
                  "[Default Applications]\napplication/x-veskpro-dash-template=other.desktop;\n");
    const auto file = Program().AddDocument("x.java-template", "class <#=$..name#> {}\n");
    const auto second = Program().AddDocument("y.java-template", "interface <#=$..name#> {}\n");

    std::vector<std::string> query{"env"};
    for (const std::string& v : Program().SameUserEnvironment()) query.push_back(v);
    for (const std::string& v : {std::string("XDG_CURRENT_DESKTOP=GNOME"), std::string("xdg-mime"),
                                 std::string("query"), std::string("filetype"), file.string()})
        query.push_back(v);
    const CommandResult type = RunTool(query, Ms(30000));
    EXPECT_EQ(type.out, "application/x-veskpro-dash-template\n") << type.err;

    // A probe on Ctrl+Shift+F6: the type of ".java-template" and the count of types.
    const fs::path probe = Program().AddTool(
        "Check/Types.script",
        Js("function DoCommand(id, p) {\n"
           "  var t = Application.getDocumentTemplate('.java-template');\n"
           "  var n = Application.getDocumentTemplateList().count;\n"
           "  var seen = Application.getConfiguration('Check', 'types', '');\n"
           "  Application.setConfiguration('Check', 'types', seen + (t ? t.getBaseType() : 'none') + ':' + n + ';');\n"
           "}"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(probe.string(), "Ctrl + Shift + F6", 6, 0x75));
    main_ = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main_, 0u);
    SettleAfterStart(main_);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "x.java-template"); })) << WindowTitle(main_);
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("types").find(';') != std::string::npos; }))
        << ReadFileText(Program().SettingsFile());
    const std::string once = SettingValue("types");
    EXPECT_EQ(once.rfind(".java:", 0), 0u) << once;

    // A second file of the kind makes no second type.
    ASSERT_TRUE(OpenThroughDialog(Program(), main_, second));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "y.java-template"); })) << WindowTitle(main_);
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("types").size() > once.size(); }));
    EXPECT_EQ(SettingValue("types"), once + once);

    // The registry file (one quoted path a key, escaped values) names the
    // type, its description, command and icon.
    const std::string registry = ReadFileText(Program().Root() / "home/config/veskpro/registry.txt");
    for (const char* line : {"\".java-template\"\nvalue \"\" sz:\"java-templatefile\"\n",
                             "\"java-templatefile\"\nvalue \"\" sz:\"Java Dash Template file\"\n",
                             "\"java-templatefile\" \"shell\" \"open\" \"command\"\nvalue \"\" sz:\"\\\"",
                             "veskpro\\\" \\\"%1\\\"\"\n", "\"java-templatefile\" \"DefaultIcon\"\nvalue \"\" sz:\"",
                             "veskpro,-317\"\n"})
        EXPECT_NE(registry.find(line), std::string::npos) << line << " missing in\n" << registry;

    // The desktop offers the program for such files; the default stays.
    EXPECT_EQ(ReadFileText(data / "applications/mimeapps.list").find(
                  "[Default Applications]\napplication/x-veskpro-dash-template=other.desktop;\n"),
              0u);
    EXPECT_NE(ReadFileText(data / "applications/mimeapps.list").find(
                  "[Added Associations]\n"),
              std::string::npos);
    EXPECT_NE(ReadFileText(data / "applications/mimeapps.list").find(
                  "application/x-veskpro-dash-template=veskpro.desktop;"),
              std::string::npos)
        << ReadFileText(data / "applications/mimeapps.list");
    ExitThroughFileMenu();
}

// Odd input reaches the program from a script that runs on a worker thread:
// the dialog, with a title and type text of 100,000 characters holding line
// breaks and a NUL, shows while the main window is resized, repaints and
// answers; names that climb out, are absolute, hold backslashes or run to
// 5,000 characters give an editor or nothing; Dash files with odd extensions
// open as what they are; a registry file that cannot be written leaves the
// Dash type working; and a Dash type asked for while the program closes
// gives nothing, and opens no plain file in place of a template.
TEST_F(DashTemplatesTest, OddInputFromAWorkerThreadGetsClearAnswers)
{
    const fs::path work = Program().WorkDir();
    const std::string folder = work.string();
    const fs::path answers = work / "answers.txt";
    const fs::path late = work / "late.txt";
    Program().AddTool(
        "Check/OddDash.script",
        Js("function DoCommand(id, p) {\n"
           "  var folder = '" + folder + "';\n"
           "  var big = 'wwwwwwwwww';\n"
           "  while (big.length < 100000) big += big;\n"
           "  big = big.substr(0, 30000) + '\\r\\nsecond line\\n' + big.substr(0, 30000) + '/x' +\n"
           "        String.fromCharCode(0) + big.substr(0, 39983);\n"
           "  var r = [big.length];\n"
           "  var p = Dialog.defineDashTemplateProperties(big, big);\n"
           "  r.push(p ? 'object:' + p.fileName + ':' + p.description.length : 'empty');\n"
           "  var long = 'n';\n"
           "  while (long.length < 5000) long += long;\n"
           "  long = long.substr(0, 5000);\n"
           "  var names = ['..', folder + '/abs/a', 'back\\\\slash', long];\n"
           "  var ctx = Application.newDashContext(folder + '/site');\n"
           "  for (var i = 0; i < names.length; i++) {\n"
           "    try { var e = ctx.newTemplateFile('.html', folder, names[i]); r.push(e ? 'editor' : 'empty'); }\n"
           "    catch (x) { r.push('error:' + x.message); }\n"
           "  }\n"
           "  newFile('" + answers.string() + "').writeText(r.join('|'));\n"
           "}"));
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      Js("function Run() {\n"
                         "  getMenu('Tools', '.main').appendItem('Odd Dash', 'Check/OddDash.script', 'Odd input', true);\n"
                         "  Application.setConfiguration('Check', 'items', 'added');\n"
                         "}\n"
                         "function OnNotify() { Run(); }\nfunction OnEvent() { Run(); }"));
    // While the program closes: a Dash type it can no longer make.
    Program().AddTool("EventHandlers/Cleanup/onCleanup.script",
                      Js("function OnNotify() {\n"
                         "  var ctx = Application.newDashContext('" + folder + "/site');\n"
                         "  var e = ctx.newTemplateFile('.css', '" + folder + "', 'late');\n"
                         "  newFile('" + late.string() + "').writeText(e ? 'editor' : 'empty');\n"
                         "}"));
    // The registry file is a folder: nothing can be written to it.
    fs::create_directories(Program().Root() / "home/config/veskpro/registry.txt");
    const auto doubled = Program().AddDocument("x.a-template-template", "doubled\n");
    const auto bare = Program().AddDocument("-template", "bare\n");

    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("items=added"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main_);

    ClickToolsItem(1);
    // The title up to its NUL is the caption; the type text's letter after
    // its first "/" is the proposed name.
    const XWindow dialog = WaitForWindowByTitle("^wwwwwwwwww");
    ASSERT_NE(dialog, 0u) << "no dialog";
    Program().SettledShot(dialog, "odd-dialog");

    // The main window goes on: made larger, it paints its new area.
    const auto before = GetWindowInfo(main_);
    ASSERT_TRUE(before);
    ASSERT_TRUE(RunTool({"xdotool", "windowsize", std::to_string(main_), std::to_string(before->width - 200),
                         std::to_string(before->height - 150)})
                    .Ok());
    ASSERT_TRUE(RunTool({"xdotool", "windowsize", std::to_string(main_), std::to_string(before->width),
                         std::to_string(before->height)})
                    .Ok());
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = GetWindowInfo(main_);
        return now && now->width == before->width && now->height == before->height;
    }));
    // A sanitized program under load may take a while: the new area is
    // waited for, not a picture that stays the same for a moment.
    const auto painted = [](const Image& shot) {
        return !(shot.MostCommon({0, shot.Height() - 140, shot.Width(), 130}) == Rgb{0, 0, 0});
    };
    std::optional<Image> repainted;
    WaitUntil([&] { return (repainted = Program().Shot(main_, "odd-main-repainted")) && painted(*repainted); });
    ASSERT_TRUE(repainted);
    EXPECT_TRUE(painted(*repainted)) << "the main window did not paint its new area";

    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^wwwwwwwwww"));
    ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(answers).empty(); }, Ms(30000)));
    // The names are used as typed; a name too long for a file still gives
    // an editor, whose save then says why it fails.
    EXPECT_EQ(ReadFileText(answers), "100000|object:x1:0|editor|editor|editor|editor");

    // The Dash type was made and its editor works, though the registry
    // could not keep it.
    EXPECT_TRUE(fs::is_directory(Program().Root() / "home/config/veskpro/registry.txt"));

    // Files whose extensions only look like Dash ones open as what they are.
    for (const fs::path& file : {doubled, bare}) {
        ASSERT_TRUE(OpenThroughDialog(Program(), main_, file));
        ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, file.filename().string()); })) << WindowTitle(main_);
    }
    ExitThroughFileMenu();
    EXPECT_EQ(ReadFileText(late), "empty");
    EXPECT_FALSE(fs::exists(work / "late.css"));
    EXPECT_FALSE(fs::exists(work / "late.css-template"));
    EXPECT_EQ(ReadFileText(doubled), "doubled\n");
    EXPECT_EQ(ReadFileText(bare), "bare\n");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
