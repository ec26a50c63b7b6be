// The menu loop driven by injected keys and mouse: popups from
// TrackPopupMenu and the bar of a frame, the notifications in order, owner-drawn items.
#include "tests/platform/win/menus/MenuFixture.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/controls/stdctrls.h"

namespace menutest {
namespace {

// Ids and positions overlap on purpose of nothing but their small values: 3 is both ID_OFF and the
// position of Recent in File. In WM_MENUSELECT the MF_POPUP flag tells which of the two the low
// word holds.
constexpr UINT ID_NEW = 1, ID_OPEN = 2, ID_OFF = 3, ID_ONE = 11, ID_TWO = 12, ID_COPY = 21;

// File: New, Open, ----, Recent > (One, Two), Disabled
struct Menus {
    // Builds from the leaves up, since a parent item needs the handle of its submenu. DestroyMenu
    // on the bar frees the attached popups too. A test that gives the bar to the frame with
    // SetMenu leaves it to that window, which destroys its menu along with itself.
    Menus()
    {
        recent = CreatePopupMenu();
        AppendMenu(recent, MF_STRING, ID_ONE, u"&One");
        AppendMenu(recent, MF_STRING, ID_TWO, u"&Two");
        file = CreatePopupMenu();
        // The text after the tab is drawn as a separate shortcut column; it sets up no
        // accelerator.
        AppendMenu(file, MF_STRING, ID_NEW, u"&New\tCtrl+N");
        AppendMenu(file, MF_STRING, ID_OPEN, u"&Open...");
        // The separator takes position 2, which puts Recent at 3 and Disabled at 4 in the
        // positions used below.
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
        AppendMenu(file, MF_STRING | MF_GRAYED, ID_OFF, u"&Disabled");
        edit = CreatePopupMenu();
        AppendMenu(edit, MF_STRING, ID_COPY, u"&Copy");
        bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    }
    HMENU file, recent, edit, bar;
};

class MenuLoop : public MenuTest {
protected:
    // Filled by a script step inside the menu loop and read by the test body after the loop has
    // ended.
    std::vector<wintest::Logged> notesAfterLeft;
};

// Reduces the log to message numbers, so that a whole sequence can be compared in one assertion.
std::vector<UINT> Kinds(const std::vector<wintest::Logged>& v)
{
    std::vector<UINT> out;
    for (auto& e : v) out.push_back(e.msg);
    return out;
}

// The steps are queued first because TrackPopupMenu blocks until the menu closes. The fixture runs
// them from inside that call, one per WM_ENTERIDLE, so each key acts on the state the previous one
// left.
TEST_F(MenuLoop, KeyboardPicksSubMenuItemFromTrackPopupMenuInOrder)
{
    Menus m;
    Key(VK_DOWN);  // New
    Key(VK_DOWN);  // Open
    Key(VK_DOWN);  // Recent (the separator is skipped)
    Key(VK_RIGHT); // opens Recent with One selected
    Key(VK_DOWN);  // Two
    Key(VK_RETURN);
    // With TPM_RETURNCMD the BOOL carries the command id instead of plain success, here 12 for
    // Two, and 0 if nothing was chosen.
    BOOL r = TrackPopupMenu(m.file, TPM_RETURNCMD, 100, 100, 0, frame, nullptr);
    EXPECT_EQ(r, static_cast<BOOL>(ID_TWO));
    dt::PumpUntilIdle();
    auto notes = Notes();
    // Indexes used below: 3 to 5 select New, Open and Recent, 6 opens Recent, 7 and 8 select One
    // and Two, 9 and 10 close both popups, 11 is the closing WM_MENUSELECT and 12 ends the loop.
    std::vector<UINT> want{WM_ENTERMENULOOP, WM_INITMENU,      WM_INITMENUPOPUP,   WM_MENUSELECT,      WM_MENUSELECT,
                           WM_MENUSELECT,    WM_INITMENUPOPUP, WM_MENUSELECT,      WM_MENUSELECT,      WM_UNINITMENUPOPUP,
                           WM_UNINITMENUPOPUP, WM_MENUSELECT,  WM_EXITMENULOOP};
    // Has to be an ASSERT: the checks below index up to notes[11] and would run past the end of a
    // shorter list.
    ASSERT_EQ(Kinds(notes), want);
    EXPECT_EQ(notes[0].wParam, static_cast<WPARAM>(TRUE)); // a popup's loop, not the bar's
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[1].wParam), m.file);
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[2].wParam), m.file);
    EXPECT_EQ(LOWORD(notes[3].wParam), ID_NEW);
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[3].lParam), m.file);
    // Recent is a pop-up item: its position, with MF_POPUP.
    EXPECT_EQ(LOWORD(notes[5].wParam), 3u);
    EXPECT_TRUE(HIWORD(notes[5].wParam) & MF_POPUP);
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[6].wParam), m.recent);
    // The low word is the position of the item that opened the popup in its parent, 3 for Recent;
    // the high word would be nonzero for a window menu.
    EXPECT_EQ(LOWORD(notes[6].lParam), 3u);
    EXPECT_EQ(HIWORD(notes[6].lParam), 0u);
    EXPECT_EQ(LOWORD(notes[7].wParam), ID_ONE);
    EXPECT_EQ(LOWORD(notes[8].wParam), ID_TWO);
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[9].wParam), m.recent); // deepest closes first
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[10].wParam), m.file);
    EXPECT_EQ(notes[11].wParam, MAKEWPARAM(0, 0xFFFF)); // the "menu closed" form
    EXPECT_EQ(notes[11].lParam, 0);
    // TPM_RETURNCMD: the command is returned, not sent.
    EXPECT_EQ(wintest::MessageLog::Get().Count(frame, WM_COMMAND), 0);
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, MouseHoverOpensSubMenuAndClickPostsCommand)
{
    Menus m;
    // Retried on later idle calls until the popup has item rectangles. MoveTo and ClickOn work out
    // their point when the step runs, so the menu they aim at must be open by then.
    WaitFor([&] { return IsOpen(m.file); });
    MoveTo(m.file, 3); // Recent: opens after the hover delay
    // The hover delay takes time without further input; the fixture's 30 ms timer keeps waking the
    // loop so that this question is asked again.
    WaitFor([&] { return IsOpen(m.recent); });
    MoveTo(m.recent, 1);
    ClickOn(m.recent, 1);
    // Without TPM_RETURNCMD the result just says success, and the chosen id arrives as a
    // WM_COMMAND.
    BOOL r = TrackPopupMenu(m.file, TPM_LEFTALIGN | TPM_TOPALIGN, 60, 60, 0, frame, nullptr);
    EXPECT_TRUE(r);
    // The command comes after the loop's end, through the queue.
    auto before = Kinds(Notes());
    ASSERT_FALSE(before.empty());
    // Checked before pumping: the command is still in the queue, so the end of the loop is the
    // latest thing the frame has seen.
    EXPECT_EQ(before.back(), WM_EXITMENULOOP);
    dt::PumpUntilIdle();
    auto notes = Notes();
    ASSERT_EQ(notes.back().msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(notes.back().wParam, MAKEWPARAM(ID_TWO, 0));
    EXPECT_EQ(notes.back().lParam, 0);
    // Selections by mouse say so.
    bool mouseSelect = false;
    // A later match overwrites an earlier one, so the flag reflects the last selection of Two.
    for (auto& n : notes)
        if (n.msg == WM_MENUSELECT && LOWORD(n.wParam) == ID_TWO) mouseSelect = (HIWORD(n.wParam) & MF_MOUSESELECT) != 0;
    EXPECT_TRUE(mouseSelect);
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, ClicksThatChooseNothing)
{
    Menus m;
    struct Case {
        const char* what;
        // The test and its menus come in as parameters, so the lambdas in the table need no
        // captures from this scope.
        std::function<void(MenuLoop*, Menus&)> act;
    };
    std::vector<Case> cases{
        {"click outside", [](MenuLoop* t, Menus&) { t->Do([t] { dt::Click(t->frame, POINT{380, 250}); }); }},
        {"click on a disabled item then escape",
         [](MenuLoop* t, Menus& mm) {
             // A greyed item takes the click without choosing anything and the menu stays open, so
             // Escape is needed to let TrackPopupMenu return.
             t->ClickOn(mm.file, 4);
             t->Key(VK_ESCAPE);
         }},
        {"click on a separator then escape",
         [](MenuLoop* t, Menus& mm) {
             t->ClickOn(mm.file, 2);
             t->Key(VK_ESCAPE);
         }},
        {"EndMenu", [](MenuLoop* t, Menus&) { t->Do([] { EndMenu(); }); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops steps a previous case may have left behind; they would otherwise run first in this
        // case's menu.
        script.clear();
        WaitFor([&] { return IsOpen(m.file); });
        c.act(this, m);
        EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 20, 20, 0, frame, nullptr), 0);
        EXPECT_FALSE(IsOpen(m.file));
        dt::PumpUntilIdle();
        // The log is not cleared between cases, so this zero covers the cases before it as well.
        EXPECT_EQ(wintest::MessageLog::Get().Count(frame, WM_COMMAND), 0);
    }
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, LeftClosingASubmenuSelectsItsItemAgain)
{
    // The owner learns that the item holding the closed submenu is the
    // selection again (hosts count their open popups by it).
    Menus m;
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);  // Recent
    Key(VK_RIGHT); // opens it
    // Cleared just before Left, so that the copy taken in the step after it holds the messages of
    // that one key. The opening of Recent is cut off in front, and the closing by Escape comes too
    // late to be copied.
    Do([] { wintest::MessageLog::Get().Clear(); });
    Key(VK_LEFT);
    Do([this] { notesAfterLeft = Notes(); });
    // Left closed just the submenu; File is still open and needs Escape to end the loop.
    Key(VK_ESCAPE);
    TrackPopupMenu(m.file, TPM_RETURNCMD, 100, 100, 0, frame, nullptr);
    std::vector<UINT> want{WM_UNINITMENUPOPUP, WM_MENUSELECT};
    ASSERT_EQ(Kinds(notesAfterLeft), want);
    EXPECT_EQ(reinterpret_cast<HMENU>(notesAfterLeft[0].wParam), m.recent);
    // The selection falls back to Recent, reported by its position 3 in File.
    EXPECT_EQ(LOWORD(notesAfterLeft[1].wParam), 3u);
    EXPECT_TRUE(HIWORD(notesAfterLeft[1].wParam) & MF_POPUP);
    EXPECT_EQ(reinterpret_cast<HMENU>(notesAfterLeft[1].lParam), m.file);
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, APressOutsideThePopupEndsItAndReachesTheWindowBelow)
{
    // The press that closes a tracked popup is not swallowed: the window
    // under the pointer gets it after TrackPopupMenu has returned.
    Menus m;
    HWND button = Make(WS_CHILD | WS_VISIBLE, frame, {300, 200, 360, 240});
    std::vector<UINT> got;
    wintest::SetHandler(button, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) got.push_back(msg);
        // False lets the message go on to its normal handling; the handler just records it.
        return false;
    });
    WaitFor([&] { return IsOpen(m.file); });
    Do([&] { dt::Click(button, POINT{30, 20}); });
    EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 20, 20, 0, frame, nullptr), 0);
    // TrackPopupMenu has returned but nothing has been pumped yet, so the press is still waiting
    // in the queue. The pump below delivers it, followed by the release.
    EXPECT_TRUE(got.empty()) << "nothing reaches it while the menu runs";
    dt::PumpUntilIdle();
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(wintest::MessageLog::Get().Count(frame, WM_COMMAND), 0);
    // The handler refers to the local vector, and handlers are cleared only in TearDown, so the
    // window goes while the vector still exists.
    DestroyWindow(button);
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, MnemonicsAndMenuChar)
{
    Menus m;
    // A letter of one item chooses it at once; from inside a sub-menu too.
    script.clear();
    // Two steps rather than one string: the first letter opens Recent, and the second is typed at
    // a later idle call, when Recent handles the keys.
    Do([] { dt::Type(u"r"); });
    Do([] { dt::Type(u"t"); });
    EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 20, 20, 0, frame, nullptr), static_cast<BOOL>(ID_TWO));
    // An unknown letter asks the owner, whose answer picks position 1.
    UINT askedFlags = 0;
    // The fixture's frame handler passes messages on to this one. Returning true makes the value
    // stored in r the answer; false leaves the message to its normal handling.
    extra = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (msg != WM_MENUCHAR) return false;
        EXPECT_EQ(LOWORD(wParam), u'z');
        EXPECT_EQ(reinterpret_cast<HMENU>(lParam), m.file);
        askedFlags = HIWORD(wParam);
        *r = MAKELRESULT(1, MNC_EXECUTE);
        return true;
    };
    Do([] { dt::Type(u"z"); });
    // Position 1 with MNC_EXECUTE runs Open, so the result is ID_OPEN, 2, and not the position
    // itself.
    EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 20, 20, 0, frame, nullptr), static_cast<BOOL>(ID_OPEN));
    EXPECT_TRUE(askedFlags & MF_POPUP);
    DestroyMenu(m.bar);
}

TEST_F(MenuLoop, BarByKeyboardCrossesToNextMenuAndIntoSubMenu)
{
    Menus m;
    ASSERT_TRUE(SetMenu(frame, m.bar));
    dt::PumpUntilIdle();
    // Setting the bar may log messages of its own; the checks below expect notes[0] to be the
    // WM_SYSCOMMAND.
    wintest::MessageLog::Get().Clear();
    // Alt+F opens File with its first item selected; Right goes to Edit, Left back.
    Key(VK_RIGHT);
    // Waiting for the neighbour to open proves that the arrow crossed over before the opposite
    // arrow is pressed.
    WaitFor([&] { return IsOpen(m.edit); });
    Key(VK_LEFT);
    WaitFor([&] { return IsOpen(m.file); });
    // File reopens with New selected, at position 0, so Up goes round to position 4; the next Up
    // reaches Recent at 3.
    Key(VK_UP);    // wraps to Disabled (greyed items can be selected, not chosen)
    Key(VK_UP);    // Recent
    Key(VK_RIGHT); // into Recent
    Key(VK_RETURN);
    // Pressed after the script is queued: no call here starts the menu. The loop begins when the
    // pump below dispatches the key, and runs the script from within. The 5000 limit ends the wait
    // if no command arrives.
    dt::Press('F', false, false, true);
    dt::PumpUntil([&] { return wintest::MessageLog::Get().Count(frame, WM_COMMAND) > 0; }, 5000);
    auto notes = Notes();
    ASSERT_GE(notes.size(), 3u);
    // Alt+F reaches the frame as SC_KEYMENU with the letter; the loop starts from there.
    EXPECT_EQ(notes[0].msg, static_cast<UINT>(WM_SYSCOMMAND));
    // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked
    // off before comparing.
    EXPECT_EQ(notes[0].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(notes[0].lParam, u'f');
    EXPECT_EQ(notes[1].msg, static_cast<UINT>(WM_ENTERMENULOOP));
    // FALSE marks a loop started from the bar, where TrackPopupMenu reports TRUE.
    EXPECT_EQ(notes[1].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(notes[2].msg, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(reinterpret_cast<HMENU>(notes[2].wParam), m.bar);
    EXPECT_EQ(notes.back().msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(notes.back().wParam, MAKEWPARAM(ID_ONE, 0));
    EXPECT_EQ(notes[notes.size() - 2].msg, static_cast<UINT>(WM_EXITMENULOOP));
    // Each pop-up opened from the bar names its position there.
    std::vector<std::pair<HMENU, UINT>> opened;
    for (auto& n : notes)
        if (n.msg == WM_INITMENUPOPUP) opened.emplace_back(reinterpret_cast<HMENU>(n.wParam), LOWORD(n.lParam));
    // File is listed twice because going to Edit closes it and Left opens it anew. Recent's 3 is
    // its position in File, not in the bar.
    std::vector<std::pair<HMENU, UINT>> want{{m.file, 0}, {m.edit, 1}, {m.file, 0}, {m.recent, 3}};
    EXPECT_EQ(opened, want);
}

TEST_F(MenuLoop, F10SelectsTheBarAndArrowsOpenIt)
{
    Menus m;
    ASSERT_TRUE(SetMenu(frame, m.bar));
    dt::PumpUntilIdle();
    wintest::MessageLog::Get().Clear();
    // With F10 no popup is open, so Right moves the selection along the bar without opening
    // anything; Down is what opens Edit.
    Key(VK_RIGHT); // Edit, still closed
    Key(VK_DOWN);  // opens Edit with Copy selected
    Key(VK_RETURN);
    dt::Press(VK_F10);
    dt::PumpUntil([&] { return wintest::MessageLog::Get().Count(frame, WM_COMMAND) > 0; }, 5000);
    auto notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().wParam, MAKEWPARAM(ID_COPY, 0));
    int popups = 0;
    for (auto& n : notes) popups += n.msg == WM_INITMENUPOPUP;
    EXPECT_EQ(popups, 1); // File was only selected, never opened
}

TEST_F(MenuLoop, BarByMouse)
{
    Menus m;
    ASSERT_TRUE(SetMenu(frame, m.bar));
    dt::PumpUntilIdle();
    // The bar takes room above the client area and answers HTMENU.
    RECT win, client, item;
    GetWindowRect(frame, &win);
    GetClientRect(frame, &client);
    // Maps the rectangle as two points to screen coordinates, the ones GetMenuItemRect and
    // GetWindowRect use, so that the edges below can be compared.
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ASSERT_TRUE(GetMenuItemRect(frame, m.bar, 1, &item));
    EXPECT_LE(item.bottom, client.top);
    EXPECT_GT(item.top, win.top + GetSystemMetrics(SM_CYCAPTION));
    POINT c{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), HTMENU);
    EXPECT_EQ(MenuItemFromPoint(frame, m.bar, c), 1);
    wintest::MessageLog::Get().Clear();

    // The script waits for File to open; the click on the bar further down is what opens it, once
    // the pump runs.
    WaitFor([&] { return IsOpen(m.file); });
    MoveTo(m.file, 3);
    WaitFor([&] { return IsOpen(m.recent); });
    ClickOn(m.recent, 0);
    RECT fileItem;
    ASSERT_TRUE(GetMenuItemRect(frame, m.bar, 0, &fileItem));
    // The bar lies outside the client area, so the point is given relative to the window's top
    // left corner: screen centre of the item minus the window's origin.
    dt::ClickWindowPoint(frame, POINT{(fileItem.left + fileItem.right) / 2 - win.left, (fileItem.top + fileItem.bottom) / 2 - win.top});
    dt::PumpUntil([&] { return wintest::MessageLog::Get().Count(frame, WM_COMMAND) > 0; }, 5000);
    auto notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().wParam, MAKEWPARAM(ID_ONE, 0));
    EXPECT_FALSE(IsOpen(m.file));
}

TEST_F(MenuLoop, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner)
{
    HMENU menu = CreatePopupMenu();
    // An owner-drawn item has no text; the pointer argument is kept as item data and comes back as
    // itemData in both owner messages.
    AppendMenu(menu, MF_OWNERDRAW, 7, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0xABC)));
    AppendMenu(menu, MF_STRING, 8, u"Plain");
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    extra = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Copied before the size is filled in, so the record shows what the menu passed to the
            // owner.
            measured.push_back(*mis);
            mis->itemWidth = 90;
            mis->itemHeight = 33;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*dis);
            // The colour encodes the state, so one pixel tells which state was painted last: red
            // for unselected, blue for selected.
            HBRUSH b = CreateSolidBrush(dis->itemState & ODS_SELECTED ? RGB(0, 0, 255) : RGB(255, 0, 0));
            FillRect(dis->hDC, &dis->rcItem, b);
            DeleteObject(b);
            *r = TRUE;
            return true;
        }
        return false;
    };
    COLORREF before = CLR_INVALID, after = CLR_INVALID;
    RECT rc{};
    WaitFor([&] { return IsOpen(menu); });
    // Runs before any key, so it reads the unselected look. The rectangle is in screen coordinates
    // and is kept for the step after Down, which reads the same spot.
    Do([&] {
        GetMenuItemRect(frame, menu, 0, &rc);
        // Lets pending painting finish before the pixel is read.
        dt::PumpUntilIdle();
        POINT p{rc.left + 5, rc.top + 5};
        ScreenToClient(idlePopup, &p);
        before = dt::PixelAt(idlePopup, p.x, p.y);
    });
    Key(VK_DOWN);
    Do([&] {
        dt::PumpUntilIdle();
        POINT p{rc.left + 5, rc.top + 5};
        ScreenToClient(idlePopup, &p);
        after = dt::PixelAt(idlePopup, p.x, p.y);
    });
    Key(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 30, 30, 0, frame, nullptr), 7);
    // One measurement for the one owner-drawn item; the plain string item does not ask the owner.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, ODT_MENU);
    EXPECT_EQ(measured[0].itemID, 7u);
    EXPECT_EQ(measured[0].itemData, 0xABCu);
    EXPECT_EQ(rc.bottom - rc.top, 33);
    // One drawing unselected and one selected are the minimum; extra repaints are allowed.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].CtlType, ODT_MENU);
    EXPECT_EQ(drawn[0].itemID, 7u);
    EXPECT_EQ(drawn[0].itemData, 0xABCu);
    EXPECT_EQ(reinterpret_cast<HMENU>(drawn[0].hwndItem), menu);
    EXPECT_TRUE(drawn.back().itemState & ODS_SELECTED);
    EXPECT_EQ(before, RGB(255, 0, 0));
    EXPECT_EQ(after, RGB(0, 0, 255));
    DestroyMenu(menu);
}

TEST_F(MenuLoop, PopupAlignmentAndStayingOnScreen)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, u"Item one");
    AppendMenu(menu, MF_STRING, 2, u"Item two");
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        UINT flags;
        int x, y;
        std::function<bool(const RECT&, int, int)> ok;
        const char* what;
    };
    // The tolerance of 1 allows for halving odd sizes: a popup from 249 to 350 has its centre at
    // 599 / 2 = 299, still accepted for 300. The last case asks for a corner 5 pixels from the
    // screen's edge, so the popup has to be shifted to fit.
    std::vector<Case> cases{
        {TPM_LEFTALIGN | TPM_TOPALIGN, 200, 150, [](const RECT& r, int, int) { return r.left == 200 && r.top == 150; }, "left top"},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 300, [](const RECT& r, int, int) { return r.right == 400 && r.bottom == 300; }, "right bottom"},
        {TPM_CENTERALIGN | TPM_VCENTERALIGN, 300, 300,
         [](const RECT& r, int, int) { return std::abs((r.left + r.right) / 2 - 300) <= 1 && std::abs((r.top + r.bottom) / 2 - 300) <= 1; }, "centred"},
        {0, sw - 5, sh - 5, [](const RECT& r, int w, int h) { return r.right <= w && r.bottom <= h && r.left >= 0 && r.top >= 0; }, "on screen"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RECT got{};
        script.clear();
        WaitFor([&] { return IsOpen(menu); });
        // Read while the loop runs, since the popup is gone once TrackPopupMenu returns.
        Do([&] { GetWindowRect(idlePopup, &got); });
        Key(VK_ESCAPE);
        TrackPopupMenu(menu, c.flags | TPM_RETURNCMD, c.x, c.y, 0, frame, nullptr);
        EXPECT_TRUE(c.ok(got, sw, sh)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    DestroyMenu(menu);
}

TEST_F(MenuLoop, BadArguments)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, u"x");
    // Clears an older error, so the code checked below must come from the failing call.
    SetLastError(0);
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x999), 0, 0, 0, 0, frame, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    // The menu is valid this time, which leaves the owner window as the one bad argument.
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, reinterpret_cast<HWND>(0x999), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyMenu(menu);
}

TEST_F(MenuLoop, TheSystemDrawsTheArrowOfAnOwnerDrawnSubmenuItem)
{
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 9, u"Inner");
    HMENU menu = CreatePopupMenu();
    // With MF_POPUP the id argument carries the submenu's handle, and the last one is item data as
    // for other owner-drawn items.
    AppendMenu(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), reinterpret_cast<LPCWSTR>(1));
    AppendMenu(menu, MF_OWNERDRAW, 8, reinterpret_cast<LPCWSTR>(2));
    extra = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            mis->itemWidth = 90;
            mis->itemHeight = 24;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
            // The owner paints the full item red, arrow column included, so a pixel of another
            // colour there was drawn by the menu afterwards.
            FillRect(dis->hDC, &dis->rcItem, b);
            DeleteObject(b);
            *r = TRUE;
            return true;
        }
        return false;
    };
    // Dark pixels in the arrow column of each item: the submenu item's only.
    std::vector<int> dark(2, 0);
    WaitFor([&] { return IsOpen(menu) && idlePopup; });
    Do([&] {
        dt::PumpUntilIdle();
        for (int item = 0; item < 2; item++) {
            RECT rc{};
            GetMenuItemRect(frame, menu, static_cast<UINT>(item), &rc);
            // Scans the rightmost 16 columns over the item's height; at a height of 24 that is 384
            // pixels per item.
            for (int x = rc.right - 16; x < rc.right; x++)
                for (int y = rc.top; y < rc.bottom; y++) {
                    POINT p{x, y};
                    ScreenToClient(idlePopup, &p);
                    if (dt::PixelAt(idlePopup, p.x, p.y) != RGB(255, 0, 0)) dark[static_cast<size_t>(item)]++;
                }
        }
    });
    Key(VK_ESCAPE);
    TrackPopupMenu(menu, TPM_RETURNCMD, 30, 30, 0, frame, nullptr);
    // Asks for a handful of pixels instead of an exact count, so the arrow's shape may vary.
    EXPECT_GT(dark[0], 4) << "the submenu item shows its arrow";
    EXPECT_EQ(dark[1], 0) << "a plain owner-drawn item is all the owner's";
    DestroyMenu(menu);
}

} // namespace
} // namespace menutest
