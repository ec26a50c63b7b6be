// The hot-key control, the IP address control and the animation stand-in.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/animate.h"
#include "platform/win/commctrl/hotkey.h"
#include "platform/win/commctrl/ipaddress.h"

namespace {

namespace dt = vesk::display::test;

class SmallControls : public bars::BarTest {};

TEST_F(SmallControls, HotKeyTakesTypedKeysUnderItsRules)
{
    HWND hk = Ctl(HOTKEY_CLASS, nullptr, WS_BORDER, {10, 10, 200, 34}, 110);
    SendMessage(hk, HKM_SETHOTKEY, MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    SetFocus(hk);
    dt::PumpUntilIdle();
    dt::Press('B', false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('B', HOTKEYF_CONTROL));
    EXPECT_GE(Count(110, EN_CHANGE), 1);
    // A plain key is not allowed: Ctrl+Alt is put in its place.
    SendMessage(hk, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    dt::Press('Q');
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
    dt::Press(VK_BACK);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), 0);
}

TEST_F(SmallControls, IPAddressFieldsByMessageAndByTyping)
{
    HWND ip = Ctl(WC_IPADDRESS, nullptr, 0, {10, 10, 170, 34}, 111);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    DWORD a = 1;
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 0);
    EXPECT_EQ(a, 0u);
    SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 4);
    EXPECT_EQ(FIRST_IPADDRESS(a), 192);
    EXPECT_EQ(FOURTH_IPADDRESS(a), 20);
    EXPECT_FALSE(SendMessage(ip, IPM_SETRANGE, 4, MAKEIPRANGE(0, 10)));
    EXPECT_FALSE(SendMessage(ip, IPM_SETRANGE, 0, MAKEIPRANGE(10, 5)));
    EXPECT_TRUE(SendMessage(ip, IPM_SETRANGE, 1, MAKEIPRANGE(0, 100)));
    SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));

    std::vector<std::pair<int, int>> changed;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code != IPN_FIELDCHANGED) return false;
        auto* n = reinterpret_cast<NMIPADDRESS*>(nm);
        changed.emplace_back(n->iField, n->iValue);
        if (n->iField == 2) n->iValue = 7; // the parent may change the value
        return true;
    };
    SendMessage(ip, IPM_SETFOCUS, 0, 0);
    dt::PumpUntilIdle();
    dt::Type(u"10.250.3.4");
    dt::PumpUntilIdle();
    SetFocus(host);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 4);
    EXPECT_EQ(a, static_cast<DWORD>(MAKEIPADDRESS(10, 100, 7, 4))) << "field 2 clamped to its range, field 3 set by the parent";
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[1], std::make_pair(1, 100));
    EXPECT_GE(Count(111, EN_CHANGE), 1);
}

TEST_F(SmallControls, AnimationOpensPlaysAndStops)
{
    HWND an = Ctl(ANIMATE_CLASS, nullptr, ACS_CENTER, {10, 10, 60, 60}, 112);
    EXPECT_FALSE(SendMessage(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1))) << "nothing open";
    EXPECT_TRUE(SendMessage(an, ACM_OPEN, 0, reinterpret_cast<LPARAM>(u"search.avi")));
    EXPECT_TRUE(SendMessage(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1)));
    EXPECT_TRUE(SendMessage(an, ACM_ISPLAYING, 0, 0));
    EXPECT_TRUE(SendMessage(an, ACM_STOP, 0, 0));
    EXPECT_FALSE(SendMessage(an, ACM_ISPLAYING, 0, 0));
    EXPECT_EQ(Count(112, ACN_START), 1);
    EXPECT_EQ(Count(112, ACN_STOP), 1);
    EXPECT_TRUE(SendMessage(an, ACM_OPEN, 0, 0));
    EXPECT_FALSE(SendMessage(an, ACM_PLAY, 1, 0));
}

TEST_F(SmallControls, TheAnimationLetsTheMouseThroughToItsParent)
{
    HWND an = Ctl(ANIMATE_CLASS, nullptr, ACS_TRANSPARENT, {10, 10, 60, 60}, 113);
    EXPECT_EQ(SendMessage(an, WM_NCHITTEST, 0, MAKELPARAM(20, 20)), HTTRANSPARENT);
    int moves = 0;
    POINT at{};
    extra = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
        if (msg == WM_MOUSEMOVE) {
            ++moves;
            at = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        }
        return false;
    };
    dt::MouseMove(an, POINT{20, 20});
    dt::PumpUntilIdle();
    EXPECT_GE(moves, 1) << "the move went to the parent";
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 30);
}

} // namespace
