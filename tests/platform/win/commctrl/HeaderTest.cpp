// The header control: items, order, hit testing and divider tracking by
// injected mouse input with the notifications a parent relies on.
#include "tests/platform/win/commctrl/ListViewFixture.h"

using namespace cctest;

namespace {

class Header : public CommonControlTest {
protected:
    // Three items of 100 pixels put the dividers at 100, 200 and 300 in a control 400 wide, which
    // leaves the last 100 pixels empty. The mouse positions in the tests depend on these numbers.
    HWND Make3()
    {
        HWND h = Ctl(WC_HEADER, u"", HDS_BUTTONS | HDS_HORZ, {10, 10, 410, 34}, 300);
        const char16_t* names[] = {u"One", u"Two", u"Three"};
        for (int i = 0; i < 3; ++i) {
            HDITEM it{};
            it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            it.pszText = const_cast<LPWSTR>(names[i]);
            it.cxy = 100;
            it.fmt = HDF_STRING | HDF_LEFT;
            // The message returns the new item's index, or -1 on failure.
            EXPECT_EQ(SendMessage(h, HDM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)), i);
        }
        return h;
    }
    // Takes an item index, not a position on screen. Gives 0 if the item can't be read, as the
    // structure starts zeroed.
    int Width(HWND h, int i)
    {
        HDITEM it{};
        it.mask = HDI_WIDTH;
        SendMessage(h, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        return it.cxy;
    }
};

TEST_F(Header, TracksDividerWithNotifications)
{
    HWND h = Make3();
    std::vector<int> trackWidths;
    answer = [&](NMHDR* n, LRESULT*) {
        // While tracking, pitem carries the width proposed by the mouse, so these values show each
        // step before the final width is set.
        if (n->code == HDN_TRACK) trackWidths.push_back(reinterpret_cast<NMHEADER*>(n)->pitem->cxy);
    };
    dt::MouseDown(h, POINT{100, 10}); // on the divider after "One"
    dt::MouseMove(h, POINT{120, 10});
    dt::PumpUntilIdle(); // moves still queued would merge into one
    dt::MouseMove(h, POINT{140, 10});
    dt::MouseUp(h, POINT{140, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(Width(h, 0), 140);
    EXPECT_EQ(trackWidths, (std::vector<int>{120, 140}));
    // The width change is reported after HDN_ENDTRACK, once, however many tracking steps came
    // before.
    std::vector<UINT> want{HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED};
    EXPECT_EQ(CodesIn(HDN_FIRST, HDN_LAST), want);
    for (auto& n : got) EXPECT_EQ(n.item, 0);
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 140);

    // A parent refusing HDN_BEGINTRACK keeps the width.
    answer = [](NMHDR* n, LRESULT* res) {
        // A TRUE result stops the drag before it starts. Other codes keep the 0 that the fixture
        // sets before calling this.
        if (n->code == HDN_BEGINTRACK) *res = TRUE;
    };
    got.clear();
    dt::MouseDown(h, POINT{140, 10});
    dt::MouseMove(h, POINT{180, 10});
    dt::MouseUp(h, POINT{180, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(Width(h, 0), 140);
    EXPECT_EQ(CodesIn(HDN_FIRST, HDN_LAST), (std::vector<UINT>{HDN_BEGINTRACK}));
    answer = nullptr;

    // A click in an item reports it; a double-click on a divider too.
    got.clear();
    // With widths 140, 100 and 100, "Two" covers 140 to 240. So 200 is inside it and 240 is on its
    // divider.
    dt::Click(h, POINT{200, 10});
    dt::DoubleClick(h, POINT{240, 10});
    dt::PumpUntilIdle();
    // Exactly one: the double-click on the divider must not count as a click on an item.
    ASSERT_EQ(Seen(HDN_ITEMCLICK), 1);
    EXPECT_EQ(Seen(HDN_DIVIDERDBLCLICK), 1);
}

TEST_F(Header, OrderHitTestAndBadRequests)
{
    HWND h = Make3();
    // Each entry is the item index shown at that position: "Three", "One", "Two".
    int order[3] = {2, 0, 1};
    ASSERT_TRUE(SendMessage(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    int back[3] = {};
    ASSERT_TRUE(SendMessage(h, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(order, order + 3));
    EXPECT_EQ(SendMessage(h, HDM_ORDERTOINDEX, 0, 0), 2);
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 100); // "One" is second now

    HDHITTESTINFO ht{};
    ht.pt = POINT{50, 10};
    EXPECT_EQ(SendMessage(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 2);
    EXPECT_EQ(ht.flags, HHT_ONHEADER);
    // The items end at 300, so 350 is past the last one.
    ht.pt = POINT{350, 10};
    EXPECT_EQ(SendMessage(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), -1);
    EXPECT_EQ(ht.flags, HHT_NOWHERE);

    // Names item 0 twice and item 2 not at all.
    int dup[3] = {0, 0, 1};
    HDITEM it{};
    // Requests that must be refused: null pointers, an index one past the end or further, and
    // order arrays of the wrong size or content.
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } cases[] = {
        {HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(dup), FALSE}, // not a permutation
        {HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(order), FALSE},
        {HDM_GETORDERARRAY, 3, 0, FALSE},
        {HDM_GETITEM, 3, reinterpret_cast<LPARAM>(&it), FALSE},
        {HDM_GETITEM, 0, 0, FALSE},
        {HDM_SETITEM, 9, reinterpret_cast<LPARAM>(&it), FALSE},
        {HDM_DELETEITEM, 3, 0, FALSE},
        {HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r), FALSE},
        {HDM_INSERTITEM, 0, 0, -1},
        {HDM_HITTEST, 0, 0, -1},
        {HDM_LAYOUT, 0, 0, FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessage(h, c.msg, c.w, c.l), c.want) << std::hex << c.msg;
    // Deleting "One" shifts the indexes down: "Two" becomes 0 and "Three" 1. The order 2, 0, 1
    // turns into 1, 0.
    ASSERT_TRUE(SendMessage(h, HDM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessage(h, HDM_GETITEMCOUNT, 0, 0), 2);
    ASSERT_TRUE(SendMessage(h, HDM_GETORDERARRAY, 2, reinterpret_cast<LPARAM>(back)));
    EXPECT_EQ(back[0], 1); // "Three", now index 1, still first
    EXPECT_EQ(back[1], 0);
}

} // namespace

namespace {

TEST_F(Header, DragDropMovesAColumn)
{
    HWND h = Make3();
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | HDS_DRAGDROP);
    // Not a valid position, so a missing HDN_ENDDRAG fails the check below.
    int endOrder = -1;
    answer = [&](NMHDR* n, LRESULT*) {
        if (n->code == HDN_ENDDRAG) endOrder = reinterpret_cast<NMHEADER*>(n)->pitem->iOrder;
    };
    dt::MouseDown(h, POINT{50, 10});
    // Handles the press and the first move separately, so that queued moves aren't merged and the
    // drag is seen to begin.
    dt::PumpUntilIdle();
    dt::MouseMove(h, POINT{150, 10});
    dt::PumpUntilIdle();
    dt::MouseMove(h, POINT{250, 10});
    dt::MouseUp(h, POINT{250, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(CodesIn(HDN_FIRST, HDN_LAST), (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG})); // no click
    // 250 lies in the third column, 200 to 300, so "One" is dropped at position 2 and the others
    // move up: 1, 2, 0.
    EXPECT_EQ(endOrder, 2);
    int order[3] = {};
    ASSERT_TRUE(SendMessage(h, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
}

} // namespace
