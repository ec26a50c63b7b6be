// The VM debugger's connection: one connection at a time, a call whose
// reply does not come fails after its time limit, and a JVM that dies
// during a call ends it at once.
#include "tests/java/msvm/MsvmJvm.h"

#include "java/jdwp/JDWPConstants.h"

#include <signal.h>

#include <thread>

namespace {

using msvmtest::MsvmJvm;

class MsvmConnectionTest : public MsvmJvm {};

const char* const kLoop = "public class Main {\n"
                          "    public static void main(String[] args) {\n"
                          "        long n = 0;\n"
                          "        while (true) n++;\n"
                          "    }\n"
                          "}\n";

TEST_F(MsvmConnectionTest, ASecondConnectionIsRefused)
{
    if (!Launch("msvm-second", kLoop)) GTEST_SKIP() << "no JDK";
    EXPECT_EQ(MsvmConnection::Listen([](const MsvmEvent&) {}), nullptr);
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
}

TEST_F(MsvmConnectionTest, ACallWithoutAReplyFailsAfterItsTimeLimit)
{
    if (!Launch("msvm-stopped", kLoop)) GTEST_SKIP() << "no JDK";
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
    ASSERT_TRUE(vm->Resume());
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(vm->AllThreads().empty());
    const DWORD spent = GetTickCount() - start;
    EXPECT_GE(spent, MsvmConnection::kReplyLimit - 100);
    EXPECT_LT(spent, MsvmConnection::kReplyLimit + 3000);
    kill(pid, SIGCONT);
}

TEST_F(MsvmConnectionTest, AJvmKilledDuringACallEndsTheCall)
{
    if (!Launch("msvm-killed", kLoop)) GTEST_SKIP() << "no JDK";
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
    ASSERT_TRUE(vm->Resume());
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    std::thread killer([this] { kill(pid, SIGKILL); });
    const DWORD start = GetTickCount();
    EXPECT_TRUE(vm->AllThreads().empty());
    EXPECT_LT(GetTickCount() - start, MsvmConnection::kReplyLimit);
    killer.join();
    EXPECT_TRUE(WaitForEvent(MsvmEvent::kEnded));
    EXPECT_TRUE(connection->Ended());
    connection.reset();
}

} // namespace
