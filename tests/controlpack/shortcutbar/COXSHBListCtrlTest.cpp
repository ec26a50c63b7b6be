// The group list of the shortcut bar: its own layout and scrolling, the hot,
// pressed and selected items as clicks set them, renaming (refused while an
// item is partly scrolled away), the 8-pixel drag threshold, OLE drops that
// move and copy within a list and to another, and scrolling while a drag
// rests near an edge.
#include "ShortcutBarSample.h"

#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/COleDataSource.h"

#include <functional>

#include "platform/win/commctrl/tooltips.h"

using namespace shb_sample;

namespace {

class SHBListTest : public ShortcutBarSampleTest {
protected:
    void SetUp() override
    {
        ShortcutBarSampleTest::SetUp();
        group = dialog.bar.AddGroup(u"Pages");
        dialog.bar.SetGroupListImageList(group, &pageImages);
        // The group is opened before the list is used, because the tests rely on visible items for
        // clicks and hit tests.
        dialog.bar.ExpandGroup(group);
        list = dialog.bar.GetGroupList(group);
        ASSERT_TRUE(list);
    }
    // Adds n items whose image indexes cycle through 0 to 3. There are 12 names, so n must not
    // exceed 12.
    void Fill(int n)
    {
        static const char16_t* names[] = {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta",
                                          u"Theta", u"Iota", u"Kappa", u"Lambda", u"Mu"};
        for (int i = 0; i < n; ++i) {
            // The item's data is the address of this int. Each int has its own heap block, so the
            // address stays good while the vector grows.
            pages.push_back(std::make_unique<int>(i));
            dialog.bar.InsertGroupListItem(group, i, names[i], i % 4, reinterpret_cast<LPARAM>(pages.back().get()));
        }
        dt::PumpUntilIdle();
    }
    HSHBGROUP group = 0;
    COXSHBListCtrl* list = nullptr;
};

// Walks the items from the top and checks each cell against the one before, then scrolls to the
// end with the button and with direct calls, checking when the two buttons show.
TEST_F(SHBListTest, CellsStackWithSixPixelGapsAndScrollButtonsShowWhereContentLies)
{
    // HitTest returns the item and writes the part that was hit here. The part matters even when
    // the item is -1, as with the buttons.
    int area = 0;
    EXPECT_EQ(list->GetTopIndex(), -1) << "an empty list has no top item";
    EXPECT_TRUE(list->GetTopButtonRect().IsRectEmpty());
    EXPECT_TRUE(list->GetBottomButtonRect().IsRectEmpty());
    Fill(8);
    CRect previous;
    for (int i = 0; i < 8; ++i) {
        CRect cell;
        ASSERT_TRUE(list->GetItemRect(i, &cell, -1));
        // The first cell starts 2 pixels down, which is where the view begins. Each later cell
        // starts 6 below the bottom of the one before.
        if (i == 0) EXPECT_EQ(cell.top, 2);
        else EXPECT_EQ(cell.top, previous.bottom + 6) << "item " << i;
        CRect icon, label;
        list->GetItemRect(i, &icon, LVIR_ICON);
        list->GetItemRect(i, &label, LVIR_LABEL);
        // 32 + 2 * 3 = 38 on both axes.
        EXPECT_EQ(icon.Size(), CSize(38, 38)) << "a 32-pixel image inflated by 3";
        EXPECT_EQ(label.top, icon.bottom);
        CRect client;
        list->GetClientRect(&client);
        // The view ends 2 pixels above the client's bottom. Labels that reach past that line exist
        // in the layout but can't be hit, so the two branches expect different answers.
        if (label.bottom < client.bottom - 2) {
            EXPECT_EQ(list->HitTest(icon.CenterPoint(), &area), i);
            EXPECT_EQ(area, static_cast<int>(LVHT_ONITEMICON));
            EXPECT_EQ(list->HitTest(label.CenterPoint(), &area), i);
            EXPECT_EQ(area, static_cast<int>(LVHT_ONITEMLABEL));
            EXPECT_EQ(list->HitTest(CPoint(2, icon.CenterPoint().y), &area), i);
            EXPECT_EQ(area, SHB_HT_ITEM_CELL) << "in the cell, beside the image";
        } else {
            EXPECT_EQ(list->HitTest(label.CenterPoint(), &area), -1) << "below the visible view";
            EXPECT_TRUE(area & LVHT_BELOW);
        }
        previous = cell;
    }
    CRect view;
    list->GetViewRect(&view, FALSE);
    // The 6-pixel gap lies between cells only, so the content ends where the last cell does.
    EXPECT_EQ(view.bottom, previous.bottom) << "no gap after the last item";
    // More content than room: only the bottom button, until the list scrolls.
    EXPECT_TRUE(list->GetTopButtonRect().IsRectEmpty());
    ASSERT_FALSE(list->GetBottomButtonRect().IsRectEmpty());
    EXPECT_EQ(list->GetBottomButtonRect().Size(), CSize(16, 16));
    EXPECT_EQ(list->HitTest(list->GetBottomButtonRect().CenterPoint(), &area), -1);
    EXPECT_EQ(area, SHB_HT_BOTTOM_BUTTON);
    // A click on the bottom button takes one step: the next item's top meets the view's top.
    dt::MouseDown(list->m_hWnd, list->GetBottomButtonRect().CenterPoint());
    dt::PumpUntilIdle();
    CRect second;
    list->GetItemRect(1, &second, -1);
    // 2 is where item 0 stood before the click, so one step scrolls by exactly one cell and its
    // gap.
    EXPECT_EQ(second.top, 2);
    EXPECT_FALSE(list->GetTopButtonRect().IsRectEmpty()) << "the top button shows once scrolled";
    // The press takes its step at once and starts a timer that repeats it while the button is
    // held.
    EXPECT_EQ(list->GetScrollTimerPeriod(), 200u);
    dt::MouseUp(list->m_hWnd, list->GetBottomButtonRect().CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetScrollTimer(), 0u) << "releasing the button stops scrolling";
    // Scrolling ends with the last item in view and the bottom button gone.
    for (int i = 0; i < 20; ++i) list->Scroll(0, 100);
    // Twenty calls ask for 2000 pixels in all, far more than eight items need. The checks below
    // show that the list stops at its end instead of running past it.
    CRect last, client;
    list->GetItemRect(7, &last, -1);
    list->GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom - 2);
    EXPECT_TRUE(list->GetBottomButtonRect().IsRectEmpty());
    // FALSE reports that the origin did not move.
    EXPECT_FALSE(list->Scroll(0, 10)) << "nothing more below";
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_list_scrolled.png")));
    // Deleting everything returns to the origin.
    list->DeleteAllItems();
    // An origin left over from the longer content would place new items outside the view.
    EXPECT_EQ(list->GetOrigin(), CPoint(0, 0));
    EXPECT_EQ(list->GetTopIndex(), -1);
}

// Follows one item through the three states: the mouse resting on it makes it hot, a button press
// makes it pressed, and a release on the same item selects it.
TEST_F(SHBListTest, ClicksSetThePressedHotAndSelectedItems)
{
    Fill(3);
    const HWND w = list->m_hWnd;
    dt::MouseMove(w, ItemCentre(list, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetHotItem(), 0);
    // Press on one item, release on another: no selection, the press stays.
    dt::MouseDown(w, ItemCentre(list, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetPressedItem(), 0);
    EXPECT_EQ(list->GetHotItem(), 0);
    dt::MouseMove(w, ItemCentre(list, 1) + CPoint(0, 0));
    dt::MouseUp(w, ItemCentre(list, 1));
    dt::PumpUntilIdle();
    // The press was on item 0 and the release on item 1, so neither is selected.
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_EQ(list->GetPressedItem(), 0);
    // A whole click selects and frames the item (selection style of the dialog).
    dt::Click(w, ItemCentre(list, 1));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(list->GetPressedItem(), 1);
    ASSERT_NE(dialog.Last(SHB_NOTIFY_SELECT_ITEM), nullptr);
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_SELECT_ITEM)->item, 1);
    // A double click acts as a second press.
    dt::DoubleClick(w, ItemCentre(list, 2));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetSelectedItem(), 2);
    // The hot item has a raised frame: light top-left, dark bottom-right.
    dt::MouseMove(w, ItemCentre(list, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetHotItem(), 0);
    CRect icon;
    list->GetItemRect(0, &icon, LVIR_ICON);
    const COLORREF bk = list->GetBkColor();
    // Samples the frame one pixel inside each side, 5 down to stay clear of the corners. The right
    // edge of a rectangle is exclusive, so right - 1 is the last column and right - 2 lies one
    // inside it.
    EXPECT_EQ(dt::PixelAt(w, icon.left + 1, icon.top + 5), SHBShiftColor(bk, 64));
    EXPECT_EQ(dt::PixelAt(w, icon.right - 2, icon.top + 5), SHBShiftColor(bk, -128));
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_list_hot_selected.png")));
    // The owner refusing a selection keeps the old one.
    dialog.refuse.insert(SHB_NOTIFY_SELECT_ITEM);
    dt::Click(w, ItemCentre(list, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(list->GetSelectedItem(), 2);
    // Inserting before the selection keeps it on the same item.
    dialog.refuse.clear();
    dialog.bar.InsertGroupListItem(group, 0, u"First", 0, 0);
    // The selected item was number 2, and an item inserted at 0 pushes it to 3. Deleting number 3
    // then removes the selected item itself, which leaves no selection.
    EXPECT_EQ(list->GetSelectedItem(), 3);
    dialog.bar.DeleteGroupListItem(group, 3);
    EXPECT_EQ(list->GetSelectedItem(), -1);
}

TEST_F(SHBListTest, RenamingIsRefusedForAPartlyHiddenItemAndKeptWithEnter)
{
    Fill(8);
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_EDIT_ITEMS);
    // Scroll so that item 0's label is cut by the top of the view.
    CRect label;
    list->GetItemRect(0, &label, LVIR_LABEL);
    // Moves the view's top, at 2, to the middle of the label. With a label from 42 to 56 the
    // distance is 42 - 2 + 7 = 47, which puts the label at -5 to 9, across the line at 2.
    ASSERT_TRUE(list->Scroll(0, label.top - 2 + label.Height() / 2) || list->GetOrigin().y > 0);
    list->GetItemRect(0, &label, LVIR_LABEL);
    ASSERT_LT(label.top, 2);
    ASSERT_GT(label.bottom, 2);
    // The begin notification is sent before visibility is checked, so an owner can be asked about
    // a rename that never opens.
    EXPECT_EQ(list->EditItem(0), nullptr);
    ASSERT_NE(dialog.Last(SHB_NOTIFY_BEGIN_RENAME_ITEM), nullptr) << "the owner was asked first";
    // A wholly visible item opens for editing, text kept with Enter.
    EXPECT_TRUE(list->EnsureVisible(1, FALSE));
    COXSHBEdit* edit = list->EditItem(1);
    ASSERT_NE(edit, nullptr);
    Pump();
    EXPECT_EQ(::GetFocus(), edit->m_hWnd);
    dt::Type(u"Renamed");
    dt::Press(VK_RETURN);
    Pump();
    // The typed text replaced the old one entirely, so the edit opens with all of its text
    // selected.
    EXPECT_EQ(list->GetItemText(1, 0), CString(u"Renamed"));
    EXPECT_EQ(list->GetEditedItem(), -1);
    // Escape discards; an owner refusal keeps the old text.
    ASSERT_NE(list->EditItem(1), nullptr);
    Pump();
    dt::Type(u"Gone");
    dt::Press(VK_ESCAPE);
    Pump();
    EXPECT_EQ(list->GetItemText(1, 0), CString(u"Renamed"));
    // This refusal comes at the end of the rename: the edit opens and takes the typing, but the
    // text is not stored.
    dialog.refuse.insert(SHB_NOTIFY_END_RENAME_ITEM);
    ASSERT_NE(list->EditItem(1), nullptr);
    Pump();
    dt::Type(u"Refused");
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(list->GetItemText(1, 0), CString(u"Renamed"));
    // Without the style, or when the owner says no, nothing opens.
    dialog.refuse.insert(SHB_NOTIFY_BEGIN_RENAME_ITEM);
    EXPECT_EQ(list->EditItem(1), nullptr);
    dialog.bar.SetBarStyle(0x5D3);
    dialog.refuse.clear();
    // The owner's refusals have been cleared, so the missing style is the only thing left to stop
    // the edit.
    EXPECT_EQ(list->EditItem(1), nullptr);
}

TEST_F(SHBListTest, TheMenuCommandsSwitchTheViewAndRemoveOrRenameTheItemLastHot)
{
    Fill(4);
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_EDIT_ITEMS | SHB_STYLE_EDIT_GROUPS);
    // Small icons: the label stands right of the image, one line high.
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_SMALL_ICONS);
    dt::PumpUntilIdle();
    // The view is reported as 2 for small icons and 1 for large ones.
    EXPECT_EQ(dialog.bar.GetGroupView(group), 2);
    CRect icon, label;
    list->GetItemRect(0, &icon, LVIR_ICON);
    list->GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_TRUE(icon.IsRectEmpty()) << "the group's list has no small image list";
    EXPECT_EQ(label.left, 2) << "without an image the label starts 2 in";
    dialog.bar.SetGroupListImageList(group, &pageImages);
    // The small image list is set on the list itself. Until then the icon rectangle is empty and
    // the label takes its place at the left.
    list->SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(pageImages.GetSafeHandle()));
    list->CalculateLayout();
    list->GetItemRect(0, &icon, LVIR_ICON);
    list->GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_EQ(label.left, icon.right) << "the label follows the image";
    // The label starts above the icon's bottom, so the two stand side by side and not one below
    // the other.
    EXPECT_LT(label.top, icon.bottom);
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, SnapshotPath("shortcutbar_small_icons.png")));
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_LARGE_ICONS);
    EXPECT_EQ(dialog.bar.GetGroupView(group), 1);
    // "Remove Item" acts on the item the mouse was last over.
    dt::MouseMove(list->m_hWnd, ItemCentre(list, 2));
    dt::PumpUntilIdle();
    ASSERT_EQ(list->GetHotItem(), 2);
    dt::MouseMove(dialog.m_hWnd, CPoint(250, 400));
    dt::PumpUntilIdle();
    // Sends the mouse check directly, so the hot item is given up here without waiting for the
    // list to notice that the mouse has gone.
    list->SendMessage(SHB_MSG_CHECK_MOUSE);
    EXPECT_EQ(list->GetHotItem(), -1);
    // The menu is used with the mouse away from the list, so its commands need the item that was
    // hot last, not the current hot item of -1.
    EXPECT_EQ(list->GetLastHotItem(), 2);
    const CString removed = list->GetItemText(2, 0);
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_REMOVE_ITEM);
    EXPECT_EQ(list->GetItemCount(), 3);
    // The item behind moves up: number 2 was "Gamma" and is now "Delta".
    EXPECT_NE(list->GetItemText(2, 0), removed);
    // "Rename Item" opens the item for editing.
    dt::MouseMove(list->m_hWnd, ItemCentre(list, 1));
    dt::PumpUntilIdle();
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_RENAME_ITEM);
    EXPECT_EQ(list->GetEditedItem(), 1);
    Pump();
    dt::Press(VK_ESCAPE);
    Pump();
    EXPECT_EQ(list->GetEditedItem(), -1);
    // "Remove Group" and "Rename Group" act on the group the menu was for.
    CMenu menu;
    CPoint screen = HeaderCentre(group);
    dialog.bar.ClientToScreen(&screen);
    // Building the menu for a point on the header also tells the bar which group the later
    // commands are for. Without this call the two group commands would have no header to go by.
    dialog.bar.BuildContextMenu(screen, menu);
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_RENAME_GROUP);
    EXPECT_EQ(dialog.bar.GetEditedGroup(), group);
    Pump();
    dt::Press(VK_ESCAPE);
    Pump();
    dialog.bar.SendMessage(WM_COMMAND, SHB_IDM_REMOVE_GROUP);
    EXPECT_EQ(dialog.bar.GetGroupCount(), 0);
}

TEST_F(SHBListTest, ItemTipsComeFromTheOwnerOnlyWithTheTipStyle)
{
    Fill(3);
    dialog.tipText = u"About";
    const CPoint on = ItemCentre(list, 1);
    TTTOOLINFOW tool{};
    // Without the tip style the hit test gives -1 even on an item.
    dialog.bar.SetBarStyle(0x5D3 & ~SHB_STYLE_INFO_TIPS);
    EXPECT_EQ(list->OnToolHitTest(on, &tool), -1);
    dialog.bar.SetBarStyle(0x5D3);
    // Ids are the item number plus one, so item 1 becomes tool 2 and item 0 still gets an id other
    // than 0.
    ASSERT_EQ(list->OnToolHitTest(on, &tool), 2) << "item + 1";
    EXPECT_EQ(tool.hwnd, list->m_hWnd);
    EXPECT_EQ(tool.uId, 2u);
    // The text is not fetched during the hit test. The tooltip asks for it later with
    // TTN_NEEDTEXTW, which is played by hand below.
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACK);
    CRect box;
    list->GetItemRect(1, &box, LVIR_BOUNDS);
    EXPECT_EQ(CRect(tool.rect), box);
    // This point lies in the item's cell but outside its bounds, and the tool covers only the
    // bounds.
    EXPECT_EQ(list->OnToolHitTest(CPoint(2, on.y), &tool), -1) << "beside the image and label";
    // The text request goes to the owner for item id - 1 and its answer is the result.
    NMTTDISPINFOW info{};
    info.hdr.code = TTN_NEEDTEXTW;
    info.hdr.idFrom = 2;
    // The owner's return value comes back through the list unchanged, so the sender sees 7.
    EXPECT_EQ(list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 7);
    EXPECT_EQ(std::u16string(info.lpszText), u"About 2");
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_GET_ITEM_TIP_TEXT)->item, 1);
    // And a header's tip is asked for with the group as the tool.
    const CPoint header = HeaderCentre(group);
    ASSERT_EQ(dialog.bar.OnToolHitTest(header, &tool), static_cast<INT_PTR>(group));
    info = NMTTDISPINFOW{};
    info.hdr.code = TTN_NEEDTEXTW;
    // The bar gets the notification under its own handle, with the group itself as the id and no
    // offset of one.
    info.hdr.hwndFrom = dialog.bar.m_hWnd;
    info.hdr.idFrom = group;
    EXPECT_EQ(dialog.bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 7);
    EXPECT_EQ(dialog.Last(SHB_NOTIFY_GET_TIP_TEXT)->group, group);
}

TEST_F(SHBListTest, AClickElsewhereEndsARenameKeepingTheTextBeforeTheClickArrives)
{
    Fill(3);
    dialog.bar.SetBarStyle(0x5D3 | SHB_STYLE_EDIT_ITEMS);
    ASSERT_NE(list->EditItem(0), nullptr);
    Pump();
    dt::Type(u"Kept");
    Pump();
    dt::Click(list->m_hWnd, ItemCentre(list, 2));
    Pump();
    EXPECT_EQ(list->GetItemText(0, 0), CString(u"Kept"));
    EXPECT_EQ(list->GetEditedItem(), -1);
    // Ending the rename doesn't swallow the click: the edit stores its text first, and the press
    // then reaches item 2.
    EXPECT_EQ(list->GetPressedItem(), 2) << "the click went on to the list";
}

TEST_F(SHBListTest, ADragStartsPastEightPixelsFromThePress)
{
    Fill(3);
    dialog.bar.SetBarStyle(0x5D0); // items may be dragged and dropped here
    // The drag is still announced with the begin-drag-item notification, but no OLE loop starts.
    // The test can therefore send plain mouse input without a timer.
    dialog.refuse.insert(SHB_NOTIFY_BEGIN_DRAG_DROP); // the owner stops the OLE drag itself
    const HWND w = list->m_hWnd;
    const CPoint at = ItemCentre(list, 1);
    struct Case {
        CPoint offset;
        // The distance is the sum of both axes and must exceed 8. (5,3), (8,0) and (-4,-4) all add
        // up to 8 and start nothing; (5,4), (0,9) and (-9,0) add up to 9 and do. A straight-line
        // distance would not fit, as (5,4) is shorter than (8,0).
        int drags;
    } cases[] = {{{5, 3}, 0}, {{8, 0}, 0}, {{-4, -4}, 0}, {{5, 4}, 1}, {{0, 9}, 1}, {{-9, 0}, 1}};
    for (const Case& c : cases) {
        dialog.seen.clear();
        dt::MouseMove(w, at);
        dt::MouseDown(w, at);
        dt::PumpUntilIdle();
        dt::MouseMove(w, at + c.offset);
        dt::PumpUntilIdle();
        dt::MouseUp(w, at + c.offset);
        dt::PumpUntilIdle();
        EXPECT_EQ(dialog.Count(SHB_NOTIFY_BEGIN_DRAG_ITEM), c.drags) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(dialog.Count(SHB_NOTIFY_BEGIN_DRAG_DROP), c.drags);
        EXPECT_EQ(list->GetDragItem(), -1);
        if (c.drags) EXPECT_EQ(dialog.Last(SHB_NOTIFY_BEGIN_DRAG_ITEM)->item, 1);
    }
    // The no-item-drag style of the dialog never drags.
    dialog.bar.SetBarStyle(0x5D3);
    dialog.seen.clear();
    dt::MouseDown(w, at);
    // 20 pixels is well past the threshold, so the style alone keeps the drag from starting.
    dt::MouseMove(w, at + CPoint(20, 0));
    dt::MouseUp(w, at + CPoint(20, 0));
    dt::PumpUntilIdle();
    EXPECT_EQ(dialog.Count(SHB_NOTIFY_BEGIN_DRAG_ITEM), 0);
}

// Steps played from a thread timer while the OLE drag loop runs.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
// Runs the next step, if one is left, each time the timer fires in the drag's message loop. The
// index is raised before the step is called, so a step that pumps messages is not played twice.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

// Two lists outside any bar, side by side, to drag between.
class SHBListDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        app = std::make_unique<CWinApp>(u"SHBListDropTest");
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"Lists", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 420, 330, nullptr,
                                  nullptr));
        FillImages(images, 32, {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)});
        for (COXSHBListCtrl* l : {&left, &right}) {
            // The lists cover x 5 to 195 and 210 to 400 in the host, leaving 15 pixels between
            // them.
            const int x = l == &left ? 5 : 210;
            // LVS_SHAREIMAGELISTS keeps the control from destroying the image list it is given.
            // The list belongs to the fixture and is destroyed there.
            HWND h = ::CreateWindowEx(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_SHAREIMAGELISTS, x, 5, 190, 280,
                                      host.m_hWnd, nullptr, nullptr, nullptr);
            ASSERT_TRUE(h);
            ASSERT_TRUE(l->SubclassWindow(h));
            l->SetBkColor(RGB(128, 128, 128));
        }
        // Only the left list gets images. The right one starts without an image list, and the test
        // of drops between lists depends on that.
        left.SetImageList(&images, LVSIL_NORMAL);
        for (int i = 1; i <= 3; ++i) data.push_back(std::make_unique<int>(i));
        const char16_t* names[] = {u"One", u"Two", u"Three"};
        for (int i = 0; i < 3; ++i) {
            LVITEM item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPTSTR>(names[i]);
            item.iImage = i;
            // The pointer points into the fixture's data, which outlives both lists' windows.
            item.lParam = reinterpret_cast<LPARAM>(data[i].get());
            left.InsertItem(&item);
        }
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        left.DestroyWindow();
        right.DestroyWindow();
        host.DestroyWindow();
        // A test that stops halfway may leave Control down, and that would turn moves into copies
        // in the tests after it.
        if (::GetKeyState(VK_CONTROL) < 0) dt::KeyUp(VK_CONTROL);
        dt::PumpUntilIdle();
    }
    // Presses on the item, moves past the threshold (the drag starts) and plays the steps.
    void Drag(COXSHBListCtrl& from, int item, std::vector<std::function<void()>> steps)
    {
        CRect icon;
        from.GetItemRect(item, &icon, LVIR_ICON);
        const CPoint at = icon.CenterPoint();
        g_steps = &steps;
        g_next = 0;
        dt::MouseMove(from.m_hWnd, at);
        dt::MouseDown(from.m_hWnd, at);
        dt::PumpUntilIdle();
        // Started after the press but before the move that begins the drag. From then on the OLE
        // loop may be running inside the dispatch, and the timer is what feeds it.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        // 12 pixels down passes the threshold of 8.
        dt::MouseMove(from.m_hWnd, at + CPoint(0, 12));
        // The source list drops its drag item when the drag has ended, so -1 together with the
        // last step played means everything is over.
        EXPECT_TRUE(dt::PumpUntil([&] { return g_next == g_steps->size() && from.GetDragItem() == -1; }, 3000));
        ::KillTimer(nullptr, timer);
        g_steps = nullptr;
        if (::GetKeyState(VK_LBUTTON) < 0) dt::MouseUp(from.m_hWnd, at);
        dt::PumpUntilIdle();
    }
    std::vector<std::u16string> Texts(COXSHBListCtrl& l) const
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < l.GetItemCount(); ++i) out.push_back(static_cast<LPCTSTR>(l.GetItemText(i, 0)));
        return out;
    }
    // A point in the gap above the item.
    CPoint GapAbove(COXSHBListCtrl& l, int item) const
    {
        CRect cell;
        l.GetItemRect(item, &cell, -1);
        // The gap is 6 pixels high, so 3 above the cell is its middle. This works from item 1 on;
        // item 0 starts at 2, and the result would be -1, outside the client area.
        return CPoint(cell.CenterPoint().x, cell.top - 3);
    }

    std::unique_ptr<CWinApp> app;
    CWnd host;
    COXSHBListCtrl left, right;
    CImageList images;
    std::vector<std::unique_ptr<int>> data;
};

TEST_F(SHBListDropTest, ADropAboveItsOwnPlaceMovesTheItemWithItsData)
{
    Drag(left, 2, {[&] { dt::MouseMove(left.m_hWnd, GapAbove(left, 1)); },
                   [&] { dt::MouseMove(left.m_hWnd, GapAbove(left, 1) + CPoint(1, 0)); },
                   [&] { dt::MouseUp(left.m_hWnd, GapAbove(left, 1) + CPoint(1, 0)); }});
    // "Three" was dropped between items 0 and 1, so it takes index 1 and "Two" moves down to 2.
    EXPECT_EQ(Texts(left), (std::vector<std::u16string>{u"One", u"Three", u"Two"}));
    EXPECT_EQ(left.GetItemData(1), reinterpret_cast<DWORD_PTR>(data[2].get())) << "the whole pointer travels";
    EXPECT_EQ(left.GetInsertIndex(), -1);
    EXPECT_FALSE(left.IsDragOver());
}

TEST_F(SHBListDropTest, ADropOnAnotherListMovesOrWithControlCopiesWithoutTheData)
{
    struct Case {
        bool control;
        std::vector<std::u16string> left;
        std::vector<std::u16string> right;
    } cases[] = {
        {false, {u"One", u"Three"}, {u"Two"}},
        {true, {u"One", u"Three"}, {u"Three", u"Two"}},
    };
    for (const Case& c : cases) {
        if (c.control) dt::KeyDown(VK_CONTROL);
        const int item = c.control ? 1 : 1;
        // The move drops into an empty list, where the height makes no difference to the order.
        // The copy drops at y = 1, above the first cell's top at 2, so the item is inserted at the
        // front.
        const CPoint drop = c.control ? CPoint(60, 1) : CPoint(60, 100);
        Drag(left, item, {[&] { dt::MouseMove(right.m_hWnd, drop + CPoint(0, 1)); },
                          [&] { dt::MouseMove(right.m_hWnd, drop); },
                          [&] { dt::MouseUp(right.m_hWnd, drop); }});
        if (c.control) dt::KeyUp(VK_CONTROL);
        EXPECT_EQ(Texts(left), c.left) << (c.control ? "copy" : "move");
        EXPECT_EQ(Texts(right), c.right) << (c.control ? "copy" : "move");
    }
    // Within one list the pointer travels with the item, but a drop on another list arrives with
    // 0.
    EXPECT_EQ(right.GetItemData(0), 0u) << "item data stays in its own list";
    // The target had no image list: it made its own and holds the dropped image.
    CImageList* own = CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(right.SendMessage(LVM_GETIMAGELIST, LVSIL_NORMAL)));
    ASSERT_TRUE(own);
    // One image was added by each of the two drops.
    EXPECT_EQ(own->GetImageCount(), 2);
    dt::PumpUntilIdle();
    // The pixel below is read from the window, so the lists are painted completely first.
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    dt::PumpUntilIdle();
    CRect icon;
    right.GetItemRect(0, &icon, LVIR_ICON);
    // "Three" was inserted with image 2, the third colour given to FillImages.
    EXPECT_EQ(dt::PixelAt(right.m_hWnd, icon.CenterPoint().x, icon.CenterPoint().y), RGB(40, 40, 200))
        << "Three's blue square came across";
    EXPECT_TRUE(dt::SaveWindowPng(host.m_hWnd,
                                  ShortcutBarSampleTest::SnapshotPath("shortcutbar_lists_after_drops.png")));
}

TEST_F(SHBListDropTest, ADragRestingNearAnEdgeScrollsAtAQuarterOfTheDelay)
{
    // Nine items are more than a list 280 high can show, so there is something to scroll to.
    for (int i = 0; i < 6; ++i) left.InsertItem(3 + i, u"More", 0);
    dt::PumpUntilIdle();
    CRect client;
    left.GetClientRect(&client);
    ASSERT_FALSE(left.GetBottomButtonRect().IsRectEmpty());
    // The record is filled by hand and sent directly, with no real drag. Its data object stays
    // null, so the list finds nothing it could accept.
    SHBDropTargetEvent event{};
    event.pWnd = &left;
    event.point = CPoint(50, client.bottom - 5);
    // The return value of 1 says the list handled the event; the refusal itself is in nResult.
    // Scrolling starts all the same, so the two decisions are separate.
    ASSERT_EQ(left.SendMessage(UM_SHB_DRAGENTER, 0, reinterpret_cast<LPARAM>(&event)), 1);
    EXPECT_EQ(event.nResult, static_cast<LRESULT>(DROPEFFECT_NONE)) << "no item format offered";
    EXPECT_TRUE(left.IsScrollingDown());
    EXPECT_TRUE(left.IsAutoScrolling());
    // 100 is a quarter of 400.
    EXPECT_EQ(left.GetScrollTimerPeriod(), 100u) << "a quarter of the first-scroll delay";
    EXPECT_EQ(left.GetOrigin().y, 0) << "no step at once during a drag";
    // The tick is sent by hand, so the test doesn't have to wait for the timer. The origin moves
    // on this tick and not before.
    left.SendMessage(WM_TIMER, SHB_TIMER_SCROLL);
    EXPECT_GT(left.GetOrigin().y, 0);
    // Inside the zone the scrolling stops; leaving ends the drag-over.
    event.point = CPoint(50, client.Height() / 2);
    // The same record is sent again with a point halfway down, far from both edges, and that stops
    // the timer.
    left.SendMessage(UM_SHB_DRAGOVER, 0, reinterpret_cast<LPARAM>(&event));
    EXPECT_EQ(left.GetScrollTimer(), 0u);
    left.SendMessage(UM_SHB_DRAGLEAVE, 0, reinterpret_cast<LPARAM>(&event));
    EXPECT_FALSE(left.IsDragOver());
}

} // namespace
