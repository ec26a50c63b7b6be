// Two starts of the program at the same moment, each with a file, from the
// same install and user: one main window stays and shows both files; the
// other start hands its file over and ends. Which of the two gets there
// first is left to chance, so either may be the one that stays; each try
// starts them in another order.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// The program started once more beside the harness's, as the same user of
// the same install, not waited for.
class OtherStart {
public:
    ~OtherStart()
    {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Start(ProgramHarness& program, const std::filesystem::path& file)
    {
        std::vector<std::string> args{"env", "-C", program.WorkDir().string(), "DISPLAY=" + TestDisplay(),
                                      "VESK_FIXED_LOOK=1"};
        for (const std::string& variable : program.SameUserEnvironment()) args.push_back(variable);
        args.push_back(program.Executable().string());
        args.push_back(file.string());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string err = (program.Root() / "other-stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = ::posix_spawnp(&pid_, "env", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    bool Running()
    {
        if (pid_ <= 0 || exitCode_ >= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    int ExitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

class InstanceRaceTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(InstanceRaceTest, TwoStartsAtOnceLeaveOneMainWindowWithBothFiles)
{
    const auto ours = Program().AddDocument("Ours.txt", "started by the harness\n");
    const auto theirs = Program().AddDocument("Theirs.txt", "started beside it\n");
    OtherStart other;
    if (GetParam() % 2 == 0) {
        ASSERT_TRUE(Program().Start({ours.string()}));
        ASSERT_TRUE(other.Start(Program(), theirs));
    } else {
        ASSERT_TRUE(other.Start(Program(), theirs));
        ASSERT_TRUE(Program().Start({ours.string()}));
    }

    // One of them hands its file over and ends.
    const bool oneEnded = WaitUntil([&] { return !Program().Running() || !other.Running(); }, 3 * kStartLimit);
    const std::vector<XWindow> mains = FindWindowsByTitle("Vesk Pro");
    ASSERT_TRUE(oneEnded) << "both starts stayed; main windows: " << mains.size();
    const bool oursStayed = Program().Running();
    ASSERT_NE(oursStayed, other.Running()) << "both ended";
    if (oursStayed) EXPECT_EQ(other.ExitCode(), 0) << ReadFileText(Program().Root() / "other-stderr.txt");
    else EXPECT_EQ(Program().WaitForExit().value_or(-1), 0) << Program().Stderr();
    const std::string kept = oursStayed ? "Ours.txt" : "Theirs.txt";
    const std::string handed = oursStayed ? "Theirs.txt" : "Ours.txt";

    // The one that stayed shows the handed file last, and its own as well.
    const XWindow main = WaitForWindowByTitle("Vesk Pro", kStartLimit);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, handed); }, kStartLimit))
        << WindowTitle(main) << "\n" << ReadFileText(Program().LogFile());
    SettleAfterStart(main);
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F6"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, kept); })) << WindowTitle(main);

    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    if (oursStayed) {
        EXPECT_EQ(Program().WaitForExit().value_or(-1), 0) << Program().Stderr();
    } else {
        EXPECT_TRUE(WaitUntil([&] { return !other.Running(); }, kExitLimit));
        EXPECT_EQ(other.ExitCode(), 0) << ReadFileText(Program().Root() / "other-stderr.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Tries, InstanceRaceTest, ::testing::Range(0, 4));

} // namespace
