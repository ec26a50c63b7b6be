// The tab control: items, selection by mouse and keyboard with the veto of
// TCN_SELCHANGING, geometry, tabs down the left or right edge.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/tabctrl.h"
#include "platform/win/commctrl/updown.h"

#include <filesystem>

namespace {

namespace dt = vesk::display::test;

class TabControl : public bars::BarTest {
protected:
    HWND MakeTabs(DWORD style, std::initializer_list<const char16_t*> names, RECT r = {10, 10, 410, 210})
    {
        HWND tc = Ctl(WC_TABCONTROL, nullptr, style | WS_TABSTOP, r, 70);
        int i = 0;
        for (const char16_t* n : names) {
            TCITEM it{};
            it.mask = TCIF_TEXT | TCIF_PARAM;
            it.pszText = const_cast<LPWSTR>(n);
            it.lParam = 100 + i;
            EXPECT_EQ(SendMessage(tc, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it)), i);
            ++i;
        }
        dt::PumpUntilIdle();
        return tc;
    }
    static RECT ItemRect(HWND tc, int i)
    {
        RECT r{};
        SendMessage(tc, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(TabControl, ItemsAndBadIndexes)
{
    HWND tc = MakeTabs(0, {u"General", u"Build", u"Debug"});
    EXPECT_EQ(SendMessage(tc, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 0) << "the first tab inserted is selected";
    WCHAR buf[32];
    TCITEM it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = buf;
    it.cchTextMax = 32;
    EXPECT_TRUE(SendMessage(tc, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(std::u16string(buf), u"Build");
    EXPECT_EQ(it.lParam, 101);
    it.pszText = const_cast<LPWSTR>(u"Run");
    it.mask = TCIF_TEXT;
    EXPECT_TRUE(SendMessage(tc, TCM_SETITEM, 2, reinterpret_cast<LPARAM>(&it)));
    // Inserting before the selection moves it along.
    SendMessage(tc, TCM_SETCURSEL, 1, 0);
    TCITEM first{};
    first.mask = TCIF_TEXT;
    first.pszText = const_cast<LPWSTR>(u"Files");
    EXPECT_EQ(SendMessage(tc, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&first)), 0);
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(SendMessage(tc, TCM_DELETEITEM, 2, 0));
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(codes.empty()) << "changes by message send no notifications";

    it.pszText = buf;
    struct Bad {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } bad[] = {
        {TCM_GETITEM, 9, reinterpret_cast<LPARAM>(&it), FALSE}, {TCM_GETITEM, 0, 0, FALSE},
        {TCM_SETITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it), FALSE}, {TCM_DELETEITEM, 9, 0, FALSE},
        {TCM_SETCURSEL, 9, 0, -1}, {TCM_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&buf), FALSE},
        {TCM_GETITEMRECT, 0, 0, FALSE}, {TCM_INSERTITEM, 0, 0, -1}, {TCM_HITTEST, 0, 0, -1},
        {TCM_HIGHLIGHTITEM, 9, TRUE, FALSE},
    };
    for (const Bad& b : bad) EXPECT_EQ(SendMessage(tc, b.msg, b.w, b.l), b.want) << std::hex << b.msg;
    EXPECT_TRUE(SendMessage(tc, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessage(tc, TCM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(TabControl, ClickSelectsAfterAskingAndCanBeRefused)
{
    HWND tc = MakeTabs(0, {u"One", u"Two", u"Three"});
    bool refuse = false;
    int selDuringChanging = -2;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != TCN_SELCHANGING) return false;
        selDuringChanging = static_cast<int>(SendMessage(tc, TCM_GETCURSEL, 0, 0));
        *r = refuse;
        return true;
    };
    dt::Click(tc, Centre(ItemRect(tc, 2)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(selDuringChanging, 0) << "TCN_SELCHANGING comes while the old tab is still selected";
    EXPECT_EQ(Sequence({TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    codes.clear();
    refuse = true;
    dt::Click(tc, Centre(ItemRect(tc, 1)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CountCode(TCN_SELCHANGE), 0);
    // A click on the selected tab changes nothing.
    codes.clear();
    dt::Click(tc, Centre(ItemRect(tc, 2)));
    dt::PumpUntilIdle();
    EXPECT_EQ(CountCode(TCN_SELCHANGING), 0);
    dt::Click(tc, Centre(ItemRect(tc, 2)), dt::Button::Right);
    dt::PumpUntilIdle();
    EXPECT_EQ(CountCode(NM_RCLICK), 1);
}

TEST_F(TabControl, KeyboardMovesTheSelection)
{
    HWND tc = MakeTabs(0, {u"One", u"Two", u"Three"});
    SetFocus(tc);
    dt::PumpUntilIdle();
    dt::Press(VK_RIGHT);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(CountCode(TCN_KEYDOWN), 1);
    EXPECT_EQ(CountCode(TCN_SELCHANGE), 1);
    dt::Press(VK_END);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2);
    dt::Press(VK_RIGHT);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2) << "no wrapping with arrows";
    dt::Press(VK_TAB, false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 0) << "Ctrl+Tab goes round";
    dt::Press(VK_TAB, true, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2);
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != TCN_SELCHANGING) return false;
        *r = TRUE;
        return true;
    };
    dt::Press(VK_LEFT);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 2) << "vetoed";
}

TEST_F(TabControl, GeometryRowsAndHitTest)
{
    HWND tc = MakeTabs(TCS_MULTILINE, {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta"}, {10, 10, 190, 210});
    EXPECT_GE(SendMessage(tc, TCM_GETROWCOUNT, 0, 0), 2);
    // The selected tab's row sits next to the display area.
    SendMessage(tc, TCM_SETCURSEL, 0, 0);
    int rows = static_cast<int>(SendMessage(tc, TCM_GETROWCOUNT, 0, 0));
    RECT sel = ItemRect(tc, 0), last = ItemRect(tc, 5);
    EXPECT_GT(sel.top, last.top);
    RECT display{0, 0, 180, 200};
    SendMessage(tc, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GE(display.top, sel.bottom);
    RECT back = display;
    SendMessage(tc, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.top, 0);
    EXPECT_EQ(back.right, 180);
    EXPECT_EQ(back.bottom, 200);
    (void)rows;

    TCHITTESTINFO hi{Centre(ItemRect(tc, 3)), 0};
    EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 3);
    EXPECT_TRUE(hi.flags & TCHT_ONITEM);
    hi.pt = POINT{90, 180};
    EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1);
    EXPECT_EQ(hi.flags, TCHT_NOWHERE);

    SendMessage(tc, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 30));
    EXPECT_EQ(ItemRect(tc, 1).bottom - ItemRect(tc, 1).top, 30);
}

TEST_F(TabControl, ATabIsAsWideAsItsTextInTheFontOfTheMoment)
{
    HWND tc = MakeTabs(0, {u"Ab", u"Cd"});
    const auto width = [&](int i) {
        const RECT r = ItemRect(tc, i);
        return r.right - r.left;
    };
    const int narrow = width(0);
    // A longer text widens its tab alone, and a shorter one narrows it again.
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(u"A much longer name for the first tab");
    SendMessage(tc, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_GT(width(0), narrow + 100);
    EXPECT_EQ(width(1), narrow);
    it.pszText = const_cast<LPWSTR>(u"Ab");
    SendMessage(tc, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(width(0), narrow);
    // A bigger font widens every tab (the narrow ones hold a minimum width:
    // the texts are made long enough to pass it).
    it.pszText = const_cast<LPWSTR>(u"A name of some length");
    SendMessage(tc, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    const int before = width(0);
    HFONT big = CreateFont(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    SendMessage(tc, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    EXPECT_GT(width(0), before + 50);
    SendMessage(tc, WM_SETFONT, 0, FALSE);
    EXPECT_EQ(width(0), before);
    DeleteObject(big);
}

TEST_F(TabControl, OwnerDrawnTabs)
{
    HWND tc = MakeTabs(TCS_OWNERDRAWFIXED, {u"A", u"B"});
    std::vector<std::pair<UINT, UINT>> drawn;
    onDrawItem = [&](DRAWITEMSTRUCT* dis, LRESULT* r) {
        EXPECT_EQ(dis->CtlType, ODT_TAB);
        drawn.emplace_back(dis->itemID, dis->itemState & ODS_SELECTED);
        EXPECT_EQ(dis->itemData, 100u + dis->itemID);
        *r = TRUE;
        return true;
    };
    InvalidateRect(tc, nullptr, TRUE);
    UpdateWindow(tc);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], std::make_pair(1u, 0u));
    EXPECT_EQ(drawn[1], std::make_pair(0u, static_cast<UINT>(ODS_SELECTED)));
}

// Tabs down the side are the tabs of a row laid along the edge: each
// rectangle, hit test and display area is the one of a horizontal control
// of the swapped size with its axes exchanged (top row <-> left column,
// bottom row <-> right column), and a row that wraps becomes another column.
TEST_F(TabControl, TabsDownTheSideAreTheRowTurnedOnItsEdge)
{
    const struct {
        const char* name;
        DWORD vertical;
        DWORD across; // the horizontal style of the same layout
        bool right;
    } cases[] = {
        {"left", TCS_VERTICAL | TCS_MULTILINE, TCS_MULTILINE, false},
        {"right", TCS_VERTICAL | TCS_MULTILINE | TCS_RIGHT, TCS_MULTILINE | TCS_BOTTOM, true},
        {"left buttons", TCS_VERTICAL | TCS_BUTTONS, TCS_BUTTONS | TCS_MULTILINE, false},
        {"right buttons", TCS_VERTICAL | TCS_BUTTONS | TCS_RIGHT, TCS_BUTTONS | TCS_MULTILINE | TCS_BOTTOM, true},
    };
    auto names = {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta"};
    auto swap = [](RECT r) { return RECT{r.top, r.left, r.bottom, r.right}; };
    for (const auto& c : cases) {
        // 160 wide, 190 high: seven tabs take more than one column.
        HWND tc = MakeTabs(c.vertical, names, {10, 10, 170, 200});
        HWND flat = MakeTabs(c.across, names, {200, 10, 390, 170});
        for (HWND h : {tc, flat}) SendMessage(h, TCM_SETCURSEL, 1, 0);
        const int n = static_cast<int>(SendMessage(tc, TCM_GETITEMCOUNT, 0, 0));
        EXPECT_GE(SendMessage(tc, TCM_GETROWCOUNT, 0, 0), 2) << c.name << ": several columns";
        EXPECT_EQ(SendMessage(tc, TCM_GETROWCOUNT, 0, 0), SendMessage(flat, TCM_GETROWCOUNT, 0, 0)) << c.name;
        int outermost = c.right ? 160 : 0, selColumn = ItemRect(tc, 1).left;
        for (int i = 0; i < n; ++i) {
            RECT r = ItemRect(tc, i), want = swap(ItemRect(flat, i));
            EXPECT_TRUE(EqualRect(&r, &want)) << c.name << " tab " << i << ": " << r.left << "," << r.top << ","
                                              << r.right << "," << r.bottom;
            EXPECT_GT(r.bottom - r.top, r.right - r.left) << c.name << " tab " << i << " runs along the edge";
            EXPECT_TRUE(r.left >= 0 && r.right <= 160 && r.top >= 0 && r.bottom <= 190) << c.name << " tab " << i;
            outermost = c.right ? std::min<int>(outermost, r.left) : std::max<int>(outermost, r.right);
            if (i > 0 && ItemRect(tc, i - 1).left == r.left)
                EXPECT_GE(r.top, ItemRect(tc, i - 1).bottom) << c.name << ": top to bottom in a column";
            // Every tab answers a hit test at its centre, on its label.
            TCHITTESTINFO hi{Centre(r), 0};
            EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), i) << c.name;
            EXPECT_EQ(hi.flags, static_cast<UINT>(TCHT_ONITEMLABEL)) << c.name;
        }
        // The first tab sits at the top, on the outer edge or in the column
        // next to the display area.
        EXPECT_LE(ItemRect(tc, 0).top, 2) << c.name;
        // The selected tab's column stands next to the display area.
        RECT display{0, 0, 160, 190};
        SendMessage(tc, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        RECT flatDisplay{0, 0, 190, 160};
        SendMessage(flat, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&flatDisplay));
        RECT wantDisplay = swap(flatDisplay);
        EXPECT_TRUE(EqualRect(&display, &wantDisplay)) << c.name << ": display " << display.left << "," << display.top
                                                       << "," << display.right << "," << display.bottom;
        if (c.right) {
            EXPECT_LE(display.right, outermost) << c.name;
            if (!(c.vertical & TCS_BUTTONS)) EXPECT_GE(ItemRect(tc, 1).left, display.right) << c.name;
        } else {
            EXPECT_GE(display.left, outermost) << c.name;
            if (!(c.vertical & TCS_BUTTONS)) EXPECT_LE(ItemRect(tc, 1).right, display.left) << c.name;
        }
        // Both ways: the window rectangle of a display area gives it back.
        RECT back = display;
        SendMessage(tc, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.left, 0) << c.name;
        EXPECT_EQ(back.top, 0) << c.name;
        EXPECT_EQ(back.right, 160) << c.name;
        EXPECT_EQ(back.bottom, 190) << c.name;
        RECT page{30, 20, 130, 170}, grown = page;
        SendMessage(tc, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&grown));
        EXPECT_TRUE(c.right ? grown.right > page.right : grown.left < page.left) << c.name << ": room for the tabs";
        SendMessage(tc, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&grown));
        EXPECT_TRUE(EqualRect(&grown, &page)) << c.name;
        // Nothing in the display area, nor below the last tab of a column.
        TCHITTESTINFO none{Centre(display), 0};
        EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&none)), -1) << c.name;
        EXPECT_EQ(none.flags, static_cast<UINT>(TCHT_NOWHERE)) << c.name;
        RECT last = ItemRect(tc, n - 1);
        none.pt = POINT{(last.left + last.right) / 2, last.bottom + 3};
        if (none.pt.y < 190) EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&none)), -1) << c.name;
        // A real click on a tab of another column selects it.
        int other = -1;
        for (int i = 0; i < n && other < 0; ++i)
            if (ItemRect(tc, i).left != selColumn) other = i;
        ASSERT_GE(other, 0) << c.name;
        dt::Click(tc, Centre(ItemRect(tc, other)));
        dt::PumpUntilIdle();
        EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), other) << c.name;
        DestroyWindow(tc);
        DestroyWindow(flat);
    }
}

// An image on a tab down the side comes first in reading order: at the
// bottom of a tab on the left edge (its text reads upward), at the top of
// one on the right edge.
TEST_F(TabControl, TheImageOfATabDownTheSideIsHitWhereTheTextBegins)
{
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HBITMAP bmp = CreateBitmap(16, 16, 1, 32, nullptr);
    ImageList_Add(il, bmp, nullptr);
    for (bool right : {false, true}) {
        HWND tc = MakeTabs(TCS_VERTICAL | TCS_MULTILINE | (right ? TCS_RIGHT : 0), {u"Output", u"Find"}, {10, 10, 170, 300});
        SendMessage(tc, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
        TCITEM it{};
        it.mask = TCIF_IMAGE;
        it.iImage = 0;
        SendMessage(tc, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
        RECT r = ItemRect(tc, 0);
        const int x = (r.left + r.right) / 2;
        const POINT start{x, right ? r.top + 8 : r.bottom - 8}, end{x, right ? r.bottom - 4 : r.top + 4};
        TCHITTESTINFO hi{start, 0};
        EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0) << right;
        EXPECT_EQ(hi.flags, static_cast<UINT>(TCHT_ONITEMICON)) << right;
        hi = TCHITTESTINFO{end, 0};
        EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0) << right;
        EXPECT_EQ(hi.flags, static_cast<UINT>(TCHT_ONITEMLABEL)) << right;
        SendMessage(tc, TCM_SETIMAGELIST, 0, 0);
        DestroyWindow(tc);
    }
    DeleteObject(bmp);
    ImageList_Destroy(il);
}

// Tabs on the left and on the right, drawn and saved as
// build/test/snapshots/tab-control-vertical.png. The text is turned: the tops
// of the letters face the outer edge, so the bars of "TTTT" make a line
// near the outer side of the text.
TEST_F(TabControl, TabsDownTheSideDrawTheirTextTurnedTowardTheOuterEdge)
{
    HWND left = MakeTabs(TCS_VERTICAL | TCS_MULTILINE, {u"TTTT", u"Build", u"Debug output"}, {10, 10, 200, 380});
    HWND right = MakeTabs(TCS_VERTICAL | TCS_MULTILINE | TCS_RIGHT, {u"TTTT", u"Build", u"Debug output"}, {250, 10, 440, 380});
    for (HWND tc : {left, right}) SendMessage(tc, TCM_SETCURSEL, 2, 0);
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    dt::PumpUntilIdle();
    for (HWND tc : {left, right}) {
        const bool onRight = tc == right;
        RECT r = ItemRect(tc, 0);
        // The ink of the label and, per column, how much of it there is.
        RECT ink{r.right, r.bottom, r.left, r.top};
        std::vector<int> perColumn(static_cast<size_t>(r.right - r.left), 0);
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x) {
                COLORREF p = dt::PixelAt(tc, x, y);
                if (GetRValue(p) + GetGValue(p) + GetBValue(p) > 200) continue;
                ink = RECT{std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                           std::max<int>(ink.bottom, y + 1)};
                ++perColumn[static_cast<size_t>(x - r.left)];
            }
        ASSERT_LT(ink.left, ink.right) << onRight << ": the label is drawn";
        EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left)) << onRight << ": the text runs down the tab";
        const int densest = static_cast<int>(std::max_element(perColumn.begin(), perColumn.end()) - perColumn.begin()) + r.left;
        const int middle = (ink.left + ink.right) / 2;
        if (onRight) EXPECT_GT(densest, middle) << "reads downward: the letters' tops face right";
        else EXPECT_LT(densest, middle) << "reads upward: the letters' tops face left";
        // The display area is drawn beside the tabs, not over them.
        RECT display{0, 0, 190, 370};
        SendMessage(tc, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        RECT selected = ItemRect(tc, 2);
        EXPECT_TRUE(onRight ? selected.left >= display.right : selected.right <= display.left) << onRight;
    }
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dt::SaveWindowPng(host, (dir / "tab-control-vertical.png").string()));
}

// One row of tabs wider than the control scrolls: an up-down control at the
// row's right end moves it by one tab per click, the tabs before the first
// visible one leave on the left, and a tab being selected comes into view.
TEST_F(TabControl, ARowTooWideScrollsByOneTabWithArrowsAtItsEnd)
{
    auto names = {u"Documents", u"Contents", u"Index", u"Search", u"Favorites", u"Bookmarks"};
    HWND tc = MakeTabs(0, names, {10, 10, 200, 150});
    const int n = static_cast<int>(SendMessage(tc, TCM_GETITEMCOUNT, 0, 0));
    HWND arrows = FindWindowEx(tc, nullptr, UPDOWN_CLASS, nullptr);
    ASSERT_NE(arrows, nullptr) << "a row that does not fit gets arrows";
    EXPECT_TRUE(IsWindowVisible(arrows));
    EXPECT_TRUE(GetWindowLong(arrows, GWL_STYLE) & UDS_HORZ);
    RECT ar{};
    GetWindowRect(arrows, &ar);
    MapWindowPoints(nullptr, tc, reinterpret_cast<POINT*>(&ar), 2);
    const RECT first = ItemRect(tc, 0);
    EXPECT_EQ(ar.right, 190) << "at the right end";
    EXPECT_EQ(ar.bottom, first.bottom) << "on the row of tabs";
    EXPECT_EQ(ar.right - ar.left, 2 * GetSystemMetrics(SM_CXHSCROLL));
    int lo = -1, hi = -1;
    SendMessage(arrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    ASSERT_GT(hi, 0);
    EXPECT_LT(hi, n);
    const POINT right{ar.right - ar.left - 4, (ar.bottom - ar.top) / 2}, left{4, (ar.bottom - ar.top) / 2};

    // Every tab can be reached: the right arrow brings each one in, a click
    // selects it, and it is whole left of the arrows.
    for (int step = 1; step <= hi + 2; ++step) {
        dt::Click(arrows, right);
        dt::PumpUntilIdle();
        const int shown = std::min(step, hi);
        EXPECT_EQ(SendMessage(arrows, UDM_GETPOS32, 0, 0), shown) << step;
        EXPECT_EQ(ItemRect(tc, shown).left, first.left) << step << ": one tab along per click, none past the end";
        EXPECT_LT(ItemRect(tc, shown - 1).left, 0) << step << ": the tab before it has left";
    }
    EXPECT_LE(ItemRect(tc, n - 1).right, ar.left) << "at the end the last tab is whole";
    dt::Click(tc, Centre(ItemRect(tc, n - 1)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), n - 1);
    dt::Click(arrows, left);
    dt::PumpUntilIdle();
    EXPECT_EQ(ItemRect(tc, hi - 1).left, first.left) << "the left arrow goes back one tab";

    // Selecting a tab out of view scrolls it in, by keys and by message.
    SetFocus(tc);
    dt::Press(VK_HOME);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tc, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ItemRect(tc, 0).left, first.left);
    EXPECT_EQ(SendMessage(arrows, UDM_GETPOS32, 0, 0), 0);
    dt::Press(VK_END);
    dt::PumpUntilIdle();
    EXPECT_LE(ItemRect(tc, n - 1).right, ar.left);
    EXPECT_GE(ItemRect(tc, n - 1).left, 0);
    SendMessage(tc, TCM_SETCURSEL, 1, 0);
    EXPECT_EQ(ItemRect(tc, 1).left, first.left);
    SendMessage(tc, TCM_SETCURSEL, 3, 0);
    EXPECT_LE(ItemRect(tc, 3).right, ar.left);
    const int p = static_cast<int>(SendMessage(arrows, UDM_GETPOS32, 0, 0));
    EXPECT_TRUE(p >= 1 && p <= 3) << p;
    if (p > 1) EXPECT_GT(ItemRect(tc, 3).right + ItemRect(tc, p).left - ItemRect(tc, p - 1).left, ar.left) << "no further than needed";
    TCHITTESTINFO hi3{Centre(ItemRect(tc, 3)), 0};
    EXPECT_EQ(SendMessage(tc, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi3)), 3) << "hits follow the scrolling";

    // Room for every tab: the arrows go and the row starts at the first tab.
    MoveWindow(tc, 10, 10, 700, 140, TRUE);
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(arrows));
    EXPECT_EQ(ItemRect(tc, 0).left, first.left);
    MoveWindow(tc, 10, 10, 190, 140, TRUE);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(arrows)) << "and come back when it narrows";
    EXPECT_LE(ItemRect(tc, 3).right, ar.left) << "the selected tab stays in view";

    // Stacked tabs never scroll.
    HWND multi = MakeTabs(TCS_MULTILINE, names, {10, 160, 200, 300});
    EXPECT_EQ(FindWindowEx(multi, nullptr, UPDOWN_CLASS, nullptr), nullptr);
}

} // namespace
