// The Named Directories button of the program's file prompts, as a user
// drives it with the mouse and keys: File/Open jumps to a named folder and
// opens a file typed there, Save As keeps the typed name across the jump,
// Quick Add names the folder shown (kept across a restart), and a script's
// folder picker jumps without ending and then answers the folder. The button
// is found in a picture of the dialog by its folder image.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kFolderBody{240, 200, 64};

class FilePromptNamedFoldersTest : public ProgramTest {
protected:
    // Clicks the Named Directories button of the dialog and waits for its menu.
    bool OpenNamedFolderMenu(XWindow dialog, const std::string& shot, bool withTip = false)
    {
        const auto picture = Program().SettledShot(dialog, shot);
        if (!picture) return false;
        int left = picture->Width(), top = picture->Height(), right = -1, bottom = -1;
        for (int y = 0; y < picture->Height() / 3; ++y)
            for (int x = 0; x < picture->Width(); ++x)
                if (picture->At(x, y) == kFolderBody) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) {
            ADD_FAILURE() << "no Named Directories button in " << shot;
            return false;
        }
        const int x = (left + right) / 2, y = (top + bottom) / 2;
        if (withTip) EXPECT_EQ(TooltipAt(dialog, x, y), "Named Directories");
        // Away first, so that no tip stands over the button when it is pressed.
        MovePointer(dialog, 2, picture->Height() - 2);
        if (!Click(dialog, x, y)) return false;
        return OpenedPopup(dialog).has_value();
    }
};

} // namespace

TEST_F(FilePromptNamedFoldersTest, TheButtonJumpsToNamedFoldersAndQuickAddNamesTheFolderShown)
{
    // The longest folder path comes first in the menu.
    const std::string picked = "named-folder-for-the-prompt-check-with-a-path-longer-than-the-others";
    Program().AddDocument(picked + "/x1.txt", "in the named folder\n");
    Program().AddDocument("projA/p.txt", "in projA\n");
    const auto pickedDir = Program().WorkDir() / picked;
    const auto projA = Program().WorkDir() / "projA";
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() { Application.addNamedDirectory('Picked', '" + pickedDir.string() + "'); }\n"
                      "!!/script\n");
    const auto out = Program().WorkDir() / "picked.txt";
    const auto script = Program().AddTool(
        "Scripts/pickfolder.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var d = chooseDirectory('Pick a folder', '" + projA.string() + "');\n"
        "  var l = Application.getNamedDirectoryList(), names = [];\n"
        "  for (var i = 0; i < l.count; ++i) names.push(l.item(i));\n"
        "  newFile('" + out.string() + "').writeText(String(d) + '|' + names.join(','));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);

    // File/Open: the menu lists the named folders, then "<Quick Add>".
    ASSERT_TRUE(Key("ctrl+o"));
    XWindow dialog = WaitForWindowByTitle("^Open");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(OpenNamedFolderMenu(dialog, "open-dialog", true));
    ASSERT_TRUE(Program().SettledShot(0, "named-folder-menu"));
    KeepShot("named-folder-menu", "program_named_folder_menu");
    // The first entry is "@Picked": the dialog lists it, the name box is
    // empty, so the name typed is the file's alone.
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(dialog, "open-after-jump");
    ASSERT_TRUE(TypeText("x1.txt"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "x1.txt"); })) << WindowTitle(main);

    // Save As: away to projA, the new name typed, then the jump back keeps it.
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("a"));
    dialog = WaitForWindowByTitle("^Save As");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "save-as");
    ASSERT_TRUE(TypeText(projA.string()));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(dialog, "save-as-in-projA");
    ASSERT_TRUE(TypeText("kept.txt"));
    ASSERT_TRUE(OpenNamedFolderMenu(dialog, "save-as-typed"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(dialog, "save-as-after-jump");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Save As"));
    EXPECT_TRUE(Program().WaitForFile(pickedDir / "kept.txt", "in the named folder"));
    EXPECT_FALSE(std::filesystem::exists(projA / "kept.txt"));

    // Quick Add in projA: the last entry of the menu.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+o"));
    dialog = WaitForWindowByTitle("^Open");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "open-again");
    ASSERT_TRUE(TypeText(projA.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(OpenNamedFolderMenu(dialog, "open-in-projA"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(dialog, "after-quick-add");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));

    // A script's folder picker: the jump does not end it; Select then
    // answers the folder jumped to.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    dialog = WaitForWindowByTitle("^Pick a folder$");
    ASSERT_NE(dialog, 0u) << "chooseDirectory showed no picker";
    ASSERT_TRUE(OpenNamedFolderMenu(dialog, "picker"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    Program().SettledShot(dialog, "picker-after-jump");
    EXPECT_NE(WaitForWindowByTitle("^Pick a folder$", Ms(500)), 0u) << "the jump ended the picker";
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Program().WaitForFile(out, "|")) << "the script did not finish";
    const std::string got = ReadFileText(out);
    EXPECT_EQ(got.substr(0, got.find('|')), pickedDir.string()) << got;
    EXPECT_NE(got.find("@projA"), std::string::npos) << "Quick Add named projA: " << got;
    EXPECT_NE(got.find("@Picked"), std::string::npos) << got;

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");

    // After a restart the folder Quick Add named is still there: in the
    // prompt's menu (seen in the kept picture) and in the program's list.
    std::filesystem::remove(out);
    const XWindow again = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(Key("ctrl+o"));
    dialog = WaitForWindowByTitle("^Open");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(OpenNamedFolderMenu(dialog, "open-after-restart"));
    ASSERT_TRUE(Program().SettledShot(0, "named-folder-menu-after-restart"));
    KeepShot("named-folder-menu-after-restart", "program_named_folder_menu_after_restart");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    dialog = WaitForWindowByTitle("^Pick a folder$");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "picker-after-restart");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Program().WaitForFile(out, "|")) << "the script did not finish after the restart";
    const std::string kept = ReadFileText(out);
    EXPECT_NE(kept.find("@projA"), std::string::npos) << "Quick Add's folder after a restart: " << kept;
    ASSERT_TRUE(FocusWindow(again));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
