// Web pages in the running program: a script's Application.openUrl shows a
// page written by the test in an information view, drawn by the browser
// engine (the page's own colour in the main window's pixels), its title
// becomes the window's, and a link shows another page in the same view.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

constexpr Ms kFirstPageLimit{40000};

class InformationViewTest : public ProgramTest {
protected:
    // How many pixels of the main window have the colour.
    int PixelsOf(XWindow main, Rgb colour, const std::string& name)
    {
        const auto shot = Screenshot(main, Program().Root() / "shots" / (name + ".png"));
        if (!shot) return 0;
        int n = 0;
        for (int y = 0; y < shot->Height(); y += 2)
            for (int x = 0; x < shot->Width(); x += 2) n += shot->At(x, y) == colour;
        return n;
    }
    static std::string ColourPage(const std::string& title, const std::string& colour, const std::string& extra = "")
    {
        return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0;background:" +
               colour + "\"><h1>" + title + "</h1>" + extra + "</body></html>\n";
    }
};

TEST_F(InformationViewTest, OpenUrlShowsThePageInAnInformationView)
{
    // The whole green page is a link to the blue one.
    const auto green = Program().AddDocument(
        "pages/green.html", ColourPage("Green page", "rgb(30,160,80)",
                                       "<a href=\"blue.html#part\" style=\"display:block;height:2000px\">on</a>"));
    Program().AddDocument("pages/blue.html", ColourPage("Blue page", "rgb(40,60,190)"));
    const auto script = Program().AddTool(
        "Check/open.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  if (runs > 1) return;\n"
        "  Application.setConfiguration('Check', 'opened', Application.openUrl('" + green.string() + "') + '|' +\n"
        "      Application.IEInstalled());\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();

    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("opened=true|true"); })) << ReadFileText(Program().SettingsFile());
    // The engine draws the page in the view: a large area of its colour.
    // The engine's first page process of a run starts slowly under the
    // sanitizers: the first page gets a longer wait.
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{30, 160, 80}, "green") > 5000; }, kFirstPageLimit));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Green page"); })) << WindowTitle(main);
    Program().SettledShot(main, "information-view");
    KeepShot("information-view", "information-view");

    // A click on the page's link shows the other page in the same view.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 2, info->height / 3));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{40, 60, 190}, "blue") > 5000; }));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Blue page"); })) << WindowTitle(main);
    EXPECT_EQ(PixelsOf(main, Rgb{30, 160, 80}, "no-green"), 0);

    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Help/Getting Started shows the shipped page in an information view.
TEST_F(InformationViewTest, HelpGettingStartedShowsTheShippedPage)
{
    const auto shipped = std::filesystem::path(VESK_SOURCE_DIR) / "res" / "Documents" / "Ide" / "Getting Started";
    const auto installed = Program().InstallDir() / "Documents" / "Ide" / "Getting Started";
    std::filesystem::create_directories(installed);
    for (const char* name : {"Getting Started.html", "Windows and Commands.html"})
        std::filesystem::copy_file(shipped / name, installed / name);
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+h"));
    ASSERT_TRUE(Key("g"));
    // The page's header band, in its own colour.
    EXPECT_TRUE(
        WaitUntil([&] { return PixelsOf(main, Rgb{30, 90, 140}, "getting-started") > 3000; }, kFirstPageLimit));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Getting Started"); })) << WindowTitle(main);
    Program().SettledShot(main, "getting-started-page");
    KeepShot("getting-started-page", "getting-started");

    const auto code = Program().Terminate();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// With a page's field focused, typing goes into the field as fast as a
// person types, Ctrl+C copies the field's selection, and the program's keys
// still work: its hot key runs its script, Ctrl+N opens the New dialog, and
// the menus open by their keys afterwards.
TEST_F(InformationViewTest, KeysReachThePageAndTheProgramWhileThePageHasTheFocus)
{
    // The field fills the page; what it holds becomes the page's title.
    const auto page = Program().AddDocument(
        "pages/keys.html",
        "<!DOCTYPE html><html><head><title>Keys page</title></head><body style=\"margin:0;background:rgb(200,40,120)\">"
        "<input id=f style=\"position:absolute;left:0;top:0;width:100%;height:100%;border:0;font-size:40px;"
        "background:rgb(200,40,120)\" oninput=\"document.title = 'Typed ' + this.value\"></body></html>\n");
    const auto script = Program().AddTool(
        "Check/keys.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  if (runs == 1) Application.openUrl('" + page.string() + "');\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{200, 40, 120}, "keys-page") > 5000; }, kFirstPageLimit));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Keys page"); })) << WindowTitle(main);

    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 2, info->height / 2));
    ASSERT_TRUE(TypeText("typed here"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Typed typed here"); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+a ctrl+c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "typed here"; })) << copied;

    // The program's own keys, typed while the field has the focus.
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("runs=2"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Key("ctrl+n"));
    const XWindow newDialog = WaitForWindowByTitle("^New$");
    ASSERT_NE(newDialog, 0u) << "Ctrl+N on the page did not open the New dialog";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New$"));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
