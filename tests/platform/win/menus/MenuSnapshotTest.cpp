// An open popup menu and a frame with its menu bar, painted headless and
// saved as PNG files in build/test/snapshots/ for a look by eye.
#include "tests/platform/win/menus/MenuFixture.h"

#include "platform/gdi/wingdi.h"

#include <filesystem>

namespace menutest {
namespace {

// Builds the path from the source root, so it does not depend on the working directory, and
// creates the folder first; a folder that already exists is no error.
std::string SnapshotPath(const char* name)
{
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class MenuSnapshot : public MenuTest {};

TEST_F(MenuSnapshot, PopupWithMarksAndFrameWithBar)
{
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 31, u"&Left");
    AppendMenu(sub, MF_STRING, 32, u"&Right");
    // Positions used further down: Status Bar is 1 and the greyed Full Screen is 7, separators
    // counted.
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING | MF_CHECKED, 21, u"&Toolbar\tCtrl+T");
    AppendMenu(view, MF_STRING, 22, u"&Status Bar");
    AppendMenu(view, MF_SEPARATOR, 0, nullptr);
    AppendMenu(view, MF_STRING, 23, u"&Wrap Lines\tAlt+Z");
    AppendMenu(view, MF_STRING, 24, u"&No Wrap");
    CheckMenuRadioItem(view, 23, 24, 23, MF_BYCOMMAND);
    AppendMenu(view, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Docking");
    AppendMenu(view, MF_SEPARATOR, 0, nullptr);
    AppendMenu(view, MF_STRING | MF_GRAYED, 25, u"&Full Screen\tF11");
    AppendMenu(view, MF_STRING, 26, u"&Properties...\tAlt+Enter");
    SetMenuDefaultItem(view, 26, FALSE);
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, u"&Open");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
    AppendMenu(bar, MF_STRING | MF_RIGHTJUSTIFY, 99, u"&Help");
    ASSERT_TRUE(SetMenu(frame, bar));
    // Lets pending painting finish, so the picture and the pixel read show the bar.
    dt::PumpUntilIdle();
    ASSERT_TRUE(dt::SaveWindowPng(frame, SnapshotPath("menu_frame_bar.png")));

    // The bar is painted in the menu colour with its text.
    RECT item, win;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &item));
    GetWindowRect(frame, &win);
    EXPECT_EQ(dt::WindowPixelAt(frame, item.left + 1 - win.left, item.top + 1 - win.top), GetSysColor(COLOR_MENU));
    // The right-justified item sits at the right edge.
    RECT help;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 2, &help));
    // Without right-justification Help would start right after View; the gap of over 100 pixels
    // rules that out.
    EXPECT_GT(help.left, item.right + 100);

    // TrackPopupMenu blocks until the menu closes, so these steps are queued before it and run in
    // order while it is open. The closing Escape is what lets it return.
    WaitFor([&] { return IsOpen(view); });
    Key(VK_DOWN);
    // The first Down selects item 0, the second item 1, whose background is read below.
    Key(VK_DOWN);
    bool saved = false;
    COLORREF selected = 0, disabledText = 0;
    Do([&] {
        dt::PumpUntilIdle();
        saved = dt::SaveWindowPng(idlePopup, SnapshotPath("menu_popup.png"));
        RECT r;
        GetMenuItemRect(frame, view, 1, &r);
        POINT p{r.left + 2, r.top + 2};
        ScreenToClient(idlePopup, &p);
        selected = dt::PixelAt(idlePopup, p.x, p.y);
        // The greyed item has text, none of it as dark as enabled text.
        GetMenuItemRect(frame, view, 7, &r);
        // Converts the rectangle from screen to popup coordinates as two points.
        MapWindowPoints(nullptr, idlePopup, reinterpret_cast<POINT*>(&r), 2);
        int inked = 0, dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = dt::PixelAt(idlePopup, x, y);
                if (c == GetSysColor(COLOR_MENU)) continue;
                ++inked;
                // Dark means all three channels below 0x50: a grey of 0x40 counts, one of 0x80
                // does not.
                if (GetRValue(c) < 0x50 && GetGValue(c) < 0x50 && GetBValue(c) < 0x50) ++dark;
            }
        // The ink count proves text was drawn; without it an empty item would pass.
        disabledText = inked > 20 && dark == 0;
    });
    Key(VK_ESCAPE);
    TrackPopupMenu(view, TPM_RETURNCMD, 120, 120, 0, frame, nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(selected, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(disabledText);
    // Detached first, so the frame never holds a destroyed menu. Destroying the bar also takes
    // file, view and sub.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

} // namespace
} // namespace menutest
