// Pictures of a report-view list view with its header and of a tree view
// with lines and buttons, saved for a look by eye, and the pixels that
// prove the parts are where they should be.
#include "tests/platform/win/commctrl/ListViewFixture.h"

using namespace cctest;

namespace {

// Builds controls side by side on the host window, saves a picture of them and then reads single
// pixels back. The probe points are mostly worked out from rectangles the controls report, so they
// follow the font and row height in use. Messages are pumped and the host updated before each
// picture is taken. The icon test gets its images from Squares, whose colours follow from the
// image index, so an expected pixel can be computed.
class ListTreeSnapshot : public CommonControlTest {};

TEST_F(ListTreeSnapshot, ReportViewAndTreeView)
{
    HWND lv = Ctl(WC_LISTVIEW, u"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, {10, 10, 300, 200}, 100);
    // A mask of 0 in wParam replaces the whole set of extended styles with the one given.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    LvAddColumn(lv, 0, u"Name", 120);
    LvAddColumn(lv, 1, u"Size", 60, LVCFMT_RIGHT);
    LvAddColumn(lv, 2, u"Type", 90);
    const char16_t* rows[][3] = {{u"Main.java", u"12 kB", u"Java source"},
                                 {u"index.html", u"4 kB", u"HTML page"},
                                 {u"style.css", u"1 kB", u"Style sheet"},
                                 {u"build.xml", u"2 kB", u"XML file"}};
    for (int i = 0; i < 4; ++i) {
        LvInsert(lv, i, rows[i][0]);
        LvSetText(lv, i, 1, rows[i][1]);
        LvSetText(lv, i, 2, rows[i][2]);
    }
    HWND header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    HDITEM hd{};
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_STRING | HDF_SORTUP;
    SendMessage(header, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&hd));
    LVITEM st{};
    st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    st.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    st.stateMask = LVIS_STATEIMAGEMASK;
    // With check boxes on, state image 1 is the empty box and 2 the ticked one, so the third row
    // shows a tick.
    st.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
    SetFocus(lv);

    HWND tv = Ctl(WC_TREEVIEW, u"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER,
                  {310, 10, 490, 200}, 200);
    HTREEITEM proj = TvInsert(tv, TVI_ROOT, u"Project");
    HTREEITEM src = TvInsert(tv, proj, u"src");
    TvInsert(tv, src, u"Main.java");
    TvInsert(tv, src, u"Util.java");
    HTREEITEM web = TvInsert(tv, proj, u"web");
    TvInsert(tv, web, u"index.html");
    TvInsert(tv, proj, u"build.xml");
    TvInsert(tv, TVI_ROOT, u"Libraries");
    // The sibling after "Project" is "Libraries". This child gives it a button, and as it is never
    // expanded the button stays a plus.
    TvInsert(tv, TvNext(tv, TVGN_NEXT, proj), u"rt.jar");
    // Expanding comes after the children are in, because an item without children has nothing to
    // expand.
    SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(proj));
    SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(src));
    SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(src));
    dt::PumpUntilIdle();
    UpdateWindow(host);
    dt::PumpUntilIdle();
    EXPECT_TRUE(dt::SaveWindowPng(host, SnapshotPath("listview_treeview.png")));

    // The selected row is highlighted across the row (full-row select) and the
    // header sits above the first row.
    RECT sel = LvRect(lv, 1, LVIR_BOUNDS);
    // The columns add up to 120 + 60 + 90 = 270, so this point is at x 250, in the third column. A
    // highlight on the label alone would not reach it.
    EXPECT_EQ(dt::PixelAt(lv, sel.right - 20, (sel.top + sel.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
    RECT first = LvRect(lv, 0, LVIR_BOUNDS);
    EXPECT_GT(first.top, 10);
    // The header fills the space above the first row, so half of that row's top is the middle of
    // the header.
    EXPECT_EQ(dt::PixelAt(lv, 200, first.top / 2), GetSysColor(COLOR_BTNFACE));
    // The tree's "Libraries" item has a button: a closed box with a plus.
    RECT lib = TvRect(tv, TvNext(tv, TVGN_NEXT, proj), true);
    int indent = static_cast<int>(SendMessage(tv, TVM_GETINDENT, 0, 0));
    // The button is centred half an indent to the left of the item's rectangle.
    int bx = lib.left - indent / 2, by = (lib.top + lib.bottom) / 2;
    EXPECT_EQ(dt::PixelAt(tv, bx, by), GetSysColor(COLOR_WINDOWTEXT));     // the bar of the plus
    // A minus has no upright, so this pixel is what tells a closed item from an open one.
    EXPECT_EQ(dt::PixelAt(tv, bx, by - 2), GetSysColor(COLOR_WINDOWTEXT)); // its upright
    EXPECT_EQ(dt::PixelAt(tv, bx - 4, by - 1), GetSysColor(COLOR_GRAYTEXT)); // the box
}

} // namespace

namespace {

// An image list of `n` filled squares of side `size`, each a different colour.
HIMAGELIST Squares(int size, int n)
{
    HIMAGELIST il = ImageList_Create(size, size, ILC_COLOR32, n, 0);
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < n; ++i) {
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one made
        // compatible with it would have no colours.
        HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, size, size};
        // Image 0 is RGB(40, 120, 200), image 1 RGB(110, 120, 150), image 2 RGB(180, 120, 100).
        // The parts stay within 0 to 255 for up to four images; a fifth would need a red of 320.
        HBRUSH b = CreateSolidBrush(RGB(40 + 70 * i, 120, 200 - 50 * i));
        FillRect(dc, &r, b);
        DeleteObject(b);
        // The bitmap must be out of the DC before ImageList_Add can use it. The image list keeps
        // its own copy, so the bitmap is deleted afterwards.
        SelectObject(dc, old);
        DeleteDC(dc);
        ImageList_Add(il, bmp, nullptr);
        DeleteObject(bmp);
    }
    ReleaseDC(nullptr, screen);
    return il;
}

TEST_F(ListTreeSnapshot, IconAndListViews)
{
    HWND big = Ctl(WC_LISTVIEW, u"", LVS_ICON | WS_BORDER, {10, 10, 250, 200}, 100);
    HWND list = Ctl(WC_LISTVIEW, u"", LVS_LIST | WS_BORDER, {260, 10, 490, 200}, 101);
    // Without LVS_SHAREIMAGELISTS the list view owns the image list and destroys it along with
    // itself, so each view gets one of its own.
    SendMessage(big, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(Squares(32, 3)));
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Squares(16, 3)));
    for (int i = 0; i < 14; ++i) {
        const char16_t* names[] = {u"Source", u"Pages", u"Images"};
        for (HWND lv : {big, list}) {
            LVITEM it{};
            it.mask = LVIF_TEXT | LVIF_IMAGE;
            it.iItem = i;
            it.iImage = i % 3;
            it.pszText = const_cast<LPWSTR>(names[i % 3]);
            SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        }
    }
    LVITEM st{};
    st.stateMask = st.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(big, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    SendMessage(list, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&st));
    // Neither list has LVS_SHOWSELALWAYS, so the highlight read at the end needs the focus to be
    // here.
    SetFocus(list);
    dt::PumpUntilIdle();
    UpdateWindow(host);
    EXPECT_TRUE(dt::SaveWindowPng(host, SnapshotPath("listview_icons.png")));
    RECT icon = LvRect(big, 0, LVIR_ICON);
    POINT c = Centre(icon);
    // Item 0 uses image 0 and is not selected, so its square keeps its plain colour.
    EXPECT_EQ(dt::PixelAt(big, c.x, c.y + 2), RGB(40, 120, 200));
    RECT sel = LvRect(list, 4, LVIR_LABEL);
    EXPECT_EQ(dt::PixelAt(list, sel.right - 2, (sel.top + sel.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
}

} // namespace
