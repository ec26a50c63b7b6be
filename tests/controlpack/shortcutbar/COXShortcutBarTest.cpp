// The shortcut bar in a sample dialog bound as the Customize dialog binds
// it: group insertion and order, deletion and what expands next, searches,
// sorting, the setters' refusals, records refused whole, and the bar as a
// window: clicks expanding headers, the expansion slide, header drags with
// their drop marker, hover expansion, menus by style and title renaming.
#include "ShortcutBarSample.h"

#include "platform/mfc/COleDataObject.h"
#include "platform/win/keyboard.h"

using namespace shb_sample;

namespace {

// Drives the bar through its public calls and real mouse and keyboard input, then reads the state
// back through its getters and the notifications its owner received. The tests work on the
// fixture's dialog.bar. A code put into dialog.refuse makes the owner refuse that notification,
// and dialog.Last gives the latest one received with a code. No test takes a code out of refuse
// again, so refusals are tried at the end of a test, after the steps that need the owner to agree.
class ShortcutBarTest : public ShortcutBarSampleTest {
protected:
    // An order of -100 means that no position is asked for. Values such as -1 to -4 cannot serve
    // for this, because tests pass them on as positions. The result is the new group's handle, or
    // 0 when the bar or its owner refuses.
    HSHBGROUP Add(const char16_t* title, int order = -100)
    {
        SHB_GROUPINFO info{};
        info.nMask = SHB_GI_TEXT;
        info.pszText = const_cast<LPTSTR>(title);
        // The length leaves out the terminating zero, so "Tool" is passed as 4.
        info.nTextMax = static_cast<int>(std::char_traits<char16_t>::length(title));
        if (order != -100) {
            info.nMask |= SHB_GI_ORDER;
            info.nOrder = order;
        }
        return dialog.bar.InsertGroup(&info);
    }
};

TEST_F(ShortcutBarTest, BindingAsTheCustomizeDialogDoesGivesSortedPagesAndTheFirstGroupOpen)
{
    EXPECT_EQ(subclassedStyle, 0x20Fu) << "a bar that subclasses a window starts with its own style";
    EXPECT_EQ(dialog.bar.GetBarStyle(), 0x5D3u);
    // The first string of a page names its group and the second its item, so these four pages make
    // two groups, with three items in the first.
    const Page pages[] = {{u"Toolbars", u"Toolbars"}, {u"Toolbars", u"Commands"}, {u"Tool", u"Tabbed MDI"},
                          {u"Toolbars", u"Shortcut Keys"}};
    for (int i = 0; i < 4; ++i) EXPECT_GE(AddPage(pages[i], i), 0);
    Initialise();
    // A page titled "Tool" makes its own group: titles match whole.
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Toolbars", u"Tool"}));
    const HSHBGROUP toolbars = dialog.bar.FindGroupByTitle(u"Toolbars");
    // The pages went in as Toolbars, Commands, Shortcut Keys and read back sorted, while the
    // groups keep the order in which the pages first named them, with Toolbars before Tool.
    EXPECT_EQ(Items(toolbars), (std::vector<std::u16string>{u"Commands", u"Shortcut Keys", u"Toolbars"}));
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), toolbars);
    COXSHBListCtrl* list = dialog.bar.GetGroupList(toolbars);
    ASSERT_TRUE(list);
    EXPECT_TRUE(::IsWindowVisible(list->m_hWnd));
    // GetWindowRect answers in screen coordinates and GetChildArea in the bar's own, so the
    // rectangle is converted before the two are compared. Equality means that the list fills the
    // child area exactly.
    EXPECT_EQ(CRect([&] { CRect r; list->GetWindowRect(&r); dialog.bar.ScreenToClient(&r); return r; }()),
              dialog.bar.GetChildArea());
    // The page object travels as item data and is found again by it.
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    // The local array pages hides the fixture's member of the same name, hence this->. Index 1 is
    // the Commands page by order of adding, although sorting has moved its item to the top row.
    find.lParam = reinterpret_cast<LPARAM>(this->pages[1].get());
    // The qualified call picks the CListCtrl search even if the derived list declares its own
    // FindItem. A start of -1 searches from the first item.
    EXPECT_EQ(list->GetItemText(list->CListCtrl::FindItem(&find, -1), 0), CString(u"Commands"));
    // RDW_UPDATENOW paints before the call returns, so the snapshot does not catch a bar waiting
    // for its paint message.
    dialog.bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_customize_sample.png")));
}

TEST_F(ShortcutBarTest, ABarMadeByCreateHasItsClassAndStyle)
{
    COXShortcutBar made;
    // The same object is used again below, so a refused Create must leave it without a window.
    EXPECT_FALSE(made.Create(&dialog, CRect(0, 0, 50, 50), WS_CHILD, 77, 0x8000)) << "a style bit above 0x7FFF";
    EXPECT_FALSE(::IsWindow(made.m_hWnd));
    ASSERT_TRUE(made.Create(&dialog, CRect(0, 0, 50, 50), WS_VISIBLE, 77, 0x5D3));
    char16_t name[32] = {};
    ::GetClassName(made.m_hWnd, name, 32);
    EXPECT_EQ(std::u16string(name), u"OXShortcutBar");
    EXPECT_EQ(made.GetBarStyle(), 0x5D3u);
    // The call passed WS_VISIBLE alone, so Create has to add WS_CHILD itself.
    EXPECT_TRUE(made.GetStyle() & WS_CHILD);
    EXPECT_TRUE(::IsWindow(made.GetTitleEdit()->m_hWnd));
    const HSHBGROUP g = made.AddGroup(u"Only");
    ASSERT_NE(g, 0u);
    EXPECT_EQ(::GetDlgCtrlID(made.GetGroupList(g)->m_hWnd), static_cast<int>(g)) << "the list's id is its group";
    // Masking and then comparing with the same three bits demands that each of them is set; a
    // plain truth test would pass with one.
    EXPECT_EQ(made.GetGroupList(g)->GetStyle() & (LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_NOSCROLL),
              static_cast<DWORD>(LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_NOSCROLL));
    // The window goes while the object is still a whole COXShortcutBar. Left to the CWnd
    // destructor, its last messages would arrive after the derived part is gone.
    made.DestroyWindow();
}

TEST_F(ShortcutBarTest, InsertingPlacesGroupsByTheirAskedPosition)
{
    // Inserts run in the listed order and each position refers to the bar at that moment. In "-2
    // last", B goes to 0 ahead of A, and N then lands behind both. In "-3 sorted" the bar holds c,
    // B before the last insert and a, B, c after it, so -3 sorts the groups already there as well
    // as placing the new one.
    struct Case {
        const char* name;
        std::vector<std::pair<const char16_t*, int>> inserts; // title, position (-100: none)
        std::vector<std::u16string> order;
    } cases[] = {
        {"no positions", {{u"A", -100}, {u"B", -100}, {u"C", -100}}, {u"A", u"B", u"C"}},
        {"at 1", {{u"A", -100}, {u"B", -100}, {u"N", 1}}, {u"A", u"N", u"B"}},
        {"-1 first", {{u"A", -100}, {u"B", -100}, {u"N", -1}}, {u"N", u"A", u"B"}},
        {"-2 last", {{u"A", -100}, {u"B", 0}, {u"N", -2}}, {u"B", u"A", u"N"}},
        {"-3 sorted", {{u"c", -100}, {u"B", -100}, {u"a", -3}}, {u"a", u"B", u"c"}},
        {"past the end refused", {{u"A", -100}, {u"N", 2}}, {u"A"}},
        {"-4 refused", {{u"A", -100}, {u"N", -4}}, {u"A"}},
    };
    for (const Case& c : cases) {
        dialog.bar.DeleteAllGroups();
        // The handle is not looked at here: a refused insert shows as a title missing from the
        // expected list.
        for (auto& [title, order] : c.inserts) Add(title, order);
        EXPECT_EQ(Titles(), c.order) << c.name;
        // Positions must stay dense from 0 to the count less one, whichever way a group was
        // placed.
        for (int i = 0; i < dialog.bar.GetGroupCount(); ++i)
            EXPECT_EQ(dialog.bar.GetGroupOrder(dialog.bar.FindGroupByOrder(i)), i) << c.name;
    }
    const HSHBGROUP x = Add(u"X");
    dialog.bar.DeleteGroup(x);
    EXPECT_EQ(Add(u"Y"), x + 1) << "handles count up and are never reused";
}

TEST_F(ShortcutBarTest, DeletingTheExpandedGroupExpandsTheOneInItsPlace)
{
    // With three groups and position 1 expanded, deleting it moves G2 into position 1 and G2
    // opens. Deleting position 2 leaves nothing in that place, so the choice wraps to G0. Deleting
    // a group that is not expanded changes nothing about the open one.
    struct Case {
        const char* name;
        int groups;
        int expanded;                      // position
        int deleted;                       // position
        const char16_t* expandedAfter;     // title, null for none
    } cases[] = {
        {"middle", 3, 1, 1, u"G2"},
        {"last wraps to the first", 3, 2, 2, u"G0"},
        {"the only one", 1, 0, 0, nullptr},
        {"another keeps the expanded", 3, 0, 2, u"G0"},
    };
    const char16_t* names[] = {u"G0", u"G1", u"G2"};
    for (const Case& c : cases) {
        dialog.bar.DeleteAllGroups();
        for (int i = 0; i < c.groups; ++i) Add(names[i]);
        dialog.bar.ExpandGroup(dialog.bar.FindGroupByOrder(c.expanded));
        ASSERT_TRUE(dialog.bar.DeleteGroup(dialog.bar.FindGroupByOrder(c.deleted))) << c.name;
        const HSHBGROUP now = dialog.bar.GetExpandedGroup();
        if (c.expandedAfter)
            EXPECT_EQ(dialog.bar.GetGroupText(now), CString(c.expandedAfter)) << c.name;
        else
            EXPECT_EQ(now, 0u) << c.name;
        // The handle alone is not enough: the window of the newly expanded group must really be on
        // show.
        if (now) EXPECT_TRUE(::IsWindowVisible(dialog.bar.GetGroupWindow(now)->m_hWnd)) << c.name;
    }
    // The owner refusing the removal keeps the group.
    dialog.refuse.insert(SHB_NOTIFY_REMOVE_GROUP);
    EXPECT_FALSE(dialog.bar.DeleteGroup(dialog.bar.FindGroupByOrder(0)));
    // The last case left two of its three groups, and the refused deletion must leave both.
    EXPECT_EQ(dialog.bar.GetGroupCount(), 2);
}

TEST_F(ShortcutBarTest, SearchesMatchWholeTitlesByTitleAndPrefixesByRecord)
{
    Add(u"Toolbars");
    // The positions are Toolbars 0, the empty title 1 and Tool 2; the expected results below
    // depend on this order.
    Add(u"");
    const HSHBGROUP tool = Add(u"Tool");
    dialog.bar.SetGroupData(tool, 77);
    struct Case {
        const char* name;
        HSHBGROUP found;
        const char16_t* title; // expected title, null for none
    };
    SHB_GROUPINFO prefix{};
    prefix.nMask = SHB_GI_TEXT;
    prefix.pszText = const_cast<LPTSTR>(u"Tool");
    // Four characters of "Tool" also begin "Toolbars", so the search by record stops at position
    // 0, while the search by title passes on to the exact match at position 2.
    prefix.nTextMax = 4;
    SHB_GROUPINFO emptySearch{};
    // Text is asked for with a null pointer and a length of zero. The expected answer is the group
    // at position 0, Toolbars, and not the one whose title is empty.
    emptySearch.nMask = SHB_GI_TEXT;
    SHB_GROUPINFO badMask{};
    badMask.nMask = 0x1;
    // The searches run while this table is being built; the loop below only compares the handles
    // they returned.
    const Case cases[] = {
        {"by title, whole", dialog.bar.FindGroupByTitle(u"Tool"), u"Tool"},
        {"by title, no prefix match", dialog.bar.FindGroupByTitle(u"Toolbar"), nullptr},
        {"by record, prefix, first in order", dialog.bar.FindGroup(&prefix), u"Toolbars"},
        {"empty search meets the empty title first", dialog.bar.FindGroup(&emptySearch), u"Toolbars"},
        {"by data", dialog.bar.FindGroupByData(77), u"Tool"},
        {"by order", dialog.bar.FindGroupByOrder(1), u""},
        {"order past the end", dialog.bar.FindGroupByOrder(3), nullptr},
        {"invalid search record", dialog.bar.FindGroup(&badMask), nullptr},
    };
    for (const Case& c : cases) {
        if (c.title)
            EXPECT_EQ(dialog.bar.GetGroupText(c.found), CString(c.title)) << c.name;
        else
            EXPECT_EQ(c.found, 0u) << c.name;
    }
}

TEST_F(ShortcutBarTest, SortingOrdersTitlesIgnoringCaseAndKeepsEqualOnesInPlace)
{
    for (const char16_t* t : {u"beta", u"Alpha", u"gamma", u"ALPHA", u"Beta"}) Add(t);
    // The handle is taken before sorting so that the last check can show it still belongs to the
    // same group after the move from position 1 to 0.
    const HSHBGROUP firstAlpha = dialog.bar.FindGroupByTitle(u"Alpha");
    EXPECT_TRUE(dialog.bar.SortGroups());
    // Alpha was added before ALPHA and beta before Beta. Each pair is equal when case is ignored,
    // so the sort must keep that order within it.
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Alpha", u"ALPHA", u"beta", u"Beta", u"gamma"}));
    EXPECT_EQ(dialog.bar.FindGroupByOrder(0), firstAlpha);
}

TEST_F(ShortcutBarTest, SettersRefuseOutOfRangeValuesAndChangeNothing)
{
    CImageList headers;
    // Two images make 0 and 1 the valid indexes, so 2, the count itself, is the first one refused.
    FillImages(headers, 16, {RGB(255, 0, 0), RGB(0, 255, 0)});
    dialog.bar.SetImageList(&headers);
    const HSHBGROUP a = Add(u"A"), b = Add(u"B");
    struct Case {
        const char* name;
        BOOL result;
        BOOL expected;
    };
    // The setters run from top to bottom as the table is built, so the getters after the loop see
    // their combined effect. View 4 is refused before view 2 is accepted for both groups, and the
    // refused style must leave 0x5D3 in place. In the child window row, dialog.m_hWnd is the bar's
    // parent and not a child of it.
    const Case cases[] = {
        {"image at the count", dialog.bar.SetGroupImage(a, 2), FALSE},
        {"image 1", dialog.bar.SetGroupImage(a, 1), TRUE},
        {"view 4 on every group", dialog.bar.SetGroupView(0, 4), FALSE},
        {"view 2 on every group", dialog.bar.SetGroupView(0, 2), TRUE},
        {"order past the end", dialog.bar.SetGroupOrder(a, 2), FALSE},
        {"order of a missing group", dialog.bar.SetGroupOrder(99, 0), FALSE},
        {"style bit 0x8000", dialog.bar.SetBarStyle(0x8000 | 0x5D3), FALSE},
        {"a foreign child window", dialog.bar.SetGroupChildWindow(a, dialog.m_hWnd), FALSE},
        {"header height on a missing group", dialog.bar.SetHeaderHeight(99, 30), FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(dialog.bar.GetGroupImage(a), 1);
    EXPECT_TRUE(dialog.bar.SetGroupImage(a, -1));
    EXPECT_EQ(dialog.bar.GetGroupImage(a), -1) << "-1 removes the image";
    EXPECT_EQ(dialog.bar.GetGroupView(a), 2);
    EXPECT_EQ(dialog.bar.GetGroupView(b), 2);
    EXPECT_EQ(dialog.bar.GetBarStyle(), 0x5D3u);
    // Moving to a taken position exchanges the two groups.
    EXPECT_TRUE(dialog.bar.SetGroupOrder(b, 0));
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"B", u"A"}));
    // A look setter on group 0 reaches every group; getters fall back to defaults.
    EXPECT_TRUE(dialog.bar.SetHeaderHeight(0, 24));
    EXPECT_EQ(dialog.bar.GetHeaderHeight(a), 24);
    EXPECT_EQ(dialog.bar.GetHeaderHeight(b), 24);
    EXPECT_EQ(dialog.bar.GetHeaderTextFormat(a), static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS));
    // No group has the handle 99; the getter answers -1 as a colour instead of failing.
    EXPECT_EQ(dialog.bar.GetListBackColor(99), static_cast<COLORREF>(-1));
    // Renaming to an empty title empties it.
    EXPECT_TRUE(dialog.bar.SetGroupText(a, u""));
    EXPECT_EQ(dialog.bar.GetGroupText(a), CString());
    // A group given its own window shows the bar's list again once it is taken away.
    HWND own = ::CreateWindowEx(0, u"STATIC", u"own", WS_CHILD, 0, 0, 10, 10, dialog.bar.m_hWnd, nullptr, nullptr,
                                nullptr);
    // The window was created with the bar as its parent, which is what sets it apart from the one
    // refused above.
    EXPECT_TRUE(dialog.bar.SetGroupChildWindow(a, own));
    EXPECT_EQ(dialog.bar.GetGroupWindow(a)->m_hWnd, own);
    EXPECT_FALSE(dialog.bar.HasGroupList(a));
    // The window is taken off the group before it is destroyed, so the group is not left holding a
    // dead handle.
    EXPECT_TRUE(dialog.bar.SetGroupChildWindow(a, nullptr));
    EXPECT_EQ(dialog.bar.GetGroupWindow(a), dialog.bar.GetGroupList(a));
    ::DestroyWindow(own);
    // The image list is a local that dies with this function while the bar belongs to the fixture
    // and lives longer, so the bar has to let go of it first.
    dialog.bar.SetImageList(nullptr);
}

// Each record pairs a valid title, "New", with one bad field. If the bar applied the good part
// before finding the bad one, the title or the group count would give it away.
TEST_F(ShortcutBarTest, GroupRecordsWithAnyInvalidFieldAreRefusedWhole)
{
    CImageList headers;
    FillImages(headers, 16, {RGB(255, 0, 0)});
    dialog.bar.SetImageList(&headers);
    Add(u"A");
    // This is a real window whose parent is the dialog and not the bar, so it fails on its parent,
    // where 0x1234 fails for not being a window.
    HWND foreign = ::CreateWindowEx(0, u"STATIC", u"", WS_CHILD, 0, 0, 1, 1, dialog.m_hWnd, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        SHB_GROUPINFO info;
    };
    auto record = [](DWORD mask) {
        SHB_GROUPINFO i{};
        i.nMask = mask | SHB_GI_TEXT;
        i.pszText = const_cast<LPTSTR>(u"New");
        i.nTextMax = 3;
        return i;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown mask bit", record(0x1)});
    cases.push_back({"image past the list", [&] { auto i = record(SHB_GI_IMAGE); i.nImage = 1; return i; }()});
    cases.push_back({"negative image", [&] { auto i = record(SHB_GI_IMAGE); i.nImage = -1; return i; }()});
    cases.push_back({"expanded image past", [&] { auto i = record(SHB_GI_EXPANDED_IMAGE); i.nImageExpanded = 5; return i; }()});
    // With one group in the bar, position 2 lies beyond the end. The next row takes -4, just below
    // the special values -1 to -3.
    cases.push_back({"order past the end", [&] { auto i = record(SHB_GI_ORDER); i.nOrder = 2; return i; }()});
    cases.push_back({"order -4", [&] { auto i = record(SHB_GI_ORDER); i.nOrder = -4; return i; }()});
    cases.push_back({"view 4", [&] { auto i = record(SHB_GI_VIEW); i.nView = 4; return i; }()});
    cases.push_back({"view -1", [&] { auto i = record(SHB_GI_VIEW); i.nView = -1; return i; }()});
    cases.push_back({"not a window", [&] { auto i = record(SHB_GI_CHILD_WINDOW); i.hwndChild = reinterpret_cast<HWND>(0x1234); return i; }()});
    cases.push_back({"a child of another parent", [&] { auto i = record(SHB_GI_CHILD_WINDOW); i.hwndChild = foreign; return i; }()});
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.bar.InsertGroup(&c.info), 0u) << c.name;
        EXPECT_EQ(dialog.bar.GetGroupCount(), 1) << c.name;
        EXPECT_EQ(Titles(), std::vector<std::u16string>{u"A"}) << c.name;
        // The negative image is tried on insertion only, since for an existing group SetGroupImage
        // takes -1 as removing the image. The name is made a std::string because comparing two
        // char pointers would compare addresses.
        if (std::string(c.name) != "negative image") {
            EXPECT_FALSE(dialog.bar.SetGroupInfo(dialog.bar.FindGroupByOrder(0), &c.info)) << c.name;
            EXPECT_EQ(Titles(), std::vector<std::u16string>{u"A"}) << c.name << ": the title before it stays";
        }
    }
    // The owner may refuse an insertion.
    dialog.refuse.insert(SHB_NOTIFY_INSERT_GROUP);
    EXPECT_EQ(Add(u"B"), 0u);
    EXPECT_EQ(dialog.bar.GetGroupCount(), 1);
    ::DestroyWindow(foreign);
    dialog.bar.SetImageList(nullptr);
}

TEST_F(ShortcutBarTest, AClickOnAHeaderExpandsItsGroupAndTheOwnerMayRefuse)
{
    const HSHBGROUP a = Add(u"First"), b = Add(u"Second"), c = Add(u"Third");
    // The group farthest from the clicked header is opened first, so the click has a visible
    // change to make.
    dialog.bar.ExpandGroup(a);
    dt::PumpUntilIdle();
    dt::Click(dialog.bar.m_hWnd, HeaderCentre(c));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), c);
    EXPECT_FALSE(::IsWindowVisible(dialog.bar.GetGroupWindow(a)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(dialog.bar.GetGroupWindow(c)->m_hWnd));
    // The headers after the expanded one sit at the bottom of the bar.
    CRect client, third;
    dialog.bar.GetClientRect(&client);
    dialog.bar.GetHeaderRect(c, &third);
    // Headers are 18 pixels high here: the second starts at 18 and the third at 36. The third is
    // the last, so the child area follows it at 36 + 18 plus a margin of 5, which is 59.
    EXPECT_EQ(third.top, 36);
    CRect second;
    dialog.bar.GetHeaderRect(b, &second);
    EXPECT_EQ(second.top, 18);
    EXPECT_EQ(dialog.bar.GetChildArea(), CRect(5, 59, client.right - 5, client.bottom - 5));
    // Last gives null when no such notification came, so this stops the test before the next line
    // follows the pointer.
    ASSERT_NE(dialog.Last(SHB_NOTIFY_GROUP_EXPANDED), nullptr);
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_GROUP_EXPANDED)->group, c);
    dialog.refuse.insert(SHB_NOTIFY_EXPAND_GROUP);
    dt::Click(dialog.bar.m_hWnd, HeaderCentre(b));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), c);
}

TEST_F(ShortcutBarTest, TheExpansionSlideStepsTwentyThenFortyPixels)
{
    const HSHBGROUP a = Add(u"First"), b = Add(u"Second");
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_ANIMATE_EXPAND);
    dialog.bar.ExpandGroup(a);
    const CRect before = dialog.bar.GetChildArea();
    // At least 200 pixels gives n of 10 or more, enough frames to reach the faster second half.
    ASSERT_GE(before.Height(), 200);
    dialog.bar.ExpandGroup(b);
    const std::vector<CRect>& frames = dialog.bar.GetSlideFrames();
    // The loop below recomputes the slide from the starting height. For 200 pixels n is 10 and
    // half is 5: counts 0 to 5 take 20 pixels each, 120 in all, and from count 6 a frame takes 40
    // pixels and uses up two counts, so the next is count 8.
    const int n = before.Height() / 20, half = n / 2;
    ASSERT_FALSE(frames.empty());
    int bottom = before.bottom;
    int counter = 0;
    for (const CRect& frame : frames) {
        const int step = counter > half ? 40 : 20;
        if (counter > half) ++counter;
        bottom -= step;
        EXPECT_EQ(frame.bottom, bottom) << "frame " << counter;
        EXPECT_EQ(frame.top, before.top) << "the old window shrinks from the bottom";
        ++counter;
    }
    EXPECT_LT(static_cast<int>(frames.size()), n - 1) << "frames past the half way take two counts";
    // A child area lower than 40 pixels gives no frames.
    dialog.bar.SetWindowPos(nullptr, 0, 0, 200, 18 * 2 + 10 + 39, SWP_NOMOVE | SWP_NOZORDER);
    dialog.bar.ExpandGroup(a);
    ASSERT_LT(dialog.bar.GetChildArea().Height() + 10, 50);
    // The frames of the earlier slide must be gone as well, not just no new ones added.
    EXPECT_TRUE(dialog.bar.GetSlideFrames().empty());
}

TEST_F(ShortcutBarTest, DraggingAHeaderExchangesGroupsWithTheMarkerPointingTheWay)
{
    const HSHBGROUP a = Add(u"First"), b = Add(u"Second"), c = Add(u"Third");
    dialog.bar.ExpandGroup(c);
    // The marker's colour depends on the header colour: on this grey it is red, and on the reddish
    // headers further down it turns blue.
    dialog.bar.SetHeaderBackColor(0, RGB(192, 192, 192));
    dt::PumpUntilIdle();
    const HWND bar = dialog.bar.m_hWnd;
    // The expanded group's header: a press arms the 100 ms press timer.
    dt::MouseDown(bar, HeaderCentre(c));
    dt::PumpUntilIdle();
    // Moving while the press timer runs starts nothing.
    dt::MouseMove(bar, HeaderCentre(c) + CPoint(2, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetDragGroup(), 0u);
    ASSERT_NE(dialog.bar.GetPressTimer(), 0u);
    // The timer message is sent by hand with the bar's own timer id, so the test need not wait out
    // the 100 ms, and the handler has finished when SendMessage returns. From here on a move may
    // start the drag.
    dialog.bar.SendMessage(WM_TIMER, dialog.bar.GetPressTimer());
    dt::MouseMove(bar, HeaderCentre(c) + CPoint(4, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetDragGroup(), c);
    EXPECT_EQ(::GetCapture(), bar);
    dt::MouseMove(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetDropTargetGroup(), b);
    // The marker: a red frame round the target, arrows up (the target is above).
    CRect target;
    dialog.bar.GetHeaderRect(b, &target);
    // This point lies 30 pixels along the top edge, clear of the arrows, so it tests the frame
    // alone.
    EXPECT_EQ(dt::PixelAt(bar, target.left + 30, target.top), RGB(255, 0, 0));
    CRect r = target;
    // The arrows are drawn inside the header, and the rectangle shrunk by 4 pixels on each side
    // gives the corners from which their pixels are measured.
    r.DeflateRect(4, 4);
    EXPECT_EQ(dt::PixelAt(bar, r.left + 3, r.top), RGB(255, 0, 0)) << "tip of the left up arrow";
    EXPECT_EQ(dt::PixelAt(bar, r.right - 3, r.top + 3), RGB(255, 0, 0)) << "bar of the right up arrow";
    EXPECT_NE(dt::PixelAt(bar, r.left + 3, r.bottom), RGB(255, 0, 0)) << "no down arrow";
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_header_drag_up.png")));
    dt::MouseUp(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    // The third group was dropped on the second, and the two have changed places.
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"First", u"Third", u"Second"}));
    EXPECT_EQ(dialog.bar.GetDragGroup(), 0u);
    EXPECT_NE(::GetCapture(), bar);
    ASSERT_NE(dialog.Last(SHB_NOTIFY_MOVE_GROUP), nullptr);
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_MOVE_GROUP)->group, c);

    // Dragging the first header down onto the last, over headers close to
    // red: blue arrows pointing down.
    dialog.bar.SetHeaderBackColor(0, RGB(230, 40, 40));
    dt::MouseDown(bar, HeaderCentre(a));
    dt::PumpUntilIdle();
    ASSERT_NE(dialog.bar.GetPressTimer(), 0u);
    dialog.bar.SendMessage(WM_TIMER, dialog.bar.GetPressTimer());
    dt::MouseMove(bar, HeaderCentre(a) + CPoint(4, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetDragGroup(), a);
    dt::MouseMove(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetDropTargetGroup(), b);
    // The rectangle is read again because the first drop moved this group to the last position.
    dialog.bar.GetHeaderRect(b, &target);
    r = target;
    r.DeflateRect(4, 4);
    EXPECT_EQ(dt::PixelAt(bar, r.left + 3, r.bottom), RGB(0, 0, 255)) << "tip of the left down arrow";
    EXPECT_NE(dt::PixelAt(bar, r.left + 3, r.top), RGB(0, 0, 255)) << "no up arrow";
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_header_drag_down.png")));
    // The refusal is set with the drag already under way, so the marker is still shown and it is
    // the drop that gets turned down. An accepted drop would have exchanged First and Second.
    dialog.refuse.insert(SHB_NOTIFY_MOVE_GROUP);
    dt::MouseUp(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"First", u"Third", u"Second"})) << "the owner refused";
}

TEST_F(ShortcutBarTest, RestingOnAHeaderExpandsItWhenTheHoverTimerFires)
{
    const HSHBGROUP a = Add(u"First"), b = Add(u"Second");
    dialog.bar.ExpandGroup(a);
    const HWND bar = dialog.bar.m_hWnd;
    dt::MouseMove(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetHoverGroup(), 0u) << "without the auto-expand style nothing waits";
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_AUTO_EXPAND);
    // The point is one pixel away from the last one, so the pointer really moves under the new
    // style.
    dt::MouseMove(bar, HeaderCentre(b) + CPoint(1, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.bar.GetHoverGroup(), b);
    ASSERT_NE(dialog.bar.GetHoverTimer(), 0u);
    // The timer finds the pointer gone to the child area: nothing expands.
    dt::MouseMove(dialog.bar.GetGroupWindow(a)->m_hWnd, CPoint(5, 5));
    dt::PumpUntilIdle();
    // The handler looks again at where the pointer is instead of trusting the group it was armed
    // for, and it forgets that group even when nothing expands.
    dialog.bar.SendMessage(WM_TIMER, dialog.bar.GetHoverTimer());
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), a);
    EXPECT_EQ(dialog.bar.GetHoverGroup(), 0u);
    // Back on the header, the timer expands it.
    dt::MouseMove(bar, HeaderCentre(b));
    dt::PumpUntilIdle();
    ASSERT_NE(dialog.bar.GetHoverTimer(), 0u);
    dialog.bar.SendMessage(WM_TIMER, dialog.bar.GetHoverTimer());
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), b);
    // An OLE drag resting on a header arms the timer even without the style
    // (0x5D3 without its no-drop bit).
    dialog.bar.SetBarStyle(0x5D1);
    SHBDropTargetEvent event{};
    event.pWnd = &dialog.bar;
    event.point = HeaderCentre(a);
    // A result of 1 says that the bar has dealt with the message; the drop effect itself comes
    // back in event.nResult.
    EXPECT_EQ(dialog.bar.SendMessage(UM_SHB_DRAGOVER, 0, reinterpret_cast<LPARAM>(&event)), 1);
    EXPECT_EQ(event.nResult, static_cast<LRESULT>(DROPEFFECT_NONE)) << "the bar takes no drop";
    EXPECT_EQ(dialog.bar.GetHoverGroup(), a);
    // The relayed event carries a point but does not move the pointer. The pointer must be on the
    // header too, because the timer checks it before expanding.
    dt::MouseMove(bar, HeaderCentre(a));
    dialog.bar.SendMessage(WM_TIMER, dialog.bar.GetHoverTimer());
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), a);
    // With the no-drop style the relayed drag goes unanswered.
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_NO_DROP);
    // A result of 0 means the message was not handled, unlike the 1 returned above for the same
    // event.
    EXPECT_EQ(dialog.bar.SendMessage(UM_SHB_DRAGOVER, 0, reinterpret_cast<LPARAM>(&event)), 0);
}

TEST_F(ShortcutBarTest, TheContextMenuOffersWhatTheStyleAllows)
{
    const HSHBGROUP a = Add(u"First");
    Add(u"Second");
    dialog.bar.ExpandGroup(a);
    COXSHBListCtrl* list = dialog.bar.GetGroupList(a);
    dialog.bar.InsertGroupListItem(a, 0, u"Item", -1, 0);
    // Builds the menu for a point in the bar's client area and returns its command ids without
    // showing it, as an open popup would hold up the test. The single value 0xFFFF marks that no
    // menu was built, which keeps that case apart from a menu built with no entries.
    auto menuOf = [&](DWORD style, CPoint client) {
        dialog.bar.SetBarStyle(style);
        CPoint screen = client;
        dialog.bar.ClientToScreen(&screen);
        CMenu menu;
        std::vector<UINT> ids;
        if (!dialog.bar.BuildContextMenu(screen, menu)) return std::vector<UINT>{0xFFFF};
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(static_cast<int>(i)));
        return ids;
    };
    CRect item;
    list->GetItemRect(0, &item, LVIR_ICON);
    CPoint onItem = item.CenterPoint();
    list->ClientToScreen(&onItem);
    dialog.bar.ScreenToClient(&onItem);
    // The icon rectangle can be empty, and its centre would then not hit the item, so the label is
    // used in its place. Either way the point goes from list to screen to bar coordinates, as the
    // cases expect.
    if (item.IsRectEmpty()) {
        CRect label;
        list->GetItemRect(0, &label, LVIR_LABEL);
        onItem = label.CenterPoint();
        list->ClientToScreen(&onItem);
        dialog.bar.ScreenToClient(&onItem);
    }
    // GetMenuItemID returns 0 for a separator.
    const UINT sep = 0;
    struct Case {
        const char* name;
        DWORD style;
        CPoint at;
        std::vector<UINT> ids;
    } cases[] = {
        {"plain, on a header", 0, HeaderCentre(a), {1524, 1525}},
        {"edit groups, on a header", SHB_STYLE_EDIT_GROUPS, HeaderCentre(a), {1526, sep, 1524, 1525, sep, 1527, 1528}},
        {"edit items, on an item", SHB_STYLE_EDIT_ITEMS, onItem, {1524, 1525, sep, 1625, 1624}},
        {"edit items, on a header", SHB_STYLE_EDIT_ITEMS, HeaderCentre(a), {1524, 1525}},
    };
    for (const Case& c : cases) EXPECT_EQ(menuOf(c.style, c.at), c.ids) << c.name;
    // Over empty background the menu is for the expanded group; on an empty bar only "Add New Group".
    dialog.bar.DeleteAllGroups();
    EXPECT_EQ(menuOf(SHB_STYLE_EDIT_GROUPS, CPoint(50, 300)), std::vector<UINT>{1526});
    EXPECT_EQ(menuOf(0, CPoint(50, 300)), std::vector<UINT>{});
    // "Add New Group" on an empty bar expands the new group and opens its title.
    dialog.bar.SetBarStyle(SHB_STYLE_EDIT_GROUPS);
    // The command is sent straight to the bar, as choosing the menu entry would do.
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_ADD_GROUP);
    dt::PumpUntilIdle();
    ASSERT_EQ(dialog.bar.GetGroupCount(), 1);
    EXPECT_EQ(dialog.bar.GetExpandedGroup(), dialog.bar.FindGroupByOrder(0));
    EXPECT_EQ(dialog.bar.GetEditedGroup(), dialog.bar.FindGroupByOrder(0));
    // The owner may take the menu.
    dialog.refuse.insert(SHB_NOTIFY_CONTEXT_MENU);
    EXPECT_EQ(menuOf(SHB_STYLE_EDIT_GROUPS, CPoint(50, 300)), std::vector<UINT>{0xFFFF});
}

TEST_F(ShortcutBarTest, ATitleRenameIsKeptWithEnterAndCancelledWithEscape)
{
    const HSHBGROUP a = Add(u"Alpha");
    dialog.bar.ExpandGroup(a);
    EXPECT_EQ(dialog.bar.EditGroupHeader(a), nullptr) << "renaming needs the edit-groups style";
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_EDIT_GROUPS);
    ASSERT_NE(dialog.bar.EditGroupHeader(a), nullptr);
    Pump();
    // The edit box needs the focus before typing starts, since keystrokes go to the focused
    // window.
    EXPECT_EQ(::GetFocus(), dialog.bar.GetTitleEdit()->m_hWnd);
    dt::Type(u"Omega");
    dt::Press(VK_RETURN);
    Pump();
    // Typing replaced the old title instead of adding to it: the result is Omega and not
    // AlphaOmega.
    EXPECT_EQ(dialog.bar.GetGroupText(a), CString(u"Omega"));
    EXPECT_EQ(dialog.bar.GetEditedGroup(), 0u);
    ASSERT_NE(dialog.Last(SHB_NOTIFY_END_RENAME_GROUP), nullptr);
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_END_RENAME_GROUP)->text, u"Omega");

    ASSERT_NE(dialog.bar.EditGroupHeader(a), nullptr);
    Pump();
    dt::Type(u"Lost");
    dt::Press(VK_ESCAPE);
    Pump();
    EXPECT_EQ(dialog.bar.GetGroupText(a), CString(u"Omega"));
    // The text reported is the title that stays; the abandoned "Lost" must not appear in it.
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_END_RENAME_GROUP)->text, u"Omega") << "the owner hears of the cancel";
    // The edit box is hidden after use and not destroyed, so the next rename can show it again.
    EXPECT_FALSE(::IsWindowVisible(dialog.bar.GetTitleEdit()->m_hWnd));

    // The owner refusing the new title keeps the old one.
    dialog.refuse.insert(SHB_NOTIFY_END_RENAME_GROUP);
    ASSERT_NE(dialog.bar.EditGroupHeader(a), nullptr);
    Pump();
    dt::Type(u"Refused");
    dt::Press(VK_RETURN);
    Pump();
    // Enter did end the edit, but the title is changed only if the owner agrees, so Omega stays.
    EXPECT_EQ(dialog.bar.GetGroupText(a), CString(u"Omega"));
}

} // namespace
