// The VM debugger's connection: one connection at a time, a call whose
// reply does not come fails after its time limit, and a JVM that dies
// during a call ends it at once.
#include "tests/java/msvm/MsvmJvm.h"

#include "java/jdwp/JDWPConstants.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using msvmtest::MsvmJvm;

// Each test launches a JVM on an endless loop and checks how the connection behaves at its limits.
// To get a call that is not answered, the JVM is frozen with a signal while its socket stays open.
// The order is to wait for the start event, resume, freeze, and then make the call.
class MsvmConnectionTest : public MsvmJvm {
protected:
    // Stops the JVM and waits until the system shows it stopped.
    bool StopJvm()
    {
        if (kill(pid, SIGSTOP) != 0) return false;
        const DWORD start = GetTickCount();
        // SIGSTOP takes effect some time after kill returns, so the state is polled for up to ten
        // seconds.
        while (GetTickCount() - start < 10000) {
            std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
            std::stringstream text;
            text << file.rdbuf();
            const std::string stat = text.str();
            // The state letter stands two places after the bracket that closes the program name,
            // as in "123 (java) T". The name may hold brackets itself, so the last one is sought.
            const std::size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') return true;
        }
        return false;
    }
};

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
    // The refused attempt must leave the first connection working.
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
}

TEST_F(MsvmConnectionTest, ACallWithoutAReplyFailsAfterItsTimeLimit)
{
    if (!Launch("msvm-stopped", kLoop)) GTEST_SKIP() << "no JDK";
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
    ASSERT_TRUE(vm->Resume());
    ASSERT_TRUE(StopJvm());
    const DWORD start = GetTickCount();
    EXPECT_TRUE(vm->AllThreads().empty());
    const DWORD spent = GetTickCount() - start;
    // Allows 100 ms for the coarse steps of the tick counter.
    EXPECT_GE(spent, MsvmConnection::kReplyLimit - 100);
    EXPECT_LT(spent, MsvmConnection::kReplyLimit + 3000);
    kill(pid, SIGCONT);
}

TEST_F(MsvmConnectionTest, AJvmKilledDuringACallEndsTheCall)
{
    if (!Launch("msvm-killed", kLoop)) GTEST_SKIP() << "no JDK";
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
    ASSERT_TRUE(vm->Resume());
    ASSERT_TRUE(StopJvm());
    // A second thread has to do this, because the call blocks the current one.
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
