/*
 * Checks how text for the output panel travels from its writers to the main window, with a
 * TestMainFrame in the window's place that records the requests it receives. Text written on the
 * window's own thread is there when the call returns, while posted text waits in a queue until
 * messages are pumped, so the tests pump before they read it. With no frame alive, the text goes
 * to the installed sink instead. The sink, the log path and the trace and shutdown flags are
 * process-wide, so a test that changes one sets it back.
 */
#include "tests/app/TestMainFrame.h"

#include "app/shell/AppFolders.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Every line of the received texts, in arrival order.
std::vector<std::string> Lines(const std::vector<std::string>& texts)
{
    // Splitting at the line feed and dropping the carriage return makes the result independent of
    // how lines were joined: one text "a\r\nb\r\n" gives the same two entries as two separate
    // texts. Empty lines are left out.
    std::vector<std::string> out;
    for (const auto& t : texts) {
        std::istringstream in(t);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) out.push_back(line);
        }
    }
    return out;
}

TEST(OutputLines, LinesFromEightWorkerThreadsAllArriveInOrderPerThread)
{
    TestMainFrame frame;
    constexpr int kThreads = 8, kLines = 200;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &running] {
            for (int i = 0; i < kLines; ++i) {
                const std::u16string line = vesk::Utf8ToUtf16("T" + std::to_string(t) + " " + std::to_string(i) + "\r\n");
                // Half the threads wait for each line, half only queue it.
                if (t % 2)
                    PostOutputText(line.c_str());
                else
                    WriteOutput(line.c_str());
            }
            --running;
        });
    }
    // The user-interface thread keeps serving until every worker is done.
    while (running > 0) WaitWithMessages(10);
    for (auto& w : workers) w.join();
    // Posted lines can still be queued after their thread has ended, so they are drained before
    // the texts are read.
    PumpPendingMessages(TRUE);

    std::map<int, int> next;
    int total = 0;
    for (const auto& line : Lines(frame.Texts())) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "T%d %d", &t, &i), 2) << line;
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        // Following the number just seen keeps one lost line from failing the check for the rest
        // of that thread: after 4 and 6 the next expected is 7.
        next[t] = i + 1;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kLines);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "thread " << t;
}

TEST(OutputLines, PostedPiecesJoinWithTheirOwnKindUntilALineEndIsTaken)
{
    // Pieces for another target, kind or flags are never joined into a text
    // (they stay queued for their own turn); joining ends once a piece that
    // is exactly a line end has been taken.
    auto* other = reinterpret_cast<COutputEdit*>(static_cast<uintptr_t>(0x1000));
    struct Piece {
        const char16_t* text;
        int kind;
        COutputEdit* target;
        int flag;
    };
    // In the third case the piece of kind -2 stays alone, the two line ends of kind -1 go
    // together, and "third" starts a new text because the second line end closed the one before. A
    // line end that opens a text does not close it; one taken afterwards does.
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<std::string> appended;
    } cases[] = {
        {"words then a line end",
         {{u"two", -1, nullptr, 1}, {u" words", -1, nullptr, 1}, {u"\r\n", -1, nullptr, 1}, {u"after", -1, nullptr, 1}},
         {"two words\r\n", "after"}},
        {"a line end first takes the pieces up to the next line end",
         {{u"\r\n", -1, nullptr, 1}, {u"x", -1, nullptr, 1}, {u"\r\n", -1, nullptr, 1}, {u"y", -1, nullptr, 1}},
         {"\r\nx\r\n", "y"}},
        {"another kind",
         {{u"first", -2, nullptr, 1}, {u"\r\n", -1, nullptr, 1}, {u"\r\n", -1, nullptr, 1}, {u"third", -1, nullptr, 1}},
         {"first", "\r\n\r\n", "third"}},
        {"another target",
         {{u"mine", -1, nullptr, 1}, {u"theirs", -1, other, 1}, {u" more", -1, nullptr, 1}},
         {"mine", "theirs", " more"}},
        {"other flags", {{u"a", -1, nullptr, 1}, {u"b", -1, nullptr, 0}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMainFrame frame;
        // The pieces are all queued before the pump runs, so the first one handled finds the
        // others waiting to be joined.
        for (const Piece& p : c.pieces) EXPECT_TRUE(PostOutputText(p.text, p.kind, p.target, p.flag));
        PumpPendingMessages(TRUE);
        EXPECT_EQ(frame.Texts(), c.appended);
        const auto requests = frame.Requests();
        // The size test keeps the indexing in range when the comparison above has failed, since
        // EXPECT does not stop the test.
        if (requests.size() >= 2 && std::string(c.name) == "another target") {
            EXPECT_EQ(requests[0].target, nullptr);
            EXPECT_EQ(requests[1].target, other);
        }
    }
}

TEST(OutputLines, RecordsAndFormsAsTheOutputPanelReceivesThem)
{
    TestMainFrame frame;
    WriteOutput(nullptr);
    WriteOutput(u"x", -4, nullptr, 0, 0);
    WriteNarrowOutput("narrow\r\n");
    WriteLocatedMessage(12, u"bad thing", u"/src/a.java", -2, nullptr, 1);
    // Line number 0 stands for no line, so the word "Line" is missing from the text; the empty
    // line text two calls further down works the same way.
    WriteLocatedMessage(0, u"no line", u"/src/a.java", 0, nullptr, 0);
    WriteLocatedMessageText(u"7", u"text line", u"/src/b.js", nullptr);
    WriteLocatedMessageText(u"", u"none", u"/src/b.js", nullptr);
    // Neither the clear nor the trace with its flag off adds a text, so ten calls leave eight.
    ClearOutput(nullptr, 1);
    WriteTrace(u"hidden");
    g_bTraceScripts = 1;
    WriteTrace(u"shown");
    g_bTraceScripts = 0;

    EXPECT_EQ(frame.Texts(), (std::vector<std::string>{
                                 "", "x", "narrow\r\n", "File \"/src/a.java\" Line 12: bad thing",
                                 "File \"/src/a.java\" : no line", "File \"/src/b.js\" Line 7 : text line",
                                 "File \"/src/b.js\" : none", "Trace: shown\r\n"}));
    const auto r = frame.Requests();
    EXPECT_EQ(r[1].kind, -4);
    EXPECT_EQ(r[1].flag, 0);
    EXPECT_EQ(r[5].kind, -2);
    EXPECT_EQ(frame.forward, (std::vector<WPARAM>{0, 0, 0, 1, 0, 1, 1, 0}))
        << "located messages with a kind bring their tab forward";
}

TEST(OutputLines, ClearOutputSendsItsOwnMessage)
{
    TestMainFrame frame;
    std::vector<std::pair<WPARAM, int>> clears;
    frame.handler = [&](UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        // False leaves the message to the frame's usual handling.
        if (msg != UM_CLEAR_OUTPUT) return false;
        auto* r = reinterpret_cast<OutputRequest*>(l);
        EXPECT_TRUE(r->text.IsEmpty());
        clears.emplace_back(w, r->kind);
        return true;
    };
    ClearOutput(nullptr, 1);
    ClearOutput(nullptr, 0);
    // The second argument of ClearOutput arrives as the WPARAM, and the kind is 0 both times.
    EXPECT_EQ(clears, (std::vector<std::pair<WPARAM, int>>{{1, 0}, {0, 0}}));
    EXPECT_TRUE(frame.Texts().empty());
}

TEST(OutputLines, WithoutMainWindowTextGoesToTheSinkOrNowhere)
{
    std::vector<std::string> sunk;
    WriteOutput(u"dropped");
    EXPECT_FALSE(PostOutputText(u"dropped too"));
    SetOutputSink([&](const OutputRequest& r, WPARAM) { sunk.push_back(U8(r.text)); });
    WriteOutput(u"early");
    // False means that no message was queued, not that the text was lost: the sink has received
    // it.
    EXPECT_FALSE(PostOutputText(u"posted early")) << "nothing was posted";
    ClearOutput(nullptr, 0);
    {
        // While this frame lives it takes the text in place of the sink; its end at the closing
        // brace brings the sink back for "late".
        TestMainFrame frame;
        WriteOutput(u"to the window");
        EXPECT_EQ(frame.Texts(), std::vector<std::string>{"to the window"});
    }
    WriteOutput(u"late");
    // The sink refers to the local vector, so it is removed before that goes out of scope.
    SetOutputSink({});
    EXPECT_EQ(sunk, (std::vector<std::string>{"early", "posted early", "late"}));

    // Closing: posts are refused and their records freed (the sanitizer checks).
    TestMainFrame frame;
    // A frame exists now, so the refusal comes from the flag and not from a missing window.
    g_bShuttingDown = 1;
    EXPECT_FALSE(PostOutputText(u"closing"));
    g_bShuttingDown = 0;
    PumpPendingMessages(TRUE);
    EXPECT_TRUE(frame.Texts().empty());
}

class LogSinkTest : public TempTree {};

TEST_F(LogSinkTest, LogFileSinkKeepsStartupErrors)
{
    const CString saved = g_logPath;
    g_logPath = P("Tarvex.log").c_str();
    // No frame is created here, so the writes go through the sink to the file at g_logPath.
    SetOutputSink(LogFileOutputSink());
    WriteOutput(u"Error: one\r\n");
    WriteLocatedMessage(3, u"two", u"/a.script", -2, nullptr, 1);
    SetOutputSink({});
    g_logPath = saved;
    // The located message was passed without a line end, yet one follows it in the file, while
    // "Error: one\r\n" does not get a second.
    EXPECT_EQ(Read("Tarvex.log"), "Error: one\r\nFile \"/a.script\" Line 3: two\r\n");
}

} // namespace
