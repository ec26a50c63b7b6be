// The toolbar driven by messages and by injected input.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/base/registry.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace dt = vesk::display::test;

// Fields not listed stay zero. A state of 0 leaves out TBSTATE_ENABLED, which is how the tests
// make a disabled button. The text is an INT_PTR because iString holds either an index into the
// bar's string pool or a string pointer; -1 stands for no text.
TBBUTTON Btn(int image, int id, BYTE style = BTNS_BUTTON, BYTE state = TBSTATE_ENABLED, INT_PTR text = -1)
{
    TBBUTTON b{};
    b.iBitmap = image;
    b.idCommand = id;
    b.fsState = state;
    b.fsStyle = style;
    b.iString = text;
    return b;
}

// Builds one solid 16 x 16 picture per index and hands the list to the caller, who has to destroy
// it after the toolbar that uses it.
HIMAGELIST ColourImages(int count)
{
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, count, 0);
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, 16, 16};
        // The % binds before the outer + and -, so green stays within 1 to 200 and blue within 60
        // to 249. Index 0 gives (0, 200, 60) and index 1 gives (40, 170, 110). As blue is at least
        // 60, no picture is black, which the custom draw test needs to tell a picture from its own
        // black fill.
        HBRUSH b = CreateSolidBrush(RGB(40 * i % 256, 200 - 30 * i % 200, 60 + 50 * i % 190));
        FillRect(dc, &r, b);
        DeleteObject(b);
        // The bitmap has to leave the DC before ImageList_Add, which cannot work on a bitmap that
        // is still selected. The list keeps its own copy, so the bitmap can be deleted right
        // after.
        SelectObject(dc, old);
        DeleteDC(dc);
        ImageList_Add(il, bmp, nullptr);
        DeleteObject(bmp);
    }
    ReleaseDC(nullptr, screen);
    return il;
}

class Toolbar : public bars::BarTest {
protected:
    // The two added CCS styles keep the bar at the rectangle given, so that tests can rely on its
    // size and place. An empty button list is allowed; such tests add their strings and buttons
    // afterwards. The queue is drained before returning, so rectangles are read and input is
    // injected with no creation messages left over.
    HWND MakeToolbar(DWORD style, std::initializer_list<TBBUTTON> buttons, RECT r = {0, 0, 400, 30})
    {
        HWND tb = Ctl(TOOLBARCLASSNAME, nullptr, style | CCS_NORESIZE | CCS_NOPARENTALIGN, r, 50);
        // The structure size has to be set before the first button is added, since it tells the
        // control how to read the array.
        SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        std::vector<TBBUTTON> v(buttons);
        SendMessage(tb, TB_ADDBUTTONS, v.size(), reinterpret_cast<LPARAM>(v.data()));
        dt::PumpUntilIdle();
        return tb;
    }
    // The result of the message is dropped: for an index that has no rectangle, such as a hidden
    // button's, the caller gets the zeroed RECT unless the control wrote to it. Tests that care
    // about the refusal send TB_GETITEMRECT themselves.
    static RECT ItemRect(HWND tb, int index)
    {
        RECT r{};
        SendMessage(tb, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

// Drives the state messages without input. Most of them take a command id, while TB_GETITEMRECT,
// TB_GETBUTTON and TB_DELETEBUTTON take an index. The separator counts as a button, so ids 12, 13
// and 14 sit at indexes 3, 4 and 5.
TEST_F(Toolbar, ButtonStatesAndQueries)
{
    HWND tb = MakeToolbar(0, {Btn(0, 10), Btn(1, 11, BTNS_CHECK), Btn(0, 0, BTNS_SEP), Btn(2, 12, BTNS_CHECKGROUP),
                              Btn(3, 13, BTNS_CHECKGROUP), Btn(4, 14, BTNS_BUTTON, 0)});
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 13, 0), 4);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 99, 0), -1);

    // A check group keeps one button down.
    EXPECT_TRUE(SendMessage(tb, TB_CHECKBUTTON, 12, TRUE));
    EXPECT_TRUE(SendMessage(tb, TB_CHECKBUTTON, 13, TRUE));
    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONCHECKED, 12, 0));
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 13, 0));

    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONENABLED, 14, 0));
    EXPECT_TRUE(SendMessage(tb, TB_ENABLEBUTTON, 14, TRUE));
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONENABLED, 14, 0));
    EXPECT_TRUE(SendMessage(tb, TB_PRESSBUTTON, 10, TRUE));
    EXPECT_TRUE(SendMessage(tb, TB_INDETERMINATE, 11, TRUE));
    // The whole state is compared, so a press or an indeterminate mark must add its own bit and
    // leave TBSTATE_ENABLED standing.
    EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 10, 0), TBSTATE_ENABLED | TBSTATE_PRESSED);
    EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 11, 0), TBSTATE_ENABLED | TBSTATE_INDETERMINATE);
    // TB_SETSTATE replaces all state bits instead of adding to them, hence the repeated
    // TBSTATE_ENABLED.
    EXPECT_TRUE(SendMessage(tb, TB_SETSTATE, 10, TBSTATE_ENABLED | TBSTATE_CHECKED));
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 10, 0));

    // Hiding takes the button out of the layout.
    RECT before = ItemRect(tb, 5);
    EXPECT_TRUE(SendMessage(tb, TB_HIDEBUTTON, 10, TRUE));
    RECT r{};
    // Id 10 is the button at index 0. Hidden, it keeps its index but has no rectangle, and the
    // button at index 5 moves left by the room it gave up.
    EXPECT_FALSE(SendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    EXPECT_LT(ItemRect(tb, 5).left, before.left);

    TBBUTTON got{};
    ASSERT_TRUE(SendMessage(tb, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.idCommand, 12);
    EXPECT_EQ(got.iBitmap, 2);
    EXPECT_EQ(got.fsStyle, BTNS_CHECKGROUP);

    // Bad ids, indexes and null pointers.
    struct Bad {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } bad[] = {
        {TB_GETSTATE, 99, 0, -1},        {TB_ISBUTTONCHECKED, 99, 0, -1}, {TB_ISBUTTONENABLED, 99, 0, -1},
        {TB_CHECKBUTTON, 99, TRUE, FALSE}, {TB_ENABLEBUTTON, 99, TRUE, FALSE}, {TB_SETSTATE, 99, 0, FALSE},
        {TB_GETBUTTON, 6, reinterpret_cast<LPARAM>(&got), FALSE}, {TB_GETBUTTON, 0, 0, FALSE},
        {TB_DELETEBUTTON, 6, 0, FALSE},   {TB_DELETEBUTTON, static_cast<WPARAM>(-1), 0, FALSE},
        {TB_GETITEMRECT, 1, 0, FALSE},    {TB_GETRECT, 99, reinterpret_cast<LPARAM>(&r), FALSE},
        {TB_ADDBUTTONS, 2, 0, FALSE},     {TB_GETBUTTONINFO, 10, 0, -1},
    };
    // Queries answer -1 for an unknown id, which is not zero, so a caller who tests the answer as
    // a plain truth value would take it for yes. Messages that change something answer FALSE. The
    // message number is printed in hex to tell which row failed.
    for (const Bad& b : bad) EXPECT_EQ(SendMessage(tb, b.msg, b.w, b.l), b.want) << std::hex << b.msg;
    // The count is still 6, so the refused deletions and the TB_ADDBUTTONS with a null array
    // changed nothing.
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 6);
}

// Follows button texts through both ways in, pool index and direct pointer, and then through a
// change by TB_SETBUTTONINFO. The bar starts empty because the strings have to be in the pool
// before a button can name them by index.
TEST_F(Toolbar, ButtonInfoAndStrings)
{
    HWND tb = MakeToolbar(TBSTYLE_LIST, {});
    // The pool takes a list of strings that ends with an empty one. The literal's own terminator
    // after the last \0 supplies that end, so "Open" becomes index 0 and "Save" index 1, and the
    // answer is the index of the first string added.
    LRESULT first = SendMessage(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Open\0Save\0"));
    EXPECT_EQ(first, 0);
    TBBUTTON bs[] = {Btn(0, 1, BTNS_BUTTON, TBSTATE_ENABLED, 1), Btn(1, 2, BTNS_BUTTON, TBSTATE_ENABLED, reinterpret_cast<INT_PTR>(u"Build"))};
    EXPECT_TRUE(SendMessage(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(bs)));
    WCHAR buf[32];
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_TEXT | TBIF_IMAGE | TBIF_LPARAM | TBIF_COMMAND;
    bi.pszText = buf;
    bi.cchText = 32;
    // The lookup goes by command id and the answer is the button's index: id 1 is at index 0, id 2
    // at index 1. A failure is -1, as 0 is a valid answer.
    EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&bi)), 0);
    EXPECT_EQ(std::u16string(buf), u"Save");
    EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 2, reinterpret_cast<LPARAM>(&bi)), 1);
    EXPECT_EQ(std::u16string(buf), u"Build");

    int widthBefore = ItemRect(tb, 0).right - ItemRect(tb, 0).left;
    bi.dwMask = TBIF_TEXT | TBIF_LPARAM | TBIF_IMAGE;
    bi.pszText = const_cast<LPWSTR>(u"Rebuild all");
    bi.lParam = 77;
    bi.iImage = 5;
    EXPECT_TRUE(SendMessage(tb, TB_SETBUTTONINFO, 2, reinterpret_cast<LPARAM>(&bi)));
    // pszText still points at the literal used for the set. It has to go back to buf before the
    // next query, which writes the text through this pointer.
    bi.pszText = buf;
    // TBIF_BYINDEX makes wParam an index, so the 1 below means the button with id 2, not the one
    // with id 1.
    bi.dwMask = TBIF_TEXT | TBIF_LPARAM | TBIF_IMAGE | TBIF_BYINDEX;
    EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&bi)), 1);
    EXPECT_EQ(std::u16string(buf), u"Rebuild all");
    EXPECT_EQ(bi.lParam, 77);
    EXPECT_EQ(bi.iImage, 5);
    // Plain buttons share one width, which a longer text widens.
    EXPECT_EQ(ItemRect(tb, 1).right - ItemRect(tb, 1).left, ItemRect(tb, 0).right - ItemRect(tb, 0).left);
    EXPECT_GT(ItemRect(tb, 0).right - ItemRect(tb, 0).left, widthBefore);
    // A structure size the control does not know is refused with -1 before any field counts.
    bi.cbSize = 4;
    EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&bi)), -1);
}

// A button's text is measured in the bar's font of the moment: a new font,
// also one that comes under the handle of a font deleted since, resizes it.
TEST_F(Toolbar, ButtonsFollowTheFontTheyAreSet)
{
    HWND tb = MakeToolbar(TBSTYLE_LIST, {});
    TBBUTTON b = Btn(I_IMAGENONE, 1, BTNS_BUTTON | BTNS_AUTOSIZE, TBSTATE_ENABLED, reinterpret_cast<INT_PTR>(u"Window"));
    ASSERT_TRUE(SendMessage(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b)));
    // Asks the control anew at each call, so a width kept from an earlier font would show up here.
    const auto width = [&] { return ItemRect(tb, 0).right - ItemRect(tb, 0).left; };
    const auto font = [](int height) {
        // A negative height asks for a character height, without the internal leading, in logical
        // units.
        return CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    };
    HFONT small = font(-10);
    SendMessage(tb, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
    const int narrow = width();
    HFONT big = font(-30);
    SendMessage(tb, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    const int wide = width();
    EXPECT_GT(wide, narrow + 20);
    EXPECT_EQ(width(), wide) << "asked again, the same answer";
    // The bar is taken off the big font before that font is deleted, so it does not hold a dead
    // handle while the next one is made.
    SendMessage(tb, WM_SETFONT, 0, TRUE);
    DeleteObject(big);
    // The new font may or may not get the handle value just freed. If it does, a width remembered
    // by handle alone would still be the wide one. The font in small is alive until the end, so
    // this handle cannot be equal to that one, and the narrow width has to come from a new
    // measurement.
    HFONT again = font(-10);
    SendMessage(tb, WM_SETFONT, reinterpret_cast<WPARAM>(again), TRUE);
    EXPECT_EQ(width(), narrow);
    SendMessage(tb, WM_SETFONT, 0, TRUE);
    DeleteObject(again);
    DeleteObject(small);
}

// Checks clicks from injected input to the owner's command count and the check state. The counts
// add up over the whole test, so the last lines compare against the clicks made at the start.
TEST_F(Toolbar, ClicksSendCommandsAndToggleChecks)
{
    HWND tb = MakeToolbar(TBSTYLE_FLAT, {Btn(0, 10), Btn(1, 11, BTNS_CHECK), Btn(2, 12, BTNS_BUTTON, 0), Btn(3, 13)});
    dt::Click(tb, Centre(ItemRect(tb, 0)));
    dt::Click(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(10, BN_CLICKED), 1);
    EXPECT_EQ(Count(11, BN_CLICKED), 1);
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 11, 0));
    dt::Click(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONCHECKED, 11, 0));

    // A disabled button does nothing; a press released elsewhere is no click.
    dt::Click(tb, Centre(ItemRect(tb, 2)));
    // Press, move and release are sent apart to look at the state in between: the button is down
    // while the pointer is over it, and comes up as soon as the pointer leaves, with the mouse
    // button still held.
    dt::MouseDown(tb, Centre(ItemRect(tb, 3)));
    dt::PumpUntilIdle();
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONPRESSED, 13, 0));
    dt::MouseMove(tb, Centre(ItemRect(tb, 0)));
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, 13, 0));
    dt::MouseUp(tb, Centre(ItemRect(tb, 0)));
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(12, BN_CLICKED), 0);
    EXPECT_EQ(Count(13, BN_CLICKED), 0);
    // Still 1, from the first click. Releasing over button 10 a press that began on button 13
    // commands neither of them.
    EXPECT_EQ(Count(10, BN_CLICKED), 1);
}

TEST_F(Toolbar, DropDownArrowAskesTheOwnerInsteadOfCommanding)
{
    HWND tb = MakeToolbar(0, {Btn(0, 20, BTNS_DROPDOWN), Btn(1, 21, BTNS_WHOLEDROPDOWN)});
    // The separate arrow part comes with this extended style. The test clicks 4 pixels inside the
    // right edge to hit the arrow and 4 pixels inside the left edge to hit the button part.
    SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    dt::PumpUntilIdle();
    int dropped = 0;
    bool pressedDuring = false;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != TBN_DROPDOWN) return false;
        dropped = reinterpret_cast<NMTOOLBAR*>(nm)->iItem;
        // The pressed state is read inside the notification, because the button is held down only
        // while the owner handles the drop-down. After the click the same query has to say no.
        pressedDuring = SendMessage(tb, TB_ISBUTTONPRESSED, dropped, 0) != 0;
        *r = TBDDRET_DEFAULT;
        return true;
    };
    RECT r0 = ItemRect(tb, 0);
    dt::Click(tb, POINT{r0.right - 4, (r0.top + r0.bottom) / 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(dropped, 20);
    EXPECT_TRUE(pressedDuring);
    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, 20, 0));
    EXPECT_EQ(Count(20, BN_CLICKED), 0);
    // The button part of a split button commands as usual.
    dt::Click(tb, POINT{r0.left + 4, (r0.top + r0.bottom) / 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(20, BN_CLICKED), 1);
    // A whole drop-down only drops down.
    dt::Click(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    // The variable held 20 from the first arrow click, so 21 proves a second notification.
    EXPECT_EQ(dropped, 21);
    EXPECT_EQ(Count(21, BN_CLICKED), 0);
}

// Rows come first from the bar's width and then from an explicit request. Both are checked through
// the rectangles, where a new row starts at the left edge of the first button.
TEST_F(Toolbar, WrapableRowsFollowTheWidth)
{
    HWND tb = MakeToolbar(TBSTYLE_WRAPABLE, {Btn(0, 1), Btn(1, 2), Btn(2, 3), Btn(3, 4), Btn(4, 5), Btn(5, 6)}, {0, 0, 400, 80});
    EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 1);
    RECT r0 = ItemRect(tb, 0);
    int w = r0.right - r0.left;
    // Two and a half button widths have room for two buttons: at 24 pixels a button the bar is 60
    // wide and the third would end at 72. Six buttons then make three rows, starting at indexes 0,
    // 2 and 4.
    SetWindowPos(tb, nullptr, 0, 0, w * 2 + w / 2, 80, SWP_NOMOVE | SWP_NOZORDER);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 3);
    EXPECT_EQ(ItemRect(tb, 2).left, ItemRect(tb, 0).left);
    EXPECT_EQ(ItemRect(tb, 2).top, ItemRect(tb, 0).bottom);
    EXPECT_EQ(ItemRect(tb, 5).top, ItemRect(tb, 4).top);

    // TB_SETROWS breaks the buttons into the rows asked for.
    SetWindowPos(tb, nullptr, 0, 0, 600, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT bounds{};
    // The low word is the number of rows; the high word allows more rows if that number cannot be
    // met. Six buttons in two rows split three and three, so index 3 begins the second row, and
    // the rectangle handed back ends where the last button does.
    SendMessage(tb, TB_SETROWS, MAKEWPARAM(2, TRUE), reinterpret_cast<LPARAM>(&bounds));
    EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 2);
    EXPECT_EQ(ItemRect(tb, 3).left, ItemRect(tb, 0).left);
    EXPECT_EQ(bounds.bottom, ItemRect(tb, 5).bottom);
    // TB_GETSTATE takes a command id: id 3 is index 2, the last button of the first row, and
    // carries the wrap mark.
    EXPECT_TRUE(SendMessage(tb, TB_GETSTATE, 3, 0) & TBSTATE_WRAP);
}

TEST_F(Toolbar, AutoSizeSpansTheParentTop)
{
    // Created directly, as MakeToolbar adds CCS_NORESIZE and CCS_NOPARENTALIGN, which would switch
    // off the very sizing and moving under test. The odd starting rectangle shows that TB_AUTOSIZE
    // replaces it.
    HWND tb = Ctl(TOOLBARCLASSNAME, nullptr, 0, {5, 50, 50, 60}, 51);
    TBBUTTON b = Btn(0, 1);
    SendMessage(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    SendMessage(tb, TB_AUTOSIZE, 0, 0);
    RECT pr, wr;
    GetClientRect(host, &pr);
    GetWindowRect(tb, &wr);
    // A RECT is two POINTs in a row, so a count of 2 maps both corners from the screen to the
    // host's client area.
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&wr), 2);
    EXPECT_EQ(wr.left, 0);
    EXPECT_EQ(wr.top, 0);
    EXPECT_EQ(wr.right, pr.right);
    EXPECT_GE(wr.bottom - wr.top, ItemRect(tb, 0).bottom);
}

// The owner's answers decide each drag: a refused deletion, a granted one, then a move inside the
// bar. The notification counts add up from one drag to the next.
TEST_F(Toolbar, ShiftDragCustomisesAfterAsking)
{
    HWND tb = MakeToolbar(CCS_ADJUSTABLE, {Btn(0, 1), Btn(1, 2), Btn(2, 3)});
    bool allowDelete = false;
    int queriedInsertAt = -1;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code == TBN_QUERYDELETE) {
            *r = allowDelete;
            return true;
        }
        if (nm->code == TBN_QUERYINSERT) {
            // For this code iItem is a position in the bar, not a command id. The starting value
            // of -1 tells a question about position 0 from no question at all.
            queriedInsertAt = reinterpret_cast<NMTOOLBAR*>(nm)->iItem;
            *r = TRUE;
            return true;
        }
        return false;
    };
    auto shiftDrag = [&](POINT from, POINT to) {
        // Shift has to be down before the mouse button and stay down until after its release,
        // otherwise the press would be an ordinary click.
        dt::KeyDown(VK_SHIFT);
        dt::MouseDown(tb, from);
        dt::MouseMove(tb, to);
        dt::MouseUp(tb, to);
        dt::KeyUp(VK_SHIFT);
        dt::PumpUntilIdle();
    };
    // The bar is 30 pixels high, so y = 200 lies well below it and the drop counts as dragging the
    // button off the bar.
    POINT outside{ItemRect(tb, 0).left + 5, 200};
    shiftDrag(Centre(ItemRect(tb, 0)), outside);
    EXPECT_EQ(CountCode(TBN_QUERYDELETE), 1);
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 3) << "the owner refused the deletion";
    EXPECT_EQ(CountCode(TBN_TOOLBARCHANGE), 0);
    allowDelete = true;
    shiftDrag(Centre(ItemRect(tb, 0)), outside);
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 1, 0), -1);
    EXPECT_EQ(CountCode(TBN_TOOLBARCHANGE), 1);
    EXPECT_EQ(CountCode(TBN_DELETINGBUTTON), 1);
    // Moving button 3 before button 2.
    shiftDrag(Centre(ItemRect(tb, 1)), Centre(ItemRect(tb, 0)));
    // With button 1 gone, id 2 is at index 0 and id 3 at index 1. Dropping the latter on the
    // centre of index 0 asks for position 0, and afterwards id 3 is found there.
    EXPECT_EQ(queriedInsertAt, 0);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 3, 0), 0);
    EXPECT_EQ(CountCode(TBN_TOOLBARCHANGE), 2);
    EXPECT_EQ(Count(1, BN_CLICKED) + Count(2, BN_CLICKED) + Count(3, BN_CLICKED), 0);
    // Three drags, each with one begin and one end, the refused one included.
    EXPECT_EQ(Sequence({TBN_BEGINDRAG, TBN_ENDDRAG}).size(), 6u);
}

// The control asks for available buttons by rising index until the owner says no. Indexes 0, 1 and
// 2 are accepted and 3 is refused.
TEST_F(Toolbar, CustomizeAsksForTheAvailableButtons)
{
    HWND tb = MakeToolbar(CCS_ADJUSTABLE, {Btn(0, 1)});
    int offered = 0;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != TBN_GETBUTTONINFO) return false;
        auto* t = reinterpret_cast<NMTOOLBAR*>(nm);
        *r = t->iItem < 3;
        if (t->iItem < 3) ++offered;
        return true;
    };
    SendMessage(tb, TB_CUSTOMIZE, 0, 0);
    EXPECT_EQ(offered, 3);
    auto seq = Sequence({TBN_BEGINADJUST, TBN_GETBUTTONINFO, TBN_ENDADJUST});
    // One begin, four questions (three accepted and the refused one that ends the list) and one
    // end make six.
    ASSERT_EQ(seq.size(), 6u);
    EXPECT_EQ(seq.front(), TBN_BEGINADJUST);
    EXPECT_EQ(seq.back(), TBN_ENDADJUST);
}

// Two numberings meet here: TB_GETHOTITEM and TB_SETHOTITEM use indexes with -1 for none, while
// the notification carries command ids with 0 for none.
TEST_F(Toolbar, HotItemFollowsThePointerUnlessVetoed)
{
    HWND tb = MakeToolbar(TBSTYLE_FLAT, {Btn(0, 1), Btn(1, 2), Btn(2, 3, BTNS_BUTTON, 0)});
    std::vector<std::pair<int, int>> changes;
    bool veto = false;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != TBN_HOTITEMCHANGE) return false;
        auto* h = reinterpret_cast<NMTBHOTITEM*>(nm);
        changes.emplace_back(h->idOld, h->idNew);
        *r = veto;
        return true;
    };
    dt::MouseMove(tb, Centre(ItemRect(tb, 0)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 0);
    dt::MouseMove(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 1);
    // A disabled button is never hot.
    dt::MouseMove(tb, Centre(ItemRect(tb, 2)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
    veto = true;
    // Nothing is hot before this move, so with the change vetoed the answer stays -1 although the
    // pointer is over an enabled button.
    dt::MouseMove(tb, Centre(ItemRect(tb, 0)));
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
    ASSERT_GE(changes.size(), 3u);
    // Entering the first button is (0, 1) and moving to its neighbour is (1, 2). The third entry
    // comes from leaving for the disabled button; later ones are not counted exactly.
    EXPECT_EQ(changes[0], std::make_pair(0, 1));
    EXPECT_EQ(changes[1], std::make_pair(1, 2));
    veto = false;
    // The answer is the item that was hot before, here none. The veto is lifted first so that the
    // owner does not stand in the way of the change.
    EXPECT_EQ(SendMessage(tb, TB_SETHOTITEM, 1, 0), -1);
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 1);
}

TEST_F(Toolbar, HitTestAndInsertMark)
{
    HWND tb = MakeToolbar(0, {Btn(0, 1), Btn(0, 0, BTNS_SEP), Btn(1, 2)});
    POINT in = Centre(ItemRect(tb, 2));
    // A hit on a button gives its index. A separator gives its index negated, so -1 for index 1,
    // and the empty area past the end gives -2, from the last button's index 2.
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&in)), 2);
    POINT sep = Centre(ItemRect(tb, 1));
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&sep)), -1);
    POINT far{390, 10};
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&far)), -2);
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, 0), -1);

    TBINSERTMARK m{2, TBIMHT_AFTER};
    SendMessage(tb, TB_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&m));
    // Filled with values that differ from the mark just set, so a query that writes nothing cannot
    // pass.
    TBINSERTMARK got{-5, 0};
    EXPECT_TRUE(SendMessage(tb, TB_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.iButton, 2);
    EXPECT_EQ(got.dwFlags, TBIMHT_AFTER);
    SendMessage(tb, TB_SETINSERTMARKCOLOR, 0, RGB(255, 0, 0));
    // Paints at once, so that the pixel read below sees the mark. Set after button 2, the mark
    // covers the last pixel column of that button.
    UpdateWindow(tb);
    RECT r = ItemRect(tb, 2);
    EXPECT_EQ(dt::PixelAt(tb, r.right - 1, (r.top + r.bottom) / 2), RGB(255, 0, 0));
}

// Records the stages of one paint. The handler is set after MakeToolbar has drained the queue, so
// the first paint of the new window is not in the list.
TEST_F(Toolbar, CustomDrawAsksPerButton)
{
    HWND tb = MakeToolbar(0, {Btn(0, 1), Btn(1, 2)});
    HIMAGELIST il = ColourImages(2);
    SendMessage(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != NM_CUSTOMDRAW) return false;
        auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(nm);
        stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
        // Later stages come only if this answer asks for them: one flag brings the item stages,
        // the other the post-paint stage at the end.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 2) {
            // Our own drawing of button 2, in place of the default.
            FillRect(cd->nmcd.hdc, &cd->nmcd.rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            *r = CDRF_SKIPDEFAULT;
        } else {
            *r = CDRF_DODEFAULT;
        }
        return true;
    };
    InvalidateRect(tb, nullptr, TRUE);
    UpdateWindow(tb);
    std::vector<std::pair<DWORD, DWORD_PTR>> want = {
        {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT, 2}, {CDDS_POSTPAINT, 0}};
    ASSERT_EQ(stages.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(stages[i].first, want[i].first);
        // The item is compared at the item stages only, where dwItemSpec holds the command id; for
        // the whole-bar stages it is left open.
        if (want[i].first == CDDS_ITEMPREPAINT) {
            EXPECT_EQ(stages[i].second, want[i].second);
        }
    }
    RECT r1 = ItemRect(tb, 1);
    EXPECT_EQ(dt::PixelAt(tb, (r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2), RGB(0, 0, 0));
    RECT r0 = ItemRect(tb, 0);
    EXPECT_NE(dt::PixelAt(tb, (r0.left + r0.right) / 2, (r0.top + r0.bottom) / 2), RGB(0, 0, 0));
    // The bar goes before the image list it draws from.
    DestroyWindow(tb);
    ImageList_Destroy(il);
}

TEST_F(Toolbar, CustomDrawTextColourHoldsForItsItemOnly)
{
    // Two labelled buttons; the owner paints the first one's text red at
    // the item stage and leaves the second alone.
    HWND tb = MakeToolbar(TBSTYLE_LIST, {});
    // The literal's own terminator closes the list after the last \0, giving pool indexes 0 and 1
    // for the two buttons.
    const char16_t labels[] = u"WWWW\0MMMM\0";
    SendMessage(tb, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(labels));
    TBBUTTON buttons[] = {Btn(I_IMAGENONE, 1, BTNS_AUTOSIZE, TBSTATE_ENABLED, 0),
                          Btn(I_IMAGENONE, 2, BTNS_AUTOSIZE, TBSTATE_ENABLED, 1)};
    SendMessage(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != NM_CUSTOMDRAW) return false;
        auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(nm);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) cd->clrText = RGB(255, 0, 0);
        else *r = CDRF_DODEFAULT;
        return true;
    };
    InvalidateRect(tb, nullptr, TRUE);
    UpdateWindow(tb);
    // Text is smoothed: count the pixels that lean to red, and the dark ones.
    auto count = [&](int index, bool red) {
        const RECT r = ItemRect(tb, index);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = dt::PixelAt(tb, x, y);
                // The two tests cannot both hold for one pixel, as reddish needs a red value above
                // 150 and dark one below 90. The bounds leave room for the blended edges of
                // smoothed text.
                const bool reddish = GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110;
                const bool dark = GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
                if (red ? reddish : dark) ++n;
            }
        return n;
    };
    EXPECT_GT(count(0, true), 10) << "the owner's colour is not used";
    EXPECT_EQ(count(1, true), 0) << "the colour carried over to the next item";
    // Shows that the second label was drawn in its normal dark colour, so the zero above does not
    // come from missing text.
    EXPECT_GT(count(1, false), 10);
    DestroyWindow(tb);
}

TEST_F(Toolbar, TransparentToolbarShowsItsParentsBackground)
{
    // The host paints green left of x = 200 and blue from there on; a
    // transparent toolbar across that line shows both, an opaque one neither.
    auto chained = extra;
    extra = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        // Only the background erase is replaced; other messages go on to the handler that was
        // installed before, which is put back at the end.
        if (msg != WM_ERASEBKGND) return chained(msg, wParam, lParam, r);
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT left{0, 0, 200, 300}, right{200, 0, 600, 300};
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0)), blue = CreateSolidBrush(RGB(0, 0, 160));
        FillRect(dc, &left, green);
        FillRect(dc, &right, blue);
        DeleteObject(green);
        DeleteObject(blue);
        *r = 1;
        return true;
    };
    struct Case {
        DWORD style;
        COLORREF leftOfLine, rightOfLine;
    };
    // The transparent bar has to show the host's two colours, the opaque one the button face on
    // both sides of the line.
    const Case cases[] = {{TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, RGB(0, 160, 0), RGB(0, 0, 160)},
                          {TBSTYLE_FLAT, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The bar starts at the host's x = 150, so the colour line lies at 50 in its own
        // coordinates, between the two pixels read below. Without CCS_NODIVIDER the bar could draw
        // a line of its own at the top.
        HWND tb = MakeToolbar(c.style | CCS_NODIVIDER, {Btn(0, 1)}, RECT{150, 40, 400, 70});
        InvalidateRect(tb, nullptr, TRUE);
        UpdateWindow(tb);
        EXPECT_EQ(dt::PixelAt(tb, 40, 10), c.leftOfLine);   // the host's x = 190
        EXPECT_EQ(dt::PixelAt(tb, 120, 10), c.rightOfLine); // the host's x = 270
        DestroyWindow(tb);
    }
    extra = chained;
}

TEST_F(Toolbar, RightClickTellsTheOwnerWhichButtonItHit)
{
    HWND tb = MakeToolbar(0, {Btn(0, 11), Btn(1, 12)});
    std::vector<DWORD_PTR> hits;
    onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != NM_RCLICK) return false;
        hits.push_back(reinterpret_cast<NMMOUSE*>(nm)->dwItemSpec);
        *r = 0;
        return true;
    };
    const POINT second = Centre(ItemRect(tb, 1));
    dt::Click(tb, second, dt::Button::Right);
    dt::PumpUntilIdle();
    const RECT last = ItemRect(tb, 1);
    // 40 pixels past the last button but at the same height, so the click still lands on the bar,
    // where it reports -1 in place of a command id.
    dt::Click(tb, POINT{last.right + 40, second.y}, dt::Button::Right);
    dt::PumpUntilIdle();
    EXPECT_EQ(hits, (std::vector<DWORD_PTR>{12, static_cast<DWORD_PTR>(-1)}));
    DestroyWindow(tb);
}

// Saves a layout, changes it and restores it, then tries restores that must fail. The
// configuration directory is redirected to a private one for the test and put back at the end.
TEST_F(Toolbar, SaveRestoreRoundTripsAndRefusesDamage)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesk-tb-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* oldXdg = getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    // From here on oldXdg only tells whether the variable was set at all.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    vesk::ResetRegistryForTests();

    HWND tb = MakeToolbar(0, {Btn(0, 1), Btn(0, 0, BTNS_SEP), Btn(1, 2, BTNS_CHECK), Btn(2, 3)});
    SendMessage(tb, TB_CHECKBUTTON, 2, TRUE);
    TBSAVEPARAMS sp{HKEY_CURRENT_USER, u"Software/VeskTest/Toolbar", u"Main"};
    EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&sp)));
    // Index 0 is the button with id 1, while the check message below takes the id 2. The restore
    // has to undo both changes: four buttons, id 1 in front and id 2 checked.
    SendMessage(tb, TB_DELETEBUTTON, 0, 0);
    SendMessage(tb, TB_CHECKBUTTON, 2, FALSE);
    EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&sp)));
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 1, 0), 0);
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 2, 0));

    // A damaged value and a missing one leave the buttons alone.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software/VeskTest/Toolbar", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    // Seven bytes written under the name the good layout was saved as, so the next restore reads
    // them in its place.
    BYTE junk[] = {200, 0, 0, 0, 1, 2, 3};
    RegSetValueEx(key, u"Main", 0, REG_BINARY, junk, sizeof junk);
    RegCloseKey(key);
    EXPECT_FALSE(SendMessage(tb, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&sp)));
    TBSAVEPARAMS missing{HKEY_CURRENT_USER, u"Software/VeskTest/None", u"Main"};
    EXPECT_FALSE(SendMessage(tb, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&missing)));
    EXPECT_FALSE(SendMessage(tb, TB_SAVERESTORE, FALSE, 0));
    // The count of 4 shows that a failed restore gives up before it removes the buttons already
    // there.
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 4);

    vesk::ResetRegistryForTests();
    // A variable that was not set before is removed instead of being set to an empty string, which
    // would be a different state for later tests.
    if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    vesk::ResetRegistryForTests();
    std::filesystem::remove_all(dir);
}

TEST_F(Toolbar, TooltipTextComesFromTheOwnerAfterTheDelay)
{
    HWND tb = MakeToolbar(TBSTYLE_TOOLTIPS | TBSTYLE_FLAT, {Btn(0, 31), Btn(1, 32)});
    HWND tips = reinterpret_cast<HWND>(SendMessage(tb, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    // A delay of 50 ms keeps the test short, yet leaves time for the check below that the tip is
    // not up right after the move.
    SendMessage(tips, TTM_SETDELAYTIME, TTDT_INITIAL, 50);
    UINT_PTR askedFor = 0;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code != TTN_NEEDTEXT) return false;
        // The notification names the button by its command id, so the second button asks with 32,
        // not with its index 1.
        askedFor = nm->idFrom;
        auto* di = reinterpret_cast<NMTTDISPINFO*>(nm);
        di->lpszText = const_cast<LPWSTR>(nm->idFrom == 32 ? u"Save all" : u"Open");
        return false;
    };
    dt::MouseMove(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tips)) << "not before the initial delay";
    // Pumps until the tip shows, or gives up after 3000 ms, so a slow machine does not fail the
    // test.
    EXPECT_TRUE(dt::PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }, 3000));
    EXPECT_EQ(askedFor, 32u);
    EXPECT_EQ(Text(tips), u"Save all");
    EXPECT_EQ(CountCode(TTN_SHOW), 1);
    // A click puts the tip away.
    dt::Click(tb, Centre(ItemRect(tb, 1)));
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tips));
    EXPECT_EQ(CountCode(TTN_POP), 1);
}

// A button given another command id (by its info or TB_SETCMDID) answers
// for its new id only: the tip asks the owner for the new id's text.
TEST_F(Toolbar, AButtonsTipFollowsItsNewCommandId)
{
    HWND tb = MakeToolbar(TBSTYLE_TOOLTIPS | TBSTYLE_FLAT, {Btn(0, 31), Btn(1, 32)});
    HWND tips = reinterpret_cast<HWND>(SendMessage(tb, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    SendMessage(tips, TTM_SETDELAYTIME, TTDT_INITIAL, 50);
    std::vector<UINT_PTR> askedFor;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code != TTN_NEEDTEXT) return false;
        askedFor.push_back(nm->idFrom);
        reinterpret_cast<NMTTDISPINFO*>(nm)->lpszText = const_cast<LPWSTR>(u"tip");
        return false;
    };
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND;
    info.idCommand = 20001;
    // Addressing by index lets the same button be changed twice although its id differs each time.
    // The second change shows whether the id from the first is left behind.
    ASSERT_TRUE(SendMessage(tb, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info)));
    info.idCommand = 20002;
    ASSERT_TRUE(SendMessage(tb, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info)));
    ASSERT_TRUE(SendMessage(tb, TB_SETCMDID, 0, 20003));
    // Three id changes were made for two buttons. A tool left under an old id would raise this
    // count.
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 2) << "one tool a button";
    for (int button : {1, 0}) {
        askedFor.clear();
        dt::MouseMove(tb, Centre(ItemRect(tb, button)));
        ASSERT_TRUE(dt::PumpUntil([&] { return !askedFor.empty(); }, 3000));
        EXPECT_EQ(askedFor.front(), button == 1 ? 20002u : 20003u);
        // Moves the pointer off the bar and waits for the tip to go, so the next button starts its
        // own hover and asks again.
        dt::MouseMove(tb, POINT{-50, -50});
        dt::PumpUntil([&] { return IsWindowVisible(tips) == FALSE; }, 3000);
    }
}

TEST_F(Toolbar, BitmapSizeZeroKeepsOnePixelAndMinusOneKeepsTheSide)
{
    // A text-only bar asks for no image room: its buttons are as tall as
    // their text, not as a 16 x 15 image and the text.
    HWND tb = MakeToolbar(TBSTYLE_FLAT, {Btn(-1, 10, BTNS_AUTOSIZE, TBSTATE_ENABLED, 0)});
    // The button made above already names string 0, which only exists from here on. The height is
    // read after this, so it includes the text.
    SendMessage(tb, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"File\0"));
    const LONG withImageRoom = ItemRect(tb, 0).bottom - ItemRect(tb, 0).top;
    struct Case {
        int cx, cy;
        BOOL result;
        LONG wantCx, wantCy;
    } cases[] = {
        {0, 0, TRUE, 1, 1},
        {-1, 20, TRUE, 1, 20},
        {24, -1, TRUE, 24, 20},
        {-2, 5, FALSE, 24, 20},
    };
    // The rows build on each other, since a side given as -1 keeps what the previous row left: 1 x
    // 1, then 1 x 20, then 24 x 20. The refused row with -2 must leave 24 x 20 as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cx << "," << c.cy);
        // Each side is narrowed to 16 bits first, so that a negative value keeps its own word and
        // does not spill into the other one.
        EXPECT_EQ(SendMessage(tb, TB_SETBITMAPSIZE, 0, MAKELONG(static_cast<short>(c.cx), static_cast<short>(c.cy))),
                  c.result);
        // The empty-bar button size shows the image room plus the margins.
        SendMessage(tb, TB_DELETEBUTTON, 0, 0);
        const DWORD size = static_cast<DWORD>(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0));
        // The low word is the width and the high word the height, each 7 more than the image room:
        // 24 x 20 gives 31 x 27.
        EXPECT_EQ(static_cast<LONG>(LOWORD(size)), c.wantCx + 7);
        EXPECT_EQ(static_cast<LONG>(HIWORD(size)), c.wantCy + 7);
        // The button is put back so that the next round, and the final measurement, find one at
        // index 0.
        TBBUTTON b = Btn(-1, 10, BTNS_AUTOSIZE, TBSTATE_ENABLED, 0);
        SendMessage(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    }
    // The loop ends at 24 x 20, so the size goes back to the single pixel before the text-only
    // height is read.
    SendMessage(tb, TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
    const LONG textOnly = ItemRect(tb, 0).bottom - ItemRect(tb, 0).top;
    EXPECT_EQ(withImageRoom - textOnly, 14) << "15 rows of image room became 1";
}

} // namespace

namespace {

// A picture with a dark square on white, its corner pixel (0, 0) white.
HIMAGELIST SquareOnWhite()
{
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Right and bottom edges are exclusive, so the square covers pixels 4 to 11 in both
    // directions, 8 on a side with 4 white pixels all around.
    RECT all{0, 0, 16, 16}, square{4, 4, 12, 12};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &square, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(il, bmp, nullptr);
    DeleteObject(bmp);
    ReleaseDC(nullptr, screen);
    return il;
}

} // namespace

// Without disabled images a disabled button's picture is etched: its ink in
// the shadow colour with the highlight one pixel down and right, no colour
// of its own left; white parts stay the button face. Enabled, the picture
// shows as it is.
TEST_F(Toolbar, ADisabledButtonsPictureIsEtchedInTheShadowAndHighlightColours)
{
    // Both buttons show picture 0. Only the state differs, so the enabled one serves as the
    // measure for the disabled one.
    HWND tb = MakeToolbar(TBSTYLE_FLAT | CCS_NODIVIDER, {Btn(0, 1), Btn(0, 2, BTNS_BUTTON, 0)});
    HIMAGELIST il = SquareOnWhite();
    SendMessage(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    InvalidateRect(tb, nullptr, TRUE);
    UpdateWindow(tb);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_3DHILIGHT);
    // Where the picture lies in each button: found from the enabled one's red.
    const RECT on = ItemRect(tb, 0), off = ItemRect(tb, 1);
    int left = -1, top = -1;
    // Scans row by row. The inner break leaves one row and the test of left ends the outer loop,
    // so the first red pixel found is the square's top-left corner. It is kept relative to its
    // button.
    for (int y = on.top; y < on.bottom && left < 0; ++y)
        for (int x = on.left; x < on.right; ++x)
            if (dt::PixelAt(tb, x, y) == RGB(200, 0, 0)) {
                left = x - on.left;
                top = y - on.top;
                break;
            }
    ASSERT_GE(left, 0) << "the enabled picture shows no red";
    const int x0 = off.left + left, y0 = off.top + top; // the square's top-left in the disabled button
    EXPECT_EQ(dt::PixelAt(tb, x0, y0), shadow);
    EXPECT_EQ(dt::PixelAt(tb, x0 + 3, y0 + 3), shadow);
    // The ink covers offsets 0 to 7 and its highlight, moved by one, 1 to 8. At offset 8 the
    // shadow no longer covers the highlight.
    EXPECT_EQ(dt::PixelAt(tb, x0 + 8, y0 + 8), highlight) << "the highlight one pixel down and right";
    // Four pixels up and left of the square is the picture's own corner (0, 0), which is white.
    EXPECT_EQ(dt::PixelAt(tb, x0 - 4, y0 - 4), face) << "the picture's white is the button face";
    // Goes over the whole button, edges included, so a trace of the red anywhere fails. The dark
    // shadow is allowed beside the three etching colours.
    for (int y = off.top; y < off.bottom; ++y)
        for (int x = off.left; x < off.right; ++x) {
            const COLORREF c = dt::PixelAt(tb, x, y);
            ASSERT_TRUE(c == face || c == shadow || c == highlight || c == GetSysColor(COLOR_3DDKSHADOW))
                << "a colour of its own at " << x << "," << y;
        }
    DestroyWindow(tb);
    ImageList_Destroy(il);
}
