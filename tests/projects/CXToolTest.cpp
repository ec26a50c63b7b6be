// The Tool object as scripts use it: a run into a file or the output that
// the script waits for answers whether the program succeeded, a run in the
// background answers at once and calls the script back when it is over, and
// environment variables set through it reach the programs it runs. Runs
// outside the pipe hand the program its command line as one argument, and a
// command window is a terminal running the user's shell, which stays open.
#include "projects/CXTool.h"

#include "scripting/HostScriptData.h"
#include "scripting/objects/ScriptGlobals.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include "platform/base/handle.h"
#include "platform/base/utf.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

using CXToolTest = HostScriptRunner;

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(CXToolTest, SynchronousRunsAnswerWhetherTheProgramSucceeded)
{
    const std::string file = Path("out.bin");
    struct Case {
        std::string script;
        std::string answer;
        std::string fileBytes; // "-" : no file
        std::string output;
    } cases[] = {
        // Into a file: byte for byte, errors too, the run waits.
        {"t.outputPath = '" + file + R"('; return [t.type, t.run('sh -c "printf \'a\\000b\\r\\n\'; echo e >&2"')].join();)",
         "Tool,1", std::string("a\0b\r\ne\n", 7), ""},
        // A failing program: its output is kept all the same.
        {"t.outputPath = '" + file + R"('; return t.run('sh -c "echo partial; exit 3"');)", "0", "partial\n", ""},
        // A file is always waited for, asynchronous or not.
        {"t.async = true; t.outputPath = '" + file + "'; return t.run('seq 3');", "1", "1\n2\n3\n", ""},
        // Into the output panel.
        {R"(return t.run('sh -c "echo to the panel"');)", "1", "-", "to the panel\n"},
        // A program that cannot start.
        {"return t.run('/no/such/program --x');", "0", "-", "Cannot run the process. Try using the Run Bat option.\r\n"},
        // An unmatched quote leaves a program name that names nothing.
        {R"(return t.run('"seq 3');)", "0", "-", "Cannot run the process. Try using the Run Bat option.\r\n"},
    };
    const std::size_t handles = vesk::OpenHandleCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove(file);
        EXPECT_EQ(Run("tool.script", Js("var t = newTool(); " + c.script)), c.answer);
        if (c.fileBytes == "-") EXPECT_FALSE(std::filesystem::exists(file));
        else EXPECT_EQ(ReadBytes(file), c.fileBytes);
        EXPECT_EQ(vesk::Utf16ToUtf8(out), c.output);
    }
    EXPECT_EQ(vesk::OpenHandleCount(), handles);
}

TEST_F(CXToolTest, AnOutputFileThatCannotBeWrittenIsRefused)
{
    const std::string file = Path("no folder/out.bin");
    EXPECT_EQ(Run("tool.script", Js("var t = newTool(); t.outputPath = '" + file + "'; return t.run('seq 3');")), "0");
    EXPECT_EQ(vesk::Utf16ToUtf8(out), "Cannot write the file \"" + file + "\"\r\n");
}

TEST_F(CXToolTest, AnAsynchronousRunCallsTheScriptBackWhenItIsOver)
{
    Write("done.script", "!!script\nfunction Finished() { setGlobal('tool finished', 'yes'); }\n!!/script\n");
    const std::string answer = Run("tool.script", Js("var t = newTool(); t.async = true;"
                                                     "t.setCallback('" + Path("done.script") + "', 'Finished');"
                                                     R"(return t.run('sh -c "sleep 0.2; echo late"');)"));
    EXPECT_EQ(answer, "1") << "an asynchronous run answers once started";
    VARIANT flag;
    VariantInit(&flag);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!GetScriptGlobal(u"tool finished", flag) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(V_VT(&flag), VT_BSTR);
    EXPECT_EQ(std::u16string(flag.bstrVal), u"yes");
    VariantClear(&flag);
    EXPECT_NE(vesk::Utf16ToUtf8(out).find("late\n"), std::string::npos);
    RemoveScriptGlobal(u"tool finished");
}

TEST_F(CXToolTest, EnvironmentVariablesReachTheProgramsItRuns)
{
    const std::string file = Path("env.txt");
    const std::string answer = Run(
        "env.script",
        Js("var t = newTool(); var before = t.setEnvironmentVariable('VESK_TOOL_TEST', 'first');"
           "var again = t.setEnvironmentVariable('VESK_TOOL_TEST', 'second');"
           "t.outputPath = '" + file + R"('; t.run('sh -c "printf %s $VESK_TOOL_TEST"');)"
           "return ['[' + before + ']', again, t.getEnvironmentVariable('VESK_TOOL_TEST'),"
           "        typeof t.getEnvironmentVariable('VESK_TOOL_NONE')].join();"));
    EXPECT_EQ(answer, "[],first,second,undefined");
    EXPECT_EQ(ReadBytes(file), "second");
    ::unsetenv("VESK_TOOL_TEST");
}

// A program at `path` that records how it was called: its arguments, one a
// line, into the file `record`, then exits with 5.
std::string Recorder(const std::string& path, const std::string& record)
{
    std::ofstream(path, std::ios::binary)
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\nexit 5\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

bool WaitForFile(const std::string& path)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        if (!ReadBytes(path).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(CXToolTest, BatchAndStandAloneRunsHandTheProgramItsCommandLineAsOneArgument)
{
    const std::string record = Path("args.txt");
    const std::string program = Recorder(Path("rec.sh"), record);
    struct Case {
        std::string call;
        std::string answer;
        std::string args; // "-": the program is not started
        bool waited;      // the record is there when the call answers
    } cases[] = {
        {"t.runBatch(p, 'a \"b c\" d', true)", "5", "a \"b c\" d\n", true},
        {"t.runBatch(p, '', 1)", "5", "\n", true},
        {"t.runBatch(p, 'x', false)", "0", "x\n", false},
        {"t.runBatch('', 'x', true)", "-1", "-", true},
        {"t.runBatch('/no/such/program', 'x', true)", "-1", "-", true},
        {"t.runBatch('/no/such/program', 'x')", "-1", "-", true},
        {"t.runStandAlone(p, 'one two')", "true", "one two\n", false},
        {"t.runStandAlone(p, '')", "false", "-", true},
        {"t.runStandAlone('', 'x', false)", "false", "-", true},
        {"t.runStandAlone('/no/such/program', 'x')", "false", "-", true},
        // From the command line alone: split into the program's arguments.
        {"t.runStandAlone('', '\"' + p + '\" one \"two three\"', true)", "true", "one\ntwo three\n", false},
        {"t.runStandAlone('', '/no/such/program x', true, false)", "false", "-", true},
    };
    const std::size_t handles = vesk::OpenHandleCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::filesystem::remove(record);
        EXPECT_EQ(Run("batch.script", Js("var t = newTool(); var p = '" + program + "'; return " + c.call + ";")),
                  c.answer);
        if (c.args == "-") {
            EXPECT_FALSE(std::filesystem::exists(record));
            continue;
        }
        if (!c.waited) ASSERT_TRUE(WaitForFile(record));
        EXPECT_EQ(ReadBytes(record), c.args);
    }
    EXPECT_EQ(vesk::OpenHandleCount(), handles);
}

// Sets environment variables for one test and puts the former values back.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value)
    {
        const char* former = std::getenv(name);
        saved_.push_back({name, former ? std::optional<std::string>(former) : std::nullopt});
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(CXToolTest, ACommandWindowRunsTheUsersShellInTheTerminalAndStaysOpen)
{
    const std::string record = Path("terminal.txt");
    ScopedEnvironment env;
    env.Set("COMSPEC", Recorder(Path("terminal.sh"), record).c_str());
    struct Case {
        const char* shell; // null: unset
        std::string command;
        std::string shellUsed;
    } cases[] = {
        {"/bin/bash", R"(echo "a b" # note)", "/bin/bash"},
        {nullptr, "\"/opt/my tools/run\" -x", "/bin/sh"},
        {"", "ls &", "/bin/sh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        env.Set("SHELL", c.shell);
        std::filesystem::remove(record);
        EXPECT_EQ(Run("window.script", Js("var t = newTool(); t.showCommandWindow = true; return t.run('" +
                                          c.command + "');")),
                  "0");
        ASSERT_TRUE(WaitForFile(record));
        // The shell runs the line as typed, then replaces itself with a
        // fresh shell that keeps the window open.
        EXPECT_EQ(ReadBytes(record), "-e\n" + c.shellUsed + "\n-c\n" + c.command + "\nexec \"$0\"\n" + c.shellUsed + "\n");
    }
}

TEST_F(CXToolTest, WithoutATerminalACommandWindowIsAClearFailure)
{
    ScopedEnvironment env;
    env.Set("COMSPEC", nullptr);
    env.Set("PATH", Path("empty").c_str());
    EXPECT_EQ(Run("window.script", Js("var t = newTool(); t.showCommandWindow = true; return t.run('ls');")), "0");
    EXPECT_EQ(vesk::Utf16ToUtf8(out),
              "Cannot open a command window: the terminal \"x-terminal-emulator\" could not be started. "
              "Install a terminal (x-terminal-emulator) or name one in COMSPEC.\r\n");
}

} // namespace
