// The end of the session: every top-level window of the process is asked,
// the first refusal keeps the session, and the windows that agreed learn the
// outcome; the signals that ask a process to end reach the program on a
// thread of their own.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/synch.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/SessionEnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

class SessionEnd : public ::testing::Test, public WinTest {};

// What one of the test's windows was told, in the order it happened.
struct Told {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};

std::vector<Told> SessionMessages(const std::vector<HWND>& mine)
{
    std::vector<Told> out;
    for (const Logged& l : MessageLog::Get().Entries())
        if ((l.msg == WM_QUERYENDSESSION || l.msg == WM_ENDSESSION) &&
            std::find(mine.begin(), mine.end(), l.hwnd) != mine.end())
            out.push_back({l.hwnd, l.msg, l.wParam});
    return out;
}

int g_signalPipe = -1;

} // namespace

TEST_F(SessionEnd, TheFirstRefusalKeepsTheSessionAndOnlyTheWindowsThatAgreedAreTold)
{
    const struct {
        const char* name;
        int refusing; // index of the window that answers FALSE, -1: none
    } cases[] = {{"all agree", -1}, {"the second asked refuses", 1}, {"the first asked refuses", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::Get().Clear();
        ClearHandlers();
        const std::vector<HWND> mine = {Make(WS_POPUP), Make(WS_POPUP | WS_VISIBLE), Make(WS_OVERLAPPEDWINDOW)};
        // Which window is asked second depends on the z-order: the handler
        // refuses at the c.refusing-th question among the test's windows.
        std::atomic<int> asked{0};
        SetHandler(nullptr, [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
            if (msg != WM_QUERYENDSESSION || std::find(mine.begin(), mine.end(), hwnd) == mine.end()) return false;
            EXPECT_EQ(lParam, 0x80000000); // the flags are passed on
            *r = asked++ == c.refusing ? FALSE : TRUE;
            return true;
        });
        const BOOL ended = vesk::EndSessionOfWindows(0x80000000);
        EXPECT_EQ(ended, c.refusing < 0 ? TRUE : FALSE);

        const std::vector<Told> told = SessionMessages(mine);
        const size_t questions = c.refusing < 0 ? mine.size() : static_cast<size_t>(c.refusing + 1);
        const size_t agreed = c.refusing < 0 ? mine.size() : static_cast<size_t>(c.refusing);
        ASSERT_EQ(told.size(), questions + agreed);
        for (size_t i = 0; i < questions; ++i) EXPECT_EQ(told[i].msg, static_cast<UINT>(WM_QUERYENDSESSION)) << i;
        for (size_t i = 0; i < agreed; ++i) {
            const Told& end = told[questions + i];
            EXPECT_EQ(end.msg, static_cast<UINT>(WM_ENDSESSION));
            EXPECT_EQ(end.hwnd, told[i].hwnd) << "told in the order they were asked";
            EXPECT_EQ(end.wParam, static_cast<WPARAM>(ended));
        }
        for (HWND h : mine) DestroyWindow(h);
        made.clear();
    }
}

TEST_F(SessionEnd, AskedFromAnotherThreadEachWindowAnswersOnItsOwnThread)
{
    HWND h = Make(WS_POPUP);
    const DWORD me = GetCurrentThreadId();
    std::atomic<int> onOwner{0};
    SetHandler(h, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_QUERYENDSESSION && msg != WM_ENDSESSION) return false;
        if (GetCurrentThreadId() == me) ++onOwner;
        *r = TRUE;
        return true;
    });
    std::atomic<int> ended{-1};
    std::thread bridge([&] { ended = vesk::EndSessionOfWindows(0); });
    EXPECT_TRUE(dt::PumpUntil([&] { return ended.load() != -1; }, 10000));
    bridge.join();
    EXPECT_EQ(ended.load(), TRUE);
    EXPECT_EQ(onOwner.load(), 2);
}

TEST(SessionSignals, ASignalReachesTheHandlerOnTheWatchingThread)
{
    // In a child process of its own: the watched signals are blocked for the
    // whole process there, as the program does before it starts threads.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        g_signalPipe = fds[1];
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGHUP);
        sigaddset(&set, SIGTERM);
        static pthread_t mainThread = pthread_self();
        vesk::WatchSignals(set, [](int sig) {
            // Not in signal context: the handler runs on the watcher, not on
            // the thread the signal was sent to.
            const char report[2] = {static_cast<char>(sig), pthread_equal(pthread_self(), mainThread) ? 'm' : 'w'};
            if (write(g_signalPipe, report, 2) != 2) _exit(2);
            if (sig == SIGTERM) _exit(0);
        });
        kill(getpid(), SIGHUP);
        kill(getpid(), SIGTERM);
        for (;;) pause();
    }
    close(fds[1]);
    std::string got;
    pollfd p{fds[0], POLLIN, 0};
    while (got.size() < 4 && poll(&p, 1, 10000) > 0) {
        char buffer[8];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (got.size() < 4) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_EQ(got, std::string({static_cast<char>(SIGHUP), 'w', static_cast<char>(SIGTERM), 'w'}));
    ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the process by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
