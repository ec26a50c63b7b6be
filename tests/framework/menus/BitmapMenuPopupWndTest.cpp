// The popup window that shows a bitmap menu for customising: its layout by
// alignment with the frame added, the empty menu's size, painting through
// the menu, selection by the mouse without taking the activation, the held
// press that starts a drag, the right button's context menu, the drop and
// context-menu messages passed to the menu only in customisation mode, and
// hiding that unlinks menu and window.
#include "framework/menus/COXBitmapMenuPopupWnd.h"

#include "tests/framework/menus/BitmapMenuFixture.h"

#include "controlpack/COXSHBDropTarget.h"
#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXImageInfo.h"
#include "framework/menus/COXItemInfo.h"
#include "framework/menus/MenuMessageIds.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ht = vesk::display::test;

namespace {

COLORREF ItemColour(int i)
{
    static const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 150, 0)};
    return colours[i % 4];
}

// A bitmap menu whose items have the sizes a test gives (item i has id
// 100 + i) and that records what the popup window asks of it.
class CProbeMenu : public COXBitmapMenu {
public:
    std::vector<CSize> sizes;
    COXImageInfo noImage{nullptr, 0};
    std::vector<std::unique_ptr<COXItemInfo>> infos;
    std::vector<std::string> calls;
    std::vector<DRAWITEMSTRUCT> drawn;
    LRESULT dragAnswer = 1;
    // Written into the record by an answered drag event.
    LRESULT recordAnswer = 0;
    CPoint contextPoint{-1, -1};
    COXSHBDropTarget dropTarget;

    // Appends one owner-drawn item per size.
    void Fill(std::vector<CSize> itemSizes)
    {
        sizes = std::move(itemSizes);
        for (size_t i = 0; i < sizes.size(); ++i) {
            infos.push_back(std::make_unique<COXItemInfo>(&noImage, u"Item"));
            AppendMenu(MF_OWNERDRAW, 100 + static_cast<UINT>(i), reinterpret_cast<LPCTSTR>(infos.back().get()));
        }
    }
    static int Index(UINT id) { return static_cast<int>(id) - 100; }
    void SetDragging(BOOL dragging) { m_bDragging = dragging; }

    void MeasureItem(MEASUREITEMSTRUCT* mis) override
    {
        const size_t i = static_cast<size_t>(Index(mis->itemID));
        if (i >= sizes.size()) return;
        mis->itemWidth = static_cast<UINT>(sizes[i].cx);
        mis->itemHeight = static_cast<UINT>(sizes[i].cy);
    }
    void DrawItem(DRAWITEMSTRUCT* dis) override
    {
        drawn.push_back(*dis);
        HBRUSH b = ::CreateSolidBrush(ItemColour(Index(dis->itemID)));
        ::FillRect(dis->hDC, &dis->rcItem, b);
        ::DeleteObject(b);
    }
    int ShowCustomizeMenu(int nIndex, int x, int y) override
    {
        calls.push_back("context " + std::to_string(nIndex));
        contextPoint = CPoint(x, y);
        return 1;
    }
    COXSHBDropTarget* GetDropTarget() override { return &dropTarget; }
    void OnBeginDragItem(int nIndex) override
    {
        calls.push_back("drag " + std::to_string(nIndex));
        COXBitmapMenu::OnBeginDragItem(nIndex);
    }
    LRESULT OnDragEnter(WPARAM, LPARAM lParam) override { return Call("enter", lParam); }
    LRESULT OnDragOver(WPARAM, LPARAM lParam) override { return Call("over", lParam); }
    LRESULT OnDragLeave(WPARAM, LPARAM lParam) override { return Call("leave", lParam); }
    LRESULT OnDrop(WPARAM, LPARAM lParam) override { return Call("drop", lParam, TRUE); }
    void OnCustomizeDelete() override { calls.push_back("delete"); }
    void OnCustomizeAppearance() override { calls.push_back("appearance"); }
    void OnCustomizeSeparatorBefore() override { calls.push_back("separator before"); }
    void OnCustomizeSeparatorAfter() override { calls.push_back("separator after"); }
    void OnCustomizeRecentlyUsed() override { calls.push_back("recently used"); }

private:
    LRESULT Call(const char* what, LPARAM lParam, LRESULT dropAnswer = 0)
    {
        if (calls.empty() || calls.back() != what) calls.push_back(what);
        if (auto* record = reinterpret_cast<SHBDropTargetEvent*>(lParam); record && dragAnswer)
            record->nResult = dropAnswer ? dropAnswer : recordAnswer;
        return dragAnswer;
    }
};

// A window that drags a text when pressed.
class CDragSourceWnd : public CWnd {
public:
    DROPEFFECT result = 0xFFFF;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A second press soon after the first is a double click.
        if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return CWnd::WindowProc(message, wParam, lParam);
        COleDataSource data;
        const std::u16string text = u"File|Open";
        const size_t bytes = (text.size() + 1) * sizeof(char16_t);
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(::GlobalLock(h), text.c_str(), bytes);
        ::GlobalUnlock(h);
        data.CacheGlobalData(CF_UNICODETEXT, h);
        result = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        return 0;
    }
};

std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class BitmapMenuPopupWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"BitmapMenuPopupWndTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Customize", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
        ASSERT_TRUE(menu.CreatePopupMenu());
    }
    void TearDown() override
    {
        popup.reset();
        if (frame) frame->DestroyWindow();
        // Closing the main window posts WM_QUIT; it must not reach the next test.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        menu.DestroyMenu();
        delete app;
    }
    // Shows the menu at (x, y) with the frame as the dialog that opened it.
    void Show(UINT alignment = TPM_LEFTALIGN, int x = 100, int y = 80)
    {
        if (!popup) popup = std::make_unique<COXBitmapMenuPopupWnd>();
        ASSERT_TRUE(popup->ShowMenu(&menu, alignment, x, y, frame));
        ht::PumpUntilIdle();
    }
    CRect Client() const
    {
        CRect r;
        popup->GetClientRect(&r);
        return r;
    }
    CRect Window() const
    {
        CRect r;
        popup->GetWindowRect(&r);
        return r;
    }
    // The frame's width on the popup's left side.
    int Border() const
    {
        CPoint origin(0, 0);
        popup->ClientToScreen(&origin);
        return origin.x - Window().left;
    }
    // The centre of item i in the popup's client coordinates.
    POINT ItemCentre(int i) const
    {
        const CRect r = popup->GetItemRect(i);
        return POINT{r.CenterPoint().x, r.CenterPoint().y};
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    CProbeMenu menu;
    std::unique_ptr<COXBitmapMenuPopupWnd> popup;
};

TEST_F(BitmapMenuPopupWndTest, LaysTheItemsOutBelowEachOtherAtTheAlignedPoint)
{
    menu.Fill({CSize(100, 20), CSize(80, 8), CSize(120, 17)});
    struct Case {
        const char* what;
        UINT alignment;
        int left;
    };
    const Case cases[] = {
        {"left", TPM_LEFTALIGN, 300},
        {"centre", TPM_CENTERALIGN, 300 - 60},
        {"right", TPM_RIGHTALIGN, 300 - 120},
        {"other values", TPM_VCENTERALIGN, 0},
    };
    for (const Case& c : cases) {
        Show(c.alignment, 300, 200);
        EXPECT_EQ(Window().TopLeft(), CPoint(c.left, 200)) << c.what;
        const int b = Border();
        EXPECT_GT(b, 0) << c.what;
        // The client area holds the widest item plus the frame's width on
        // the right; every item fills it.
        EXPECT_EQ(Client(), CRect(0, 0, 120 + 2 * b, 45)) << c.what;
        EXPECT_EQ(popup->GetWindowRectangle(), Window()) << c.what;
        ASSERT_EQ(popup->GetItemRectCount(), 3) << c.what;
        EXPECT_EQ(popup->GetItemRect(0), CRect(0, 0, 120 + 2 * b, 20)) << c.what;
        EXPECT_EQ(popup->GetItemRect(1), CRect(0, 20, 120 + 2 * b, 28)) << c.what;
        EXPECT_EQ(popup->GetItemRect(2), CRect(0, 28, 120 + 2 * b, 45)) << c.what;
    }
    EXPECT_EQ(popup->GetItemRect(3), CRect());
    EXPECT_EQ(popup->GetItemRect(-1), CRect());
}

TEST_F(BitmapMenuPopupWndTest, AnEmptyPopupIs50By18AndNeverTakesTheActivation)
{
    Show(TPM_LEFTALIGN, 120, 90);
    ASSERT_TRUE(popup->IsWindowVisible());
    const int b = Border();
    EXPECT_EQ(Client(), CRect(0, 0, COXBitmapMenuPopupWnd::EMPTY_WIDTH + 2 * b, COXBitmapMenuPopupWnd::EMPTY_HEIGHT));
    EXPECT_EQ(popup->GetItemRectCount(), 0);
    EXPECT_TRUE(popup->GetExStyle() & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(popup->GetStyle() & (WS_POPUP | WS_CHILD), static_cast<DWORD>(WS_POPUP));
    // Shown on top of the dialog that opened it, which stays active.
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(::GetWindow(popup->m_hWnd, GW_OWNER), frame->m_hWnd);

    ht::Click(popup->m_hWnd, POINT{10, 9});
    ht::PumpUntilIdle();
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(popup->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    // The click reached the window and hit no item.
    EXPECT_EQ(menu.GetCustomizeSelection(), -1);
}

TEST_F(BitmapMenuPopupWndTest, ShowingLinksMenuAndWindowAndHidingUnlinksThem)
{
    menu.Fill({CSize(90, 20), CSize(90, 20)});
    Show();
    EXPECT_EQ(popup->GetBitmapMenu(), &menu);
    EXPECT_EQ(menu.GetPopupWnd(), popup.get());
    EXPECT_TRUE(menu.IsInCustomizeMode());
    EXPECT_TRUE(menu.IsCustomizable());
    if (COXSHBDropTarget* target = menu.GetDropTarget()) EXPECT_EQ(target->m_hWnd, popup->m_hWnd);

    ht::Click(popup->m_hWnd, ItemCentre(1));
    ht::PumpUntilIdle();
    ASSERT_EQ(menu.GetCustomizeSelection(), 1);

    // While the menu drags an item the link stays; the window hides anyway.
    menu.SetDragging(TRUE);
    popup->HideMenu();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(popup->GetBitmapMenu(), &menu);
    EXPECT_EQ(menu.GetCustomizeSelection(), 1);
    menu.SetDragging(FALSE);

    // The window is reused for the next menu.
    const HWND window = popup->m_hWnd;
    Show();
    EXPECT_EQ(popup->m_hWnd, window);
    popup->HideMenu();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(popup->GetBitmapMenu(), nullptr);
    EXPECT_EQ(menu.GetPopupWnd(), nullptr);
    EXPECT_EQ(menu.GetCustomizeSelection(), -1);
    // The menu stays in customisation mode until its owner switches it off.
    EXPECT_TRUE(menu.IsInCustomizeMode());

    // A menu that changed while its window is hidden is hidden properly.
    Show();
    popup->ShowWindow(SW_HIDE);
    popup->UpdateMenuMetrics();
    EXPECT_EQ(menu.GetPopupWnd(), nullptr);
}

TEST_F(BitmapMenuPopupWndTest, PaintsEveryItemThroughTheMenu)
{
    menu.Fill({CSize(100, 20), CSize(60, 8), CSize(80, 16)});
    Show();
    menu.drawn.clear();
    popup->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    ASSERT_EQ(menu.drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const DRAWITEMSTRUCT& d = menu.drawn[static_cast<size_t>(i)];
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
        EXPECT_EQ(d.CtlID, 0u);
        EXPECT_EQ(d.itemID, 100u + static_cast<UINT>(i));
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, 0u);
        EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(menu.GetSafeHmenu()));
        EXPECT_EQ(CRect(d.rcItem), popup->GetItemRect(i));
        EXPECT_EQ(d.itemData, reinterpret_cast<ULONG_PTR>(menu.infos[static_cast<size_t>(i)].get()));
        // Each item's colour fills its whole row, the widened part included.
        const CRect r = popup->GetItemRect(i);
        EXPECT_EQ(ht::PixelAt(popup->m_hWnd, r.right - 1, r.CenterPoint().y), ItemColour(i)) << i;
    }
}

TEST_F(BitmapMenuPopupWndTest, ClicksSelectAndAHeldPressStartsADrag)
{
    menu.Fill({CSize(100, 20), CSize(100, 20), CSize(100, 20)});
    Show();

    // A right click selects the item and opens its context menu at the
    // point on the screen.
    ht::MouseDown(popup->m_hWnd, ItemCentre(2), ht::Button::Right);
    ht::PumpUntilIdle();
    EXPECT_EQ(menu.GetCustomizeSelection(), 2);
    ht::MouseUp(popup->m_hWnd, ItemCentre(2), ht::Button::Right);
    ht::PumpUntilIdle();
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"context 2"}));
    EXPECT_EQ(menu.contextPoint, CPoint(ht::ToScreen(popup->m_hWnd, ItemCentre(2))));
    menu.calls.clear();

    // A middle click selects too.
    ht::Click(popup->m_hWnd, ItemCentre(0), ht::Button::Middle);
    ht::PumpUntilIdle();
    EXPECT_EQ(menu.GetCustomizeSelection(), 0);

    // A press released and moved away stops the press timer: no drag.
    ht::MouseDown(popup->m_hWnd, ItemCentre(1));
    ht::PumpUntilIdle();
    EXPECT_EQ(menu.GetCustomizeSelection(), 1);
    ht::MouseUp(popup->m_hWnd, ItemCentre(1));
    ht::MouseMove(popup->m_hWnd, POINT{ItemCentre(1).x + 3, ItemCentre(1).y});
    ht::PumpUntilIdle();
    EXPECT_FALSE(::KillTimer(popup->m_hWnd, COXBitmapMenuPopupWnd::IDT_PRESS));
    EXPECT_TRUE(menu.calls.empty());

    // A press held on an item asks the menu to start dragging it.
    ht::MouseDown(popup->m_hWnd, ItemCentre(2));
    EXPECT_TRUE(ht::PumpUntil([&] { return !menu.calls.empty(); }, 3000));
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"drag 2"}));
    ht::MouseUp(popup->m_hWnd, ItemCentre(2));
    ht::PumpUntilIdle();
    EXPECT_FALSE(::KillTimer(popup->m_hWnd, COXBitmapMenuPopupWnd::IDT_PRESS));

    // A press below the last item clears the selection.
    ASSERT_EQ(menu.GetCustomizeSelection(), 2);
    popup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 500));
    EXPECT_EQ(menu.GetCustomizeSelection(), -1);
    popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(::KillTimer(popup->m_hWnd, COXBitmapMenuPopupWnd::IDT_PRESS));

    // Outside customisation mode the mouse changes nothing.
    menu.calls.clear();
    menu.SetCustomizeMode(FALSE);
    ht::Click(popup->m_hWnd, ItemCentre(0));
    ht::Click(popup->m_hWnd, ItemCentre(0), ht::Button::Right);
    ht::PumpUntilIdle();
    EXPECT_EQ(menu.GetCustomizeSelection(), -1);
    EXPECT_FALSE(::KillTimer(popup->m_hWnd, COXBitmapMenuPopupWnd::IDT_PRESS));
    EXPECT_TRUE(menu.calls.empty());
}

TEST_F(BitmapMenuPopupWndTest, PassesDropAndContextMenuMessagesToTheMenuWhileCustomising)
{
    menu.Fill({CSize(100, 20)});
    Show();
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* call; // null: not passed on
    };
    const Case cases[] = {
        {UM_SHB_DRAGENTER, 0, "over"},
        {UM_SHB_DRAGOVER, 0, "over"},
        {UM_SHB_DRAGLEAVE, 0, "leave"},
        {UM_SHB_DROP, 0, "drop"},
        {UM_SHB_DRAGSCROLL, 0, nullptr},
        {WM_COMMAND, OXBM_CMDDELETE, "delete"},
        {WM_COMMAND, OXBM_CMDAPPEARANCE, "appearance"},
        {WM_COMMAND, OXBM_CMDSEPARATORBEFORE, "separator before"},
        {WM_COMMAND, OXBM_CMDSEPARATORAFTER, "separator after"},
        {WM_COMMAND, OXBM_CMDRECENTLYUSED, "recently used"},
        {WM_COMMAND, OXBM_CMDRECENTLYUSED + 1, nullptr},
    };
    SHBDropTargetEvent record{};
    for (bool customising : {true, false}) {
        menu.SetCustomizeMode(customising);
        for (const Case& c : cases) {
            menu.calls.clear();
            menu.dragAnswer = 7;
            const LRESULT answer = popup->SendMessage(c.message, c.wParam, reinterpret_cast<LPARAM>(&record));
            const bool passed = customising && c.call;
            EXPECT_EQ(menu.calls, passed ? std::vector<std::string>{c.call} : std::vector<std::string>{})
                << c.message << " " << c.wParam << (customising ? " customising" : "");
            if (c.message != WM_COMMAND) EXPECT_EQ(answer, passed ? 7 : 0) << c.message;
        }
    }
}

TEST_F(BitmapMenuPopupWndTest, ARealDragReachesTheMenuThroughItsDropTarget)
{
    menu.Fill({CSize(100, 20), CSize(100, 20)});
    Show();
    ASSERT_EQ(menu.dropTarget.m_hWnd, popup->m_hWnd);
    CDragSourceWnd source;
    ASSERT_TRUE(source.CreateEx(0, nullptr, u"Source", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 10, 150, 100, nullptr, nullptr));
    ht::PumpUntilIdle();

    // Plays a drag from the source onto item 1 and back: the drag result.
    auto drag = [&] {
        std::vector<std::function<void()>> steps = {
            [&] { ht::MouseMove(popup->m_hWnd, ItemCentre(1)); },
            [&] { ht::MouseMove(popup->m_hWnd, POINT{ItemCentre(1).x + 4, ItemCentre(1).y}); },
            [&] { ht::MouseUp(popup->m_hWnd, POINT{ItemCentre(1).x + 4, ItemCentre(1).y}); },
        };
        g_steps = &steps;
        g_next = 0;
        source.result = 0xFFFF;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        ht::MouseDown(source.m_hWnd, POINT{30, 30});
        EXPECT_TRUE(ht::PumpUntil([&] { return g_next == steps.size() && source.result != 0xFFFF; }, 3000));
        ::KillTimer(nullptr, timer);
        g_steps = nullptr;
        if (::GetKeyState(VK_LBUTTON) < 0) ht::MouseUp(source.m_hWnd, POINT{30, 30});
        ht::PumpUntilIdle();
        return source.result;
    };

    // While customising, the menu decides: here it takes a copy.
    menu.recordAnswer = DROPEFFECT_COPY;
    EXPECT_EQ(drag(), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    ASSERT_FALSE(menu.calls.empty());
    EXPECT_EQ(menu.calls.front(), "over");
    EXPECT_EQ(menu.calls.back(), "drop");

    // Otherwise the window refuses the drag without asking the menu.
    menu.calls.clear();
    menu.SetCustomizeMode(FALSE);
    EXPECT_EQ(drag(), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_TRUE(menu.calls.empty());

    // A second window showing the menu takes its drop target along.
    COXBitmapMenuPopupWnd other;
    ASSERT_TRUE(other.ShowMenu(&menu, TPM_LEFTALIGN, 300, 80, frame));
    EXPECT_EQ(menu.dropTarget.m_hWnd, other.m_hWnd);
    other.HideMenu();
    source.DestroyWindow();
}

TEST_F(BitmapMenuPopupWndTest, ASettingChangeLaysAnOpenPopupOutAgain)
{
    menu.Fill({CSize(100, 20), CSize(100, 20)});
    Show(TPM_LEFTALIGN, 150, 120);
    const CPoint corner = Window().TopLeft();
    menu.sizes = {CSize(140, 24), CSize(100, 30)};
    popup->SendMessage(WM_SETTINGCHANGE, 0x002A /* SPI_SETNONCLIENTMETRICS */, 0);
    ht::PumpUntilIdle();
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(Window().TopLeft(), corner);
    EXPECT_EQ(Client(), CRect(0, 0, 140 + 2 * Border(), 54));
    EXPECT_EQ(popup->GetItemRect(1), CRect(0, 24, 140 + 2 * Border(), 54));
}

// A menu the organizer wrapped and converted, shown through the popup
// window: the menu's own measuring, hit testing and drawing.
class BitmapMenuPopupWndConvertedTest : public bitmapmenutest::BitmapMenuFixture {};

TEST_F(BitmapMenuPopupWndConvertedTest, TheMenusOwnHitTestFindsTheItemsWhereTheWindowLaysThemOut)
{
    Attach();
    organizer->OnInitMenuPopup(CMenu::FromHandle(file), 0, FALSE);
    COXBitmapMenu* menu = organizer->FindWrappedMenu(file);
    ASSERT_NE(menu, nullptr);
    COXBitmapMenuPopupWnd popup;
    ASSERT_TRUE(popup.ShowMenu(menu, TPM_LEFTALIGN, 120, 100, frame));
    ht::PumpUntilIdle();

    const int count = static_cast<int>(menu->GetMenuItemCount());
    ASSERT_EQ(popup.GetItemRectCount(), count);
    CRect client;
    popup.GetClientRect(&client);
    EXPECT_EQ(popup.GetItemRect(count - 1).bottom, client.bottom);
    for (int i = 0; i < count; ++i) {
        const CRect r = popup.GetItemRect(i);
        EXPECT_EQ(r.Width(), client.Width()) << i;
        ht::Click(popup.m_hWnd, POINT{r.CenterPoint().x, r.CenterPoint().y});
        ht::PumpUntilIdle();
        EXPECT_EQ(menu->GetCustomizeSelection(), i) << "item " << i;
    }
    // The frame that opened the popup heard of every selection and kept
    // the activation.
    EXPECT_EQ(std::count(frame->actions.begin(), frame->actions.end(), OXBM_SELECTIONCHANGED), count);
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);

    // Open selected, for a look.
    const CRect open = popup.GetItemRect(1);
    ht::Click(popup.m_hWnd, POINT{open.CenterPoint().x, open.CenterPoint().y});
    ht::PumpUntilIdle();
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    EXPECT_TRUE(ht::SaveWindowPng(popup.m_hWnd, (snapshots / "bitmap_menu_popup_window.png").string()));
    popup.HideMenu();
    menu->SetCustomizeMode(FALSE);
}

} // namespace
