// Commands reach the HTML designer as they reach the source editor: a
// command a script defined for the HTML document type runs from the
// type's menu while the Design page is in front, and what the page copies
// is on the clipboard as HTML for the source editor's Paste as HTML.
#include "tests/program/DesignerPageFixture.h"

#include <cstdlib>
#include <regex>

using namespace progtest;

namespace {

class HtmlDesignerCommandsTest : public DesignerPageFixture {};

TEST_F(HtmlDesignerCommandsTest, ATypesScriptCommandRunsFromItsMenuWhileTheDesignPageIsInFront)
{
    Program().AddTool("Check/mark.script",
                      "!!script\n"
                      "function DoCommand(id, p) {\n"
                      "  var n = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
                      "  Application.setConfiguration('Check', 'runs', String(n));\n"
                      "}\n"
                      "!!/script\n");
    const auto handler = Program().AddTool("Check/fill.script",
                                           "!!script\n"
                                           "function OnUpdate(menu, dyn) {\n"
                                           "  var id = menu.insertItem('&Mark it', 'Check/mark', 'Writes the mark', 0);\n"
                                           "  Application.setConfiguration('Check', 'filled', String(id));\n"
                                           "}\n"
                                           "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  newCommand('Check/mark', 'mark', 'Writes the mark');\n"
                      "  newDynamicMenu('Scripted &Marks', '', getMenu('Tools', '.html'), '" +
                          handler.string() +
                          "', true);\n"
                          "}\n"
                          "!!/script\n");
    ASSERT_TRUE(ShowDesign("commands", PageWith(""), "Application.setConfiguration('Check', 'probe', 'ran');\n"));

    // Tools, then the script's popup by its mnemonic: the handler fills it
    // with a command of the HTML type's own table.
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+t"));
    const std::optional<WindowInfo> tools = OpenedPopup(main_);
    ASSERT_TRUE(tools) << "the Tools menu did not open";
    ASSERT_TRUE(Key("m"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("filled").empty(); })) << ReadFileText(Program().SettingsFile());
    const int id = std::atoi(SettingValue("filled").c_str());
    EXPECT_GE(id, 25000) << "not a command of the document type";
    EXPECT_LE(id, 28999);
    ASSERT_TRUE(OpenedPopupOver(main_, tools->id)) << "the script's popup did not open";
    Program().Shot(0, "type-command-popup");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("runs=1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Program().Terminate(), 0);
}

// A bold word double-clicked and copied on the Design page, pasted into
// the Source page through Edit > Paste as HTML > Fragment: the source gets
// the word with its bold element, not the bare text.
TEST_F(HtmlDesignerCommandsTest, AWordCopiedOnTheDesignPageIsPastedAsHtmlIntoTheSource)
{
    constexpr Rgb kCyan{0, 255, 255};
    ASSERT_TRUE(ShowDesign("copy", PageWith("<P>plain <B style=\"background:rgb(0,255,255)\">boldword</B> end</P>"),
                           "Application.setConfiguration('Check', 'probe', 'ran');\n"));
    const Rect bold = Box(*page_, kCyan);
    ASSERT_GT(bold.width, 20) << "the bold word did not show";
    ASSERT_TRUE(DoubleClick(main_, bold.x + bold.width / 2, bold.y + bold.height / 2));
    ASSERT_TRUE(ShotWhen("word-selected", [&](const Image& i) { return Count(i, kCyan, bold) < bold.width * bold.height / 2; }))
        << "the word was not selected";
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("c"));
    ASSERT_TRUE(WaitUntil([&] {
        const CommandResult r = RunTool({"xclip", "-o", "-selection", "clipboard"}, Ms(3000));
        return r.Ok() && r.out.find("boldword") != std::string::npos;
    })) << "nothing was copied";

    // The Source page, the end of its text, Paste as HTML > Fragment, save.
    ASSERT_TRUE(Click(main_, 100, tabs_));
    ASSERT_TRUE(ShotWhen("source-again", [](const Image& i) { return Count(i, kYellow) == 0; })) << "no Source page";
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(Key("alt+e"));
    ASSERT_TRUE(Key("a"));
    ASSERT_TRUE(Key("Right"));
    ASSERT_TRUE(Key("f"));
    ASSERT_TRUE(Key("ctrl+s"));
    const std::regex pasted("</html>[\\s\\S]*<b[^>]*>boldword</b>", std::regex::icase);
    EXPECT_TRUE(WaitUntil([&] { return std::regex_search(ReadFileText(file_), pasted); })) << ReadFileText(file_);
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
