// The editor's mouse scripts in the real program: a click in the text and
// one in the margin run the mouse-down script with a Range at the clicked
// place and the editor object; the pointer over the text runs the file
// type's mouse-move script, and a double click on a word its double-click
// script. Each script makes itself seen by failing, so its error (with what
// it was given) goes to the output panel; a failing script leaves the click
// to the editor. View/Smart Keys hands the file type's extension to the
// smart-keys preferences script. The mouse script's editor object is the
// view's Editor, which reads the clicked line.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// One report: a place and a word (the script type of the editor object, or
// what else the handler reports there).
struct Seen {
    int line = 0, character = 0;
    std::string word;
};

// A handler whose function (its parameters naming the range r and the
// editor e) fails with "<tag> line,character,<type of e>".
std::string ReportingScript(const std::string& function, const std::string& tag)
{
    return "!!script\nfunction " + function + " {\n  throw new Error('" + tag +
           " ' + r.startLineIndex + ',' + r.startCharIndex + ',' + typeof e);\n}\n!!/script\n";
}

std::vector<Seen> ReportsIn(const std::string& output, const std::string& what)
{
    std::vector<Seen> seen;
    const std::regex line(what + R"( (-?\d+),(-?\d+),(\w+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        seen.push_back({std::stoi((*it)[1].str()), std::stoi((*it)[2].str()), (*it)[3].str()});
    return seen;
}

class EditorScriptsTest : public ProgramTest {
protected:
    // Starts the program on a Java class of thirty indented fields and
    // settles it; the main window, 0 (and a failure) when it does not come.
    XWindow OpenFields(const std::string& className)
    {
        std::string text = "public class " + className + " {\n";
        for (int i = 0; i < 30; ++i) text += "    int field" + std::to_string(i) + ";\n";
        text += "}\n";
        const auto file = Program().AddDocument(className + ".java", text);
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find(className + ".java") != std::string::npos; }));
        SettleAfterStart(main);
        return main;
    }
    // The text of the output panel (just above the status bar) once it holds
    // `count` matches of each of the tags, or when the wait ends.
    static std::string OutputWith(XWindow main, const std::vector<std::string>& tags, size_t count = 1)
    {
        const auto info = GetWindowInfo(main);
        if (!info) return {};
        std::string output;
        WaitUntil(
            [&] {
                output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
                for (const std::string& tag : tags)
                    if (ReportsIn(output, tag).size() < count) return false;
                return true;
            },
            Ms(8000));
        return output;
    }
};

} // namespace

TEST_F(EditorScriptsTest, AClickRunsTheMouseDownScriptWithTheClickedLineAndCharacter)
{
    Program().AddTool("EventHandlers/File/onMouseDown.script", ReportingScript("OnEvent(r, e)", "MOUSEDOWN"));
    const XWindow main = OpenFields("Clicked");
    ASSERT_NE(main, 0u);

    // Into the text of a line a few rows down, then into the margin of a
    // line further down (the editor window opens at the top left).
    ASSERT_TRUE(Click(main, 150, 140));
    ASSERT_TRUE(Click(main, 20, 200));
    const std::vector<Seen> seen = ReportsIn(OutputWith(main, {"MOUSEDOWN"}, 2), "MOUSEDOWN");
    // The output panel's editor reports the clicks that copy its text too;
    // the two clicks into the document come first.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GT(seen[0].line, 0);
    EXPECT_GT(seen[0].character, 4) << "right of the indentation";
    EXPECT_EQ(seen[0].word, "object");
    EXPECT_GT(seen[1].line, seen[0].line);
    EXPECT_EQ(seen[1].character, -1) << "left of the text";
    EXPECT_EQ(seen[1].word, "object");
}

// The editor object the mouse script gets is the view's Editor: it reads
// the clicked line's text.
TEST_F(EditorScriptsTest, TheMouseDownScriptReadsTheClickedLineThroughItsEditor)
{
    Program().AddTool("EventHandlers/File/onMouseDown.script",
                      "!!script\nfunction OnEvent(r, e) {\n"
                      "  throw new Error('EDITORDOWN ' + r.startLineIndex + ',' + r.startCharIndex + ',' + e.type + '_' +\n"
                      "                  e.copy(r.startLineIndex, 4, r.startLineIndex, 7));\n"
                      "}\n!!/script\n");
    const XWindow main = OpenFields("Asked");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Click(main, 150, 140));
    const std::vector<Seen> seen = ReportsIn(OutputWith(main, {"EDITORDOWN"}), "EDITORDOWN");
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen[0].line, 0);
    EXPECT_EQ(seen[0].word, "Editor_int") << "a field's line: four blanks, then \"int\"";
}

TEST_F(EditorScriptsTest, TheTypesMouseMoveAndDoubleClickScriptsRunOverTheText)
{
    Program().AddTool("EventHandlers/Java file/onMouseMove.script", ReportingScript("OnNotify(e, r)", "MOUSEMOVE"));
    // The double click gives no range: it reports 0,0.
    Program().AddTool("EventHandlers/Java file/onDoubleClick.script",
                      "!!script\nfunction OnNotify(e) { throw new Error('DOUBLECLICK 0,0,' + typeof e); }\n!!/script\n");
    const XWindow main = OpenFields("Hovered");
    ASSERT_NE(main, 0u);

    // The pointer rests over a word a few rows down; then a double click there.
    ASSERT_TRUE(MovePointer(main, 150, 140));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok());
    const std::string output = OutputWith(main, {"MOUSEMOVE", "DOUBLECLICK"});
    const std::vector<Seen> moves = ReportsIn(output, "MOUSEMOVE"), doubles = ReportsIn(output, "DOUBLECLICK");
    ASSERT_FALSE(moves.empty());
    EXPECT_GT(moves[0].line, 0);
    EXPECT_GT(moves[0].character, 4);
    EXPECT_EQ(moves[0].word, "object");
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_EQ(doubles[0].word, "object");
}

TEST_F(EditorScriptsTest, SmartKeysPreferencesGetTheFileTypesExtension)
{
    // It reports the extension where the others report a place.
    Program().AddTool("EventHandlers/Preferences/onSmartKeys.script",
                      "!!script\nfunction OnNotify(ext) { throw new Error('SMARTKEYS 0,0,' + ext.substr(1)); }\n!!/script\n");
    const XWindow main = OpenFields("Keyed");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("k"));
    const std::vector<Seen> seen = ReportsIn(OutputWith(main, {"SMARTKEYS"}), "SMARTKEYS");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].word, "java") << "the extension \".java\"";
}
