// A tool run: the child's output and errors reach the output or a file as
// they come, a run the caller waits for answers the exit code of a child
// that has ended, and a run in the background is listed in Tools/Stop as
// "Process" until it is over, then calls its script back, whether it ended
// by itself, through Tools/Stop or killed from outside.
#include "java/process/RunPipedProcess.h"

#include "java/process/ProcessRunnerFixture.h"

#include "app/shell/AppFolders.h"
#include "app/shell/CStopCommand.h"
#include "platform/com/objbase.h"
#include "scripting/objects/ScriptGlobals.h"

#include <csignal>

namespace {

class RunPipedProcessTest : public ProcessRunnerFixture {
protected:
    void SetUp() override
    {
        ProcessRunnerFixture::SetUp();
        CoInitialize(nullptr);
        g_toolsPath = CString(U(dir.string()).c_str());
        WriteFile("done.script", "!!script\nfunction Finished() { setGlobal('run over', 'yes'); }\n!!/script\n");
    }
    void TearDown() override
    {
        RemoveScriptGlobal(u"run over");
        ProcessRunnerFixture::TearDown();
        CoUninitialize();
    }
    DWORD Run(const std::string& commandLine, BOOL async = FALSE, FILE* file = nullptr)
    {
        return RunPipedProcess(U(commandLine).c_str(), async, file, async ? U((dir / "done.script").string()).c_str() : nullptr,
                               u"Finished", nullptr);
    }
    bool CalledBack()
    {
        VARIANT v;
        VariantInit(&v);
        const bool called = GetScriptGlobal(u"run over", v);
        VariantClear(&v);
        return called;
    }
    std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(RunPipedProcessTest, ARunTheCallerWaitsForAnswersTheExitCodeOfTheEndedChild)
{
    struct Case {
        std::string command;
        DWORD result;
        std::string output;
    } cases[] = {
        {R"(sh -c "echo out; echo err >&2; exit 4")", 4, "out\nerr\n"},
        {R"(sh -c "exit 0")", 0, ""},
        // The output closes long before the child ends: still its own code,
        // not the code of a process that is still running.
        {R"(sh -c "exec >&- 2>&-; sleep 0.3; exit 7")", 7, ""},
        // Killed from outside: the signal's code.
        {R"(sh -c "echo dying; kill -9 $$")", 128 + 9, "dying\n"},
        {"/no/such/program --flag", 0xFFFFFFFF, "Cannot run the process. Try using the Run Bat option.\r\n"},
        {R"("seq 3)", 0xFFFFFFFF, "Cannot run the process. Try using the Run Bat option.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        frame.Clear();
        releases = 0;
        EXPECT_EQ(Run(c.command), c.result);
        EXPECT_EQ(Output(), c.output);
        EXPECT_EQ(releases.load(), 1) << "the file locks are let go before every launch";
        EXPECT_EQ(GetStopCommandAt(0), nullptr) << "a run the caller waits for is not listed";
        EXPECT_EQ(vesk::OpenHandleCount(), handlesBefore);
    }
    EXPECT_TRUE(PumpUntil([&] { return acquires.load() == 4; })) << "each started run gives the locks back";
}

TEST_F(RunPipedProcessTest, AGrandchildHoldingTheOutputHoldsTheRunUntilItEnds)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(R"(sh -c "(sleep 1; echo late) & echo early")"), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(Output(), "early\nlate\n");
}

TEST_F(RunPipedProcessTest, TheOutputShowsEveryCharacterWholeAndLeavesOutZeroBytes)
{
    // é cut between two writes, a NUL byte, an invalid byte and a line of
    // 100000 characters without a line end.
    EXPECT_EQ(Run(R"(sh -c "printf 'a\303'; sleep 0.3; printf '\251b\000c\377\n'; head -c 100000 /dev/zero | tr '\0' x")"), 0u);
    const std::string all = Output();
    EXPECT_EQ(all.substr(0, 9), "a\xC3\xA9" "bc\xEF\xBF\xBD\n");
    EXPECT_EQ(all.size(), 9u + 100000u);
    for (const auto& text : frame.Texts()) EXPECT_EQ(text.find("\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << text;
}

TEST_F(RunPipedProcessTest, ARunIntoAFileKeepsEveryByteAndIsWaitedFor)
{
    const auto path = dir / "out.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    // Asked for in the background all the same: a file is always waited for.
    EXPECT_EQ(Run(R"(sh -c "printf 'a\000\303\r\n'; seq 20000; exit 2")", TRUE, file), 2u);
    std::fclose(file);
    std::string expected("a\0\xC3\r\n", 5);
    for (int i = 1; i <= 20000; ++i) expected += std::to_string(i) + "\n";
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    EXPECT_FALSE(CalledBack());
    EXPECT_EQ(Output(), "");
}

TEST_F(RunPipedProcessTest, ARunInTheBackgroundIsListedUntilItEndsAndThenCallsBack)
{
    EXPECT_EQ(Run(R"(sh -c "echo begun; exec sleep 30")", TRUE), 0u) << "a started run answers at once";
    ASSERT_TRUE(PumpUntil([&] { return Output() == "begun\n"; })) << Output();
    CStopCommand* entry = GetStopCommandAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(entry->m_name.GetString()), "Process");
    EXPECT_FALSE(CalledBack());

    // Tools/Stop: the child ends, the line says so, the script is called.
    ASSERT_TRUE(StopNewestCommand());
    EXPECT_TRUE(PumpUntil([&] { return CalledBack(); })) << "the callback comes also after a stop";
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
    const auto requests = frame.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(vesk::Utf16ToUtf8(requests.back().text.GetString()), "Process terminated\r\n");
    EXPECT_EQ(requests.back().kind, -3);
    EXPECT_TRUE(PumpUntil([&] { return acquires.load() == 1; }));
}

TEST_F(RunPipedProcessTest, ARunInTheBackgroundThatEndsByItselfOrIsKilledLeavesNoEntry)
{
    for (const std::string command : {R"(sh -c "echo quick")", R"(sh -c "echo $$ > pid; exec sleep 30")"}) {
        SCOPED_TRACE(command);
        frame.Clear();
        RemoveScriptGlobal(u"run over");
        std::filesystem::remove(dir / "pid");
        std::filesystem::current_path(dir);
        EXPECT_EQ(Run(command, TRUE), 0u);
        if (command.find("pid") != std::string::npos) {
            ASSERT_TRUE(PumpUntil([&] { return !ReadBytes(dir / "pid").empty() && ReadBytes(dir / "pid").back() == '\n'; }));
            ::kill(std::stoi(ReadBytes(dir / "pid")), SIGKILL);
        }
        EXPECT_TRUE(PumpUntil([&] { return CalledBack() && GetStopCommandAt(0) == nullptr; }));
        EXPECT_EQ(Output().find("Process terminated"), std::string::npos);
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

} // namespace
