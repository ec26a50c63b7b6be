// A window with a toolbar, a tab control and a status bar painted headless
// and saved as build/test/snapshots/bars.png for a look by eye.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/commctrl/progress.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/tabctrl.h"
#include "platform/win/commctrl/toolbar.h"

#include <filesystem>

namespace {

namespace dt = vesk::display::test;

// Small pictures: a coloured square with a darker frame, one per colour.
HIMAGELIST Pictures(std::initializer_list<COLORREF> colours)
{
    // Starts with room for four pictures and grows by four, so the fifth colour passed by the test
    // makes it grow. The caller owns the list and must destroy it.
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    HDC screen = GetDC(nullptr);
    for (COLORREF c : colours) {
        HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = CreateCompatibleDC(screen);
        // The previous bitmap is kept so that it can be selected back. A bitmap still selected
        // into a DC must not be handed to the image list, and the DC must not be deleted while
        // holding it.
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, 16, 16};
        // Magenta is the key colour. The two-pixel margin around the inner square stays magenta
        // and becomes transparent, so this value must match the one given to ImageList_AddMasked.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        RECT in{2, 2, 14, 14};
        HBRUSH fill = CreateSolidBrush(c);
        FillRect(dc, &in, fill);
        DeleteObject(fill);
        FrameRect(dc, &in, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectObject(dc, old);
        DeleteDC(dc);
        ImageList_AddMasked(il, bmp, RGB(255, 0, 255));
        // The image list has copied the pixels by now, so the bitmap can go.
        DeleteObject(bmp);
    }
    ReleaseDC(nullptr, screen);
    return il;
}

std::string SnapshotPath(const char* name)
{
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class BarsSnapshot : public bars::BarTest {};

TEST_F(BarsSnapshot, ToolbarTabsAndStatusBar)
{
    HIMAGELIST il = Pictures({RGB(220, 60, 60), RGB(60, 160, 60), RGB(60, 90, 220), RGB(230, 190, 40), RGB(150, 80, 190)});
    HWND tb = Ctl(TOOLBARCLASSNAME, nullptr, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS, {0, 0, 10, 10}, 1);
    SendMessage(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
    // Image index, command id, state and style come first. With mixed buttons in list style, text
    // shows beside the picture just where BTNS_SHOWTEXT is set, here on "Open".
    TBBUTTON bs[] = {
        {0, 101, TBSTATE_ENABLED, BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_AUTOSIZE, {}, 0, reinterpret_cast<INT_PTR>(u"Open")},
        {1, 102, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, -1},
        {0, 0, 0, BTNS_SEP, {}, 0, -1},
        {2, 103, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, {}, 0, -1},
        {3, 104, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, -1},
        {0, 0, 0, BTNS_SEP, {}, 0, -1},
        {4, 105, 0, BTNS_BUTTON, {}, 0, -1},
    };
    SendMessage(tb, TB_ADDBUTTONS, std::size(bs), reinterpret_cast<LPARAM>(bs));
    SendMessage(tb, TB_AUTOSIZE, 0, 0);
    SendMessage(tb, TB_SETHOTITEM, 1, 0);

    RECT tbr;
    GetWindowRect(tb, &tbr);
    // A difference of screen coordinates gives the toolbar's height wherever the host stands. The
    // tabs start four pixels below it.
    int top = tbr.bottom - tbr.top + 4;
    HWND tc = Ctl(WC_TABCONTROL, nullptr, 0, {6, top, 420, top + 200}, 2);
    const char16_t* names[] = {u"General", u"Build", u"Debug", u"Editor"};
    for (int i = 0; i < 4; ++i) {
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<LPWSTR>(names[i]);
        SendMessage(tc, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it));
    }
    SendMessage(tc, TCM_SETCURSEL, 1, 0);
    RECT body{6, top, 420, top + 200};
    // FALSE turns the tab control's outer rectangle into its display area, where the progress bar
    // and the label are then placed.
    SendMessage(tc, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    HWND pb = Ctl(PROGRESS_CLASS, nullptr, 0, {body.left + 10, body.top + 10, body.left + 250, body.top + 28}, 3);
    SendMessage(pb, PBM_SETPOS, 60, 0);
    Ctl(u"Static", u"Display area of the tab control", 0, {body.left + 10, body.top + 40, body.right - 10, body.top + 60}, 4);

    HWND sb = Ctl(STATUSCLASSNAME, u"Ready", SBARS_SIZEGRIP, {0, 0, 10, 10}, 5);
    // Right edges, not widths: the parts span 0 to 200, 200 to 320, and 320 to the window's right
    // end, which -1 stands for.
    int parts[] = {200, 320, -1};
    SendMessage(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
    // A leading tab centres the text in its part.
    SendMessage(sb, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(u"\tLn 12, Col 4"));
    // The low byte is the part index and the bits above it are the drawing style.
    SendMessage(sb, SB_SETTEXT, 2 | SBT_POPOUT, reinterpret_cast<LPARAM>(u"INS"));
    dt::PumpUntilIdle();
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dt::PumpUntilIdle();

    // The pictures are in place and the bars keep the face colour.
    RECT b0{};
    // Separators count as buttons: 0 is "Open", 1 is plain, 2 is a separator, and 3 is the checked
    // button with picture 2, whose fill is RGB(60, 90, 220).
    SendMessage(tb, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&b0));
    POINT c{(b0.left + b0.right) / 2 + 1, (b0.top + b0.bottom) / 2 + 1};
    MapWindowPoints(tb, host, &c, 1);
    EXPECT_EQ(dt::PixelAt(host, c.x, c.y), RGB(60, 90, 220));
    RECT sr;
    GetWindowRect(sb, &sr);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&sr), 2);
    EXPECT_EQ(dt::PixelAt(host, 100, sr.top + 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(dt::SaveWindowPng(host, SnapshotPath("bars.png")));
    // A toolbar doesn't own its image list, so the window goes first and never refers to a
    // destroyed list.
    DestroyWindow(tb);
    ImageList_Destroy(il);
}

} // namespace
