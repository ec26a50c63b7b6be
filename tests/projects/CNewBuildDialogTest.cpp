// The New Build dialog without a solution open: the solution file a location
// and a name make and the refusals when it cannot be created; the types tree
// (a title with "\" below its parent, hidden types left out, an error type
// when nothing is registered) and the type a selection settles on (the
// first buildable item below it).
#include "projects/CNewBuildDialog.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeItem.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/CXBuild.h"
#include "projects/PropertyRows.h"
#include "tests/projects/SolutionFixture.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/objects/BuildTypeRegistration.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyBridge.h"
#include "scriptobjects/data/CXPropertyTree.h"

#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// The dialog takes UTF-16 strings while the paths here are narrow, so they are converted from
// UTF-8.
CString Text(const fs::path& path) { return CString(vesk::Utf8ToUtf16(path.string()).c_str()); }

// Finds the dialog for modal_step::WhenUp by the start of its caption. Both forms count, because
// one dialog changes between creating and editing when another build is chosen.
HWND Dialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[64] = {};
    if (dialog) ::GetWindowText(dialog, text, 64);
    const std::u16string caption(text);
    // The condition binds looser than the "or", so either prefix gives the dialog. The longer
    // prefix has 18 characters and survives the cut at 63.
    return caption.rfind(u"Create New Build: ", 0) == 0 || caption.rfind(u"Edit Build: ", 0) == 0 ? dialog : nullptr;
}

std::u16string Caption(HWND window)
{
    char16_t text[128] = {};
    ::GetWindowText(window, text, 128);
    return text;
}

// Tests without an open solution. The data path and the list of build types are global, so SetUp
// redirects the one and empties the other, and TearDown undoes both.
class NewBuildDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_new_build_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        saved = g_dataPath;
        // Must be in place before a test registers types, because registering stores their
        // defaults.
        g_dataPath = Text(dir);
        CXPropertyBridge::InstallForProgram();
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // No type is registered here: each test adds the ones it needs, and one of them depends on
        // the list being empty.
        GetBuildUnitTypes().RemoveAll();
    }
    void TearDown() override
    {
        // A step still waiting is disarmed before messages are pumped. The cached map files are
        // then let go while the data path still names the temporary folder.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        GetBuildUnitTypes().RemoveAll();
        MapFileCache::SaveAndRelease();
        g_dataPath = saved;
        std::error_code ec;
        // Gives back the write permission that one test takes away, without which entries in the
        // folder could not be deleted. In the other tests the folder does not exist; the error
        // lands in ec and is ignored.
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
        CoUninitialize();
    }
    void Register(const char16_t* title, const char16_t* key, DWORD flags)
    {
        // The title is the text shown in the tree, and the key starts the keypaths, as in
        // "java\build\buildName". Passing 0 as flags makes a type that is registered but cannot be
        // built.
        BuildTypeRequest request;
        request.name = title;
        request.fileTypes = u"*.java";
        request.text3 = u"*.class";
        request.packageType = key;
        request.description = CString(u"About ") + title;
        request.flags = flags | CXPropertyTree::SOURCE_BUILD;
        // The returned reference is not needed here and is released at once; a null result is
        // tolerated.
        if (CXPropertyTree* tree = RegisterBuildType(request)) tree->ExternalRelease();
    }
    // The tree's items as "parent/child" texts, depth first.
    static std::vector<std::u16string> Items(CTreeCtrl& types)
    {
        // Covers two levels, which is as deep as the titles used here go. An item's text is its
        // full title, so the archive type below "Java" reads "Java/Java\Archive".
        std::vector<std::u16string> items;
        for (HTREEITEM at = types.GetRootItem(); at; at = types.GetNextSiblingItem(at)) {
            items.push_back(types.GetItemText(at).GetString());
            for (HTREEITEM child = types.GetChildItem(at); child; child = types.GetNextSiblingItem(child))
                items.push_back(std::u16string(types.GetItemText(at).GetString()) + u"/" +
                                types.GetItemText(child).GetString());
        }
        return items;
    }
    fs::path dir;
    CString saved;
    CWinApp app_{u"NewBuildDialogTest"};
};

TEST_F(NewBuildDialogTest, SolutionFilePathJoinsLocationAndName)
{
    // One separator stands between location and name, whether the location ends in a slash or a
    // backslash or the name starts with a slash. An empty name adds only the extension: "/p/work"
    // gives "/p/work.solution".
    const struct {
        const char16_t* location;
        const char16_t* name;
        const char16_t* path;
    } cases[] = {
        {u"/p/work", u"Shop", u"/p/work/Shop.solution"},
        {u"/p/work/", u"Shop", u"/p/work/Shop.solution"},
        // Only one trailing separator goes: the other is the root's.
        {u"/", u"Shop", u"/Shop.solution"},
        {u"/p/work\\", u"Shop", u"/p/work/Shop.solution"},
        {u"/p/work", u"/Shop", u"/p/work/Shop.solution"},
        {u"/p/work", u"", u"/p/work.solution"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(CNewBuildDialog::SolutionFilePath(c.location, c.name).GetString()), c.path)
            << std::string(vesk::Utf16ToUtf8(c.location));
}

TEST_F(NewBuildDialogTest, CreatingTheSolutionFileRefusesWhatCannotBeMade)
{
    // The refusals are compared as whole strings, so these texts must match the dialog's character
    // for character, spelling and line breaks included.
    const std::u16string exists =
        u"The soultion file already exists. Please specify a new\nname or location for your new project.";
    // Two texts for the same failure: the one that mentions the Create directory box is expected
    // when createDirectories is false, this one when it is already true.
    const std::u16string checked = u"Cannot create the soultion file. Verify that the location\nis valid and that "
                                   u"you have access permisssion to that location.";
    const std::u16string unchecked = u"Cannot create the soultion file. Verify that the location\nis valid, that you "
                                     u"have access permisssion, and that the Create directory box is checked.";
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the cases run.
    std::ofstream(dir / "Old.solution") << "kept";
    std::ofstream(dir / "plain") << "a file, not a folder";
    fs::create_directories(dir / "locked");
    // Read and execute without write: the folder can be entered and listed, but nothing can be
    // created in it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // For root the "locked" case succeeds, so its expected refusal turns into the empty string.
    const bool root = ::geteuid() == 0; // permissions do not hold root back
    // An empty refusal means success. "deep/er" shows that several missing folders are made in one
    // go, "missing" that none is made unasked, and "plain" that a file in the place of a folder is
    // refused even when folders may be created.
    const struct {
        fs::path path;
        bool createDirectories;
        std::u16string refusal;
    } cases[] = {
        {dir / "New.solution", false, u""},
        {dir / "deep" / "er" / "New.solution", true, u""},
        {dir / "missing" / "New.solution", false, unchecked},
        {dir / "Old.solution", true, exists},
        {dir / "plain" / "New.solution", true, checked},
        {dir / "locked" / "sub" / "New.solution", true, root ? u"" : checked},
    };
    for (const auto& c : cases) {
        const std::u16string refusal =
            CNewBuildDialog::CreateSolutionFile(Text(c.path), c.createDirectories).GetString();
        EXPECT_EQ(refusal, c.refusal) << c.path;
        // On success the file must exist and be empty: creating it only reserves the place and
        // writes no content.
        if (c.refusal.empty()) {
            EXPECT_EQ(fs::file_size(c.path), 0u) << c.path;
        }
    }
    // The refused file kept what it held.
    std::ifstream old(dir / "Old.solution");
    std::string held;
    std::getline(old, held);
    EXPECT_EQ(held, "kept");
}

TEST_F(NewBuildDialogTest, TypesTreeNestsByTitleAndASelectionSettlesOnABuildableType)
{
    // "Java" itself cannot be built: choosing it chooses its first child.
    Register(u"Java", u"java", 0);
    // The archive type is registered before the applet type, and the tree keeps that order, so it
    // is the first buildable item below "Java".
    Register(u"Java\\Archive", u"archive", CBuildUnitType::kBuildable);
    Register(u"Java\\Applet", u"applet", CBuildUnitType::kBuildable);
    // The type can be built, so it is the hidden flag alone that keeps it out of the expected
    // items.
    Register(u"Secret", u"secret", CBuildUnitType::kBuildable | CNewBuildDialog::kHiddenType);
    Register(u"Web", u"web", CBuildUnitType::kBuildable);
    std::vector<std::u16string> items;
    std::u16string first, afterJava, afterWeb, captionAfterWeb, name, location;
    // Each flag starts as the opposite of what is expected, so a step that never ran fails the
    // test.
    BOOL createEnabled = FALSE, addEnabled = TRUE, buildsEnabled = TRUE;
    bool newChecked = false;
    CNewBuildDialog dialog(false);
    modal_step::WhenUp(Dialog, [&](HWND d) {
        // Lets the first selection settle, since the dialog may move on from the item it starts
        // with to a buildable one.
        dt::PumpUntilIdle();
        CTreeCtrl& types = dialog.GetTypesTree();
        items = Items(types);
        first = Caption(d);
        // Selects "Java", which has no buildable flag. The selection is read back only after
        // pumping and has by then moved to "Java\Archive".
        types.SelectItem(types.GetRootItem());
        dt::PumpUntilIdle();
        afterJava = types.GetItemText(types.GetSelectedItem()).GetString();
        for (HTREEITEM at = types.GetRootItem(); at; at = types.GetNextSiblingItem(at))
            if (types.GetItemText(at) == CString(u"Web")) types.SelectItem(at);
        dt::PumpUntilIdle();
        // Asks the build being set up and not the tree, so the test sees that the selection
        // reached the build. Without a working build the text is empty and the check fails.
        afterWeb = dialog.GetWorkingBuild() ? dialog.GetWorkingBuild()->GetBuildType()->m_name.GetString() : u"";
        captionAfterWeb = Caption(d);
        createEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        // No solution is open: a new one, its name and place.
        addEnabled = ::IsWindowEnabled(::GetDlgItem(d, CNewBuildDialog::IDC_ADD_TO_SOLUTION));
        buildsEnabled = ::IsWindowEnabled(::GetDlgItem(d, CNewBuildDialog::IDC_BUILDS));
        newChecked = ::IsDlgButtonChecked(d, CNewBuildDialog::IDC_NEW_SOLUTION) == BST_CHECKED;
        char16_t text[256] = {};
        ::GetDlgItemText(d, CNewBuildDialog::IDC_SOLUTION_NAME, text, 256);
        name = text;
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Java", u"Java/Java\\Archive", u"Java/Java\\Applet", u"Web"}));
    // Read before the test selected anything: the dialog itself already passed over "Java" when it
    // opened.
    EXPECT_EQ(first, u"Create New Build: Java\\Archive");
    EXPECT_EQ(afterJava, u"Java\\Archive");
    EXPECT_EQ(afterWeb, u"Web");
    EXPECT_EQ(captionAfterWeb, u"Create New Build: Web");
    EXPECT_TRUE(createEnabled);
    // The dialog object outlives its window, so its mode can still be asked after DoModal has
    // returned.
    EXPECT_TRUE(dialog.IsNewSolutionMode());
    EXPECT_FALSE(addEnabled);
    EXPECT_FALSE(buildsEnabled);
    EXPECT_TRUE(newChecked);
    EXPECT_EQ(name, u"New Project");
}

TEST_F(NewBuildDialogTest, WithoutRegisteredTypesTheErrorTypeShowsAndNothingCanBeCreated)
{
    std::vector<std::u16string> items;
    // Starts as TRUE so that the check below proves the button was really seen disabled.
    BOOL createEnabled = TRUE;
    std::u16string description;
    CNewBuildDialog dialog(true);
    modal_step::WhenUp(Dialog, [&](HWND d) {
        dt::PumpUntilIdle();
        // SetUp left the list of types empty, so the single item expected here is the error type
        // the dialog supplies itself.
        items = Items(dialog.GetTypesTree());
        createEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        char16_t text[256] = {};
        ::GetDlgItemText(d, CNewBuildDialog::IDC_DESCRIPTION, text, 256);
        description = text;
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Error[]"}));
    EXPECT_FALSE(createEnabled);
    EXPECT_EQ(description, u"The build type requested is empty. Check to see if an error occurred during startup.");
}

TEST_F(NewBuildDialogTest, TheRowsCarryTheDefinitionsAndResetGoesBackToThem)
{
    Register(u"Java", u"java", CBuildUnitType::kBuildable);
    std::u16string typed, reset;
    bool buildNameShown = false;
    CNewBuildDialog dialog(true);
    modal_step::WhenUp(Dialog, [&](HWND d) {
        dt::PumpUntilIdle();
        CPropTree* tree = dialog.GetPropertyTree();
        CXProperty* name = nullptr;
        // The walk goes on over the remaining rows after a match; name keeps the property for use
        // once the walk is over.
        ForEachRow(tree, [&](CPropTreeItem* row) {
            CXProperty* p = PropertyOfRow(row);
            if (p && p->GetKeypath() == CString(u"java\\build\\buildName")) name = p;
        });
        buildNameShown = name != nullptr;
        // Without the row the dialog still has to be closed, or DoModal would not return. The
        // checks after it then report the failure.
        if (!name) {
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        VARIANT v;
        VariantInit(&v);
        SetVariantString(v, u"app");
        name->SetValueFromEditor(v, tree->GetEditorCookie(), nullptr);
        VariantClear(&v);
        // Read back from the same property before Reset, which shows that the edit was taken and
        // gives Reset something to undo.
        VARIANT shown = name->GetValue();
        typed = StringFromVariant(shown, u"");
        VariantClear(&shown);
        ::SendMessage(d, WM_COMMAND, CNewBuildDialog::IDC_RESET, 0);
        // The rows are walked again instead of using name, which was found before Reset and need
        // not be the property shown now.
        ForEachRow(tree, [&](CPropTreeItem* row) {
            CXProperty* p = PropertyOfRow(row);
            if (p && p->GetKeypath() == CString(u"java\\build\\buildName")) {
                VARIANT after = p->GetValue();
                reset = StringFromVariant(after, u"<none>");
                VariantClear(&after);
            }
        });
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(buildNameShown);
    EXPECT_EQ(typed, u"app");
    EXPECT_EQ(reset, u"");
}

// With a solution open: the build edited keeps its type, a changed build
// is saved when the user leaves it through the builds combo, new builds are
// saved the same way, and one without a name is refused.
class NewBuildDialogInSolutionTest : public SolutionFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the steps below use its folder and helpers; TearDown runs
        // the other way round and leaves the base for last.
        SolutionFixture::SetUp();
        CXPropertyBridge::InstallForProgram();
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        GetBuildUnitTypes().RemoveAll();
        // The types' own handlers let every value they check pass.
        MakeFile("scripts/System/propertyHandlers.script",
              "!!script\n"
              "function OnValidateBuildName(p) { return true; }\n"
              "function OnValidateSourceDirectory(p) { return true; }\n"
              "function OnValidateDestinationDirectory(p) { return true; }\n"
              "!!/script\n");
        // "Java" comes first so that "Java\Archive" nests below it. Both can be built, so choosing
        // "Java" stays on "Java" here, unlike in the test without a solution.
        for (auto [title, key] : {std::pair{u"Java", u"java"}, std::pair{u"Java\\Archive", u"archive"}}) {
            BuildTypeRequest request;
            // The folder in which the handler script written above lies, under "System".
            request.scriptsFolder = P("scripts").c_str();
            request.name = title;
            request.fileTypes = u"*.java";
            request.text3 = u"*.class";
            request.packageType = key;
            request.flags = CBuildUnitType::kBuildable | CXPropertyTree::SOURCE_BUILD;
            if (CXPropertyTree* tree = RegisterBuildType(request)) tree->ExternalRelease();
        }
        // Questions are answered Yes, the rest OK.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT type) {
            // Kept in the order shown, because the test compares the whole sequence of messages.
            messages_.push_back(U8(text));
            // The low four bits of a message box type hold the set of buttons; icon and default
            // button flags lie above them. MB_YESNO with MB_ICONQUESTION is 0x24, and masking
            // leaves 4, which is MB_YESNO.
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        // The build below is added through g_currentSolution, so creating the new solution has to
        // have made it the current one by then.
        auto* solution = new CSolutionDoc;
        ASSERT_TRUE(solution->OnNewSolution(P("Shop.solution").c_str()));
        // The fixture keeps its own reference to this build and gives it up in TearDown, apart
        // from what the solution holds.
        app = new CXBuild(GetBuildUnitTypes().Find(u"java"));
        Set(*app, u"build\\buildName", u"app");
        ASSERT_EQ(g_currentSolution->AddBuild(app), 0);
    }
    void TearDown() override
    {
        modal_step::Disarm();
        dt::PumpUntilIdle();
        // app is still null when SetUp stopped at a failed assertion before creating it.
        if (app) app->Release();
        SolutionFixture::TearDown();
    }
    // The row's property for the keypath takes the text as typed.
    static bool Type(CNewBuildDialog& dialog, const char16_t* keypath, const char16_t* text)
    {
        // Stays false when no row has the keypath; otherwise it is what SetValueFromEditor
        // answered, so a refused value also shows up as false.
        bool typed = false;
        ForEachRow(dialog.GetPropertyTree(), [&](CPropTreeItem* row) {
            CXProperty* p = PropertyOfRow(row);
            // Leaves the callback for this row only; the walk continues with the next one.
            if (!p || p->GetKeypath() != CString(keypath)) return;
            VARIANT v;
            VariantInit(&v);
            SetVariantString(v, text);
            typed = p->SetValueFromEditor(v, dialog.GetPropertyTree()->GetEditorCookie(), nullptr);
            VariantClear(&v);
        });
        return typed;
    }
    // Chooses the builds combo's entry, as a user does.
    static void Choose(HWND d, int index)
    {
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would
        // cause is sent by hand after it.
        const HWND combo = ::GetDlgItem(d, CNewBuildDialog::IDC_BUILDS);
        // A negative index stands for the last entry. That is "<new build>", however many builds
        // are listed before it.
        if (index < 0) index = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0)) - 1;
        ::SendMessage(combo, CB_SETCURSEL, index, 0);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CNewBuildDialog::IDC_BUILDS, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo));
        // Saving, refusing and switching are to be finished before the caller reads the caption or
        // types into the rows.
        dt::PumpUntilIdle();
    }
    CXBuild* app = nullptr;
};

TEST_F(NewBuildDialogInSolutionTest, EditedBuildsKeepTheirTypeAndAreSavedBeforeTheComboLeavesThem)
{
    std::vector<std::u16string> captions;
    std::u16string kept;
    bool typedSource = false, typedName = false;
    // Given an existing build, the dialog opens to edit it, hence the first caption "Edit Build:
    // "app" Java".
    CNewBuildDialog dialog(app);
    modal_step::WhenUp(Dialog, [&](HWND d) {
        dt::PumpUntilIdle();
        captions.push_back(Caption(d));
        CTreeCtrl& types = dialog.GetTypesTree();
        // Tries to turn the existing build into an archive. The dialog answers with a message and
        // goes back to "Java", which is what kept records.
        types.SelectItem(types.GetChildItem(types.GetRootItem()));
        dt::PumpUntilIdle();
        kept = types.GetItemText(types.GetSelectedItem()).GetString();
        // Changes "app", so that leaving it in the next step raises the question whether to save
        // it.
        typedSource = Type(dialog, u"java\\build\\sourceDirectory", P("src").c_str());
        Choose(d, -1); // "<new build>": save "app"?
        captions.push_back(Caption(d));
        // The name makes the new build fit to be saved; without one the next step would be
        // refused, as the last one is.
        typedName = Type(dialog, u"java\\build\\buildName", u"lib");
        Choose(d, 0); // back to "app": save "lib"?
        captions.push_back(Caption(d));
        // Leaves "app" without a question, since nothing was changed after it was saved: the
        // expected messages ask about "app" just once.
        Choose(d, -1);
        Choose(d, 0); // an unnamed new build is refused and stays
        captions.push_back(Caption(d));
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    // Cancel does not take back what was saved on the way: both builds are still in the solution
    // afterwards.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The captions follow the four stops: "app" as opened, the new build, "app" again, and the
    // unnamed new build. The last one shows that the refusal kept the dialog from going to "app".
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Edit Build: \"app\" Java", u"Create New Build: Java",
                                                     u"Edit Build: \"app\" Java", u"Create New Build: Java"}));
    EXPECT_EQ(kept, u"Java");
    EXPECT_TRUE(typedSource);
    EXPECT_TRUE(typedName);
    // In order: the refused change of type, leaving "app", leaving "lib", and two for the unnamed
    // build. There the question is answered Yes first, and only then is the missing name refused.
    EXPECT_EQ(messages_, (std::vector<std::string>{
                             "To change the build type of an existing build\nyou must create a new build and delete "
                             "this one.",
                             "Do you want to save build \"app\"",
                             "Do you want to save the new build \"lib\"?",
                             "Do you want to save the new build \"\"?",
                             "You must enter a valid Build Name before\nyou can save this new build.",
                         }));
    // "app" was replaced by its edited copy in its place; "lib" followed.
    ASSERT_EQ(g_currentSolution->GetBuildCount(), 2);
    // GetBuildAt hands out a reference, so both builds are released after the checks.
    CXBuild* first = g_currentSolution->GetBuildAt(0);
    CXBuild* second = g_currentSolution->GetBuildAt(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(U8(first->GetBuildName()), "app");
    EXPECT_EQ(U8(first->GetPropertyText(u"build\\sourceDirectory")), N("src"));
    EXPECT_EQ(U8(second->GetBuildName()), "lib");
    EXPECT_EQ(second->GetBuildType(), GetBuildUnitTypes().Find(u"java"));
    first->Release();
    second->Release();
    // Saving a build changes the open solution, which is marked as modified.
    EXPECT_TRUE(g_currentSolution->IsModified());
}

} // namespace
