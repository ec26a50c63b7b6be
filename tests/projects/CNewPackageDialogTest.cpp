// The rules behind the "Create Build Package" dialog's boxes: the Java
// package names a source path can stand for, the package its sources
// declare, and the two refusals of OK; and the dialog itself: what each type
// puts in the file-type boxes (Custom's own texts kept), "Include
// Subdirectories" following "Auto include files", OK's messages keeping the
// dialog open (a destination whose variable cannot be evaluated among them),
// and OK making a Java package whose destination "$(Source Path)" is its
// class root.
#include "projects/CNewPackageDialog.h"

#include "app/shared/AppServices.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"
#include "projects/CXPackage.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// Converts to UTF-8 for comparing and printing; W makes a CString from UTF-8 for the dialog's
// members and boxes.
std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

// Provides a scratch folder tree, removed before and after each test. The rule tests use it
// directly, and the dialog tests build on it through a derived fixture.
class NewPackageDialogRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("newpackage-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Returns the full path so that a test can compare it with the file a rule reports. The
    // temporary stream is closed at the end of its statement, so the text is on disk by then.
    std::string Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    std::string Folder(const std::string& relative)
    {
        fs::create_directories(root_ / relative);
        return (root_ / relative).string();
    }
    fs::path root_;
};

// Finder for modal_step::WhenUp: null until the foreground window bears the dialog's title.
HWND PackageDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[32] = {};
    if (dialog) ::GetWindowText(dialog, text, 32);
    return std::u16string(text) == u"Create Build Package" ? dialog : nullptr;
}

// Reads at most 511 characters; longer text would be cut off and compare as different.
std::string ItemText(HWND dialog, int id)
{
    char16_t text[512] = {};
    ::GetDlgItemText(dialog, id, text, 512);
    return vesk::Utf16ToUtf8(text);
}

// Reads the chosen entry from the combo's list, not its edit text. With nothing chosen the buffer
// stays empty and "" comes back. CB_GETLBTEXT takes no buffer size, so an entry has to fit into
// the 512 characters.
std::string ComboText(HWND dialog, int id)
{
    const HWND combo = ::GetDlgItem(dialog, id);
    const LRESULT chosen = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    char16_t text[512] = {};
    if (chosen != CB_ERR) ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
    return vesk::Utf16ToUtf8(text);
}

// An edit box's read-only state is a style bit, separate from being enabled, so IsWindowEnabled
// would not show it.
bool ReadOnly(HWND dialog, int id) { return (::GetWindowLong(::GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0; }

// Selects a type as a user would. LB_SELECTSTRING sends the parent no notice, so LBN_SELCHANGE is
// sent by hand; without it the dialog would not react. The search starts at the top (-1) and
// matches beginnings, so "HTM" finds its own entry only if that stands before "HTML".
void ChooseType(HWND dialog, const char16_t* type)
{
    const HWND list = ::GetDlgItem(dialog, CNewPackageDialog::IDC_TYPE);
    ::SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(type));
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CNewPackageDialog::IDC_TYPE, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(list));
    dt::PumpUntilIdle();
}

// BM_SETCHECK changes only the mark, so the click notice follows by hand. The mark is set first
// because a handler that reads the box must find the new state. Neither message asks whether the
// box is enabled, so a caller has to know that it is.
void Click(HWND dialog, int id, bool check)
{
    const HWND box = ::GetDlgItem(dialog, id);
    ::SendMessage(box, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    dt::PumpUntilIdle();
}

// Adds what a running dialog needs to the scratch folder: COM set up for each test and an
// application object.
class NewPackageDialogTest : public NewPackageDialogRulesTest {
protected:
    void SetUp() override
    {
        NewPackageDialogRulesTest::SetUp();
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        // Goes back in the reverse order of SetUp. A step still waiting is dropped first so that
        // it cannot act on a later test's dialog, then pending messages run while COM and the
        // folder are still there.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        CoUninitialize();
        NewPackageDialogRulesTest::TearDown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the application object
    // outlives each dialog and the last pumping of messages.
    CWinApp app_{u"NewPackageDialogTest"};
};

TEST_F(NewPackageDialogTest, EachTypeFillsTheFileTypeBoxesAndCustomKeepsItsOwnTexts)
{
    const std::string source = Folder("src");
    // One row per look at the boxes. readOnly is true only when both the source and the
    // destination box are read-only.
    struct Seen {
        std::string type, sourceType, destinationType, extraView;
        bool readOnly;
    };
    std::vector<Seen> seen;
    std::string sourceAfterTyping;
    CNewPackageDialog dialog;
    dialog.m_sourcePath = W(source);
    modal_step::WhenUp(PackageDialog, [&](HWND d) {
        auto look = [&](const char* type) {
            seen.push_back({type, ItemText(d, CNewPackageDialog::IDC_SOURCE_TYPE),
                            ItemText(d, CNewPackageDialog::IDC_DESTINATION_TYPE),
                            ItemText(d, CNewPackageDialog::IDC_EXTRA_VIEW_TYPES),
                            ReadOnly(d, CNewPackageDialog::IDC_SOURCE_TYPE) &&
                                ReadOnly(d, CNewPackageDialog::IDC_DESTINATION_TYPE)});
        };
        look("(opening)");
        ::SetDlgItemText(d, CNewPackageDialog::IDC_SOURCE_TYPE, u".tex");
        ::SetDlgItemText(d, CNewPackageDialog::IDC_DESTINATION_TYPE, u".pdf");
        // A path typed before the type changes goes back to the one shown at opening.
        ::SetDlgItemText(d, CNewPackageDialog::IDC_SOURCE_PATH, u"/elsewhere");
        // Custom comes last on purpose: four other types have overwritten the boxes by then, so
        // ".tex" and ".pdf" can come back only if the dialog kept them.
        for (const char16_t* type : {u"HTML", u"HTM", u"Java", u"Generic", u"Custom"}) {
            ChooseType(d, type);
            look(vesk::Utf16ToUtf8(type).c_str());
        }
        sourceAfterTyping = ItemText(d, CNewPackageDialog::IDC_SOURCE_PATH);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The first row is the dialog as it opens, with placeholder texts in editable boxes. The last
    // row shows the typed source and destination types back in place, with the extra view types at
    // ".*" again.
    const std::vector<std::vector<std::string>> expected = {
        {"(opening)", "<source type>", "<dest type>", ".*", "editable"},
        {"HTML", ".html", ".html", ".htm", "read-only"},
        {"HTM", ".htm", ".htm", ".html", "read-only"},
        {"Java", ".java", ".class", ".properties", "read-only"},
        {"Generic", ".*", ".*", ".*", "read-only"},
        {"Custom", ".tex", ".pdf", ".*", "editable"},
    };
    // Seen has no comparison or printing of its own, so the rows become string lists that gtest
    // can compare and show.
    std::vector<std::vector<std::string>> got;
    for (const Seen& s : seen)
        got.push_back({s.type, s.sourceType, s.destinationType, s.extraView, s.readOnly ? "read-only" : "editable"});
    EXPECT_EQ(got, expected);
    EXPECT_EQ(sourceAfterTyping, source);
    // A cancelled dialog makes no package.
    EXPECT_EQ(dialog.GetPackage(), nullptr);
}

TEST_F(NewPackageDialogTest, IncludeSubdirectoriesFollowsAutoIncludeAndStaysOffOnceTurnedOff)
{
    std::vector<std::pair<bool, bool>> subdirs; // enabled, checked
    CNewPackageDialog dialog;
    dialog.m_sourcePath = W(Folder("src"));
    modal_step::WhenUp(PackageDialog, [&](HWND d) {
        // Records whether the box can be used and whether it is checked, since the two change
        // separately.
        auto look = [&] {
            const HWND box = ::GetDlgItem(d, CNewPackageDialog::IDC_INCLUDE_SUBDIRS);
            subdirs.emplace_back(::IsWindowEnabled(box) != FALSE,
                                 ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
        };
        look();
        Click(d, CNewPackageDialog::IDC_AUTO_INCLUDE, false);
        look();
        Click(d, CNewPackageDialog::IDC_AUTO_INCLUDE, true);
        look();
        Click(d, CNewPackageDialog::IDC_INCLUDE_SUBDIRS, true);
        look();
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Read in order: open and checked at the start; turning auto include off disables the box and
    // clears it; turning it on again enables the box but does not bring the check back; only the
    // click on the box itself does.
    EXPECT_EQ(subdirs, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}, {true, false}, {true, true}}));
}

TEST_F(NewPackageDialogTest, OkMakesAJavaPackageBuildingIntoItsClassRoot)
{
    // The declared package matches the end of the folder path, which is what makes "src" the class
    // root further down.
    Write("src/com/acme/Tool.java", "package com.acme;\nclass Tool {}\n");
    const std::string source = (root_ / "src/com/acme").string();
    std::string className;
    CNewPackageDialog dialog;
    dialog.m_sourcePath = W(source);
    dialog.m_typeName = u"Java";
    modal_step::WhenUp(PackageDialog, [&](HWND d) {
        // Read before anything is typed, so this is the name the dialog chose by itself from the
        // source path and the declared package.
        className = ComboText(d, CNewPackageDialog::IDC_CLASS_NAME);
        ::SetDlgItemText(d, CNewPackageDialog::IDC_TITLE, u"Acme");
        Click(d, CNewPackageDialog::IDC_INCLUDE_IN_BUILD, false);
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // Without IDOK there may be no package to look at, so the test stops here.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(className, "com.acme");
    CXPackage* package = dialog.GetPackage();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(N(package->GetPackageType()), "Java");
    EXPECT_EQ(N(package->GetName()), "com.acme");
    EXPECT_EQ(N(package->GetDisplayName()), "Acme");
    EXPECT_EQ(N(package->GetSourcePath()), source);
    // The destination box is left as the dialog filled it. Taking the package's folders "com/acme"
    // off "src/com/acme" leaves "src".
    EXPECT_EQ(N(package->GetDestinationPath()), (root_ / "src").string());
    // Stays false although the two paths differ as text: building into the class root does not
    // count as a separate destination.
    EXPECT_FALSE(package->GetDestinationNotSource());
    // The source and destination types joined without a separator: ".java" and ".class".
    EXPECT_EQ(N(package->GetFileTypes()), ".java.class");
    EXPECT_EQ(N(package->GetExtraViewFileTypes()), ".properties");
    EXPECT_FALSE(package->GetIncludeInBuild());
    EXPECT_TRUE(package->IsAutoInclude());
}

TEST_F(NewPackageDialogTest, OkShowsWhatIsWrongAndTheDialogStaysUntilTheValuesDo)
{
    const std::string source = Folder("src");
    const std::string missing = (root_ / "missing").string();
    std::vector<std::string> messages;
    // Refusals arrive by two routes, the message box call and the program's own handler. Both
    // hooks add to one list, which keeps the order across them, and both answer IDOK so that no
    // box waits for a user.
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
        messages.push_back(vesk::Utf16ToUtf8(text));
        return IDOK;
    });
    // The evaluation of the destination reports through the program's own box.
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT) {
        messages.push_back(N(text));
        return IDOK;
    });
    // Each case fills all three boxes, so none depends on what the one before left behind. The
    // last two fail in different ways: a variable without its closing parenthesis, and a
    // well-formed one with no value.
    struct Case {
        std::string source;
        const char16_t* title;
        std::string destination;
    } cases[] = {
        {missing, u"Tools", "$(Source Path)"},
        {source, u"", "$(Source Path)"},
        {source, u"Tools", "$(Source Path"},
        {source, u"Tools", "$(Nowhere)/out"},
    };
    // Stays true only if the dialog was there and visible after every refused OK.
    bool open = true;
    CNewPackageDialog dialog;
    dialog.m_sourcePath = W(source);
    modal_step::WhenUp(PackageDialog, [&](HWND d) {
        for (const Case& c : cases) {
            ::SetDlgItemText(d, CNewPackageDialog::IDC_SOURCE_PATH, W(c.source));
            ::SetDlgItemText(d, CNewPackageDialog::IDC_TITLE, c.title);
            ::SetDlgItemText(d, CNewPackageDialog::IDC_DESTINATION_PATH, W(c.destination));
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
            // Gives a dialog that wrongly accepted the values the chance to close before it is
            // checked.
            dt::PumpUntilIdle();
            open = open && ::IsWindow(d) && ::IsWindowVisible(d);
        }
        ::SetDlgItemText(d, CNewPackageDialog::IDC_DESTINATION_PATH, u"$(Source Path)/out");
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // Ends through the last OK in the step: it changes just the destination, and the source and
    // title of the last case were already valid.
    const INT_PTR ended = dialog.DoModal();
    // Both hooks hold references to this function's locals, so they have to be removed before it
    // returns. It is done ahead of the checks because a failing ASSERT would skip it.
    vesk::dialogs::test::SetMessageBoxHook(nullptr);
    AppServices::SetMessageBoxHandler({});
    EXPECT_EQ(ended, IDOK);
    EXPECT_TRUE(open) << "a refused OK closed the dialog";
    // Exactly one message per refused case, in the order of the cases, and none for the OK that
    // succeeds.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Error: source directory \"" + missing +
                      "\"\ndoes not exist. Please enter a valid directory \nby using the browse button.",
                  "Error: You must enter a Build name. The build\nname should be unique within a project.",
                  "Closing ')' not found while trying to evaluate parameter string \"$(Source Path\"",
                  "Error: destination directory \"$(Nowhere)/out\"\nnames a variable that has no value.",
              }));
    // Nothing was made for the refused values; the last destination was.
    EXPECT_FALSE(fs::exists("$(Nowhere)"));
    ASSERT_NE(dialog.GetPackage(), nullptr);
    // The source folder holds no Java package here, so "$(Source Path)" stands for the folder
    // itself and "/out" is added to it.
    EXPECT_EQ(N(dialog.GetPackage()->GetDestinationPath()), source + "/out");
    // OK creates the destination folder; the test never does.
    EXPECT_TRUE(fs::is_directory(source + "/out"));
}

TEST(NewPackageDialogRules, ClassNamesGrowFromTheEndOfTheSourcePath)
{
    // Each name takes in one more folder from the end, shortest first. Slash and backslash both
    // separate, even mixed in one path, and a separator at either end adds no empty part. A path
    // without folder names gives an empty list.
    struct Case {
        const char* path;
        std::vector<std::string> names;
    } cases[] = {
        {"/a/b/c", {"c", "b.c", "a.b.c"}},
        {"/a/b/c/", {"c", "b.c", "a.b.c"}},
        {"\\a\\b", {"b", "a.b"}},
        {"/a\\b/c", {"c", "b.c", "a.b.c"}},
        {"/", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const CString& name : CNewPackageDialog::ClassNamesFromPath(W(c.path))) names.push_back(N(name));
        EXPECT_EQ(names, c.names) << c.path;
    }
}

TEST_F(NewPackageDialogRulesTest, TheExpectedPackageComesFromTheFirstSourceThatDeclaresOne)
{
    // Declares no package, so the search has to go on to Tool.java, whichever of the two is read
    // first.
    Write("direct/com/acme/Plain.java", "class Plain {}\n");
    // The comment line ahead of the declaration checks that the package line need not be the
    // first.
    const std::string declared = Write("direct/com/acme/Tool.java", "// head\npackage com.acme;\nclass Tool {}\n");
    Write("deep/src/com/acme/util/Strings.java", "package com.acme.util;\nclass Strings {}\n");
    // "xcom" ends like "com" but is another folder, so the path has to be compared by whole folder
    // names and not by its last letters.
    Write("other/xcom/acme/util/Strings.java", "package com.acme.util;\nclass Strings {}\n");
    Write("wrong/lib/Misplaced.java", "package org.elsewhere;\nclass Misplaced {}\n");
    Folder("empty/com");
    // The file is expected even where the name is empty: it tells which source was read, not
    // whether it matched. For "deep/src/com" the declared com.acme.util is shortened to com.acme
    // and then com, the first that the path ends with. For "other/xcom/acme" no leading part fits,
    // as "acme" alone is not one.
    struct Case {
        std::string folder;
        const char* expected;
        std::string file;
    } cases[] = {
        // A source directly in the folder wins, whatever the path says.
        {"direct/com/acme", "com.acme", declared},
        {"wrong/lib", "org.elsewhere", (root_ / "wrong/lib/Misplaced.java").string()},
        // From a subfolder: the longest leading part the path ends with.
        {"deep/src/com/acme", "com.acme", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"deep/src/com", "com", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"deep/src/com/", "com", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        // The class root itself, and a folder whose name only ends like a
        // package's, stand for no package.
        {"deep/src", "", (root_ / "deep/src/com/acme/util/Strings.java").string()},
        {"other/xcom/acme", "", (root_ / "other/xcom/acme/util/Strings.java").string()},
        {"other/xcom", "", (root_ / "other/xcom/acme/util/Strings.java").string()},
        {"empty", "", ""},
        {"missing", "", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the call also empties it when no source is found, as for
        // "empty" and "missing".
        CString file = u"stale";
        EXPECT_EQ(N(CNewPackageDialog::ExpectedPackageName(W((root_ / c.folder).string()), file)), c.expected)
            << c.folder;
        EXPECT_EQ(N(file), c.file) << c.folder;
    }
}

// ValidationMessage returns the text to show, or an empty string when OK may go on. The path and
// title are passed in directly, so no dialog is needed.
TEST_F(NewPackageDialogRulesTest, OkIsRefusedWithoutAnExistingSourceFolderOrABuildName)
{
    const std::string folder = Folder("src");
    const std::string file = Write("file.txt", "x");
    const std::string missing = (root_ / "missing").string();
    // The message quotes the path as it was typed, so a trailing slash has to show up in it too.
    auto noFolder = [](const std::string& path) {
        return "Error: source directory \"" + path +
               "\"\ndoes not exist. Please enter a valid directory \nby using the browse button.";
    };
    const std::string noName = "Error: You must enter a Build name. The build\nname should be unique within a project.";
    // A trailing slash does not matter for a folder that exists. An ordinary file and an empty
    // path are refused with the same message as a missing folder, so existing is not enough: it
    // has to be a directory.
    struct Case {
        std::string source;
        const char* title;
        std::string message;
    } cases[] = {
        {folder, "Tools", ""},
        {folder + "/", "Tools", ""},
        {missing, "Tools", noFolder(missing)},
        {missing + "/", "Tools", noFolder(missing)},
        {file, "Tools", noFolder(file)},
        {"", "Tools", noFolder("")},
        // The folder is looked at first: both wrong gives its message.
        {missing, "", noFolder(missing)},
        {folder, "", noName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(CNewPackageDialog::ValidationMessage(W(c.source), W(c.title))), c.message)
            << c.source << " / " << c.title;
}

} // namespace
