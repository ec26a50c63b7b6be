// The menu bar in a sample MDI frame, driven by injected keys and mouse
// input through thread hooks as its host drives it: buttons from the menu,
// mnemonics and the keys that must pass it by, menu mode, switching popups
// with the arrows and by gliding the mouse, closing a popup by its own
// button, where popups open, the maximised child's icon and caption buttons,
// and the coalescing of deferred open requests.
#include "tests/framework/menus/MenuBarFixture.h"

#include "controlpack/COXSHBDropTarget.h"
#include "platform/win/commctrl/toolbar.h"

namespace menubartest {
namespace {

// Most of these tests work in one pattern. Steps are queued in the frame's script, by Do, KeyStep
// or push_back, before the input that opens a popup, because an open popup runs its own message
// loop and the test can't act until it closes. SettleMenus then lets everything run out, and
// frame->opened lists the positions whose popups opened, in order. What the bar reported to its
// frame is read back through HeardOf and Count.
class MenuBarTest : public MenuBarFixture {};

TEST_F(MenuBarTest, ButtonsStandForTheTopLevelItems)
{
    ASSERT_EQ(bar.GetCount(), 4);
    const char16_t* texts[] = {u"&File", u"&Edit", u"&View", u"&Help"};
    for (int i = 0; i < 4; ++i) {
        TBBUTTON b{};
        // TB_GETBUTTON takes a position, while TB_ISBUTTONPRESSED and TB_ISBUTTONENABLED in the
        // later tests take a command id.
        ASSERT_TRUE(bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)));
        // Command ids run one ahead of positions: View, at position 2, has the id 3. Later tests
        // rely on this when they ask about button 1 for File or 2 for Edit.
        EXPECT_EQ(b.idCommand, i + 1);
        EXPECT_EQ(b.fsStyle, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE);
        EXPECT_EQ(b.dwData, static_cast<DWORD_PTR>(i));
        EXPECT_EQ(bar.GetButtonText(i), CString(texts[i]));
    }
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    CString title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, CString(u"Menu"));
    EXPECT_FALSE(bar.SendMessage(TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS);

    // A menu that changed is read again; no menu hides the bar; a handle
    // that is no menu leaves no buttons and answers 0.
    ::AppendMenu(menu, MF_STRING, ID_DIRECT, u"&Run");
    // AppendMenu changes only the menu handle, so the bar has to be told to read it again before
    // the count goes from 4 to 5.
    EXPECT_TRUE(bar.RebuildButtons());
    EXPECT_EQ(bar.GetCount(), 5);
    EXPECT_TRUE(bar.SetMenu(nullptr));
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    // A destroyed handle is not null, so it tells "no menu", which succeeds, from "not a menu",
    // which answers FALSE. Both leave the bar without buttons.
    HMENU gone = ::CreateMenu();
    ::DestroyMenu(gone);
    EXPECT_FALSE(bar.SetMenu(gone));
    EXPECT_EQ(bar.GetCount(), 0);
    // Setting the real menu again recovers from the refused handle. There are five buttons, since
    // the appended item is still in the menu.
    EXPECT_TRUE(bar.SetMenu(menu));
    EXPECT_EQ(bar.GetCount(), 5);
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(COXMenuBar::FindMenuBar(nullptr), &bar);
    EXPECT_EQ(COXMenuBar::FindMenuBar(&bar), &bar);
}

TEST_F(MenuBarTest, MnemonicsOpenTheirPopupsAndModifiedOrKeypadKeysPassBy)
{
    struct Case {
        UINT key;
        // Held down and pumped before HandleKey is called, so that the key state the thread sees
        // already includes it.
        UINT held;  // a key held down meanwhile, 0 for none
        BOOL consumed;
        int opened;  // -1: no popup
    } cases[] = {
        {'F', 0, TRUE, 0},
        {'E', 0, TRUE, 1},
        {'H', 0, TRUE, 3},
        {'X', 0, FALSE, -1},          // no top-level item has it
        {'F', VK_CONTROL, FALSE, -1}, // Ctrl+letter belongs to the accelerators
        {'H', VK_NUMPAD0, FALSE, -1},
        {VK_NUMPAD8, VK_NUMPAD8, FALSE, -1}, // keypad 8 has the code of 'h'
        {VK_DIVIDE, VK_DIVIDE, FALSE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " held " << c.held);
        // All cases share one frame. Without this the popup of an earlier case would still stand
        // in the list when the next one is checked.
        frame->opened.clear();
        frame->lastOpened = -2;
        if (c.held) ht::KeyDown(c.held);
        ht::PumpUntilIdle();
        // Queued ahead of the key, because a popup that opens stays open until something ends it.
        Do([] { ::EndMenu(); });
        EXPECT_EQ(bar.HandleKey(c.key), c.consumed);
        if (c.held) ht::KeyUp(c.held);
        SettleMenus();
        // Where no popup opened, the queued EndMenu may still be waiting. It must not be left for
        // the next case, which queues its own.
        frame->script.clear();
        if (c.opened < 0) EXPECT_TRUE(frame->opened.empty());
        else EXPECT_EQ(frame->opened, std::vector<int>{c.opened});
    }
}

TEST_F(MenuBarTest, AltAloneEntersMenuModeWhereArrowsMoveAndEscLeaves)
{
    ::SetFocus(frame->m_hWndMDIClient);
    ht::Press(VK_MENU);
    ht::PumpUntilIdle();
    ASSERT_TRUE(bar.IsInMenuMode());
    EXPECT_EQ(::GetFocus(), bar.m_hWnd);
    // Menu mode begins on the first item, but only as the hot item; no popup is open yet.
    EXPECT_EQ(bar.SendMessage(TB_GETHOTITEM), 0);
    EXPECT_EQ(Count(WM_ENTERMENULOOP), 1);
    EXPECT_EQ(Count(WM_INITMENU), 1);

    // Starting from item 0, the steps show that the arrows wrap round the four items: Left from 0
    // goes to 3, and Right from 3 goes back to 0.
    struct Step {
        UINT key;
        LRESULT hot;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_LEFT, 0}, {VK_LEFT, 3}, {VK_RIGHT, 0}};
    for (const Step& s : steps) {
        ht::Press(s.key);
        ht::PumpUntilIdle();
        EXPECT_EQ(bar.SendMessage(TB_GETHOTITEM), s.hot) << s.key;
        // Only the last WM_MENUSELECT matters, as earlier steps have left theirs in the list. For
        // an item with a popup the low word holds its position rather than a command id.
        const auto selects = HeardOf(WM_MENUSELECT);
        ASSERT_FALSE(selects.empty());
        EXPECT_EQ(LOWORD(selects.back().wParam), s.hot);
        EXPECT_EQ(HIWORD(selects.back().wParam), MF_POPUP | MF_HILITE);
    }
    ht::Press(VK_ESCAPE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(bar.IsInMenuMode());
    EXPECT_EQ(bar.SendMessage(TB_GETHOTITEM), -1);
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
    EXPECT_EQ(::GetFocus(), frame->m_hWndMDIClient) << "the focus goes back";
    // Still one after six arrow steps and Esc: moving the hot item never enters the loop a second
    // time.
    EXPECT_EQ(Count(WM_ENTERMENULOOP), 1);
}

TEST_F(MenuBarTest, EscClosesThePopupBackToMenuModeAndAgainLeaves)
{
    ::SetFocus(frame->m_hWndMDIClient);
    ht::Press(VK_MENU);
    ht::PumpUntilIdle();
    ASSERT_TRUE(bar.IsInMenuMode());
    // This Esc is meant for the popup, so it is queued before Down opens it. The Esc pressed later
    // in the test goes to the bar itself.
    KeyStep(VK_ESCAPE);
    ht::Press(VK_DOWN); // opens the hot item
    SettleMenus();
    EXPECT_EQ(frame->opened, std::vector<int>{0});
    EXPECT_TRUE(bar.IsInMenuMode()) << "Esc in the popup returns to menu mode";
    EXPECT_EQ(bar.SendMessage(TB_GETHOTITEM), 0);
    EXPECT_EQ(::GetFocus(), bar.m_hWnd);
    // Closing the popup is not leaving the menu: WM_EXITMENULOOP is due only with the second Esc.
    EXPECT_EQ(Count(WM_EXITMENULOOP), 0);
    EXPECT_EQ(Count(WM_ENTERMENULOOP), 1) << "the loop goes on";

    ht::Press(VK_ESCAPE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(bar.IsInMenuMode());
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
    EXPECT_EQ(::GetFocus(), frame->m_hWndMDIClient);
}

TEST_F(MenuBarTest, LeftAndRightSwitchTheOpenPopup)
{
    // Alt+F opens the first popup before any arrow is handled, so the count that proves a switch
    // starts from one.
    size_t expected = 1;
    for (UINT key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}) {
        // Each step waits for the popup it switched to.
        KeyStep(key);
        ++expected;
        // The count is captured by value, so each waiting step keeps its own: 2 after the first
        // arrow, 6 after the last. Without the wait, an arrow could arrive before the popup it is
        // meant for.
        frame->script.push_back([this, expected] { return frame->opened.size() >= expected; });
    }
    KeyStep(VK_ESCAPE);
    // This sets the whole script going, which is why it comes after all the steps are queued.
    ht::Press('F', false, false, true); // Alt+F
    SettleMenus();
    // Four Rights lead from 0 through 1, 2 and 3 and round to 0, and the one Left wraps back to 3.
    // All six popups belong to a single menu loop.
    EXPECT_EQ(frame->opened, (std::vector<int>{0, 1, 2, 3, 0, 3}));
    EXPECT_EQ(Count(WM_ENTERMENULOOP), 1);
    EXPECT_TRUE(frame->script.empty());
    // Esc went back to menu mode on the last item; Esc again leaves.
    EXPECT_TRUE(bar.IsInMenuMode());
    ht::Press(VK_ESCAPE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(bar.IsInMenuMode());
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
}

TEST_F(MenuBarTest, ArrowsPassThroughTheIconOfAMaximisedChild)
{
    CLoggingChild* child = OpenMaximizedChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(bar.GetMDIIcon(), nullptr);
    // The icon counts as one more position after the last button, so with four buttons it is
    // reported as 4.
    const int icon = bar.GetCount();
    int waited = 1;
    for (UINT key : {VK_LEFT, VK_LEFT, VK_RIGHT, VK_RIGHT}) {
        KeyStep(key);
        ++waited;
        frame->script.push_back([this, waited] { return static_cast<int>(frame->opened.size()) >= waited; });
    }
    Do([] { ::EndMenu(); });
    // Opening the child may have sent messages of its own; the counts below are to cover only the
    // menu session.
    ClearHeard();
    ClickButton(0);
    SettleMenus();
    // The icon lies between the last and the first item: Left from File reaches it and then Help,
    // and two Rights go back the same way.
    EXPECT_EQ(frame->opened, (std::vector<int>{0, icon, 3, icon, 0}));
    // The icon's popup is the child's system menu; the bar says so.
    bool sysmenu = false;
    for (const auto& h : HeardOf(WM_MENUSELECT))
        if (HIWORD(h.wParam) == MF_SYSMENU) sysmenu = true;
    EXPECT_TRUE(sysmenu);
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
}

TEST_F(MenuBarTest, SecondClickOnTheOpenButtonClosesItForGood)
{
    // This click is queued and happens while the popup of the next line is open. The order of the
    // two lines is the reverse of the order in which the clicks take effect.
    Do([this] { ClickButton(0); });
    ClickButton(0);
    SettleMenus();
    EXPECT_EQ(frame->opened, std::vector<int>{0}) << "the closing click does not reopen it";
    EXPECT_EQ(bar.GetDroppedItem(), -1);
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONPRESSED, 1));
    // The next click opens it again: nothing is left waiting to swallow it.
    Do([] { ::EndMenu(); });
    ClickButton(0);
    SettleMenus();
    EXPECT_EQ(frame->opened, (std::vector<int>{0, 0}));
}

TEST_F(MenuBarTest, MouseGlideOpensEachPopupOnce)
{
    for (int i = 1; i < 4; ++i) {
        Do([this, i] { ht::MouseMove(bar.m_hWnd, ButtonCentre(i)); });
        // Waits until the bar has switched before the mouse goes on. Otherwise the next move could
        // overtake the switch and a popup would be missing from the list.
        frame->script.push_back([this, i] { return bar.GetDroppedItem() == i; });
        // Moving on the same button changes nothing.
        Do([this, i] {
            // One pixel to the right is still the same button. Were the popup opened again, its
            // position would appear twice in frame->opened.
            POINT p = ButtonCentre(i);
            ht::MouseMove(bar.m_hWnd, POINT{p.x + 1, p.y});
        });
    }
    Do([] { ::EndMenu(); });
    ClickButton(0);
    SettleMenus();
    EXPECT_EQ(frame->opened, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Count(WM_ENTERMENULOOP), 1);
    EXPECT_EQ(Count(WM_EXITMENULOOP), 1);
    EXPECT_EQ(bar.GetDroppedItem(), -1);
}

TEST_F(MenuBarTest, DeferredOpenRequestsCoalesceToTheLast)
{
    Do([] { ::EndMenu(); });
    // Posted, not sent, so all three requests are in the queue before the first is handled. Only
    // then is there something to coalesce.
    for (WPARAM item : {0, 1, 2}) bar.PostMessage(UM_MENUBAR_DEFERRED_COMMAND, item);
    SettleMenus();
    EXPECT_EQ(frame->opened, std::vector<int>{2});
}

TEST_F(MenuBarTest, APopupOpensBelowItsButtonOrBesideItNearTheScreenBottom)
{
    const int screen = ::GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int frameTop;
        bool beside;
    } cases[] = {{20, false}, {screen - 150, true}, {screen - 260, false}};
    // The first frame position leaves ample room. The second puts the bar less than 150 pixels
    // above the screen's bottom, so the popup goes beside the button. The third starts 110 pixels
    // higher, and the room check below confirms that 200 are left under the button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTop);
        frame->SetWindowPos(nullptr, 20, c.frameTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        CRect button;
        bar.GetItemRect(1, &button);
        bar.ClientToScreen(&button);
        CRect popup;
        // The step writes to this iteration's popup by reference, so it must have run or been
        // cleared before the iteration ends; SettleMenus and the clear below see to that.
        frame->script.push_back([&] {
            ::GetWindowRect(frame->lastPopup, &popup);
            ::EndMenu();
            return true;
        });
        ClickButton(1);
        SettleMenus();
        EXPECT_TRUE(frame->script.empty()) << "the popup opened";
        frame->script.clear();
        const bool room = screen - button.bottom >= 200;
        ASSERT_EQ(!room, c.beside);
        // The first corner is where the popup opens and the second is the button's far corner, so
        // the rectangle is not normalised. For a button at (50, 10, 90, 30) it is (50, 31, 90, 30)
        // below and (91, 10, 90, 30) beside.
        const CRect& drop = COXMenuBar::m_rectDropDown;
        if (c.beside) {
            EXPECT_EQ(popup.TopLeft(), CPoint(button.right + 1, button.top));
            EXPECT_EQ(drop, CRect(button.right + 1, button.top, button.right, button.bottom));
        } else {
            EXPECT_EQ(popup.TopLeft(), CPoint(button.left, button.bottom + 1));
            EXPECT_EQ(drop, CRect(button.left, button.bottom + 1, button.right, button.bottom));
        }
        EXPECT_EQ(COXMenuBar::m_nDropDownFlag, -1);
    }
}

TEST_F(MenuBarTest, CaptionButtonsOfAMaximisedChildPostItsSystemCommands)
{
    CLoggingChild* child = OpenMaximizedChild();
    ASSERT_NE(child, nullptr);
    // Works out the button rectangles that the table below copies, so it has to come first.
    bar.CalcMDIButtonRects();
    struct Case {
        int code;
        CRect rect;
        WPARAM command;
    } cases[] = {
        {OXMB_HT_CLOSE, bar.GetCloseButtonRect(), SC_CLOSE},
        {OXMB_HT_RESTORE, bar.GetRestoreButtonRect(), SC_RESTORE},
        {OXMB_HT_MINIMIZE, bar.GetMinimizeButtonRect(), SC_MINIMIZE},
    };
    CRect window;
    bar.GetWindowRect(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(c.rect.IsRectEmpty());
        // The rectangles count from the bar window's top-left corner, not from its client area or
        // the screen, hence the comparison with the window's width.
        EXPECT_LE(c.rect.right, window.Width());
        EXPECT_EQ(bar.HitTestBar(c.rect.CenterPoint(), OXMB_HT_WINDOW), c.code);
        child->sysCommands.clear();
        ht::ClickWindowPoint(bar.m_hWnd, c.rect.CenterPoint());
        ht::PumpUntilIdle();
        EXPECT_EQ(child->sysCommands, std::vector<WPARAM>{c.command});
    }
    // Closer to the start: minimise, restore, close.
    EXPECT_LT(bar.GetMinimizeButtonRect().left, bar.GetRestoreButtonRect().left);
    EXPECT_LT(bar.GetRestoreButtonRect().left, bar.GetCloseButtonRect().left);

    // Pressed on close, released elsewhere: nothing.
    child->sysCommands.clear();
    const CPoint close = bar.GetCloseButtonRect().CenterPoint();
    child->sysCommands.clear();
    // Non-client messages carry screen coordinates, so the window's origin is added to the point.
    // The move and the release below are client messages, and their point is converted with
    // ScreenToClient.
    bar.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(window.left + close.x, window.top + close.y));
    CPoint away(window.left + 10, window.top + 200);
    bar.ScreenToClient(&away);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.x, away.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
    ht::PumpUntilIdle();
    EXPECT_TRUE(child->sysCommands.empty());

    // The icon opens the child's system menu.
    Do([] { ::EndMenu(); });
    ht::ClickWindowPoint(bar.m_hWnd, bar.GetIconRect().CenterPoint());
    SettleMenus();
    EXPECT_EQ(frame->opened, std::vector<int>{bar.GetCount()});
}

TEST_F(MenuBarTest, AChildWithoutBoxesShowsOnlyItsCloseButton)
{
    // The style has neither a minimise nor a maximise box, which is what takes away the other two
    // buttons.
    ASSERT_NE(OpenMaximizedChild(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), nullptr);
    const int length = bar.CalcMDIButtonRects();
    EXPECT_FALSE(bar.GetCloseButtonRect().IsRectEmpty());
    EXPECT_TRUE(bar.GetRestoreButtonRect().IsRectEmpty());
    EXPECT_TRUE(bar.GetMinimizeButtonRect().IsRectEmpty());
    // The length is that of a single button: its width from the system metric and 8 pixels more.
    // The missing buttons leave no gap.
    EXPECT_EQ(length, ::GetSystemMetrics(SM_CXSIZE) + 2 + 6);
}

TEST_F(MenuBarTest, GrayedItemsDisableTheirButtonsAndOpenNothing)
{
    ::EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED);
    // MFC sends this message when the program is idle. Sending it by hand updates the buttons at
    // once, without waiting for an idle moment.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, 2));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, 1));
    // Queued in case a popup opens after all, so that the test fails on the check below and does
    // not hang in an open menu. It is cleared afterwards because it should go unused.
    Do([] { ::EndMenu(); });
    bar.HandleKey('E');
    SettleMenus();
    EXPECT_TRUE(frame->opened.empty());
    frame->script.clear();
    ::EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, 2));
}

TEST_F(MenuBarTest, ACommandStandingOnTheBarIsSentWhenClicked)
{
    ::AppendMenu(menu, MF_STRING, ID_DIRECT, u"&Run");
    bar.RebuildButtons();
    // The new button needs its place in the layout before ClickButton can aim at it.
    frame->RecalcLayout();
    ht::PumpUntilIdle();
    ClearHeard();
    ClickButton(4);
    ht::PumpUntilIdle();
    const auto commands = HeardOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), ID_DIRECT);
    EXPECT_EQ(bar.GetDroppedItem(), -1);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONPRESSED, 5));
}

TEST_F(MenuBarTest, SnapshotsOfTheOpenFileMenuAndOfAMaximisedChild)
{
    std::string popupPath;
    // The pictures are taken from within the script, as the popup window is there only while the
    // menu is open.
    frame->script.push_back([&] {
        bar.UpdateWindow();
        EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONPRESSED, 1)) << "File shows pressed while open";
        Snapshot(frame->m_hWnd, "menubar_file_open_frame.png");
        popupPath = Snapshot(frame->lastPopup, "menubar_file_open_popup.png");
        ::EndMenu();
        return true;
    });
    ClickButton(0);
    SettleMenus();
    EXPECT_FALSE(popupPath.empty());

    ASSERT_NE(OpenMaximizedChild(), nullptr);
    // RDW_FRAME has the non-client area painted too, which is where the child's icon and caption
    // buttons are.
    bar.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    frame->UpdateWindow();
    ht::PumpUntilIdle();
    Snapshot(frame->m_hWnd, "menubar_maximized_child.png");
    // The close button is drawn where the bar says it is: not the face colour throughout.
    const CRect close = bar.GetCloseButtonRect();
    int dark = 0;
    for (int x = close.left; x < close.right; ++x)
        for (int y = close.top; y < close.bottom; ++y) {
            // Read in window coordinates, the same ones as the close button's rectangle.
            const COLORREF c = ht::WindowPixelAt(bar.m_hWnd, x, y);
            if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
        }
    EXPECT_GT(dark, 4) << "the close symbol";
}

TEST_F(MenuBarTest, CustomiseModeHandsPopupsOverRefusesDropsAndDeletesItems)
{
    bar.SetCustomizeMode(TRUE, frame->m_hWnd);
    // A popup is handed to the customiser with where it would open, not tracked.
    bar.DropDownItem(1);
    ht::PumpUntilIdle();
    EXPECT_TRUE(frame->opened.empty());
    ASSERT_EQ(frame->handedPopups.size(), 1u);
    CRect button;
    bar.GetItemRect(1, &button);
    bar.ClientToScreen(&button);
    EXPECT_EQ(frame->handedPopups[0].hMenu, ::GetSubMenu(menu, 1));
    EXPECT_EQ(frame->handedPopups[0].nFlags, TPM_RIGHTBUTTON);
    EXPECT_EQ(CPoint(frame->handedPopups[0].x, frame->handedPopups[0].y), CPoint(button.left, button.bottom + 1));
    EXPECT_EQ(bar.GetDroppedItem(), -1);

    // Nothing is dropped on the menu bar.
    SHBDropTargetEvent event{};
    // Set to a copy beforehand, so that finding DROPEFFECT_NONE proves the bar wrote the refusal
    // itself.
    event.nResult = DROPEFFECT_COPY;
    EXPECT_EQ(bar.SendMessage(UM_SHB_DRAGOVER, 0, reinterpret_cast<LPARAM>(&event)), 1);
    EXPECT_EQ(event.nResult, static_cast<LRESULT>(DROPEFFECT_NONE));
    event.nResult = DROPEFFECT_COPY;
    EXPECT_EQ(bar.SendMessage(UM_SHB_DROP, 0, reinterpret_cast<LPARAM>(&event)), 1);
    EXPECT_EQ(event.nResult, static_cast<LRESULT>(DROPEFFECT_NONE));

    // A press held on a button asks the parent to begin a drag of it.
    ht::MouseDown(bar.m_hWnd, ButtonCentre(2));
    // The drag begins only after the button has been held for a while, so the test waits, for at
    // most 3 seconds, before it lets go.
    EXPECT_TRUE(ht::PumpUntil([&] { return !frame->beginDrags.empty(); }, 3000));
    ht::MouseUp(bar.m_hWnd, ButtonCentre(2));
    ht::PumpUntilIdle();
    // The parent is told the command id, not the position: the button at position 2 has the id 3.
    EXPECT_EQ(frame->beginDrags, std::vector<int>{3});

    // "Delete" nobody answers removes the selected item from the bar and
    // the menu, numbers the later buttons down and marks the menu changed.
    bar.SetCustomizedButton(1);
    // An answer of 0 means that the receiver did not handle the command, which leaves the deletion
    // to the bar.
    frame->customizeAnswer = 0;
    bar.SendMessage(WM_COMMAND, ID_OXCUSTTB_DELETE);
    ASSERT_EQ(bar.GetCount(), 3);
    // With Edit gone, View moves from id 3 to 2 and Help from 4 to 3, so the rule that an id is
    // the position plus one still holds.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.GetItemID(i), static_cast<UINT>(i + 1));
    EXPECT_EQ(::GetMenuItemCount(menu), 3);
    EXPECT_EQ(bar.GetButtonText(1), CString(u"&View"));
    ClearHeard();
    bar.SaveState(u"Toolbars State", u"Toolbar_ID_59408");
    EXPECT_EQ(Count(UM_MENUBAR_STATE_SAVED), 1);
    // A receiver that takes "Delete" over keeps the item.
    frame->customizeAnswer = 1;
    bar.SetCustomizedButton(0);
    bar.SendMessage(WM_COMMAND, ID_OXCUSTTB_DELETE);
    EXPECT_EQ(bar.GetCount(), 3);
    bar.SetCustomizeMode(FALSE);
}

} // namespace
} // namespace menubartest
