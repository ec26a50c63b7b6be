// A script asks the running program for a new editor on a file that does
// not exist yet, in a folder that does not exist either: the main window
// makes both and opens the file, which the user then types into and saves.
// Scripts report through their errors, which reach the output panel.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class DocumentRequestsTest : public ProgramTest {};

TEST_F(DocumentRequestsTest, AStartUpScriptOpensAMissingFileInAMissingFolderThatTheUserThenSaves)
{
    const std::filesystem::path made = Program().WorkDir() / "made" / "deeper" / "Made.java";
    ASSERT_FALSE(std::filesystem::exists(made.parent_path().parent_path()));
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Run() {\n"
                      "  var editor = Host.newEditor('" + made.string() + "', true);\n"
                      "  throw new Error('NEW EDITOR ' + (editor && editor.getLineCount() > 0 ? 'opened' : 'none'));\n"
                      "}\n"
                      "function OnNotify() { Run(); }\n"
                      "function OnEvent() { Run(); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    // The file and its folders are there, empty, and its window is up.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_regular_file(made); })) << Program().Diagnosis();
    EXPECT_EQ(std::filesystem::file_size(made), 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Made.java") != std::string::npos; }))
        << WindowTitle(main);
    // The window holds the file itself: what the user types and saves
    // lands in it.
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("class Made"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(made, "class Made")) << ReadFileText(made);

    // The script's report reached the output panel.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string output;
    WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return output.find("NEW EDITOR") != std::string::npos;
        },
        Ms(8000));
    EXPECT_NE(output.find("NEW EDITOR opened"), std::string::npos) << output;
    ExitThroughFileMenu();
}

} // namespace
