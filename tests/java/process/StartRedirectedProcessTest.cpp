// A redirected child reads what this process writes to its input and writes
// into one pipe for its output and errors; on every road out, no end of
// either pipe stays open here.
#include "java/process/StartRedirectedProcess.h"

#include "java/process/ProcessRunnerFixture.h"

#include "platform/base/file.h"
#include "platform/base/process.h"

namespace {

class StartRedirectedProcessTest : public ProcessRunnerFixture {
protected:
    // Reads the child's output until it ends.
    static std::string ReadAll(HANDLE readEnd)
    {
        std::string all;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
        return all;
    }
    static DWORD ExitCodeAfterEnd(const PROCESS_INFORMATION& pi)
    {
        EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        DWORD code = 12345;
        ::GetExitCodeProcess(pi.hProcess, &code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
        return code;
    }
};

TEST_F(StartRedirectedProcessTest, TheChildReadsItsInputAndWritesOutputAndErrorsIntoOnePipe)
{
    const auto shell = WriteFile("echo.sh", "#!/bin/sh\nread line\necho \"got $line\"\necho oops >&2\nexit 3\n", true);
    PROCESS_INFORMATION pi{};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    ASSERT_TRUE(StartRedirectedProcess(nullptr, U(shell.string()).c_str(), u"echo.sh", &pi, DETACHED_PROCESS, 0,
                                       &input, &output));
    EXPECT_EQ(releases.load(), 1) << "the file locks are let go before a launch";
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(input, "abc\n", 4, &written, nullptr));
    ::CloseHandle(input);
    EXPECT_EQ(ReadAll(output), "got abc\noops\n");
    ::CloseHandle(output);
    EXPECT_EQ(ExitCodeAfterEnd(pi), 3u);
    EXPECT_EQ(Output(), "");
}

TEST_F(StartRedirectedProcessTest, ClosingTheInputEndsAChildThatReadsToTheEnd)
{
    // `cat` ends only when its input ends: this process must hold no other
    // copy of the input's read end, nor the child's end of the output.
    PROCESS_INFORMATION pi{};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    ASSERT_TRUE(StartRedirectedProcess(nullptr, nullptr, u"cat", &pi, 0, 0, &input, &output));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(input, "line 1\nline 2", 13, &written, nullptr));
    ::CloseHandle(input);
    EXPECT_EQ(ReadAll(output), "line 1\nline 2");
    ::CloseHandle(output);
    EXPECT_EQ(ExitCodeAfterEnd(pi), 0u);
}

TEST_F(StartRedirectedProcessTest, RefusedAndFailedLaunchesSayWhyAndLeaveNoHandle)
{
    const auto notProgram = WriteFile("data.txt", "not a program\n");
    COutputEdit* const tab = reinterpret_cast<COutputEdit*>(&frame); // only compared, never followed
    struct Case {
        std::string application;
        std::string text;
    } cases[] = {
        {"", "Cannot execute an empty command\r\n"},
        {(dir / "missing").string(),
         "Cannot execute the command \"" + (dir / "missing").string() + "\"\r\nbecause the path is not valid\r\n"},
        {notProgram.string(), "Cannot run the process. Try using the Run Bat option.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        frame.Clear();
        releases = 0;
        PROCESS_INFORMATION pi{};
        HANDLE input = INVALID_HANDLE_VALUE;
        HANDLE output = INVALID_HANDLE_VALUE;
        EXPECT_FALSE(StartRedirectedProcess(tab, U(c.application).c_str(), u"x", &pi, 0, 0, &input, &output));
        EXPECT_EQ(Output(), c.text);
        EXPECT_EQ(releases.load(), 1) << "the file locks are let go also when the path is refused";
        EXPECT_EQ(pi.hProcess, nullptr);
        EXPECT_EQ(input, nullptr);
        EXPECT_EQ(output, nullptr);
        EXPECT_EQ(vesk::OpenHandleCount(), handlesBefore);
        for (const auto& r : frame.Requests()) EXPECT_EQ(r.target, tab);
    }
}

TEST_F(StartRedirectedProcessTest, OnlyAMatchedPairOfQuotesIsTakenFromTheApplicationPath)
{
    // "tool" runs and says so; "too" (the name less its last character) must
    // never run in its place.
    std::filesystem::create_directories(dir / "with blanks");
    const auto tool = WriteFile("with blanks/tool", "#!/bin/sh\necho tool ran\n", true);
    WriteFile("with blanks/too", "#!/bin/sh\necho too ran\n", true);
    COutputEdit* const tab = reinterpret_cast<COutputEdit*>(&frame); // only compared, never followed

    PROCESS_INFORMATION pi{};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    ASSERT_TRUE(StartRedirectedProcess(tab, U("\"" + tool.string() + "\"").c_str(), u"tool", &pi, 0, 0, &input,
                                       &output));
    ::CloseHandle(input);
    EXPECT_EQ(ReadAll(output), "tool ran\n");
    ::CloseHandle(output);
    EXPECT_EQ(ExitCodeAfterEnd(pi), 0u);

    const std::string unmatched = "\"" + tool.string();
    EXPECT_FALSE(StartRedirectedProcess(tab, U(unmatched).c_str(), u"tool", &pi, 0, 0, &input, &output));
    EXPECT_EQ(Output(), "Cannot execute the command \"" + unmatched + "\"\r\nbecause the path is not valid\r\n");
    EXPECT_EQ(pi.hProcess, nullptr);

    // A matched pair around a name that does not exist either.
    frame.Clear();
    const std::string quotedMissing = "\"" + (dir / "none").string() + "\"";
    EXPECT_FALSE(StartRedirectedProcess(tab, U(quotedMissing).c_str(), u"x", &pi, 0, 0, &input, &output));
    EXPECT_EQ(Output(), "Cannot execute the command  " + quotedMissing + "\r\n");
}

} // namespace
