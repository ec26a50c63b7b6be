// Buttons, statics and scroll-bar controls: check states, radio groups by
// click and by arrow keys, owner drawing, notifications, and the scroll
// codes a scroll bar sends its parent.
#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/gdi/wingdi.h"

using namespace stdctl;

namespace {

// Drives the real controls inside the fixture's host window and compares what they report with
// what the parent was told. Each test builds its controls with Ctl, sends input through dt or
// direct messages, pumps, then reads state back and counts the recorded notifications. Posted
// input has to be pumped before it is checked, while SendMessage answers at once. A test that
// needs the parent to answer a message installs a handler in extra before it creates the control.
// The recordings in notes and scrolls pile up, so they are cleared wherever a check needs a fresh
// start.
class Buttons : public ControlTest {};

TEST_F(Buttons, CheckBoxesCycleAndManualOnesOnlyNotify)
{
    // The rectangles hold edges, not sizes: {10, 10, 150, 30} is 140 wide and 20 high. Click
    // points are relative to the control.
    HWND autoBox = Ctl(u"Button", u"&Auto", BS_AUTOCHECKBOX | WS_TABSTOP, {10, 10, 150, 30}, 1);
    HWND manual = Ctl(u"Button", u"Manual", BS_CHECKBOX | WS_TABSTOP, {10, 40, 150, 60}, 2);
    HWND tri = Ctl(u"Button", u"Three", BS_AUTO3STATE | WS_TABSTOP, {10, 70, 150, 90}, 3);
    dt::Click(autoBox, POINT{5, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(autoBox, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Count(1, BN_CLICKED), 1);
    EXPECT_EQ(GetFocus(), autoBox);
    // Compared for equality rather than by mask, so a pushed bit left over after the release would
    // fail here too.
    EXPECT_EQ(SendMessage(autoBox, BM_GETSTATE, 0, 0), BST_CHECKED | BST_FOCUS);
    // Space clicks the focused button on release.
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(autoBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    dt::Click(manual, POINT{5, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A BS_CHECKBOX reports the click but leaves its mark alone; changing it is up to the parent,
    // which does nothing here.
    EXPECT_EQ(Count(2, BN_CLICKED), 1);
    // Three states in turn; a two-state box takes "indeterminate" as checked.
    std::vector<LRESULT> seen;
    for (int i = 0; i < 3; ++i) {
        // BM_CLICK is sent, so the new state can be read without pumping. Three clicks from
        // unchecked go through checked and indeterminate and end at unchecked again.
        SendMessage(tri, BM_CLICK, 0, 0);
        seen.push_back(SendMessage(tri, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
    SendMessage(manual, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A press released outside the button is no click.
    notes.clear();
    dt::MouseDown(autoBox, POINT{5, 10});
    // The control is 140 wide, so x = 300 lies well outside it when the button is released.
    dt::MouseMove(autoBox, POINT{300, 10});
    dt::MouseUp(autoBox, POINT{300, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(1, BN_CLICKED), 0);
    // Disabled buttons ignore BM_CLICK.
    EnableWindow(autoBox, FALSE);
    // The count still starts from the clear before the drag, so zero covers both the abandoned
    // press and this message.
    SendMessage(autoBox, BM_CLICK, 0, 0);
    EXPECT_EQ(Count(1, BN_CLICKED), 0);
}

// Runs the radio group inside a real dialog, because arrow keys, Tab and mnemonics are handled by
// the dialog's message processing and not by the buttons alone.
TEST_F(Buttons, AutoRadioGroupsByClickAndByArrowKeysInADialog)
{
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
    t.cx = 160;
    t.cy = 120;
    t.title = u"Radios";
    // WS_GROUP on Red opens the group and WS_GROUP on Wide ends it, so ids 11 to 13 belong
    // together. Red alone of the three starts with WS_TABSTOP.
    t.items = {
        {u"Button", u"&Red", 11, 10, 10, 80, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
        {u"Button", u"&Green", 12, 10, 24, 80, 12, WS_VISIBLE | BS_AUTORADIOBUTTON},
        {u"Button", u"&Blue", 13, 10, 38, 80, 12, WS_VISIBLE | BS_AUTORADIOBUTTON},
        {u"Button", u"&Wide", 14, 10, 56, 80, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
        {u"Button", u"OK", IDOK, 10, 80, 50, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, host, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    // The template has no WS_VISIBLE, so the dialog must be shown before it can be clicked.
    ShowWindow(dlg, SW_SHOW);
    dt::PumpUntilIdle();
    HWND red = GetDlgItem(dlg, 11), green = GetDlgItem(dlg, 12), blue = GetDlgItem(dlg, 13);
    CheckRadioButton(dlg, 11, 13, 11);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), BST_CHECKED);
    // Clicking one radio button unchecks the others of its group.
    dt::Click(blue, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13), BST_CHECKED);
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLong(blue, GWL_STYLE) & WS_TABSTOP);
    // Red had the tab stop in the template and Blue did not, so the click must have moved the
    // style bit as well as the check mark.
    EXPECT_FALSE(GetWindowLong(red, GWL_STYLE) & WS_TABSTOP);
    // Used instead of dt::PumpUntilIdle for keys, since IsDialogMessage has to see each message
    // first. What it handles is already dispatched and must not be dispatched again; the rest
    // takes the usual path.
    auto pump = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    };
    // Arrow keys move through the group and check as they go, wrapping.
    SetFocus(blue);
    dt::Press(VK_DOWN);
    pump();
    // Blue is the last of the group, so Down wraps round to Red, the first.
    EXPECT_EQ(GetFocus(), red);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13), BST_UNCHECKED);
    dt::Press(VK_UP);
    pump();
    // Up from Red wraps the other way to Blue, and the next Up steps to Green.
    EXPECT_EQ(GetFocus(), blue);
    dt::Press(VK_UP);
    pump();
    EXPECT_EQ(GetFocus(), green);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), BST_CHECKED);
    // Tab leaves the group for the next one; Shift+Tab comes back to the checked radio button.
    dt::Press(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 14));
    // The optional flags of Press are Shift, Ctrl and Alt, in that order, as the calls in these
    // tests show.
    dt::Press(VK_TAB, true);
    pump();
    EXPECT_EQ(GetFocus(), green);
    // A mnemonic clicks its button.
    dt::Press('W', false, false, true);
    pump();
    // Alt+W reaches the check box although the focus is on Green, and the click toggles it from
    // unchecked to checked.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 14), BST_CHECKED);
    // The last argument asks for the previous item when TRUE. Before Red comes Blue and after Blue
    // comes Red, both by wrapping within the group.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, red, TRUE), blue);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, blue, FALSE), red);
    DestroyWindow(dlg);
}

TEST_F(Buttons, PushButtonsNotifyAndOwnerDrawGetsDrawItem)
{
    std::vector<UINT> states;
    // Returns false for messages it leaves alone; for the one it handles it stores the answer in
    // *r and returns true. It records each itemState so the test can look at the latest drawing.
    extra = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        if (msg != WM_DRAWITEM) return false;
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        EXPECT_EQ(d->CtlType, ODT_BUTTON);
        EXPECT_EQ(d->CtlID, 4u);
        states.push_back(d->itemState);
        FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
        *r = TRUE;
        return true;
    };
    // BS_NOTIFY is what makes the button send BN_SETFOCUS and BN_DOUBLECLICKED, both counted
    // below.
    HWND push = Ctl(u"Button", u"Push", BS_PUSHBUTTON | BS_NOTIFY, {10, 10, 100, 35}, 3);
    HWND od = Ctl(u"Button", u"", BS_OWNERDRAW, {10, 50, 100, 75}, 4);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(od, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // BM_SETSTYLE changes the answer to WM_GETDLGCODE, which is how a dialog tells the default
    // button from the others.
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    dt::Click(push, POINT{10, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(3, BN_SETFOCUS), 1);
    EXPECT_EQ(Count(3, BN_CLICKED), 1);
    dt::DoubleClick(push, POINT{10, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(3, BN_DOUBLECLICKED), 1);
    // Sets only the pressed look, without a click, and is taken back so the button does not stay
    // pushed.
    SendMessage(push, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessage(push, BM_SETSTATE, FALSE, 0);
    // The owner draws; the pressed state reaches it as ODS_SELECTED.
    dt::PumpUntilIdle();
    ASSERT_FALSE(states.empty());
    // The pixel is in host coordinates: (20, 60) falls inside the owner-drawn button at {10, 50,
    // 100, 75}.
    EXPECT_EQ(dt::PixelAt(host, 20, 60), GetSysColor(COLOR_HIGHLIGHT));
    states.clear();
    dt::MouseDown(od, POINT{5, 5});
    dt::PumpUntilIdle();
    ASSERT_FALSE(states.empty());
    // The last drawing counts, because taking the focus may cause an earlier one without the
    // pressed state.
    EXPECT_TRUE(states.back() & ODS_SELECTED);
    EXPECT_TRUE(states.back() & ODS_FOCUS);
    dt::MouseUp(od, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(4, BN_CLICKED), 1);
    // Images come back from BM_GETIMAGE of their own kind only.
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    // BM_SETIMAGE answers the previous image, which is none the first time.
    EXPECT_EQ(SendMessage(push, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
    EXPECT_EQ(SendMessage(push, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bm));
    EXPECT_EQ(SendMessage(push, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    // The bitmap belongs to the test, so the button using it goes first and the bitmap is deleted
    // after.
    DestroyWindow(push);
    DeleteObject(bm);
}

// A check box asks for its background with WM_CTLCOLORSTATIC, just as a static does, so one
// handler serves both controls.
TEST_F(Buttons, ControlColorBrushIsHonouredAndFontIsKept)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    extra = [&](UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_CTLCOLORSTATIC) return false;
        *r = reinterpret_cast<LRESULT>(green);
        return true;
    };
    HWND st = Ctl(u"Static", u"", SS_LEFT, {10, 10, 100, 30}, 5);
    HWND check = Ctl(u"Button", u"", BS_AUTOCHECKBOX, {10, 40, 100, 60}, 6);
    dt::PumpUntilIdle();
    // Both controls have empty text and the sampled points lie away from the check mark, so the
    // pixels show nothing but the parent's brush.
    EXPECT_EQ(dt::PixelAt(host, 50, 20), RGB(0, 200, 0));
    EXPECT_EQ(dt::PixelAt(host, 90, 50), RGB(0, 200, 0));
    HFONT f = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    SendMessage(check, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    EXPECT_EQ(SendMessage(check, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(f));
    // A control that was never given a font answers zero, meaning the system font.
    EXPECT_EQ(SendMessage(st, WM_GETFONT, 0, 0), 0);
    // The controls go before the brush, since any repaint would still ask for it.
    DestroyWindow(st);
    DestroyWindow(check);
    DeleteObject(green);
}

TEST_F(Buttons, StaticNotifiesOnlyWithSsNotifyAndTakesImages)
{
    HWND quiet = Ctl(u"Static", u"quiet", SS_LEFT, {10, 10, 100, 30}, 7);
    HWND loud = Ctl(u"Static", u"loud", SS_LEFT | SS_NOTIFY, {10, 40, 100, 60}, 8);
    dt::Click(quiet, POINT{5, 5});
    dt::Click(loud, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(7, STN_CLICKED), 0);
    EXPECT_EQ(Count(8, STN_CLICKED), 1);
    EXPECT_EQ(SendMessage(loud, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // With SS_ICON the window text names an icon resource, here by number, and the static loads it
    // itself.
    HWND icon = Ctl(u"Static", MAKEINTRESOURCE(32516), SS_ICON, {10, 70, 50, 110}, 9);
    EXPECT_NE(SendMessage(icon, STM_GETICON, 0, 0), 0);
    // A query for the wrong kind of image answers zero, and so does setting an image of an unknown
    // type.
    EXPECT_EQ(SendMessage(icon, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendMessage(icon, STM_SETIMAGE, 99, 0), 0);
}

TEST_F(Buttons, ScrollBarControlSendsScrollCodesAndKeepsItsState)
{
    HWND sb = Ctl(u"ScrollBar", u"", SBS_VERT, {300, 10, 317, 210}, 10);
    // Range 0 to 99, page 10, position 40. SetScrollInfo answers the resulting position.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 40, 0};
    EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 40);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    // Past the end clamps to max - page + 1.
    EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 500, FALSE), 40);
    // 99 - 10 + 1 = 90 is the last position that still shows a full page. The call before it
    // answered 40, the position it replaced.
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 90);
    // Back to 40, which leaves track on both sides of the thumb and is the position the drag below
    // is computed from.
    SendMessage(sb, SBM_SETPOS, 40, TRUE);
    dt::Click(sb, POINT{8, 5});   // top arrow
    dt::Click(sb, POINT{8, 195}); // bottom arrow
    dt::PumpUntilIdle();
    // The bar only reports; each click gives its code and then SB_ENDSCROLL.
    EXPECT_EQ(scrolls, (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
    scrolls.clear();
    // The top arrow ends at 17 and the thumb starts at 83, so y = 30 is on the track between them.
    dt::Click(sb, POINT{8, 30}); // track above the thumb
    dt::PumpUntilIdle();
    EXPECT_EQ(scrolls, (std::vector<int>{SB_PAGEUP, SB_ENDSCROLL}));
    // Dragging the thumb tracks, then tells the final position.
    scrolls.clear();
    // Arrows take 34 of the 200 pixels and the thumb 16, leaving 150 of travel. 150 * 40 / 90 is
    // 66 in integers, so the thumb starts at 17 + 66 = 83, and 4 more puts the press inside it at
    // 87.
    int thumbY = 17 + (200 - 34 - 16) * 40 / 90 + 4;
    dt::MouseDown(sb, POINT{8, thumbY});
    dt::MouseMove(sb, POINT{8, thumbY + 60});
    dt::MouseUp(sb, POINT{8, thumbY + 60});
    dt::PumpUntilIdle();
    // The number of tracking codes may vary with the mouse moves, so only the first code and the
    // last two are fixed.
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls.front(), SB_THUMBTRACK);
    EXPECT_EQ(scrolls[scrolls.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(scrolls.back(), SB_ENDSCROLL);
    int lo = -1, hi = -1;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    // A null SCROLLINFO pointer is refused.
    EXPECT_EQ(SendMessage(sb, SBM_GETSCROLLINFO, 0, 0), FALSE);
}

} // namespace
