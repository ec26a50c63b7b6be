// What the Host members reaching outside the program do: real children,
// the desktop opener, the help engine, DDE and HTTP on a loopback server.
#include "scripting/objects/OutsideCalls.h"

#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"
#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

extern int g_defaultCodePage;

namespace {

// Polls until the condition holds or five seconds pass.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

CString C(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

using OutsideCalls = TempTree;

} // namespace

// The child runs, and once it has ended nothing of it stays behind.
TEST_F(OutsideCalls, ExecuteRunsAChildThatIsCollected)
{
    const std::string out = N("child.txt");
    ASSERT_TRUE(ExecuteProgram(u"/bin/sh", C("sh -c \"echo $$ > " + out + ".part && mv " + out + ".part " + out + "\"")));
    ASSERT_TRUE(WaitFor([&] { return Exists("child.txt"); }));
    const std::string pid = Read("child.txt").substr(0, Read("child.txt").find('\n'));
    ASSERT_FALSE(pid.empty());
    // A zombie would keep its /proc entry.
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists("/proc/" + pid); }));

    struct Case {
        const char16_t* program;
        const char16_t* line;
    } failures[] = {{u"/no/such/program", u"x"}, {u"", u""}, {u"", u"/bin/sh -c true"}};
    for (const Case& c : failures) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.program));
        EXPECT_FALSE(ExecuteProgram(c.program, c.line));
    }
    const std::u16string withNul(u"/bin/sh\0-c", 10);
    EXPECT_FALSE(ExecuteProgram(CString(withNul.data(), int(withNul.size())), u"sh -c true"));
}

TEST_F(OutsideCalls, ShellExecuteHandsTheVerbToTheDesktop)
{
    const std::string opener = N("opener");
    // Each script writes aside and renames, so that the file shows only once
    // it is whole.
    MakeFile("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + N("opened.part") + " && mv " + N("opened.part") + " " +
                           N("opened.txt") + "\n",
             0755);
    MakeFile("doc.txt");
    MakeFile("prog", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + N("ran.part") + " && mv " + N("ran.part") + " " + N("ran.txt") + "\n",
             0755);
    setenv("VESK_OPEN_COMMAND", opener.c_str(), 1);
    EXPECT_TRUE(ShellExecuteVerb(nullptr, u"open", C(N("doc.txt")), u""));
    EXPECT_TRUE(WaitFor([&] { return Exists("opened.txt"); }));
    EXPECT_EQ(Read("opened.txt"), N("doc.txt") + "\n");
    // With a program: the program runs with the target as its parameters.
    EXPECT_TRUE(ShellExecuteVerb(nullptr, u"open", C(N("doc.txt")), C(N("prog"))));
    EXPECT_TRUE(WaitFor([&] { return Exists("ran.txt"); }));
    EXPECT_EQ(Read("ran.txt"), N("doc.txt") + "\n");
    EXPECT_FALSE(ShellExecuteVerb(nullptr, u"open", C(N("missing.txt")), u""));
    unsetenv("VESK_OPEN_COMMAND");
}

TEST_F(OutsideCalls, WinHelpAsksOnlyForAnExistingFileAndAKnownCommand)
{
    MakeFile("help.hlp");
    struct Case {
        const char16_t* command;
        std::string file;
        bool asks;
    } cases[] = {{u"Keyword", N("help.hlp"), true},
                 {u"CONTENTS", N("help.hlp"), true},
                 {u"Index", N("help.hlp"), false},
                 {u"Keyword", N("none.hlp"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.command) + " " + c.file);
        g_usedWinHelp = false;
        // No help engine here: it never shows anything.
        EXPECT_FALSE(ShowWinHelp(nullptr, c.command, C(c.file), u"key"));
        EXPECT_EQ(g_usedWinHelp, c.asks);
        // Shut-down closes the engine once, only after it was used.
        EXPECT_EQ(CloseWinHelpIfUsed(nullptr), c.asks);
        EXPECT_FALSE(CloseWinHelpIfUsed(nullptr));
    }
}

TEST_F(OutsideCalls, DdeCommandsGoThroughTheCodePage)
{
    const int saved = g_defaultCodePage;
    g_defaultCodePage = 1252;
    // U+20AC is 0x80 in that page, not its low byte 0xAC.
    EXPECT_EQ(DdeCommandBytes(u"[open(\"\u00e9\u20ac\")]"), std::string("[open(\"\xe9\x80\")]\0", 13));
    g_defaultCodePage = saved;
    static int sent = 0;
    sent = 0;
    EXPECT_FALSE(SendDdeCommand(u"NoSuchService", u"System", u"[x]", [] { ++sent; }));
    EXPECT_EQ(sent, 0);
}

TEST_F(OutsideCalls, HttpPostReadsTheWholeAnswer)
{
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('A' + i % 23);
    LoopbackGate firstPieceSent, restMayGo;
    LoopbackRequest seen;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        seen = r;
        if (r.path == "/big") {
            reply.StartChunked(200);
            for (size_t pos = 0; pos < big.size(); pos += 65536) reply.Chunk(big.substr(pos, 65536));
            reply.EndChunks();
        } else if (r.path == "/slow") {
            reply.StartChunked(200);
            reply.Chunk("one,");
            firstPieceSent.Open();
            restMayGo.Wait();
            reply.Chunk("two,");
            reply.Chunk("three");
            reply.EndChunks();
        } else {
            reply.Whole(404, "not here");
        }
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    CString got = PostToHttpServer(u"X-Script: yes\r\n", C(base + "/big"), u"a=1&b=\u00e9");
    EXPECT_EQ(got.GetLength(), int(big.size()));
    EXPECT_TRUE(vesk::Utf16ToUtf8(got.View()) == big);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.headers["x-script"], "yes");
    EXPECT_EQ(seen.headers["content-length"], std::to_string(seen.body.size()));
    EXPECT_EQ(vesk::Utf8ToUtf16(seen.body).substr(0, 8), u"a=1&b=\u00e9");

    // While the server holds the rest back, the post waits for it rather
    // than answering with the first piece.
    auto slow = std::async(std::launch::async, [&] { return PostToHttpServer(u"", C(base + "/slow"), u""); });
    ASSERT_TRUE(firstPieceSent.Wait());
    EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    restMayGo.Open();
    EXPECT_EQ(slow.get(), CString(u"one,two,three"));
    EXPECT_EQ(PostToHttpServer(u"", C(base + "/missing"), u"x"), CString(u""));
    EXPECT_EQ(PostToHttpServer(u"", C("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/"), u"x"),
              CString(u""));
    struct Bad {
        const char16_t* url;
    } bad[] = {{u""}, {u"not a url"}, {u"http://"}, {u"http://127.0.0.1:99999/"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(b.url));
        EXPECT_EQ(PostToHttpServer(u"", b.url, u"x"), CString(u""));
    }
}
