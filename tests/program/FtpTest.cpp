// FTP from scripts in the running program, against a real ProFTPD the test
// starts on loopback: a hot key runs a script that works through every
// member of the FTP object and posts what it saw to a loopback HTTP server
// of the test; the object's event script posts every event it gets. Seen
// from outside: the server's files, the posted texts, the output panel.
#include "tests/program/FtpServer.h"
#include "tests/program/ProgramHarness.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class FtpTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        server_ = std::make_unique<FtpServer>(Program().Root() / "ftp");
        http_ = std::make_unique<LoopbackHttpServer>([this](const LoopbackRequest& r, LoopbackReply& reply) {
            std::lock_guard g(lock_);
            posted_[r.path.substr(1)].push_back(r.body);
            reply.Whole(200, "ok");
        });
    }
    void TearDown() override
    {
        http_.reset();
        server_.reset();
    }
    FtpServer& Server() { return *server_; }
    std::string Port() const { return std::to_string(server_->Port()); }
    // The script's helper that posts a named value to the test.
    std::string PostHelper() const
    {
        return "function put(k, v) { HttpPost('', 'http://127.0.0.1:" + std::to_string(http_->Port()) +
               "/' + k, String(v)); }\n";
    }
    // A script line that posts the text of an output tab under the key.
    static std::string PostOutput(const std::string& tab, const std::string& key)
    {
        return "  var o = getOutput('" + tab + "', false).getEditor(), n = o.getLineCount();\n"
               "  put('" + key + "', n ? o.copy(0, 0, n - 1, o.getLineLength(n - 1)) : '');\n";
    }
    // An event script that posts each event's text under the event's name.
    std::string AddEventScript()
    {
        return Program()
            .AddTool("Check/ftpEvents.script", "!!script\n" + PostHelper() +
                                                   "function OnProgress(t) { put('OnProgress', t); }\n"
                                                   "function OnCompleteTask(t) { put('OnCompleteTask', t); }\n"
                                                   "function OnError(t) { put('OnError', t); }\n"
                                                   "!!/script\n")
            .string();
    }
    std::vector<std::string> Posted(const std::string& key)
    {
        std::lock_guard g(lock_);
        auto it = posted_.find(key);
        return it == posted_.end() ? std::vector<std::string>() : it->second;
    }
    std::string PostedOnce(const std::string& key)
    {
        const auto all = Posted(key);
        return all.empty() ? std::string() : all.back();
    }
    bool WaitForPosted(const std::string& key, Ms limit = Ms(60000))
    {
        return WaitUntil([&] { return !Posted(key).empty(); }, limit);
    }

private:
    std::unique_ptr<FtpServer> server_;
    std::unique_ptr<LoopbackHttpServer> http_;
    std::mutex lock_;
    std::map<std::string, std::vector<std::string>> posted_;
};

} // namespace

TEST_F(FtpTest, AScriptUsesEveryMemberOfTheFtpObject)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    const auto local = Program().AddDocument("up/page.html", "<p>hello</p>\n");
    const auto down = Program().WorkDir() / "down.html";
    const auto events = AddEventScript();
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
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("other")) << Server().Logs();

    EXPECT_EQ(PostedOnce("closed"), "FTP||false|false|0|true||false");
    const std::string url = "ftp://127.0.0.1:" + Port() + "/docs/index.html";
    EXPECT_EQ(PostedOnce("open"), "false|true|true|true|/docs|true|true|13|1|" + url +
                                      "|0|Result 200 - 200 NOOP command successful|Error 500 - 500 BOGUS not "
                                      "understood|Result 214 - 214-|true|Error 0 - |false|true|true");
    EXPECT_EQ(PostedOnce("second"), "true|/|false|FTP");
    EXPECT_EQ(PostedOnce("closedAgain"), "|false");
    EXPECT_EQ(PostedOnce("other"), "undefined");
    EXPECT_EQ(ReadFileText(Server().Site() / "docs" / "index.html"), "<p>hello</p>\n");
    // A command with a line break was refused whole: the file is still there.
    EXPECT_FALSE(std::filesystem::exists(Server().Site() / "gone"));

    // The download with only two names ran in the background.
    ASSERT_TRUE(WaitForPosted("OnCompleteTask"));
    EXPECT_EQ(PostedOnce("OnCompleteTask"), "index.html downloaded to " + down.string() + "\n");
    EXPECT_EQ(ReadFileText(down), "<p>hello</p>\n");
    // The refused log-on's line masks the password.
    const std::string output = PostedOnce("results");
    EXPECT_NE(output.find("\"********\" is not a valid password"), std::string::npos) << output;
    EXPECT_EQ(output.find("wrong"), std::string::npos) << output;
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(FtpTest, ABackgroundUploadReportsItsProgressAndCompletion)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    std::string bytes(10 << 20, '\0');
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
    EXPECT_EQ(PostedOnce("started"), "true|false|false");
    ASSERT_TRUE(WaitForPosted("OnCompleteTask")) << Server().Logs();
    EXPECT_EQ(PostedOnce("OnCompleteTask"), local.string() + " uploaded to big.bin");
    EXPECT_EQ(ReadFileText(Server().Site() / "big.bin"), bytes);
    ASSERT_TRUE(WaitForPosted("OnError"));
    EXPECT_EQ(PostedOnce("OnError").rfind("none.bin NOT uploaded - error 2: ", 0), 0u) << PostedOnce("OnError");

    // Progress: at most one report per percent, each ":done:total", rising.
    const auto progress = Posted("OnProgress");
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.size(), 101u);
    long long last = 0;
    for (const std::string& p : progress) {
        ASSERT_EQ(p.rfind(":", 0), 0u) << p;
        const auto second = p.find(':', 1);
        ASSERT_NE(second, std::string::npos) << p;
        const long long done = std::stoll(p.substr(1, second - 1));
        EXPECT_EQ(p.substr(second + 1), std::to_string(bytes.size()));
        EXPECT_GE(done, last);
        last = done;
    }
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(FtpTest, ToolsStopEndsASlowBackgroundTransfer)
{
    ASSERT_TRUE(Server().Start("TransferRate STOR 100\n")) << Server().Logs();
    const auto local = Program().AddDocument("slow.bin", std::string(8 << 20, 's'));
    const auto events = AddEventScript();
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
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Server().Site() / "slow.bin"); }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(OpenedPopup(main)) << "the Stop list did not open during the transfer";
    // Under load the popup may still be unpainted: its keys wait for it.
    Program().SettledShot(main, "stoplist");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForPosted("OnError", Ms(30000)));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("results"));
    EXPECT_NE(PostedOnce("results").find("FTP transfer terminated"), std::string::npos) << PostedOnce("results");
    EXPECT_EQ(PostedOnce("OnError").rfind("slow.bin NOT uploaded - error ", 0), 0u) << PostedOnce("OnError");
    EXPECT_TRUE(Posted("OnCompleteTask").empty());
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

namespace {

std::string U32(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; }
std::string U16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Str(const std::string& ascii)
{
    std::string out = "\xFF\xFE\xFF";
    out += char(ascii.size());
    for (char c : ascii) out += U16(static_cast<unsigned char>(c));
    return out;
}

// Sites.bin with one site "web" (password "pw", scrambled with the first
// and last entries of the program's table) and the end record.
std::string SitesFile(unsigned port, bool passive, const std::string& postSaveScript = {})
{
    const std::string web = U32(2) + Str("web") + Str("/") + Str("127.0.0.1") + Str("bob") + Str("") + Str("") +
                            U16(port) + U32(1) + U32(passive ? 1 : 0) + U32(0) + U32(2) + U16(u'p' ^ 0xCB50) +
                            U16(u'w' ^ 0x3A71) + Str("") + Str(postSaveScript);
    const std::string end = U32(2) + Str("") + Str("") + Str("") + Str("") + Str("") + Str("") + U16(0) + U32(1) +
                            U32(0) + U32(0) + U32(0) + Str("") + Str("");
    return U32(2) + web + end;
}

} // namespace

TEST_F(FtpTest, SavingAFileOfASiteUploadsItWholeUnderItsNameAndKeepsItsMode)
{
    ASSERT_TRUE(Server().Start()) << Server().Logs();
    const auto remote = Server().Site() / "docs" / "index.html";
    WriteFileText(remote, "old\n");
    std::filesystem::permissions(remote, std::filesystem::perms(0755));
    const auto file = Program().AddDocument("webroot/docs/index.html", "<p>new</p>\n");
    WriteFileText(Program().DataDir() / "Sites.bin", SitesFile(Server().Port(), false));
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
    const std::string saved = ReadFileText(file);
    // Active mode (the site's default), under its full name, whole.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(remote) == saved; }, Ms(20000)))
        << ReadFileText(remote) << Server().Logs();
    EXPECT_EQ(std::filesystem::status(remote).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755));
    // The upload's lines are in the "FTP" tab, which a second press reads.
    std::string output;
    for (int press = 0; press < 20 && output.find("Uploading @web/docs/index.html completed") == std::string::npos;
         ++press) {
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
    EXPECT_EQ(left, std::vector<std::string>{"index.html"});
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    // The sites are written back at exit, the password scrambled.
    const std::string sites = ReadFileText(Program().DataDir() / "Sites.bin");
    EXPECT_EQ(sites, SitesFile(Server().Port(), false));
    EXPECT_EQ(sites.find(std::string("p\0w\0", 4)), std::string::npos);
    EXPECT_EQ(Program().SanitizerReport(), "");
}
