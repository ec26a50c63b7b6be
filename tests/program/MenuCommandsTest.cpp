// Commands within a user's reach: Save, Save All, Close, Save As and Close
// All chosen from the File and Window menus with the keyboard on two changed
// documents, Print Setup's orientation used by the next print, the Tools
// menu running the script being edited, and the toolbar's buttons naming
// themselves in a tooltip under the pointer.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class MenuCommandsTest : public ProgramTest {
protected:
    // The program with two changed documents: "A1 " typed into a.txt, then
    // b.txt opened through File/Open and "B1 " typed into it (it is active).
    XWindow StartWithTwoChangedDocuments()
    {
        a_ = Program().AddDocument("a.txt", "alpha\n");
        b_ = Program().AddDocument("b.txt", "beta\n");
        const XWindow main = StartAndWaitForMainWindow({a_.string()});
        if (!main) return 0;
        SettleAfterStart(main);
        if (!WaitUntil([&] { return TitleNames(main, "a.txt"); })) return 0;
        TypeText("A1 ");
        if (!OpenThroughDialog(Program(), main, b_)) return 0;
        if (!WaitUntil([&] { return TitleNames(main, "b.txt"); })) return 0;
        Program().SettledShot(main, "b-open");
        TypeText("B1 ");
        return main;
    }
    // Opens a top menu and picks an item by its underlined letter.
    static bool Choose(XWindow main, const std::string& menu, const std::string& item)
    {
        return FocusWindow(main) && Key("alt+" + menu) && Key(item);
    }

    std::filesystem::path a_, b_;
};

TEST_F(MenuCommandsTest, SaveSaveAllCloseAndSaveAsWorkFromTheFileMenu)
{
    const XWindow main = StartWithTwoChangedDocuments();
    ASSERT_NE(main, 0u) << Program().Diagnosis();

    // Save All writes both documents.
    ASSERT_TRUE(Choose(main, "f", "v"));
    EXPECT_TRUE(Program().WaitForFile(a_, "A1 alpha")) << ReadFileText(a_);
    EXPECT_TRUE(Program().WaitForFile(b_, "B1 beta")) << ReadFileText(b_);

    // Save writes the active one only.
    ASSERT_TRUE(FocusWindow(main));
    TypeText("B2 ");
    Program().SettledShot(main, "b-typed");
    ASSERT_TRUE(Choose(main, "f", "s"));
    EXPECT_TRUE(Program().WaitForFile(b_, "B1 B2 beta")) << ReadFileText(b_);

    // Close closes it: a.txt is the active document again and takes the typing.
    ASSERT_TRUE(Choose(main, "f", "c"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "a.txt"); })) << WindowTitle(main);
    Program().SettledShot(main, "b-closed");
    ASSERT_TRUE(FocusWindow(main));
    TypeText("A2 ");
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(a_, "A1 A2 alpha")) << ReadFileText(a_);
    EXPECT_EQ(ReadFileText(b_), "B1 B2 beta\n");

    // Save As writes the document under the name typed and renames it.
    const auto copy = Program().WorkDir() / "c.txt";
    ASSERT_TRUE(Choose(main, "f", "a"));
    const XWindow dialog = WaitForWindowByTitle("^Save As");
    ASSERT_NE(dialog, 0u) << "no Save As dialog";
    Program().SettledShot(dialog, "save-as");
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(TypeText(copy.string()));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(Program().WaitForFile(copy, "A1 A2 alpha")) << copy;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "c.txt"); })) << WindowTitle(main);

    ExitThroughFileMenu();
}

TEST_F(MenuCommandsTest, CloseAllAsksToSaveThenClosesEveryDocument)
{
    const XWindow main = StartWithTwoChangedDocuments();
    ASSERT_NE(main, 0u) << Program().Diagnosis();

    ASSERT_TRUE(Choose(main, "w", "l"));
    const XWindow question = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(question, 0u) << "Close All did not ask about the changed documents";
    Program().SettledShot(question, "save-all-question");
    ASSERT_TRUE(Key("y"));
    EXPECT_TRUE(Program().WaitForFile(a_, "A1 alpha")) << ReadFileText(a_);
    EXPECT_TRUE(Program().WaitForFile(b_, "B1 beta")) << ReadFileText(b_);
    // No document is left: the title names none.
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "a.txt") && !TitleNames(main, "b.txt"); }))
        << WindowTitle(main);

    ExitThroughFileMenu();
}

TEST_F(MenuCommandsTest, PrintSetupsOrientationIsUsedByTheNextPrint)
{
    ASSERT_TRUE(RunTool({"pdfinfo", "-v"}).exitCode >= 0) << "poppler-utils (tools/install-deps) is needed";
    const auto file = Program().AddDocument("Wide.txt", "a line printed across a landscape page\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Wide.txt"); }));
    SettleAfterStart(main);

    ASSERT_TRUE(Choose(main, "f", "u"));
    const XWindow setup = WaitForWindowByTitle("^Print Setup$");
    ASSERT_NE(setup, 0u) << "no Print Setup dialog";
    Program().SettledShot(setup, "print-setup");
    ASSERT_TRUE(Key("alt+a")); // L&andscape
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Print Setup$"));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+p"));
    ASSERT_NE(WaitForWindowByTitle("^Print$"), 0u) << "no print dialog";
    ASSERT_TRUE(Key("Return"));
    const auto documents = Program().Root() / "home" / "Documents";
    std::string info;
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(documents, ignored))
            if (entry.path().extension() == ".pdf") info = RunTool({"pdfinfo", entry.path().string()}).out;
        return info.find("Page size:") != std::string::npos && FindWindowsByTitle("^Printing$").empty();
    })) << "no PDF in " << documents;
    // "Page size:      842 x 595 pts (A4)": wider than high.
    const auto at = info.find("Page size:");
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_GT(width, height) << info;

    ExitThroughFileMenu();
}

// The bands of rows holding the editor's green line numbers in the top part
// of the window: one per line shown there.
int LineNumberBands(const Image& shot)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 70; y < 420 && y < shot.Height(); ++y) {
        const bool ink = shot.SaturatedPixels({12, y, 40, 1}) > 0;
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

// View/Choose Font/Editor...: a bigger size chosen with real keys in the font
// dialog makes every line of the open document taller at once, and the
// colour scheme keeps it for the next start.
TEST_F(MenuCommandsTest, ChooseFontEditorChangesTheOpenEditorsAndIsKept)
{
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\n";
    const auto file = Program().AddDocument("Lines.txt", lines);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Lines.txt"); }));
    SettleAfterStart(main);
    const auto before = Program().SettledShot(main, "font-before");
    ASSERT_TRUE(before);
    const int bandsBefore = LineNumberBands(*before);
    ASSERT_GT(bandsBefore, 15);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("f"));
    ASSERT_TRUE(Key("i"));
    const XWindow dialog = WaitForWindowByTitle("^Font$");
    ASSERT_NE(dialog, 0u) << "no font dialog";
    Program().SettledShot(dialog, "font-dialog");
    ASSERT_TRUE(Key("alt+s"));
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(TypeText("24"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Font$"));

    int bandsAfter = bandsBefore;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "font-after");
        if (now) bandsAfter = LineNumberBands(*now);
        return bandsAfter > 0 && bandsAfter * 3 < bandsBefore * 2;
    })) << bandsBefore << " lines before, " << bandsAfter << " after";

    // The next start shows the bigger font from the start.
    ExitThroughFileMenu();
    const XWindow again = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(again, "Lines.txt"); }));
    SettleAfterStart(again);
    const auto restarted = Program().SettledShot(again, "font-restarted");
    ASSERT_TRUE(restarted);
    EXPECT_LT(LineNumberBands(*restarted) * 3, bandsBefore * 2);
    ExitThroughFileMenu();
}

// Tools/Trace Executing Scripts: once it is ticked, a script that opens a
// file leaves its trace lines in the output.
TEST_F(MenuCommandsTest, TraceExecutingScriptsShowsTheScriptsTraceLines)
{
    const auto opened = Program().AddDocument("Traced.txt", "text\n");
    const auto script = Program().AddTool("Check/open.script", "!!script\n"
                                                              "function DoCommand() {\n"
                                                              "  Host.openEditor('" + opened.string() + "');\n"
                                                              "}\n"
                                                              "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Choose(main, "t", "t"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
        return output.find("Trace: openEditor(\"" + opened.string() + "\")") != std::string::npos;
    })) << output;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Every button of the main toolbar, with the pointer resting on it, shows a
// tooltip that names it (the browser's Back and Forward stand hidden until a
// page is shown). The buttons are found in a picture of the bar.
TEST_F(MenuCommandsTest, EachToolbarButtonShowsItsTooltipUnderThePointer)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "toolbar");
    ASSERT_TRUE(shot);
    const ToolbarGripper gripper = FindToolbarGripper(*shot);
    ASSERT_GE(gripper.x, 0) << "no toolbar found";
    // The pointer rests on each button in turn along the middle of the row;
    // each names itself.
    const int row = gripper.y + 5;
    const std::vector<int> buttons = ToolbarButtonsAlong(*shot, gripper);
    std::set<std::string> tips;
    for (int x : buttons) tips.insert(TooltipAt(main, x, row));
    const std::set<std::string> expected{"New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Undo", "Redo",
                                         "Find in Files", "Find Next", "Find Previous", "Find", "Editor Help",
                                         "Compile - Syntax Check", "Run", "Run Applet Viewer",
                                         "Run browser", "Debug", "Stop", "Set/Clear breakpoint", "Workspace Panel",
                                         "Output Panel", "Clear Output", "Full Screen", "Zoom In", "Zoom Out"};
    std::string missing;
    for (const std::string& tip : expected)
        if (!tips.count(tip)) missing += " \"" + tip + "\"";
    EXPECT_TRUE(missing.empty()) << "no tooltip seen for" << missing << " (" << buttons.size() << " buttons found)";
    ExitThroughFileMenu();
}

// Tools/Run Script runs the script document being edited, saving it first.
TEST_F(MenuCommandsTest, ToolsRunScriptRunsTheScriptBeingEdited)
{
    const auto marker = Program().WorkDir() / "script ran.txt";
    const auto script = Program().AddDocument("Mine.script", "!!script\n"
                                                             "function DoCommand() { Host.newEditor('" +
                                                                 marker.string() + "', false); }\n"
                                                             "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow({script.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Mine.script"); }));
    SettleAfterStart(main);
    // A change first, inside the script: running saves it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home Down"));
    ASSERT_TRUE(TypeText("// run from the menu"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Choose(main, "t", "r"));
    EXPECT_TRUE(Program().WaitForFile(marker)) << "the script did not run";
    EXPECT_NE(ReadFileText(script).find("// run from the menu"), std::string::npos) << ReadFileText(script);

    ExitThroughFileMenu();
}

} // namespace
