// The Process script object over real children: its input reaches the child
// it runs, a later run's child keeps receiving it after an earlier run ends,
// and texts sent with no session are dropped.
#include "java/CXProcess.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "tests/java/process/SessionTestFrame.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

class CXProcessTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        savedCodePage = g_defaultCodePage;
        g_defaultCodePage = CP_UTF8;
        VariantInit(&missing);
        process = new CXProcess;
    }
    void TearDown() override
    {
        process->GetIDispatch(FALSE)->Release();
        SessionTest::TearDown();
        g_defaultCodePage = savedCodePage;
    }
    int Count(const std::string& text)
    {
        const std::string out = frame->Output();
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
    CXProcess* process = nullptr;
    VARIANT missing;
    int savedCodePage = 0;
};

TEST_F(CXProcessTest, SecondRunKeepsItsSessionWhenTheFirstEnds)
{
    process->SendCommand(u"before any run\n"); // dropped: no session
    ASSERT_EQ(process->Run(u"/bin/cat", u"cat", u"first.script", missing), 1);
    ASSERT_EQ(process->Run(u"/bin/cat", u"cat", u"second.script", missing), 1);
    // The first run's entry is the older one: stopping it ends the first cat.
    CStopCommand* first = GetStopCommandAt(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(StopRegisteredCommand(first));
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    process->SendCommand(u"to the second\n");
    ASSERT_TRUE(WaitForOutput("to the second\r\n"));
    process->SendCommand(u"\x1a");
    ASSERT_TRUE(WaitFor([&] { return Count("Interactive Session Ended") == 2; }));
    process->SendCommand(u"after the end\n"); // dropped: the session is gone
    EXPECT_EQ(frame->Output().find("before any run"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] {
        int ends = 0;
        for (const ScriptRun& r : frame->ScriptRuns()) ends += (r.path == "first.script" || r.path == "second.script");
        return ends == 2;
    }));
}

// Without a stop entry nothing is listed and no end script runs.
TEST_F(CXProcessTest, RunWithoutStopEntry)
{
    VARIANT no;
    VariantInit(&no);
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    ASSERT_EQ(process->Run(u"/bin/sh", u"sh -c \"echo done\"", u"end.script", no), 1);
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    EXPECT_EQ(frame->Output(), "done\r\nInteractive Session Ended\r\n");
    EXPECT_TRUE(frame->ScriptRuns().empty());
}

TEST_F(CXProcessTest, RunRefusesWhatCannotStart)
{
    EXPECT_EQ(process->Run(u"", u"", u"end.script", missing), 0);
    EXPECT_EQ(process->Run(u"/no/such/program", u"program", u"end.script", missing), 0);
    process->SendCommand(u"nowhere\n");
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
}

} // namespace
