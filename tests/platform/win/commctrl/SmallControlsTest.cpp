// The hot-key control, the IP address control and the animation stand-in.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/animate.h"
#include "platform/win/commctrl/hotkey.h"
#include "platform/win/commctrl/ipaddress.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Exercises three small controls through their messages and through simulated input, pumping the
// queue after the input so that its effects are in place before they are checked. The address
// control gets the most attention: its four child edits pass the focus among themselves while the
// parent should hear of one control. Fields gives the tests direct access to those edits, and
// FieldCodes listens in on what they send to the control. Notifications are counted by control ID,
// so the controls use different IDs.
class SmallControls : public bars::BarTest {};

TEST_F(SmallControls, HotKeyTakesTypedKeysUnderItsRules)
{
    HWND hk = Ctl(HOTKEY_CLASS, nullptr, WS_BORDER, {10, 10, 200, 34}, 110);
    SendMessage(hk, HKM_SETHOTKEY, MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    SetFocus(hk);
    dt::PumpUntilIdle();
    // The typed combination replaces the stored one instead of adding to it: Shift was set by
    // message before, and is gone once Ctrl+B has been taken.
    dt::Press('B', false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('B', HOTKEYF_CONTROL));
    EXPECT_GE(Count(110, EN_CHANGE), 1);
    // A plain key is not allowed: Ctrl+Alt is put in its place.
    SendMessage(hk, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    dt::Press('Q');
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
    // Backspace empties the control; it is not recorded as a hot key of its own, nor given the
    // substitute modifiers that Q received.
    dt::Press(VK_BACK);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), 0);
}

TEST_F(SmallControls, IPAddressFieldsByMessageAndByTyping)
{
    HWND ip = Ctl(WC_IPADDRESS, nullptr, 0, {10, 10, 170, 34}, 111);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    // Starting at 1 shows that the control itself writes the 0 for a blank address, while the
    // return value counts the fields that are filled in.
    DWORD a = 1;
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 0);
    EXPECT_EQ(a, 0u);
    SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 4);
    EXPECT_EQ(FIRST_IPADDRESS(a), 192);
    EXPECT_EQ(FOURTH_IPADDRESS(a), 20);
    // Fields are numbered 0 to 3, so 4 is refused, and so is a range whose lower bound is above
    // its upper one. The accepted range on field 1 outlives the clearing below and later cuts the
    // typed 250 down to 100.
    EXPECT_FALSE(SendMessage(ip, IPM_SETRANGE, 4, MAKEIPRANGE(0, 10)));
    EXPECT_FALSE(SendMessage(ip, IPM_SETRANGE, 0, MAKEIPRANGE(10, 5)));
    EXPECT_TRUE(SendMessage(ip, IPM_SETRANGE, 1, MAKEIPRANGE(0, 100)));
    SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));

    std::vector<std::pair<int, int>> changed;
    // The value arrives already clamped, as the 100 recorded for field 1 shows. Whatever the
    // handler leaves in iValue is what the field keeps, so the 3 typed into field 2 becomes 7; the
    // list records the value before that change.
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
    // Leaving a field is what reports it. The first three are left while typing, but the last one
    // still has the focus, so its report, the fourth, needs the focus to move out of the control.
    SetFocus(host);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 4);
    EXPECT_EQ(a, static_cast<DWORD>(MAKEIPADDRESS(10, 100, 7, 4))) << "field 2 clamped to its range, field 3 set by the parent";
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[1], std::make_pair(1, 100));
    EXPECT_GE(Count(111, EN_CHANGE), 1);
}

// The control's four fields, left to right.
std::vector<HWND> Fields(HWND ip)
{
    // GetWindow walks the siblings in Z order, which need not match their places on screen.
    // Sorting by the left edge makes index 0 the first number of the address, which the tests rely
    // on.
    std::vector<HWND> out;
    for (HWND c = GetWindow(ip, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return out;
}

// What a caller that rides on the control sees of its fields: the codes its
// field edits send it, logged on the way to the control's own procedure.
struct FieldCodes {
    // The list and the saved procedure are static because a window procedure is a plain function
    // without an object to reach them through. As a result one control can be watched at a time.
    static inline std::vector<WORD> codes;
    static inline WNDPROC control = nullptr;
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // A non-zero lParam means the command came from a control, and the parent check keeps it
        // to this control's own fields. The message is then passed on unchanged, since the control
        // needs these codes to move the focus.
        if (msg == WM_COMMAND && lParam && GetParent(reinterpret_cast<HWND>(lParam)) == h) codes.push_back(HIWORD(wParam));
        return CallWindowProc(control, h, msg, wParam, lParam);
    }
    // Replaces the control's procedure and keeps the old one for Proc to call. A second call
    // without putting the old one back would save Proc itself and make it call itself without end.
    static void Watch(HWND ip)
    {
        codes.clear();
        control = reinterpret_cast<WNDPROC>(SetWindowLongPtr(ip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    static int Count(WORD code) { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

TEST_F(SmallControls, IPAddressFieldsAreChildEditsThatHandTheFocusOn)
{
    // Typed with real keys into a cleared control whose first field has the
    // focus. In `keys`, '<' is Left, '>' Right and '\b' Backspace.
    struct Case {
        const char* what;
        std::u16string keys;
        std::vector<std::u16string> fields;
        int focused;
        int maxText; // EN_MAXTEXT from full fields
    };
    // In "123<4" the third digit fills field 0 and moves on, Left returns to it, and the 4 finds
    // no room and goes to field 1: two EN_MAXTEXT. In "12.\b\b" the first Backspace just goes back
    // to field 0, and the second deletes the 2.
    const Case cases[] = {
        {"full fields move on", u"1921681", {u"192", u"168", u"1", u""}, 2, 2},
        {"dots move on", u"10.0.0.1", {u"10", u"0", u"0", u"1"}, 3, 0},
        {"a digit typed into a full field starts the next", u"123<4", {u"123", u"4", u"", u""}, 1, 2},
        {"a dot in an empty field stays", u".5", {u"5", u"", u"", u""}, 0, 0},
        {"letters have no place", u"a1b", {u"1", u"", u"", u""}, 0, 0},
        {"Backspace at a start goes back", u"12.\b\b", {u"1", u"", u"", u""}, 0, 0},
        {"Left at a start goes back, Right at an end on", u"1.2<<3>4", {u"13", u"42", u"", u""}, 1, 0},
        {"the last field keeps its three digits", u"1.2.3.4567", {u"1", u"2", u"3", u"456"}, 3, 2},
    };
    HWND ip = Ctl(WC_IPADDRESS, nullptr, 0, {10, 10, 170, 34}, 114);
    const std::vector<HWND> fields = Fields(ip);
    ASSERT_EQ(fields.size(), 4u);
    for (HWND f : fields) {
        char16_t cls[16] = {};
        GetClassName(f, cls, 16);
        EXPECT_EQ(std::u16string(cls), u"Edit");
    }
    FieldCodes::Watch(ip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
        SendMessage(ip, IPM_SETFOCUS, 0, 0);
        dt::PumpUntilIdle();
        // Cleared after the reset and the focus change, so that the count covers nothing but the
        // keys of this case.
        FieldCodes::codes.clear();
        for (char16_t k : c.keys) {
            if (k == u'<') dt::Press(VK_LEFT);
            else if (k == u'>') dt::Press(VK_RIGHT);
            else if (k == u'\b') dt::Press(VK_BACK);
            else dt::Type(std::u16string_view(&k, 1));
            dt::PumpUntilIdle();
        }
        std::vector<std::u16string> texts;
        for (HWND f : fields) texts.push_back(Text(f));
        EXPECT_EQ(texts, c.fields);
        EXPECT_EQ(GetFocus(), fields[static_cast<size_t>(c.focused)]);
        EXPECT_EQ(FieldCodes::Count(EN_MAXTEXT), c.maxText);
    }
    SetWindowLongPtr(ip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldCodes::control));
}

TEST_F(SmallControls, IPAddressTellsItsParentWhenTheFocusEntersAndLeavesIt)
{
    HWND ip = Ctl(WC_IPADDRESS, nullptr, 0, {10, 10, 170, 34}, 115);
    // A second control outside the address control, so that the focus has somewhere to go when it
    // leaves.
    HWND other = Ctl(u"Edit", u"", 0, {10, 40, 170, 60}, 116);
    const std::vector<HWND> fields = Fields(ip);
    ASSERT_EQ(fields.size(), 4u);
    SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20));
    EXPECT_EQ(Text(fields[0]), u"192");
    EXPECT_EQ(Text(fields[3]), u"20");
    EXPECT_EQ(Count(115, EN_CHANGE), 0) << "the program's own writes are not the user's";
    // Into the control, across all its fields by keys, and out again: the
    // parent hears one entry and one exit.
    SetFocus(ip);
    dt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), fields[0]);
    // Twelve presses are enough even from the very start: 3 + 3 + 1 + 2 digits to pass and three
    // crossings between fields. The caret thus ends behind the 20, where Backspace leaves 2.
    for (int k = 0; k < 12; ++k) dt::Press(VK_RIGHT);
    dt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), fields[3]);
    EXPECT_EQ(Count(115, EN_SETFOCUS), 1);
    EXPECT_EQ(Count(115, EN_KILLFOCUS), 0);
    dt::Press(VK_BACK);
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(115, EN_CHANGE), 1);
    SetFocus(other);
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(115, EN_SETFOCUS), 1);
    EXPECT_EQ(Count(115, EN_KILLFOCUS), 1);
    DWORD a = 0;
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 4);
    EXPECT_EQ(a, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 2)));

    // A field beyond the last goes to the first blank one.
    SetWindowText(fields[2], u"");
    SendMessage(ip, IPM_SETFOCUS, 7, 0);
    dt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), fields[2]);
    EXPECT_EQ(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)), 3);
    EXPECT_FALSE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    // A disabled control disables its fields.
    EnableWindow(ip, FALSE);
    for (HWND f : fields) EXPECT_FALSE(IsWindowEnabled(f));
}

TEST_F(SmallControls, AnimationOpensPlaysAndStops)
{
    HWND an = Ctl(ANIMATE_CLASS, nullptr, ACS_CENTER, {10, 10, 60, 60}, 112);
    EXPECT_FALSE(SendMessage(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1))) << "nothing open";
    EXPECT_TRUE(SendMessage(an, ACM_OPEN, 0, reinterpret_cast<LPARAM>(u"search.avi")));
    // A repeat count of -1 plays until stopped, and frames 0 to -1 mean the whole clip. The clip
    // therefore cannot run out before the check that it is playing.
    EXPECT_TRUE(SendMessage(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1)));
    EXPECT_TRUE(SendMessage(an, ACM_ISPLAYING, 0, 0));
    EXPECT_TRUE(SendMessage(an, ACM_STOP, 0, 0));
    EXPECT_FALSE(SendMessage(an, ACM_ISPLAYING, 0, 0));
    EXPECT_EQ(Count(112, ACN_START), 1);
    EXPECT_EQ(Count(112, ACN_STOP), 1);
    // Opening a null name closes the clip, so playing fails again as it did at the beginning.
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
    // The control sits at (10, 10) in its parent, so its point (20, 20) reaches the parent as (30,
    // 30).
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 30);
}

} // namespace
