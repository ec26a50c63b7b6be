/*
 * Starts real shell commands through CreateProcess and judges them by their pipe output, wait
 * results and exit codes. Tests mostly build a Child, which makes the pipes, starts the process
 * and gives up the child's pipe ends; they then read the output to its end and call Finish for the
 * exit code. A read to the end returns only when no process holds the write end, so tests with a
 * running grandchild take just the first line with ReadPid. Several tests change state of the
 * whole process (PATH, working folder, SIGCHLD, the standard output handle, the pidfd switch) and
 * put it back at their end, so they must not overlap with others in one process.
 */
#include "platform/base/process.h"

#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using vesk::Utf8ToUtf16;

namespace {

// Stops when Read fails or delivers zero bytes, which on a pipe means that the last write end is
// closed. It blocks as long as anyone holds that end, be it the child, a grandchild or this
// process itself. The bytes come back raw, so non-ASCII output is compared as UTF-8.
std::string ReadAll(HANDLE h)
{
    std::string all;
    char buf[4096];
    DWORD n = 0;
    while (vesk::LookupHandle(h)->Read(buf, sizeof buf, &n) && n) all.append(buf, n);
    return all;
}

// A child with its three standard streams on pipes; the parent keeps the
// other ends.
struct Child {
    // Zeroed at the start, so the handles are null after a failed creation and the destructor
    // passes over them.
    PROCESS_INFORMATION pi{};
    HANDLE in = nullptr, out = nullptr, err = nullptr;
    BOOL ok = FALSE;
    // Tells something only when ok is FALSE; after a success it holds whatever the last error
    // happened to be.
    DWORD error = 0;

    Child(const std::u16string& commandLine, DWORD flags = 0, LPVOID env = nullptr, LPCWSTR dir = nullptr,
          LPCWSTR app = nullptr)
    {
        // The child's ends. They live only within this constructor, while the opposite ends stay
        // in the members.
        HANDLE childIn, childOut, childErr;
        // CreatePipe gives the read end first. For input the child takes the read end and the
        // parent writes; for the two outputs below it is the other way round.
        CreatePipe(&childIn, &in, nullptr, 0);
        CreatePipe(&out, &childOut, nullptr, 0);
        CreatePipe(&err, &childErr, nullptr, 0);
        STARTUPINFO si{};
        si.cb = sizeof si;
        // Without this flag the three handles in the structure are not used.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = childIn;
        si.hStdOutput = childOut;
        si.hStdError = childErr;
        // CreateProcess takes a writable buffer, so it works on a copy, which is compared with the
        // original afterwards.
        std::u16string cmd = commandLine;
        ok = CreateProcess(app, cmd.data(), nullptr, nullptr, TRUE, flags, env, dir, &si, &pi);
        // Fetched directly after the creation, before the checks and CloseHandle calls below can
        // change the last error.
        error = GetLastError();
        EXPECT_EQ(cmd, commandLine) << "the command line is left as it was";
        // Needed after success and failure alike. If the parent kept a write end open, ReadAll
        // would never see the end of the output; if it kept the read end of the input, that pipe
        // would outlive the child.
        for (HANDLE h : {childIn, childOut, childErr}) CloseHandle(h);
    }
    // Closes what is not null, so a test that closes one of these handles itself must also set it
    // to null, as CloseInput does.
    ~Child()
    {
        for (HANDLE h : {in, out, err, pi.hProcess, pi.hThread})
            if (h) CloseHandle(h);
    }
    // The child sees end of file on its input, which ends a shell's "read" even when nothing was
    // written.
    void CloseInput()
    {
        CloseHandle(in);
        in = nullptr;
    }
    // The exit code and the wait must agree: STILL_ACTIVE from the one, a timeout after 20 ms from
    // the other. The timed-out wait changes nothing, so the test can go on with the child.
    void ExpectRunning()
    {
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    }
    // The limit of 20 seconds turns a hung child into a failed test instead of a hung run. A
    // finished process stays signaled, so waiting on it again, here or earlier in the test,
    // returns at once.
    DWORD Finish()
    {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        // No test expects 12345, so a code that was never filled in shows up as a mismatch.
        DWORD code = 12345;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        return code;
    }
};

// The first line a child wrote: a process id.
pid_t ReadPid(HANDLE out)
{
    // One byte is kept back from the read, so the text always ends in a zero for atoi. If nothing
    // numeric arrives the result is 0, which the callers reject with ASSERT_GT.
    char buf[32] = {};
    DWORD n = 0;
    vesk::LookupHandle(out)->Read(buf, sizeof buf - 1, &n);
    return std::atoi(buf);
}

// True when the process has no entry in /proc any more, or when its state there is Z.
bool Gone(pid_t pid)
{
    // A killed process that nobody reaps (no init in a container) is a zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may hold blanks or a ')' of its own, so the
    // search runs from the end. In "12 (sleep) Z 1" the last ')' is at index 9 and the state
    // letter at 9 + 2 = 11.
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// A kill takes effect some time after the call, so this polls up to 200 times with 50 ms between,
// ten seconds in all. The check after the loop also covers the last pause.
bool EventuallyGone(pid_t pid)
{
    for (int i = 0; i < 200 && !Gone(pid); ++i) std::this_thread::sleep_for(50ms);
    return Gone(pid);
}

} // namespace

TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> args;
    };
    // Backslashes count only in front of a quote: each pair gives one, and an odd one left over
    // makes the quote literal. So three and a quote become one backslash and a quote. The program
    // name has simpler rules: its closing quote ends it, which makes "g" in the "pro"g case an
    // argument of its own, while a"b c"d in a later place stays one argument. An empty line gives
    // an empty list, not one empty name.
    const Case cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"  prog\t a  ", {u"prog", u"a"}},
        {u"\"C:\\Program Files\\x.exe\" arg", {u"C:\\Program Files\\x.exe", u"arg"}},
        {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
        {u"prog a\"b c\"d", {u"prog", u"ab cd"}},
        {u"prog \"\" x", {u"prog", u"", u"x"}},
        {u"prog a\\\\b", {u"prog", u"a\\\\b"}},           // backslashes not before a quote: literal
        {u"prog a\\\"b", {u"prog", u"a\"b"}},              // \" -> "
        {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},     // \\" -> \ and a quote that opens
        {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},       // \\\" -> \"
        {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},          // "" inside quotes -> "
        {u"prog \"unterminated arg", {u"prog", u"unterminated arg"}},
        {u"C:\\dir\\prog.exe x", {u"C:\\dir\\prog.exe", u"x"}}, // the program name keeps its backslashes
        {u"\"pro\"g x", {u"pro", u"g", u"x"}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vesk::SplitCommandLine(c.line), c.args) << vesk::Utf16ToUtf8(c.line);
}

TEST(CreateProcess, ArgumentsReachTheChildAsSplit)
{
    // After splitting, the shell gets the script printf '[%s]\n' "$@", then "sh" as its $0, then
    // four arguments. The brackets make the empty third one visible, and the last one must leave
    // UTF-16 as the UTF-8 bytes C3 A9.
    Child c(u"sh -c \"printf '[%s]\\n' \\\"$@\\\"\" sh \"a b\" c\\\"d \"\" \u00e9");
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(ReadAll(c.out), "[a b]\n[c\"d]\n[]\n[\xC3\xA9]\n");
    EXPECT_EQ(c.Finish(), 0u);
}

TEST(CreateProcess, AllThreeStreamsRedirected)
{
    Child c(u"sh -c \"read line; echo out:$line; echo err:$line >&2; exit 3\"");
    ASSERT_TRUE(c.ok) << c.error;
    DWORD pid = c.pi.dwProcessId;
    EXPECT_EQ(GetProcessId(c.pi.hProcess), pid);
    // On Linux the first thread of a process has the process id as its thread id.
    EXPECT_EQ(c.pi.dwThreadId, pid);
    DWORD n = 0;
    // The length 3 leaves out the terminating zero; the newline is what completes the shell's
    // "read".
    ASSERT_TRUE(vesk::LookupHandle(c.in)->Write("hi\n", 3, &n));
    c.CloseInput();
    // Reading one stream to its end before the other works because the few bytes on the error pipe
    // fit in its buffer. With much output there, the child would block and neither side would move
    // on.
    EXPECT_EQ(ReadAll(c.out), "out:hi\n");
    EXPECT_EQ(ReadAll(c.err), "err:hi\n");
    // TRUE in the wait below asks for both objects, so the thread handle has to be signaled as
    // well as the process handle.
    HANDLE both[2] = {c.pi.hProcess, c.pi.hThread};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(c.Finish(), 3u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(c.pi.hThread, &code));
    EXPECT_EQ(code, 3u) << "the first thread ends with the process";
}

TEST(CreateProcess, ExitCodes)
{
    struct Case {
        const char16_t* script;
        DWORD code;
    };
    // A death by signal is reported the way shells do it, as 128 plus the signal number: 137 for
    // -9 and 143 for -TERM. $$ is the shell's own process id, so it kills itself.
    const Case cases[] = {
        {u"exit 0", 0},
        {u"exit 1", 1},
        {u"exit 255", 255},
        {u"kill -9 $$", 128 + 9},
        {u"kill -TERM $$", 128 + 15},
    };
    for (const auto& k : cases) {
        Child c(u"sh -c \"" + std::u16string(k.script) + u"\"");
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.Finish(), k.code) << vesk::Utf16ToUtf8(k.script);
    }
}

TEST(CreateProcess, StillActiveThenTerminated)
{
    Child c(u"sleep 30");
    ASSERT_TRUE(c.ok);
    c.ExpectRunning();
    // The handle must report the code given here, not a value of 128 plus a signal as for the
    // killed shells in ExitCodes.
    EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 77));
    EXPECT_EQ(c.Finish(), 77u);
    // Finish has proved that the process is over, so this second attempt has to fail and the code
    // 77 stands.
    EXPECT_FALSE(TerminateProcess(c.pi.hProcess, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DWORD code = 0;
    // The pseudo handle of the calling process works in the same calls and naturally reports a
    // running process.
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(GetProcessId(GetCurrentProcess()), static_cast<DWORD>(getpid()));
}

TEST(CreateProcess, SuspendedUntilResumed)
{
    Child c(u"sh -c \"echo started\"", CREATE_SUSPENDED);
    ASSERT_TRUE(c.ok);
    // Both calls return the count before the change. Creation leaves it at 1; this call returns 1
    // and makes it 2, the first resume returns 2, and the second returns 1 and lets the child run.
    // The last resume, after the end, finds 0.
    EXPECT_EQ(SuspendThread(c.pi.hThread), 1u);
    // Gives a child that was wrongly let run the time to print something.
    std::this_thread::sleep_for(100ms);
    // Starts at 9, so the 0 checked below must have been written by the call.
    DWORD avail = 9;
    EXPECT_TRUE(PeekNamedPipe(c.out, nullptr, 0, nullptr, &avail, nullptr));
    EXPECT_EQ(avail, 0u) << "nothing runs before the resume";
    EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(c.pi.hThread), 2u);
    EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 50), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(c.pi.hThread), 1u);
    EXPECT_EQ(ReadAll(c.out), "started\n");
    EXPECT_EQ(c.Finish(), 0u);
    EXPECT_EQ(ResumeThread(c.pi.hThread), 0u);
}

TEST(CreateProcess, SuspendedChildCanBeTerminatedOrAbandoned)
{
    {
        Child c(u"sh -c \"echo never\"", CREATE_SUSPENDED);
        ASSERT_TRUE(c.ok);
        // The child ends without having run its command: the code is 5 and the pipe closes empty.
        EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 5));
        EXPECT_EQ(c.Finish(), 5u);
        EXPECT_EQ(ReadAll(c.out), "");
    }
    // Closing every handle of a held child does not let it run.
    Child c(u"sh -c \"echo never\"", CREATE_SUSPENDED);
    ASSERT_TRUE(c.ok);
    const pid_t pid = static_cast<pid_t>(c.pi.dwProcessId);
    CloseHandle(c.pi.hProcess);
    CloseHandle(c.pi.hThread);
    // Keeps the destructor from closing the two handles again.
    c.pi.hProcess = c.pi.hThread = nullptr;
    // This returns only when the held child has let go of its write end, so the empty result shows
    // both that it ended and that it printed nothing.
    EXPECT_EQ(ReadAll(c.out), "");
    EXPECT_TRUE(EventuallyGone(pid));
}

TEST(CreateProcess, FailuresAreReportedAtOnce)
{
    // The process id in the name keeps test runs at the same time out of each other's folders.
    const std::string dir = std::filesystem::temp_directory_path() / ("vesk-proc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // Each stream is a temporary that closes at the semicolon, so the files are complete
        // before anything tries to run them.
        std::ofstream(dir + "/plain.txt") << "not a program\n";
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x escape.
        std::ofstream(dir + "/noshebang") << "\x7f" "ELF garbage";
    }
    // Only this file gets the execute bit. It therefore gets as far as the format check, while
    // plain.txt already fails on permission.
    chmod((dir + "/noshebang").c_str(), 0755);
    const std::u16string d = Utf8ToUtf16(dir);
    struct Case {
        const char* what;
        std::u16string app;
        std::u16string line;
        std::u16string cwd;
        DWORD error;
    };
    // An empty app or cwd is passed as null below. With a null app the program comes from the
    // command line and is looked up on the PATH.
    const Case cases[] = {
        {"missing program on PATH", u"", u"no-such-program-vesk arg", u"", ERROR_FILE_NOT_FOUND},
        {"missing program by path", d + u"/absent", u"absent", u"", ERROR_FILE_NOT_FOUND},
        {"not executable", d + u"/plain.txt", u"plain.txt", u"", ERROR_ACCESS_DENIED},
        {"not a program format", d + u"/noshebang", u"noshebang", u"", ERROR_BAD_EXE_FORMAT},
        {"missing working folder", u"", u"sh -c true", d + u"/nowhere", ERROR_DIRECTORY},
        {"empty command line", u"", u"", u"", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        Child child(c.line, 0, nullptr, c.cwd.empty() ? nullptr : c.cwd.c_str(),
                    c.app.empty() ? nullptr : c.app.c_str());
        EXPECT_FALSE(child.ok) << c.what;
        EXPECT_EQ(child.error, c.error) << c.what;
        // A failure must show in the call itself and leave no process handle behind, rather than
        // give a child that exits with an error later.
        EXPECT_EQ(child.pi.hProcess, nullptr) << c.what;
    }
    std::filesystem::remove_all(dir);

    PROCESS_INFORMATION pi{};
    // A program name with neither a command line nor startup information is refused as a bad
    // parameter.
    EXPECT_FALSE(CreateProcess(u"/bin/sh", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CreateProcess, ProgramRelativeToOurFolderRunsInAnotherFolder)
{
    // "./tool" and a PATH entry "." mean our working folder, not the child's.
    const std::string dir = std::filesystem::temp_directory_path() / ("vesk-rel-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/bin");
    std::ofstream(dir + "/bin/tool") << "#!/bin/sh\necho tool ran in $(pwd)\n";
    chmod((dir + "/bin/tool").c_str(), 0755);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir + "/bin");
    // Copied into a string, since the pointer from getenv need not survive the setenv below.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (".:" + path).c_str(), 1);
    // One file named "tool" is reached in three ways: by a relative path, by the "." entry of the
    // PATH, and with an .exe suffix that the file does not have. The child starts in "/", where
    // there is no such file, and its pwd proves that it really runs there.
    for (const char16_t* line : {u"./tool", u"tool", u"tool.exe"}) {
        Child c(line, 0, nullptr, u"/");
        ASSERT_TRUE(c.ok) << vesk::Utf16ToUtf8(line) << " error " << c.error;
        EXPECT_EQ(ReadAll(c.out), "tool ran in /\n");
        c.Finish();
    }
    setenv("PATH", path.c_str(), 1);
    // Leaves the folder before it is deleted, so that later tests do not run in a removed working
    // folder.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST(CreateProcess, ExeSuffixAndBackslashesFindTheProgram)
{
    struct Case {
        const char16_t* app;
        const char16_t* line;
    };
    // The suffix is dropped in either case of letters, and the third entry also has its
    // backslashes turned, which makes it /bin/sh.
    const Case cases[] = {
        {nullptr, u"sh.exe -c \"echo $0\""},
        {nullptr, u"SH.EXE -c \"echo $0\""},
        {u"\\bin\\sh.exe", u"sh.exe -c \"echo $0\""},
    };
    for (const auto& k : cases) {
        Child c(k.line, 0, nullptr, nullptr, k.app);
        ASSERT_TRUE(c.ok) << vesk::Utf16ToUtf8(k.line) << " error " << c.error;
        const std::string out = ReadAll(c.out);
        // With -c and no further arguments, $0 is the name the shell was started under. Either
        // case of letters will do, but the .exe must be gone.
        EXPECT_TRUE(out == "sh\n" || out == "SH\n") << out;
        EXPECT_EQ(c.Finish(), 0u);
    }
}

TEST(CreateProcess, WorkingFolderAndEnvironmentBlock)
{
    // Links in the temporary path are resolved first, because the shell's pwd is compared with
    // this text. The accented letter checks that the folder name survives the way through UTF-16
    // and back.
    const std::filesystem::path dir =
        std::filesystem::canonical(std::filesystem::temp_directory_path()) / ("vesk-cwd-\u00e9" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string d = Utf8ToUtf16(dir.string());
    // The block replaces the whole environment, so the PATH has to be put in it for the shell to
    // find env and grep.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

    // UTF-16 block, with a drive-folder entry of the kind Windows programs carry.
    std::u16string wide = u"=C:=C:\\x";
    // Appended as a single character, since a zero inside a literal would end the text there. One
    // zero ends an entry, and an additional one after the last entry ends the block.
    wide += u'\0';
    wide += u"FOO=bar \u00fc";
    wide += u'\0';
    wide += u"PATH=" + Utf8ToUtf16(path) + u'\0';
    wide += u'\0';
    {
        Child c(u"sh -c \"pwd; echo $FOO; env | grep -c =C: || true\"", CREATE_UNICODE_ENVIRONMENT, wide.data(),
                d.c_str());
        ASSERT_TRUE(c.ok) << c.error;
        // The 0 is grep's count: the "=C:" entry is accepted in the block but does not reach the
        // child. grep exits with 1 when it counts nothing, hence the "|| true" in the script.
        EXPECT_EQ(ReadAll(c.out), dir.string() + "\nbar \xC3\xBC\n0\n");
        c.Finish();
    }
    // The 8-bit block; the folder written with backslashes.
    std::string narrow = "FOO=narrow";
    narrow += '\0';
    narrow += "PATH=" + path + '\0';
    narrow += '\0';
    // The same folder as \tmp\name instead of /tmp/name; pwd must still print it with slashes.
    std::u16string backslashed = d;
    for (auto& ch : backslashed)
        if (ch == u'/') ch = u'\\';
    {
        Child c(u"sh -c \"pwd; echo $FOO\"", 0, narrow.data(), backslashed.c_str());
        ASSERT_TRUE(c.ok) << c.error;
        EXPECT_EQ(ReadAll(c.out), dir.string() + "\nnarrow\n");
        c.Finish();
    }
    std::filesystem::remove_all(dir);
}

// A console of its own is a terminal window: the desktop's terminal, else
// xterm, is started with "-e" and the program found on the PATH with its
// arguments; without either terminal the creation fails at once. The stand-in
// terminals record their arguments and run the program.
TEST(CreateProcess, ANewConsoleRunsTheProgramInATerminalWindow)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("vesk-console-" + std::to_string(getpid()));
    struct Case {
        std::vector<std::string> terminals;
        std::string used; // empty: the creation fails
    };
    // With both terminals present the first one wins, with only xterm that one is used, and with
    // none the creation reports that the file was not found.
    const Case cases[] = {
        {{"x-terminal-emulator", "xterm"}, "x-terminal-emulator"},
        {{"xterm"}, "xterm"},
        {{}, ""},
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const Case& k : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const std::string& name : k.terminals) {
            // Writes its arguments, each followed by '|', to a file next to itself, drops the "-e"
            // and becomes the program. $0 is the script's own path, so the name of the record
            // tells which terminal ran.
            std::ofstream(dir + "/" + name) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\nshift\nexec \"$@\"\n";
            chmod((dir + "/" + name).c_str(), 0755);
        }
        // Only the test folder is searched, so a real terminal on the machine cannot be picked.
        // The old PATH returns right after the creation, before any check can leave the test.
        setenv("PATH", dir.c_str(), 1);
        // The program has an absolute path, so it is found with the narrowed PATH too. "sh"
        // becomes $0 and "a b" becomes $1.
        Child c(u"/bin/sh -c \"echo ran $1\" sh \"a b\"", CREATE_NEW_CONSOLE);
        setenv("PATH", path.c_str(), 1);
        if (k.used.empty()) {
            EXPECT_FALSE(c.ok);
            EXPECT_EQ(c.error, DWORD(ERROR_FILE_NOT_FOUND));
            continue;
        }
        ASSERT_TRUE(c.ok) << k.used << " error " << c.error;
        EXPECT_EQ(ReadAll(c.out), "ran a b\n") << k.used;
        c.Finish();
        std::ifstream args(dir + "/" + k.used + ".args");
        std::string recorded;
        std::getline(args, recorded);
        // "echo ran $1" and "a b" each stand between two bars: the arguments reach the terminal
        // already split, with their blanks intact and without quotes.
        EXPECT_EQ(recorded, "-e|/bin/sh|-c|echo ran $1|sh|a b|") << k.used;
    }
    std::filesystem::remove_all(dir);
}

TEST(CreateProcess, OnlyTheStandardStreamsReachTheChild)
{
    HANDLE r, w;
    // TRUE marks both ends as inheritable, and Child asks for inheritance too, yet the pipe must
    // not get through.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
    const int fd = vesk::HandleDescriptor(w);
    // Numbers 0 to 2 are the standard streams, which the child does have open, so the question
    // below would mean nothing for them.
    ASSERT_GE(fd, 3);
    // The shell looks for the same descriptor number in its own table under /proc/self/fd.
    Child c(u"sh -c \"if [ -e /proc/self/fd/" + Utf8ToUtf16(std::to_string(fd)) +
            u" ]; then echo open; else echo closed; fi\"");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(ReadAll(c.out), "closed\n");
    c.Finish();
    CloseHandle(r);
    CloseHandle(w);
}

TEST(CreateProcess, TerminateEndsTheChildsGroupSoItsPipeCloses)
{
    // The grandchild inherits the pipe: reading to its end would wait for
    // the grandchild, but terminating the child ends both.
    Child c(u"sh -c \"sleep 30 & echo $!; wait\"");
    ASSERT_TRUE(c.ok);
    const pid_t grandchild = ReadPid(c.out);
    ASSERT_GT(grandchild, 0);
    // Without this check, a grandchild that had never run would pass the later one.
    EXPECT_FALSE(Gone(grandchild));

    EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 9));
    EXPECT_EQ(c.Finish(), 9u);
    EXPECT_TRUE(EventuallyGone(grandchild));
    DWORD avail = 0;
    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        // PeekNamedPipe fails with ERROR_BROKEN_PIPE once no writer is left. It is polled, as the
        // grandchild closes its end only when its death is complete.
        closed = !PeekNamedPipe(c.out, nullptr, 0, nullptr, &avail, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
        if (!closed) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(closed);
}

TEST(CreateProcess, WaitingOnTheProcessIgnoresAGrandchildHoldingThePipe)
{
    // Without "wait" the shell exits at once with 0, while the sleep keeps the write end. ReadAll
    // would block here for up to 30 seconds.
    Child c(u"sh -c \"sleep 30 & echo $!\"");
    ASSERT_TRUE(c.ok);
    const pid_t grandchild = ReadPid(c.out);
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(c.Finish(), 0u);
    DWORD avail = 0;
    EXPECT_TRUE(PeekNamedPipe(c.out, nullptr, 0, nullptr, &avail, nullptr)) << "the grandchild still holds it";

    // The grandchild is no child of ours; OpenProcess still waits for it.
    HANDLE g = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(grandchild));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GetProcessId(g), static_cast<DWORD>(grandchild));
    EXPECT_EQ(WaitForSingleObject(g, 0), WAIT_TIMEOUT);
    // Also cleans up, since the sleep would otherwise go on after the test.
    EXPECT_TRUE(TerminateProcess(g, 6));
    EXPECT_EQ(WaitForSingleObject(g, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(g, &code));
    // The kernel hands an exit status only to the parent, which this process is not; 6 is the
    // value given to TerminateProcess.
    EXPECT_EQ(code, 6u);
    CloseHandle(g);
}

TEST(OpenProcess, SharesTheStateOfOurChild)
{
    Child c(u"sh -c \"read x; exit 4\"");
    ASSERT_TRUE(c.ok);
    // A second handle to a child that c.pi already refers to, opened while it still waits for
    // input.
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, c.pi.dwProcessId);
    ASSERT_NE(h, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    c.CloseInput();
    EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 4u);
    // The kernel gives out the status of a child only once, so the two handles have to share what
    // the first wait learned.
    EXPECT_EQ(c.Finish(), 4u) << "both handles learn the status";
    CloseHandle(h);

    // 0 names no process that can be opened, and 0x7ffffff0 lies far above the highest process id
    // Linux hands out.
    for (DWORD bad : {0u, 0x7ffffff0u}) {
        EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, bad), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(CreateProcess, WithoutPidfdAWatchingThreadSignalsTheEnd)
{
    // Switched off before the first child is made, so that every process in this test is waited
    // for in the other way.
    vesk::UsePidfdForProcesses(false);
    {
        Child c(u"sh -c \"read x; exit 5\"");
        ASSERT_TRUE(c.ok);
        c.ExpectRunning();
        c.CloseInput();
        EXPECT_EQ(c.Finish(), 5u);
    }
    {
        // A child that would outlast the wait in Finish, so the code 3 can come only from the
        // termination.
        Child c(u"sleep 30");
        ASSERT_TRUE(c.ok);
        EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 3));
        EXPECT_EQ(c.Finish(), 3u);
    }
    {
        // A process that is not our child is watched by polling.
        Child c(u"sh -c \"sleep 30 & echo $!\"");
        const pid_t grandchild = ReadPid(c.out);
        ASSERT_GT(grandchild, 0);
        HANDLE g = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(grandchild));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(WaitForSingleObject(g, 20), WAIT_TIMEOUT);
        EXPECT_TRUE(TerminateProcess(g, 2));
        EXPECT_EQ(WaitForSingleObject(g, 20000), WAIT_OBJECT_0);
        CloseHandle(g);
        // The shell ended long before; this waits for it and checks its handle as well.
        c.Finish();
    }
    vesk::UsePidfdForProcesses(true);
}

TEST(CreateProcess, InheritsOurStandardHandlesWithoutStdHandlesFlag)
{
    HANDLE r, w;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
    // Our standard output becomes the pipe for the moment of the creation. No STARTF_USESTDHANDLES
    // is set, so the child has to get its output from here.
    SetStdHandle(STD_OUTPUT_HANDLE, w);
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string cmd = u"sh -c \"echo through-std-handle\"";
    BOOL ok = CreateProcess(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    // Put back before the first check that could leave the test.
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    // Our write end has to go before ReadAll, which would otherwise wait for this process itself.
    CloseHandle(w);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadAll(r), "through-std-handle\n");
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    for (HANDLE h : {r, pi.hProcess, pi.hThread}) CloseHandle(h);
}

TEST(CreateProcess, AChildCollectedElsewhereStillEndsTheWait)
{
    // With SIGCHLD ignored the kernel reaps children itself; the wait must
    // end (with the status lost) rather than spin on a ready pidfd.
    struct sigaction old {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &old);
    {
        Child c(u"sh -c \"exit 3\"");
        ASSERT_TRUE(c.ok);
        // The shell exits with 3, but the kernel has thrown the status away, so 0 is reported.
        // What counts is that the wait ends well within its limit.
        EXPECT_EQ(c.Finish(), 0u);
    }
    sigaction(SIGCHLD, &old, nullptr);
}
