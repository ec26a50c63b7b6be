// The up-down control with its buddy, and the trackbar's scroll codes.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/trackbar.h"
#include "platform/win/commctrl/updown.h"

namespace {

namespace dt = vesk::display::test;

// Drives an up-down control and a trackbar with messages and synthetic mouse and key input, then
// checks positions, buddy text and the scroll codes gathered in scrolls. MakePair gives the UpDown
// tests a fresh edit and arrows, while the trackbar test makes its one control itself. Simulated
// input is queued, so PumpUntilIdle runs before its effect is read; results of SendMessage can be
// checked at once.
class UpDown : public bars::BarTest {
protected:
    HWND MakePair(DWORD style)
    {
        edit = Ctl(u"Edit", u"", WS_BORDER, {20, 20, 120, 44}, 95);
        // UDS_AUTOBUDDY takes the previous window in z-order as the buddy, so the edit has to be
        // created before the arrows.
        return Ctl(UPDOWN_CLASS, nullptr, style | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, {0, 0, 16, 24}, 96);
    }
    HWND edit = nullptr;
};

TEST_F(UpDown, BuddyRangeAndPosition)
{
    HWND ud = MakePair(UDS_ARROWKEYS);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);
    RECT er, ur;
    GetWindowRect(edit, &er);
    GetWindowRect(ud, &ur);
    EXPECT_EQ(ur.left, er.right) << "the arrows sit at the buddy's right";
    EXPECT_EQ(ur.bottom - ur.top, er.bottom - er.top);
    // The low word is the upper limit and the high word the lower one: upper 0, lower 100.
    EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100)) << "the classic default range runs from 100 down to 0";
    SendMessage(ud, UDM_SETRANGE32, 0, 5000);
    EXPECT_EQ(SendMessage(ud, UDM_SETPOS32, 0, 1234), 0);
    // The separator appears because UDS_NOTHOUSANDS is not set here.
    EXPECT_EQ(Text(edit), u"1,234");
    SetWindowText(edit, u"42");
    BOOL error = TRUE;
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 42) << "the buddy's text is read back";
    EXPECT_FALSE(error);
    SetWindowText(edit, u"forty");
    // Text that is no number sets the error flag and yields the last good position, 42.
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 42);
    EXPECT_TRUE(error);
    // The 16-bit message has no error pointer; a nonzero high word reports that the buddy still
    // holds "forty".
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    SendMessage(ud, UDM_SETPOS32, 0, 99999);
    // 99999 is clamped to the upper limit.
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 5000);
    // UDM_SETBASE returns the base it replaces, or 0 when the new one is neither 10 nor 16.
    EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 16, 0), 10);
    SendMessage(ud, UDM_SETPOS32, 0, 255);
    EXPECT_EQ(Text(edit), u"0xFF");
    EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 7, 0), 0);
    EXPECT_FALSE(SendMessage(ud, UDM_SETACCEL, 0, 0));
}

TEST_F(UpDown, ArrowsAskTheParentAndScroll)
{
    HWND ud = MakePair(UDS_ARROWKEYS | UDS_NOTHOUSANDS);
    SendMessage(ud, UDM_SETRANGE32, 0, 2000);
    SendMessage(ud, UDM_SETPOS32, 0, 1000);
    // From second 0 on, a step is 5 units, so a single click takes 1000 to 1005.
    UDACCEL accel{0, 5};
    SendMessage(ud, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    std::vector<std::pair<int, int>> asked;
    bool refuse = false;
    // A nonzero result for UDN_DELTAPOS cancels the step. The lambda holds refuse by reference, so
    // setting it later in the test changes the answer.
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != UDN_DELTAPOS) return false;
        auto* u = reinterpret_cast<NMUPDOWN*>(nm);
        asked.emplace_back(u->iPos, u->iDelta);
        *r = refuse;
        return true;
    };
    RECT c;
    GetClientRect(ud, &c);
    dt::Click(ud, POINT{c.right / 2, 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1005);
    EXPECT_EQ(Text(edit), u"1005");
    ASSERT_EQ(asked.size(), 1u);
    // iPos is the position before the step, with the step itself in iDelta.
    EXPECT_EQ(asked[0], std::make_pair(1000, 5));
    EXPECT_EQ(scrolls, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    // The down arrow key in the buddy steps too.
    SetFocus(edit);
    // UDS_ARROWKEYS makes the buddy pass its arrow keys on; the same step of 5 leads from 1005
    // back to 1000.
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1000);
    refuse = true;
    dt::Click(ud, POINT{c.right / 2, c.bottom - 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1000) << "refused by the parent";
}

TEST_F(UpDown, WrapsOnlyWhenAsked)
{
    for (bool wrap : {false, true}) {
        HWND ud = MakePair(wrap ? UDS_WRAP : 0);
        SendMessage(ud, UDM_SETRANGE32, 0, 10);
        SendMessage(ud, UDM_SETPOS32, 0, 10);
        RECT c;
        GetClientRect(ud, &c);
        dt::Click(ud, POINT{c.right / 2, 2});
        dt::PumpUntilIdle();
        // One step up from the upper limit 10 lands on 0 with UDS_WRAP and stays at 10 without it.
        EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), wrap ? 0 : 10);
        DestroyWindow(ud);
        DestroyWindow(edit);
    }
}

class Trackbar : public bars::BarTest {};

TEST_F(Trackbar, KeysAndClicksReportScrollCodes)
{
    HWND tb = Ctl(TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP, {20, 20, 320, 60}, 97);
    SendMessage(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
    SendMessage(tb, TBM_SETPAGESIZE, 0, 10);
    SendMessage(tb, TBM_SETPOS, TRUE, 20);
    EXPECT_TRUE(scrolls.empty()) << "TBM_SETPOS sends nothing";
    SetFocus(tb);
    dt::PumpUntilIdle();
    struct Case {
        UINT vk;
        int code;
        int pos;
    } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 21}, {VK_LEFT, TB_LINEUP, 20}, {VK_NEXT, TB_PAGEDOWN, 30},
        {VK_PRIOR, TB_PAGEUP, 20},   {VK_END, TB_BOTTOM, 50},  {VK_HOME, TB_TOP, 0},
    };
    // Each case starts where the one before ended, 20, 21, 20, 30, 20, 50, 0, so the order of the
    // table matters.
    for (const Case& k : cases) {
        scrolls.clear();
        dt::Press(k.vk);
        dt::PumpUntilIdle();
        EXPECT_EQ(scrolls, (std::vector<int>{k.code, TB_ENDTRACK})) << k.vk;
        EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), k.pos) << k.vk;
    }
    // A click right of the thumb pages toward it; dragging the thumb tracks.
    scrolls.clear();
    // Home left the thumb at 0, so this point lies to its right and one page of 10 is added.
    dt::Click(tb, POINT{280, 20});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(scrolls, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK}));
    RECT th{};
    // The thumb has moved with the click, so its rectangle is fetched only now, just before the
    // drag.
    SendMessage(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
    RECT ch{};
    SendMessage(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    scrolls.clear();
    POINT grab{(th.left + th.right) / 2, (th.top + th.bottom) / 2};
    dt::MouseDown(tb, grab);
    dt::MouseMove(tb, POINT{ch.right, grab.y});
    dt::MouseUp(tb, POINT{ch.right, grab.y});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(scrolls, (std::vector<int>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));

    SendMessage(tb, TBM_SETPOS, TRUE, 500);
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 50);
    SendMessage(tb, TBM_SETTICFREQ, 10, 0);
    // A tick every 10 over 0 to 50 gives 0, 10, 20, 30, 40 and 50.
    EXPECT_EQ(SendMessage(tb, TBM_GETNUMTICS, 0, 0), 6);
    EXPECT_FALSE(SendMessage(tb, TBM_SETTIC, 0, 99));
    // TBM_GETTIC does not count the two end ticks, so index 5 names none.
    EXPECT_EQ(SendMessage(tb, TBM_GETTIC, 5, 0), -1);
}

} // namespace
