// The Tool object as scripts use it: a run into a file or the output that
// the script waits for answers whether the program succeeded, a run in the
// background answers at once and calls the script back when it is over, and
// environment variables set through it reach the programs it runs.
#include "projects/CXTool.h"

#include "scripting/HostScriptData.h"
#include "scripting/objects/ScriptGlobals.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include "platform/base/handle.h"
#include "platform/base/utf.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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

} // namespace
