// Menus as objects: items by command and by position, states, item info,
// default items, the system menu, bad handles, and menus loaded from tables.
#include "tests/platform/win/menus/MenuFixture.h"

namespace menutest {
namespace {

// Reads an item's text by command or by position, as flags says. The zeroed buffer makes the
// result an empty string when GetMenuString copies nothing, and texts beyond 63 characters come
// back cut.
std::u16string Text(HMENU m, UINT item, UINT flags)
{
    char16_t buf[64] = {};
    GetMenuString(m, item, buf, 64, flags);
    return buf;
}

TEST(MenuModel, BuildingAndChangingItems)
{
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(m));
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 10, u"Ten"));
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 30, u"Thirty"));
    ASSERT_TRUE(InsertMenu(m, 30, MF_BYCOMMAND | MF_STRING, 20, u"Twenty")); // before the item named
    // Pushes the others down one place, so the order is now separator, 10, 20, 30 at positions 0
    // to 3; the position checks below rely on it.
    ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 0u);
    EXPECT_EQ(GetMenuItemID(m, 2), 20u);
    EXPECT_EQ(Text(m, 20, MF_BYCOMMAND), u"Twenty");
    EXPECT_EQ(Text(m, 3, MF_BYPOSITION), u"Thirty");
    // A null buffer asks for the length alone, and "Twenty" has 6 characters.
    EXPECT_EQ(GetMenuString(m, 20, nullptr, 0, MF_BYCOMMAND), 6);
    // Replaces flags, command and text together but keeps the place, so 21 turns up at position 2,
    // where 20 was.
    ASSERT_TRUE(ModifyMenu(m, 20, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 21, u"Twenty-one"));
    EXPECT_EQ(GetMenuItemID(m, 2), 21u);
    EXPECT_EQ(GetMenuState(m, 21, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // A sub-menu is found by command from the top.
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 99, u"Deep");
    ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub"));
    EXPECT_EQ(GetSubMenu(m, 4), sub);
    // An item that opens a sub-menu has no command to report and gives -1, unlike the separator at
    // position 0, which gives 0.
    EXPECT_EQ(GetMenuItemID(m, 4), 0xFFFFFFFFu);
    // For a sub-menu item the state carries the sub-menu's item count in bits 8 to 15; sub holds
    // one item, hence 1 << 8.
    EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION), MF_POPUP | (1u << 8));
    EXPECT_EQ(Text(m, 99, MF_BYCOMMAND), u"Deep");
    // Remove keeps the sub-menu alive, Delete destroys it.
    ASSERT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    // The removed sub-menu has to be attached again, or DeleteMenu would have no sub-menu to
    // destroy.
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
    ASSERT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(m), 4);
    // Destroying a menu destroys its sub-menus.
    HMENU sub2 = CreatePopupMenu();
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub2), u"Sub2");
    ASSERT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(IsMenu(sub2));
}

// CheckMenuItem and EnableMenuItem return the state from before the call, so each expectation also
// proves what the previous call on that item did.
TEST(MenuModel, CheckEnableRadioAndDefault)
{
    HMENU m = CreatePopupMenu();
    for (UINT id = 1; id <= 4; ++id) AppendMenu(m, MF_STRING, id, u"x");
    EXPECT_EQ(CheckMenuItem(m, 2, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // Commands 1 to 4 sit at positions 0 to 3, so position 1 is the item with command 2 that was
    // just checked.
    EXPECT_EQ(CheckMenuItem(m, 1, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 77, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(m, 3, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(m, 3, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    // An unknown item gives -1, which a plain truth test would take for success; the exact value
    // matters here.
    EXPECT_EQ(EnableMenuItem(m, 77, MF_BYCOMMAND), -1);
    // Works on the group 1 to 3: command 2 gets the check and the radio mark, and the other two
    // lose any check.
    ASSERT_TRUE(CheckMenuRadioItem(m, 1, 3, 2, MF_BYCOMMAND));
    for (UINT id = 1; id <= 3; ++id) {
        MENUITEMINFO mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_STATE | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfo(m, id, FALSE, &mi));
        EXPECT_EQ((mi.fState & MFS_CHECKED) != 0, id == 2) << id;
        if (id == 2) {
            EXPECT_TRUE(mi.fType & MFT_RADIOCHECK);
        }
    }
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 0xFFFFFFFFu);
    ASSERT_TRUE(SetMenuDefaultItem(m, 4, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 4u);
    // The same default item, asked for by position: command 4 is at position 3.
    EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 3u);
    // Position 0 is command 1, so the default moves there from command 4.
    ASSERT_TRUE(SetMenuDefaultItem(m, 0, TRUE)); // only one default at a time
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 1u);
    EnableMenuItem(m, 1, MF_BYCOMMAND | MF_GRAYED);
    // A greyed default item is passed over unless GMDI_USEDISABLED is given, yet it stays the
    // default, as the next check shows.
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), 1u);
    // An item of -1 clears the default. The check after it needs GMDI_USEDISABLED, because item 1
    // is still grey and would give -1 without the flag even if it were still the default.
    ASSERT_TRUE(SetMenuDefaultItem(m, 0xFFFFFFFFu, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), 0xFFFFFFFFu);
    DestroyMenu(m);
}

TEST(MenuModel, ItemInfo)
{
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
    mi.wID = 5;
    char16_t text[] = u"&Five";
    mi.dwTypeData = text;
    mi.dwItemData = 0x1234;
    mi.fState = MFS_CHECKED | MFS_DEFAULT;
    mi.fType = MFT_RADIOCHECK | MFT_RIGHTORDER;
    mi.hSubMenu = sub;
    ASSERT_TRUE(InsertMenuItem(m, 0, TRUE, &mi));

    // Zeroed, so dwTypeData is null and the first query returns only the text length: "&Five"
    // counts 5, ampersand included.
    MENUITEMINFO got{};
    got.cbSize = sizeof got;
    got.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &got));
    EXPECT_EQ(got.wID, 5u);
    EXPECT_EQ(got.cch, 5u); // no buffer: the length only
    EXPECT_EQ(got.dwItemData, 0x1234u);
    EXPECT_EQ(got.fState, MFS_CHECKED | MFS_DEFAULT);
    EXPECT_EQ(got.fType, MFT_RADIOCHECK | MFT_RIGHTORDER);
    EXPECT_EQ(got.hSubMenu, sub);
    char16_t buf[4];
    got.dwTypeData = buf;
    // cch goes in as the buffer size with the terminator and comes out as the characters copied,
    // so 4 in gives 3 out. It must be set before each query for text, since the last call
    // overwrote it.
    got.cch = 4; // too small: cut and terminated
    ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &got));
    EXPECT_EQ(std::u16string(buf), u"&Fi");
    EXPECT_EQ(got.cch, 3u);

    MENUITEMINFO set{};
    set.cbSize = sizeof set;
    // The older MIIM_TYPE mask sets type and content together. The item is named by command 5 here
    // and read back by position 0.
    set.fMask = MIIM_TYPE;
    set.fType = MFT_SEPARATOR;
    ASSERT_TRUE(SetMenuItemInfo(m, 5, FALSE, &set));
    MENUITEMINFO type{};
    type.cbSize = sizeof type;
    type.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &type));
    EXPECT_TRUE(type.fType & MFT_SEPARATOR);

    // Bad sizes, items and handles fail with their errors.
    MENUITEMINFO bad{};
    // Item 0 exists, so the impossible structure size is the only reason for this call to fail.
    bad.cbSize = 3;
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfo(m, 0, TRUE, &bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // got still has a valid size, so the missing position 9 is the only fault. The error left by
    // the previous check is a different one and cannot satisfy this expectation by accident.
    got.fMask = MIIM_ID;
    EXPECT_FALSE(GetMenuItemInfo(m, 9, TRUE, &got));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    DestroyMenu(m);
}

TEST(MenuModel, BadHandles)
{
    HMENU bad = reinterpret_cast<HMENU>(0x4321);
    // Each case turns its function's own failure value (FALSE, -1, 0xFFFFFFFF or null) into true,
    // so one loop can check them all; what names the case in a failure message.
    struct Case {
        const char* what;
        std::function<bool()> failed;
    };
    std::vector<Case> cases{
        {"DestroyMenu", [&] { return !DestroyMenu(bad); }},
        {"AppendMenu", [&] { return !AppendMenu(bad, MF_STRING, 1, u"x"); }},
        {"GetMenuItemCount", [&] { return GetMenuItemCount(bad) == -1; }},
        {"GetMenuState", [&] { return GetMenuState(bad, 0, MF_BYPOSITION) == 0xFFFFFFFFu; }},
        {"GetSubMenu", [&] { return GetSubMenu(bad, 0) == nullptr; }},
        {"popup of a bad sub-menu", [&] {
             // The outer menu is valid, so the error has to come from the sub-menu handle. The
             // result is stored before the cleanup, and the loop reads the last error after it, so
             // a successful DestroyMenu must leave that error alone.
             HMENU m = CreatePopupMenu();
             bool f = !AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(bad), u"x");
             DestroyMenu(m);
             return f;
         }},
    };
    for (auto& c : cases) {
        // Cleared before each case, so that none can pass on the error left by the one before.
        SetLastError(0);
        EXPECT_TRUE(c.failed()) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE) << c.what;
    }
    HMENU m = CreatePopupMenu();
    SetLastError(0);
    // The menu is valid but empty: the error names the item and not the handle.
    EXPECT_FALSE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    EXPECT_EQ(GetMenuItemID(m, -1), 0xFFFFFFFFu);
    // Menus made to contain each other are searched and destroyed without end.
    HMENU other = CreatePopupMenu();
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(other), u"a");
    AppendMenu(other, MF_POPUP, reinterpret_cast<UINT_PTR>(m), u"b");
    // No item has command 1234, so the search follows m to other and back to m and must still end
    // with "not found". DestroyMenu(m) meets the same loop and has to return with both menus gone.
    EXPECT_EQ(GetMenuState(m, 1234, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(other));
}

TEST(MenuModel, TemplatesLoadByIdAndIndirectly)
{
    // Each row gives flags, command, text and, for a popup, its own nested rows. Only the leading
    // fields are needed, as the separator shows.
    RegisterMenuTemplate(501, {
        {MF_POPUP, 0, u"&File", {
            {MF_STRING, 1, u"&Open...\tCtrl+O"},
            {MF_SEPARATOR},
            {MF_POPUP, 0, u"&Recent", {{MF_STRING, 11, u"One"}}},
            {MF_STRING | MF_GRAYED, 2, u"E&xit"}}},
        {MF_STRING | MF_RIGHTJUSTIFY, 9, u"&Help"},
    });
    HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(501));
    ASSERT_TRUE(m);
    ASSERT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // Positions in the File menu are Open 0, separator 1, Recent 2, Exit 3.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 2), 0), 11u);
    // Exit lies inside File, so finding command 2 from m also shows that loaded sub-menus are
    // searched.
    EXPECT_TRUE(GetMenuState(m, 2, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(m, 9, MF_BYCOMMAND) & MF_RIGHTJUSTIFY);
    EXPECT_EQ(Text(m, 1, MF_BYCOMMAND), u"&Open...\tCtrl+O");
    // Each load is a new menu.
    HMENU again = LoadMenu(nullptr, MAKEINTRESOURCE(501));
    EXPECT_NE(again, m);
    DestroyMenu(again);
    DestroyMenu(m);

    SetLastError(0);
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(502)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Loaded straight from the object, with no registration under a number.
    MenuTemplate t{{{MF_STRING, 4, u"Four"}}};
    HMENU ind = LoadMenuIndirect(&t);
    ASSERT_TRUE(ind);
    EXPECT_EQ(GetMenuItemID(ind, 0), 4u);
    DestroyMenu(ind);
}

// Adds nothing to the fixture; it gives the tests that need a real frame window a suite name of
// their own.
class MenuWindow : public MenuTest {};

TEST_F(MenuWindow, SetMenuReservesTheBarAndSystemMenu)
{
    RECT before, after;
    GetClientRect(frame, &before);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, u"&Go");
    ASSERT_TRUE(SetMenu(frame, bar));
    EXPECT_EQ(GetMenu(frame), bar);
    GetClientRect(frame, &after);
    // The bar is cut from the client area, which loses exactly one menu row in height.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    // AdjustWindowRect with a menu agrees with the frame.
    RECT adj = after;
    // Grows the client rectangle to a window rectangle, with TRUE adding the menu row. Only
    // heights are compared, since adj starts from client coordinates and win is in screen
    // coordinates.
    AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, TRUE);
    RECT win;
    GetWindowRect(frame, &win);
    EXPECT_EQ(adj.bottom - adj.top, win.bottom - win.top);
    // Children cannot have one.
    HWND child = Make(WS_CHILD | WS_VISIBLE, frame, {0, 0, 20, 20});
    SetLastError(0);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetLastError(), ERROR_CHILD_WINDOW_MENU);
    // HiliteMenuItem paints the bar item selected.
    dt::PumpUntilIdle();
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &item));
    // Item rectangles are in screen coordinates and the pixel reads count from the window's
    // corner, so the window origin is subtracted: an item at 110 in a window at 100 is read at 11.
    // One pixel inside the corner hits background, not text.
    GetWindowRect(frame, &win);
    ASSERT_TRUE(HiliteMenuItem(frame, bar, 0, MF_BYPOSITION | MF_HILITE));
    EXPECT_TRUE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE);
    EXPECT_EQ(dt::WindowPixelAt(frame, item.left + 1 - win.left, item.top + 1 - win.top), GetSysColor(COLOR_HIGHLIGHT));
    // The same bar item, now named by its command instead of its position.
    ASSERT_TRUE(HiliteMenuItem(frame, bar, 1, MF_BYCOMMAND | MF_UNHILITE));
    EXPECT_EQ(dt::WindowPixelAt(frame, item.left + 1 - win.left, item.top + 1 - win.top), GetSysColor(COLOR_MENU));
    // Taking the bar off gives the row back to the client area but does not destroy the menu, so
    // the test does that itself.
    ASSERT_TRUE(SetMenu(frame, nullptr));
    GetClientRect(frame, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    DestroyMenu(bar);

    HMENU sys = GetSystemMenu(frame, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetSystemMenu(frame, FALSE), sys);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(sys); ++i) ids.push_back(GetMenuItemID(sys, i));
    // The 0 is the separator before Close.
    std::vector<UINT> want{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    EXPECT_EQ(ids, want);
    EXPECT_TRUE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED); // not maximized
    EXPECT_EQ(GetMenuDefaultItem(sys, FALSE, 0), SC_CLOSE);
    // TRUE resets the system menu: the call returns null and the handle fetched earlier is dead.
    EXPECT_EQ(GetSystemMenu(frame, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));

    // A destroyed frame takes its bar and system menu with it; a menu it no longer holds survives.
    HWND other = Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 200, 100});
    HMENU kept = CreateMenu();
    HMENU held = CreateMenu();
    SetMenu(other, kept);
    // Replacing kept only detaches it. From here the window owns held alone, and kept is left to
    // the test to destroy.
    SetMenu(other, held);
    HMENU otherSys = GetSystemMenu(other, FALSE);
    DestroyWindow(other);
    EXPECT_FALSE(IsMenu(held));
    EXPECT_FALSE(IsMenu(otherSys));
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
}

TEST_F(MenuWindow, SystemMenuFromAltSpaceSendsSysCommand)
{
    bool maximized = false;
    extra = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        // The low four bits of wParam are used by the system and must be masked off: 0xF032 &
        // 0xFFF0 is 0xF030, SC_MAXIMIZE.
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE) {
            maximized = true;
            *r = 0;
            return true;
        }
        return false;
    };
    HMENU sys = GetSystemMenu(frame, FALSE);
    // The steps are lined up before the key press, because an open menu runs its own message loop
    // and they have to act inside it.
    WaitFor([&] { return IsOpen(sys); });
    Do([] { dt::Type(u"x"); }); // Ma&ximize
    dt::Press(VK_SPACE, false, false, true);
    dt::PumpUntil([&] { return maximized; }, 5000);
    EXPECT_TRUE(maximized);
    bool sawSystemPopup = false;
    for (auto& n : Notes())
        if (n.msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(n.wParam) == sys) sawSystemPopup = HIWORD(n.lParam) == TRUE;
    EXPECT_TRUE(sawSystemPopup);
}

// DrawMenuBar recomputes the frame of a window with a bar (its height may
// have changed); a window without one has nothing to draw and keeps its
// frame and contents as they are.
TEST_F(MenuWindow, DrawMenuBarRecomputesOnlyAFrameWithABar)
{
    int frameChanges = 0;
    extra = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        // Only counts; returning false leaves the message unhandled here.
        if (msg == WM_NCCALCSIZE) ++frameChanges;
        return false;
    };
    EXPECT_TRUE(DrawMenuBar(frame));
    EXPECT_EQ(frameChanges, 0);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, u"&Go");
    ASSERT_TRUE(SetMenu(frame, bar));
    // Attaching the bar may recompute the frame too, so the count restarts to cover DrawMenuBar
    // alone.
    frameChanges = 0;
    EXPECT_TRUE(DrawMenuBar(frame));
    EXPECT_EQ(frameChanges, 1);
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
    EXPECT_FALSE(DrawMenuBar(nullptr));
}


} // namespace
} // namespace menutest
