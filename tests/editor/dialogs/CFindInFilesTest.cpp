// The Find In Files and Replace In Files dialogs as the user meets them:
// the preselected output tab, the places offered, the Find button that
// waits for all three texts, the hidden and disabled boxes, and what the
// caller reads back after OK.
#include "editor/dialogs/CFindInFiles.h"
#include "editor/dialogs/CReplaceInFiles.h"

#include "app/shared/SearchPlaces.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/data/CXFindParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Points at the action RunWith was given, which lives only as long as that call. Null means no
// dialog is being driven, and a timer tick then does nothing.
std::function<void(HWND)>* g_onDialog = nullptr;

// DoModal does not return until the dialog closes, so the steps of a test have to run inside its
// message loop. A timer message gets them there, and the active window is taken to be the dialog.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND active = ::GetActiveWindow();
    // Ticks that come before the dialog is visible leave the timer running, so the next one tries
    // again. Once a window is found the timer is killed before the action runs, because an action
    // may pump messages and a further tick would start it a second time.
    if (!active || !::IsWindowVisible(active) || !g_onDialog) return;
    ::KillTimer(nullptr, id);
    (*g_onDialog)(active);
}

// Runs the dialog modally and lets act work on it from the timer. The action must end the dialog
// itself, or DoModal never returns. The tests do so by posting IDOK or IDCANCEL as their last
// step, so the action is finished before the dialog handles the button.
INT_PTR RunWith(CDialog& dialog, std::function<void(HWND)> act)
{
    g_onDialog = &act;
    ::SetTimer(nullptr, 0, 10, ActOnDialog);
    // The action runs within this call, so whatever it stores through captured references is ready
    // once DoModal is back.
    const INT_PTR result = dialog.DoModal();
    g_onDialog = nullptr;
    return result;
}

std::u16string Text(HWND dialog, int id)
{
    // Zero-filled, so a control that gives no text reads as empty; longer texts are cut at 511
    // characters.
    char16_t text[512] = {};
    ::GetDlgItemText(dialog, id, text, 512);
    return text;
}

// Copies the list of a combo box in the order it shows. A box that is missing or empty gives an
// empty vector, since the loop does not run for a count of 0 or below.
std::vector<std::u16string> Entries(HWND dialog, int id)
{
    std::vector<std::u16string> out;
    HWND box = ::GetDlgItem(dialog, id);
    const int n = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT is given no buffer size, so an entry has to fit into 511 characters. The
        // buffer is fresh for each entry, so a failed read cannot repeat the one before.
        char16_t text[512] = {};
        ::SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// Types a text into a combo box's edit part as the user does: the box then
// tells the dialog.
void Type(HWND dialog, int id, const char16_t* text)
{
    // The notification is sent rather than posted: the dialog has dealt with the new text before
    // Type returns, and the caller can check the Find button at once.
    HWND box = ::GetDlgItem(dialog, id);
    ::SetWindowText(box, text);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(box));
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

std::string SnapshotPath(const char* name)
{
    const std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    // An existing folder is fine here; a failure throws and so fails the test.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Gives each test an empty folder and an application object whose settings file lies in that
// folder, so places stored by one test do not reach the next through the file.
class FindInFilesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on side by side apart: process 4711 works in
        // "fifdlg-4711".
        m_folder = std::filesystem::temp_directory_path() / ("fifdlg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // The places live in the application's settings file.
        m_app.m_pszProfileName = _wcsdup(vesk::Utf8ToUtf16((m_folder / "settings.ini").string()).c_str());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::filesystem::path m_folder;
    CWinApp m_app{u"FindInFilesDialogTest"};
};

TEST_F(FindInFilesDialogTest, TheOutputTabIsPreselectedFromTheCurrentTabThenTheSetting)
{
    // Row one takes 3 from the current tab although the setting says 4. "Build" is no find tab, so
    // the setting's 4 counts. An empty current tab falls back to the setting too, whose lower case
    // does not matter. In the last row neither text names one of the four tabs, and the first is
    // taken.
    const struct {
        const char16_t* active;
        const char16_t* setting;
        int tab;
    } cases[] = {
        {u"Find In Files 3", u"Find In Files 4", 3},
        {u"Build", u"Find In Files 4", 4},
        {u"", u"find in files 2", 2},
        {u"Results", u"Find In Files 9", 1},
    };
    // Kept in tab order: index i stands for tab i + 1, which the check after the dialog relies on.
    const int buttons[] = {CFindInFiles::IDC_OUTPUT_1, CFindInFiles::IDC_OUTPUT_2, CFindInFiles::IDC_OUTPUT_3,
                           CFindInFiles::IDC_OUTPUT_4};
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.active) + " / " + vesk::Utf16ToUtf8(c.setting));
        CFindInFiles dialog;
        dialog.m_strActiveOutputTab = c.active;
        dialog.m_strOutputSetting = c.setting;
        std::vector<UINT> checked;
        RunWith(dialog, [&](HWND box) {
            // Read before the click below changes the buttons.
            for (int id : buttons) checked.push_back(::IsDlgButtonChecked(box, id));
            // Another tab clicked: only it stays checked, and it is the choice.
            ::SendMessage(box, WM_COMMAND, MAKEWPARAM(CFindInFiles::IDC_OUTPUT_4, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(box, CFindInFiles::IDC_OUTPUT_4)));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(::IsDlgButtonChecked(box, buttons[i]), UINT(BST_UNCHECKED));
            ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
        });
        // Stops here if the action never ran, as the loop below would then read past the end of an
        // empty vector.
        ASSERT_EQ(checked.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(checked[i], UINT(i + 1 == c.tab ? BST_CHECKED : BST_UNCHECKED)) << i;
        // The dialog was cancelled, yet the clicked tab is kept: this member follows the click and
        // does not wait for OK.
        EXPECT_EQ(dialog.m_nOutputTab, 4);
    }
}

TEST_F(FindInFilesDialogTest, FindWaitsForAllThreeTextsAndOkHandsThemBack)
{
    const CString existing(m_folder.string().c_str());
    CFindInFiles dialog;
    // Five entries of which three are offered, in the same order. The "@" and "$" names stay, the
    // existing folder stays, and the missing folder and the empty text are dropped.
    dialog.m_searchPathHistory = {u"@Projects", u"$Docs", existing, u"/no/such/folder/anywhere", u""};
    dialog.m_findHistory = {u"", u"older"};
    dialog.m_fileTypeHistory = {u"*.java"};
    dialog.m_strFindWhat = u"";
    dialog.m_bSearchInProject = 1; // no project: cleared and disabled
    std::vector<std::u16string> places;
    // Each flag starts as the opposite of what is expected, so a step that is skipped shows up as
    // a failure.
    bool okAtStart = true, okWithAll = false, okWithoutPlace = true, smartVisible = true, projectEnabled = true;
    const INT_PTR result = RunWith(dialog, [&](HWND box) {
        vesk::display::test::PumpUntilIdle();
        vesk::display::test::SaveWindowPng(box, SnapshotPath("find_in_files_dialog.png"));
        places = Entries(box, CFindInFiles::IDC_PLACE);
        smartVisible = ::IsWindowVisible(::GetDlgItem(box, CFindInFiles::IDC_SMART_REPLACE));
        projectEnabled = Enabled(box, CFindInFiles::IDC_IN_PROJECT);
        // The place is emptied first, then all three texts are typed, then the place alone is
        // emptied again. That shows the button both coming on and going off.
        Type(box, CFindInFiles::IDC_PLACE, u"");
        okAtStart = Enabled(box, IDOK);
        Type(box, CFindInFiles::IDC_FIND_WHAT, u"needle");
        Type(box, CFindInFiles::IDC_FILE_TYPES, u"*.txt; *.md");
        Type(box, CFindInFiles::IDC_PLACE, u"/tmp");
        okWithAll = Enabled(box, IDOK);
        Type(box, CFindInFiles::IDC_PLACE, u"");
        okWithoutPlace = Enabled(box, IDOK);
        // The place has to be filled again, as the button for OK is disabled without it.
        Type(box, CFindInFiles::IDC_PLACE, u"$Docs");
        ::CheckDlgButton(box, CFindInFiles::IDC_PATHS_ONLY, BST_CHECKED);
        ::CheckDlgButton(box, CFindInFiles::IDC_SUBFOLDERS, BST_CHECKED);
        ::PostMessage(box, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(result, IDOK);
    const std::vector<std::u16string> offered = {u"@Projects", u"$Docs", std::u16string(existing.GetString())};
    EXPECT_EQ(places, offered);
    EXPECT_FALSE(smartVisible);
    EXPECT_FALSE(projectEnabled);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okWithAll);
    EXPECT_FALSE(okWithoutPlace);
    EXPECT_EQ(CString(dialog.m_strFindWhat), CString(u"needle"));
    EXPECT_EQ(CString(dialog.m_strFileTypes), CString(u"*.txt; *.md"));
    // The name comes back as typed, not turned into a folder.
    EXPECT_EQ(CString(dialog.m_strPlace), CString(u"$Docs"));
    EXPECT_EQ(dialog.m_bFileNamesOnly, 1);
    EXPECT_EQ(dialog.m_bLookInSubfolders, 1);
    // The caller passed 1; the box that was cleared for want of a project hands back 0.
    EXPECT_EQ(dialog.m_bSearchInProject, 0);
}

// "..." hands the typed place to the places dialog, which puts it on top of
// the places; afterwards the box offers the places again and shows the chosen one.
class PlacesChosen : public CFindInFiles {
public:
    CString typed;
    // The parameter goes both ways: it arrives with the text of the box and leaves with the chosen
    // place. Returning true reports that a choice was made.
    bool ChoosePlace(CString& place) override
    {
        typed = place;
        // The missing folder is stored on purpose, to show that the box leaves it out when it is
        // filled again.
        SetSearchPlaces({place, u"@Other", u"/no/such/place"}, u"@Other");
        place = u"@Other";
        return true;
    }
};

TEST_F(FindInFilesDialogTest, TheDotsButtonTakesTheTypedPlaceToThePlacesAndBack)
{
    PlacesChosen dialog;
    dialog.m_strFindWhat = u"x";
    dialog.m_strFileTypes = u"*.x";
    std::vector<std::u16string> before, after;
    std::u16string shown;
    bool ok = false;
    RunWith(dialog, [&](HWND box) {
        before = Entries(box, CFindInFiles::IDC_PLACE);
        Type(box, CFindInFiles::IDC_PLACE, u"@Typed");
        ::SendMessage(box, WM_COMMAND, MAKEWPARAM(CFindInFiles::IDC_BROWSE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(box, CFindInFiles::IDC_BROWSE)));
        after = Entries(box, CFindInFiles::IDC_PLACE);
        shown = Text(box, CFindInFiles::IDC_PLACE);
        // Enabled because the caller supplied the find text and file types and the chosen place
        // supplies the third text.
        ok = Enabled(box, IDOK);
        ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(CString(dialog.typed), CString(u"@Typed"));
    EXPECT_EQ(after, (std::vector<std::u16string>{u"@Typed", u"@Other"}));
    EXPECT_EQ(shown, u"@Other");
    EXPECT_TRUE(ok);
}

TEST_F(FindInFilesDialogTest, ReplaceInFilesFillsItselfFromTheSharedSettings)
{
    // This object is shared by everything in the process, so the values changed here are put back
    // at the end.
    CXFindParameters* params = GetFindParameters();
    const CString savedFind = params->findWhat, savedTypes = params->fileTypes, savedPath = params->searchPath;
    params->findWhat = u"old";
    params->replaceWith = u"new";
    params->fileTypes = u"*.c";
    params->searchPath = CString(m_folder.string().c_str());
    params->wholeWord = true;
    SetSearchPlaces({u"/no/such/place", u"@Named"}, u"@Named");
    // An empty caption gives the standard title, any other text replaces it.
    for (const char16_t* caption : {u"", u"Rename Everywhere"}) {
        CReplaceInFiles dialog;
        dialog.m_strCaption = caption;
        std::u16string title, replace;
        std::vector<std::u16string> places;
        bool okEnabled = false;
        const INT_PTR result = RunWith(dialog, [&](HWND box) {
            char16_t text[128] = {};
            ::GetWindowText(box, text, 128);
            title = text;
            replace = Text(box, CReplaceInFiles::IDC_REPLACE_WITH);
            places = Entries(box, CReplaceInFiles::IDC_PLACE);
            okEnabled = Enabled(box, IDOK);
            if (*caption) {
                vesk::display::test::PumpUntilIdle();
                vesk::display::test::SaveWindowPng(box, SnapshotPath("replace_in_files_dialog.png"));
            }
            Type(box, CReplaceInFiles::IDC_REPLACE_WITH, u"newer");
            ::PostMessage(box, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(title, *caption ? std::u16string(caption) : u"Replace In Files");
        // This holds in the second round too, although the first ended with OK on "newer": closing
        // the dialog does not write the shared settings, StoreChoices does.
        EXPECT_EQ(replace, u"new");
        // The shared search path heads the list; of the two stored places only the name remains,
        // as the other folder does not exist.
        const std::vector<std::u16string> offered = {std::u16string(params->searchPath.GetString()), u"@Named"};
        EXPECT_EQ(places, offered);
        EXPECT_TRUE(okEnabled);
        EXPECT_EQ(CString(dialog.m_strReplaceWith), CString(u"newer"));
        EXPECT_EQ(CString(dialog.m_strFindWhat), CString(u"old"));
        EXPECT_EQ(dialog.m_bWholeWord, 1);
    }
    params->findWhat = savedFind;
    params->fileTypes = savedTypes;
    params->searchPath = savedPath;
    params->replaceWith = u"";
    params->wholeWord = false;
}

// What the user chose goes into the shared settings for the script to
// read: texts, flags, the place without its trailing separator at the head
// of the places, and the histories.
TEST_F(FindInFilesDialogTest, ReplaceInFilesChoicesGoIntoTheSharedSettings)
{
    CXFindParameters* params = GetFindParameters();
    const CString savedFind = params->findWhat, savedTypes = params->fileTypes, savedPath = params->searchPath;
    const std::vector<CString> savedPlaces = GetSearchPlaces();
    const CString folder(m_folder.string().c_str());
    // The folder without an ending, with a slash and with a backslash must all be stored as the
    // same place.
    for (const char16_t* separator : {u"", u"/", u"\\"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(separator));
        params->findWhat = u"old";
        params->fileTypes = u"*.c";
        // The flags start as the opposite of what the dialog holds, so each check below proves
        // that a value was written.
        params->caseSensitive = params->regularExpression = params->smartReplace = false;
        params->searchSubFolders = params->wholeWord = true;
        // Set anew in each round, otherwise the folder stored by the round before would already be
        // on the list.
        SetSearchPlaces({u"@Named"}, u"@Named");
        // This dialog is not shown. Its members are filled by hand and StoreChoices is called
        // directly.
        CReplaceInFiles dialog;
        dialog.m_strFindWhat = u"new find";
        dialog.m_strReplaceWith = u"with \\t";
        dialog.m_strFileTypes = u"*.h;*.hpp";
        dialog.m_strPlace = folder + separator;
        dialog.m_bMatchCase = dialog.m_bRegularExpression = dialog.m_bSmartReplace = 1;
        dialog.m_bLookInSubfolders = dialog.m_bWholeWord = 0;
        dialog.StoreChoices();
        EXPECT_EQ(params->findWhat, CString(u"new find"));
        EXPECT_EQ(params->replaceWith, CString(u"with \\t"));
        // replaceWith keeps the backslash and the t as typed, while replaceValue holds the real
        // tab character they stand for.
        EXPECT_EQ(params->replaceValue, CString(u"with \t"));
        EXPECT_EQ(params->fileTypes, CString(u"*.h;*.hpp"));
        EXPECT_EQ(params->searchPath, folder);
        EXPECT_EQ(GetCurrentSearchPlace(), folder);
        EXPECT_EQ(GetSearchPlaces(), (std::vector<CString>{folder, u"@Named"}));
        EXPECT_TRUE(params->caseSensitive && params->regularExpression && params->smartReplace);
        EXPECT_FALSE(params->searchSubFolders || params->wholeWord);
        // front() on an empty history would be undefined, so the test stops here instead.
        ASSERT_FALSE(params->findHistory.empty());
        EXPECT_EQ(params->findHistory.front(), CString(u"new find"));
        EXPECT_EQ(params->replaceHistory.front(), CString(u"with \\t"));
        EXPECT_EQ(params->fileTypeHistory.front(), CString(u"*.h;*.hpp"));
    }
    params->findWhat = savedFind;
    params->fileTypes = savedTypes;
    params->searchPath = savedPath;
    params->replaceWith = u"";
    params->caseSensitive = params->regularExpression = params->smartReplace = false;
    params->DropRegex();
    SetSearchPlaces(savedPlaces, savedPath);
}

} // namespace
