// The program left alone costs nothing: from the moment its window shows
// the document start-up opened, with the start-up splash retiring on its
// own, it sleeps until something happens. The processor time of the whole process
// is read from /proc while nobody touches it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

const char* const kJavaText = "public class Quiet {\n"
                              "    // Nothing happens here.\n"
                              "    public static void main(String[] args) {\n"
                              "        System.out.println(\"quiet\");\n"
                              "    }\n"
                              "}\n";

// User plus system time of every thread of the process so far, in seconds;
// negative when the process is gone.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoull(field);
        if (n == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class IdleTest : public ProgramTest {};

TEST_F(IdleTest, AnOpenDocumentAndNoInputCostAlmostNoProcessorTime)
{
    const auto file = Program().AddDocument("Quiet.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({file.string()}, Splash::Leave);
    ASSERT_NE(main, 0u);
    const pid_t pid = Program().Pid();
    const double shown = CpuSeconds(pid);
    // Start-up goes on behind the shown window until it has opened the
    // document, the last of its steps, and painted it; from then on nothing
    // is due but the splash's going (while it is up, a loop that cannot
    // sleep would burn a whole processor).
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Quiet.java") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Program().SettledShot(main, "shown", Ms(1200)));  // the caret blinks: not longer
    ASSERT_TRUE(ShowsSplash(*Program().Shot(main, "splash"))) << "the splash went before the quiet time began";

    // Five seconds without input, read every half second: the span measured,
    // and where the time went if it was not spent sleeping.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double first = CpuSeconds(pid);
    ASSERT_GE(first, 0);
    std::vector<double> marks{first};
    WaitUntil(
        [&] {
            const auto elapsed = Clock::now() - start;
            if (elapsed >= std::chrono::milliseconds(500) * static_cast<int>(marks.size()))
                marks.push_back(CpuSeconds(pid));
            return !Program().Running() || elapsed >= std::chrono::seconds(5);
        },
        Ms(7000));
    const double used = CpuSeconds(pid) - first;
    ASSERT_TRUE(Program().Running()) << Program().Stderr();

    std::string profile;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        char step[32];
        std::snprintf(step, sizeof step, " %.2f", marks[i] - marks[i - 1]);
        profile += step;
    }
    std::printf("idle: %.3f CPU-s in 5 s after the document showed (%.3f from the window's first showing); per half "
                "second:%s\n",
                used, CpuSeconds(pid) - shown, profile.c_str());
    EXPECT_LT(used, 0.05) << "processor seconds per half second:" << profile;

    // The splash went by itself in that time, and the document is still shown.
    const auto shot = Program().Shot(main, "idle");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(ShowsSplash(*shot)) << "the start-up splash is still up after five seconds";
    EXPECT_NE(WindowTitle(main).find("Quiet.java"), std::string::npos) << WindowTitle(main);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
