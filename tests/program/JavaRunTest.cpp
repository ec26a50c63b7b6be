// Java/Run in the running program: the active Java file's class runs with
// the JDK's java as a console program in the output tab "Run". Its lines
// show as they come and its prompt, which has no line end, shows too; a
// script's sendCommand on the run's Process answers the prompt; Tools/Stop
// ends a program that never ends, after which the run's end script runs. A
// hot key's script writes what the "Run" tab shows to the settings file at
// each press (and answers the prompt once it shows).
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace progtest;

namespace {

namespace fs = std::filesystem;

// The JDK of the openjdk-17 package, which the tests use whatever else a
// machine has.
fs::path Jdk()
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error))
        if (entry.path().filename().string().rfind("java-17-openjdk", 0) == 0 &&
            fs::exists(entry.path() / "bin" / "java"))
            return entry.path();
    return {};
}

const char* kProbe = "!!script\n"
                     "function DoCommand(id, p) {\n"
                     "  var n = (getGlobal('Check.n') || 0) + 1;\n"
                     "  setGlobal('Check.n', n);\n"
                     "  var e = getOutput('Run', false).getEditor();\n"
                     "  var count = e.getLineCount();\n"
                     "  var text = e.copy(0, 0, count - 1, e.getLineLength(count - 1));\n"
                     "  if (/Name\\? /.test(text) && !getGlobal('Check.answered')) {\n"
                     "    setGlobal('Check.answered', true);\n"
                     "    getGlobal('Java.Run.Process').sendCommand('Bob\\n');\n"
                     "  }\n"
                     "  Application.setConfiguration('Check', 'run', n + ':' + text.replace(/\\r?\\n/g, '|'));\n"
                     "}\n"
                     "!!/script\n";

class JavaRunTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        jdk = Jdk();
        ASSERT_FALSE(jdk.empty()) << "the openjdk-17 JDK is needed";
        Program().SetEnvironment("JAVA_HOME", jdk.string());
    }
    // Writes the class's source into the work folder and compiles it there.
    fs::path AddClass(const std::string& name, const std::string& body)
    {
        const fs::path source = Program().AddDocument(name + ".java", body);
        EXPECT_TRUE(RunTool({(jdk / "bin" / "javac").string(), "-d", Program().WorkDir().string(), source.string()},
                            Ms(60000))
                        .Ok());
        return source;
    }
    XWindow StartWith(const fs::path& source)
    {
        const auto probe = Program().AddTool("Check/probe.script", kProbe);
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(probe.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow({source.string()});
        if (main) SettleAfterStart(main);
        return main;
    }
    // Presses the probe's key and waits for its answer: what "Run" shows.
    std::string Look(XWindow main)
    {
        ++looks;
        FocusWindow(main);
        Key("ctrl+shift+F6");
        const std::string prefix = std::to_string(looks) + ":";
        std::string shown;
        WaitUntil([&] {
            shown = SettingValue("run");
            return shown.rfind(prefix, 0) == 0;
        });
        return shown.rfind(prefix, 0) == 0 ? shown.substr(prefix.size()) : "";
    }
    void RunThroughMenu(XWindow main)
    {
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("alt+j"));
        ASSERT_TRUE(OpenedPopup(main)) << "no Java menu on the main menu";
        ASSERT_TRUE(Key("r"));
    }

    fs::path jdk;
    int looks = 0;
};

TEST_F(JavaRunTest, LinesThenPromptThenTheAnswer)
{
    const auto source = AddClass("Greet", "import java.io.*;\n"
                                          "public class Greet {\n"
                                          "    public static void main(String[] args) throws IOException {\n"
                                          "        System.out.println(\"Line one\");\n"
                                          "        System.out.println(\"Line two\");\n"
                                          "        System.out.print(\"Name? \");\n"
                                          "        System.out.flush();\n"
                                          "        BufferedReader in = new BufferedReader(new InputStreamReader(System.in));\n"
                                          "        System.out.println(\"Hello \" + in.readLine());\n"
                                          "    }\n"
                                          "}\n");
    const XWindow main = StartWith(source);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    RunThroughMenu(main);
    // The two lines, and the prompt no later than half a second after them.
    using Clock = std::chrono::steady_clock;
    Clock::time_point linesSeen{}, promptSeen{};
    std::string shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = Look(main);
        const auto now = Clock::now();
        if (linesSeen == Clock::time_point{} && shown.find("Line one|Line two|") != std::string::npos) linesSeen = now;
        if (shown.find("Line one|Line two|Name? ") != std::string::npos) promptSeen = now;
        return promptSeen != Clock::time_point{};
    }, Ms(30000))) << shown;
    EXPECT_LE(promptSeen - linesSeen, std::chrono::milliseconds(500));
    // The probe answered the prompt through the run's Process.
    ASSERT_TRUE(WaitUntil([&] {
        shown = Look(main);
        return shown.find("Hello Bob") != std::string::npos;
    })) << shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = Look(main);
        return shown.find("Interactive Session Ended") != std::string::npos;
    })) << shown;
    KeepShot("started", "java_run_started");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(JavaRunTest, ToolsStopEndsALoopingProgram)
{
    Program().AddTool("EventHandlers/Java/onRunEnded.script",
                      "!!script\nfunction OnNotify(text) { Application.setConfiguration('Check', 'ended', '[' + text + ']'); }\n"
                      "!!/script\n");
    const auto source = AddClass("Loop", "public class Loop {\n"
                                         "    public static void main(String[] args) {\n"
                                         "        System.out.println(\"looping\");\n"
                                         "        long n = 0;\n"
                                         "        while (true) n++;\n"
                                         "    }\n"
                                         "}\n");
    const XWindow main = StartWith(source);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    RunThroughMenu(main);
    std::string shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = Look(main);
        return shown.find("looping") != std::string::npos;
    }, Ms(30000))) << shown;
    EXPECT_EQ(SettingValue("ended"), "");
    // Tools/Stop: its list has the run as "Process"; the first entry stops it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(OpenedPopup(main));
    ASSERT_TRUE(Key("s"));
    Program().SettledShot(0, "stop_list");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] {
        shown = Look(main);
        return shown.find("Interactive Session Ended") != std::string::npos;
    })) << shown;
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("ended") == "[]"; })) << SettingValue("ended");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
