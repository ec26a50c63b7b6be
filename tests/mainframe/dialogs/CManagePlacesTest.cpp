// The search places dialog: where a typed place lands, which buttons are
// enabled, what the buttons do to the list, and what OK keeps.
#include "app/shared/AppServices.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/SearchPlaces.h"
#include "app/shell/AppFolders.h"
#include "mainframe/dialogs/CManagePlaces.h"
#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "scripting/HostScriptData.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Gives the foreground window only while its title is exactly "Manage Places", else null, so steps
// wait for this dialog and skip windows it opens itself.
HWND PlacesDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Manage Places" ? dialog : nullptr;
}

// Reads the list box in the order shown. LB_GETTEXT takes no buffer size, so an entry has to fit
// into 256 characters with its terminator.
std::vector<std::string> Entries(HWND dialog)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendDlgItemMessage(dialog, CManagePlaces::IDC_PLACES, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char16_t text[256] = {};
        ::SendDlgItemMessage(dialog, CManagePlaces::IDC_PLACES, LB_GETTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(text));
        out.push_back(vesk::Utf16ToUtf8(text));
    }
    return out;
}

// Gives -1 (LB_ERR) when nothing is selected, the value the tables below use for "none".
int Selection(HWND dialog)
{
    return static_cast<int>(::SendDlgItemMessage(dialog, CManagePlaces::IDC_PLACES, LB_GETCURSEL, 0, 0));
}

// LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a user's click would cause is sent
// by hand. Without it the dialog would not learn of the selection and its buttons would keep their
// state. An index of -1 clears the selection.
void Select(HWND dialog, int index)
{
    ::SendDlgItemMessage(dialog, CManagePlaces::IDC_PLACES, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CManagePlaces::IDC_PLACES, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, CManagePlaces::IDC_PLACES)));
}

// Sends the command directly to the dialog, without passing through the button's enabled state.
// The tests therefore check that state separately with Enabled.
void Press(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

std::vector<std::string> Utf8(const std::vector<CString>& list)
{
    std::vector<std::string> out;
    for (const CString& s : list) out.push_back(vesk::Utf16ToUtf8(s.GetString()));
    return out;
}

std::vector<CString> Places(const std::vector<std::string>& list)
{
    std::vector<CString> out;
    for (const auto& s : list) out.emplace_back(vesk::Utf8ToUtf16(s).c_str());
    return out;
}

class ManagePlacesTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Each test has its own settings file in the temporary tree, so a placement stored by one
        // dialog does not reach another test.
        ini_ = P("Vesk Pro.ini");
        app_.m_pszProfileName = _wcsdup(ini_.c_str());
    }
    void TearDown() override
    {
        // Disarmed before pumping, so a step that found no window does not fire while leftover
        // messages are handled.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    // Shows the dialog; `step` acts on it once it is up and closes it.
    INT_PTR Run(CManagePlaces& dialog, std::function<void(HWND)> step)
    {
        // Has to be armed first, because DoModal does not return before the step has closed the
        // dialog.
        modal_step::WhenUp(PlacesDialog, std::move(step));
        return dialog.DoModal();
    }
    // Once the "Document Sets" choice is up: reads what it offers into
    // `offered`, picks `row` (none when negative) and confirms.
    static void AnswerDocumentSets(std::vector<std::string>& offered, int row)
    {
        // Must be called before the Document Sets button is pressed: that press does not return
        // until the choice is closed, and only a step armed earlier can close it. `offered` is
        // held by reference and has to live until then.
        modal_step::WhenUp(
            [] {
                const HWND w = ::GetForegroundWindow();
                char16_t text[32] = {};
                if (w) ::GetWindowText(w, text, 32);
                return std::u16string(text) == u"Document Sets" ? w : nullptr;
            },
            [&offered, row](HWND sets) {
                const HWND list = ::GetDlgItem(sets, 1201);
                char16_t text[64] = {};
                for (int i = 0; i < static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
                    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    // Entries are added to what the vector already holds, so callers pass an empty
                    // one each time.
                    offered.push_back(vesk::Utf16ToUtf8(text));
                }
                // LB_SETCURSEL is skipped for a negative row, which confirms the choice with the
                // selection it opened with.
                if (row >= 0) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
                ::SendMessage(sets, WM_COMMAND, IDOK, 0);
            });
    }

    std::u16string ini_;
    CWinApp app_{u"ManagePlacesTest"};
};

} // namespace

TEST_F(ManagePlacesTest, ATypedPlaceGoesOnTopUnlessAnEntryBeginsWithIt)
{
    // "Begins with" is tested on the entry, not on the typed text. "/ab" therefore selects "/abc"
    // at index 0, although an exact "/ab" follows at index 1. When nothing was typed, the current
    // place is looked up in the same way, so "/new" lands above "/a".
    const struct {
        std::vector<std::string> places;
        const char* current;
        const char* typed;
        std::vector<std::string> shown;
        int selected;
    } cases[] = {
        {{"/a", "/b"}, "", "/typed", {"/typed", "/a", "/b"}, 0},
        {{"/a", "/Bee"}, "", "/bee", {"/a", "/Bee"}, 1}, // without regard to case
        {{"/abc", "/ab"}, "", "/ab", {"/abc", "/ab"}, 0}, // the first that begins with it
        {{"/a", "/b"}, "/b", "", {"/a", "/b"}, 1},        // no typed place: the current one
        {{"/a"}, "/new", "", {"/new", "/a"}, 0},
        {{}, "", "", {}, -1},
    };
    for (const auto& c : cases) {
        // The list and the current place are global, so each case sets both before its dialog is
        // created.
        SetSearchPlaces(Places(c.places), vesk::Utf8ToUtf16(c.current).c_str());
        CManagePlaces dialog;
        dialog.m_strChosenPath = vesk::Utf8ToUtf16(c.typed).c_str();
        std::vector<std::string> shown;
        // -2 is neither an index nor the -1 for no selection, so a step that never ran cannot
        // match a case.
        int selected = -2;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          shown = Entries(d);
                          selected = Selection(d);
                          ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                      }),
                  IDCANCEL);
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(selected, c.selected) << c.typed;
        // The dialog may have shown an extra entry such as "/typed" on top; after Cancel the
        // stored list must still be without it.
        EXPECT_EQ(Utf8(GetSearchPlaces()), c.places) << "Cancel changes nothing";
    }
}

TEST_F(ManagePlacesTest, TheButtonsFollowTheSelectionAndMoveIt)
{
    const struct {
        int select;   // -1: none
        int button;   // 0: none
        // The expected state before the button is pressed. In a list of three, index 0 cannot move
        // up, index 2 cannot move down, and with no selection all three are off.
        bool remove, up, down;
        std::vector<std::string> after;
        // The selection travels with a moved entry: "c" at index 2 moved up gives a, c, b with
        // index 1 selected. After Remove the index stays, or drops by one when the last entry
        // went.
        int selectedAfter;
    } cases[] = {
        {-1, 0, false, false, false, {"a", "b", "c"}, -1},
        {0, CManagePlaces::IDC_MOVE_DOWN, true, false, true, {"b", "a", "c"}, 1},
        {1, CManagePlaces::IDC_MOVE_UP, true, true, true, {"b", "a", "c"}, 0},
        {2, CManagePlaces::IDC_MOVE_UP, true, true, false, {"a", "c", "b"}, 1},
        {0, CManagePlaces::IDC_REMOVE, true, false, true, {"b", "c"}, 0}, // the entry that took its place
        {2, CManagePlaces::IDC_REMOVE, true, true, false, {"a", "b"}, 1}, // the new last one
        {1, CManagePlaces::IDC_REMOVE_ALL, true, true, true, {}, -1},
    };
    for (const auto& c : cases) {
        // With neither a current nor a typed place, the dialog opens with nothing selected, which
        // the first case depends on.
        SetSearchPlaces(Places({"a", "b", "c"}), u"");
        CManagePlaces dialog;
        bool remove = false, up = false, down = false, removeAll = false;
        std::vector<std::string> after;
        int selectedAfter = -2;
        Run(dialog, [&](HWND d) {
            if (c.select >= 0) Select(d, c.select);
            // The button states are read before the press, because moving or removing an entry
            // changes them.
            remove = Enabled(d, CManagePlaces::IDC_REMOVE);
            up = Enabled(d, CManagePlaces::IDC_MOVE_UP);
            down = Enabled(d, CManagePlaces::IDC_MOVE_DOWN);
            // Remove All depends on the list having entries and not on the selection, so it is
            // expected to be enabled in each case, even with nothing selected.
            removeAll = Enabled(d, CManagePlaces::IDC_REMOVE_ALL);
            if (c.button) Press(d, c.button);
            after = Entries(d);
            selectedAfter = Selection(d);
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        // Names the case in a failure message, since the checks below stand outside the step and
        // look alike for all cases.
        SCOPED_TRACE(testing::Message() << "select " << c.select << " button " << c.button);
        EXPECT_EQ(remove, c.remove);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
        EXPECT_TRUE(removeAll);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(selectedAfter, c.selectedAfter);
    }
}

TEST_F(ManagePlacesTest, OkKeepsTheListAndChoosesTheSelectionTheFirstEntryOrEdit)
{
    const struct {
        std::vector<std::string> places;
        const char* typed;
        bool removeAll;
        int select; // -1: clear the selection
        const char* chosen;
        std::vector<std::string> kept;
        const char* current;
    } cases[] = {
        {{"/a", "/b"}, "/typed", false, 0, "/typed", {"/typed", "/a", "/b"}, "/typed"},
        {{"/a", "/b"}, "", false, 1, "/b", {"/a", "/b"}, "/b"},
        {{"/a", "/b"}, "", false, -1, "/a", {"/a", "/b"}, "/a"},
        {{"/a", "/b"}, "", true, -1, "<edit>", {}, "<edit>"},
        {{}, "", false, -1, "<edit>", {}, "<edit>"},
    };
    for (const auto& c : cases) {
        SetSearchPlaces(Places(c.places), u"");
        CManagePlaces dialog;
        dialog.m_strChosenPath = vesk::Utf8ToUtf16(c.typed).c_str();
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          // Emptying comes before the selection is set, so that OK meets an empty
                          // list with nothing selected.
                          if (c.removeAll) Press(d, CManagePlaces::IDC_REMOVE_ALL);
                          // Select also runs for -1, because the dialog may have opened with an
                          // entry selected and the case needs none.
                          Select(d, c.select);
                          Press(d, IDOK);
                      }),
                  IDOK);
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(vesk::Utf16ToUtf8(dialog.GetChosenPath().GetString()), c.chosen);
        EXPECT_EQ(Utf8(GetSearchPlaces()), c.kept);
        EXPECT_EQ(vesk::Utf16ToUtf8(GetCurrentSearchPlace().GetString()), c.current);
    }
    // The placement is stored for the next time (44 bytes as hex text).
    char16_t placement[256] = {};
    ::GetPrivateProfileString(u"Dialog:ManagePlaces", u"WindowPlacement", u"", placement, 256, ini_.c_str());
    // Only the presence of the stored text is checked, as its content depends on where the dialog
    // stood.
    EXPECT_FALSE(std::u16string(placement).empty());
}

TEST_F(ManagePlacesTest, DirectoryStartsAtTheSelectedPlaceAndPutsTheChoiceOnTopInNamedForm)
{
    MakeDir("named/sub");
    // Gives the temporary folder a name, so that a path below it can be written as "@Here/...".
    SetNamedDirectory(u"Here", P("named").c_str(), 0);
    CString started;
    AppServices::SetChooseDirectoryHandler([&](const CString&, const CString&, const CString& start, CString& out) {
        // Keeps the start directory the dialog passed in. It must be the full path of "@Here", not
        // the name, as the check below shows.
        started = start;
        out = P("named/sub").c_str();
        return true;
    });
    // "@Here" is the current place and so the selected one. It stands second, which shows that
    // Directory starts from the selection and not from the first entry.
    SetSearchPlaces(Places({"/a", "@Here"}), u"@Here");
    CManagePlaces dialog;
    std::vector<std::string> after;
    int selected = -2;
    Run(dialog, [&](HWND d) {
        Press(d, CManagePlaces::IDC_DIRECTORY);
        after = Entries(d);
        selected = Selection(d);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The handler refers to local variables and the name is in a program-wide table, so both are
    // removed before the test ends.
    AppServices::SetChooseDirectoryHandler({});
    SetNamedDirectory(u"Here", u"", 0);
    EXPECT_EQ(vesk::Utf16ToUtf8(started.GetString()), N("named"));
    // The picked path is shortened to "@Here/sub". The entry "@Here" does not begin with that
    // longer text, so a new entry is put on top.
    EXPECT_EQ(after, (std::vector<std::string>{"@Here/sub", "/a", "@Here"}));
    EXPECT_EQ(selected, 0);
}

TEST_F(ManagePlacesTest, DocumentSetsWithoutTheirToolbarOfferNoneAndChangeNothing)
{
    MakeDir("tools");
    // Kept so that the global can be put back; the temporary folder it points to next lasts only
    // for this test.
    const CString tools = g_toolsPath;
    g_toolsPath = P("tools").c_str();
    SetSearchPlaces(Places({"/a", "/b"}), u"/b");
    CManagePlaces dialog;
    std::vector<std::string> offered, after;
    std::string title;
    Run(dialog, [&](HWND d) {
        // Armed before the press, which waits for the choice to close. The -1 confirms without
        // picking a row.
        AnswerDocumentSets(offered, -1);
        Press(d, CManagePlaces::IDC_DOCUMENT_SETS);
        after = Entries(d);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    g_toolsPath = tools;
    // The list is not left blank when there are no sets: it shows this one entry, which must not
    // reach the places even when the choice is confirmed.
    EXPECT_EQ(offered, std::vector<std::string>{"<no document sets defined>"});
    EXPECT_EQ(after, (std::vector<std::string>{"/a", "/b"})) << "the stand-in entry is never a place";
}

TEST_F(ManagePlacesTest, AChosenDocumentSetIsSelectedAndPutOnTopUnlessAnEntryBeginsWithIt)
{
    CoInitialize(nullptr);
    // The script stands in for the toolbar's own and lists its sets unsorted, so the order
    // expected below must come from the dialog.
    MakeFile("tools/Toolbars/DocumentSet/utilities.script",
             "!!script\nfunction GetListOfDocumentSets() {\n"
             "  return Host.newList(['$Web pages', '$All sources', '/b/sub']);\n}\n!!/script\n");
    const CString tools = g_toolsPath;
    g_toolsPath = P("tools").c_str();
    const struct {
        // Sorted, the choice reads "$All sources" (0), "$Web pages" (1), "/b/sub" (2), because '$'
        // comes before '/'.
        int row; // in the sorted choice
        std::vector<std::string> after;
        int selected;
    } cases[] = {
        {1, {"$Web pages", "/a", "/b"}, 0},
        {0, {"$All sources", "/a", "/b"}, 0},
        // "/b" does not begin with "/b/sub": a new entry.
        {2, {"/b/sub", "/a", "/b"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The places are set again for each case, so an entry from an earlier case cannot be found
        // in place of a new one.
        SetSearchPlaces(Places({"/a", "/b"}), u"/a");
        CManagePlaces dialog;
        std::vector<std::string> offered, after;
        int selected = -2;
        Run(dialog, [&](HWND d) {
            AnswerDocumentSets(offered, c.row);
            Press(d, CManagePlaces::IDC_DOCUMENT_SETS);
            after = Entries(d);
            selected = Selection(d);
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        // Checked in each case, as the picked row only means the expected set while this order
        // holds.
        EXPECT_EQ(offered, (std::vector<std::string>{"$All sources", "$Web pages", "/b/sub"}));
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(selected, c.selected);
    }
    // Chosen again, a set that is already a place is selected where it is.
    SetSearchPlaces(Places({"/a", "$Web pages"}), u"/a");
    CManagePlaces dialog;
    std::vector<std::string> after;
    int selected = -2;
    Run(dialog, [&](HWND d) {
        // Found by title among all top-level windows. Row 1 of the sorted choice is "$Web pages",
        // which is already the second place, so no entry is added and index 1 is selected.
        modal_step::WhenUp([] { return ::FindWindow(nullptr, u"Document Sets"); },
                           [&](HWND sets) {
                               ::SendDlgItemMessage(sets, 1201, LB_SETCURSEL, 1, 0);
                               ::SendMessage(sets, WM_COMMAND, IDOK, 0);
                           });
        Press(d, CManagePlaces::IDC_DOCUMENT_SETS);
        after = Entries(d);
        selected = Selection(d);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(after, (std::vector<std::string>{"/a", "$Web pages"}));
    EXPECT_EQ(selected, 1);
    // The scripts are let go while COM is still initialised on this thread, so this has to come
    // before CoUninitialize.
    ReleaseThreadScripts();
    g_toolsPath = tools;
    CoUninitialize();
}
