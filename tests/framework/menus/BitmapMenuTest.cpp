// The bitmap menu itself: item sizes and rectangles from its column
// values, hit testing with the upper-half flag, the command-update object
// that keeps texts in the item records, the customisation commands and
// their notifications, the context menu's enabling, items built from
// command drag data, and the look of a popup by pixels.
#include "tests/framework/menus/BitmapMenuFixture.h"

#include "framework/customize/CommandDragData.h"
#include "framework/menus/CBitmapMenuCmdUI.h"
#include "framework/menus/COXImageInfo.h"
#include "framework/menus/COXItemInfo.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace bitmapmenutest {
namespace {

// A bitmap menu whose column values a test sets.
class CColumnsMenu : public COXBitmapMenu {
public:
    // Writes the measured column values straight into the base class members, so the geometry
    // tests get round numbers and need no font, no popup and no real measuring pass.
    void SetColumns(int image, int text, int shortcut, int textHeight)
    {
        m_nBitmapExtent = image;
        m_nStringExtent = text;
        m_nAcceleratorExtent = shortcut;
        m_nTextHeight = textHeight;
    }
};

// An image list of one image of the given size.
std::unique_ptr<CImageList> Images(int cx, int cy)
{
    auto list = std::make_unique<CImageList>();
    // The list starts with no image in it. SetImageCount then makes the count 1 without drawing
    // anything, which is enough where just the image size matters.
    list->Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 0);
    list->SetImageCount(1);
    // COXImageInfo is given the raw pointer from this list, so the caller keeps the unique_ptr
    // until the image infos are done with.
    return list;
}

// The expected widths add up as image + text + 9, and a shortcut column adds its own width and 2
// more: 16 + 60 + 9 = 85, and with a shortcut of 30 it is 117. The expected heights fit the larger
// of text height + 4 and image height + 5: 13 + 4 = 17 loses to 16 + 5 = 21, while 20 + 4 = 24
// beats 10 + 5 = 15.
TEST(BitmapMenuGeometry, ItemSizesComeFromTheColumnsTheTextHeightAndTheImage)
{
    auto image16 = Images(16, 16);
    auto image10 = Images(10, 10);
    struct Case {
        const char* name;
        int image, text, shortcut, textHeight;
        // An id of 0 is what makes a row a separator here. The record and its text are the same in
        // every row, so the fixed height of 8 can come from nothing else.
        UINT id;
        CImageList* list;
        UINT width, height;
    } cases[] = {
        {"no shortcut: image + text + 9", 16, 60, 0, 13, 5, image16.get(), 85, 21},
        {"a shortcut column adds its width and 2", 16, 60, 30, 13, 5, nullptr, 117, 17},
        {"without an image the text decides", 0, 40, 0, 13, 5, nullptr, 49, 17},
        {"a tall font beats a small image", 10, 40, 0, 20, 5, image10.get(), 59, 24},
        {"a separator is 8 high whatever its image", 16, 60, 30, 13, 0, image16.get(), 117, 8},
        {"a separator with a tall font too", 16, 60, 30, 40, 0, nullptr, 117, 8},
    };
    for (const Case& c : cases) {
        CColumnsMenu menu;
        menu.SetColumns(c.image, c.text, c.shortcut, c.textHeight);
        // A row with a null list still gets an image info, one that wraps no list. It must then
        // add nothing to the height.
        COXImageInfo imageInfo(c.list, 0);
        COXItemInfo itemInfo(&imageInfo, u"Item");
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        mis.itemID = c.id;
        // itemData carries the pointer to the item's record, the same way an owner-drawn item
        // stores it in the menu. MeasureItem reaches the image through it.
        mis.itemData = reinterpret_cast<ULONG_PTR>(&itemInfo);
        menu.MeasureItem(&mis);
        EXPECT_EQ(mis.itemWidth, c.width) << c.name;
        EXPECT_EQ(mis.itemHeight, c.height) << c.name;
    }
}

// The button is the image plus 2 pixels on each side, and the text starts 6 pixels after the image
// column, at 16 + 6 = 22. The shortcut's left edge lies midway between the end of the text and the
// place it would have if right-aligned with a margin of 2: (82 + 118) / 2 = 100, and with an empty
// column (82 + 148) / 2 = 115.
TEST(BitmapMenuGeometry, ItemRectanglesPlaceImageTextAndShortcut)
{
    auto image16 = Images(16, 16);
    auto image15 = Images(16, 15);
    struct Case {
        const char* name;
        CRect item;
        CImageList* list;
        int shortcutColumn;
        // The text rectangle is the item inset by half the spare height at top and bottom,
        // truncated. For an item 20 high and text 13 high that is (20 - 13) / 2 = 3, giving 3 to
        // 17, one pixel more than the text needs.
        CRect button, image, text, shortcut;
    } cases[] = {
        {"image centred, shortcut pulled halfway to the text", CRect(0, 10, 150, 31), image16.get(), 30,
         CRect(0, 10, 20, 30), CRect(2, 12, 18, 28), CRect(22, 14, 82, 27), CRect(100, 14, 130, 27)},
        {"no image: no button", CRect(0, 10, 150, 31), nullptr, 30, CRect(), CRect(), CRect(22, 14, 82, 27),
         CRect(100, 14, 130, 27)},
        {"odd spare height truncates", CRect(0, 0, 150, 20), image15.get(), 30, CRect(0, 0, 20, 19),
         CRect(2, 2, 18, 17), CRect(22, 3, 82, 17), CRect(100, 3, 130, 17)},
        {"no shortcut column", CRect(0, 0, 150, 20), image16.get(), 0, CRect(0, 0, 20, 20), CRect(2, 2, 18, 18),
         CRect(22, 3, 82, 17), CRect(115, 3, 115, 17)},
    };
    for (const Case& c : cases) {
        CColumnsMenu menu;
        menu.SetColumns(16, 60, c.shortcutColumn, 13);
        COXImageInfo imageInfo(c.list, 0);
        CRect button, image, text, shortcut;
        // Without a list the image info itself is passed as null. Button and image then have to
        // come back empty, while the text keeps its place at 22 because the column width is still
        // 16.
        menu.CalcItemRects(0, c.list ? &imageInfo : nullptr, c.item, button, image, text, shortcut);
        EXPECT_EQ(button, c.button) << c.name;
        EXPECT_EQ(image, c.image) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(shortcut, c.shortcut) << c.name;
    }
}

// The three items are 17, 8 and 21 high, so their bottoms lie at 17, 25 and 46. A point on a
// bottom line still belongs to the item above it: y 17 hits item 0 and y 18 hits item 1. The upper
// half includes the middle line, rounded up, so it ends at 9, at 17 + 4 = 21 and at 25 + 11 = 36.
// From y 47 on nothing is hit and the result is -1.
TEST(BitmapMenuGeometry, HitTestSumsItemHeightsAndTellsTheUpperHalf)
{
    auto image16 = Images(16, 16);
    COXImageInfo withImage(image16.get(), 0);
    COXImageInfo withoutImage(nullptr, 0);
    // With MF_OWNERDRAW the menu stores the pointer as item data and copies no text. The records
    // are declared before the menu, so they are destroyed after it.
    COXItemInfo a(&withoutImage, u"A");
    COXItemInfo sep(&withoutImage, u"");
    COXItemInfo b(&withImage, u"B");
    CColumnsMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_OWNERDRAW, 1, reinterpret_cast<LPCTSTR>(&a));     // 17 high
    menu.AppendMenu(MF_OWNERDRAW, 0, reinterpret_cast<LPCTSTR>(&sep));   // 8
    menu.AppendMenu(MF_OWNERDRAW, 2, reinterpret_cast<LPCTSTR>(&b));     // 21
    // The item heights follow from the text height of 13 set here, so the columns have to be set
    // before the first hit test.
    menu.SetColumns(16, 40, 0, 13);
    struct Case {
        int y;
        int item;
        BOOL top;
    } cases[] = {{0, 0, TRUE}, {9, 0, TRUE}, {10, 0, FALSE}, {17, 0, FALSE}, {18, 1, TRUE},
                 {21, 1, TRUE}, {22, 1, FALSE}, {35, 2, TRUE}, {36, 2, TRUE}, {37, 2, FALSE},
                 {46, 2, FALSE}, {47, -1, FALSE}};
    for (const Case& c : cases) {
        CPoint pt(5, c.y);
        // 7 is neither TRUE nor FALSE, so a flag that HitTest left untouched would fail the
        // comparison below.
        BOOL top = 7;
        EXPECT_EQ(menu.HitTest(&pt, &top), c.item) << "y " << c.y;
        // The flag has no meaning when no item is hit, so it is left unchecked for -1.
        if (c.item >= 0) EXPECT_EQ(top, c.top) << "y " << c.y;
    }
}

// A memory canvas in the menu face colour.
class MenuCanvas {
public:
    MenuCanvas()
    {
        CWindowDC screen(nullptr);
        // The bitmap is made compatible with the screen and not with the new memory DC. A fresh
        // memory DC holds a monochrome bitmap, and a bitmap made from it would have no colours to
        // count.
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, 120, 30);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 120, 30), ::GetSysColor(COLOR_MENU));
    }
    // Members are destroyed in reverse order, the bitmap before the DC. Putting the old bitmap
    // back first keeps it from being deleted while it is still selected.
    ~MenuCanvas() { dc.SelectObject(old); }
    // Counts exact matches, so a blended edge pixel between text and background does not count for
    // either colour.
    int Count(COLORREF colour) const
    {
        int n = 0;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 120; x++) n += dc.GetPixel(x, y) == colour;
        return n;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// Each state is drawn on a fresh canvas and judged by counting pixels of the expected system
// colour. Disabled text gets the highlight-coloured copy only while it is not selected; the last
// row combines both flags to pin that down.
TEST(BitmapMenuDrawing, TextColourAndEmbossFollowTheItemState)
{
    struct Case {
        const char* name;
        UINT state;
        int textColour;
        bool embossed;
    } cases[] = {
        {"normal", 0, COLOR_MENUTEXT, false},
        {"selected", ODS_SELECTED, COLOR_HIGHLIGHTTEXT, false},
        {"disabled: grey and embossed", ODS_DISABLED, COLOR_GRAYTEXT, true},
        {"disabled and selected: grey, flat", ODS_DISABLED | ODS_SELECTED, COLOR_GRAYTEXT, false},
    };
    for (const Case& c : cases) {
        MenuCanvas canvas;
        // A selected item's text stands on the highlight colour, so that band is painted before
        // the text is drawn.
        if (c.state & ODS_SELECTED) canvas.dc.FillSolidRect(CRect(0, 0, 120, 30), ::GetSysColor(COLOR_HIGHLIGHT));
        CColumnsMenu menu;
        // The tab splits the string: the part before it belongs in the first rectangle and the
        // part after it in the second.
        menu.DrawItemText(&canvas.dc, c.state, u"MMMM\tWW", CRect(4, 4, 60, 24), CRect(70, 4, 110, 24));
        // The threshold of 20 asks for real glyph strokes and not a few stray pixels, without
        // depending on the exact shape of the font.
        EXPECT_GT(canvas.Count(::GetSysColor(c.textColour)), 20) << c.name;
        // The emboss is a highlight-coloured copy (selected text may be that
        // colour itself).
        if (c.textColour != COLOR_HIGHLIGHTTEXT)
            EXPECT_EQ(canvas.Count(::GetSysColor(COLOR_3DHIGHLIGHT)) > 0, c.embossed) << c.name;
    }
}

TEST(BitmapMenuDrawing, TheCheckMarkShowsOnlyWhileTheItemIsChecked)
{
    COXBitmapMenuOrganizer organizer;  // its check-mark images
    HMENU h = ::CreatePopupMenu();
    ::AppendMenu(h, MF_STRING, 5, u"Five");
    // Calling the handler directly converts the items as opening the popup would, but shows
    // nothing. Afterwards the organizer has an image info for command 5.
    organizer.OnInitMenuPopup(CMenu::FromHandle(h), 0, FALSE);
    COXImageInfo* info = organizer.GetImageInfo(5);  // made for a command without an image
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->IsDefaultImage());
    for (UINT state : {0u, static_cast<UINT>(ODS_CHECKED), static_cast<UINT>(ODS_SELECTED)}) {
        MenuCanvas canvas;
        CColumnsMenu menu;
        const SIZE size = info->GetImageSize();
        menu.DrawImage(&canvas.dc, state, info, CRect(2, 2, 2 + size.cx, 2 + size.cy));
        // The canvas starts as 120 * 30 = 3600 pixels of the menu face colour, so a single pixel
        // of another colour means that something was drawn. For the plain and the selected state
        // nothing may be.
        const bool marked = canvas.Count(::GetSysColor(COLOR_MENU)) < 120 * 30;
        EXPECT_EQ(marked, state == ODS_CHECKED) << "state " << state;
    }
    // The organizer is emptied while the menu handle is still valid; the handle is destroyed after
    // that.
    organizer.Empty(TRUE);
    ::DestroyMenu(h);
}

// --- The command-update object

TEST(BitmapMenuCmdUI, NewTextsGoIntoOwnerDrawnItemsRecordsAndNowhereElseForPopups)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // One record serves all the rows, so its text is set back at the start of each round, as is
    // the plain item's.
    COXItemInfo info(nullptr, u"Old\tCtrl+O");
    menu.AppendMenu(MF_OWNERDRAW, 10, reinterpret_cast<LPCTSTR>(&info));
    menu.AppendMenu(MF_STRING, 11, u"Plain");
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenu(sub, MF_STRING, 12, u"Inner");
    // For MF_POPUP the id parameter holds the submenu's handle. From here on the submenu belongs
    // to the menu and is destroyed along with it.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");

    struct Case {
        const char* name;
        UINT index;
        bool popup;
        bool noMenu;
        const char16_t* infoText;
        const char16_t* plainText;
    } cases[] = {
        {"owner-drawn: the record takes the text", 0, false, false, u"New", u"Plain"},
        {"a string item: the menu takes it", 1, false, false, u"Old\tCtrl+O", u"New"},
        {"a popup item: ignored", 2, true, false, u"Old\tCtrl+O", u"Plain"},
        {"no menu: ignored", 0, false, true, u"Old\tCtrl+O", u"Plain"},
    };
    for (const Case& c : cases) {
        info.SetText(u"Old\tCtrl+O");
        menu.ModifyMenu(1, MF_BYPOSITION | MF_STRING, 11, u"Plain");
        CBitmapMenuCmdUI ui;
        // The object is filled in by hand as the framework does before an update handler runs. A
        // null menu stands for a command update that comes from something other than a menu.
        ui.m_pMenu = c.noMenu ? nullptr : &menu;
        ui.m_nIndex = c.index;
        ui.m_nID = menu.GetMenuItemID(static_cast<int>(c.index));
        // A non-null m_pSubMenu marks the item as one that opens a popup. SetText must then leave
        // both the record and the menu alone.
        ui.m_pSubMenu = c.popup ? menu.GetSubMenu(2) : nullptr;
        ui.SetText(u"New");
        EXPECT_EQ(info.GetText(), CString(c.infoText)) << c.name;
        CString plain;
        menu.GetMenuString(1, plain, MF_BYPOSITION);
        EXPECT_EQ(plain, CString(c.plainText)) << c.name;
        MENUITEMINFO mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        menu.GetMenuItemInfo(0, &mii, TRUE);
        // Setting a string through the menu itself would turn the item into a string item and drop
        // its record. That is why the text has to go into the record, and why the type is checked
        // even for the rows that touch another item.
        EXPECT_EQ(mii.fType, static_cast<UINT>(MFT_OWNERDRAW)) << c.name << ": still owner-drawn";
    }
    // GetSubMenu hands out a temporary CMenu object, which MFC normally frees in idle time. No
    // message loop runs in this test, so the temporaries are freed here.
    CMenu::DeleteTempMap();
}

// --- Customisation

class BitmapMenuTest : public BitmapMenuFixture {
protected:
    // File wrapped and converted by the organizer, in customisation mode
    // with the frame as its notify window.
    COXBitmapMenu* Customized()
    {
        Attach();
        // File is wrapped when the organizer handles the popup's initialisation, so this has to
        // come before the lookup below.
        organizer->OnInitMenuPopup(CMenu::FromHandle(file), 0, FALSE);
        COXBitmapMenu* menu = organizer->FindWrappedMenu(file);
        // An ASSERT cannot be used in a function that returns a value. The failure is noted here,
        // null is returned, and the callers assert on it.
        EXPECT_NE(menu, nullptr);
        if (menu) menu->SetCustomizeMode(TRUE, frame->m_hWnd);
        return menu;
    }
};

// An answer of 0 lets the command go ahead and 1 stops it. The notification is sent once in both
// cases, so the window sees the request before the menu changes. A separator put before Open moves
// it from position 1 to 2 and the selection follows; one put after it leaves the selection at 1;
// deleting it leaves no selection, -1.
TEST_F(BitmapMenuTest, CustomisationCommandsAskTheNotifyWindowFirstAndActOnTheSelection)
{
    struct Case {
        const char* name;
        void (COXBitmapMenu::*command)();
        int action;
        // In these lists 0 is a separator and -1 an item that opens a submenu, so File holds
        // Recent at position 3.
        std::vector<int> after;  // File's ids when the notify window lets it happen
        int selectionAfter;
    } cases[] = {
        {"delete", &COXBitmapMenu::OnCustomizeDelete, OXBM_CMDDELETE, {ID_NEW, 0, -1, ID_CLOSE, 0, ID_EXIT}, -1},
        {"separator before", &COXBitmapMenu::OnCustomizeSeparatorBefore, OXBM_CMDSEPARATORBEFORE,
         {ID_NEW, 0, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT}, 2},
        {"separator after", &COXBitmapMenu::OnCustomizeSeparatorAfter, OXBM_CMDSEPARATORAFTER,
         {ID_NEW, ID_OPEN, 0, 0, -1, ID_CLOSE, 0, ID_EXIT}, 1},
        {"recently used", &COXBitmapMenu::OnCustomizeRecentlyUsed, OXBM_CMDRECENTLYUSED,
         {ID_NEW, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT}, 1},
    };
    const std::vector<int> whole{ID_NEW, ID_OPEN, 0, -1, ID_CLOSE, 0, ID_EXIT};
    for (LRESULT answer : {1, 0}) {
        for (const Case& c : cases) {
            // A row that is let through changes File, so the fixture is torn down and built again
            // for each one. The pairs stay balanced with the SetUp before the test body and the
            // TearDown after it.
            TearDown();
            SetUp();
            COXBitmapMenu* menu = Customized();
            ASSERT_NE(menu, nullptr);
            menu->SetCustomizeSelection(1);  // Open...
            frame->notifyAnswer = answer;
            // Whatever wrapping the menu and selecting the item may have reported is dropped, so
            // the list below holds the command's own notification and nothing else.
            frame->actions.clear();
            (menu->*c.command)();
            EXPECT_EQ(frame->actions, std::vector<int>{c.action}) << c.name;
            EXPECT_EQ(Ids(file), answer ? whole : c.after) << c.name << " answered " << answer;
            EXPECT_EQ(menu->GetCustomizeSelection(), answer ? 1 : c.selectionAfter) << c.name;
            // Open starts out as recently used. Only that command with a permitting answer may
            // change it; even deleting the item leaves the mark in place.
            const bool toggled = c.action == OXBM_CMDRECENTLYUSED && !answer;
            EXPECT_EQ(organizer->IsRecentlyUsed(ID_OPEN), !toggled) << c.name << " answered " << answer;
            // What is there after a change is converted again.
            for (int i = 0; i < ::GetMenuItemCount(file); i++) {
                MENUITEMINFO mii{};
                mii.cbSize = sizeof mii;
                mii.fMask = MIIM_FTYPE;
                ::GetMenuItemInfo(file, static_cast<UINT>(i), TRUE, &mii);
                EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << c.name << " item " << i;
            }
        }
    }
}

// A separator can be put before an item only if there is an item above it that is not a separator,
// and the same holds below it for the other command. Open at position 1 has New above and a
// separator below, so it gets true and false. Exit at 6 has a separator above and nothing below,
// so both are off.
TEST_F(BitmapMenuTest, ContextMenuOffersOnlyWhatTheItemAllows)
{
    COXBitmapMenu* menu = Customized();
    ASSERT_NE(menu, nullptr);
    HMENU special = ::CreatePopupMenu();
    ::AppendMenu(special, MF_STRING, 57616, u"1 recent.txt");
    ::AppendMenu(special, MF_STRING, 0xFF00, u"1 Window");
    ::AppendMenu(special, MF_STRING, 57600, u"New");
    COXBitmapMenu specialMenu;
    specialMenu.Attach(special);

    struct Seen {
        // The count is filled in when a popup opens, so -1 is left standing when no context menu
        // was shown.
        int count = -1;
        UINT before = 0, after = 0, recent = 0;
    };
    struct Case {
        const char* name;
        COXBitmapMenu* menu;
        int position;
        int shown;
        int count;  // items of the context menu, -1 for none shown
        bool beforeEnabled, afterEnabled;
    } cases[] = {
        {"first item", menu, 0, 1, 8, false, true},
        {"above a separator", menu, 1, 1, 8, true, false},
        {"below a separator", menu, 3, 1, 8, false, true},
        {"last item, below a separator", menu, 6, 1, 8, false, false},
        {"a separator: only Delete", menu, 2, 1, 1, false, false},
        {"the recent-file list", &specialMenu, 0, 0, -1, false, false},
        {"the window list", &specialMenu, 1, 0, -1, false, false},
        {"a plain command, last", &specialMenu, 2, 1, 8, true, false},
    };
    for (const Case& c : cases) {
        Seen seen;
        frame->onInitMenuPopup = [&](HMENU h) {
            seen.count = ::GetMenuItemCount(h);
            seen.before = ::GetMenuState(h, OXBM_CMDSEPARATORBEFORE, MF_BYCOMMAND);
            seen.after = ::GetMenuState(h, OXBM_CMDSEPARATORAFTER, MF_BYCOMMAND);
            seen.recent = ::GetMenuState(h, OXBM_CMDRECENTLYUSED, MF_BYCOMMAND);
        };
        // The Escape is queued first because ShowCustomizeMenu does not return until its menu is
        // closed.
        Key(VK_ESCAPE);
        EXPECT_EQ(c.menu->ShowCustomizeMenu(c.position, 100, 100), c.shown) << c.name;
        // Rows that show no menu never use up their Escape. Left in the script, it would act on
        // the next row's menu.
        frame->script.clear();
        EXPECT_EQ(seen.count, c.count) << c.name;
        // GetMenuState returns all bits set for a command that is not in the menu. The flags are
        // therefore read only for the full menu of 8 and not for the separator's single item.
        if (c.count == 8) {
            EXPECT_EQ((seen.before & MF_GRAYED) == 0, c.beforeEnabled) << c.name;
            EXPECT_EQ((seen.after & MF_GRAYED) == 0, c.afterEnabled) << c.name;
            EXPECT_TRUE(seen.recent & MF_CHECKED) << c.name << ": recently used items are checked";
        }
    }
    // The wrapper gives the handle back before it is destroyed below; otherwise its destructor
    // would destroy the same menu a second time.
    specialMenu.Detach();
    ::DestroyMenu(special);
}

// Each row builds a menu, has the organizer convert and measure it, and compares the columns with
// its texts and images. Bounds are used where the result depends on the system font.
TEST_F(BitmapMenuTest, ColumnsAreMeasuredFromTheItemsTextsAndImages)
{
    constexpr int kCheckMark = -1;
    Attach();
    auto image = Images(20, 18);
    CWindowDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 20, 18);
    // This gives one command an image 20 wide. In the row with the widest image the column has to
    // follow it and not the command beside it that has none.
    ASSERT_TRUE(organizer->SetMenuBitmap(ID_ONE, &bitmap, RGB(192, 192, 192), SIZE{20, 18}));
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, const char16_t*>> items;  // 0: separator, 1: a submenu
        bool shortcut;  // a shortcut column at all
        int image;      // the image column, kCheckMark for the check mark's
    } cases[] = {
        {"texts alone: no shortcut column", {{ID_NEW, u"&New"}, {ID_OPEN, u"A much longer text"}}, false, kCheckMark},
        {"a tab starts the shortcut", {{ID_NEW, u"&New\tCtrl+N"}, {0, u""}}, true, kCheckMark},
        {"a submenu keeps room for its arrow", {{1, u"&Recent"}}, true, kCheckMark},
        {"the widest image", {{ID_ONE, u"One"}, {ID_NEW, u"New"}}, false, 20},
    };
    for (const Case& c : cases) {
        HMENU menu = ::CreatePopupMenu();
        for (auto& [id, text] : c.items) {
            if (id == 0)
                ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            else if (id == 1)
                ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), text);
            else
                ::AppendMenu(menu, MF_STRING, id, text);
        }
        organizer->OnInitMenuPopup(CMenu::FromHandle(menu), 0, FALSE);
        COXBitmapMenu* wrapped = organizer->FindWrappedMenu(menu);
        ASSERT_NE(wrapped, nullptr);
        EXPECT_EQ(wrapped->GetShortcutColumnWidth() > 0, c.shortcut) << c.name;
        // The check mark counts as an image too.
        EXPECT_EQ(wrapped->GetImageColumnWidth(), c.image == kCheckMark ? ::GetSystemMetrics(SM_CXMENUCHECK) : c.image)
            << c.name;
        EXPECT_GT(wrapped->GetTextHeight(), 0) << c.name;
        // The widest label decides the text column.
        int widest = 0;
        for (auto& [id, text] : c.items) {
            // The label is what the text column has to hold: the part before the tab, without the
            // ampersand that marks the mnemonic. "&New" with a shortcut behind the tab counts as 3
            // characters.
            CString label(text);
            if (label.Find(u'\t') >= 0) label = label.Left(label.Find(u'\t'));
            label.Remove(u'&');
            widest = std::max(widest, static_cast<int>(label.GetLength()));
        }
        // Four pixels per character is a low bound that holds for different menu fonts. The 18
        // characters of the longer text ask for at least 72 pixels.
        EXPECT_GE(wrapped->GetTextColumnWidth(), widest * 4) << c.name;
        // The menu is restored while its handle is still valid, and only then destroyed along with
        // its submenus.
        organizer->RestoreMenu(wrapped, TRUE);
        ::DestroyMenu(menu);
    }
}

// --- Items from command drag data

TEST_F(BitmapMenuTest, DragDataBuildsItemsAndADamagedBlockChangesNothing)
{
    Attach();
    HMENU tools = ::CreatePopupMenu();
    ::AppendMenu(tools, MF_STRING, 401, u"&Options");
    ::AppendMenu(tools, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(tools, MF_STRING, 402, u"&Macros");
    // The block is a copy of the menu's contents, so the source menu can be destroyed before the
    // block is read.
    const std::vector<BYTE> block = BuildCommandDragData(u"&Tools", -1, -1, 0, tools);
    ::DestroyMenu(tools);

    COXBitmapMenu reader;
    // The block is offered at every length short of the full one, starting with 0. Each attempt
    // has to fail without moving the read position or adding an item, so nothing may be inserted
    // until the whole block has been read.
    for (std::size_t cut = 0; cut < block.size(); cut++) {
        std::size_t pos = 0;
        EXPECT_FALSE(reader.InsertItemsFromData(block.data(), cut, pos, edit, 1)) << "cut at " << cut;
        EXPECT_EQ(pos, 0u) << "cut at " << cut;
        EXPECT_EQ(::GetMenuItemCount(edit), 1) << "cut at " << cut;
    }
    std::size_t pos = 0;
    ASSERT_TRUE(reader.InsertItemsFromData(block.data(), block.size(), pos, edit, 1));
    // On success the position ends just behind the block, where a caller could go on reading.
    EXPECT_EQ(pos, block.size());
    // The new item sits at position 1, after Copy, and its id reads -1 because it opens a submenu.
    ASSERT_EQ(Ids(edit), (std::vector<int>{ID_COPY, -1}));
    HMENU inserted = ::GetSubMenu(edit, 1);
    EXPECT_EQ(Ids(inserted), (std::vector<int>{401, 0, 402}));
    // The menu it went into is a bitmap menu now, its items converted.
    auto* wrapped = DYNAMIC_DOWNCAST(COXBitmapMenu, CMenu::FromHandlePermanent(edit));
    // FromHandlePermanent never makes a temporary wrapper, so a non-null result means the menu has
    // a lasting object of its own.
    ASSERT_NE(wrapped, nullptr);
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    ::GetMenuItemInfo(edit, 1, TRUE, &mii);
    ASSERT_TRUE(mii.fType & MFT_OWNERDRAW);
    // The item data now points to the item's record, and the text in it still has its mnemonic
    // ampersand.
    EXPECT_EQ(reinterpret_cast<COXItemInfo*>(mii.dwItemData)->GetText(), CString(u"&Tools"));
}

// --- The look

TEST_F(BitmapMenuTest, APopupShowsImagesTheCheckMarkDitheredItemsAndTheExpansionItem)
{
    Attach();
    CBitmap blue;
    CBitmap red;
    {
        CWindowDC screen(nullptr);
        for (auto [bitmap, colour] : {std::pair{&blue, RGB(0, 0, 200)}, std::pair{&red, RGB(200, 0, 0)}}) {
            bitmap->CreateCompatibleBitmap(&screen, 16, 16);
            CDC dc;
            dc.CreateCompatibleDC(&screen);
            CBitmap* old = dc.SelectObject(bitmap);
            // The light grey border is the colour passed to SetMenuBitmap as the transparent one,
            // and the coloured square covers 2 to 14. The pixel read later lies well inside that
            // square.
            dc.FillSolidRect(CRect(0, 0, 16, 16), RGB(192, 192, 192));
            dc.FillSolidRect(CRect(2, 2, 14, 14), colour);
            // A bitmap can be selected into only one DC at a time, so it is released here before
            // the organizer gets it.
            dc.SelectObject(old);
        }
    }
    ASSERT_TRUE(organizer->SetMenuBitmap(ID_NEW, &blue, RGB(192, 192, 192), SIZE{16, 16}));
    ASSERT_TRUE(organizer->SetMenuBitmap(ID_CLOSE, &red, RGB(192, 192, 192), SIZE{16, 16}));
    ::CheckMenuItem(file, ID_EXIT, MF_CHECKED);  // no image of its own: the check mark
    organizer->ExcludeCommand(ID_OPEN);           // hidden: the popup ends with the expansion item

    HWND popup = nullptr;
    // Reads a pixel given as an offset from an item's top left corner. The item rectangle comes in
    // screen coordinates and has to be turned into the popup's own, so this works only while the
    // popup is open and its handle is set.
    auto pixel = [&](int item, int dx, int dy) {
        RECT r{};
        ::GetMenuItemRect(frame->m_hWnd, file, static_cast<UINT>(item), &r);
        POINT p{r.left + dx, r.top + dy};
        ::ScreenToClient(popup, &p);
        return ht::PixelAt(popup, p.x, p.y);
    };
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    // None of these starting values equals the colour expected later, so a script step that never
    // ran cannot pass for a good result.
    COLORREF newImage = 0, closeImage = 0, checkArea = CLR_INVALID;
    std::vector<COLORREF> closeRow, expansionArrow;
    COLORREF face = ::GetSysColor(COLOR_MENU);
    // The steps from here to the last Escape are only queued. They are played once RunFileMenu
    // opens the menu further down.
    WaitFor([&] { return IsOpen(file) && frame->idlePopup; });
    Key(VK_DOWN);  // New -> Recent: New shows unselected
    Do([&] {
        popup = frame->idlePopup;
        // Close stays visible but is no longer recently used: dithered.
        organizer->ExcludeCommand(ID_CLOSE);
        ::InvalidateRect(popup, nullptr, TRUE);
        ::UpdateWindow(popup);
        ht::PumpUntilIdle();
        // New0 ----1 Recent2 Close3 ----4 Exit5 expansion6
        newImage = pixel(0, 2 + 8, 10);
        closeImage = pixel(3, 2 + 8, 10);
        // Eight neighbouring pixels are taken one line below the item's top edge, where the
        // background shows and the label does not reach.
        for (int x = 40; x < 48; x++) closeRow.push_back(pixel(3, x, 1));
        RECT r{};
        ::GetMenuItemRect(frame->m_hWnd, file, 6, &r);
        // The middle line is read across the whole width, so the arrow is found wherever it sits
        // in the item.
        for (int x = 0; x < r.right - r.left; x++) expansionArrow.push_back(pixel(6, x, (r.bottom - r.top) / 2));
        // The check mark of Exit: dark pixels in its image column.
        checkArea = face;
        // The face colour stands for "not found yet", and the scan over columns stops after the
        // first one with a black pixel in it.
        for (int x = 2; x < 18 && checkArea == face; x++)
            for (int y = 2; y < 18; y++) {
                const COLORREF c = pixel(5, x, y);
                if (c == RGB(0, 0, 0)) checkArea = c;
            }
        EXPECT_TRUE(ht::SaveWindowPng(popup, (snapshots / "bitmap_menu_popup.png").string()));
    });
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    RunFileMenu();
    ht::PumpUntil([&] { return ScriptDone(); }, 5000);
    // If the script stalled, the colours would still have their starting values. Stopping here
    // reports the real cause instead of a row of colour mismatches.
    ASSERT_TRUE(ScriptDone());
    ASSERT_NE(popup, nullptr);

    EXPECT_EQ(newImage, RGB(0, 0, 200)) << "New's own image";
    EXPECT_EQ(closeImage, RGB(200, 0, 0)) << "Close's own image";
    // A dithered row alternates the highlight and the face colour.
    ASSERT_EQ(closeRow.size(), 8u);
    // Comparing neighbours avoids having to know which of the two colours the pattern starts with.
    for (std::size_t i = 0; i + 1 < closeRow.size(); i++) EXPECT_NE(closeRow[i], closeRow[i + 1]) << "x " << i;
    EXPECT_EQ(checkArea, RGB(0, 0, 0)) << "a checked item without an image shows the check mark";
    const COLORREF text = ::GetSysColor(COLOR_MENUTEXT);
    EXPECT_NE(std::find(expansionArrow.begin(), expansionArrow.end(), text), expansionArrow.end())
        << "the expansion item's arrow";
}

} // namespace
} // namespace bitmapmenutest

namespace bitmapmenutest {
namespace {

// A menu showing an insertion mark, as a drag over it would leave one.
class CMarkedMenu : public COXBitmapMenu {
public:
    // Sets the mark's position directly, so the callbacks can be tried without a real drag.
    void SetDropPosition(int nPos) { m_nDropPosition = nPos; }
};

// The same menu is tried first as it was created and then after customisation has been on once.
// Before that the callbacks return 0 and touch nothing. Afterwards they return TRUE, and enter,
// over and drop refuse the data by setting the effect to none.
TEST_F(BitmapMenuTest, ACustomisedMenuAcceptsNoDropsAndOnlyThenAnswersTheDrag)
{
    Attach();
    CMarkedMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_EQ(menu.GetDropSource(frame), menu.GetDropSource(nullptr)) << "one drop source per menu";
    // The source is asked for again with the frame, so the owner checked here does not depend on
    // the order in which the two calls above were evaluated.
    EXPECT_EQ(menu.GetDropSource(frame)->GetOwner(), frame);
    using Callback = LRESULT (COXBitmapMenu::*)(WPARAM, LPARAM);
    struct Case {
        const char* name;
        Callback callback;
    } cases[] = {{"enter", &COXBitmapMenu::OnDragEnter},
                 {"over", &COXBitmapMenu::OnDragOver},
                 {"drop", &COXBitmapMenu::OnDrop},
                 {"leave", &COXBitmapMenu::OnDragLeave}};
    // The order matters: being customisable cannot be undone on this menu, so the untouched state
    // has to be tried first.
    for (bool customizable : {false, true}) {
        if (customizable) {
            // This call also names the window to notify. The next call names none, yet the frame
            // is still told below when the mark goes.
            menu.SetCustomizeMode(TRUE, frame->m_hWnd);
            menu.SetCustomizeMode(FALSE);  // once customisable, always
        }
        for (const Case& c : cases) {
            SHBDropTargetEvent event{};
            // The effect starts as copy, so a callback that refuses the drop can be told from one
            // that leaves the event alone.
            event.nResult = DROPEFFECT_COPY;
            frame->actions.clear();
            // Leaving resets the position to -1, so the mark is put back for each callback.
            menu.SetDropPosition(1);
            const LRESULT answer = (menu.*c.callback)(0, reinterpret_cast<LPARAM>(&event));
            EXPECT_EQ(answer, customizable ? TRUE : 0) << c.name;
            const bool leave = c.callback == &COXBitmapMenu::OnDragLeave;
            EXPECT_EQ(event.nResult, customizable && !leave ? DROPEFFECT_NONE : DROPEFFECT_COPY) << c.name;
            // Leaving takes the insertion mark away and says so.
            EXPECT_EQ(menu.GetDropPosition(), customizable && leave ? -1 : 1) << c.name;
            EXPECT_EQ(frame->actions, customizable && leave ? std::vector<int>{OXBM_INSERTMARKREMOVED} : std::vector<int>{})
                << c.name;
        }
    }
}

} // namespace
} // namespace bitmapmenutest
