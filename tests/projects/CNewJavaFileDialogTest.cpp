// What the "New Java File" dialog offers: the Java package names of a
// project's package (with the folder each stands for), the templates of the
// tools folder followed by the user's own, and the path a class name makes;
// and the dialog without a project: only "<no package>", the full path
// following the class name, "Create File" waiting for one, a preset template
// that is missing added and chosen.
#include "projects/CNewJavaFileDialog.h"

#include "app/shared/FolderPrompts.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// Turns a CString into UTF-8 so that expectations compare and print as plain std::string; W goes
// the other way for input.
std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

// Gives each test a folder tree of its own below root_ and puts back the two global paths
// afterwards. The globals are shared by the whole process, so a path left changed would point
// later tests at a deleted folder.
class NewJavaFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests of one process
        // share the name, so the tree is also cleared here, in case an earlier run with the same
        // id left files behind.
        root_ = fs::temp_directory_path() / ("newjavafile-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        savedTools_ = g_toolsPath;
        savedData_ = g_dataPath;
    }
    void TearDown() override
    {
        g_toolsPath = savedTools_;
        g_dataPath = savedData_;
        fs::remove_all(root_);
    }
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(root_ / relative);
        return (root_ / relative).string();
    }
    // Parent folders are made first because ofstream creates none. The stream is a temporary,
    // closed at the end of its statement, so the file is complete on return.
    void Touch(const std::string& relative)
    {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "!!script\n!!/script\n";
    }
    // Flattens the result into pairs of UTF-8 strings, so that a whole list can be compared with
    // one ==.
    std::vector<std::pair<std::string, std::string>> Names(const std::string& source, const std::string& classRoot)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, folder] : CNewJavaFileDialog::JavaPackageNames(W(source), W(classRoot)))
            out.emplace_back(N(name), N(folder));
        return out;
    }
    fs::path root_;
    CString savedTools_, savedData_;
};

TEST_F(NewJavaFileDialogTest, APackageOffersItsOwnNameAndEveryFolderBelowIt)
{
    const std::string classRoot = Folder("src");
    const std::string source = Folder("src/com/acme");
    const std::string util = Folder("src/com/acme/util");
    const std::string text = Folder("src/com/acme/util/text");
    const std::string io = Folder("src/com/acme/io");
    auto names = Names(source, classRoot);
    // Must be an ASSERT: front() and erase() below need at least one entry.
    ASSERT_FALSE(names.empty());
    // The package's own name has to come first, so it is checked and taken off before sorting. The
    // order of the folders below it is left open.
    EXPECT_EQ(names.front(), std::make_pair(std::string("com.acme"), source));
    names.erase(names.begin());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"com.acme.io", io}, {"com.acme.util", util}, {"com.acme.util.text", text}}));
}

TEST_F(NewJavaFileDialogTest, APackageThatIsItsOwnClassRootIsNamedByItsPathBelowTheRoot)
{
    const std::string lib = Folder("lib");
    const std::string sub = Folder("lib/sub");
    // With the source equal to the class root no relative path is left to make a name from, so the
    // whole path is used without its leading slash: "/tmp/x/lib" gives "tmp.x.lib". The subfolder
    // is still named from the class root, hence plain "sub".
    std::string below = lib.substr(1);
    for (char& c : below)
        if (c == '/') c = '.';
    EXPECT_EQ(Names(lib, lib), (std::vector<std::pair<std::string, std::string>>{{below, lib}, {"sub", sub}}));
    EXPECT_TRUE(Names("", "").empty());
}

TEST_F(NewJavaFileDialogTest, TemplatesOfTheToolsFolderComeBeforeTheUsersOwn)
{
    Touch("tools/EventHandlers/Java file/Templates/Class.script");
    Touch("tools/EventHandlers/Java file/Templates/_ReadMe.info");
    Touch("data/FileHandlers/Java file/Templates/Applet.script");
    // A directory that carries a template's name must not be offered.
    Folder("data/FileHandlers/Java file/Templates/Folder.script");
    g_toolsPath = W((root_ / "tools").string());
    g_dataPath = W((root_ / "data").string());
    std::vector<std::string> names;
    for (const CString& name : CNewJavaFileDialog::TemplateNames()) names.push_back(N(name));
    // Class before Applet shows that the order goes by folder, tools first, and not by the
    // alphabet across both. Extensions are cut off, and _ReadMe.info does not appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Class", "Applet"}));

    // A tools folder that does not exist and an empty data path both count as having no templates.
    g_toolsPath = W((root_ / "none").string());
    g_dataPath = CString();
    EXPECT_TRUE(CNewJavaFileDialog::TemplateNames().empty());
}

// Finder for modal_step::WhenUp: gives the dialog once it is the foreground window and null
// otherwise. Without a foreground window the text stays empty and cannot match.
HWND JavaFileDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[32] = {};
    if (dialog) ::GetWindowText(dialog, text, 32);
    return std::u16string(text) == u"New Java File" ? dialog : nullptr;
}

TEST_F(NewJavaFileDialogTest, WithoutAProjectTheFullPathFollowsTheClassNameInTheStartFolder)
{
    CoInitialize(nullptr);
    CWinApp app(u"NewJavaFileDialogTest");
    Touch("tools/EventHandlers/Java file/Templates/Class.script");
    Touch("data/FileHandlers/Java file/Templates/Applet.script");
    g_toolsPath = W((root_ / "tools").string());
    g_dataPath = W((root_ / "data").string());
    // The fixture does not save this global, so the test does so itself and restores it right
    // after DoModal, before any ASSERT could leave the test early.
    const CString savedStart = g_defaultDirectory;
    const std::string start = Folder("start");
    g_defaultDirectory = W(start);
    // Starts at 0 so that the 2 expected at the end shows that the dialog stored its choice.
    g_javaTemplateIndex = 0;

    struct Look {
        std::string fullPath;
        bool createEnabled;
    };
    // The step only records what it sees, and the checks wait until DoModal has returned. A
    // failing ASSERT inside the lambda would leave just the lambda, before IDOK is sent, with the
    // dialog still up.
    std::vector<Look> looks;
    int packageCount = 0;
    bool packagesEnabled = true;
    CNewJavaFileDialog dialog;
    // Neither folder holds a template of this name, so the dialog has to add it to its list.
    dialog.m_templateName = u"Missing";
    // Has to be set up before DoModal, which does not return until the dialog ends.
    modal_step::WhenUp(JavaFileDialog, [&](HWND d) {
        auto look = [&] {
            char16_t text[512] = {};
            ::GetDlgItemText(d, CNewJavaFileDialog::IDC_FULL_PATH, text, 512);
            looks.push_back({vesk::Utf16ToUtf8(text), ::IsWindowEnabled(::GetDlgItem(d, IDOK)) != FALSE});
        };
        const HWND packages = ::GetDlgItem(d, CNewJavaFileDialog::IDC_PACKAGE);
        packageCount = static_cast<int>(::SendMessage(packages, CB_GETCOUNT, 0, 0));
        packagesEnabled = ::IsWindowEnabled(packages) != FALSE;
        look();
        ::SetDlgItemText(d, CNewJavaFileDialog::IDC_CLASS_NAME, u"Widget");
        // Lets pending messages run, so that the path and the button have followed the new class
        // name before the second look.
        dt::PumpUntilIdle();
        look();
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    const INT_PTR ended = dialog.DoModal();
    g_defaultDirectory = savedStart;
    CoUninitialize();
    EXPECT_EQ(ended, IDOK);
    EXPECT_EQ(packageCount, 1);
    EXPECT_FALSE(packagesEnabled);
    // The checks below index both looks, so a wrong count has to stop the test here.
    ASSERT_EQ(looks.size(), 2u);
    // An empty class name still leaves folder, separator and extension, which is why the path
    // alone does not tell whether a file can be created.
    EXPECT_EQ(looks[0].fullPath, start + "/.java");
    EXPECT_FALSE(looks[0].createEnabled);
    EXPECT_EQ(looks[1].fullPath, start + "/Widget.java");
    EXPECT_TRUE(looks[1].createEnabled);
    EXPECT_EQ(N(dialog.m_fullPath), start + "/Widget.java");
    EXPECT_EQ(N(dialog.m_packageName), "");
    // Applet, Class and the preset Missing, sorted.
    EXPECT_EQ(N(dialog.m_templateName), "Missing");
    // The index counts from 0 in the sorted list: Applet 0, Class 1, Missing 2.
    EXPECT_EQ(g_javaTemplateIndex, 2);
}

TEST(NewJavaFilePaths, TheClassNameAndExtensionJoinTheFolderWithOneSeparator)
{
    // A folder that already ends in a slash or backslash gets no second separator, and one without
    // gets "/". An empty folder gives the bare file name, since "/Tool.java" would lie in the
    // root.
    struct Case {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/work/src", "/work/src/Tool.java"},
        {"/work/src/", "/work/src/Tool.java"},
        {"C:\\work\\", "C:\\work\\Tool.java"},
        {"", "Tool.java"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(CNewJavaFileDialog::JoinFilePath(W(c.folder), u"Tool", u".java")), c.expected) << c.folder;
}

} // namespace
