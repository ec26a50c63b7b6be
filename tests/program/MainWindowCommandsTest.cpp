// The main window's own commands in the real program: File/Delete File...
// asks, closes the file's window and moves the file into the desktop's
// trash; File/Archive and Delete File... writes the backup below the chosen
// folder first; View/Output Panel hides the panel and brings it back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class MainWindowCommandsTest : public ProgramTest {
protected:
    std::filesystem::path Trash() { return Program().InstallDir().parent_path() / "home/data/Trash"; }
};

} // namespace

TEST_F(MainWindowCommandsTest, DeleteFileMovesTheFileToTheTrashAndTheViewMenuTogglesTheOutputPanel)
{
    const auto doomed = Program().AddDocument("Doomed.java", "class Doomed {}\n");
    const XWindow main = StartAndWaitForMainWindow({doomed.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Doomed.java"); })) << WindowTitle(main);
    SettleAfterStart(main);

    // View/Output Panel hides the panel, and again shows it.
    const auto shown = Program().SettledShot(main, "output-shown");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("o"));
    const auto hidden = Program().SettledShot(main, "output-hidden");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(*hidden == *shown);
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("o"));
    const auto again = Program().SettledShot(main, "output-shown-again");
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again == *hidden);

    // File/Delete File... asks about the file; Yes closes it and trashes it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("f"));
    const XWindow question = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(question, 0u);
    Program().SettledShot(question, "delete-question");
    ASSERT_TRUE(Key("y"));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(doomed); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(Trash() / "files/Doomed.java") == "class Doomed {}\n"; }));
    EXPECT_NE(ReadFileText(Trash() / "info/Doomed.java.trashinfo").find("Path=" + doomed.string()),
              std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "Doomed.java"); })) << WindowTitle(main);
    Program().SettledShot(main, "after-delete");
    ExitThroughFileMenu();
}

TEST_F(MainWindowCommandsTest, ArchiveAndDeleteWritesTheBackupBeforeTheFileGoesToTheTrash)
{
    const auto archived = Program().AddDocument("Archived.java", "class Archived {}\n");
    // The folder question starts in the library's "Archive" folder.
    const auto archive = Program().InstallDir() / "Library" / "Archive";
    std::filesystem::create_directories(archive);
    const XWindow main = StartAndWaitForMainWindow({archived.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Archived.java"); })) << WindowTitle(main);
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("f"));
    // Delete File... asked first: No leaves everything as it was.
    const XWindow question = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(Key("n"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
    ASSERT_TRUE(std::filesystem::exists(archived));

    // File/Archive and Delete File..., by its underlined letter.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("r"));
    const XWindow chooser = WaitForWindowByTitle("^Choose a backup location for Archived.java");
    ASSERT_NE(chooser, 0u) << Program().Diagnosis();
    Program().SettledShot(chooser, "archive-folder");
    // The folder shown is the one chosen.
    ASSERT_TRUE(Key("Return"));

    // The backup keeps the file's path below the chosen folder.
    std::string relative = archived.string();
    relative.erase(0, 1);
    relative.replace(relative.rfind('.'), 1, "_");
    const auto backup = archive / (relative + ".bak");
    EXPECT_TRUE(Program().WaitForFile(backup, "class Archived {}")) << backup;
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(archived); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(Trash() / "files/Archived.java") == "class Archived {}\n"; }));
    EXPECT_TRUE(WaitUntil([&] { return !TitleNames(main, "Archived.java"); })) << WindowTitle(main);
    Program().SettledShot(main, "after-archive");
    ExitThroughFileMenu();
}
