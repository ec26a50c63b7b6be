// Owned top-level windows stay above their owner whatever raises the owner
// or places it behind another window, the display stacking them as the
// z-order has them; and a window disabled by a modal dialog takes neither
// activation nor mouse input: both bring the dialog up instead.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/dialogs/dialogs.h"
#include "tests/platform/win/StackingDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// The top-level windows among `which`, topmost first, as GW_HWNDNEXT walks them.
std::vector<HWND> ZOrderOf(std::initializer_list<HWND> which)
{
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(which.begin(), which.end(), h) != which.end()) out.push_back(h);
    return out;
}

class OwnedWindowZOrder : public ::testing::Test, public WinTest {};

TEST_F(OwnedWindowZOrder, RaisingTheOwnerBringsItsOwnedWindowsAlongAbove)
{
    struct Case {
        const char* name;
        std::function<void(HWND owner)> raise;
    };
    const std::vector<Case> cases = {
        {"SetActiveWindow", [](HWND o) { SetActiveWindow(o); }},
        {"SetWindowPos HWND_TOP", [](HWND o) { SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"BringWindowToTop", [](HWND o) { BringWindowToTop(o); }},
        {"click on the owner", [](HWND o) { dt::Click(o, POINT{5, 5}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
        HWND first = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, {50, 50, 200, 150});
        HWND second = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, {60, 60, 210, 160});
        HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 300, 200});
        dt::PumpUntilIdle();
        ASSERT_EQ(ZOrderOf({owner, first, second, other}), (std::vector<HWND>{other, second, first, owner}));
        c.raise(owner);
        dt::PumpUntilIdle();
        // The owned windows keep their own order, just above the owner.
        EXPECT_EQ(ZOrderOf({owner, first, second, other}), (std::vector<HWND>{second, first, owner, other}));
        for (HWND h : {other, second, first, owner}) DestroyWindow(h);
    }
}

// SetWindowPos behind a window or to the bottom puts the window there in the
// z-order and on the display alike, the windows it owns just above it; the
// named place stands whatever the other flags do (a hidden window shown there
// without activation).
TEST_F(OwnedWindowZOrder, AWindowPlacedBehindAnotherIsStackedThereOnTheDisplayToo)
{
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    using Windows = std::map<std::string, HWND>;
    struct Case {
        const char* name;
        std::function<void(Windows& w)> place;
        std::vector<std::string> expected; // topmost first
    };
    const std::vector<Case> cases = {
        {"behind a window below it",
         [](Windows& w) { SetWindowPos(w["third"], w["other"], 0, 0, 0, 0, kKeep); },
         {"second", "first", "owner", "hidden", "other", "third"}},
        {"an owner behind a window: its owned windows go along",
         [](Windows& w) { SetWindowPos(w["owner"], w["third"], 0, 0, 0, 0, kKeep); },
         {"hidden", "third", "second", "first", "owner", "other"}},
        {"an owner to the bottom",
         [](Windows& w) { SetWindowPos(w["owner"], HWND_BOTTOM, 0, 0, 0, 0, kKeep); },
         {"hidden", "third", "other", "second", "first", "owner"}},
        {"a hidden window shown behind another",
         [](Windows& w) { SetWindowPos(w["hidden"], w["third"], 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW); },
         {"second", "first", "owner", "third", "hidden", "other"}},
        {"an owner behind its own owned window stays under them",
         [](Windows& w) { SetWindowPos(w["owner"], w["second"], 0, 0, 0, 0, kKeep); },
         {"second", "first", "owner", "hidden", "third", "other"}},
        {"to the top",
         [](Windows& w) { SetWindowPos(w["other"], HWND_TOP, 0, 0, 0, 0, kKeep); },
         {"other", "second", "first", "owner", "hidden", "third"}},
        {"behind a window that is no sibling: to the top",
         [](Windows& w) { SetWindowPos(w["third"], w["child"], 0, 0, 0, 0, kKeep); },
         {"third", "second", "first", "owner", "hidden", "other"}},
    };
    StackingDisplay display;
    const DisplayInstalled installed(&display);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows w;
        w["other"] = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 300, 200});
        w["child"] = Make(WS_CHILD | WS_VISIBLE, w["other"], {0, 0, 50, 50});
        w["third"] = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 320, 220});
        w["hidden"] = Make(WS_OVERLAPPEDWINDOW, nullptr, {40, 40, 340, 240});
        w["owner"] = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {60, 60, 360, 260});
        w["first"] = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, w["owner"], {80, 80, 200, 160});
        w["second"] = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, w["owner"], {90, 90, 210, 170});
        dt::PumpUntilIdle();
        const HWND active = GetActiveWindow();
        std::vector<HWND> tops;
        for (const char* n : {"other", "third", "hidden", "owner", "first", "second"}) tops.push_back(w[n]);
        auto names = [&](const std::vector<HWND>& order) {
            std::vector<std::string> out;
            for (HWND h : order)
                for (auto& [n, hw] : w)
                    if (hw == h) out.push_back(n);
            return out;
        };
        auto zOrder = [&] {
            std::vector<HWND> out;
            for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
                if (std::find(tops.begin(), tops.end(), h) != tops.end()) out.push_back(h);
            return out;
        };
        ASSERT_EQ(names(zOrder()), (std::vector<std::string>{"second", "first", "owner", "hidden", "third", "other"}));
        ASSERT_EQ(names(display.Order(tops)), names(zOrder()));

        c.place(w);
        dt::PumpUntilIdle();
        EXPECT_EQ(names(zOrder()), c.expected);
        EXPECT_EQ(names(display.Order(tops)), c.expected) << "the display's stacking";
        EXPECT_EQ(GetActiveWindow(), active);
        EXPECT_EQ(IsWindowVisible(w["hidden"]) != FALSE, std::string(c.name) == "a hidden window shown behind another");
        for (const char* n : {"second", "first", "owner", "hidden", "third", "child", "other"}) DestroyWindow(w[n]);
    }
}

TEST_F(OwnedWindowZOrder, ADisabledOwnerSendsClicksAndActivationToItsDialog)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, {100, 100, 300, 250});
    EnableWindow(owner, FALSE);
    dt::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), dialog);

    // Another window took the activation; then the user clicks the disabled
    // owner's client area and its menu bar area.
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {500, 0, 700, 200});
    dt::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other);
    MessageLog::Get().Clear();
    dt::Click(owner, POINT{10, 10});
    dt::ClickWindowPoint(owner, POINT{40, 8});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(owner, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(MessageLog::Get().Count(owner, WM_NCLBUTTONDOWN), 0);
    EXPECT_EQ(MessageLog::Get().Count(owner, WM_MOUSEACTIVATE), 0);
    EXPECT_EQ(MessageLog::Get().Count(owner, WM_ACTIVATE), 0);
    bool heardError = false;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == owner && e.msg == WM_SETCURSOR && LOWORD(e.lParam) == static_cast<WORD>(HTERROR) &&
            HIWORD(e.lParam) == WM_LBUTTONDOWN)
            heardError = true;
    EXPECT_TRUE(heardError) << "WM_SETCURSOR with HTERROR tells the owner of the refused click";
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(ZOrderOf({owner, dialog}), (std::vector<HWND>{dialog, owner}));

    // The display giving keyboard focus to the owner does the same.
    SetActiveWindow(other);
    vesk::input::FocusIn(owner);
    dt::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_FALSE(IsWindowEnabled(owner));

    // Enabled again, the owner takes both as usual.
    EnableWindow(owner, TRUE);
    MessageLog::Get().Clear();
    dt::Click(owner, POINT{10, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(owner, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(ZOrderOf({owner, dialog}), (std::vector<HWND>{dialog, owner}));
}

INT_PTR CALLBACK ModalProc(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        PostMessage(dlg, WM_APP, 0, 0);
        return TRUE;
    }
    if (msg == WM_APP) {
        // Checked from inside the modal loop, then the user clicks the frame.
        HWND owner = GetWindow(dlg, GW_OWNER);
        if (owner && !IsWindowEnabled(owner)) {
            dt::Click(owner, POINT{10, 10});
            PostMessage(dlg, WM_APP + 1, 0, 0);
        } else {
            EndDialog(dlg, 2);
        }
        return TRUE;
    }
    if (msg == WM_APP + 1) {
        EndDialog(dlg, GetActiveWindow() == dlg ? 1 : 3);
        return TRUE;
    }
    return FALSE;
}

TEST_F(OwnedWindowZOrder, AModalDialogOfAChildWindowDisablesTheTopLevelOwner)
{
    HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
    HWND view = Make(WS_CHILD | WS_VISIBLE, frame, {0, 0, 200, 100});
    dt::PumpUntilIdle();
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 100;
    t.cy = 60;
    t.title = u"Modal";
    MessageLog::Get().Clear();
    // 1: owned by the frame, which was disabled and kept the click from it.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, view, ModalProc, 0), 1);
    EXPECT_EQ(MessageLog::Get().Count(frame, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(MessageLog::Get().Count(view, WM_LBUTTONDOWN), 0);
    EXPECT_TRUE(IsWindowEnabled(frame));
}

} // namespace

// A modal dialog ends by hiding itself while its owner is still disabled,
// then enabling the owner: the owner must come back active (keys reach it
// again), unless the user activated some other window in between.
TEST_F(OwnedWindowZOrder, AnOwnerPassedOverWhileDisabledIsActivatedWhenEnabledAgain)
{
    for (bool otherActivatedMeanwhile : {false, true}) {
        SCOPED_TRACE(otherActivatedMeanwhile ? "another window activated meanwhile" : "modal end");
        HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
        HWND other = Make(WS_OVERLAPPEDWINDOW, nullptr, {500, 0, 700, 200});
        SetActiveWindow(owner);
        EnableWindow(owner, FALSE);
        HWND dialog = Make(WS_POPUP | WS_CAPTION, owner, {100, 100, 300, 250});
        ShowWindow(dialog, SW_SHOW);
        ASSERT_EQ(GetActiveWindow(), dialog);
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        EXPECT_EQ(GetActiveWindow(), nullptr) << "nothing enabled could take the activation";
        if (otherActivatedMeanwhile) {
            ShowWindow(other, SW_SHOW);
            ASSERT_EQ(GetActiveWindow(), other);
        }
        EnableWindow(owner, TRUE);
        EXPECT_EQ(GetActiveWindow(), otherActivatedMeanwhile ? other : owner);
        for (HWND h : {dialog, other, owner}) DestroyWindow(h);
    }
}
