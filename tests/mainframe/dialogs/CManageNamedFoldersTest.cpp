// The named-directories dialog: its rows, which rows can be removed, new
// names, and what OK leaves in the program's table of named folders.
#include "app/shared/AppServices.h"
#include "app/shared/NamedFolders.h"
#include "mainframe/dialogs/CManageNamedFolders.h"
#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Gives the foreground window only while it carries this dialog's exact title, else null. The last
// test also uses it to tell the dialog from the question that comes before it.
HWND NamedDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[64] = {};
    if (dialog) ::GetWindowText(dialog, title, 64);
    return std::u16string(title) == u"Manage Named Directories" ? dialog : nullptr;
}

HWND List(HWND dialog) { return ::GetDlgItem(dialog, CManageNamedFolders::IDC_LIST); }

// Asks the list for one cell: the row travels in the message, the column in iSubItem. Text beyond
// 511 characters is cut.
std::string Cell(HWND dialog, int row, int column)
{
    char16_t text[512] = {};
    LVITEM item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    ::SendMessage(List(dialog), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return vesk::Utf16ToUtf8(text);
}

// Reads name and path of each row in the order shown, so a comparison with a fixed list also
// checks the sorting.
std::vector<std::pair<std::string, std::string>> Rows(HWND dialog)
{
    std::vector<std::pair<std::string, std::string>> out;
    const int n = static_cast<int>(::SendMessage(List(dialog), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.emplace_back(Cell(dialog, i, 0), Cell(dialog, i, 1));
    return out;
}

// Finds a row by its full name with the '@', respecting case, and reads the list afresh because
// creating and removing rows shifts the indexes. It gives -1 for a missing name. Passed on to
// SelectRow, that index would address all rows at once, as list views define it.
int RowOf(HWND dialog, const std::string& name)
{
    const auto rows = Rows(dialog);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == name) return static_cast<int>(i);
    return -1;
}

// Selects and focuses the row through the list, which notifies the dialog as it does for a user's
// click. The mask limits the change to these two states.
void SelectRow(HWND dialog, int row)
{
    LVITEM item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(List(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Sends the button's command straight to the dialog, so the handler runs even when the button is
// disabled. The test of built-in names needs that to ask for a removal the button would not allow.
void Press(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// Gives the names in the program's table, not the rows of a dialog, so it shows what OK really
// stored.
std::vector<std::string> Listed()
{
    CStringList keys;
    ListNamedDirectories(keys);
    std::vector<std::string> out;
    for (POSITION pos = keys.GetHeadPosition(); pos;) out.push_back(vesk::Utf16ToUtf8(keys.GetNext(pos).GetString()));
    // Sorted by character code, so capitals come first: "@Tools" stands before "@later", unlike in
    // the dialog's own order.
    std::sort(out.begin(), out.end());
    return out;
}

// The input box answers with a fixed name.
class NamingDialog : public CManageNamedFolders {
public:
    // Read at each Create, so a step can change it between two presses to make differently named
    // rows.
    CString answer;

protected:
    // Returning true stands for a confirmed input box. Without this override Create would wait for
    // a user to type a name.
    bool AskNewName(CString& name) override
    {
        name = answer;
        return true;
    }
};

// The table of named folders is shared by the whole program, so this fixture empties it before and
// after each test. Each test then starts from the same three names: one built in, one ordinary,
// and one whose folder is gone.
class ManageNamedFoldersTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Makes the list view's window class known before a dialog that contains one is created.
        InitCommonControls();
        for (const char* dir : {"tools", "mine", "gone", "later"}) MakeDir(dir);
        ClearTable();
        SetNamedDirectory(u"Tools", P("tools").c_str(), NAMED_FOLDER_BUILTIN);
        SetNamedDirectory(u"mine", P("mine").c_str(), 0);
        SetNamedDirectory(u"Gone", P("gone").c_str(), 0);
        // The folder is deleted only after its name was entered, which leaves a name in the table
        // that points nowhere.
        std::filesystem::remove_all(N("gone"));
    }
    void TearDown() override
    {
        modal_step::Disarm();
        // The handler set by a test refers to that test's local variables, so it must not outlast
        // the test.
        AppServices::SetChooseDirectoryHandler({});
        ClearTable();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    // Collects the names first and then sets each to an empty path, which takes it out of the
    // table. Walking a separate list keeps the walk valid while the table changes.
    static void ClearTable()
    {
        CStringList keys;
        ListNamedDirectories(keys);
        for (POSITION pos = keys.GetHeadPosition(); pos;) SetNamedDirectory(keys.GetNext(pos), u"", 0);
    }
    // Arms the step and then blocks in DoModal until the step has ended the dialog. A finder
    // matching the title keeps the step from acting on another window.
    INT_PTR Run(CManageNamedFolders& dialog, std::function<void(HWND)> step)
    {
        modal_step::WhenUp(NamedDialog, std::move(step));
        return dialog.DoModal();
    }
    CWinApp app_{u"ManageNamedFoldersTest"};
};

} // namespace

TEST_F(ManageNamedFoldersTest, RowsAreSortedAndOnlyNamesNotBuiltInCanBeRemoved)
{
    CManageNamedFolders dialog;
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::pair<std::string, bool>> removable;
    // Starts as true, so the later check for false cannot pass when the step did not run.
    bool removeAtStart = true;
    Run(dialog, [&](HWND d) {
        rows = Rows(d);
        // Read before a row is selected, which is the state the message "nothing selected" below
        // speaks of.
        removeAtStart = Enabled(d, CManageNamedFolders::IDC_REMOVE);
        for (const char* name : {"@Gone", "@mine", "@Tools"}) {
            SelectRow(d, RowOf(d, name));
            removable.emplace_back(name, Enabled(d, CManageNamedFolders::IDC_REMOVE));
        }
        // Removing a built-in name, even when asked, does nothing.
        SelectRow(d, RowOf(d, "@Tools"));
        Press(d, CManageNamedFolders::IDC_REMOVE);
        // Press went past the disabled button, so this entry checks that the handler itself
        // refuses: the row must still be found.
        removable.emplace_back("@Tools still there", RowOf(d, "@Tools") >= 0);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The rows are sorted without regard to case; by character code "@Tools" would come before
    // "@mine". "@Gone" is listed with its path although the folder no longer exists.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"@Gone", N("gone")}, {"@mine", N("mine")}, {"@Tools", N("tools")}};
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(removeAtStart) << "nothing selected";
    const std::vector<std::pair<std::string, bool>> expectedRemovable = {
        {"@Gone", true}, {"@mine", true}, {"@Tools", false}, {"@Tools still there", true}};
    EXPECT_EQ(removable, expectedRemovable);
}

TEST_F(ManageNamedFoldersTest, OkKeepsRowsWhoseFolderExistsAndTheBuiltInNamesBuiltIn)
{
    NamingDialog dialog;
    dialog.answer = u"later";
    // Stands in for the directory picker that Browse opens: it hands back the existing folder
    // "later" and returns true for a confirmed choice.
    AppServices::SetChooseDirectoryHandler([&](const CString&, const CString&, const CString&, CString& out) {
        out = P("later").c_str();
        return true;
    });
    std::string newRow;
    EXPECT_EQ(Run(dialog,
                  [&](HWND d) {
                      // A new name typed without '@' gets it, and no folder yet.
                      Press(d, CManageNamedFolders::IDC_CREATE);
                      // The '@' that the dialog put before the typed "later" is part of the row's
                      // name, so the search has to include it. The -1 of a missing row is caught
                      // on the next line and reported as "missing".
                      const int row = RowOf(d, "@later");
                      newRow = row >= 0 ? Cell(d, row, 1) : "missing";
                      dialog.answer = u"@unset";
                      Press(d, CManageNamedFolders::IDC_CREATE);
                      // Browse acts on the selected row, so "@later" is selected again after
                      // "@unset" was created. Were another row hit, "@later" would have no folder
                      // and would drop out of the table on OK.
                      SelectRow(d, row);
                      Press(d, CManageNamedFolders::IDC_BROWSE);
                      // The row selected at the moment of OK gives m_strChosenName, here one other
                      // than the row just edited.
                      SelectRow(d, RowOf(d, "@mine"));
                      Press(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(newRow, "<edit to set path>");
    EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_strChosenName.GetString()), "@mine");
    // "@Gone" lost its folder and "@unset" never had one: both went.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"@Tools", "@later", "@mine"}));
    // Shows that the stored path is usable and not merely listed: "@later/x" becomes the picked
    // folder followed by "/x".
    EXPECT_EQ(vesk::Utf16ToUtf8(ExpandNamedPath(u"@later/x", 0).GetString()), N("later/x"));
    EXPECT_EQ(GetNamedDirectoryFlags(u"@Tools"), NAMED_FOLDER_BUILTIN) << "a built-in name stays unremovable";
    EXPECT_EQ(GetNamedDirectoryFlags(u"@later"), 0);

    // Reopened, the built-in name still cannot be removed.
    CManageNamedFolders again;
    // Starts as true for the same reason as in the other tests: only a step that really ran can
    // make it false.
    bool removable = true;
    Run(again, [&](HWND d) {
        SelectRow(d, RowOf(d, "@Tools"));
        removable = Enabled(d, CManageNamedFolders::IDC_REMOVE);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(removable);
}

TEST_F(ManageNamedFoldersTest, TheChosenNameNeedsAnExistingFolder)
{
    CManageNamedFolders dialog;
    Run(dialog, [&](HWND d) {
        // "@Gone" can be selected like the other rows, but its folder was deleted in SetUp, so OK
        // must leave the chosen name empty.
        SelectRow(d, RowOf(d, "@Gone"));
        Press(d, IDOK);
    });
    EXPECT_TRUE(dialog.m_strChosenName.IsEmpty());
}

TEST_F(ManageNamedFoldersTest, WhenNamedDirectoriesAreOffTheDialogOffersToSwitchThemOn)
{
    const struct {
        int answer;
        int enabledAfter;
    } cases[] = {{IDYES, 1}, {IDNO, 0}};
    for (const auto& c : cases) {
        // Switched off anew for each case, because answering Yes in the first one turns the option
        // on.
        g_bNamedDirectoriesEnabled = 0;
        std::string asked;
        CManageNamedFolders dialog;
        // The question comes first, before the dialog shows; a dialog that
        // shows without asking is closed, and nothing was asked.
        modal_step::WhenUp(::GetForegroundWindow, [&](HWND box) {
            // Any foreground window is accepted by the finder here, so the step must tell the two
            // apart itself. Closing an unasked dialog leaves `asked` empty, and the check below
            // reports it instead of the test hanging.
            if (box == NamedDialog()) {
                ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // The question's text is in a child window of the box whose id is not relied on, so
            // the children are walked and the one that contains "Named" is taken.
            for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                char16_t text[256] = {};
                ::GetWindowText(child, text, 256);
                if (std::u16string(text).find(u"Named") != std::u16string::npos) asked = vesk::Utf16ToUtf8(text);
            }
            // Armed before the answer goes out, because the answer lets DoModal continue and the
            // dialog may then wait for its own step.
            modal_step::WhenUp(NamedDialog, [](HWND d) { ::SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
            ::SendMessage(box, WM_COMMAND, static_cast<WPARAM>(c.answer), 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(asked, "Managed Named Directories is not enabled. Would you like to enable this option?");
        EXPECT_EQ(g_bNamedDirectoriesEnabled, c.enabledAfter) << c.answer;
        // Drops the step for the dialog if this case did not use it, so it cannot act in the next
        // one.
        modal_step::Disarm();
    }
    // The option is a global, so it is left switched on for the tests that follow, whatever the
    // last case answered.
    g_bNamedDirectoriesEnabled = 1;
}
