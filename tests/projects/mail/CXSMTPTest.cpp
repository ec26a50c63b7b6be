// The SMTP client as scripts use it, against a scripted server on loopback:
// the dialogue with multi-line replies, refusals, a server that is down,
// closes or answers wrongly, values that would smuggle commands in, and the
// messages it makes.
#include "projects/mail/CXSMTP.h"

#include "tests/projects/mail/ScriptedMailServer.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A server that stops answering fails a call within a few seconds here.
class CXSMTPTest : public HostScriptRunner {
protected:
    // Five seconds apply to scripts that run after this point. Tests of silent servers lower the
    // value themselves before their first script.
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        CMailConnection::SetDefaultTimeout(5000);
    }
    void TearDown() override
    {
        CMailConnection::SetDefaultTimeout(CMailConnection::kTimeoutMs);
        HostScriptRunner::TearDown();
    }
};

// Despite its name this only makes the client s and sets its host. Each script calls connect
// itself, so the result of that call can be checked too.
std::string Connected(const std::string& host)
{
    return "var s = Host.newInternetConnection('SMTP', ''); s.host = '" + host + "';\n";
}

TEST_F(CXSMTPTest, SendsToTheAcceptedRecipients)
{
    // One element answers one command even when it holds several lines, as the greeting and the
    // HELO reply do. The three RCPT commands get 250, 550 and 250; the reply after the 354 answers
    // the end-of-data line.
    ScriptedMailServer server({"220-mail.example.test\r\n220 ready\r\n", "250-mail.example.test\r\n250 HELP\r\n",
                               "250 sender ok\r\n", "250 a ok\r\n", "550 5.1.1 no such user\r\n", "250 c ok\r\n",
                               "354 go ahead\r\n", "250 queued\r\n", "221 bye\r\n"});
    // The raw string passes the backslashes on, so the script engine turns \r\n into line breaks.
    // The body starts with a lone dot and a dotted line to show the stuffing on the wire.
    const std::string answer = Run("send.script", Js(Connected(server.Host()) + R"(
        var r = [s.connect()];
        var m = s.newMessage('Build done', 'ci@example.test', '.\r\n.x\r\nlast');
        var to = Host.newList(); to.addTail('a@example.test'); to.addTail('Bob <b@example.test>');
        to.addTail('c@example.test');
        r.push(s.send(m, 'CI <ci@example.test>', to), s.errorMessage, s.disconnect());
        return r.join('|');)"));
    // One refused recipient does not fail the send: it returns true, and errorMessage keeps the
    // server's 550 reply with its line end, although later commands succeeded.
    EXPECT_EQ(answer, "true|true|550 5.1.1 no such user\r\n|true");
    const std::string got = server.Received();
    // A search with rfind from position 0 only tests the start of the text. The name after HELO is
    // left unchecked.
    EXPECT_EQ(got.rfind("HELO ", 0), 0u) << got;
    EXPECT_NE(got.find("\r\nMAIL From:<ci@example.test>\r\nRCPT TO:<a@example.test>\r\nRCPT TO:<b@example.test>\r\n"
                       "RCPT TO:<c@example.test>\r\nDATA\r\nFrom: ci@example.test\r\nSubject: Build done\r\n"
                       "..\r\n..x\r\nlast\r\n.\r\nQUIT \r\n"),
              std::string::npos)
        << got;
}

TEST_F(CXSMTPTest, FailuresAreErrorTexts)
{
    // When the server answered, errorMessage is its reply with the line end; when no reply came,
    // or the client itself refused, it is the client's own text without one. The expected strings
    // differ in their endings for that reason.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string script;
        std::string expected;
    } cases[] = {
        {"greeting refused", {"554 no service\r\n"}, "return s.connect() + '|' + s.errorMessage;",
         "false|554 no service\r\n"},
        {"closed before the greeting", {"<close>"}, "return s.connect() + '|' + s.errorMessage;",
         "false|Server closed the connection"},
        {"HELO refused", {"220 hi\r\n", "501 bad name\r\n"}, "return s.connect() + '|' + s.errorMessage;",
         "false|501 bad name\r\n"},
        {"a second connect", {"220 hi\r\n", "250 ok\r\n"},
         "return s.connect() + '|' + s.connect() + '|' + s.errorMessage;", "true|false|Server cannot be connected"},
        {"sender refused", {"220 hi\r\n", "250 ok\r\n", "553 bad sender\r\n"},
         "s.connect(); return s.send(s.newMessage('', '', 'x'), 'a@example.test', 'b@example.test') + '|' + "
         "s.errorMessage;",
         "false|553 bad sender\r\n"},
        {"closed during DATA", {"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "<close>"},
         "s.connect(); return s.send(s.newMessage('', '', 'x'), '', 'b@example.test') + '|' + s.errorMessage;",
         "false|Server closed the connection"},
        {"message refused after its data (too big)",
         {"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "552 5.3.4 too big\r\n"},
         "s.connect(); return s.send(s.newMessage('', '', 'x'), '', 'b@example.test') + '|' + s.errorMessage;",
         "false|552 5.3.4 too big\r\n"},
        {"greeting that is no reply", {"hello there\r\n"}, "return s.connect() + '|' + s.errorMessage;",
         "false|hello there\r\n"},
        {"no recipient taken", {"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 reset\r\n"},
         "s.connect(); var long = 'Long <' + new Array(72).join('a') + '@x>';"
         "return s.send(s.newMessage('', '', 'x'), '', long) + '|' + s.errorMessage;",
         "false|No valid recipient"},
        {"QUIT answered wrongly", {"220 hi\r\n", "250 ok\r\n", "500 what\r\n"},
         "s.connect(); return s.disconnect() + '|' + s.errorMessage;", "false|500 what\r\n"},
    };
    // A fresh server for each case keeps the received text apart, which the check for RCPT below
    // relies on.
    for (const Case& c : cases) {
        ScriptedMailServer server(c.replies);
        EXPECT_EQ(Run("fail.script", Js(Connected(server.Host()) + c.script)), c.expected) << c.what;
        // The script's Array(72).join('a') makes 71 letters, so with "@x" the address has 73
        // characters and is refused before any RCPT. The case's fourth reply therefore answers the
        // reset that follows MAIL.
        if (c.expected == "false|No valid recipient") EXPECT_EQ(server.Received().find("RCPT"), std::string::npos);
    }
    // Nobody listens.
    std::string host;
    {
        // Its port has been in use and is free again after this block, which is a surer way to an
        // unused port than a fixed number.
        ScriptedMailServer gone({});
        host = gone.Host();
    }
    EXPECT_EQ(Run("down.script", Js(Connected(host) + "return s.connect() + '|' + s.errorMessage;")),
              "false|Server cannot be connected");
    // A port that is not a number gives the same text as a server that is down, so scripts see one
    // error for both.
    EXPECT_EQ(Run("noport.script", Js(Connected("127.0.0.1:x") + "return s.connect() + '|' + s.errorMessage;")),
              "false|Server cannot be connected");
}

TEST_F(CXSMTPTest, ASilentServerFailsTheCallWithinTheTimeOut)
{
    // Must be set before the scripts connect. In the second case the client waits after it has
    // sent the whole message, so the time-out has to cover the final reply too.
    CMailConnection::SetDefaultTimeout(300);
    // There is no expected field, because the client reports the same text at whichever step the
    // server falls silent.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string script;
    } cases[] = {
        {"no greeting", {"<hang>"}, "return s.connect() + '|' + s.errorMessage;"},
        {"no answer to the data", {"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "<hang>"},
         "s.connect(); return s.send(s.newMessage('', '', 'x'), '', 'b@example.test') + '|' + s.errorMessage;"},
    };
    for (const Case& c : cases) {
        ScriptedMailServer server(c.replies);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run("silent.script", Js(Connected(server.Host()) + c.script)), "false|Server did not answer") << c.what;
        // Three seconds leave room for a slow machine, yet stay under the fixture's five, so a
        // time-out that ignored the 300 ms would show.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    }
}

TEST_F(CXSMTPTest, NothingIsSmuggledIntoCommands)
{
    // The first send stops at its sender and sends no command, so the third reply answers the MAIL
    // of the second send and the last one its RSET.
    ScriptedMailServer server({"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 reset\r\n"});
    // The first call hides a line break in the sender, the second in the recipient. The script's
    // escapes produce real CR and LF characters in both values.
    const std::string answer = Run("inject.script", Js(Connected(server.Host()) + R"(
        s.connect(); var m = s.newMessage('', '', 'x');
        var r = [s.send(m, 'a@example.test\r\nRCPT TO:<evil@example.test>', 'b@example.test'), s.errorMessage];
        r.push(s.send(m, '', 'b@example.test\r\nDATA'), s.errorMessage);
        return r.join('|');)"));
    // A bad sender has an error text of its own. A bad recipient is skipped, and since it was the
    // only one, the send ends without a valid recipient.
    EXPECT_EQ(answer, "false|Invalid from address|false|No valid recipient");
    const std::string got = server.Received();
    EXPECT_EQ(got.find("evil"), std::string::npos) << got;
    // No RCPT may appear at all: the first send had a well-formed recipient but never got that
    // far, and the second had only the refused one.
    EXPECT_EQ(got.find("RCPT"), std::string::npos) << got;
    // The empty sender is allowed and goes out as "<>". RSET drops the transaction that MAIL had
    // opened, so the connection can be used for another message.
    EXPECT_NE(got.find("MAIL From:<>\r\nRSET\r\n"), std::string::npos) << got;
}

TEST_F(CXSMTPTest, ValidAddressAsksAndResets)
{
    // Each check costs three replies, for MAIL, RCPT and RSET. The second round differs only in
    // the 550 given to RCPT.
    ScriptedMailServer server({"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 known\r\n", "250 reset\r\n",
                               "250 ok\r\n", "550 unknown\r\n", "250 reset\r\n"});
    // The array is evaluated from left to right, so errorMessage is read after the second check.
    const std::string answer = Run("valid.script", Js(Connected(server.Host()) + R"(
        s.connect();
        var r = [s.validAddress('Ann <ann@example.test>'), s.validAddress('nobody@example.test'), s.errorMessage];
        return r.join('|');)"));
    // The text of the refused RCPT survives the successful RSET that follows it; otherwise the
    // script could not learn why the address was refused.
    EXPECT_EQ(answer, "true|false|550 unknown\r\n");
    // No DATA lies between the commands, so asking about an address sends no mail. Each round
    // closes with its own RSET, also after a refusal.
    EXPECT_NE(server.Received().find("MAIL From:<>\r\nRCPT TO:<ann@example.test>\r\nRSET\r\nMAIL From:<>\r\n"
                                     "RCPT TO:<nobody@example.test>\r\nRSET\r\n"),
              std::string::npos)
        << server.Received();
}

TEST_F(CXSMTPTest, MessagesAndArguments)
{
    // Needs no server: messages can be made and changed without a connection, and the wrong
    // argument type is reported as a script exception, not through errorMessage.
    const std::string answer = Run("msg.script", Js(R"(
        var s = Host.newInternetConnection('smtp', '');
        var r = [Host.newInternetConnection('gopher', '') === undefined];
        r.push(s.newMessage('', 'me@example.test', 'body').toString());
        r.push(s.newMessage('', '', '').toString());
        var m = s.newMessage('Hi', '', '');
        m.insertHeader('To: a@example.test'); m.insertHeader('X-A: 1\r\n'); m.insertHeader(''); m.append('line');
        r.push(m.toString(), m.getHeader('to'), m.getBody(''));
        try { s.send('not a message', 'a@example.test', 'b@example.test'); r.push('no error'); }
        catch (e) { r.push(e.description); }
        return r.join('|');)"));
    // Each header goes in at the front, so X-A, added after To, comes before it. A line end is
    // added only where it is missing, and an empty header changes nothing. getHeader finds "To"
    // under "to" and drops the line end; getBody gives nothing, because the text has no empty
    // line.
    EXPECT_EQ(answer, "true|From: me@example.test\r\nbody\r\n||X-A: 1\r\nTo: a@example.test\r\nSubject: Hi\r\nline\r\n|"
                      "To: a@example.test||Invalid parameter 1 in call to CXSMTP::send. Expected MailMessage object.");
}

} // namespace
