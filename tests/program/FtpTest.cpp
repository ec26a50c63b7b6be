// FTP from scripts in the running program, against a real ProFTPD the test
// starts on loopback: a hot key runs a script that works through every
// member of the FTP object and posts what it saw to a loopback HTTP server
// of the test; the object's event script posts every event it gets. Seen
// from outside: the server's files, the posted texts, the output panel.
#include "tests/program/FtpTest.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;


// Runs one script on one key press and compares the joined answers it posts. The script calls the
// object before opening it, after a refused log-on, while open and after closing, so the state a
// call runs in is part of what is checked. The script posts "other" last, so waiting for that text
// means the earlier posts have been sent too.
TEST_F(FtpTest, AScriptUsesEveryMemberOfTheFtpObject)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    const auto local = Program().AddDocument("up/page.html", "<p>hello</p>\n");
    const auto down = Program().WorkDir() / "down.html";
    const auto events = AddEventScript();
    // Paths and the port are pasted into the script's source between single quotes, so a path
    // holding a quote or a backslash would change or break the script. The `\\r\\n` further down
    // reaches the script as an escape, and the script's own string literal turns it into a real
    // line break inside the FTP command.
    const auto script = Program().AddTool(
        "Check/ftp.script",
        "!!script\n" + PostHelper() +
            "function DoCommand() {\n"
            "  var f = newInternetConnection('FTP', '" + events + "');\n"
            "  var c = [f.type, f.getDirectory(), f.setDirectory('/'), f.createDirectory('x'), f.getLength('*'),\n"
            "           f.findItems('*') === undefined, f.command('NOOP'), f.putFile('" + local.string() + "', 'a')];\n"
            "  put('closed', c.join('|'));\n"
            "  var r = [f.open('127.0.0.1', 'bob', 'wrong', " + Port() + ")];\n"
            "  r.push(f.open('127.0.0.1', 'bob', 'pw', " + Port() + "));\n"
            "  r.push(f.createDirectory('docs'), f.setDirectory('docs'), f.getDirectory());\n"
            "  r.push(f.putFile('" + local.string() + "', 'page.html', true, false));\n"
            "  r.push(f.rename('page.html', 'index.html'), f.getLength('*.html'));\n"
            "  var l = f.findItems('*.html'); r.push(l.count, l.item(0));\n"
            "  r.push(f.findItems('*.none').count);\n"
            "  r.push(f.command('NOOP'), f.command('BOGUS'));\n"
            "  var h = f.command('HELP'); r.push(h.substring(0, 17), h.length > 260);\n"
            "  r.push(f.command('NOOP\\r\\nDELE index.html'));\n"
            "  r.push(f.getFile('index.html', '" + down.string() + "'));\n"
            "  r.push(f.createDirectory('gone'), f.removeDirectory('gone'));\n"
            "  put('open', r.join('|'));\n"
            "  var g = newInternetConnection('ftp', '" + events + "');\n"
            "  put('second', [g.open('127.0.0.1', 'bob', 'pw', " + Port() + "), g.getDirectory(),\n"
            "      g.removeFile('/docs/nothing'), g.type].join('|'));\n"
            "  f.close(); put('closedAgain', [f.getDirectory(), f.setDirectory('/')].join('|'));\n"
            + PostOutput("Results", "results") +
            "  put('other', typeof newInternetConnection('gopher', ''));\n"
            "}\n"
            "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    // The script does not run at start; this key press is what sets it off.
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("other")) << Server().Logs();

    // On an object that was never opened the calls answer quietly instead of throwing: empty text
    // for `getDirectory` and `command`, false for the actions, 0 for `getLength`, and undefined
    // for `findItems`. The seventh and eighth fields are `command('NOOP')` and `putFile`, hence
    // the empty field before the final false.
    EXPECT_EQ(PostedOnce("closed"), "FTP||false|false|0|true||false");
    // `findItems` hands back full addresses, not bare names. The folder part comes from the
    // connection's current directory, /docs, and the port is spelled out because the test server
    // does not listen on the default one.
    const std::string url = "ftp://127.0.0.1:" + Port() + "/docs/index.html";
    // The fields follow the order of the pushes. The first false is the wrong password, and the
    // same object then opens with the right one. 13 is the length of "<p>hello</p>\n" (12
    // characters and the line feed). A command answers "Result" or "Error", the reply code and the
    // server's line. "Result 214 - 214-" is exactly the 17 characters cut from HELP, whose full
    // reply must exceed 260 so that a multi-line answer is seen to arrive whole. The false after
    // "Error 0 - " is `getFile`, which returns before its download is done.
    EXPECT_EQ(PostedOnce("open"), "false|true|true|true|/docs|true|true|13|1|" + url +
                                      "|0|Result 200 - 200 NOOP command successful|Error 500 - 500 BOGUS not "
                                      "understood|Result 214 - 214-|true|Error 0 - |false|true|true");
    // The second connection starts at "/" although the first stands in /docs, so the current
    // directory belongs to the object. It was created with 'ftp' in lower case, yet its type still
    // reads "FTP".
    EXPECT_EQ(PostedOnce("second"), "true|/|false|FTP");
    // After `close` the object answers as it did before it was opened: no directory, and false
    // from `setDirectory`.
    EXPECT_EQ(PostedOnce("closedAgain"), "|false");
    // An unknown protocol name gives undefined rather than an object or an exception; an exception
    // would have kept this post from being sent.
    EXPECT_EQ(PostedOnce("other"), "undefined");
    // The file exists under its second name with its bytes unchanged, which confirms the upload
    // and the rename from the server's side.
    EXPECT_EQ(ReadFileText(Server().Site() / "docs" / "index.html"), "<p>hello</p>\n");
    // A command with a line break was refused whole: the file is still there.
    EXPECT_FALSE(std::filesystem::exists(Server().Site() / "gone"));

    // The download with only two names ran in the background.
    ASSERT_TRUE(WaitForPosted("OnCompleteTask"));
    // The message for a download ends in a line feed, while the one for an upload, compared in the
    // next test, does not.
    EXPECT_EQ(PostedOnce("OnCompleteTask"), "index.html downloaded to " + down.string() + "\n");
    EXPECT_EQ(ReadFileText(down), "<p>hello</p>\n");
    // The refused log-on's line masks the password.
    const std::string output = PostedOnce("results");
    // The server's refusal quotes the password that was tried, so the program has to mask it
    // before the line reaches the output panel.
    EXPECT_NE(output.find("\"********\" is not a valid password"), std::string::npos) << output;
    // "wrong" is the password of the first `open`. The search covers the whole panel text, so any
    // other line containing that word would fail here as well.
    EXPECT_EQ(output.find("wrong"), std::string::npos) << output;
    // Keys go to the focused window, so the main window needs the focus before its menu can be
    // driven.
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    // Read after the program has exited, so that reports made while it shuts down are included.
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Starts two uploads in the background, one of a real file and one of a missing file, and follows
// them through the events. Both calls return false at once, so the return value says nothing about
// success; the result arrives as OnCompleteTask or OnError.
TEST_F(FtpTest, ABackgroundUploadReportsItsProgressAndCompletion)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    // 10485760 bytes, large enough for the transfer to pass through many progress steps.
    std::string bytes(10 << 20, '\0');
    // `i * 31` runs through all 256 byte values, line ends included, so a transfer that converted
    // text would be noticed. Adding `i >> 12` shifts the pattern by one for each 4096 bytes: byte
    // 0 is 0 and byte 4096 is 1. Neighbouring blocks therefore differ, and a lost, doubled or
    // swapped one shows in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + (i >> 12));
    const auto local = Program().AddDocument("big.bin", bytes);
    const auto events = AddEventScript();
    const auto script = Program().AddTool(
        "Check/up.script",
        "!!script\n" + PostHelper() +
            "function DoCommand() {\n"
            "  var f = newInternetConnection('ftp', '" + events + "');\n"
            "  var r = [f.open('127.0.0.1', 'bob', 'pw', " + Port() + ")];\n"
            "  r.push(f.putFile('" + local.string() + "', 'big.bin'));\n"
            "  r.push(f.putFile('" + local.string() + ".missing', 'none.bin'));\n"
            "  put('started', r.join('|'));\n"
            "}\n"
            "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("started"));
    // The true is `open`; the two false values are the background calls for the real and the
    // missing file.
    EXPECT_EQ(PostedOnce("started"), "true|false|false");
    ASSERT_TRUE(WaitForPosted("OnCompleteTask")) << Server().Logs();
    EXPECT_EQ(PostedOnce("OnCompleteTask"), local.string() + " uploaded to big.bin");
    EXPECT_EQ(ReadFileText(Server().Site() / "big.bin"), bytes);
    ASSERT_TRUE(WaitForPosted("OnError"));
    // `rfind` with position 0 can match only at the start, so this is a "starts with" check. The
    // system's wording after the error number is left open.
    EXPECT_EQ(PostedOnce("OnError").rfind("none.bin NOT uploaded - error 2: ", 0), 0u) << PostedOnce("OnError");

    // Progress: at most one report per percent, each ":done:total", rising.
    const auto progress = Posted("OnProgress");
    ASSERT_FALSE(progress.empty());
    // 0 to 100 percent inclusive makes 101 possible reports.
    EXPECT_LE(progress.size(), 101u);
    long long last = 0;
    for (const std::string& p : progress) {
        ASSERT_EQ(p.rfind(":", 0), 0u) << p;
        // For ":104857:10485760" the second colon is at 7, so `done` is the 6 characters from
        // position 1 and the total is everything from position 8. The two asserts on the format
        // come first because `stoll` throws on text that is not a number, which would hide the
        // offending report.
        const auto second = p.find(':', 1);
        ASSERT_NE(second, std::string::npos) << p;
        const long long done = std::stoll(p.substr(1, second - 1));
        EXPECT_EQ(p.substr(second + 1), std::to_string(bytes.size()));
        // Equal values are accepted; only a step backwards fails.
        EXPECT_GE(done, last);
        last = done;
    }
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Ends a running upload through the Tools menu and expects OnError instead of OnCompleteTask. The
// upload has to be slow enough to be caught in the middle, and it has to outlive the script object
// that started it.
TEST_F(FtpTest, ToolsStopEndsASlowBackgroundTransfer)
{
    // ProFTPD reads this rate in kilobytes per second. At 100, the 8 MiB file below needs about 82
    // seconds (8192 / 100), which leaves time to work the menu while the upload is still running.
    ASSERT_TRUE(Server().Start("TransferRate STOR 100\n")) << Server().Logs();
    const auto local = Program().AddDocument("slow.bin", std::string(8 << 20, 's'));
    const auto events = AddEventScript();
    // One hot key serves two purposes. The first press sets the global and starts the upload; a
    // later press finds the global set and just posts the output panel. Without the early return
    // the second press would start another upload.
    const auto script = Program().AddTool(
        "Check/slow.script",
        "!!script\n" + PostHelper() +
            "function DoCommand() {\n"
            "  if (getGlobal('Check.started')) {\n" + PostOutput("Results", "results") + "    return;\n  }\n"
            "  setGlobal('Check.started', 1);\n"
            "  var f = newInternetConnection('ftp', '" + events + "');\n"
            "  f.open('127.0.0.1', 'bob', 'pw', " + Port() + ");\n"
            "  f.putFile('" + local.string() + "', 'slow.bin');\n"
            "  f = null;\n" // the transfer goes on without the object
            "  put('started', 'yes');\n"
            "}\n"
            "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("started"));
    // "started" shows only that the script has finished. The file appearing on the server shows
    // that data is being stored, so there is a transfer to stop.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Server().Site() / "slow.bin"); }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(OpenedPopup(main)) << "the Stop list did not open during the transfer";
    // Under load the popup may still be unpainted: its keys wait for it.
    Program().SettledShot(main, "stoplist");
    // Accepts the entry the list has selected when it opens; no other transfer was started in this
    // test.
    ASSERT_TRUE(Key("Return"));
    // The 30 seconds allowed are well below the roughly 82 the upload needs by itself, so an
    // ending within this time comes from Stop and not from the transfer running out.
    ASSERT_TRUE(WaitForPosted("OnError", Ms(30000)));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("results"));
    // Posted by the second press, which comes after OnError so that the panel is read once the
    // transfer has ended.
    EXPECT_NE(PostedOnce("results").find("FTP transfer terminated"), std::string::npos) << PostedOnce("results");
    EXPECT_EQ(PostedOnce("OnError").rfind("slow.bin NOT uploaded - error ", 0), 0u) << PostedOnce("OnError");
    EXPECT_TRUE(Posted("OnCompleteTask").empty());
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}


// Follows a save from the editor to the server. A named directory "web" makes the local file
// @web/docs/index.html, which the program matches to the site of that name and sends to /docs/.
// The site record must be on disk before the program starts, and the directory must be named
// before the save.
TEST_F(FtpTest, SavingAFileOfASiteUploadsItWholeUnderItsNameAndKeepsItsMode)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    const auto remote = Server().Site() / "docs" / "index.html";
    WriteFileText(remote, "old\n");
    // An FTP server does not give a newly created file execute permission, so 0755 can still be
    // there afterwards only if the upload kept or restored the mode of the old file.
    std::filesystem::permissions(remote, std::filesystem::perms(0755));
    const auto file = Program().AddDocument("webroot/docs/index.html", "<p>new</p>\n");
    WriteFileText(Program().DataDir() / "Sites.bin", SitesFile(Server().Port(), false));
    // The first press finds @web unknown and names the directory; later presses find it known and
    // post the "FTP" tab. The test can thus poll the tab with the same key.
    const auto script = Program().AddTool(
        "Check/named.script", "!!script\n" + PostHelper() +
                                  "function DoCommand() {\n"
                                  "  if (Application.expandNamedDirectoryPath('@web') != '') {\n" +
                                  PostOutput("FTP", "shown") + "    return;\n"
                                  "  }\n"
                                  "  Application.addNamedDirectory('web', '" +
                                  (Program().WorkDir() / "webroot").string() +
                                  "');\n"
                                  "  put('named', 'ok');\n"
                                  "}\n!!/script\n");
    // Written by hand because this test starts the program with a file to open, which the helper
    // used by the tests above is not given.
    WriteFileText(Program().DataDir() / "Hotkeys.bin",
                  HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("index.html") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("named"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(file).rfind("x", 0) == 0; }));
    // Taken from the disk after the save, so the server's copy is compared with what the editor
    // really wrote, whatever line ends it uses.
    const std::string saved = ReadFileText(file);
    // Active mode (the site's default), under its full name, whole.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(remote) == saved; }, Ms(20000)))
        << ReadFileText(remote) << Server().Logs();
    EXPECT_EQ(std::filesystem::status(remote).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755));
    // The upload's lines are in the "FTP" tab, which a second press reads.
    std::string output;
    // The server's file can be complete before the closing line appears in the tab, so one reading
    // may come too early. Up to 20 presses are made, stopping at the first text that holds the
    // line.
    for (int press = 0; press < 20 && output.find("Uploading @web/docs/index.html completed") == std::string::npos;
         ++press) {
        // Earlier presses may already have posted "shown", so a new answer is recognised by the
        // count growing rather than by the name being there.
        const size_t before = Posted("shown").size();
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+shift+F6"));
        ASSERT_TRUE(WaitUntil([&] { return Posted("shown").size() > before; }, Ms(30000)));
        output = PostedOnce("shown");
    }
    EXPECT_NE(output.find("Uploading @web/docs/index.html completed"), std::string::npos) << output;
    EXPECT_NE(output.find("Opening FTP conection @web to upload @web/docs/index.html to directory /docs/"),
              std::string::npos)
        << output;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(Server().Site() / "docs"))
        left.push_back(e.path().filename().string());
    // The folder holds nothing but the target, so a file uploaded under a temporary or shortened
    // name would be noticed here.
    EXPECT_EQ(left, std::vector<std::string>{"index.html"});
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    // The sites are written back at exit, the password scrambled.
    const std::string sites = ReadFileText(Program().DataDir() / "Sites.bin");
    // Equal to the bytes the test wrote before the start: an upload by itself leaves the site's
    // record unchanged.
    EXPECT_EQ(sites, SitesFile(Server().Port(), false));
    // These four bytes are "pw" in UTF-16 with the low byte first. The length has to be given,
    // because a string built from the bare literal would end at the first zero and search for "p"
    // alone.
    EXPECT_EQ(sites.find(std::string("p\0w\0", 4)), std::string::npos);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

namespace {

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The Site Configurations dialog on the screen, placed in dialog units
// (367 across, 254 down) as the program lays it out.
class SiteDialog {
public:
    // Derives the scale from the window's size, so clicks land right whatever font the dialog is
    // laid out with. The width loses a 3 pixel border on either side, and what remains above the
    // 254 units is the title bar. A window of 740 by 540 gives a unit of 2 and a top of 540 - 3 -
    // 508 = 29, so the point (125, 17) lies at pixel (253, 63). For a window that was not found
    // the defaults stay, and callers test the object before using it.
    explicit SiteDialog(XWindow window) : window_(window)
    {
        if (const auto info = GetWindowInfo(window)) {
            unit_ = (info->width - 6) / 367.0;
            top_ = info->height - 3 - static_cast<int>(254 * unit_);
        }
    }
    explicit operator bool() const { return window_ != 0; }
    XWindow Window() const { return window_; }
    int X(double x) const { return 3 + static_cast<int>(x * unit_); }
    int Y(double y) const { return top_ + static_cast<int>(y * unit_); }
    bool ClickAt(double x, double y) const { return Click(window_, X(x), Y(y)); }
    // Replaces the text of the box whose top left corner is given.
    bool TypeInto(double x, double y, const std::string& text) const
    {
        // The offset moves the click from the corner into the box. The whole text is selected and
        // deleted first, so an empty `text` leaves the box empty. The first step that fails ends
        // the chain with false.
        return ClickAt(x + 20, y + 6) && Key("ctrl+Home ctrl+shift+End BackSpace") && (text.empty() || TypeText(text));
    }
    std::string TextOf(double x, double y) const { return CopyTextOfEditAt(window_, X(x + 20), Y(y + 6)); }
    // A button draws its label black when enabled and grey when not.
    bool Enabled(const Image& shot, double x, double y) const
    {
        // The area is the inside of a button 55 by 14 units, drawn in by 4 pixels on each side so
        // that a dark border is not taken for the label. With a unit of 2 that is 102 by 20
        // pixels. The shot must be of this dialog, as the coordinates are relative to its window.
        return shot.DarkPixels({X(x) + 4, Y(y) + 4, static_cast<int>(55 * unit_) - 8, static_cast<int>(14 * unit_) - 8}) >
               0;
    }

    // Where the boxes and buttons stand.
    static constexpr double kNameX = 125, kNameY = 17, kAddressX = 125, kAddressY = 45, kPortX = 311, kPortY = 45;
    static constexpr double kRemoteX = 125, kRemoteY = 73, kUserX = 125, kUserY = 157, kPasswordX = 245,
                            kPasswordY = 157;
    // Unlike the box positions these are points to click directly, with no offset added.
    static constexpr double kSavePasswordX = 130, kSavePasswordY = 183, kListX = 40, kListY = 22;
    // The buttons of the bottom row share `kBottomY`, so they need only an X here, while Test
    // stands elsewhere and has its own Y.
    static constexpr double kTestX = 305, kTestY = 176, kNewX = 7, kDeleteX = 66, kOpenX = 187, kCancelX = 246,
                            kBottomY = 233;

private:
    XWindow window_ = 0;
    double unit_ = 1;
    int top_ = 0;
};

} // namespace

// The dialog a script brings up with Dialog.openFTPSite(): the script gets
// the site chosen with Open Site, or nothing on Cancel.
class FtpSitesTest : public FtpTest {
protected:
    // The script blocks in the dialog, then waits while the tab shows more started tests than
    // finished ones, for 600 rounds at most. It posts "ftp" before "chosen", and `Close` relies on
    // that order: once "chosen" has arrived, the tab text belonging to the same visit is there to
    // read.
    XWindow StartWithDialogScript()
    {
        const auto script = Program().AddTool("Check/sites.script",
                                              "!!script\n" + PostHelper() +
                                                  "function tabText() {\n" + TabTextHelper("FTP") +
                                                  "}\n"
                                                  "function count(t, p) { return t.split(p).length - 1; }\n"
                                                  "function DoCommand() {\n"
                                                  "  var r = Dialog.openFTPSite();\n"
                                                  // A connection test the dialog started may still be
                                                  // writing: its tab is posted once every test ended.
                                                  "  for (var i = 0; i < 600; ++i) {\n"
                                                  "    var t = tabText();\n"
                                                  "    if (count(t, '//////Starting Connection Test') <= "
                                                  "count(t, 'Finished Connection Test')) break;\n"
                                                  "    Host.wait(50, true);\n"
                                                  "  }\n"
                                                  "  put('ftp', tabText());\n"
                                                  "  put('chosen', r === undefined ? '(nothing)' : r);\n"
                                                  "}\n!!/script\n");
        return StartWithScriptOnCtrlShiftF6(script);
    }
    // Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. If the dialog does not appear the result converts to false, which the caller has to
    // check.
    SiteDialog OpenDialog(XWindow main)
    {
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        return SiteDialog(WaitForWindowByTitle("^Site Configurations$"));
    }
    // Presses a bottom-row button that closes the dialog; the script's answer.
    std::string Close(const SiteDialog& dialog, double x, XWindow main)
    {
        // Counted before the click, because earlier visits have posted "chosen" too and the new
        // answer must not be confused with theirs.
        const size_t before = Posted("chosen").size();
        // 27 and 7 are half the 55 by 14 units of a button, so the click goes to its middle.
        EXPECT_TRUE(dialog.ClickAt(x + 27, SiteDialog::kBottomY + 7));
        EXPECT_TRUE(WaitForNoWindowByTitle("^Site Configurations$"));
        EXPECT_TRUE(WaitUntil([&] { return Posted("chosen").size() > before; }));
        EXPECT_TRUE(FocusWindow(main));
        return PostedOnce("chosen");
    }
    // The "FTP" tab's text from the last test on, as the script posted it
    // when the dialog closed (lines end in CR LF, as the tab writes them).
    std::string LastConnectionTest()
    {
        // Line ends are brought to one form in two steps: every CR is dropped, then one is put
        // before each LF. "a\r\nb\n" becomes "a\r\nb\r\n", so the expected texts match however the
        // post carried the line ends.
        std::string all;
        for (const char c : PostedOnce("ftp"))
            if (c != '\r') all += c;
        std::string text;
        for (const char c : all) {
            if (c == '\n') text += '\r';
            text += c;
        }
        // The tab keeps the lines of earlier tests, so the search goes from the end. If no test
        // was started the whole text is returned, which then shows up in the failure message.
        const size_t start = text.rfind("//////Starting Connection Test");
        return start == std::string::npos ? text : text.substr(start);
    }
    // Presses Test and waits until the test has logged on to the server, by
    // which time its first line is in the tab.
    void StartConnectionTest(const SiteDialog& dialog)
    {
        // The server's log is the signal, so this suits only sites whose log-on succeeds; a
        // refused one would use up the 30 seconds and fail.
        const auto logons = [&] { return Count(Server().Logs(), "FTP login successful"); };
        const size_t before = logons();
        EXPECT_TRUE(dialog.ClickAt(SiteDialog::kTestX + 27, SiteDialog::kTestY + 7));
        EXPECT_TRUE(WaitUntil([&] { return logons() > before; }, Ms(30000))) << Server().Logs();
    }
};

// Types a site into the empty dialog, tests its connection twice, and then checks the stored
// record and a second start of the program with the same data. The server and its docs folder must
// exist first, since the first test has to find the directory.
TEST_F(FtpSitesTest, ASiteTypedInIsTestedOpenedAndKeptAcrossARestart)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    std::filesystem::create_directories(Server().Site() / "docs");
    XWindow main = StartWithDialogScript();
    ASSERT_NE(main, 0u);
    SiteDialog dialog = OpenDialog(main);
    ASSERT_TRUE(dialog) << "the script did not bring up the dialog";
    auto shot = Program().SettledShot(dialog.Window(), "sites_empty");
    ASSERT_TRUE(shot);
    KeepShot("sites_empty", "program_ftp_sites_empty");
    using S = SiteDialog;
    // These four buttons are checked together: they stay grey until the site has been filled in
    // further than its name.
    const std::pair<double, double> gated[] = {
        {S::kOpenX, S::kBottomY}, {S::kTestX, S::kTestY}, {S::kNewX, S::kBottomY}, {S::kDeleteX, S::kBottomY}};
    for (const auto& [x, y] : gated) EXPECT_FALSE(dialog.Enabled(*shot, x, y)) << x << "," << y;
    // A name alone is not enough.
    ASSERT_TRUE(dialog.TypeInto(S::kNameX, S::kNameY, "web"));
    shot = Program().SettledShot(dialog.Window(), "sites_name_only");
    ASSERT_TRUE(shot);
    for (const auto& [x, y] : gated) EXPECT_FALSE(dialog.Enabled(*shot, x, y)) << x << "," << y;

    ASSERT_TRUE(dialog.TypeInto(S::kAddressX, S::kAddressY, "127.0.0.1"));
    ASSERT_TRUE(dialog.TypeInto(S::kPortX, S::kPortY, Port()));
    ASSERT_TRUE(dialog.TypeInto(S::kRemoteX, S::kRemoteY, "/docs"));
    ASSERT_TRUE(dialog.TypeInto(S::kUserX, S::kUserY, "bob"));
    ASSERT_TRUE(dialog.TypeInto(S::kPasswordX, S::kPasswordY, "pw"));
    shot = Program().SettledShot(dialog.Window(), "sites_typed");
    ASSERT_TRUE(shot);
    KeepShot("sites_typed", "program_ftp_sites_typed");
    for (const auto& [x, y] : gated) EXPECT_TRUE(dialog.Enabled(*shot, x, y)) << x << "," << y;

    // The "FTP" tab shows each test, for a folder that is there and one that
    // is not (one test a visit, so that their lines cannot mix).
    StartConnectionTest(dialog);
    // Open Site gives the script the site's name. Closing also makes the script post the tab,
    // which `LastConnectionTest` reads next.
    EXPECT_EQ(Close(dialog, S::kOpenX, main), "web");
    std::string test = LastConnectionTest();
    EXPECT_NE(test.find("//////Starting Connection Test to web\r\n"
                        "Connected to web at directory /\r\n"
                        "Directory set to /docs\r\n"
                        "Closing connection\r\n"
                        "Finished Connection Test\r\n"),
              std::string::npos)
        << test;
    dialog = OpenDialog(main);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog.TypeInto(S::kRemoteX, S::kRemoteY, "/nothing"));
    StartConnectionTest(dialog);
    // The running test still reports /nothing, as it took the value present at the click. "/" is
    // put back because Open Site stores what the box holds, and the record compared below expects
    // it.
    ASSERT_TRUE(dialog.TypeInto(S::kRemoteX, S::kRemoteY, "/"));
    EXPECT_EQ(Close(dialog, S::kOpenX, main), "web");
    test = LastConnectionTest();
    EXPECT_NE(test.find("Directory could not be set to /nothing\r\n"), std::string::npos) << test;
    // The sites are written at exit, so the program has to end before the file is read.
    ExitThroughFileMenu();

    // The record as laid out, last used now, the password scrambled.
    const std::string sites = ReadFileText(Program().DataDir() / "Sites.bin");
    // The last argument differs from the plain upload test: choosing a site with Open Site marks
    // it as used, while an upload does not.
    EXPECT_EQ(sites, SitesFile(Server().Port(), false, {}, true));
    EXPECT_EQ(sites.find(std::string("p\0w\0", 4)), std::string::npos);

    main = StartWithDialogScript();
    ASSERT_NE(main, 0u);
    dialog = OpenDialog(main);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Program().SettledShot(dialog.Window(), "sites_restarted"));
    EXPECT_EQ(dialog.TextOf(S::kNameX, S::kNameY), "web");
    EXPECT_EQ(dialog.TextOf(S::kAddressX, S::kAddressY), "127.0.0.1");
    EXPECT_EQ(dialog.TextOf(S::kPortX, S::kPortY), Port());
    // The password came back too: the test logs on.
    StartConnectionTest(dialog);
    EXPECT_EQ(Close(dialog, S::kCancelX, main), "(nothing)");
    test = LastConnectionTest();
    EXPECT_NE(test.find("Connected to web at directory /"), std::string::npos) << test;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Works on a site record written beforehand and needs no server, since it starts no connection.
// Each part ends the program and compares the file byte for byte, because the sites are written
// back at exit.
TEST_F(FtpSitesTest, CancelPutsBackWhatTheDialogChangedAndPortLettersStoreZero)
{
    WriteFileText(Program().DataDir() / "Sites.bin", SitesFile(2121, false));
    XWindow main = StartWithDialogScript();
    ASSERT_NE(main, 0u);
    using S = SiteDialog;

    // A changed password stored by a click on the list, then the site
    // deleted: Cancel brings both back.
    SiteDialog dialog = OpenDialog(main);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog.TextOf(S::kNameX, S::kNameY), "web");
    ASSERT_TRUE(dialog.TypeInto(S::kPasswordX, S::kPasswordY, "changed"));
    // Clicking the list makes the dialog take over the typed password, so Cancel has to undo a
    // change already stored and not just discard the text of a box.
    ASSERT_TRUE(dialog.ClickAt(S::kListX, S::kListY));
    ASSERT_TRUE(dialog.ClickAt(S::kDeleteX + 27, S::kBottomY + 7));
    ASSERT_TRUE(Program().SettledShot(dialog.Window(), "sites_deleted"));
    EXPECT_EQ(Close(dialog, S::kCancelX, main), "(nothing)");
    ExitThroughFileMenu();
    EXPECT_EQ(ReadFileText(Program().DataDir() / "Sites.bin"), SitesFile(2121, false));

    // Letters in Port store 0; Save Password off writes no password.
    main = StartWithDialogScript();
    ASSERT_NE(main, 0u);
    dialog = OpenDialog(main);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog.TypeInto(S::kPortX, S::kPortY, "ftp"));
    // The prepared record has Save Password on, so one click turns it off.
    ASSERT_TRUE(dialog.ClickAt(S::kSavePasswordX, S::kSavePasswordY));
    EXPECT_EQ(Close(dialog, S::kOpenX, main), "web");
    ExitThroughFileMenu();
    const std::string sites = ReadFileText(Program().DataDir() / "Sites.bin");
    EXPECT_EQ(sites, SitesFile(0, false, {}, true, false));

    // Port 0 shows as 21 after a restart; everything else is kept.
    main = StartWithDialogScript();
    ASSERT_NE(main, 0u);
    dialog = OpenDialog(main);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog.TextOf(S::kPortX, S::kPortY), "21");
    EXPECT_EQ(dialog.TextOf(S::kUserX, S::kUserY), "bob");
    ASSERT_TRUE(Program().SettledShot(dialog.Window(), "sites_no_password"));
    EXPECT_EQ(Close(dialog, S::kCancelX, main), "(nothing)");
    ExitThroughFileMenu();
    // The 21 in the box is for display only: after Cancel the stored port is still 0.
    EXPECT_EQ(ReadFileText(Program().DataDir() / "Sites.bin"), SitesFile(0, false, {}, true, false));
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Saves of files whose sites cannot be reached, or which no site claims,
// or whose site hands the save to a script: each says why in the "FTP" tab
// (never with the password) and nothing reaches the server.
TEST_F(FtpSitesTest, ASaveThatCannotUploadSaysWhyAndASiteScriptTakesTheSaveInstead)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    const auto hook = Program().AddTool("Check/hook.script",
                                        "!!script\n" + PostHelper() + "function OnPostSave(p) { put('hook', p); }\n!!/script\n");
    // Sets what differs between the sites; the remaining fields keep the defaults of `SiteRecord`,
    // including a password that "badpw" then replaces.
    auto site = [&](const std::string& name, const std::string& address, unsigned port) {
        SiteRecord r;
        r.name = name;
        r.address = address;
        r.port = port;
        return r;
    };
    SiteRecord badPassword = site("badpw", "127.0.0.1", Server().Port());
    badPassword.password = "px";
    SiteRecord script = site("hook", "127.0.0.1", Server().Port());
    script.postSaveScript = hook.string();
    // Three ways to fail: a password the server refuses, a port nobody listens on, and a name
    // under .invalid, a domain reserved so that it never resolves. The fourth record points at the
    // real server, so the hook script is what keeps its file from being uploaded. "nosite" gets a
    // directory name but no record.
    WriteFileText(Program().DataDir() / "Sites.bin",
                  SitesFileOf({badPassword, site("closed", "127.0.0.1", MailServers::FreePort()),
                               site("nohost", "nohost.invalid", 21), script}));
    const std::vector<std::string> names = {"badpw", "closed", "nohost", "hook", "nosite"};
    std::vector<std::string> files;
    std::string named;
    for (const std::string& name : names) {
        files.push_back(Program().AddDocument("webroot/" + name + "/docs/" + name + ".html", "<p>" + name + "</p>\n").string());
        named += "  Application.addNamedDirectory('" + name + "', '" + (Program().WorkDir() / "webroot" / name).string() +
                 "');\n";
    }
    // The program opens one file a start: the script opens them, once their
    // folders are named.
    for (const std::string& file : files) named += "  Host.openEditor('" + file + "', true);\n";
    // The first press names the folders and opens the files; later presses post the tab. `named`
    // holds the naming lines ahead of the opening lines, so the editors open when their folders
    // are already known.
    const auto folders = Program().AddTool("Check/folders.script", "!!script\n" + PostHelper() +
                                                                        "function DoCommand() {\n"
                                                                        "  if (getGlobal('Check.named')) {\n" +
                                                                        PostOutput("FTP", "ftp") +
                                                                        "    return;\n  }\n" + named +
                                                                        "  setGlobal('Check.named', 1);\n"
                                                                        "  put('named', 'ok');\n}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin",
                  HotkeysFileBytes(folders.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("named"));
    // "nosite.html" is opened last, so its title shows that the script's list of files has been
    // worked through.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("nosite.html") != std::string::npos; }))
        << WindowTitle(main);

    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(FocusWindow(main));
        // Ctrl+F6 moves to another editor window, and the order is not assumed: it is pressed
        // until the wanted title shows, at most 10 times for 5 files. The result of the one second
        // wait is ignored because a turn may rightly land on a different file; the assert after
        // the loop decides.
        for (int turn = 0; turn < 10 && WindowTitle(main).find(names[i] + ".html") == std::string::npos; ++turn) {
            ASSERT_TRUE(Key("ctrl+F6"));
            WaitUntil([&] { return WindowTitle(main).find(names[i] + ".html") != std::string::npos; }, Ms(1000));
        }
        ASSERT_NE(WindowTitle(main).find(names[i] + ".html"), std::string::npos) << WindowTitle(main);
        ASSERT_TRUE(TypeText("x"));
        ASSERT_TRUE(Key("ctrl+s"));
        // Waits for the local save alone. The uploads fail later and in their own time, so their
        // messages are collected after the loop.
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(files[i]).rfind("x", 0) == 0; }));
    }

    const char* reasons[] = {"\"********\" is not a valid password for user bob", "Cannot connect",
                             "The server name or address could not be resolved"};
    // The same hot key now posts the "FTP" tab's text.
    std::string tab;
    // The three failures take different times, a name lookup perhaps the longest. The tab is
    // posted again and again until one text holds all three reasons, and a press that gets no
    // answer within 10 seconds merely counts as another try.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const size_t before = Posted("ftp").size();
            if (!FocusWindow(main) || !Key("ctrl+shift+F6") ||
                !WaitUntil([&] { return Posted("ftp").size() > before; }, Ms(10000)))
                return false;
            tab = PostedOnce("ftp");
            for (const char* reason : reasons)
                if (tab.find(reason) == std::string::npos) return false;
            return true;
        },
        Ms(90000)))
        << tab;
    // Searched with its quotes, as the server's refusal would show it; the bare two letters could
    // turn up by chance.
    EXPECT_EQ(tab.find("\"px\""), std::string::npos) << tab;
    for (const char* site : {"@badpw", "@closed", "@nohost"})
        EXPECT_NE(tab.find(std::string("Opening FTP conection ") + site + " to upload " + site + "/docs/"),
                  std::string::npos)
            << tab;
    ASSERT_TRUE(WaitForPosted("hook"));
    // The script receives the path in its named form, not the local one.
    EXPECT_EQ(PostedOnce("hook"), "@hook/docs/hook.html");
    EXPECT_EQ(tab.find("@hook"), std::string::npos) << tab;
    // A folder whose name matches no site leaves no line in the tab at all.
    EXPECT_EQ(tab.find("@nosite"), std::string::npos) << tab;
    EXPECT_TRUE(std::filesystem::is_empty(Server().Site())) << "something reached the server";
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
