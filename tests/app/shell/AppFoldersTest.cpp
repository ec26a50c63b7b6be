// Where the program keeps its folders: a portable install keeps everything
// beside the executable, master.ini moves folders, and unusable folders get
// their messages.
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUp.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"

#include <string>
#include <vector>

namespace {

// Gives UTF-8 text, so the wide CString globals compare with the narrow paths of N() and print
// legibly when a check fails.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Runs InitFolders against a temporary tree. SetUp points the shell roots and the install path
// into that tree, and message boxes are collected in messages_ instead of waiting for a user.
class FoldersTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app_ = std::make_unique<CWinApp>(u"FoldersTest");
        // The handler captures this fixture, so it may stay installed only as long as the fixture
        // lives. Answering IDOK lets InitFolders carry on after each message.
        old_ = AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
        MakeDir("inst");
        // "inst" does not lie below the programs root "usr", so a test starts as a portable
        // install unless it moves g_installPath.
        g_installPath = P("inst").c_str();
        // The shell roots as the XDG mapping would give them.
        g_programFilesRoot = P("usr").c_str();
        g_userAppDataRoot = P("home/share/Tarvex/Vesk Pro").c_str();
        g_commonAppDataRoot = P("common/Tarvex/Vesk Pro").c_str();
        g_personalRoot = P("home/Documents").c_str();
        g_documentsRoot = P("home/Documents/Tarvex").c_str();
        g_documentsProductRoot = P("home/Documents/Tarvex/Vesk Pro").c_str();
        // The path is a global that outlives a test. Starting empty makes InitFolders find
        // inst/Ide/master.ini by itself.
        g_masterIniPath.Empty();
    }
    void TearDown() override
    {
        // Put back first, because the handler writes to messages_ through the fixture's pointer.
        AfxSetMessageBoxHandler(old_);
        app_.reset();
        g_masterIniPath.Empty();
        TempTree::TearDown();
    }
    // Supplies the section header, so callers pass bare key lines, each ended by a newline.
    void Master(const std::string& body) { MakeFile("inst/Ide/master.ini", "[Workspace]\n" + body); }
    std::string Profile() const { return vesk::Utf16ToUtf8(app_->m_pszProfileName); }

    std::unique_ptr<CWinApp> app_;
    AfxMessageBoxHandler old_;
    std::vector<std::string> messages_;
};

} // namespace

TEST_F(FoldersTest, APortableInstallKeepsEverythingBesideTheExecutable)
{
    // An assertion rather than an expectation: the paths below hold only for a portable install.
    ASSERT_TRUE(IsPortableInstall());
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_dataPath), N("inst/Ide/Data"));
    EXPECT_EQ(U8(g_toolsPath), N("inst/Tools"));
    EXPECT_EQ(U8(g_docsPath), N("inst/Documents"));
    EXPECT_EQ(U8(g_libraryPath), N("inst/Library"));
    EXPECT_EQ(U8(g_myProjectsPath), N("inst/MyProjects"));
    // The temp folder, solution folder, log and profile all lie inside the data folder, so moving
    // the data folder moves them as well.
    EXPECT_EQ(U8(g_tempPath), N("inst/Ide/Data/Temp"));
    EXPECT_EQ(U8(g_solutionPath), N("inst/Ide/Data/Solution"));
    EXPECT_EQ(U8(g_logPath), N("inst/Ide/Data/Tarvex.log"));
    EXPECT_EQ(Profile(), N("inst/Ide/Data/Vesk Pro.ini"));
    for (const char* folder : {"inst/Ide/Data/Temp", "inst/Ide/Data/Solution", "inst/Tools", "inst/Documents",
                               "inst/Library", "inst/MyProjects"})
        EXPECT_TRUE(Exists(folder)) << folder;
    EXPECT_TRUE(Exists("inst/Ide/Data/Vesk Pro.ini"));
    EXPECT_TRUE(Exists("inst/Ide/Data/Tarvex.log"));
    // SetUp names folders below "home" but creates none of them, so finding "home" here would mean
    // that InitFolders had written there.
    EXPECT_FALSE(Exists("home"));  // the user's folders are left alone
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FoldersTest, AnInstalledProgramKeepsItsDataWithTheUser)
{
    // Below "usr" the program counts as installed, and data and projects go to the user's roots
    // instead.
    g_installPath = P("usr/lib/veskpro").c_str();
    g_programFilesRoot = P("usr").c_str();
    MakeDir("usr/lib/veskpro");
    ASSERT_FALSE(IsPortableInstall());
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_dataPath), N("home/share/Tarvex/Vesk Pro/Data"));
    EXPECT_EQ(U8(g_libraryPath), N("home/Documents/Tarvex/Library"));
    EXPECT_EQ(U8(g_myProjectsPath), N("home/Documents/Tarvex/MyProjects"));
    // The tools stay beside the program even when it is installed; only what the user changes
    // moves to the user's folders.
    EXPECT_EQ(U8(g_toolsPath), N("usr/lib/veskpro/Tools"));

    // "/usrlocal" is not below "/usr".
    g_installPath = P("usrlocal").c_str();
    // A bare prefix comparison would match, as "usrlocal" begins with "usr". The comparison has to
    // respect the end of a folder name.
    EXPECT_TRUE(IsPortableInstall());
}

TEST_F(FoldersTest, MasterIniKeysMoveTheFolders)
{
    // Three rules in one file: the trailing slash of DataPath is dropped, CSIDL names match in any
    // case, and a CSIDL name gives the product's own folder below that root, so
    // LibraryPath=csidl_PERSONAL ends as Documents/Tarvex/Library.
    Master("DataPath=" + N("elsewhere/data/") + "\nToolsPath=" + N("shared/tools") + "\nDocsPath=" + N("docs") +
           "\nLibraryPath=csidl_PERSONAL\nMyProjectsPath=CSIDL_PERSONAL\nOnlineUrl=http://intranet/start\n");
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_masterIniPath), N("inst/Ide/master.ini"));
    EXPECT_EQ(U8(g_dataPath), N("elsewhere/data"));
    EXPECT_EQ(U8(g_toolsPath), N("shared/tools"));
    EXPECT_EQ(U8(g_docsPath), N("docs"));
    EXPECT_EQ(U8(g_libraryPath), N("home/Documents/Tarvex/Library"));
    EXPECT_EQ(U8(g_myProjectsPath), N("home/Documents/Tarvex/MyProjects"));
    EXPECT_EQ(U8(g_onlineUrl), "http://intranet/start");
    // The profile follows the moved data folder; it is not left at its default place beside the
    // program.
    EXPECT_EQ(Profile(), N("elsewhere/data/Vesk Pro.ini"));
    EXPECT_TRUE(Exists("elsewhere/data/Vesk Pro.ini"));

    // master.ini is read afresh by each InitFolders call, so the data path of the first call does
    // not stick.
    Master("DataPath=CSIDL_APPDATA\n");
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_dataPath), N("home/share/Tarvex/Vesk Pro/Data"));
    Master("DataPath=Csidl_Common_AppData\n");
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_dataPath), N("common/Tarvex/Vesk Pro/Data"));
}

TEST_F(FoldersTest, TheOldProjectsKeyIsMovedOverOnce)
{
    // The profile is put where a portable install looks for it, because the old key is read from
    // there and not from master.ini.
    MakeFile("inst/Ide/Data/Vesk Pro.ini", "[Preferences]\nWorkingDirectoryPath=" + N("work") + "\n");
    ASSERT_TRUE(InitFolders(*app_));
    EXPECT_EQ(U8(g_myProjectsPath), N("work"));
    // The key stays in the profile with nothing behind the equals sign, which marks it as used up.
    EXPECT_NE(Read("inst/Ide/Data/Vesk Pro.ini").find("WorkingDirectoryPath=\n"), std::string::npos);
    ASSERT_TRUE(InitFolders(*app_));
    // With the old key now empty, the second run goes to the portable default rather than to
    // "work".
    EXPECT_EQ(U8(g_myProjectsPath), N("inst/MyProjects"));
}

TEST_F(FoldersTest, UnusableFoldersAreReported)
{
    // A tools folder that cannot be made ends start-up.
    MakeFile("blocker", "a file, not a folder");
    // "blocker" is a plain file, so no folder can be created beneath it, whatever rights the test
    // runs with.
    Master("ToolsPath=" + N("blocker/tools") + "\n");
    EXPECT_FALSE(InitFolders(*app_));
    // Exactly one message: the failed tools folder ends the work before a later folder can add its
    // own.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "The Tools Path, \"" + N("blocker/tools") + "\", is not a valid path - Program terminating");

    // A data folder that cannot be made falls back to the user's; when that
    // fails too, start-up goes on after the message.
    messages_.clear();
    // The fallback must fail as well, so it is also placed below the plain file.
    g_userAppDataRoot = P("blocker/appdata").c_str();
    // This body has no ToolsPath, so the tools folder is back at its default and does not end
    // start-up again.
    Master("DataPath=" + N("blocker/data") + "\nHelpPaths=" + N("nohelp/") + "\n");
    EXPECT_TRUE(InitFolders(*app_));
    ASSERT_EQ(messages_.size(), 2u);
    // The message names the fallback that was tried last, blocker/appdata/Data, and not the
    // configured blocker/data.
    EXPECT_EQ(messages_[0], "The Data Path, \"" + N("blocker/appdata/Data") + "\", is not a valid path");
    EXPECT_EQ(messages_[1], "Warning: The HelpPaths.map path, \"" + N("nohelp/") + "\", is not valid");
    // An unusable help path is dropped after the warning, while the warning itself quotes it as
    // written, with its slash.
    EXPECT_TRUE(g_helpPaths.IsEmpty());
}
