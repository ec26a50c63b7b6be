// Web pages in the running program: a script's Application.openUrl shows a
// page written by the test in an information view, drawn by the browser
// engine (the page's own colour in the main window's pixels), its title
// becomes the window's, a second address goes to the same view, and with the
// page holding the keys the program's hot key still runs and Alt+Left/Right
// go back and forward.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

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
    static std::string ColourPage(const std::string& title, const std::string& colour)
    {
        return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0;background:" +
               colour + "\"><h1>" + title + "</h1></body></html>\n";
    }
};

TEST_F(InformationViewTest, OpenUrlShowsThePageInAnInformationView)
{
    const auto green = Program().AddDocument("pages/green.html", ColourPage("Green page", "rgb(30,160,80)"));
    const auto blue = Program().AddDocument("pages/blue.html", ColourPage("Blue page", "rgb(40,60,190)"));
    const auto script = Program().AddTool(
        "Check/open.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  var page = runs == 1 ? '" + green.string() + "' : 'file://" + blue.string() + "#part';\n"
        "  Application.setConfiguration('Check', 'opened' + runs, Application.openUrl(page) + '|' +\n"
        "      Application.IEInstalled());\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();

    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("opened1=true|true"); })) << ReadFileText(Program().SettingsFile());
    // The engine draws the page in the view: a large area of its colour.
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{30, 160, 80}, "green") > 5000; }));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Green page"); })) << WindowTitle(main);
    Program().SettledShot(main, "information-view");
    KeepShot("information-view", "information-view");

    // A second address, with an anchor, goes to the same view.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("opened2=true|true"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{40, 60, 190}, "blue") > 5000; }));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Blue page"); })) << WindowTitle(main);
    EXPECT_EQ(PixelsOf(main, Rgb{30, 160, 80}, "no-green"), 0);

    // The page has the keys (the hot key above went through it): Alt+Left
    // and Alt+Right go back and forward in the view's history.
    ASSERT_TRUE(Key("alt+Left"));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{30, 160, 80}, "back") > 5000; }));
    ASSERT_TRUE(Key("alt+Right"));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{40, 60, 190}, "forward") > 5000; }));

    ExitThroughFileMenu();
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
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{30, 90, 140}, "getting-started") > 3000; }));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Getting Started"); })) << WindowTitle(main);
    Program().SettledShot(main, "getting-started-page");
    KeepShot("getting-started-page", "getting-started");

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
