// Mail from scripts in the running program, against real servers the test
// starts on loopback (aiosmtpd storing into a Maildir, Dovecot serving it):
// a hot key runs a script that sends over SMTP and fetches over POP3, and
// posts what it saw to a loopback HTTP server of the test. Seen from
// outside: the messages and envelopes the SMTP server stored, the mailbox
// after the fetch, the texts the script posted; and a script run blocked on
// a server that stopped answering, which leaves the window working and ends
// at once with Tools/Stop.
#include "tests/program/MailServers.h"
#include "tests/program/ProgramHarness.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <string>

using namespace progtest;

namespace {

class MailTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        servers_ = std::make_unique<MailServers>(Program().Root() / "mail");
        http_ = std::make_unique<LoopbackHttpServer>([this](const LoopbackRequest& r, LoopbackReply& reply) {
            std::lock_guard g(lock_);
            posted_[r.path.substr(1)] = r.body;
            reply.Whole(200, "ok");
        });
    }
    void TearDown() override
    {
        http_.reset();
        servers_.reset();
    }
    MailServers& Servers() { return *servers_; }
    // The script's helper that posts a named value to the test.
    std::string PostHelper() const
    {
        return "  function put(k, v) { HttpPost('', 'http://127.0.0.1:" + std::to_string(http_->Port()) +
               "/' + k, String(v)); }\n";
    }
    std::string Posted(const std::string& key)
    {
        std::lock_guard g(lock_);
        auto it = posted_.find(key);
        return it == posted_.end() ? std::string() : it->second;
    }
    bool WaitForPosted(const std::string& key)
    {
        return WaitUntil([&] { return !Posted(key).empty(); }, Ms(60000));
    }

private:
    std::unique_ptr<MailServers> servers_;
    std::unique_ptr<LoopbackHttpServer> http_;
    std::mutex lock_;
    std::map<std::string, std::string> posted_;
};

TEST_F(MailTest, AScriptSendsOverSmtpAndFetchesTheMailBackOverPop3)
{
    ASSERT_TRUE(Servers().StartSmtp()) << Servers().Logs();
    ASSERT_TRUE(Servers().StartPop3()) << Servers().Logs();
    const std::string smtp = "127.0.0.1:" + std::to_string(Servers().SmtpPort());
    const std::string pop3 = "127.0.0.1:" + std::to_string(Servers().Pop3Port());
    const auto script = Program().AddTool(
        "Check/mail.script",
        "!!script\n"
        "function DoCommand() {\n" + PostHelper() +
        "  var s = newInternetConnection('smtp', ''); s.host = '" + smtp + "';\n"
        "  var r = [s.connect()];\n"
        "  var m = s.newMessage('Three', 'ci@example.test', 'To three');\n"
        "  var to = newList(); to.addTail('a@example.test'); to.addTail('refused@example.test');\n"
        "  to.addTail('Bob <b@example.test>');\n"
        "  r.push(s.send(m, 'ci@example.test', to), s.errorMessage);\n"
        "  var long = new Array(58).join('a') + '@example.test';\n"
        "  r.push(long.length, s.send(m, 'ci@example.test', long));\n"
        "  r.push(s.send(s.newMessage('', '', 'no subject'), '', 'c@example.test'));\n"
        "  r.push(s.validAddress('d@example.test'), s.validAddress('refused@example.test'), s.errorMessage);\n"
        "  var d = s.newMessage('', '', '');\n"
        "  d.insertHeader('Subject: Dots\\r\\n\\r\\n.\\r\\n.x\\r\\nGr\\u00fc\\u00dfe\\r\\nno final break');\n"
        "  r.push(s.send(d, 'ci@example.test', 'e@example.test'));\n"
        "  try { s.send('not a message', 'ci@example.test', 'e@example.test'); r.push('no error'); }\n"
        "  catch (e) { r.push(e.description); }\n"
        "  r.push(s.disconnect());\n"
        "  put('smtp', r.join('|'));\n"
        "  var p = newInternetConnection('POP3', ''); p.host = '" + pop3 + "'; p.user = 'bob'; p.password = 'pw';\n"
        "  var q = [p.connect(), p.getMessageCount()];\n"
        "  for (var i = 1; i <= 3; i++) put('m' + i, p.getNextMessage().toString());\n"
        "  q.push(p.disconnect());\n"
        "  put('pop3', q.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("pop3")) << Servers().Logs();

    // Two of three recipients taken, the refusal kept; a 70-character
    // address sends no RCPT and fails; validAddress asks and resets, so that
    // the next send works; a string is no message.
    EXPECT_EQ(Posted("smtp"), "true|true|550 5.1.1 <refused@example.test>: Recipient address rejected\r\n|70|false|"
                              "true|true|false|550 5.1.1 <refused@example.test>: Recipient address rejected\r\n|true|"
                              "Invalid parameter 1 in call to CXSMTP::send. Expected MailMessage object.|true");
    const auto envelopes = Servers().Envelopes();
    ASSERT_EQ(envelopes.size(), 3u) << Servers().Logs();
    EXPECT_EQ(envelopes[0], R"({"from": "ci@example.test", "to": ["a@example.test", "b@example.test"]})");
    EXPECT_EQ(envelopes[1], R"({"from": "<>", "to": ["c@example.test"]})"); // the null sender
    EXPECT_EQ(envelopes[2], R"({"from": "ci@example.test", "to": ["e@example.test"]})");

    // The server stored the script's lines: the dots as they were, a line
    // break after the last line, the 8-bit text in the system's code page.
    const auto received = Servers().Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2], "Subject: Dots\r\n\r\n.\r\n.x\r\nGr\u00fc\u00dfe\r\nno final break\r\n");

    // The round trip: what the script made comes back byte for byte, the
    // lines of dots and the one without a final break as they were.
    EXPECT_EQ(Posted("pop3"), "true|3|true");
    EXPECT_EQ(Posted("m1"), "From: ci@example.test\r\nSubject: Three\r\nTo three\r\n");
    EXPECT_EQ(Posted("m2"), "no subject\r\n");
    EXPECT_EQ(Posted("m3"), "Subject: Dots\r\n\r\n.\r\n.x\r\nGr\u00fc\u00dfe\r\nno final break\r\n");
    EXPECT_TRUE(Servers().Messages().empty());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(MailTest, AScriptFetchesAPreparedMailboxAndReadsItsMessages)
{
    const std::string plain = "From: a@example.test\r\nSubject: plain\r\n\r\nHello\r\n";
    const std::string multipart =
        "Subject: parts\r\nContent-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\nPreamble\r\n--XYZ\r\n"
        "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nRGVjb2RlZCB0ZXh0DQpzZWNvbmQgbGluZQ==\r\n"
        "--XYZ--\r\n";
    const std::string dots = "Subject: dots\r\n\r\n.\r\n..\r\n.x\r\nend\r\n";
    const std::string folded = "Subject: a folded\r\n subject line\r\nX-After: 1\r\n\r\nbody\r\n";
    std::string big = "Subject: big\r\n\r\n";
    while (big.size() < 2 * 1024 * 1024) big += std::string(76, static_cast<char>('a' + big.size() % 26)) + "\r\n";
    for (const std::string* m : std::initializer_list<const std::string*>{&plain, &multipart, &dots, &folded, &big})
        Servers().Deliver(*m);
    ASSERT_TRUE(Servers().StartPop3()) << Servers().Logs();
    const std::string pop3 = "127.0.0.1:" + std::to_string(Servers().Pop3Port());
    const std::string nobody = "127.0.0.1:" + std::to_string(MailServers::FreePort());
    const auto script = Program().AddTool(
        "Check/fetch.script",
        "!!script\n"
        "function Pop(password) {\n"
        "  var p = newInternetConnection('pop3', ''); p.host = '" + pop3 + "'; p.user = 'bob';\n"
        "  p.password = password; return p;\n"
        "}\n"
        "function DoCommand() {\n" + PostHelper() +
        "  var p = Pop('pw'), r = [p.connect(), p.getMessageCount()];\n"
        "  for (var i = 1; i <= 5; i++) {\n"
        "    var m = p.getNextMessage(); put('m' + i, m.toString());\n"
        "    if (i == 2) put('body', m.getBody());\n"
        "    if (i == 4) put('subject', m.getHeader('subject'));\n"
        "  }\n"
        "  r.push(p.getNextMessage() === undefined, p.errorMessage, p.disconnect(), p.connect(), p.errorMessage);\n"
        "  var bad = Pop('wrong'); r.push(bad.connect(), bad.errorMessage);\n"
        "  var none = newInternetConnection('pop3', ''); none.host = '" + nobody + "';\n"
        "  r.push(none.connect(), none.errorMessage);\n"
        "  var noSmtp = newInternetConnection('smtp', ''); noSmtp.host = '" + nobody + "';\n"
        "  r.push(noSmtp.connect(), noSmtp.errorMessage);\n"
        "  put('done', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitForPosted("done")) << Servers().Logs();
    EXPECT_EQ(Posted("done"), "true|5|true|Error occured during LIST|true|false|Server cannot be connected|"
                              "false|Bad Password Name|false|Server cannot be connected|false|"
                              "Server cannot be connected");
    EXPECT_EQ(Posted("m1"), plain);
    EXPECT_EQ(Posted("m2"), multipart);
    EXPECT_EQ(Posted("m3"), dots);
    EXPECT_EQ(Posted("m4"), folded);
    EXPECT_TRUE(Posted("m5") == big) << Posted("m5").size() << " bytes instead of " << big.size();
    EXPECT_EQ(Posted("body"), "Decoded text\r\nsecond line");
    EXPECT_EQ(Posted("subject"), "Subject: a folded\r\n subject line");
    EXPECT_TRUE(Servers().Messages().empty());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(MailTest, AScriptWaitingOnAStoppedServerLeavesTheWindowWorkingAndToolsStopEndsIt)
{
    ASSERT_TRUE(Servers().StartSmtp()) << Servers().Logs();
    // The server's process is stopped: connections are still taken by the
    // system, but no greeting ever comes.
    ASSERT_EQ(kill(-Servers().SmtpPid(), SIGSTOP), 0);
    const auto stall = Program().AddTool(
        "Check/stall.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var s = newInternetConnection('smtp', ''); s.host = '127.0.0.1:" + std::to_string(Servers().SmtpPort()) +
        "';\n"
        "  Application.setConfiguration('Check', 'stall', 'started');\n"
        "  Application.setConfiguration('Check', 'stall', s.connect() + '|' + s.errorMessage);\n"
        "}\n"
        "!!/script\n");
    // The hot key starts the mail script as a run of its own, which the
    // Tools/Stop list holds.
    const auto script = Program().AddTool(
        "Check/start.script", "!!script\nfunction DoCommand() { run('" + stall.string() + "', true); }\n!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("stall=started"); }));

    // Meanwhile the window answers: Tools opens, its Stop list holds the run.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(OpenedPopup(main)) << "the Stop list did not open while the script waited";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Key("Return"));
    // The run ends at once, long before the 60 seconds a silent server is
    // given: the run says it was ended, its call gave up (the script is
    // interrupted, so it may not get to post that), and the program exits
    // without a run left to ask about.
    std::string output;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto info = GetWindowInfo(main);
            output = info ? CopyTextOfEditAt(main, info->width / 3, info->height - 80) : std::string();
            return output.find("Script terminated by user") != std::string::npos;
        },
        Ms(10000)))
        << output;
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(SettingsHold("stall=true")) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A hot key's script runs on the window's own thread: while its call waits
// on a stopped server, File/Exit waits for the call instead of closing the
// program under the script; once the server answers, the script ends and
// the exit follows, cleanly.
TEST_F(MailTest, ExitChosenWhileAScriptOfTheWindowWaitsOnAServerComesAfterTheCall)
{
    ASSERT_TRUE(Servers().StartSmtp()) << Servers().Logs();
    ASSERT_EQ(kill(-Servers().SmtpPid(), SIGSTOP), 0);
    const auto script = Program().AddTool(
        "Check/waiting.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var s = newInternetConnection('smtp', ''); s.host = '127.0.0.1:" + std::to_string(Servers().SmtpPort()) +
        "';\n"
        "  Application.setConfiguration('Check', 'waiting', 'connecting');\n"
        "  Application.setConfiguration('Check', 'waiting', s.connect() + '|' + s.disconnect());\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("waiting=connecting"); }));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    ASSERT_EQ(kill(-Servers().SmtpPid(), SIGCONT), 0);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("waiting=true|true"); }))
        << ReadFileText(Program().SettingsFile());
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
