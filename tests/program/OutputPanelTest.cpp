// The output panel in the running program: its five tabs at the bottom of
// the main window, a script's output in the Results tab, and an output tab
// whose file exists (Auto Save) brought back at the next start, with what
// the user typed into it kept on disk after the close.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class OutputPanelTest : public ProgramTest {
protected:
    // The tab buttons' row: just above the status bar.
    static int TabRowY(const WindowInfo& info) { return info.height - 42; }
};

TEST_F(OutputPanelTest, TheFiveTabsShowAndAScriptsOutputReachesResults)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Fail() { throw new Error('reported ' + 'by the start-up handler'); }\n"
                      "function OnNotify() { Fail(); }\n"
                      "function OnEvent() { Fail(); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // The tab buttons: five labels of dark text, apart from each other, in
    // the left part of the row above the status bar.
    const auto shot = Program().SettledShot(main, "panel");
    ASSERT_TRUE(shot);
    int labels = 0, gap = 100;
    for (int x = 4; x < info->width * 2 / 3; ++x) {
        const bool ink = shot->DarkPixels(Rect{x, TabRowY(*info) - 5, 1, 10}, 80) > 0;
        if (ink && gap >= 8) ++labels;
        gap = ink ? 0 : gap + 1;
    }
    EXPECT_GE(labels, 5) << "tab labels found: " << labels;

    // The handler's error is written by the script host to Results.
    std::string results;
    WaitUntil([&] {
        results = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return results.find("reported by the start-up handler") != std::string::npos;
    });
    EXPECT_NE(results.find("reported by the start-up handler"), std::string::npos) << results;
    EXPECT_NE(results.find("onPostStartup.script"), std::string::npos) << results;
    ExitThroughFileMenu();
}

TEST_F(OutputPanelTest, AnOutputTabWithItsFileComesBackAndKeepsWhatWasTyped)
{
    // An earlier run left "Build" saved (its file exists) and "Debug" not.
    const auto build = Program().DataDir() / "Output" / "Build.output";
    WriteFileText(build, "from the last run\r\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // The "Build" tab follows "Results", right of the four tab-scroll buttons.
    ASSERT_TRUE(Click(main, 155, TabRowY(*info)));
    std::string text;
    WaitUntil([&] {
        text = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return text.find("from the last run") != std::string::npos;
    });
    ASSERT_NE(text.find("from the last run"), std::string::npos) << text;
    Program().Shot(main, "build-tab");

    // Typed at the end of the tab's text; the close writes the file.
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("typed now"));
    ExitThroughFileMenu();
    const std::string saved = ReadFileText(build);
    EXPECT_NE(saved.find("from the last run"), std::string::npos) << saved;
    EXPECT_NE(saved.find("typed now"), std::string::npos) << saved;
    // A tab without a file leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(Program().DataDir() / "Output" / "Debug.output"));
}

} // namespace

namespace {

// javac itself compiles a file with three errors; its error lines are put
// into the output by a start-up handler that fails with them as its message,
// and a double click on each opens the file with the caret on that line
// (a character typed at the caret and saved shows which line it was).
class JavacOutputTest : public ProgramTest {};

TEST_F(JavacOutputTest, ADoubleClickOnEachCompilerErrorOpensItsLine)
{
    if (RunTool({"javac", "-version"}).exitCode != 0) GTEST_SKIP() << "no javac";
    const auto source = Program().AddDocument("Fault.java", "public class Fault {\n"
                                                            "    int a = \"text\";\n"
                                                            "    void f() {\n"
                                                            "        int b = undefinedName;\n"
                                                            "    }\n"
                                                            "    String c = 5;\n"
                                                            "}\n");
    const auto classes = Program().WorkDir() / "classes";
    std::filesystem::create_directories(classes);
    const CommandResult compiled = RunTool({"javac", "-d", classes.string(), source.string()}, Ms(60000));
    ASSERT_NE(compiled.exitCode, 0) << "the fixture must not compile";
    std::vector<std::string> errors;
    std::string all = compiled.err + compiled.out;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find(".java:") != std::string::npos && line.find(": error:") != std::string::npos)
            errors.push_back(line);
        at = end == std::string::npos ? all.size() : end + 1;
    }
    ASSERT_EQ(errors.size(), 3u) << all;
    // The lines as a script string: backslashes and quotes escaped.
    std::string message = "javac reports:";
    for (const std::string& e : errors) {
        message += "\\r\\n";
        for (char c : e) {
            if (c == '\\' || c == '\'') message += '\\';
            if (c != '\r') message += c;
        }
    }
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Fail() { var m = '" + message + "'; throw new Error(m); }\n"
                      "function OnNotify() { Fail(); }\n"
                      "function OnEvent() { Fail(); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string output;
    WaitUntil([&] {
        output = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return output.find("undefinedName") != std::string::npos || output.find("cannot find symbol") != std::string::npos;
    });
    ASSERT_TRUE(Key("ctrl+Home"));
    const auto shot = Program().SettledShot(main, "javac-output");
    ASSERT_TRUE(shot);
    // The text rows of the panel, right of the line numbers.
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    // The handler's own line, then the three compiler lines.
    ASSERT_GE(rows.size(), 4u) << output;
    const int lines[3] = {2, 4, 6};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(errors[static_cast<size_t>(i)]);
        ASSERT_TRUE(MovePointer(main, 60, rows[static_cast<size_t>(i) + 1]));
        ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
        ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Fault.java") != std::string::npos; }));
        // The line is selected whole: Left puts the caret at its start.
        ASSERT_TRUE(Key("Left"));
        ASSERT_TRUE(TypeText(std::string(1, char('A' + i))));
        ASSERT_TRUE(Key("ctrl+s"));
        EXPECT_TRUE(WaitUntil([&] {
            const std::string text = ReadFileText(source);
            size_t at = 0;
            for (int n = 1; n < lines[i] && at != std::string::npos; ++n) at = text.find('\n', at) + 1;
            return at != std::string::npos && at < text.size() && text[at] == char('A' + i);
        })) << ReadFileText(source);
    }
    ExitThroughFileMenu();
}

} // namespace
