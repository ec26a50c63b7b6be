// The property tree on a sample dialog over fake properties, driven as a
// user drives it: where a point hits a row, the column's bounds, what clicks,
// double clicks and keys do and tell the owner, check boxes, deleting with a
// refusal, and the in-place editors storing values once per edit.
#include "tests/controls/PropTreeSample.h"

#include "controls/CPropTreeItemStatic.h"
#include "platform/mfc/COleException.h"
#include "platform/win/controls/stdctrls.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using ptsample::FakeObject;
using ptsample::Sample;
using Log = std::vector<std::string>;

class PropTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        CPropTree::SetImagesFolder(u"" VESK_SOURCE_DIR "/res/Images");
        ASSERT_TRUE(s.Build(300, 300));
        dt::PumpUntilIdle();
        s.owner->Take();
    }
    Log Take() { return s.owner->Take(); }
    Log Stored() { return std::exchange(s.bridge.log, {}); }
    void Click(POINT p)
    {
        dt::Click(s.List(), p);
        dt::PumpUntilIdle();
    }
    void DoubleClick(POINT p)
    {
        dt::DoubleClick(s.List(), p);
        dt::PumpUntilIdle();
    }
    void Key(UINT vk)
    {
        dt::Press(vk);
        dt::PumpUntilIdle();
    }
    static std::string Snapshot(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    // A point a few pixels aside: a second click there is no double click.
    static POINT Beside(POINT p, int dx) { return POINT{p.x + dx, p.y}; }
    // Clicks elsewhere in the dialog: the focus leaves the tree.
    void FocusOutside()
    {
        s.button.SetFocus();
        dt::PumpUntilIdle();
    }

    Sample s;
};

TEST_F(PropTreeTest, APointIsClassifiedByRowKindInTheOrderMarkerButtonValueExpandCheck)
{
    const int column = s.tree->GetColumn();
    ASSERT_EQ(column, 100);
    struct Case {
        const char* what;
        POINT point;
        int hit;
    } cases[] = {
        {"below the last row", POINT{50, s.RowMiddle(s.notes) + 30}, PTREEHT_NOWHERE},
        {"a top-level label", s.LabelPoint(s.general), PTREEHT_ONLABEL},
        {"the column of a top-level row", POINT{column, s.RowMiddle(s.general)}, PTREEHT_ONLABEL},
        {"a top-level expand box", s.ExpandPoint(s.general), PTREEHT_ONEXPAND},
        {"a child's label", s.LabelPoint(s.name), PTREEHT_ONLABEL},
        {"the column of a child, left edge", POINT{column - 5, s.RowMiddle(s.name)}, PTREEHT_ONSPLITTER},
        {"the column of a child, right edge", POINT{column + 5, s.RowMiddle(s.name)}, PTREEHT_ONSPLITTER},
        {"just past the splitter", POINT{column + 6, s.RowMiddle(s.name)}, PTREEHT_ONVALUE},
        {"an edit row's value", s.ValuePoint(s.name), PTREEHT_ONVALUE},
        {"an edit row's marker", s.MarkerPoint(s.name), PTREEHT_ONMARKER},
        {"a button", s.ButtonPoint(s.path), PTREEHT_ONBUTTON},
        {"the marker right of a button", s.MarkerPoint(s.path), PTREEHT_ONMARKER},
        {"a check box", s.CheckPoint(s.wrap), PTREEHT_ONCHECKBOX},
        {"a check-box row's label", POINT{s.wrap->GetCheckRect().right + 30, s.RowMiddle(s.wrap)}, PTREEHT_ONLABEL},
        {"a combo row's value", s.ValuePoint(s.enabled), PTREEHT_ONVALUE},
        {"a read-only row's value", s.ValuePoint(s.size), PTREEHT_ONVALUE},
        {"a nested expand box", s.ExpandPoint(s.group), PTREEHT_ONEXPAND},
        {"a nested label row's value area", s.ValuePoint(s.notes), PTREEHT_ONVALUE},
    };
    for (const Case& c : cases) EXPECT_EQ(s.tree->HitTest(c.point), c.hit) << c.what;

    // Rows without a property have no marker; rows without a button an
    // empty button area at the value's right edge.
    EXPECT_TRUE(::IsRectEmpty(&s.notes->GetMarkerRect()));
    EXPECT_TRUE(::IsRectEmpty(&s.name->GetButtonRect()));
    EXPECT_EQ(s.name->GetButtonRect().left, s.name->GetValueRect().right);
    EXPECT_EQ(s.path->GetValueRect().right + 40, s.name->GetValueRect().right + 20);
    EXPECT_EQ(s.general->GetExpandRect().left, 4);
    EXPECT_TRUE(::IsRectEmpty(&s.name->GetExpandRect()));
}

TEST_F(PropTreeTest, TheColumnStaysSixteenPixelsInsideTheItemWindow)
{
    CRect client;
    s.tree->GetListWindow()->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 300);
    struct Case {
        int set;
        int column;
    } cases[] = {{5, 16}, {290, 284}, {-40, 16}, {16, 16}, {283, 283}, {284, 284}, {150, 150}};
    for (const Case& c : cases) {
        s.tree->SetColumn(c.set);
        EXPECT_EQ(s.tree->GetColumn(), c.column) << c.set;
    }
    // The pointer shows the split cursor over the splitter of a child row only.
    s.tree->SetColumn(100);
    const HCURSOR split = ::LoadCursor(nullptr, IDC_SIZEWE), arrow = ::LoadCursor(nullptr, IDC_ARROW);
    struct Over {
        const char* what;
        POINT at;
        HCURSOR cursor;
    } overs[] = {{"a child's splitter", POINT{102, s.RowMiddle(s.name)}, split},
                 {"a label", s.LabelPoint(s.name), arrow},
                 {"a top-level row at the column", POINT{100, s.RowMiddle(s.general)}, arrow},
                 {"a nested child's splitter", POINT{97, s.RowMiddle(s.depth)}, split}};
    for (const Over& o : overs) {
        dt::MouseMove(s.List(), o.at);
        dt::PumpUntilIdle();
        EXPECT_EQ(::GetCursor(), o.cursor) << o.what;
    }
    // A narrower window pulls the column in when its scroll range is updated.
    s.tree->SetColumn(150);
    s.tree->MoveWindow(10, 10, 120, 300);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetColumn(), 104);
}

TEST_F(PropTreeTest, ClicksAndDoubleClicksSelectExpandAndActivateAsRecorded)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        Log told;
    };
    const std::vector<Step> steps = {
        {"a label selects", [&] { Click(s.LabelPoint(s.name)); }, {"SELCHANGED Name"}},
        {"the same label again tells nothing", [&] { Click(s.LabelPoint(s.name)); }, {}},
        {"a top-level value area only selects", [&] { Click(s.ValuePoint(s.general)); }, {"SELCHANGED General"}},
        {"a value selects and asks before editing",
         [&] { Click(s.ValuePoint(s.depth)); },
         {"SELCHANGED Depth", "ACTIVATE Depth"}},
        {"a click on no row ends the edit and clears the focus",
         [&] { Click(POINT{50, 290}); },
         {"CHANGED Depth", "SELCHANGED null"}},
        {"a double click on a row without children does nothing, even on its check box",
         [&] { DoubleClick(s.CheckPoint(s.wrap)); },
         // The first click of the pair toggles; the second is the double click.
         {"CHECK Wrap"}},
        {"a double click on a parent's label selects and collapses it",
         [&] { DoubleClick(s.LabelPoint(s.group)); },
         {"SELCHANGED Group", "EXPANDING Group"}},
        {"a click on an expand box toggles without selecting",
         [&] { Click(s.ExpandPoint(s.advanced)); },
         {"EXPANDING Advanced", "SELCHANGED null"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Take(), step.told) << step.what;
    }
    EXPECT_FALSE(s.group->IsExpanded());
    EXPECT_FALSE(s.advanced->IsExpanded());
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
}

TEST_F(PropTreeTest, KeysMoveTheFocusAlongTheShownRowsAndExpandOrCollapse)
{
    s.tree->GetListWindow()->SetFocus();
    dt::PumpUntilIdle();
    struct Step {
        UINT key;
        const char* focused;
        Log told;
    } steps[] = {
        {VK_DOWN, "General", {"SELCHANGED General"}},
        {VK_DOWN, "Name", {"SELCHANGED Name"}},
        {VK_UP, "General", {"SELCHANGED General"}},
        {VK_UP, "General", {}}, // the first row stays
        {VK_LEFT, "General", {"EXPANDING General"}},
        {VK_DOWN, "Advanced", {"SELCHANGED Advanced"}},
        {VK_LEFT, "Advanced", {"EXPANDING Advanced"}},
        {VK_LEFT, "General", {"SELCHANGED General"}}, // collapsed: Left moves up
        {VK_RIGHT, "General", {"EXPANDING General"}},
        {VK_END, "Advanced", {"SELCHANGED Advanced"}},
        {VK_HOME, "General", {"SELCHANGED General"}},
        {VK_END, "Advanced", {"SELCHANGED Advanced"}},
        {VK_RIGHT, "Advanced", {"EXPANDING Advanced"}},
        {VK_END, "Notes", {"SELCHANGED Notes"}},
        {VK_RIGHT, "Notes", {}}, // no children and the last row: nothing
        {VK_UP, "Depth", {"SELCHANGED Depth"}},
    };
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(ptsample::NameOf(s.tree->GetFocusedItem()), step.focused) << step.key;
        EXPECT_EQ(Take(), step.told) << step.key;
    }
    // Exactly one row is selected: the focused one.
    int selected = 0;
    s.tree->EnumItems(s.tree->GetRootItem(), [](CPropTree*, CPropTreeItem* item, LPARAM count) -> BOOL {
        if (item->IsSelected()) ++*reinterpret_cast<int*>(count);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&selected));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(s.depth->IsSelected());

    // Enter edits the focused row without asking; not a top-level one.
    Key(VK_RETURN);
    EXPECT_TRUE(s.depth->IsEditing());
    EXPECT_EQ(::GetFocus(), s.depth->m_hWnd);
    EXPECT_EQ(Take(), Log{});
}

TEST_F(PropTreeTest, TheOwnerMayRefuseActivationExpansionAndTheColumnDrag)
{
    s.owner->refuse["ACTIVATE"] = 1;
    Click(s.ValuePoint(s.name));
    EXPECT_EQ(Take(), (Log{"SELCHANGED Name", "ACTIVATE Name"}));
    EXPECT_FALSE(s.name->IsEditing());
    EXPECT_EQ(s.name->m_hWnd, nullptr);
    s.owner->refuse.clear();

    s.owner->refuse["EXPANDING General"] = 1;
    Click(s.ExpandPoint(s.general));
    Click(s.LabelPoint(s.general));
    Key(VK_LEFT); // refused on General: acts as Up, from the first row nowhere
    EXPECT_TRUE(s.general->IsExpanded());
    EXPECT_EQ(s.tree->GetFocusedItem(), s.general);
    EXPECT_EQ(Take(), (Log{"EXPANDING General", "SELCHANGED General", "EXPANDING General"}));
    s.owner->refuse.clear();

    s.owner->refuse["COLUMNDRAG"] = 1;
    const POINT on{s.tree->GetColumn(), s.RowMiddle(s.name)};
    dt::MouseDown(s.List(), on);
    dt::MouseMove(s.List(), POINT{180, on.y});
    dt::MouseUp(s.List(), POINT{180, on.y});
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetColumn(), 100);
    EXPECT_FALSE(s.tree->GetListWindow()->IsDragging());
    EXPECT_EQ(Take(), Log{"COLUMNDRAG null"});
    s.owner->refuse.clear();

    // Allowed, the drag moves the column where the button comes up; the band
    // is drawn by inversion, so nothing of it stays.
    const COLORREF before = dt::PixelAt(s.List(), 150, s.RowMiddle(s.notes) + 40);
    dt::MouseDown(s.List(), POINT{s.tree->GetColumn() + 3, s.RowMiddle(s.depth)});
    dt::MouseMove(s.List(), POINT{150, s.RowMiddle(s.depth)});
    dt::PumpUntilIdle();
    EXPECT_TRUE(s.tree->GetListWindow()->IsDragging());
    EXPECT_NE(dt::PixelAt(s.List(), 150, s.RowMiddle(s.notes) + 40), before);
    dt::MouseUp(s.List(), POINT{150, s.RowMiddle(s.depth)});
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetColumn(), 150);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(dt::PixelAt(s.List(), 150, s.RowMiddle(s.notes) + 40), before);
    EXPECT_EQ(Take(), Log{"COLUMNDRAG null"});
}

TEST_F(PropTreeTest, ACheckBoxClickTogglesTheFlagAndTellsTheOwner)
{
    ASSERT_TRUE(s.wrap->IsChecked());
    Click(s.CheckPoint(s.wrap));
    EXPECT_FALSE(s.wrap->IsChecked());
    // Far enough from the first click to be no double click.
    Click(Beside(s.CheckPoint(s.wrap), 5));
    EXPECT_TRUE(s.wrap->IsChecked());
    EXPECT_EQ(Take(), (Log{"CHECK Wrap", "CHECK Wrap"}));
    // The box does not select the row.
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
}

TEST_F(PropTreeTest, CollapsingTheFocusedRowsParentDropsTheFocus)
{
    Click(s.LabelPoint(s.depth));
    EXPECT_EQ(Take(), Log{"SELCHANGED Depth"});
    Click(s.ExpandPoint(s.group));
    EXPECT_EQ(Take(), (Log{"EXPANDING Group", "SELCHANGED null"}));
    EXPECT_EQ(s.tree->GetFocusedItem(), nullptr);
    EXPECT_FALSE(s.depth->IsSelected());
    // Collapsing a parent whose rows hold no focus keeps the focus.
    Click(s.LabelPoint(s.name));
    Take();
    Click(s.ExpandPoint(s.advanced));
    EXPECT_EQ(Take(), Log{"EXPANDING Advanced"});
    EXPECT_EQ(s.tree->GetFocusedItem(), s.name);
}

TEST_F(PropTreeTest, AnEditEndsOnceWithEnterAndTheFocusLeavingAndStoresOnlyChangedText)
{
    // Enter, then the focus moves on: one change, one stored value.
    Click(s.ValuePoint(s.name));
    ASSERT_TRUE(s.name->IsEditing());
    ASSERT_EQ(::GetFocus(), s.name->m_hWnd);
    EXPECT_TRUE(s.name->IsWindowVisible());
    Take();
    dt::Type(u"Pro");
    Key(VK_RETURN);
    FocusOutside();
    EXPECT_EQ(Take(), Log{"CHANGED Name"});
    EXPECT_EQ(Stored(), Log{"SET Name=Pro cookie=2 option=null"});
    EXPECT_FALSE(s.name->IsWindowVisible());
    EXPECT_EQ(s.name->GetValueText(), CString(u"Pro"));

    // The text left as it was: the owner hears of the edit, the property
    // is not written.
    Click(Beside(s.ValuePoint(s.name), 10));
    Take();
    FocusOutside();
    EXPECT_EQ(Take(), Log{"CHANGED Name"});
    EXPECT_EQ(Stored(), Log{});

    // A number property edited as text.
    Click(s.ValuePoint(s.depth));
    Take();
    dt::Type(u"7");
    Click(s.LabelPoint(s.notes));
    EXPECT_EQ(Take(), (Log{"CHANGED Depth", "SELCHANGED Notes"}));
    EXPECT_EQ(Stored(), Log{"SET Depth=7 cookie=2 option=null"});
    EXPECT_EQ(s.depth->GetValueText(), CString(u"7"));
}

TEST_F(PropTreeTest, TheButtonOfASelectedRowRunsTheEditHandler)
{
    // Not selected yet: the button selects and edits the row.
    Click(s.ButtonPoint(s.path));
    EXPECT_EQ(Take(), (Log{"SELCHANGED Path", "ACTIVATE Path"}));
    EXPECT_TRUE(s.path->IsEditing());
    EXPECT_EQ(Stored(), Log{});
    // Selected: it runs the handler, whose value the edit box shows.
    Click(Beside(s.ButtonPoint(s.path), -6));
    EXPECT_EQ(Stored(), Log{"EDIT Path"});
    EXPECT_EQ(s.path->GetValueText(), CString(u"/usr/lib/vesk"));
    CString shown;
    s.path->GetWindowText(shown);
    EXPECT_EQ(shown, CString(u"/usr/lib/vesk"));
    EXPECT_EQ(::GetFocus(), s.path->m_hWnd);
    // A handler that answers false leaves the text.
    static_cast<FakeObject*>(s.path->GetScriptObject())->onEdit = [](FakeObject&) { return false; };
    Click(Beside(s.ButtonPoint(s.path), 6));
    EXPECT_EQ(Stored(), Log{"EDIT Path"});
    EXPECT_EQ(s.path->GetValueText(), CString(u"/usr/lib/vesk"));
}

TEST_F(PropTreeTest, AComboWithoutOptionsOffersTrueAndFalseAndStoresThePick)
{
    ASSERT_EQ(s.enabled->GetCount(), 2);
    CString entry;
    s.enabled->GetLBText(0, entry);
    EXPECT_EQ(entry, CString(u"true"));
    s.enabled->GetLBText(1, entry);
    EXPECT_EQ(entry, CString(u"false"));
    EXPECT_EQ(s.enabled->GetCurSel(), 0);
    // The generated list is handed out.
    ASSERT_EQ(s.enabledOptions.vt, VT_DISPATCH);
    EXPECT_EQ(static_cast<FakeObject*>(s.enabledOptions.pdispVal)->items.size(), 2u);

    // A property holding false selects "false"; values of another type match nothing.
    struct Case {
        VARIANT value;
        int selected;
    } cases[] = {{ptsample::Bool(false), 1}, {ptsample::Bool(true), 0}, {ptsample::Int(0), CB_ERR}};
    for (Case& c : cases) {
        auto* item = new CPropTreeItemCombo;
        s.tree->InsertItem(item, s.advanced);
        item->SetScriptObject(FakeObject::Property(u"Probe", c.value));
        ASSERT_TRUE(item->CreateComboBox(nullptr, nullptr, item->GetScriptObject()));
        EXPECT_EQ(item->GetCurSel(), c.selected);
        s.tree->DeleteItem(item);
    }
    Take();

    // Picked by keys from the dropped list: stored once with the option's name.
    Click(s.ValuePoint(s.enabled));
    EXPECT_EQ(Take(), (Log{"SELCHANGED Enabled", "ACTIVATE Enabled"}));
    EXPECT_TRUE(s.enabled->GetDroppedState());
    // A move in the dropped list is the pick: it stores and ends the edit.
    Key(VK_DOWN);
    FocusOutside();
    EXPECT_EQ(Take(), Log{"CHANGED Enabled"});
    EXPECT_EQ(Stored(), Log{"SET Enabled=false cookie=2 option=false"});
    EXPECT_FALSE(s.enabled->IsWindowVisible());

    // A list of the property's own options.
    ASSERT_EQ(s.mode->GetCount(), 2);
    EXPECT_EQ(s.mode->GetCurSel(), 1);
    Click(s.ValuePoint(s.mode));
    Take();
    Key(VK_UP);
    EXPECT_EQ(Stored(), Log{"SET Mode=1 cookie=2 option=fast"});
    EXPECT_EQ(Take(), Log{"CHANGED Mode"});
}

TEST_F(PropTreeTest, AReadOnlyRowIsNeverActivated)
{
    Click(s.ValuePoint(s.size));
    s.tree->GetListWindow()->SetFocus();
    Key(VK_RETURN);
    DoubleClick(Beside(s.ValuePoint(s.size), 20));
    EXPECT_FALSE(s.size->IsEditing());
    EXPECT_EQ(s.size->m_hWnd, nullptr);
    EXPECT_EQ(Take(), (Log{"SELCHANGED Size", "ACTIVATE Size", "ACTIVATE Size"}));
    // A row without a property is read-only by its own flag.
    s.notes->SetReadOnly(TRUE);
    EXPECT_TRUE(s.notes->IsReadOnly());
    EXPECT_FALSE(s.name->IsReadOnly());
    // The value area is grey.
    EXPECT_EQ(dt::PixelAt(s.List(), s.size->GetValueRect().left - 2, s.RowMiddle(s.size)),
              ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dt::PixelAt(s.List(), s.name->GetValueRect().left - 2, s.RowMiddle(s.name)), RGB(255, 255, 255));
}

TEST_F(PropTreeTest, ResetFromTheMarkerMenuByKeysTellsTheOwner)
{
    // The keys reach the menu once it is open.
    static bool pressed;
    pressed = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        pressed = true;
        dt::Press(VK_DOWN);
        dt::Press(VK_RETURN);
    });
    ASSERT_NE(timer, 0u);
    Click(s.MarkerPoint(s.enabled));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Take(), Log{"RESET Enabled"});

    // Escape closes it without a reset; a row without a property has no menu.
    pressed = false;
    ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        pressed = true;
        dt::Press(VK_ESCAPE);
    });
    Click(s.MarkerPoint(s.name));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Take(), Log{});
    s.notes->ShowMarkerMenu(s.LabelPoint(s.notes));
    EXPECT_EQ(Take(), Log{});
}

TEST_F(PropTreeTest, ADeletionRefusedForOneRowKeepsItAndItsParentsButFreesTheRest)
{
    const int before = FakeObject::live;
    s.owner->refuse["DELETE Depth"] = 1;
    s.tree->DeleteItem(s.advanced);
    EXPECT_EQ(Take(), (Log{"DELETE Advanced", "DELETE Mode", "DELETE Group", "DELETE Depth", "DELETE Notes"}));
    // Depth stays, under Group under Advanced; Mode and Notes are gone.
    ASSERT_EQ(s.advanced->GetFirstChild(), s.group);
    EXPECT_EQ(s.group->GetNextSibling(), nullptr);
    EXPECT_EQ(s.group->GetFirstChild(), s.depth);
    EXPECT_EQ(static_cast<CPropTreeItem*>(s.depth)->GetParent(), s.group);
    EXPECT_EQ(s.general->GetNextSibling(), s.advanced);
    EXPECT_EQ(FakeObject::live, before - 1 - 3); // Mode's property and its list of two
    dt::PumpUntilIdle();
    EXPECT_TRUE(s.tree->IsItemVisible(s.depth));

    // Walks stop entirely at the first 0.
    int visited = 0;
    s.tree->EnumItems(s.tree->GetRootItem(), [](CPropTree*, CPropTreeItem* item, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return item->GetLabel() != CString(u"Path");
    }, reinterpret_cast<LPARAM>(&visited));
    EXPECT_EQ(visited, 3); // General, Name, Path
    EXPECT_FALSE(s.tree->EnumItems(nullptr, CPropTree::ReleaseItemDataCallback, 0));

    // Everything goes with the tree, refused or not.
    s.owner->refuse["DELETE"] = 1;
    s.owner->DestroyWindow();
    s.tree.reset();
    ::VariantClear(&s.enabledOptions);
    EXPECT_EQ(FakeObject::live, 0);
}

TEST_F(PropTreeTest, InsertedRowsAreNumberedAndTheRangeCountsTheRootsRow)
{
    s.owner->logInserts = true;
    auto* extra = s.tree->InsertItem(new CPropTreeItem, s.group);
    EXPECT_EQ(Take(), Log{"INSERT "});
    EXPECT_EQ(extra->GetId(), 12u);
    EXPECT_EQ(s.general->GetId(), 1u);
    EXPECT_EQ(s.tree->InsertItem(nullptr), nullptr);
    EXPECT_EQ(s.owner->lastId, CPropTree::kControlId);
    s.tree->DeleteAllItems();
    EXPECT_EQ(s.tree->InsertItem(new CPropTreeItem)->GetId(), 1u);
    s.tree->DeleteAllItems();

    // 30 rows in a 300-pixel window: scrolled to the end, one row's height
    // (less the page's extra pixel) stays empty below the last row.
    CPropTreeItem* last = nullptr;
    for (int i = 0; i < 30; ++i) last = s.tree->InsertItem(new CPropTreeItem);
    dt::PumpUntilIdle();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    s.tree->GetListWindow()->GetScrollInfo(SB_VERT, &si, SIF_ALL);
    EXPECT_EQ(si.nMax, 31 * 21);
    CRect client;
    s.tree->GetListWindow()->GetClientRect(&client);
    EXPECT_EQ(static_cast<int>(si.nPage), client.Height() + 1);
    s.tree->GetListWindow()->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    s.tree->GetListWindow()->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollPosition(), 31 * 21 - (client.Height() + 1));
    const int lastBottom = last->GetLocation().y + 21 - s.tree->GetScrollPosition();
    EXPECT_EQ(client.Height() - lastBottom, 20);
    // The wheel moves one row whatever the delta.
    dt::Wheel(s.List(), POINT{50, 50}, -360);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollPosition(), 31 * 21 - (client.Height() + 1));
    dt::Wheel(s.List(), POINT{50, 50}, 360);
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollPosition(), 31 * 21 - (client.Height() + 1) - 21);
    // Focusing the first row scrolls it into view.
    s.tree->SetFocusedItem(s.tree->GetRootItem()->GetFirstChild());
    dt::PumpUntilIdle();
    EXPECT_EQ(s.tree->GetScrollPosition(), 0);
}

TEST_F(PropTreeTest, EveryRowKindIsDrawnWithItsMarkerAndTheOpenEditors)
{
    const HWND list = s.List();
    // Top-level rows are button face across the width; the gutter too.
    EXPECT_EQ(dt::PixelAt(list, 200, s.RowMiddle(s.general)), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dt::PixelAt(list, 8, s.RowMiddle(s.name)), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dt::PixelAt(list, s.tree->GetColumn(), s.RowMiddle(s.name)), ::GetSysColor(COLOR_BTNSHADOW));
    // Markers: D black, I dark red, C red.
    auto markerHas = [&](CPropTreeItem* item, COLORREF colour) {
        const RECT& r = item->GetMarkerRect();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (dt::PixelAt(list, x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(markerHas(s.name, RGB(0, 0, 0)));
    EXPECT_TRUE(markerHas(s.path, RGB(128, 0, 0)));
    EXPECT_TRUE(markerHas(s.enabled, RGB(255, 0, 0)));
    EXPECT_FALSE(markerHas(s.name, RGB(255, 0, 0)));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("prop_tree_rows.png")));

    Click(s.ValuePoint(s.path));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("prop_tree_edit_open.png")));
    Click(s.ValuePoint(s.enabled));
    EXPECT_TRUE(s.enabled->GetDroppedState());
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("prop_tree_combo_open.png")));
    // The dropped list is a window of its own, below the value.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(s.enabled->m_hWnd, &info));
    ASSERT_TRUE(::IsWindowVisible(info.hwndList));
    CRect dropped, value = s.enabled->GetValueRect();
    ::GetWindowRect(info.hwndList, &dropped);
    s.tree->GetListWindow()->ClientToScreen(&value);
    EXPECT_GE(dropped.top, value.bottom - 1);
    EXPECT_EQ(::SendMessage(info.hwndList, LB_GETCOUNT, 0, 0), 2);
    ASSERT_TRUE(dt::SaveWindowPng(info.hwndList, Snapshot("prop_tree_combo_list.png")));
    Key(VK_ESCAPE);

    s.tree->EnableWindow(FALSE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(list, 200, s.RowMiddle(s.notes) + 40), ::GetSysColor(COLOR_BTNFACE));
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, Snapshot("prop_tree_disabled.png")));
}

} // namespace

namespace {

TEST_F(PropTreeTest, RowsReadTheirPropertysValueAsTextAndKeepAPropertyWithoutOne)
{
    const int before = FakeObject::live;
    struct Case {
        const char* what;
        VARIANT value;
        const char16_t* text; // null: no text form
    } cases[] = {
        {"a number", ptsample::Int(12), u"12"},
        {"a boolean", ptsample::Bool(true), u"-1"},
        {"an error code", [] {
             VARIANT v{};
             v.vt = VT_ERROR;
             v.scode = DISP_E_PARAMNOTFOUND;
             return v;
         }(),
         nullptr},
    };
    for (Case& c : cases) {
        for (bool editRow : {true, false}) {
            CPropTreeItem* row = editRow ? static_cast<CPropTreeItem*>(new CPropTreeItemEdit)
                                         : static_cast<CPropTreeItem*>(new CPropTreeItemStatic);
            s.tree->InsertItem(row, s.advanced);
            bool thrown = false;
            try {
                row->SetScriptObject(FakeObject::Property(u"Probe", c.value));
            } catch (COleException* e) {
                thrown = true;
                e->Delete();
            }
            EXPECT_EQ(thrown, c.text == nullptr) << c.what << " " << editRow;
            EXPECT_NE(row->GetScriptObject(), nullptr) << c.what;
            if (c.text) {
                const CString shown = editRow ? static_cast<CPropTreeItemEdit*>(row)->GetValueText()
                                              : static_cast<CPropTreeItemStatic*>(row)->GetValueText();
                EXPECT_EQ(shown, CString(c.text)) << c.what << " " << editRow;
            }
            s.tree->DeleteItem(row);
            EXPECT_EQ(FakeObject::live, before) << c.what << " " << editRow;
        }
    }
}

} // namespace

namespace {

// A tree made without CPropTree::Create keeps its description pane: 50
// pixels at the bottom, naming the focused row and describing it.
TEST(PropTreeDescription, AShownPaneTakesTheBottomFiftyPixelsAndDescribesTheFocusedRow)
{
    ptsample::Owner owner;
    ASSERT_TRUE(owner.CreateSample(340, 300));
    CPropTree tree;
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    ASSERT_TRUE(tree.CreateEx(0, cls, u"", WS_CHILD | WS_VISIBLE | PTREES_NOTIFY, CRect(10, 10, 310, 210), &owner,
                              CPropTree::kControlId));
    dt::PumpUntilIdle();
    ASSERT_TRUE(tree.IsShowingDescription());
    auto placeOf = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        tree.ScreenToClient(&r);
        return r;
    };
    EXPECT_TRUE(tree.GetInfoWindow()->IsWindowVisible());
    EXPECT_EQ(placeOf(*tree.GetInfoWindow()), CRect(0, 150, 300, 200));
    EXPECT_EQ(placeOf(*tree.GetListWindow()), CRect(0, 0, 300, 150));
    auto* row = tree.InsertItem(new CPropTreeItem);
    row->SetLabel(u"Encoding");
    row->SetDescription(u"How the file's characters are stored on disk.");
    tree.SetFocusedItem(row);
    tree.GetInfoWindow()->Invalidate();
    dt::PumpUntilIdle();
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dt::SaveWindowPng(owner.m_hWnd, (dir / "prop_tree_description.png").string()));
    owner.DestroyWindow();
}

} // namespace
