// Which parent packages "Create Directory for Sub-Package" offers for the
// packages of a project (over real folders), which names make one folder,
// and the dialog without a project: the path follows the typed name and
// Create waits for a name it can make.
#include "java/dialogs/CInsertJavaPackage.h"

#include "app/shared/FolderPrompts.h"
#include "app/shell/AppSettings.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// Tests three things with growing setup: the name check alone, the list of parent packages over
// folders made on disk, and the running dialog. The fixture supplies a temporary root, creates
// folders on request and restores the global hidden-folder setting. Parents turns the result into
// pairs of package name and folder, so a whole list with its order is compared at once. The dialog
// test steers the modal window from a callback and checks what it recorded after the dialog has
// closed.
std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

using Entries = std::vector<std::pair<std::string, std::string>>;

class InsertJavaPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("insertjavapackage-" + std::to_string(::getpid()));
        // Folders left by an earlier process with the same id would show up as extra packages,
        // because the disk is walked for real.
        fs::remove_all(root_);
        savedHidden_ = g_bIgnoreHiddenFolders;
    }
    void TearDown() override
    {
        // The setting is a global shared with other tests, so it is put back even when an
        // assertion ends the test early.
        g_bIgnoreHiddenFolders = savedHidden_;
        fs::remove_all(root_);
    }
    // Makes the folder with its missing parents and returns the full path; a folder that already
    // exists is no error, so nested calls can come in any order.
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(root_ / relative);
        return (root_ / relative).string();
    }
    // Keeps the order that ParentEntries gives, since the tests compare it too.
    static Entries Parents(const std::vector<CInsertJavaPackage::PackageFolders>& packages)
    {
        Entries out;
        for (const auto& [text, folder] : CInsertJavaPackage::ParentEntries(packages))
            out.emplace_back(N(text), N(folder));
        return out;
    }
    fs::path root_;
    int savedHidden_ = 1;
};

TEST_F(InsertJavaPackageTest, APackageBelowItsClassRootListsItsNameAndEveryFolderBelowDepthFirst)
{
    const std::string src = Folder("src");
    const std::string acme = Folder("src/com/acme");
    const std::string util = Folder("src/com/acme/util");
    const std::string text = Folder("src/com/acme/util/text");
    // The name is the path below the class root with dots: "src/com/acme" under "src" becomes
    // "com.acme". The folders above the package, such as "com", are not listed.
    Entries entries = Parents({{W(src), W(acme)}});
    // Stops here on a wrong count, as the lines below index three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("com.acme"), acme));
    EXPECT_EQ(entries[1], std::make_pair(std::string("com.acme.util"), util));
    EXPECT_EQ(entries[2], std::make_pair(std::string("com.acme.util.text"), text));
}

TEST_F(InsertJavaPackageTest, APackageThatIsItsOwnClassRootIsNamedByItsPathAfterTheFirstSeparator)
{
    const std::string lib = Folder("lib");
    const std::string sub = Folder("lib/sub");
    // Builds the expected name: without its leading slash and with dots for the others,
    // "/tmp/x/lib" becomes "tmp.x.lib". The folder below it is named from the class root again, so
    // it is plain "sub".
    std::string below = lib.substr(1);
    std::replace(below.begin(), below.end(), '/', '.');
    EXPECT_EQ(Parents({{W(lib), W(lib)}}), (Entries{{below, lib}, {"sub", sub}}));
    // A class root without any separator names itself; it has no folder to walk.
    EXPECT_EQ(Parents({{u"lib", u""}}), (Entries{{"lib", "lib"}}));
    EXPECT_TRUE(Parents({}).empty());
}

TEST_F(InsertJavaPackageTest, AnEntryIsListedOnceForTheSameNameAndFolderButTwiceForTwoFolders)
{
    const std::string a = Folder("a");
    const std::string aPkg = Folder("a/pkg");
    const std::string b = Folder("b");
    const std::string bPkg = Folder("b/PKG");
    // The same package twice gives one entry; "pkg" under another root
    // (its name differing only in case) is a second entry.
    EXPECT_EQ(Parents({{W(a), W(aPkg)}, {W(a), W(aPkg)}, {W(b), W(bPkg)}}),
              (Entries{{"pkg", aPkg}, {"PKG", bPkg}}));
}

TEST_F(InsertJavaPackageTest, AHiddenFolderIsListedOnlyWhileHiddenFoldersAreShown)
{
    const std::string src = Folder("src");
    const std::string app = Folder("src/app");
    const std::string hidden = Folder("src/app/.cache");
    g_bIgnoreHiddenFolders = 1;
    EXPECT_EQ(Parents({{W(src), W(app)}}), (Entries{{"app", app}}));
    g_bIgnoreHiddenFolders = 0;
    // The double dot is the separator followed by the dot that begins the folder's own name.
    EXPECT_EQ(Parents({{W(src), W(app)}}), (Entries{{"app", app}, {"app..cache", hidden}}));
}

TEST(InsertJavaPackageName, OnlyANameOfOneFolderCanBeCreated)
{
    // A dot inside a name is accepted, but two in a row are refused wherever they stand, as are
    // both kinds of slash and the empty name.
    struct Case {
        const char16_t* name;
        bool valid;
    } cases[] = {
        {u"util", true}, {u"a.b", true},    {u"", false},    {u"a/b", false},
        {u"a\\b", false}, {u"..", false},   {u"x..y", false}, {u"../up", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInsertJavaPackage::IsValidPackageName(c.name), c.valid) << N(c.name);
}

// Gives the dialog once it is the foreground window, and null before that; the title tells it from
// other windows.
HWND PackageDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[64] = {};
    if (dialog) ::GetWindowText(dialog, text, 64);
    return std::u16string(text) == u"Create Directory for Sub-Package" ? dialog : nullptr;
}

TEST_F(InsertJavaPackageTest, WithoutAProjectThePathIsTheStartFolderAndTheTypedName)
{
    CoInitialize(nullptr);
    CWinApp app(u"InsertJavaPackageTest");
    // Kept so that the global start folder can be put back after the dialog has closed.
    const CString savedStart = g_defaultDirectory;
    const std::string start = Folder("start");
    // Set before the dialog opens, since the path it first shows is this folder.
    g_defaultDirectory = W(start);
    struct Look {
        std::string path;
        bool create;
    };
    std::vector<Look> looks;
    // -1 cannot be a combo's count, so the later check for 0 proves that the callback has run.
    int parents = -1;
    CInsertJavaPackage dialog;
    modal_step::WhenUp(PackageDialog, [&](HWND d) {
        // Records the path and the state of the OK button together; each call adds one element to
        // looks.
        auto look = [&] {
            char16_t text[512] = {};
            ::GetDlgItemText(d, CInsertJavaPackage::IDC_SOURCE_PATH, text, 512);
            looks.push_back({vesk::Utf16ToUtf8(text), ::IsWindowEnabled(::GetDlgItem(d, IDOK)) != FALSE});
        };
        parents = static_cast<int>(::SendDlgItemMessage(d, CInsertJavaPackage::IDC_PARENT, CB_GETCOUNT, 0, 0));
        // The state before any typing is looks[0]; the four names then give looks[1] to looks[4].
        look();
        for (const char16_t* name : {u"util", u"a/b", u"", u"tools"}) {
            ::SetDlgItemText(d, CInsertJavaPackage::IDC_NAME, name);
            // The path and the button follow the typed name by way of messages, which are handled
            // here before they are read.
            dt::PumpUntilIdle();
            look();
        }
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    const INT_PTR ended = dialog.DoModal();
    // Restored before the checks, so that a failing ASSERT cannot leave the changed folder behind
    // for other tests.
    g_defaultDirectory = savedStart;
    CoUninitialize();
    EXPECT_EQ(ended, IDOK);
    EXPECT_EQ(parents, 0);
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_EQ(looks[0].path, start);
    EXPECT_FALSE(looks[0].create);
    EXPECT_EQ(looks[1].path, start + "/util");
    EXPECT_TRUE(looks[1].create);
    EXPECT_FALSE(looks[2].create) << "a name with a separator";
    // Clearing the name takes the path back to the bare start folder and disables the button
    // again.
    EXPECT_EQ(looks[3].path, start);
    EXPECT_FALSE(looks[3].create);
    EXPECT_TRUE(looks[4].create);
    // OK was pressed while "tools" was in the field, so this last name is what the members hold.
    EXPECT_EQ(N(dialog.m_sourcePath), start + "/tools");
    EXPECT_EQ(N(dialog.m_packageName), "tools");
}

} // namespace
