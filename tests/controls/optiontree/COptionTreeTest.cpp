// The option tree on a sample dialog, driven as a user drives it: layout of
// the panes and the divider, the keys and clicks of the item list, the
// notifications the owner gets, and when the editing windows commit.
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "controls/optiontree/COptionTreeItemComboBox.h"
#include "controls/optiontree/COptionTreeItemDate.h"
#include "controls/optiontree/COptionTreeItemIPAddress.h"
#include "controls/optiontree/COptionTreeList.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using otsample::Sample;
using Log = std::vector<std::string>;

class OptionTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        ASSERT_TRUE(s.Build());
        dt::PumpUntilIdle();
        s.owner->Take();
    }
    Log Take() { return s.owner->Take(); }
    void Click(POINT p)
    {
        dt::Click(s.List(), p);
        dt::PumpUntilIdle();
    }
    void Key(UINT vk, bool shift = false)
    {
        dt::Press(vk, shift);
        dt::PumpUntilIdle();
    }
    static std::string Snapshot(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    CRect ClientOf(CWnd& w)
    {
        CRect r;
        w.GetClientRect(&r);
        return r;
    }
    CRect PlaceOf(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        s.tree->ScreenToClient(&r);
        return r;
    }

    Sample s;
};

TEST_F(OptionTreeTest, ThePaneTakesItsShareOfTheHeightAndTheColumnStaysInsideTheWidth)
{
    struct Case {
        int height;
        int pane;
        int list;
    } cases[] = {{120, 117, 3}, {300, 125, 175}, {141, 118, 23}};
    for (const Case& c : cases) {
        s.tree->MoveWindow(10, 10, 200, c.height);
        dt::PumpUntilIdle();
        EXPECT_EQ(PlaceOf(*s.tree->GetInfoWindow()), CRect(0, c.height - c.pane, 200, c.height)) << c.height;
        EXPECT_EQ(PlaceOf(*s.tree->GetListWindow()), CRect(0, 0, 200, c.list)) << c.height;
    }
    s.tree->ShowInfoWindow(FALSE);
    EXPECT_EQ(PlaceOf(*s.tree->GetListWindow()).Height(), 141);
    EXPECT_FALSE(s.tree->GetInfoWindow()->IsWindowVisible());

    struct Column {
        int set;
        int stored;
    } columns[] = {{5, 16}, {16, 16}, {183, 183}, {184, 184}, {190, 184}, {-40, 16}};
    for (const Column& c : columns) {
        s.tree->SetColumn(c.set);
        EXPECT_EQ(s.tree->GetColumn(), c.stored) << c.set;
    }
    // A narrowed control pulls the divider in at its next layout.
    s.tree->SetColumn(150);
    s.tree->MoveWindow(10, 10, 120, 141);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetColumn(), 104);
}

TEST_F(OptionTreeTest, TheDividerIsDraggedWithinItsBoundsAndFitsTheWidestLabel)
{
    s.tree->MoveWindow(10, 10, 300, 320);
    dt::PumpUntilIdle();
    const int column = s.tree->GetColumn();
    const POINT onDivider{column, s.LabelPoint(s.name).y};
    EXPECT_EQ(s.tree->HitTest(onDivider), OTREEHT_ONCOLUMN);
    // Top-level rows have no divider to grab.
    EXPECT_EQ(s.tree->HitTest(POINT{column, s.LabelPoint(s.general).y}), OTREEHT_ONLABEL);

    struct Drop {
        int x;
        int column;
    } drops[] = {{30, 41}, {120, 120}, {40, 41}, {275, 275}, {41, 41}, {1000, 275}, {276, 275}};
    for (const Drop& d : drops) {
        const POINT from{s.tree->GetColumn(), onDivider.y};
        dt::MouseDown(s.List(), from);
        dt::PumpUntilIdle();
        EXPECT_TRUE(s.tree->GetListWindow()->IsDragging());
        // Released on another row: the next press is no double click.
        dt::MouseMove(s.List(), POINT{d.x, from.y + 60});
        dt::MouseUp(s.List(), POINT{d.x, from.y + 60});
        dt::PumpUntilIdle();
        EXPECT_FALSE(s.tree->GetListWindow()->IsDragging());
        EXPECT_EQ(s.tree->GetColumn(), d.column) << d.x;
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    EXPECT_EQ(Take(), Log(7, "COLUMNDRAG null"));

    // The owner may refuse a drag: nothing moves. (Each press is on another
    // row than the one before, so none is taken for a double click.)
    s.owner->refuse[OTREEN_COLUMNDRAG] = 1;
    dt::MouseDown(s.List(), POINT{s.tree->GetColumn(), s.LabelPoint(s.password).y});
    dt::MouseUp(s.List(), POINT{100, onDivider.y + 60});
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetColumn(), 275);
    s.owner->refuse.clear();

    // A double click on the divider fits the widest label of an expanded
    // category's rows ("Password"), as last painted.
    dt::DoubleClick(s.List(), POINT{s.tree->GetColumn(), s.LabelPoint(s.backups).y});
    dt::PumpUntilIdle();
    const int widest = s.password->GetLabelRect().right;
    EXPECT_GT(widest, s.name->GetLabelRect().right);
    EXPECT_EQ(s.tree->GetColumn(), widest + 5);
}

TEST_F(OptionTreeTest, KeysAndClicksMoveTheFocusAndTellTheOwner)
{
    Click(s.LabelPoint(s.general));
    EXPECT_EQ(s.tree->GetFocusedItem(), s.general);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(s.tree->GetFocusedItem(), s.password);
    Key(VK_UP);
    Key(VK_END);
    EXPECT_EQ(s.tree->GetFocusedItem(), s.advanced);
    Key(VK_RIGHT); // expands Advanced
    EXPECT_TRUE(s.advanced->IsExpanded());
    Key(VK_RIGHT); // already expanded: moves down to Notes
    EXPECT_EQ(s.tree->GetFocusedItem(), s.notes);
    Key(VK_HOME);
    EXPECT_EQ(s.tree->GetFocusedItem(), s.general);
    Key(VK_UP); // the first row stays focused, selected again
    EXPECT_EQ(s.tree->GetFocusedItem(), s.general);
    EXPECT_TRUE(s.general->IsSelected());
    // The first deselection commits the check and radio rows that were
    // never activated.
    EXPECT_EQ(Take(), (Log{"CHANGED Wrap long lines", "CHANGED Backups", "CHANGED Tabs", "CHANGED Spaces",
                           "SELCHANGED General", "SELCHANGED Name", "SELCHANGED Password", "SELCHANGED Name",
                           "SELCHANGED Advanced", "EXPANDING Advanced", "EXPANDING Advanced", "SELCHANGED Notes",
                           "SELCHANGED General"}));
}

TEST_F(OptionTreeTest, TabAndEnterActivateTheFocusedRowAndTheOwnerMayRefuseExpansion)
{
    Click(s.LabelPoint(s.name));
    EXPECT_TRUE(s.name->IsActivated());
    EXPECT_TRUE(s.name->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), s.name->m_hWnd);
    Take();
    // Enter in the edit commits it and hands the keys back to the list.
    Key(VK_RETURN);
    EXPECT_EQ(Take(), Log{"CHANGED Name"});
    EXPECT_FALSE(s.name->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), s.List());
    // Tab moves on and opens the next row's editor; Shift+Tab comes back.
    Key(VK_TAB);
    EXPECT_EQ(s.tree->GetFocusedItem(), s.password);
    EXPECT_TRUE(s.password->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), s.password->m_hWnd);
    Key(VK_RETURN);
    Key(VK_TAB, true);
    EXPECT_EQ(s.tree->GetFocusedItem(), s.name);
    EXPECT_TRUE(s.name->IsActivated());
    Take();

    // With expansion refused, clicks on the box change nothing and Left and
    // Right move the focus instead.
    s.owner->refuse[OTREEN_ITEMEXPANDING] = 1;
    Click(s.LabelPoint(s.general));
    Take();
    const POINT box{8, s.LabelPoint(s.general).y};
    EXPECT_EQ(s.tree->HitTest(box), OTREEHT_ONEXPAND);
    Click(box);
    EXPECT_TRUE(s.general->IsExpanded());
    Key(VK_LEFT);
    EXPECT_TRUE(s.general->IsExpanded());
    EXPECT_EQ(s.tree->GetFocusedItem(), s.general); // the first row: nowhere to go up
    Key(VK_RIGHT);
    EXPECT_TRUE(s.general->IsExpanded());
    EXPECT_EQ(s.tree->GetFocusedItem(), s.name);
    EXPECT_EQ(Take(), (Log{"EXPANDING General", "EXPANDING General", "EXPANDING General", "SELCHANGED Name"}));

    // Allowed again: Left on General collapses it; collapsing the parent of
    // the focused row drops the focus.
    s.owner->refuse.clear();
    Key(VK_UP);
    Key(VK_LEFT);
    EXPECT_FALSE(s.general->IsExpanded());
    Click(box);
    EXPECT_TRUE(s.general->IsExpanded());
    Click(s.LabelPoint(s.backups));
    Take();
    Click(box);
    EXPECT_FALSE(s.general->IsExpanded());
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
    EXPECT_EQ(Take(), (Log{"CHANGED Backups", "EXPANDING General", "SELCHANGED null"}));
}

TEST_F(OptionTreeTest, AClickOnARowSelectsItAndAsksBeforeActivatingIt)
{
    Click(s.LabelPoint(s.name));
    EXPECT_EQ(Take(), (Log{"CHANGED Wrap long lines", "CHANGED Backups", "CHANGED Tabs", "CHANGED Spaces",
                           "SELCHANGED Name", "CLICK Name"}));
    // A refused click selects without activating.
    s.owner->refuse[OTREEN_ITEMCLICK] = 1;
    Click(s.LabelPoint(s.password));
    EXPECT_EQ(s.tree->GetFocusedItem(), s.password);
    EXPECT_FALSE(s.password->IsActivated());
    EXPECT_FALSE(s.password->IsWindowVisible());
    // Read-only rows are never activated; categories are not asked about.
    s.owner->refuse.clear();
    s.name->SetItemReadOnly(TRUE);
    Click(s.LabelPoint(s.name));
    EXPECT_FALSE(s.name->IsActivated());
    Click(s.LabelPoint(s.indent));
    Log log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CLICK Indent"), 0);
    // Below the last row nothing is focused.
    Click(POINT{100, ClientOf(*s.tree->GetListWindow()).bottom - 3});
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
    EXPECT_EQ(Take().back(), "SELCHANGED null");
    // While input is disabled the rows take no clicks.
    s.tree->DisableInput(TRUE);
    EXPECT_FALSE(s.owner->IsWindowEnabled());
    s.tree->DisableInput(FALSE);
    EXPECT_TRUE(s.owner->IsWindowEnabled());
}

// When each windowed kind commits: one row per way the editing ends.
TEST_F(OptionTreeTest, EditingWindowsCommitOncePerActivationWhenTheFocusStaysInTheTree)
{
    struct Case {
        const char* kind;
        COptionTreeItem* item;
        CWnd* window;
    };
    // Room for every row with the three more below.
    s.owner->MoveWindow(40, 40, 360, 640);
    s.tree->MoveWindow(10, 10, 320, 520);
    s.button.MoveWindow(10, 540, 80, 24);
    auto* combo = new COptionTreeItemComboBox;
    combo->SetLabelText(u"Line ends");
    s.tree->InsertItem(s.general, combo);
    ASSERT_TRUE(combo->CreateComboItem());
    for (const char16_t* entry : {u"CR LF", u"LF", u"CR"}) combo->AddString(entry);
    combo->SetCurSel(1);
    const otsample::DateAndIpRows rows = otsample::AddDateAndIpRows(s);
    ASSERT_TRUE(rows.date && rows.ip);
    auto* date = rows.date;
    auto* ip = rows.ip;
    ip->SetAddress(192, 168, 1, 20);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    const Case kinds[] = {{"edit", s.name, s.name},
                          {"check", s.backups, s.backups},
                          {"radio", s.spaces, s.spaces},
                          {"combo", combo, combo},
                          {"date", date, date},
                          {"ip", ip, ip}};
    for (const Case& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Focus to another row of the tree: exactly one commit.
        Click(s.LabelPoint(k.item));
        ASSERT_TRUE(k.window->IsWindowVisible());
        if (k.window == combo) {
            // Open, the list hangs below the row (the window itself is the
            // selection field; the height given beyond it is the list's).
            CRect place;
            combo->GetDroppedControlRect(&place);
            EXPECT_EQ(place.Height(), combo->GetValueRect().bottom - combo->GetValueRect().top + 100);
        }
        Take();
        Click(s.LabelPoint(s.indent));
        Log log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "CHANGED " + otsample::NameOf(k.item)), 1);
        EXPECT_FALSE(k.window->IsWindowVisible());

        // Focus to a button outside the tree: no commit, the window stays.
        Click(s.LabelPoint(k.item));
        Take();
        s.button.SetFocus();
        dt::PumpUntilIdle();
        EXPECT_EQ(Take(), Log{});
        EXPECT_TRUE(k.window->IsWindowVisible());
        EXPECT_TRUE(k.item->IsActivated());
        // Coming back to another row ends the edit, committed once, and the
        // value is drawn by the row again.
        Click(s.LabelPoint(s.general));
        log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "CHANGED " + otsample::NameOf(k.item)), 1);
        EXPECT_FALSE(k.window->IsWindowVisible());
        EXPECT_FALSE(k.item->IsActivated());
        // A second FinishEdit of the same activation notifies nothing.
        k.item->FinishEdit();
        EXPECT_EQ(Take(), Log{});
    }

    // Enter commits an edit unless it wants returns.
    Click(s.LabelPoint(s.name));
    Take();
    Key(VK_RETURN);
    EXPECT_EQ(Take(), Log{"CHANGED Name"});
    Click(s.LabelPoint(s.name));
    s.name->ModifyStyle(0, ES_WANTRETURN);
    Take();
    Key(VK_RETURN);
    EXPECT_EQ(Take(), Log{});
    EXPECT_TRUE(s.name->IsWindowVisible());
    s.name->ModifyStyle(ES_WANTRETURN, 0);

    // Check and radio rows commit on selection changes, once per activation.
    Click(s.LabelPoint(s.backups));
    Take();
    s.tree->DeselectAllItems();
    s.tree->DeselectAllItems();
    EXPECT_EQ(Take(), Log{"CHANGED Backups"});
    EXPECT_FALSE(s.backups->IsWindowVisible());
}

TEST_F(OptionTreeTest, TheDatesCalendarAndMovesBetweenIPFieldsAreNoCommit)
{
    s.owner->MoveWindow(40, 40, 360, 560);
    s.tree->MoveWindow(10, 10, 320, 440);
    s.button.MoveWindow(10, 460, 80, 24);
    const otsample::DateAndIpRows rows = otsample::AddDateAndIpRows(s);
    ASSERT_TRUE(rows.date && rows.ip);
    auto* date = rows.date;
    auto* ip = rows.ip;
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    auto changes = [](const Log& log, const std::string& name) {
        return std::count(log.begin(), log.end(), "CHANGED " + name);
    };

    // The date: a click on the picker's button drops its calendar, a click
    // on a day picks it; the edit goes on until another row takes the focus.
    Click(s.LabelPoint(date));
    ASSERT_TRUE(date->IsWindowVisible());
    Take();
    CRect picker = ClientOf(*date);
    dt::Click(date->m_hWnd, POINT{picker.right - 2 - ::GetSystemMetrics(SM_CXVSCROLL) / 2, picker.Height() / 2});
    dt::PumpUntilIdle();
    CWnd* calendar = date->GetMonthCalCtrl();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->IsWindowVisible());
    // March 2027 starts on a Monday: the 20th is the Saturday of the third week.
    const CRect days = ClientOf(*calendar);
    const int cellW = days.Width() / 7, cellH = days.Height() / 8;
    dt::Click(calendar->m_hWnd, POINT{6 * cellW + cellW / 2, 4 * cellH + cellH / 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(date->GetMonthCalCtrl(), nullptr);
    CString text;
    date->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"2027-03-20");
    EXPECT_EQ(Take(), Log{}) << "the calendar's pick is part of the edit";
    EXPECT_TRUE(date->IsActivated());
    EXPECT_TRUE(date->HasEditFocus());
    // Dropped again and closed with Esc: still no commit, the date stays.
    Key(VK_F4);
    ASSERT_NE(date->GetMonthCalCtrl(), nullptr);
    Key(VK_RIGHT);
    Key(VK_ESCAPE);
    EXPECT_EQ(date->GetMonthCalCtrl(), nullptr);
    date->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"2027-03-20");
    EXPECT_TRUE(date->IsWindowVisible()) << "Esc closed the calendar, not the edit";
    Click(s.LabelPoint(s.name));
    EXPECT_EQ(changes(Take(), "Expires"), 1);

    // The IP address: the fields stand w = (W - 25) / 4 wide at 5, w + 10,
    // 2w + 15 and 3w + 20, the first byte leftmost.
    Click(s.LabelPoint(ip));
    ASSERT_TRUE(ip->IsWindowVisible());
    const RECT value = ip->GetValueRect();
    const int w = (value.right - value.left - 25) / 4;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(ip->GetField(i), nullptr);
        CRect place;
        ip->GetField(i)->GetWindowRect(&place);
        ip->ScreenToClient(&place);
        EXPECT_EQ(place.left, 5 + i * (w + 5));
        EXPECT_EQ(place.Width(), w);
    }
    EXPECT_EQ(::GetFocus(), ip->GetField(0)->m_hWnd);
    Take();
    // Typed: full fields move on by themselves, '.' moves on; none of it
    // commits.
    dt::Type(u"1921681.5");
    dt::PumpUntilIdle();
    EXPECT_EQ(::GetFocus(), ip->GetField(3)->m_hWnd);
    EXPECT_EQ(ip->GetAddressText(), CString(u"192.168.1.5"));
    EXPECT_EQ(changes(Take(), "Server"), 0);
    EXPECT_TRUE(ip->HasEditFocus());
    // Backspace at a field's start goes back a field: still the same edit.
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(::GetFocus(), ip->GetField(2)->m_hWnd);
    EXPECT_EQ(changes(Take(), "Server"), 0);
    // A button outside the tree keeps the edit open; another row ends it once.
    s.button.SetFocus();
    dt::PumpUntilIdle();
    EXPECT_EQ(Take(), Log{});
    Click(s.LabelPoint(s.name));
    EXPECT_EQ(changes(Take(), "Server"), 1);
    EXPECT_FALSE(ip->IsWindowVisible());
    EXPECT_EQ(ip->GetAddressText(), CString(u"192.168.1.0")) << "the emptied last field reads as 0";
}

TEST_F(OptionTreeTest, ARadioClickChecksItAndClearsTheOthersOfItsGroup)
{
    EXPECT_TRUE(s.tabs->GetCheck());
    EXPECT_FALSE(s.spaces->GetCheck());
    Click(s.LabelPoint(s.spaces)); // shows the button under the pointer
    Click(s.BoxPoint(s.spaces));
    EXPECT_TRUE(s.spaces->GetCheck());
    EXPECT_FALSE(s.tabs->GetCheck());
    // A checked button stays checked when clicked again.
    dt::Click(s.spaces->m_hWnd, POINT{8, 11});
    dt::PumpUntilIdle();
    EXPECT_TRUE(s.spaces->GetCheck());
    // Check boxes toggle, each on its own.
    Click(s.LabelPoint(s.backups));
    dt::Click(s.backups->m_hWnd, POINT{8, 11});
    dt::PumpUntilIdle();
    EXPECT_FALSE(s.backups->GetCheck());
    EXPECT_FALSE(s.wrap->GetCheck());
    EXPECT_TRUE(s.spaces->GetCheck());
    // The description pane names a row without a label by its state text.
    Click(s.LabelPoint(s.wrap));
    EXPECT_EQ(otsample::NameOf(s.tree->GetFocusedItem()), "Wrap long lines");
}

TEST_F(OptionTreeTest, DeletingTellsTheOwnerParentsFirstAndNumbersStartAgain)
{
    s.tree->SetFocusedItem(s.notes);
    s.tree->DeleteItem(s.advanced);
    EXPECT_EQ(Take(), (Log{"DELETING Advanced", "DELETING Notes"}));
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
    EXPECT_EQ(s.indent->GetNextSibling(), nullptr);

    s.tree->DeleteAllItems();
    EXPECT_EQ(Take(), (Log{"DELETING null", "DELETING General", "DELETING Name", "DELETING Password",
                           "DELETING Wrap long lines", "DELETING Backups", "DELETING Indent", "DELETING Tabs",
                           "DELETING Spaces"}));
    EXPECT_EQ(s.tree->GetRootItem()->GetFirstChild(), nullptr);
    EXPECT_EQ(s.tree->GetRootItem()->GetLabel(), CString(u"Sample options"));
    auto* again = s.tree->InsertItem(nullptr, new COptionTreeItem);
    EXPECT_EQ(again->GetItemId(), 2u);
    EXPECT_EQ(s.tree->FindItem(2), again);
    EXPECT_EQ(s.tree->FindItem(3), nullptr);
}

TEST_F(OptionTreeTest, NullAndUnownedItemsAreRefusedWithoutHarm)
{
    EXPECT_EQ(s.tree->InsertItem(nullptr, nullptr), nullptr);
    s.tree->EnsureVisible(nullptr);
    EXPECT_FALSE(s.tree->IsItemVisible(nullptr));
    EXPECT_FALSE(s.tree->EnumItems(nullptr, COptionTree::CallItemHookCallback, 0));

    // Configured before insertion: no window, no drawing, no commit.
    COptionTreeItemEdit loose;
    EXPECT_FALSE(loose.CreateEditItem());
    loose.SetOption(OTREEED_NUMERIC, TRUE);
    loose.SetEditText(u"5");
    int read = 7;
    EXPECT_FALSE(loose.ReadInt(read));
    EXPECT_EQ(read, 0);
    CString text;
    EXPECT_FALSE(loose.GetEditText(text));
    EXPECT_EQ(loose.DrawItem(nullptr, nullptr, 0, 0), 0);
    loose.Expand(TRUE);
    EXPECT_FALSE(loose.IsExpanded());
    loose.StartEdit();
    loose.FinishEdit();
    COptionTreeItemRadio looseRadio;
    EXPECT_FALSE(looseRadio.CreateRadioItem(TRUE));
    EXPECT_EQ(Take(), Log{});
    // A second create of an inserted item is refused too.
    EXPECT_FALSE(s.name->CreateEditItem());
    EXPECT_FALSE(s.backups->CreateCheckBoxItem(FALSE));
}

TEST_F(OptionTreeTest, NumbersAreReadOnlyWhenTheWholeTextIsOne)
{
    s.name->SetOption(OTREEED_NUMERIC, TRUE);
    struct Case {
        const char16_t* text;
        BOOL ok;
        int asInt;
        double asDouble;
    } cases[] = {
        {u"12.5", TRUE, 12, 12.5},   {u"-3", TRUE, -3, -3},       {u"  42 ", TRUE, 42, 42},
        {u"$7", FALSE, 0, 0},        {u"7$", FALSE, 0, 0},        {u"", FALSE, 0, 0},
        {u"abc", FALSE, 0, 0},       {u"1e3", TRUE, 1000, 1000},  {u"-0.75", TRUE, 0, -0.75},
        {u"1 2", FALSE, 0, 0},       {u"--1", FALSE, 0, 0},       {u".5", TRUE, 0, 0.5},
        {u"99999999999", TRUE, 0, 99999999999.0},
    };
    for (const Case& c : cases) {
        s.name->SetEditText(c.text);
        int i = 99;
        double d = 99;
        const bool intFits = c.asDouble >= -2147483648.0 && c.asDouble <= 2147483647.0;
        EXPECT_EQ(s.name->ReadInt(i), c.ok && intFits) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(i, c.asInt) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(s.name->ReadDouble(d), c.ok) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(d, c.asDouble) << vesk::Utf16ToUtf8(c.text);
    }
    DWORD dw = 5;
    s.name->SetEditText(u"-3");
    EXPECT_FALSE(s.name->ReadDword(dw));
    EXPECT_EQ(dw, 0u);
    // Without the numeric option nothing is read.
    s.name->SetOption(OTREEED_NUMERIC, FALSE);
    s.name->SetEditText(u"5");
    int i = 9;
    EXPECT_FALSE(s.name->ReadInt(i));
    EXPECT_EQ(i, 0);

    struct Write {
        double value;
        const char* shown;
    } writes[] = {{3.75, "3.75"}, {9, "9"}, {8.6, "8.6"}, {-3, "-3"}, {0.1, "0.1"}, {-0.0, "0"}, {1e21, "1e+21"}};
    s.name->SetOption(OTREEED_NUMERIC, TRUE);
    for (const Write& w : writes) {
        s.name->WriteDouble(w.value);
        CString shown;
        s.name->GetEditText(shown);
        EXPECT_EQ(vesk::Utf16ToUtf8(shown.View()), w.shown);
        double back = 0;
        EXPECT_TRUE(s.name->ReadDouble(back));
        EXPECT_EQ(back, w.value);
    }
    s.name->WriteInt(-3);
    CString shown;
    s.name->GetEditText(shown);
    EXPECT_EQ(shown, CString(u"-3"));
}

TEST_F(OptionTreeTest, OptionsChangeTheRowAndTheEditWindow)
{
    EXPECT_EQ(s.notes->GetHeight(), 75);
    EXPECT_TRUE(s.notes->IsLabelAtTop());
    EXPECT_TRUE(s.notes->GetStyle() & ES_MULTILINE);
    s.notes->SetOption(OTREEED_MULTILINE, FALSE);
    EXPECT_EQ(s.notes->GetHeight(), 21);
    EXPECT_FALSE(s.notes->IsLabelAtTop());
    EXPECT_FALSE(s.notes->GetStyle() & ES_MULTILINE);
    s.notes->SetOption(OTREEED_MULTILINE, 2); // only exactly 1 sets
    EXPECT_EQ(s.notes->GetHeight(), 21);
    EXPECT_TRUE(s.password->GetStyle() & ES_PASSWORD);
    EXPECT_TRUE(s.password->GetOption(OTREEED_PASSWORD | OTREEED_NUMERIC));
    EXPECT_FALSE(s.password->GetOption(OTREEED_NUMERIC));
}

TEST_F(OptionTreeTest, LongLabelsAreShortenedToTheirSpace)
{
    CClientDC dc(s.tree->GetListWindow());
    dc.SelectObject(COptionTree::GetNormalFont());
    const CString longLabel(u'W', 10000);
    struct Case {
        CString text;
        int width;
    } cases[] = {{longLabel, 120}, {longLabel, 1}, {CString(u"Short"), 200}, {CString(u""), 0},
                 {CString(u"Mmmmmmmmmmmmmmmmmmmm"), 60}};
    for (const Case& c : cases) {
        const CString fitted = COptionTreeList::FitTextToWidth(&dc, c.text, c.width);
        if (c.text.IsEmpty() || dc.GetTextExtent(c.text).cx + 1 <= c.width) {
            EXPECT_EQ(fitted, c.text);
            continue;
        }
        ASSERT_GE(fitted.GetLength(), 4);
        EXPECT_EQ(fitted.Right(3), CString(u"..."));
        EXPECT_EQ(fitted.Left(fitted.GetLength() - 3), c.text.Left(fitted.GetLength() - 3));
        if (fitted.GetLength() > 4) {
            EXPECT_LE(dc.GetTextExtent(fitted).cx + 1, c.width);
        }
    }
    // A row with such a label paints without trouble.
    s.name->SetLabelText(longLabel);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    EXPECT_LE(s.name->GetLabelRect().right, s.tree->GetColumn());
}

TEST_F(OptionTreeTest, ScrollingByBarWheelAndFocusKeepsTheFocusedRowInView)
{
    s.tree->MoveWindow(10, 10, 320, 200); // the list is 200 - 120 = 80 high
    dt::PumpUntilIdle();
    const int listHeight = ClientOf(*s.tree->GetListWindow()).Height();
    ASSERT_EQ(listHeight, 80);
    s.tree->GetListWindow()->SetFocus(); // the wheel turns for the focus window
    dt::Wheel(s.List(), POINT{100, 20}, -120);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollOffset(), 21);
    dt::Wheel(s.List(), POINT{100, 20}, 360); // one line whatever the turn
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollOffset(), 0);
    s.tree->GetListWindow()->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(s.tree->GetScrollOffset(), 81);
    s.tree->GetListWindow()->SendMessage(WM_VSCROLL, SB_PAGEUP);
    s.tree->GetListWindow()->SendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(s.tree->GetScrollOffset(), 0);
    // Focusing the last row scrolls it into view.
    s.tree->SetFocusedItem(s.advanced);
    dt::PumpUntilIdle();
    const int y = s.advanced->GetLocation().y - s.tree->GetScrollOffset();
    EXPECT_GE(y, 0);
    EXPECT_LE(y + s.advanced->GetHeight() - 1, listHeight); // the grid line may be cut
    // Focusing a hidden row expands its parent.
    s.tree->SetFocusedItem(s.notes);
    dt::PumpUntilIdle();
    EXPECT_TRUE(s.advanced->IsExpanded());
    EXPECT_TRUE(s.tree->IsItemVisible(s.notes));
    // With everything collapsed the content fits: the wheel does nothing.
    s.tree->SetFocusedItem(nullptr);
    for (auto* c : {s.general, s.indent, s.advanced}) c->Expand(FALSE);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollOffset(), 0);
    dt::Wheel(s.List(), POINT{100, 20}, -120);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollOffset(), 0);
}

TEST_F(OptionTreeTest, EveryRowAndEditingWindowIsDrawnWhereItBelongs)
{
    dt::PumpUntilIdle();
    const HWND list = s.List();
    // Expand boxes stand at x 4 whatever the level; rows without a label put
    // their box right after the indent.
    EXPECT_EQ(s.general->GetExpandBoxRect().left, 4);
    EXPECT_EQ(s.wrap->GetValueRect().left, 16 + 16);
    EXPECT_EQ(s.backups->GetValueRect().left, s.tree->GetColumn() + 5);
    EXPECT_EQ(dt::PixelAt(list, 8, 3), ::GetSysColor(COLOR_WINDOW));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("option_tree_rows.png")));

    Click(s.LabelPoint(s.name));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("option_tree_edit_open.png")));
    Click(s.LabelPoint(s.backups));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("option_tree_check_open.png")));
    s.tree->SetFocusedItem(s.notes);
    Click(s.LabelPoint(s.notes));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("option_tree_multiline_open.png")));

    // Disabled: grey background everywhere, grey text.
    Click(s.LabelPoint(s.general));
    s.tree->EnableWindow(FALSE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(list, 8, 3), ::GetSysColor(COLOR_BTNFACE));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("option_tree_disabled.png")));
}

TEST_F(OptionTreeTest, NewSystemColoursGiveEveryEditingWindowTheNewFont)
{
    // A second tree shares the fonts: its windows must not keep deleted ones.
    otsample::Sample other;
    ASSERT_TRUE(other.Build());
    s.tree->SendMessage(WM_SYSCOLORCHANGE);
    const HGDIOBJ after = COptionTree::GetNormalFont()->GetSafeHandle();
    ASSERT_NE(after, nullptr);
    for (COptionTreeItemEdit* edit : {s.name, other.name, other.notes}) {
        const auto font = reinterpret_cast<HGDIOBJ>(edit->SendMessage(WM_GETFONT));
        EXPECT_EQ(font, after);
        LOGFONT info{};
        EXPECT_GT(::GetObject(font, sizeof info, &info), 0);
    }
}

} // namespace
