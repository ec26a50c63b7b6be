// The POP3 client as scripts use it, against a scripted server on loopback:
// logging on, counting, fetching with stuffed dots and lying sizes, and the
// step texts of every failure.
#include "projects/mail/CXPOP3.h"

#include "tests/projects/mail/ScriptedMailServer.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A server that stops answering fails a call within a few seconds here.
class CXPOP3Test : public HostScriptRunner {
protected:
    // The default time-out is static state of CMailConnection, so it is set before a script makes
    // its connection. The base fixture is set up first, and TearDown undoes the two in reverse
    // order.
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        CMailConnection::SetDefaultTimeout(5000);
    }
    // Puts the class default back, because later tests in the same process would otherwise inherit
    // the time-out set here or the shorter one a test sets for itself.
    void TearDown() override
    {
        CMailConnection::SetDefaultTimeout(CMailConnection::kTimeoutMs);
        HostScriptRunner::TearDown();
    }
};

// Returns script source that leaves a configured but unconnected client in the variable p; the
// caller appends the rest of the script. The values are pasted between single quotes without
// escaping, so a doubled backslash in C++ reaches the script as an escape: "bob\\r\\nDELE 1"
// becomes a user name with a real line break. A quote in a value would end the literal.
std::string Pop(const std::string& host, const std::string& user = "bob", const std::string& password = "pw")
{
    return "var p = Host.newInternetConnection('Pop3', ''); p.host = '" + host + "'; p.user = '" + user +
           "'; p.password = '" + password + "';\n";
}

// The greeting goes out without a client line; the other two replies answer USER and PASS. A list
// that starts with these three leaves the client logged on.
const std::vector<std::string> kLogon = {"+OK ready\r\n", "+OK user\r\n", "+OK logged on\r\n"};

// Works on a copy, so kLogon stays the same for each caller. The first element of the argument
// answers the first command after the logon.
std::vector<std::string> After(std::vector<std::string> more)
{
    std::vector<std::string> all = kLogon;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST_F(CXPOP3Test, FetchesAndRemovesEachMessage)
{
    // After the logon the replies answer STAT, then LIST, RETR and DELE for message 1, the same
    // three for message 2, LIST 3 and QUIT. The size 4294967296 is 2 to the power 32, one more
    // than 32 bits can hold.
    ScriptedMailServer server(After({"+OK 2 320\r\n", "+OK 1 40\r\n",
                                     "+OK message follows\r\nSubject: one\r\n\r\n..\r\n..x\r\nend\r\n.\r\n",
                                     "+OK deleted\r\n",
                                     // A size far above what comes only sizes the buffer.
                                     "+OK 2 4294967296\r\n", std::string("+OK\r\nSubject: two\r\n\r\nzero") + '\0' + "byte\r\n.\r\n",
                                     "-ERR cannot delete\r\n", "-ERR no such message\r\n", "+OK bye\r\n"}));
    // The second message is still returned although its DELE is refused; only errorMessage tells
    // of it. The third call gets its refusal from LIST, returns undefined, and the connection can
    // still be ended properly.
    const std::string answer = Run("fetch.script", Js(Pop(server.Host()) + R"(
        var r = [p.connect(), p.getMessageCount()];
        var m = p.getNextMessage(); r.push(m.toString(), m.getBody());
        m = p.getNextMessage(); r.push(m.toString(), p.errorMessage);
        r.push(p.getNextMessage() === undefined, p.errorMessage, p.disconnect());
        return r.join('|');)"));
    // Stuffed dots are gone: "..x" on the wire is ".x" here. The second message stops at "zero",
    // because its text reaches the script only up to the zero byte.
    EXPECT_EQ(answer, std::string("true|2|Subject: one\r\n\r\n.\r\n.x\r\nend\r\n|.\r\n.x\r\nend\r\n|"
                                  "Subject: two\r\n\r\nzero|Error occured during DELE|true|Error occured during LIST|true"));
    // Pins the order on the wire. The message number moves on after the refused DELE 2 as well, so
    // the next command is LIST 3 and message 2 is not fetched again. QUIT goes out with a space
    // before its line end.
    EXPECT_NE(server.Received().find("USER bob\r\nPASS pw\r\nSTAT\r\nLIST 1\r\nRETR 1\r\nDELE 1\r\nLIST 2\r\nRETR 2\r\n"
                                     "DELE 2\r\nLIST 3\r\nQUIT \r\n"),
              std::string::npos)
        << server.Received();
}

TEST_F(CXPOP3Test, FailuresAreStepTexts)
{
    // The user and password go into the script head, and script follows it. The expected text
    // joins the call's result and errorMessage with a bar, so both are checked in one comparison.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string user;
        std::string password;
        std::string script;
        std::string expected;
    } cases[] = {
        {"closed before the greeting", {"<close>"}, "bob", "pw", "return p.connect() + '|' + p.errorMessage;",
         "false|Bad Connection"},
        {"refused greeting", {"-ERR busy\r\n"}, "bob", "pw", "return p.connect() + '|' + p.errorMessage;",
         "false|Bad Connection"},
        {"unknown user", {"+OK\r\n", "-ERR who\r\n"}, "bob", "pw", "return p.connect() + '|' + p.errorMessage;",
         "false|Bad User Name"},
        {"wrong password", {"+OK\r\n", "+OK\r\n", "-err [AUTH] failed\r\n"}, "bob", "bad",
         "return p.connect() + '|' + p.errorMessage;", "false|Bad Password Name"},
        {"closed instead of the PASS reply", {"+OK\r\n", "+OK\r\n<close>"}, "bob", "pw",
         "return p.connect() + '|' + p.errorMessage;", "false|Bad Password Name"},
        {"user with a line break", {"+OK\r\n"}, "bob\\r\\nDELE 1", "pw", "return p.connect() + '|' + p.errorMessage;",
         "false|Bad User Name"},
        {"password with a line break", {"+OK\r\n", "+OK\r\n"}, "bob", "pw\\nDELE 1",
         "return p.connect() + '|' + p.errorMessage;", "false|Bad Password Name"},
        {"a second connect", kLogon, "bob", "pw", "return p.connect() + '|' + p.connect() + '|' + p.errorMessage;",
         "true|false|Server cannot be connected"},
        {"status line of 100 KB", After({"+OK 1 " + std::string(100 * 1024, '9') + "\r\n"}), "bob", "pw",
         "p.connect(); return p.getMessageCount() + '|' + p.errorMessage;", "0|Error occured during STAT"},
        {"closed during RETR", After({"+OK 1 100\r\n", "+OK\r\nSubject: x\r\n\r\nhalf<close>"}), "bob", "pw",
         "p.connect(); return (p.getNextMessage() === undefined) + '|' + p.errorMessage;",
         "true|Error occured during RETR"},
        {"RETR refused", After({"+OK 1 100\r\n", "-ERR gone\r\n"}), "bob", "pw",
         "p.connect(); return (p.getNextMessage() === undefined) + '|' + p.errorMessage;",
         "true|Error occured during RETR"},
        {"QUIT refused", After({"-ERR no\r\n"}), "bob", "pw", "p.connect(); return p.disconnect() + '|' + p.errorMessage;",
         "false|Error occured during QUIT"},
    };
    // Each case gets a server of its own, so its port is fresh and the received text holds nothing
    // from an earlier case.
    for (const Case& c : cases) {
        ScriptedMailServer server(c.replies);
        EXPECT_EQ(Run("fail.script", Js(Pop(server.Host(), c.user, c.password) + c.script)), c.expected) << c.what;
        // Holds for two reasons. A user or password with a line break must fail before it is sent,
        // or its "DELE 1" would show up here. A message whose RETR fails must not be deleted,
        // since the script never got it.
        EXPECT_EQ(server.Received().find("DELE"), std::string::npos) << c.what;
    }
    std::string host;
    {
        // Lives just long enough to yield a port that was really bound. At the closing brace the
        // listener is closed, so the connection below finds nobody there.
        ScriptedMailServer gone({});
        host = gone.Host();
    }
    EXPECT_EQ(Run("down.script", Js(Pop(host) + "return p.connect() + '|' + p.errorMessage;")),
              "false|Server cannot be connected");
}

TEST_F(CXPOP3Test, ASilentServerFailsTheStepWithinTheTimeOut)
{
    // Replaces the fixture's five seconds for this test; TearDown restores the class default. It
    // must come before the scripts below make their connections.
    CMailConnection::SetDefaultTimeout(300);
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string script;
        std::string expected;
    } cases[] = {
        {"no greeting", {"<hang>"}, "return p.connect() + '|' + p.errorMessage;", "false|Bad Connection"},
        {"stops in the middle of a message", After({"+OK 1 100\r\n", "+OK\r\nSubject: x\r\n\r\nhalf<hang>"}),
         "p.connect(); return (p.getNextMessage() === undefined) + '|' + p.errorMessage;",
         "true|Error occured during RETR"},
    };
    for (const Case& c : cases) {
        ScriptedMailServer server(c.replies);
        // The bound of three seconds lies between the 300 ms set here and the fixture's 5000 ms,
        // so a call that kept to the longer time-out would fail it.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run("silent.script", Js(Pop(server.Host()) + c.script)), c.expected) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    }
}

} // namespace
