// The dual list as a user works it: every command of the manager over
// single- and multiple-selection lists, what each list then holds and
// selects, which buttons are on, and where the focus goes when the button
// that had it turns off. Item ids are addresses, as the script dialog's are.
#include "controls/CDualListManager.h"

#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// The list and move-button ids are the test's own; the manager learns the move buttons through
// SetMoveButtons. The other four buttons use the manager's constants.
constexpr UINT kAvailable = 1000, kChosen = 1001, kUp = 1100, kDown = 1101;

// Builds the dialog in memory, with listStyle applied to both lists, so a case is single, multiple
// or sorted on both sides alike.
DLGTEMPLATE Template(DWORD listStyle)
{
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 260;
    t.cy = 120;
    t.title = u"Choose";
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | listStyle;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The order of the items is also the tab order: available list, buttons, chosen list.
    t.items = {
        {u"ListBox", u"", kAvailable, 5, 5, 90, 100, list},
        {u"Button", u"Add", CDualListManager::IDC_ADD, 100, 5, 50, 14, button},
        {u"Button", u"Add all", CDualListManager::IDC_ADD_ALL, 100, 22, 50, 14, button},
        {u"Button", u"Remove", CDualListManager::IDC_REMOVE, 100, 39, 50, 14, button},
        {u"Button", u"Remove all", CDualListManager::IDC_REMOVE_ALL, 100, 56, 50, 14, button},
        {u"Button", u"Up", kUp, 100, 73, 50, 14, button},
        {u"Button", u"Down", kDown, 100, 90, 50, 14, button},
        {u"ListBox", u"", kChosen, 155, 5, 90, 100, list},
    };
    return t;
}

// The buttons' states as letters: a add, A add all, r remove, R remove
// all, u up, d down (only with `move`); "-" for one that is off.
std::string Buttons(CWnd& dialog, bool move)
{
    // Each button has a fixed place in the string. "--rR-d" means that nothing can be added, both
    // removals are on, and the selection can move down but not up. Without `move` the string has
    // four letters.
    std::string s;
    const std::pair<UINT, char> ids[] = {{CDualListManager::IDC_ADD, 'a'},    {CDualListManager::IDC_ADD_ALL, 'A'},
                                         {CDualListManager::IDC_REMOVE, 'r'}, {CDualListManager::IDC_REMOVE_ALL, 'R'},
                                         {kUp, 'u'},                          {kDown, 'd'}};
    for (auto [id, letter] : ids)
        if (move || (id != kUp && id != kDown)) s += ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, static_cast<int>(id))) ? letter : '-';
    return s;
}

// Reads the list box itself, so with LBS_SORT the order is the sorted one, not the order in which
// the names were added.
std::vector<std::string> Texts(CListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString t;
        list.GetText(i, t);
        texts.push_back(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(t)));
    }
    return texts;
}

std::vector<int> Selected(CListBox& list)
{
    std::vector<int> rows;
    // GetSel gives 0 for an unselected row and LB_ERR, which is negative, on failure; only a
    // positive answer counts. It works for single- and multiple-selection lists.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetSel(i) > 0) rows.push_back(i);
    return rows;
}

// One case: the starting lists and selections, the command given, and the state expected after it.
// The initialisers in kRows follow the field order, so a new field has to be fitted into each of
// them.
struct Row {
    const char* why;
    DWORD style; // of both lists
    bool moveButtons;
    // In the order they are handed to the manager, which a sorted list box need not keep.
    std::vector<const char16_t*> available, chosen;
    std::vector<int> selectAvailable, selectChosen;
    UINT focus; // the control that has the focus before the command; 0 none
    UINT command, code;
    // What ProcessCommand should return. It also decides the m_bChanged expected: a selection
    // change moves nothing, yet it is taken and sets the flag.
    BOOL taken;
    std::vector<std::string> availableAfter;
    std::vector<std::string> chosenAfter; // the chosen array, in order
    // Row numbers after the command, when entries may have shifted.
    std::vector<int> availableSelected, chosenSelected;
    const char* buttons;
};

// Single selection is the list box default, hence no style bit.
constexpr DWORD kSingle = 0, kMulti = LBS_EXTENDEDSEL, kSorted = LBS_SORT;
using D = CDualListManager;

// In the first case beta leaves row 1, gamma slides up into that row and becomes current, and beta
// is added after zeta as row 1 of the chosen list. In the first "up" case b and d are selected in
// a, b, c, d: b passes a and d passes c, giving b, a, d, c with rows 0 and 2 selected.
const Row kRows[] = {
    {"single: add moves the current entry, the next one becomes current", kSingle, false,
     {u"alpha", u"beta", u"gamma"}, {u"zeta"}, {1}, {0}, 0, D::IDC_ADD, BN_CLICKED, TRUE,
     {"alpha", "gamma"}, {"zeta", "beta"}, {1}, {1}, "aArR"},
    {"single: adding the last entry selects the new last one", kSingle, false,
     {u"alpha", u"beta"}, {}, {1}, {}, 0, D::IDC_ADD, BN_CLICKED, TRUE,
     {"alpha"}, {"beta"}, {0}, {0}, "aArR"},
    {"multiple: add moves every selected entry and selects them", kMulti, false,
     {u"alpha", u"beta", u"gamma", u"delta"}, {u"zeta"}, {0, 2}, {}, 0, D::IDC_ADD, BN_CLICKED, TRUE,
     {"beta", "delta"}, {"zeta", "alpha", "gamma"}, {0}, {1, 2}, "aArR"},
    {"multiple: add with nothing selected moves nothing and still counts", kMulti, false,
     {u"alpha", u"beta"}, {u"zeta"}, {}, {}, 0, D::IDC_ADD, BN_CLICKED, TRUE,
     {"alpha", "beta"}, {"zeta"}, {}, {}, "-A-R"},
    {"duplicate names: the first entry of the name is selected", kMulti, false,
     {u"dup", u"other"}, {u"dup"}, {0}, {}, 0, D::IDC_ADD, BN_CLICKED, TRUE,
     {"other"}, {"dup", "dup"}, {0}, {0}, "aArR"},
    {"add all keeps the list's order, not the array's", kSingle | kSorted, false,
     {u"gamma", u"alpha", u"beta"}, {}, {}, {}, 0, D::IDC_ADD_ALL, BN_CLICKED, TRUE,
     {}, {"alpha", "beta", "gamma"}, {}, {0}, "--rR"},
    {"remove all empties the chosen list; the focus leaves its button", kMulti, false,
     {u"alpha"}, {u"beta", u"gamma"}, {}, {0}, D::IDC_REMOVE_ALL, D::IDC_REMOVE_ALL, BN_CLICKED, TRUE,
     {"alpha", "beta", "gamma"}, {}, {0}, {}, "aA--"},
    {"removing the last chosen entry turns remove off while it has the focus", kSingle, false,
     {}, {u"beta"}, {}, {0}, D::IDC_REMOVE, D::IDC_REMOVE, BN_CLICKED, TRUE,
     {"beta"}, {}, {0}, {}, "aA--"},
    {"a double click in the available list adds", kSingle, false,
     {u"alpha", u"beta"}, {}, {0}, {}, 0, kAvailable, LBN_DBLCLK, TRUE,
     {"beta"}, {"alpha"}, {0}, {0}, "aArR"},
    {"a double click in the chosen list removes", kSingle, false,
     {}, {u"alpha", u"beta"}, {}, {1}, 0, kChosen, LBN_DBLCLK, TRUE,
     {"beta"}, {"alpha"}, {0}, {0}, "aArR"},
    {"a selection change moves nothing but counts", kMulti, false,
     {u"alpha"}, {u"beta"}, {}, {0}, 0, kAvailable, LBN_SELCHANGE, TRUE,
     {"alpha"}, {"beta"}, {}, {0}, "-ArR"},
    {"another notice of a list is not the manager's", kMulti, false,
     {u"alpha"}, {u"beta"}, {0}, {0}, 0, kAvailable, LBN_SETFOCUS, FALSE,
     {"alpha"}, {"beta"}, {0}, {0}, "aArR"},
    {"another command is not the manager's", kMulti, false,
     {u"alpha"}, {u"beta"}, {0}, {0}, 0, IDOK, BN_CLICKED, FALSE,
     {"alpha"}, {"beta"}, {0}, {0}, "aArR"},
    {"up moves each selected entry past the unselected one above it", kMulti, true,
     {}, {u"a", u"b", u"c", u"d"}, {}, {1, 3}, 0, kUp, BN_CLICKED, TRUE,
     {}, {"b", "a", "d", "c"}, {}, {0, 2}, "--rRud"},
    {"up leaves a block at the top where it is", kMulti, true,
     {}, {u"a", u"b", u"c"}, {}, {0, 1}, 0, kUp, BN_CLICKED, TRUE,
     {}, {"a", "b", "c"}, {}, {0, 1}, "--rR-d"},
    {"down moves a selected entry below the next unselected one", kMulti, true,
     {}, {u"a", u"b", u"c", u"d"}, {}, {0, 2}, 0, kDown, BN_CLICKED, TRUE,
     {}, {"b", "a", "d", "c"}, {}, {1, 3}, "--rRud"},
    {"down leaves a block at the bottom where it is", kMulti, true,
     {}, {u"a", u"b", u"c"}, {}, {1, 2}, 0, kDown, BN_CLICKED, TRUE,
     {}, {"a", "b", "c"}, {}, {1, 2}, "--rRu-"},
};

class DualListTest : public ::testing::Test {
protected:
    void TearDown() override { dt::PumpUntilIdle(); }
    // The application object has to exist before a test creates its dialog.
    CWinApp app_{u"DualListTest"};
};

TEST_F(DualListTest, CommandsMoveEntriesAndSetTheButtons)
{
    // Each case gets a new dialog and manager, so nothing carries over from the one before.
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.why);
        const DLGTEMPLATE t = Template(r.style);
        CDialog dialog;
        ASSERT_TRUE(dialog.CreateIndirect(&t, nullptr));
        dialog.ShowWindow(SW_SHOW);
        CListBox available, chosen;
        // The wrappers only borrow the dialog's list boxes. They are detached at the end of the
        // case, since a CListBox destroyed while attached would destroy the window too.
        available.Attach(::GetDlgItem(dialog.m_hWnd, kAvailable));
        chosen.Attach(::GetDlgItem(dialog.m_hWnd, kChosen));

        // Each entry's id is the address of its own slot.
        std::vector<VARIANT> slots(r.available.size() + r.chosen.size());
        CDualListManager manager;
        size_t k = 0;
        // k runs on through both loops: with three available names and one chosen, they take slots
        // 0 to 2 and the last takes slot 3. The vector has its full size from the start and never
        // grows, so the addresses used as ids stay good.
        for (const char16_t* name : r.available) manager.AddAvailableItem(name, reinterpret_cast<DWORD_PTR>(&slots[k++]));
        for (const char16_t* name : r.chosen) manager.AddChosenItem(name, reinterpret_cast<DWORD_PTR>(&slots[k++]));
        // The chosen list comes before the available one. Both have the same type, so the compiler
        // would not notice a swap.
        manager.Init(&dialog, &chosen, &available);
        if (r.moveButtons) manager.SetMoveButtons(kUp, kDown);
        // The two kinds of list need different calls: SetCurSel works only with single selection,
        // SetSel only with multiple.
        const bool single = r.style == kSingle || r.style == (kSingle | kSorted);
        // Init selects entries by itself, so both lists are cleared before the case sets its own
        // selection. An index of -1 means no entry to SetCurSel and every entry to SetSel.
        for (CListBox* list : {&available, &chosen}) {
            if (single) list->SetCurSel(-1);
            else list->SetSel(-1, FALSE);
        }
        for (int i : r.selectAvailable) single ? available.SetCurSel(i) : available.SetSel(i, TRUE);
        for (int i : r.selectChosen) single ? chosen.SetCurSel(i) : chosen.SetSel(i, TRUE);
        // The buttons as the dialog would have them after the selection.
        manager.ProcessCommand(kChosen, LBN_SELCHANGE);
        // The selection change just processed set the flag. Without this reset, the cases whose
        // command is not taken would find 1 instead of 0.
        manager.m_bChanged = 0;
        // Comes after the buttons are updated, because a disabled window can't take the focus.
        if (r.focus) ::SetFocus(::GetDlgItem(dialog.m_hWnd, static_cast<int>(r.focus)));

        EXPECT_EQ(manager.ProcessCommand(r.command, r.code), r.taken);
        EXPECT_EQ(manager.m_bChanged, r.taken ? 1 : 0);
        EXPECT_EQ(Texts(available), r.availableAfter);
        std::vector<std::string> chosenNames;
        // The array holds ids only; looking each one up checks the order of the entries and the
        // stored names together.
        for (DWORD_PTR id : manager.m_chosen) {
            CString name;
            EXPECT_TRUE(manager.LookupItemName(id, name));
            chosenNames.push_back(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(name)));
        }
        EXPECT_EQ(chosenNames, r.chosenAfter);
        EXPECT_EQ(Selected(available), r.availableSelected);
        EXPECT_EQ(Selected(chosen), r.chosenSelected);
        EXPECT_EQ(Buttons(dialog, r.moveButtons), r.buttons);
        // Every entry carries its id, whole, as item data.
        for (int i = 0; i < chosen.GetCount(); ++i) {
            // An id must point into the slots. An address cut to 32 bits on its way through the
            // item data would normally fall outside that range.
            const DWORD_PTR id = chosen.GetItemData(i);
            EXPECT_GE(id, reinterpret_cast<DWORD_PTR>(slots.data()));
            EXPECT_LT(id, reinterpret_cast<DWORD_PTR>(slots.data() + slots.size()));
        }
        if (r.focus) {
            const HWND focus = ::GetFocus();
            // Windows leaves the focus on a window that gets disabled, so the manager has to move
            // it: to a control of this dialog that is still on.
            EXPECT_TRUE(focus && ::IsWindowEnabled(focus) && ::IsChild(dialog.m_hWnd, focus))
                << "the focus moved on from the button that turned off";
        }
        available.Detach();
        chosen.Detach();
        dialog.DestroyWindow();
    }
}

TEST_F(DualListTest, NamesAreKeptPerIdAndInitSelectsTheFirstOfEachList)
{
    // Names can be set and looked up before the manager has any dialog.
    CDualListManager manager;
    CString name;
    EXPECT_FALSE(manager.LookupItemName(7, name));
    manager.SetItemName(7, u"seven");
    // A second name for the same id replaces the first.
    manager.SetItemName(7, u"Seven");
    ASSERT_TRUE(manager.LookupItemName(7, name));
    EXPECT_EQ(std::u16string(name.GetString()), u"Seven");

    const DLGTEMPLATE t = Template(kSingle);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&t, nullptr));
    CListBox available, chosen;
    available.Attach(::GetDlgItem(dialog.m_hWnd, kAvailable));
    chosen.Attach(::GetDlgItem(dialog.m_hWnd, kChosen));
    // Ids need not be addresses; small numbers serve as well. Id 7 has a name but was added to
    // neither list.
    manager.AddAvailableItem(u"one", 1);
    manager.AddAvailableItem(u"two", 2);
    manager.Init(&dialog, &chosen, &available);
    EXPECT_EQ(available.GetCurSel(), 0);
    // The chosen list is empty, so there is no first entry to select.
    EXPECT_EQ(chosen.GetCurSel(), LB_ERR);
    // Add is on because Init selected an entry; both removals are off because nothing is chosen.
    EXPECT_EQ(Buttons(dialog, false), "aA--");
    // Filling the lists and selecting in Init do not count as a change.
    EXPECT_EQ(manager.m_bChanged, 0);
    available.Detach();
    chosen.Detach();
    dialog.DestroyWindow();
}

} // namespace
