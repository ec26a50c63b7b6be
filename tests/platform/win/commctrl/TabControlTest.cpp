// The tab control: items, selection by mouse and keyboard with the veto of
// TCN_SELCHANGING, geometry.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/tabctrl.h"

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

} // namespace
