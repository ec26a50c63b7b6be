// HTML pages in the running program with the real checker and the real
// desktop opener: Tools/Validate (and Java/Compile) list tidy's findings as
// lines that lead to the page's lines, also for text not yet saved; Run
// Browser starts the browser program in the page's folder, through its two
// dialogs when Shift, Ctrl or View/Show Command Info ask for them, and
// without a stored browser through xdg-open; Configure keeps its six
// choices; and scripts show pages through the browser object. The browser at
// the end is a recording script, named by the settings, the test's own
// mimeapps.list and BROWSER.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// Bound to Ctrl+Shift+F6: writes what the Results tab shows into
// results.txt of the work folder, numbered by the press.
const char* kProbe = "!!script\n"
                     "function DoCommand(id, p) {\n"
                     "  var n = (getGlobal('Check.n') || 0) + 1;\n"
                     "  setGlobal('Check.n', n);\n"
                     "  var e = getOutput('Results', false).getEditor();\n"
                     "  var count = e.getLineCount();\n"
                     "  var text = count ? e.copy(0, 0, count - 1, e.getLineLength(count - 1)) : '';\n"
                     "  newFile(Application.getConfiguration('Check', 'out', '')).writeText(n + ':' + text);\n"
                     "}\n"
                     "!!/script\n";

// A page with one fault of each kind the checker knows: an unclosed <p> in a
// table cell, an unknown attribute, a missing </div>, a bad entity and a
// nesting error.
const char* kFaultyPage = "<!DOCTYPE html>\n"
                          "<html><head><title>faults</title></head><body>\n"
                          "<table><tr><td><p>cell</td></tr></table>\n"
                          "<span colour=\"red\">x</span>\n"
                          "<div><b>bold &nbsx; text</div>\n"
                          "<i><b>bad</i></b>\n"
                          "<div>open\n"
                          "</body></html>\n";

class HtmlPagesTest : public ProgramTest {
protected:
    XWindow main_ = 0;
    int looks_ = 0;

    fs::path Out() { return Program().WorkDir() / "results.txt"; }

    // A browser that records its working folder and arguments, one a line,
    // into <name>.txt beside it.
    fs::path Recorder(const std::string& name)
    {
        const fs::path script = Program().WorkDir() / (name + ".sh");
        WriteFileText(script, "#!/bin/sh\n"
                              "{ printf 'cwd=%s\\n' \"$(pwd -P)\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; "
                              "printf 'end\\n'; } >> \"$0.txt\"\n");
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    static std::string Recorded(const fs::path& recorder) { return ReadFileText(recorder.string() + ".txt"); }

    // The desktop's choice of browser for pages and web addresses, as the
    // test's own XDG folders and BROWSER give it.
    void DesktopBrowser(const fs::path& recorder)
    {
        WriteFileText(Program().Root() / "home/data/applications/recorder.desktop",
                      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
                          " %u\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
        WriteFileText(Program().Root() / "home/config/mimeapps.list",
                      "[Default Applications]\ntext/html=recorder.desktop\nx-scheme-handler/http=recorder.desktop\n"
                      "x-scheme-handler/https=recorder.desktop\n");
        Program().SetEnvironment("BROWSER", recorder.string());
    }

    // Starts with the page open, the probe on Ctrl+Shift+F6 and `settings`.
    void Start(const fs::path& page, const std::string& settings)
    {
        const auto probe = Program().AddTool("Check/probe.script", kProbe);
        WriteSettings(settings + "[Check]\nout=" + Out().string() + "\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(probe.string(), "Ctrl + Shift + F6", 6, 0x75));
        main_ = StartAndWaitForMainWindow({page.string()});
        ASSERT_NE(main_, 0u);
        SettleAfterStart(main_);
    }

    // What the Results tab shows.
    std::string Results()
    {
        ++looks_;
        FocusWindow(main_);
        Key("ctrl+shift+F6");
        const std::string prefix = std::to_string(looks_) + ":";
        std::string shown;
        WaitUntil([&] { return (shown = ReadFileText(Out())).rfind(prefix, 0) == 0; });
        return shown.rfind(prefix, 0) == 0 ? shown.substr(prefix.size()) : "";
    }
    // Waits until the Results tab holds `text`; what it showed last.
    std::string ResultsWith(const std::string& text, Ms limit = Ms(30000))
    {
        std::string shown;
        WaitUntil([&] { return (shown = Results()).find(text) != std::string::npos; }, limit);
        return shown;
    }

    // Chooses a menu item by its keys: the menu's letter, then the item's.
    void Choose(const std::string& menu, const std::string& item)
    {
        ASSERT_TRUE(FocusWindow(main_));
        ASSERT_TRUE(Key("alt+" + menu));
        ASSERT_TRUE(WaitUntil([&] { return OpenedPopup(main_).has_value(); })) << "menu " << menu;
        ASSERT_TRUE(Key(item));
    }
    // Tools/Run Browser... chosen with `held` down: walked to from the
    // menu's end (Macro, Configure, Run Browser) and taken with Enter, as a
    // letter typed with Ctrl is no letter.
    void ChooseRunBrowserHolding(const std::string& held)
    {
        ASSERT_TRUE(FocusWindow(main_));
        ASSERT_TRUE(Key("alt+t"));
        ASSERT_TRUE(WaitUntil([&] { return OpenedPopup(main_).has_value(); }));
        ASSERT_TRUE(Key("End"));
        ASSERT_TRUE(Key("Up"));
        ASSERT_TRUE(Key("Up"));
        ASSERT_TRUE(RunTool({"xdotool", "keydown", held, "key", "Return"}).Ok());
    }
    void Release(const std::string& held) { ASSERT_TRUE(RunTool({"xdotool", "keyup", held}).Ok()); }

    // The findings of the real checker on the text, as the program lists them.
    static std::vector<std::string> TidysLines(const fs::path& copy, const std::string& page)
    {
        const CommandResult run = RunTool({"sh", "-c", "tidy -q -e -utf8 \"$0\" 2>&1; true", copy.string()});
        std::vector<std::string> lines;
        std::istringstream in(run.out + run.err);
        std::string line;
        const std::regex finding(R"(^line (\d+) column (\d+) - (\w+): (.*)$)");
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_match(line, m, finding))
                lines.push_back("File \"" + page + "\" Line " + m[1].str() + ": " + m[3].str() + ": column " +
                                m[2].str() + " - " + m[4].str());
        return lines;
    }
    static std::vector<std::string> LinesOf(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("File \"", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(HtmlPagesTest, ValidateListsTheCheckersFindingsAtThePagesLines)
{
    const fs::path page = Program().AddDocument("site/faults.html", kFaultyPage);
    ASSERT_NO_FATAL_FAILURE(Start(page, ""));
    const std::vector<std::string> expected = TidysLines(page, page.string());
    ASSERT_GE(expected.size(), 5u) << "tidy is not installed (tools/install-deps installs it)";

    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    std::string shown = ResultsWith("Tidy found");
    EXPECT_NE(shown.find("Checking " + page.string()), std::string::npos) << shown;
    EXPECT_EQ(LinesOf(shown), expected) << shown;

    // Java/Compile on a page is the same check.
    ASSERT_NO_FATAL_FAILURE(Choose("j", "c"));
    ASSERT_TRUE(WaitUntil([&] { return Results().find("Tidy found") == std::string::npos; }, Ms(10000)));
    shown = ResultsWith("Tidy found");
    EXPECT_EQ(LinesOf(shown), expected) << shown;

    // A fault typed into line 3 and not saved is found at line 3; the file
    // on disk stays as it was.
    // (The check left the keyboard with the Results tab: a click gives it
    // back to the page.)
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Click(main_, 400, 200));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Home"));
    ASSERT_TRUE(TypeText("&zzz; "));
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    ASSERT_TRUE(WaitUntil([&] { return Results().find("Tidy found") == std::string::npos; }, Ms(10000)));
    shown = ResultsWith("Tidy found");
    EXPECT_NE(shown.find("File \"" + page.string() + "\" Line 3: Warning: column 1 - unescaped & or unknown entity \"&zzz\""),
              std::string::npos)
        << shown;
    EXPECT_EQ(ReadFileText(page), kFaultyPage);
    const fs::path temp = Program().DataDir() / "Temp";
    auto checkFilesLeft = [&] {
        int left = 0;
        if (fs::exists(temp))
            for (const auto& entry : fs::directory_iterator(temp))
                if (entry.path().filename().string().rfind("validate-", 0) == 0) ++left;
        return left;
    };
    ASSERT_TRUE(WaitUntil([&] { return checkFilesLeft() == 0; })) << "the check's files stay";

    // A double click on the last finding (the row above the summary) puts
    // the caret on its line: what is typed then lands there.
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    const auto shot = Program().SettledShot(main_, "results");
    ASSERT_TRUE(shot);
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    ASSERT_GE(rows.size(), 2u) << shown;
    std::smatch m;
    const std::vector<std::string> now = LinesOf(shown);
    ASSERT_FALSE(now.empty());
    ASSERT_TRUE(std::regex_search(now.back(), m, std::regex(R"(Line (\d+):)")));
    const int line = std::stoi(m[1].str());
    ASSERT_TRUE(MovePointer(main_, 40, rows[rows.size() - 2]));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(Key("Home"));
    ASSERT_TRUE(TypeText("HERE "));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(page, "HERE "));
    std::istringstream saved(ReadFileText(page));
    std::string text;
    for (int i = 1; i <= line; ++i) std::getline(saved, text);
    EXPECT_EQ(text.rfind("HERE ", 0), 0u) << ReadFileText(page);

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(HtmlPagesTest, ValidateSaysWhenTheCheckerIsMissing)
{
    const fs::path page = Program().AddDocument("site/p.html", "<!DOCTYPE html>\n<p>x\n");
    // A PATH with every program of the system's but tidy.
    const fs::path bin = Program().WorkDir() / "bin";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator("/usr/bin"))
        if (entry.path().filename() != "tidy") fs::create_symlink(entry.path(), bin / entry.path().filename());
    Program().SetEnvironment("PATH", bin.string());
    ASSERT_NO_FATAL_FAILURE(Start(page, ""));
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    const std::string shown = ResultsWith("is not installed", Ms(15000));
    EXPECT_NE(shown.find("Error: The HTML checker \"tidy\" is not installed"), std::string::npos) << shown;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(HtmlPagesTest, RunBrowserStartsTheBrowserInThePagesFolderThroughItsDialogs)
{
    const fs::path page = Program().AddDocument("my site/index.html", "<!DOCTYPE html>\n<p>x</p>\n");
    const fs::path first = Recorder("first");
    const fs::path second = Recorder("second");
    ASSERT_NO_FATAL_FAILURE(Start(page, "[ApplicationDirectories]\nHTMLBrowser=" + first.string() + "\n"));
    const std::string ownFolder = fs::read_symlink("/proc/" + std::to_string(Program().Pid()) + "/cwd").string();
    const std::string pageFolder = fs::canonical(page.parent_path()).string();

    ASSERT_NO_FATAL_FAILURE(Choose("t", "b"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(first).find("end") != std::string::npos; })) << Results();
    EXPECT_EQ(Recorded(first), "cwd=" + pageFolder + "\narg=" + page.string() + "\nend\n");
    EXPECT_NE(ResultsWith("Starting browser").find("Starting browser"), std::string::npos);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Program().Pid()) + "/cwd").string(), ownFolder);

    // Shift: the Run Browser dialog with both paths; a browser path changed
    // there is the one started, and kept.
    ASSERT_NO_FATAL_FAILURE(ChooseRunBrowserHolding("shift"));
    XWindow dialog = WaitForWindowByTitle("^Run Browser$");
    ASSERT_NO_FATAL_FAILURE(Release("shift"));
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "run_browser");
    KeepShot("run_browser", "program_run_browser_dialog");
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("shift+Home"));
    ASSERT_TRUE(TypeText(second.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(second).find("end") != std::string::npos; })) << Results();
    EXPECT_EQ(Recorded(second), "cwd=" + pageFolder + "\narg=" + page.string() + "\nend\n");

    // Ctrl: the command line, its parameters selected; Stop starts nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseRunBrowserHolding("ctrl"));
    dialog = WaitForWindowByTitle("^Final Command Line Parameters$");
    ASSERT_NO_FATAL_FAILURE(Release("ctrl"));
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "command_line");
    KeepShot("command_line", "program_run_browser_command_line");
    ASSERT_TRUE(Key("ctrl+c"));
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboard() == "second.sh \"" + page.string() + "\""; })) << ReadClipboard();
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Final Command Line Parameters$"));

    // View/Show Command Info: both dialogs, one after the other. A page
    // path edited to a missing file is said, and nothing starts.
    ASSERT_NO_FATAL_FAILURE(Choose("v", "i"));
    ASSERT_NO_FATAL_FAILURE(Choose("t", "b"));
    dialog = WaitForWindowByTitle("^Run Browser$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(Key("Return"));
    ASSERT_NE(WaitForWindowByTitle("^Final Command Line Parameters$"), 0u);
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(second).find("end\ncwd=") != std::string::npos; }));
    ASSERT_NO_FATAL_FAILURE(Choose("t", "b"));
    ASSERT_NE(WaitForWindowByTitle("^Run Browser$"), 0u);
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeText(".missing"));
    ASSERT_TRUE(Key("Return"));
    const std::string shown = ResultsWith("file does not exist");
    EXPECT_NE(shown.find("Error: \"" + page.string() + ".missing\" file does not exist"), std::string::npos) << shown;
    EXPECT_TRUE(FindWindowsByTitle("^Final Command Line Parameters$").empty());

    ExitThroughFileMenu();
    EXPECT_EQ(SettingValue("HTMLBrowser"), second.string());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(HtmlPagesTest, WithoutAStoredBrowserThePageOpensInTheDesktopsBrowser)
{
    const fs::path page = Program().AddDocument("site/index.html", "<!DOCTYPE html>\n<html><body>x</body></html>\n");
    const fs::path recorder = Recorder("desktop");
    DesktopBrowser(recorder);
    ASSERT_NO_FATAL_FAILURE(Start(page, ""));
    ASSERT_NO_FATAL_FAILURE(Choose("t", "b"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(recorder).find("end") != std::string::npos; })) << Results();
    EXPECT_NE(Recorded(recorder).find("arg=" + page.string() + "\n"), std::string::npos) << Recorded(recorder);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(HtmlPagesTest, ConfigureKeepsTheSixChoicesOnOkOnly)
{
    const fs::path page = Program().AddDocument("site/p.html", "<!DOCTYPE html>\n<p>x</p>\n");
    const std::vector<std::string> keys = {"FunctionCalls",           "ObjectModel",          "ExplicitVariableCreation",
                                           "ImplicitVariableCreation", "VariableRedefinition", "PropertyCreation"};
    auto values = [&] {
        std::string all;
        for (const auto& key : keys) all += SettingValue(key);
        return all;
    };
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ASSERT_NO_FATAL_FAILURE(Start(page, ""));
        ASSERT_NO_FATAL_FAILURE(Choose("t", "g"));
        const XWindow dialog = WaitForWindowByTitle("^Configure$");
        ASSERT_NE(dialog, 0u);
        if (!ok) {
            Program().SettledShot(dialog, "configure");
            KeepShot("configure", "program_html_configure");
        }
        // Function calls off, explicit variable creation on.
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(Key("Tab"));
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(Key(ok ? "Return" : "Escape"));
        ASSERT_TRUE(WaitForNoWindowByTitle("^Configure$"));
        ExitThroughFileMenu();
        // Without the section at the first start, the defaults stand.
        EXPECT_EQ(values(), ok ? "001111" : "100111");
    }
}

TEST_F(HtmlPagesTest, ScriptsShowPagesThroughTheBrowserObject)
{
    const fs::path page = Program().AddDocument("my site/shown.html", "<!DOCTYPE html>\n<html><body>x</body></html>\n");
    const fs::path recorder = Recorder("desktop");
    DesktopBrowser(recorder);
    const auto script = Program().AddTool(
        "Check/browser.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var r = [];\n"
        "  var b = Host.createObject('InternetExplorer');\n"
        "  r.push(b ? 'wrapper' : 'none');\n"
        "  var app = b.webBrowserApp;\n"
        "  app.Visible = true;\n"
        "  app.Navigate('http://example.test/a');\n"
        "  r.push(b.webBrowserApp.LocationURL == 'http://example.test/a' ? 'same' : 'other');\n"
        "  b.webBrowserApp.Navigate2('" + page.string() + "');\n"
        "  r.push(app.LocationURL);\n"
        "  try { b.webBrowserApp = null; r.push('assigned'); } catch (e) { r.push('refused'); }\n"
        "  try { app.Navigate('" + page.string() + ".missing'); } catch (e) { r.push(e.message); }\n"
        "  app.Quit();\n"
        "  r.push(typeof b.webBrowserApp);\n"
        "  for (var i = 0; i < 20; i++) { var w = Host.createObject('internetexplorer'); w = null; }\n"
        "  CollectGarbage();\n"
        "  r.push(Host.createObject('Netscape') ? 'netscape' : 'no netscape');\n"
        "  Application.setConfiguration('Check', 'browser', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("browser").empty(); }, Ms(30000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("browser"), "wrapper|same|" + page.string() + "|refused|Cannot show \"" + page.string() +
                                           ".missing\": the file does not exist|undefined|no netscape");
    ASSERT_TRUE(WaitUntil([&] { return Recorded(recorder).find("arg=" + page.string()) != std::string::npos; }))
        << Recorded(recorder);
    EXPECT_NE(Recorded(recorder).find("arg=http://example.test/a\n"), std::string::npos) << Recorded(recorder);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Host.openBrowser shows a page in the program's own browser view and hands
// the script that view's browser control in a wrapper: the script reads the
// page the view shows through it, cannot assign it, and a call without its
// arguments is a script error. Closing the view ends the browser: the
// wrapper answers empty and the control's object refuses. The program
// exits cleanly after twenty wrappers came and went.
TEST_F(HtmlPagesTest, ScriptsShowPagesInTheProgramsBrowserView)
{
    const fs::path page = Program().AddDocument(
        "my site/viewed.html", "<!DOCTYPE html>\n<html><head><title>Viewed by script</title></head><body>"
                               "<h1 style=\"color:#c00000\">Viewed by script</h1></body></html>\n");
    // First press: show the page; second press: the page's view again, by
    // its file address; twenty more wrappers come and go, then the view is
    // closed (File/Close).
    const auto script = Program().AddTool(
        "Check/view.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var r = [];\n"
        "  var shown = getGlobal('Check.shown');\n"
        "  var b = Host.openBrowser((shown ? 'file://' : '') + '" + page.string() + "', false);\n"
        "  var app = b.webBrowserApp;\n"
        "  for (var i = 0; i < 300 && (app.Busy || app.LocationName != 'Viewed by script'); i++) Host.wait(50);\n"
        "  r.push(app.LocationName);\n"
        "  if (!shown) {\n"
        "    setGlobal('Check.shown', true);\n"
        "    r.push(b ? 'wrapper' : 'none', b.webBrowserApp.LocationURL);\n"
        "    try { b.webBrowserApp = null; r.push('assigned'); } catch (e) { r.push('refused'); }\n"
        "    try { Host.openBrowser(); r.push('called'); } catch (e) { r.push('no url'); }\n"
        "    Application.setConfiguration('Check', 'view', r.join('|'));\n"
        "    return;\n"
        "  }\n"
        "  for (var i = 0; i < 20; i++) { var w = Host.openBrowser('" + page.string() + "', false); w = null; }\n"
        "  CollectGarbage();\n"
        "  Application.sendCommand(0, 57602);\n"
        "  for (var i = 0; i < 100 && typeof b.webBrowserApp != 'undefined'; i++) Host.wait(50);\n"
        "  r.push(typeof b.webBrowserApp);\n"
        "  try { app.LocationURL; r.push('answered'); } catch (e) { r.push(e.message); }\n"
        "  Application.setConfiguration('Check', 'closed', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("view").empty(); }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("view"), "Viewed by script|wrapper|file://" + Program().WorkDir().string() +
                                        "/my%20site/viewed.html|refused|no url");
    // The heading's red shows in the program's window.
    const auto shot = Program().SettledShot(main, "open_browser");
    ASSERT_TRUE(shot.has_value());
    int red = 0;
    for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width(); ++x) {
            const Rgb c = shot->At(x, y);
            red += c.r > 160 && c.g < 60 && c.b < 60;
        }
    EXPECT_GT(red, 50) << "the page's heading is not in the window";
    KeepShot("open_browser", "program_open_browser_view");

    // Closing the view ends the browser: the wrapper answers empty and the
    // control's object refuses.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("closed").empty(); }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("closed"), "Viewed by script|undefined|The browser window has been closed");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A script reaches the shown page's document through the browser: its
// ready state, title, an element and its place, the page's own function
// through `Script`; a change it makes to the page shows in the window.
TEST_F(HtmlPagesTest, ScriptsReachTheShownPagesDocument)
{
    const fs::path page = Program().AddDocument(
        "pages/dom.html",
        "<!DOCTYPE html>\n<html><head><title>Dom page</title><script>function add(a, b) { return a + b; }</script>"
        "</head><body style=\"margin:0\"><div id=\"box\" style=\"position:absolute;left:20px;top:30px;"
        "width:400px;height:300px;background:rgb(20,120,200)\"></div></body></html>\n");
    const auto script = Program().AddTool(
        "Check/dom.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var app = Host.openBrowser('" + page.string() + "', false).webBrowserApp;\n"
        "  for (var i = 0; i < 300 && app.ReadyState != 4; i++) Host.wait(50);\n"
        "  var doc = app.Document, box = doc.getElementById('box');\n"
        "  var r = [app.ReadyState, doc.title, box.tagName, box.offsetLeft, box.offsetTop, doc.Script.add(2, 40)];\n"
        "  try { doc.Script.nothingHere(); r.push('called'); } catch (e) { r.push('no function'); }\n"
        "  box.setAttribute('style', box.getAttribute('style').replace('rgb(20,120,200)', 'rgb(200,60,20)'));\n"
        "  Application.setConfiguration('Check', 'dom', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("dom").empty(); }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("dom"), "4|Dom page|DIV|20|30|42|no function");
    // The box the script coloured, in the page's window.
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "dom-changed");
        int changed = 0;
        for (int y = 0; shot && y < shot->Height(); y += 2)
            for (int x = 0; x < shot->Width(); x += 2) changed += shot->At(x, y) == Rgb{200, 60, 20};
        return changed > 5000;
    }));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A script reaches the older document members of the shown page: the "a"
// elements by name and their place, the selection's type, and a text range
// that finds a whole word, comes back to its bookmark, selects the word and
// scrolls it into view. Edit/Copy is offered for the selection only (its
// menu item's text is drawn dark then) and copies the word.
TEST_F(HtmlPagesTest, ScriptsFindTextInTheShownPageAndEditCopyTakesIt)
{
    const Rgb band{240, 200, 40};
    const fs::path page = Program().AddDocument(
        "pages/ranges.html",
        "<!DOCTYPE html>\n<html><head><title>Ranges page</title></head><body style=\"margin:0\">"
        "<p>needles are not a whole word</p><a href=\"#lower\">down</a>"
        "<div style=\"height:3000px;background:rgb(60,120,200)\"></div><a name=\"lower\"></a>"
        "<p style=\"margin:0;font-size:40px;height:300px;background:rgb(240,200,40)\">a needle here</p>"
        "<div style=\"height:3000px;background:rgb(60,120,200)\"></div></body></html>\n");
    // First press: the page shown, nothing selected; second press: the
    // word found and selected.
    const auto script = Program().AddTool(
        "Check/ranges.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var shown = getGlobal('Check.shown');\n"
        "  var app = Host.openBrowser((shown ? 'file://' : '') + '" + page.string() + "', false).webBrowserApp;\n"
        "  for (var i = 0; i < 300 && (app.Busy || app.ReadyState != 4); i++) Host.wait(50);\n"
        "  var doc = app.Document;\n"
        "  if (!shown) {\n"
        "    setGlobal('Check.shown', true);\n"
        "    Application.setConfiguration('Check', 'shown', doc.selection.type);\n"
        "    return;\n"
        "  }\n"
        "  var anchors = doc.all.tags('a');\n"
        "  var r = [anchors.length, anchors.item('lower', 0).offsetTop > 3000, doc.selection.type];\n"
        "  var range = doc.body.createTextRange();\n"
        "  r.push(range.findText('needle', 10000000, 2), range.text);\n"
        "  var mark = range.getBookmark(), again = doc.body.createTextRange();\n"
        "  r.push(again.moveToBookmark(mark), again.text);\n"
        "  again.select();\n"
        "  again.scrollIntoView(true);\n"
        "  r.push(doc.selection.type);\n"
        "  Application.setConfiguration('Check', 'ranges', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    // The dark pixels of the Edit menu opened by its key: its enabled items' texts.
    const auto editMenuDarkPixels = [&](const char* shot) {
        if (!FocusWindow(main) || !Key("alt+e")) return -1;
        const auto popup = OpenedPopup(main);
        if (!popup) return -1;
        const auto image = Program().SettledShot(popup->id, shot);
        int n = 0;
        for (int y = 0; image && y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x) {
                const Rgb c = image->At(x, y);
                n += c.r < 60 && c.g < 60 && c.b < 60;
            }
        return n;
    };
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("shown").empty(); }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("shown"), "None");
    const int withoutSelection = editMenuDarkPixels("edit-menu-without-selection");
    ASSERT_GT(withoutSelection, 0);
    ASSERT_TRUE(Key("Escape"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("ranges").empty(); }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("ranges"), "2|true|None|true|needle|true|needle|Text");
    // The word's band stands in the window: the page was scrolled to it.
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "range-shown");
        int n = 0;
        for (int y = 0; shot && y < shot->Height(); y += 2)
            for (int x = 0; x < shot->Width(); x += 2) n += shot->At(x, y) == band;
        return n > 5000;
    }));
    KeepShot("range-shown", "text-range-selected");
    const int withSelection = editMenuDarkPixels("edit-menu-with-selection");
    EXPECT_GT(withSelection, withoutSelection) << "Copy was not offered for the selection";
    KeepShot("edit-menu-with-selection", "edit-menu-with-page-selection");
    ASSERT_TRUE(Key("c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "needle"; })) << "copied: [" << copied << "]";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A check held up by a slow checker: pressed again it says the page is still
// being checked; Tools/Stop ends it, lists nothing as sound and lets the next
// check run. Then pages that are hard to read: 5 MB on one line, and NUL
// bytes and invalid UTF-8 in a page whose name holds a blank and a quote.
// Each gets one clear report, the file on disk untouched.
TEST_F(HtmlPagesTest, ValidateStaysClearForInterruptedChecksAndOddPages)
{
    const fs::path page = Program().AddDocument("site/faults.html", kFaultyPage);
    // The checker on the PATH is tidy itself, unless the test holds it up.
    const fs::path bin = Program().WorkDir() / "bin";
    const fs::path hold = Program().WorkDir() / "hold";
    const fs::path held = Program().WorkDir() / "held";
    WriteFileText(bin / "tidy", "#!/bin/sh\n"
                                "if [ -e '" + hold.string() + "' ]; then echo $$ > '" + held.string() +
                                    "'; exec tail -f /dev/null; fi\n"
                                    "exec /usr/bin/tidy \"$@\"\n");
    fs::permissions(bin / "tidy", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    Program().SetEnvironment("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    WriteFileText(hold, "");
    // 5 MB on one line with three faults in it.
    std::string line = "<!DOCTYPE html><html><head><title>long</title></head><body>";
    const std::string cell = "<p>text of the page <b>bold</b> and <i>italic</i></p>";
    while (line.size() < (std::size_t(5) << 20)) {
        line += cell;
        if (line.size() % 1700000 < cell.size()) line += "<span colour=\"red\">x</span>";
    }
    line += "</body></html>\n";
    const fs::path oneLine = Program().AddDocument("site/one line.html", line);
    // NUL bytes and bytes that are no UTF-8, in a page named with a blank
    // and quotes.
    const std::string odd = std::string("<!DOCTYPE html>\n<html><head><title>odd</title></head><body>\n<p>a") +
                            std::string(1, '\0') + "b</p>\n<p>\xff\xfe\xc3 bad</p>\n</body></html>\n";
    const fs::path oddPage = Program().AddDocument("site/odd 'quoted' page.html", odd);
    ASSERT_NO_FATAL_FAILURE(Start(page, ""));
    const std::vector<std::string> expected = TidysLines(page, page.string());
    ASSERT_GE(expected.size(), 5u) << "tidy is not installed (tools/install-deps installs it)";

    // Validate, and again while the first check runs.
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(held).empty(); })) << Results();
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    std::string shown = ResultsWith("still being checked");
    EXPECT_NE(shown.find("Checking " + page.string()), std::string::npos) << shown;

    // Tools/Stop: the held checker ends, and no verdict on the page is given.
    const std::string checker = "/proc/" + ReadFileText(held).substr(0, ReadFileText(held).find('\n'));
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(OpenedPopup(main_)) << "the Stop list did not open";
    ASSERT_TRUE(Key("Return"));
    shown = ResultsWith("The check was stopped");
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(checker); })) << "the checker still runs";
    EXPECT_NE(shown.find("Process terminated"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("No warnings or errors were found."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Tidy found"), std::string::npos) << shown;

    // The next check runs to its end.
    fs::remove(hold);
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    shown = ResultsWith("Tidy found");
    EXPECT_EQ(LinesOf(shown), expected) << shown;
    EXPECT_EQ(shown.find("still being checked"), std::string::npos) << shown;

    // The page of 5 MB on one line.
    const std::vector<std::string> longExpected = TidysLines(oneLine, oneLine.string());
    ASSERT_FALSE(longExpected.empty());
    ASSERT_TRUE(OpenThroughDialog(Program(), main_, oneLine));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "one line.html"); }, Ms(180000))) << WindowTitle(main_);
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    ASSERT_TRUE(WaitUntil([&] { return Results().find("Checking " + oneLine.string()) != std::string::npos; },
                          Ms(60000)));
    shown = ResultsWith("Tidy found", Ms(120000));
    EXPECT_EQ(LinesOf(shown), longExpected) << shown.substr(0, 2000);
    EXPECT_EQ(ReadFileText(oneLine), line);

    // The page with NUL bytes and bytes that are no UTF-8.
    ASSERT_TRUE(OpenThroughDialog(Program(), main_, oddPage));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "quoted"); })) << WindowTitle(main_);
    ASSERT_NO_FATAL_FAILURE(Choose("t", "v"));
    ASSERT_TRUE(WaitUntil([&] {
        shown = Results();
        return shown.find("Checking " + oddPage.string()) != std::string::npos &&
               (shown.find("Tidy found") != std::string::npos ||
                shown.find("No warnings or errors were found.") != std::string::npos);
    }, Ms(30000))) << shown;
    EXPECT_EQ(ReadFileText(oddPage), odd);

    // A page the editor could not take byte for byte may be offered for
    // saving at exit: declined, every page stays as it was.
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(700)) != 0 || !Program().Running(); }, Ms(60000)));
    if (box) {
        Program().SettledShot(box, "save-at-exit");
        ASSERT_TRUE(Key("n"));
    }
    const auto code = Program().WaitForExit(Ms(120000));
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(ReadFileText(page), kFaultyPage);
    EXPECT_EQ(ReadFileText(oneLine), line);
    EXPECT_EQ(ReadFileText(oddPage), odd);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A browser path that names a folder, or a file that is no program: Run
// Browser says it cannot start it, and why.
TEST_F(HtmlPagesTest, ABrowserThatCannotStartIsSaid)
{
    const fs::path page = Program().AddDocument("site/index.html", "<!DOCTYPE html>\n<p>x</p>\n");
    const fs::path folder = Program().WorkDir() / "browsers";
    fs::create_directories(folder);
    const fs::path plain = Program().WorkDir() / "plain.txt";
    WriteFileText(plain, "not a program\n");
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_NO_FATAL_FAILURE(Start(page, "[ApplicationDirectories]\nHTMLBrowser=" + folder.string() + "\n"));

    ASSERT_NO_FATAL_FAILURE(Choose("t", "b"));
    std::string shown = ResultsWith("Cannot start");
    EXPECT_NE(shown.find("Starting browser"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error: Cannot start \"" + folder.string() + "\": "), std::string::npos) << shown;

    // The plain file, chosen in the Run Browser dialog.
    ASSERT_NO_FATAL_FAILURE(ChooseRunBrowserHolding("shift"));
    const XWindow dialog = WaitForWindowByTitle("^Run Browser$");
    ASSERT_NO_FATAL_FAILURE(Release("shift"));
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("shift+Home"));
    ASSERT_TRUE(TypeText(plain.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Run Browser$"));
    shown = ResultsWith("Cannot start \"" + plain.string());
    EXPECT_NE(shown.find("Error: Cannot start \"" + plain.string() + "\": "), std::string::npos) << shown;
    EXPECT_EQ(ReadFileText(plain), "not a program\n");

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
