// The program left alone costs nothing: from the moment its window shows
// the document start-up opened, with the start-up splash retiring on its
// own, it sleeps until something happens. The processor time of the whole process
// is read from /proc while nobody touches it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The first button of the main toolbar, below the menu bar, in the main
// window's inside.
constexpr int kToolbarButtonX = 22;
constexpr int kToolbarButtonY = 59;
// From the first showing the document still opens and paints once (under
// the sanitizers on a loaded machine up to 0.9 s); a loop that cannot sleep
// would use five seconds in five.
constexpr double kFirstShowingBound = 1.5;
// With a document open the caret blinks, every 530 ms: each blink wakes the
// main thread to invert the caret and waits on the X server's answer, a few
// sleeps each. Under the sanitizers, beside other programs building, drawing
// it (a window DC, the toolkit's own redraw of the damaged rectangle) costs up
// to 30 ms of processor a second. A loop that cannot sleep would use a whole
// second each second, and a timer that polls would wake the thread far more
// often than the caret does: the bounds sit between the two. The count is of
// the thread's voluntary switches, which include waits for a lock another
// thread holds: with the blinks alone it measured 22 to 46 in full runs, a
// polling timer of a few milliseconds gives hundreds.
constexpr double kBlinkingCpuBound = 0.3;  // processor seconds in five seconds
constexpr long kBlinkingWakeBound = 4 * (5000 / 530) + 20;

// How often a thread has gone to sleep so far (its task's status file):
// each wake-up of the thread ends with one; -1 when it cannot be read.
long ThreadSleeps(const std::filesystem::path& status)
{
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

long MainThreadSleeps(pid_t pid)
{
    return ThreadSleeps("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
}

// The same, summed over every thread of the process.
long ProcessSleeps(pid_t pid)
{
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        total += std::max(0L, ThreadSleeps(task.path() / "status"));
    return total;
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
    // The splash stays three seconds; a loaded machine may take longer to
    // open and paint the document, and then only the quiet after it is
    // measured.
    if (!ShowsSplash(*Program().Shot(main, "splash")))
        std::printf("note: the splash went before the quiet time began (a loaded machine)\n");

    // Five seconds without input, read every half second: the span measured,
    // and where the time went if it was not spent sleeping.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const long sleepsBefore = MainThreadSleeps(pid);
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
    const long wakes = MainThreadSleeps(pid) - sleepsBefore;
    ASSERT_TRUE(Program().Running()) << Program().Stderr();

    std::string profile;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        char step[32];
        std::snprintf(step, sizeof step, " %.2f", marks[i] - marks[i - 1]);
        profile += step;
    }
    std::printf("idle: %.3f CPU-s and %ld wake-ups in 5 s after the document showed (%.3f from the window's first "
                "showing); per half second:%s\n",
                used, wakes, CpuSeconds(pid) - shown, profile.c_str());
    EXPECT_LT(used, kBlinkingCpuBound) << "processor seconds per half second:" << profile;
    EXPECT_LT(wakes, kBlinkingWakeBound) << "the main thread woke " << wakes << " times in five seconds";

    // The splash went by itself in that time, and the document is still shown.
    const auto shot = Program().Shot(main, "idle");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(ShowsSplash(*shot)) << "the start-up splash is still up after five seconds";
    EXPECT_NE(WindowTitle(main).find("Quiet.java"), std::string::npos) << WindowTitle(main);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Processor seconds the program uses in five seconds from now, with the
// steps per half second for the message when it is too much.
struct FiveSeconds {
    double used = -1;
    std::vector<double> steps;  // per half second
    std::string profile;
};

FiveSeconds MeasureFiveSeconds(ProgramHarness& program, double since)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<double> marks{since};
    WaitUntil(
        [&] {
            const auto elapsed = Clock::now() - start;
            if (elapsed >= std::chrono::milliseconds(500) * static_cast<int>(marks.size()))
                marks.push_back(CpuSeconds(program.Pid()));
            return !program.Running() || elapsed >= std::chrono::seconds(5);
        },
        Ms(7000));
    FiveSeconds r;
    r.used = CpuSeconds(program.Pid()) - since;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        r.steps.push_back(marks[i] - marks[i - 1]);
        char step[32];
        std::snprintf(step, sizeof step, " %.2f", marks[i] - marks[i - 1]);
        r.profile += step;
    }
    return r;
}

TEST_F(IdleTest, FromTheWindowsFirstShowingTheStartUpEndsAndTheProgramSleeps)
{
    // Counted from the moment the window shows: start-up's last steps (the
    // document opened and painted, the frame's title and menu bar brought
    // up to date) are done once, and nothing goes on laying out or polling
    // after them.
    const auto file = Program().AddDocument("Quiet.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({file.string()}, Splash::Leave);
    ASSERT_NE(main, 0u);
    const double shown = CpuSeconds(Program().Pid());
    ASSERT_GE(shown, 0);
    const FiveSeconds five = MeasureFiveSeconds(Program(), shown);
    ASSERT_TRUE(Program().Running()) << Program().Stderr();
    std::printf("from the first showing: %.3f CPU-s in 5 s; per half second:%s\n", five.used, five.profile.c_str());
    // The first second opens and paints the document (a burst, which a
    // loaded machine stretches into the next second); from then on the
    // program sleeps between blinks: the last three seconds cost no more
    // than blinking does.
    double lastThreeSeconds = 0;
    for (std::size_t i = 4; i < five.steps.size(); ++i) lastThreeSeconds += five.steps[i];
    EXPECT_LT(five.used, kFirstShowingBound) << "processor seconds per half second:" << five.profile;
    EXPECT_LT(lastThreeSeconds, kBlinkingCpuBound * 3 / 5) << "processor seconds per half second:" << five.profile;
    EXPECT_NE(WindowTitle(main).find("Quiet.java"), std::string::npos) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(IdleTest, AProjectShownInThePanelCostsAlmostNoProcessorTime)
{
    // The panel's trees follow the disk through the kernel's change
    // notifications: with nothing changing, their workers and the main
    // window sleep, whatever the size of the project.
    namespace fs = std::filesystem;
    const fs::path src = Program().WorkDir() / "acme" / "src";
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 10; ++file)
            WriteFileText(src / ("p" + std::to_string(folder)) / ("C" + std::to_string(file) + ".java"), "class C {}\n");
    Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\nfunction Run() {\n"
                      "  var p = Host.newProject('" + (Program().WorkDir() / "quiet.project").string() + "');\n"
                      "  p.addPackage(Host.newPackage('Java', '" + src.string() + "', '" +
                          (Program().WorkDir() / "out").string() + "', 'com.acme'));\n"
                      "  Application.selectWorkspaceTab('Folder');\n"
                      "  Application.setConfiguration('Check', 'opened', 'yes');\n"
                      "}\nfunction OnNotify() { Run(); }\nfunction OnEvent() { Run(); }\n!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("opened=yes"); })) << ReadFileText(Program().LogFile());
    SettleAfterStart(main);
    ASSERT_TRUE(Program().SettledShot(main, "project_shown", Ms(3000)));
    const pid_t pid = Program().Pid();
    const long mainBefore = MainThreadSleeps(pid), allBefore = ProcessSleeps(pid);
    const FiveSeconds five = MeasureFiveSeconds(Program(), CpuSeconds(pid));
    ASSERT_TRUE(Program().Running()) << Program().Stderr();
    const long mainWakes = MainThreadSleeps(pid) - mainBefore, allWakes = ProcessSleeps(pid) - allBefore;
    std::printf("project in the panel: %.3f CPU-s, %ld wake-ups of the main thread and %ld of all threads in 5 s; "
                "per half second:%s\n",
                five.used, mainWakes, allWakes, five.profile.c_str());
    // No caret blinks here: the bounds of the pointer check, and for every
    // thread together what a poll of a few times a second would pass.
    EXPECT_LT(five.used, 0.05) << "processor seconds per half second:" << five.profile;
    EXPECT_LT(mainWakes, 15) << "the main thread woke " << mainWakes << " times in five seconds";
    EXPECT_LT(allWakes, 60) << "the threads woke " << allWakes << " times in five seconds";
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(IdleTest, ThePointerRestingOnTheToolbarCostsAlmostNoProcessorTime)
{
    // A toolbar button under the pointer is drawn hot, its prompt is in the
    // status bar and its tip comes up: all of them learn that the pointer has
    // left when it does, so none of them wakes the program to look.
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    // The display's pointer may still rest where a test before this one left
    // it, on the button itself: the picture at rest is taken with it away.
    ASSERT_TRUE(MovePointer(main, kToolbarButtonX + 300, kToolbarButtonY + 300));
    const auto still = Program().SettledShot(main, "toolbar_at_rest");
    ASSERT_TRUE(still);
    ASSERT_TRUE(MovePointer(main, kToolbarButtonX - 3, kToolbarButtonY));
    ASSERT_TRUE(MovePointer(main, kToolbarButtonX, kToolbarButtonY));
    // The button under the pointer is drawn hot; the picture then settles
    // (the tip comes up after its delay).
    std::optional<Image> hot;
    const bool raised = WaitUntil([&] {
        hot = Program().Shot(main, "pointer_on_toolbar");
        if (!hot) return false;
        int changed = 0;
        for (int y = kToolbarButtonY - 10; y < kToolbarButtonY + 10; ++y)
            for (int x = kToolbarButtonX - 12; x < kToolbarButtonX + 12; ++x)
                if (!(hot->At(x, y) == still->At(x, y))) ++changed;
        return changed >= 10;
    });
    ASSERT_TRUE(raised) << "the button under the pointer is not drawn hot";
    Program().SettledShot(main, "pointer_on_toolbar_settled", Ms(1500));
    const long sleepsBefore = MainThreadSleeps(Program().Pid());
    const FiveSeconds five = MeasureFiveSeconds(Program(), CpuSeconds(Program().Pid()));
    ASSERT_TRUE(Program().Running()) << Program().Stderr();
    // A timer looking for the pointer would wake it several times a second.
    const long wakes = MainThreadSleeps(Program().Pid()) - sleepsBefore;
    EXPECT_LT(wakes, 15) << "the main thread woke " << wakes << " times in five seconds";
    std::printf("pointer on the toolbar: %.3f CPU-s and %ld wake-ups in 5 s; per half second:%s\n", five.used, wakes,
                five.profile.c_str());
    EXPECT_LT(five.used, 0.05) << "processor seconds per half second:" << five.profile;
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
