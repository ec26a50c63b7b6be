// Web pages in the running program: a script's Application.openUrl shows a
// page written by the test in an information view, drawn by the browser
// engine (the page's own colour in the main window's pixels), its title
// becomes the window's, and a link shows another page in the same view.
#include "tests/program/ProgramHarness.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
    // The dialog of the title that the keys open, given the keyboard; 0
    // when none opened.
    XWindow DialogByKey(const char* keys, const char* title)
    {
        if (!Key(keys)) return 0;
        const XWindow dialog = WaitForWindowByTitle(title);
        return dialog && FocusWindow(dialog) ? dialog : 0;
    }
    // SIGTERM ends the session; the program exits cleanly.
    void ExpectCleanExit()
    {
        const auto code = Program().Terminate();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
        EXPECT_EQ(Program().SanitizerReport(), "");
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

    ExpectCleanExit();
}

// A page that a page led to at another site gets no program objects, unless
// the user's grant script allows its address.
TEST_F(InformationViewTest, APageAtAnotherSiteReachesTheProgramOnlyWhenTheGrantScriptAllowsIt)
{
    LoopbackHttpServer server([](const LoopbackRequest&, LoopbackReply& reply) {
        reply.Whole(200,
                    "<!DOCTYPE html><html><head><title>far</title></head><body>far<script>\n"
                    "window.addEventListener('load', function () {\n"
                    "  var r;\n"
                    "  try { window.external.Application.setConfiguration('Check', 'far', 'reached'); r = 'reached'; }\n"
                    "  catch (e) { r = 'refused'; }\n"
                    "  document.title = 'far ' + r;\n"
                    "});\n"
                    "</script></body></html>\n",
                    "Content-Type: text/html\r\n");
    });
    const std::string far = "http://127.0.0.1:" + std::to_string(server.Port()) + "/far.html";
    // The program opens a local page, which leads on to the other site by itself.
    const auto near = Program().AddDocument(
        "pages/near.html", "<!DOCTYPE html><html><head><title>near</title></head><body><script>location.href = '" +
                               far + "';</script></body></html>\n");
    const auto script = Program().AddTool("Check/open.script", "!!script\n"
                                                               "function DoCommand(id, p) {\n"
                                                               "  Application.openUrl('" +
                                                                   near.string() +
                                                                   "');\n"
                                                                   "}\n"
                                                                   "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "far refused"); }, kFirstPageLimit)) << WindowTitle(main);
    EXPECT_EQ(SettingValue("far"), "");

    // The grant script answers for this address: the same road now reaches the program.
    Program().AddTool("EventHandlers/Application/onGrantUrlSecurityRequest.script",
                      "!!script\nfunction OnEvent(url) { return url == '" + far + "'; }\n!!/script\n");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "far reached"); })) << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("far") == "reached"; }))
        << ReadFileText(Program().SettingsFile());
    ExpectCleanExit();
}

// An address with an anchor shows the page with the anchor's element at the
// top of the view; an anchor the page does not have, and a file that is not
// there, each bring their message.
TEST_F(InformationViewTest, OpenUrlJumpsToTheAnchorAndSaysWhatCouldNotBeShown)
{
    const Rgb part3{220, 160, 20};
    const Rgb filler{60, 120, 200};
    const auto page = Program().AddDocument(
        "pages/long.html",
        "<!DOCTYPE html><html><head><title>Long page</title></head><body style=\"margin:0\">"
        "<div style=\"height:3000px;background:rgb(60,120,200)\"></div>"
        "<a name=\"part3\"></a><h2 style=\"margin:0;height:300px;background:rgb(220,160,20)\">Part 3</h2>"
        "<div style=\"height:3000px;background:rgb(60,120,200)\"></div></body></html>\n");
    const auto missing = Program().WorkDir() / "pages" / "missing.html";
    const auto script = Program().AddTool(
        "Check/anchors.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  var urls = ['" + page.string() + "#part3', '" + page.string() + "#nope', '" + missing.string() + "'];\n"
        "  if (runs <= urls.length) Application.openUrl(urls[runs - 1]);\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // Down the middle column the part's heading comes before any of the
    // filler that stands above it in the page.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto shot = Screenshot(main, Program().Root() / "shots" / "part3.png");
            if (!shot) return false;
            for (int y = 0; y < shot->Height(); ++y) {
                const Rgb at = shot->At(shot->Width() / 2, y);
                if (at == filler) return false;
                if (at == part3) return true;
            }
            return false;
        },
        kFirstPageLimit));
    KeepShot("part3", "information-view-anchor");

    // Each message box is answered before the next address is asked for.
    for (const char* shot : {"no-such-anchor", "no-such-file"}) {
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+shift+F6"));
        XWindow box = 0;
        ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(900)) != 0; })) << shot;
        Program().SettledShot(box, shot);
        ASSERT_TRUE(FocusWindow(box));
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(900) == 0; }));
    }
    EXPECT_TRUE(SettingsHold("runs=3")) << ReadFileText(Program().SettingsFile());
    ExpectCleanExit();
}

// Edit/Find... opens the program's find dialog over a page: a search
// selects the word in the page, and Edit/Copy puts it on the clipboard.
TEST_F(InformationViewTest, FindSelectsAWordInThePageAndCopyTakesIt)
{
    const auto page = Program().AddDocument(
        "pages/words.html", ColourPage("Words page", "rgb(250,240,200)",
                                       "<p style=\"font-size:30px\">alpha beta gamma delta</p>"));
    const auto script = Program().AddTool(
        "Check/words.script",
        "!!script\nfunction DoCommand(id, p) { Application.openUrl('" + page.string() + "'); }\n!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{250, 240, 200}, "words") > 5000; }, kFirstPageLimit));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Words page"); })) << WindowTitle(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_NE(DialogByKey("ctrl+f", "^Find$"), 0u) << "Edit/Find did not open the find dialog";
    ASSERT_TRUE(TypeText("gamma"));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(main, "found-in-page");
    KeepShot("found-in-page", "information-view-find");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find$"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "gamma"; })) << "copied: [" << copied << "]";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Help/Getting Started shows the shipped page in an information view; its
// link shows the second page, Alt+Left and Alt+Right go back and forward, a
// right click opens the view's own menu (its Copy, Back and Forward picked by
// their keys), and File/Print prints the page through the print dialog.
TEST_F(InformationViewTest, HelpGettingStartedShowsTheShippedPageAndItsRoads)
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
    // Each page's header band, in its own colour.
    const Rgb first{30, 90, 140}, second{46, 125, 79};
    const auto shows = [&](Rgb colour, const char* shot) { return PixelsOf(main, colour, shot) > 3000; };
    EXPECT_TRUE(WaitUntil([&] { return shows(first, "getting-started"); }, kFirstPageLimit));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Getting Started"); })) << WindowTitle(main);
    Program().SettledShot(main, "getting-started-page");
    KeepShot("getting-started-page", "getting-started");

    // The page's only link, reached by Tab from a click into the page.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Click(main, info->width / 2, info->height / 2));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return shows(second, "second-page"); }));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Windows and Commands"); })) << WindowTitle(main);

    // Back and forward by their keys, with the page holding the keyboard.
    struct Move {
        const char* keys;
        Rgb shown;
        const char* shot;
    };
    for (const Move& move : {Move{"alt+Left", first, "back-by-key"}, Move{"alt+Right", second, "forward-by-key"}}) {
        ASSERT_TRUE(Key(move.keys));
        EXPECT_TRUE(WaitUntil([&] { return shows(move.shown, move.shot); })) << move.keys;
    }

    // The view's menu on a right click: Copy takes the page's selection,
    // Back and Forward move as the keys did.
    // (Away from the pointer's place: a move to where it is never ends.)
    int clicks = 0;
    const auto rightClick = [&](const char* shot) {
        if (!Click(main, info->width / 3 + 20 * (++clicks % 2), info->height / 2, 3)) return false;
        const auto popup = OpenedPopup(main);
        if (popup && shot) {
            Program().SettledShot(popup->id, shot);
            KeepShot(shot, shot);
        }
        return popup.has_value();
    };
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(rightClick("information-view-menu")) << "the right click opened no menu";
    ASSERT_TRUE(Key("c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()).find("Scripts in the Tools folder") != std::string::npos; }))
        << "copied: [" << copied << "]";
    for (const Move& move : {Move{"b", first, "back-by-menu"}, Move{"f", second, "forward-by-menu"}}) {
        ASSERT_TRUE(rightClick(nullptr)) << move.keys;
        ASSERT_TRUE(Key(move.keys));
        EXPECT_TRUE(WaitUntil([&] { return shows(move.shown, move.shot); })) << move.keys;
    }

    // File/Print: the print dialog, then the page in a PDF file in the
    // documents folder.
    ASSERT_NE(DialogByKey("ctrl+p", "^Print$"), 0u) << "no print dialog";
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Print$"));
    const auto pdf = Program().Root() / "home" / "Documents" / "Windows and Commands.pdf";
    std::string printed;
    EXPECT_TRUE(WaitUntil([&] {
        const CommandResult text = RunTool({"pdftotext", pdf.string(), "-"});
        printed = text.Ok() ? text.out : "";
        return printed.find("Scripts in the Tools folder") != std::string::npos;
    })) << "printed: [" << printed << "]";

    ExpectCleanExit();
}

// The page processes the program started (its descendants of the engine's
// web-process kind).
int WebProcessesOf(pid_t program)
{
    std::map<pid_t, std::vector<pid_t>> children;
    std::map<pid_t, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFileText(entry.path() / "stat");
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        names[pid] = stat.substr(open + 1, close - open - 1);
        children[std::atoi(stat.c_str() + close + 4)].push_back(pid);
    }
    int n = 0;
    std::vector<pid_t> pending{program};
    while (!pending.empty()) {
        const pid_t at = pending.back();
        pending.pop_back();
        for (pid_t child : children[at]) {
            n += names[child].rfind("WebKitWebProces", 0) == 0;
            pending.push_back(child);
        }
    }
    return n;
}

// A page whose script throws writes the error in the scripts' own form, at
// the page's file and line. A page whose script never ends holds nothing
// up: the program's hot key works with the page focused, the menus open at
// once, another editor takes typing, and closing the page's window ends its
// page process.
TEST_F(InformationViewTest, APageThatThrowsOrNeverEndsItsScriptHoldsNothingUp)
{
    const auto throwing = Program().AddDocument(
        "pages/throws.html", "<!DOCTYPE html><html><head><title>Throws</title></head><body>\n<script>\n"
                             "throw new Error('the page fails here');\n</script></body></html>\n");
    const auto looping = Program().AddDocument(
        "pages/loops.html", "<!DOCTYPE html><html><head><title>Loops</title></head><body><script>"
                            "addEventListener('load', function () { setTimeout(function () { for (;;) {} }, 0); });"
                            "</script></body></html>\n");
    const auto notes = Program().AddDocument("notes.txt", "");
    const auto output = Program().WorkDir() / "output.txt";
    const auto script = Program().AddTool(
        "Check/faults.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var phase = Application.getConfiguration('Check', 'phase', '');\n"
        "  var next = function (p) { Application.setConfiguration('Check', 'phase', p); };\n"
        "  if (phase == '') {\n"
        "    openEditor('" + notes.string() + "', true);\n"
        "    Application.openUrl('" + throwing.string() + "');\n"
        "    next('thrown');\n"
        "  } else if (phase == 'thrown') {\n"
        "    var o = getOutput('Results', false).getEditor(), n = o.getLineCount();\n"
        "    var text = n ? o.copy(0, 0, n - 1, o.getLineLength(n - 1)) : '';\n"
        "    newFile('" + output.string() + "').writeText(text);\n"
        "    if (text.indexOf('the page fails here') < 0) return;\n"
        "    Application.openUrl('" + looping.string() + "');\n"
        "    next('looping');\n"
        "  } else if (phase == 'looping') {\n"
        "    next('hot key ran');\n"
        "  } else {\n"
        "    var e = Host.getActiveEditor();\n"
        "    Application.setConfiguration('Check', 'typed', e.copy(0, 0, 0, e.getLineLength(0)));\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Throws"); }, kFirstPageLimit)) << WindowTitle(main);
    // Asked until the error's line is in the output.
    EXPECT_TRUE(WaitUntil([&] {
        if (SettingsHold("phase=looping")) return true;
        Key("ctrl+shift+F6");
        return false;
    }));
    const std::string written = ReadFileText(output);
    EXPECT_NE(written.find("File \"" + throwing.string() + "\" Line 3: "), std::string::npos) << written;
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Loops"); })) << WindowTitle(main);
    int before = 0;
    ASSERT_TRUE(WaitUntil([&] { return (before = WebProcessesOf(Program().Pid())) > 0; }));

    // The program's hot key, typed with the page holding the keyboard: once
    // the engine finds the page not answering, the keys are the program's.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("phase=hot key ran"); }))
        << ReadFileText(Program().SettingsFile());

    // The menus: File opens at a click on its label, and its Close closes
    // the page's window.
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(Click(main, 46, 36));
    const auto menu = OpenedPopup(main);
    EXPECT_TRUE(menu) << "the File menu did not open";
    EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::seconds(1));
    if (menu) Program().Shot(menu->id, "file-menu-over-looping-page");
    ASSERT_TRUE(Key("c"));

    // Closed, its page process ends; the editor beneath takes the keys.
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "notes.txt"); })) << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] { return WebProcessesOf(Program().Pid()) < before; }))
        << before << " page processes before the page's window closed";
    ASSERT_TRUE(TypeText("still typed"));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("typed=still typed"); })) << ReadFileText(Program().SettingsFile());
    // Saved, so that the end of the session asks nothing.
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(notes) == "still typed"; })) << ReadFileText(notes);
    ExpectCleanExit();
}

// Odd input: a shortcut file without an address shows nothing and says so
// to no one, a broken page (unclosed tags, bytes that are no UTF-8) shows
// what it has, and a 50 MB page shows, the program answering throughout.
TEST_F(InformationViewTest, OddShortcutsBrokenAndHugePagesShowWhatTheyHave)
{
    const auto empty = Program().AddDocument("pages/empty.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
    const auto broken = Program().AddDocument(
        "pages/broken.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Broken page</title>"
                             "<body style=\"margin:0;background:rgb(90,30,150)\"><div><p>bad \xff\xfe bytes<b><i>"
                             "<table><tr><td>cell");
    std::string huge = "<!DOCTYPE html><html><head><title>Huge page</title></head>"
                       "<body style=\"margin:0;background:rgb(10,140,120)\">";
    const std::string line = "<p>A line of a very large page, written many times over to make fifty megabytes.</p>\n";
    huge.reserve(50 * 1024 * 1024 + line.size());
    while (huge.size() < 50u * 1024 * 1024) huge += line;
    const auto hugePage = Program().AddDocument("pages/huge.html", huge + "</body></html>\n");
    const auto script = Program().AddTool(
        "Check/odd.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var runs = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'runs', String(runs));\n"
        "  if (runs == 1) {\n"
        "    Application.setConfiguration('Check', 'empty', String(Application.openUrl('" + empty.string() + "')));\n"
        "    Application.openUrl('" + broken.string() + "');\n"
        "  } else if (runs == 2) {\n"
        "    Application.openUrl('" + hugePage.string() + "');\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{90, 30, 150}, "broken") > 5000; }, kFirstPageLimit));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Broken page"); })) << WindowTitle(main);
    EXPECT_EQ(MessageBoxOf(900), 0u) << "a message for the shortcut without an address";
    // The view is there to show pages: openUrl answers true, showing nothing.
    EXPECT_EQ(SettingValue("empty"), "true");

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(main, Rgb{10, 140, 120}, "huge") > 5000; }, Ms(45000)));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Huge page"); })) << WindowTitle(main);
    ExpectCleanExit();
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
