// CMenu over the layer's menus, and the menu form of CCmdUI: a frame's
// WM_INITMENUPOPUP runs the update handlers over the popup's items.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CMenu.h"

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

constexpr UINT IDR_EDITMENU = 7300;
// The message map serves ID_E_LEFT to ID_E_RIGHT as a range, so a new id must not be given a value
// between the two: OnUpdateAlign would answer for it as well.
constexpr UINT ID_E_CUT = 0x8301, ID_E_COPY = 0x8302, ID_E_PASTE = 0x8303, ID_E_WRAP = 0x8304, ID_E_LEFT = 0x8305,
               ID_E_RIGHT = 0x8306, ID_E_UNDO = 0x8307, ID_E_NOBODY = 0x8308, ID_E_SUB1 = 0x8309, ID_E_SUB2 = 0x830A,
               ID_E_GONE = 0x830B;

// Runs during static initialization, so the template is registered before a test body can call
// LoadMenu. The bool only gives the initializer something to set.
const bool g_menus = [] {
    // The separator counts as a position: Undo is 0, the separator 1, Cut 2, and so on down to the
    // More popup at 9, which a test looks up by that number. Adding or moving an item shifts it.
    RegisterMenuTemplate(IDR_EDITMENU, {
        {MF_POPUP, 0, u"&Edit", {
            {MF_STRING, ID_E_UNDO, u"&Undo"},
            {MF_SEPARATOR},
            {MF_STRING, ID_E_CUT, u"Cu&t"},
            {MF_STRING, ID_E_COPY, u"&Copy"},
            {MF_STRING, ID_E_PASTE, u"&Paste"},
            {MF_STRING, ID_E_NOBODY, u"&Nobody"},
            {MF_STRING, ID_E_WRAP, u"&Wrap"},
            {MF_STRING, ID_E_LEFT, u"&Left"},
            {MF_STRING, ID_E_RIGHT, u"&Right"},
            {MF_POPUP, 0, u"&More", {
                {MF_STRING, ID_E_SUB1, u"One"},
                {MF_STRING, ID_E_SUB2, u"Two"}}}}},
    });
    return true;
}();

// The three public fields are the program state that the update handlers read. A test changes them
// and opens the menu again to see the items follow. The command handlers only record their id in
// ran, so a test can tell which commands were really routed.
class CEditFrame : public CFrameWnd {
public:
    bool canPaste = false;
    bool wrap = true;
    int undoDepth = 3;
    std::vector<UINT> ran;

protected:
    afx_msg void OnCut() { ran.push_back(ID_E_CUT); }
    afx_msg void OnCopy() { ran.push_back(ID_E_COPY); }
    afx_msg void OnPaste() { ran.push_back(ID_E_PASTE); }
    afx_msg void OnUndo() { ran.push_back(ID_E_UNDO); }
    afx_msg void OnUpdatePaste(CCmdUI* ui) { ui->Enable(canPaste); }
    // Sets the check mark and says nothing about enabling. As ID_E_WRAP has no ON_COMMAND entry,
    // the frame greys the item on its own.
    afx_msg void OnUpdateWrap(CCmdUI* ui) { ui->SetCheck(wrap ? 1 : 0); }
    // Called once for each id of the range, with m_nID telling which: Left gets SetRadio(FALSE),
    // Right gets SetRadio(TRUE).
    afx_msg void OnUpdateAlign(CCmdUI* ui) { ui->SetRadio(ui->m_nID == ID_E_RIGHT); }
    // Rewrites the item's text at each update: a depth of 3 gives "&Undo (3)" and an enabled item,
    // 0 gives "&Undo (0)" and a greyed one.
    afx_msg void OnUpdateUndo(CCmdUI* ui)
    {
        CString t;
        t.Format(u"&Undo (%d)", undoDepth);
        ui->SetText(t);
        ui->Enable(undoDepth > 0);
    }
    // ID_E_SUB1 is the first item of the More popup. Disabling it lets a test check that the
    // popup's own entry does not take over that state.
    afx_msg void OnUpdateSub(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditFrame, CFrameWnd)
    ON_COMMAND(ID_E_CUT, OnCut)
    ON_COMMAND(ID_E_COPY, OnCopy)
    ON_COMMAND(ID_E_PASTE, OnPaste)
    ON_COMMAND(ID_E_UNDO, OnUndo)
    ON_UPDATE_COMMAND_UI(ID_E_PASTE, OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(ID_E_WRAP, OnUpdateWrap)
    ON_UPDATE_COMMAND_UI_RANGE(ID_E_LEFT, ID_E_RIGHT, OnUpdateAlign)
    ON_UPDATE_COMMAND_UI(ID_E_UNDO, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_E_SUB1, OnUpdateSub)
END_MESSAGE_MAP()

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        // Held by a plain pointer, because the frame deletes itself when its window is destroyed.
        // A smart pointer would delete it a second time.
        frame = new CEditFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310)));
        dt::PumpUntilIdle();
        // The menu is loaded into bar and never set on the frame; the tests pass its popup to the
        // frame by handle.
        ASSERT_TRUE(bar.LoadMenu(IDR_EDITMENU));
        // A temporary object over a popup that belongs to bar's menu, so the fixture neither
        // deletes it nor destroys its menu.
        edit = bar.GetSubMenu(0);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        frame->DestroyWindow();  // deletes itself
        dt::PumpUntilIdle();
    }
    // Sends what the menu loop sends before it shows a popup. The low word of the lParam is the
    // popup's position, the high word tells whether it is the system menu.
    void InitPopup() { frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit->m_hMenu), MAKELPARAM(0, FALSE)); }
    // MF_ENABLED and MF_UNCHECKED are zero, so callers test whether the MF_GRAYED or MF_CHECKED
    // bit is present or absent.
    UINT State(UINT id) const { return edit->GetMenuState(id, MF_BYCOMMAND); }

    // Declared before bar and so destroyed after it: the menu goes while the application object
    // still exists.
    std::unique_ptr<CTestApp> app;
    CEditFrame* frame = nullptr;
    CMenu bar;
    CMenu* edit = nullptr;
};

TEST_F(MenuTest, PopupItemsTakeTheirStateFromUpdateHandlers)
{
    InitPopup();
    struct Case {
        UINT id;
        bool grayed;
        bool checked;
    };
    // An item whose update handler says nothing about enabling is enabled only if a command
    // handler exists for it. That is why Cut is enabled while Wrap, Left and Right are greyed in
    // spite of their update handlers.
    const Case cases[] = {
        {ID_E_UNDO, false, false},  // handler enables
        {ID_E_CUT, false, false},   // a command handler and no update handler
        {ID_E_PASTE, true, false},  // handler disables
        {ID_E_NOBODY, true, false}, // no handler at all
        {ID_E_WRAP, true, true},    // checked, but no command handler: greyed
        {ID_E_LEFT, true, false},
        {ID_E_RIGHT, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ((State(c.id) & MF_GRAYED) != 0, c.grayed);
        EXPECT_EQ((State(c.id) & MF_CHECKED) != 0, c.checked);
    }
    CString text;
    edit->GetMenuString(ID_E_UNDO, text, MF_BYCOMMAND);
    EXPECT_EQ(Narrow(text), "&Undo (3)");
    // SetRadio makes a radio item; a sub-menu is not greyed by its first item's handler.
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ASSERT_TRUE(edit->GetMenuItemInfo(ID_E_RIGHT, &mii));
    EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
    // Position 9 is the More popup, which has no command id to look it up by. For a popup the item
    // count sits above the low byte, so testing the MF_GRAYED bit is still valid.
    EXPECT_FALSE(edit->GetMenuState(9, MF_BYPOSITION) & MF_GRAYED);

    // States follow the program's on the next opening.
    frame->canPaste = true;
    frame->wrap = false;
    frame->undoDepth = 0;
    // Changing the fields does not touch the menu; the items change only when the update handlers
    // run again.
    InitPopup();
    EXPECT_FALSE(State(ID_E_PASTE) & MF_GRAYED);
    EXPECT_FALSE(State(ID_E_WRAP) & MF_CHECKED);
    EXPECT_TRUE(State(ID_E_UNDO) & MF_GRAYED);
    edit->GetMenuString(ID_E_UNDO, text, MF_BYCOMMAND);
    EXPECT_EQ(Narrow(text), "&Undo (0)");

    // Without automatic disabling, items nobody serves stay enabled.
    frame->m_bAutoMenuEnable = FALSE;
    // The earlier passes greyed this item, and with automatic disabling off nothing would enable
    // it again. It is enabled by hand to show that the next pass leaves it so.
    edit->EnableMenuItem(ID_E_NOBODY, MF_ENABLED);
    InitPopup();
    EXPECT_FALSE(State(ID_E_NOBODY) & MF_GRAYED);
    // The system menu is left alone.
    frame->m_bAutoMenuEnable = TRUE;
    // Automatic disabling is on again, so an ordinary pass would grey Nobody as the first one did.
    // It staying enabled shows that the TRUE in the high word made the frame skip the menu.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit->m_hMenu), MAKELPARAM(0, TRUE));
    EXPECT_FALSE(State(ID_E_NOBODY) & MF_GRAYED);
}

TEST_F(MenuTest, TrackedPopupShowsUpdatedItemsAndRunsTheChosenCommand)
{
    frame->canPaste = false;
    // Down from the top: Undo, Cut, Copy, chosen with Enter. The loop's
    // WM_INITMENUPOPUP greyed Paste.
    dt::Press(VK_DOWN);
    // The separator under Undo is no stop for the selection, so the second press lands on Cut.
    dt::Press(VK_DOWN);
    dt::Press(VK_DOWN);
    dt::Press(VK_RETURN);
    CPoint pt(40, 40);
    frame->ClientToScreen(&pt);
    // Returns only once the menu has closed, so the keys have to be waiting in the queue
    // beforehand.
    EXPECT_TRUE(edit->TrackPopupMenu(TPM_LEFTALIGN, pt.x, pt.y, frame));
    // The chosen command is posted to the frame, not sent; it reaches OnCopy only when messages
    // are pumped.
    dt::PumpUntilIdle();
    EXPECT_EQ(frame->ran, std::vector<UINT>{ID_E_COPY});
    EXPECT_TRUE(State(ID_E_PASTE) & MF_GRAYED);

    // A command that got disabled after the menu was shown does not run.
    frame->ran.clear();
    // OnPaste exists and would record the id. The frame asks OnUpdatePaste first, and with
    // canPaste false the command is dropped.
    frame->SendMessage(WM_COMMAND, ID_E_PASTE, 0);
    EXPECT_TRUE(frame->ran.empty());
}

TEST(MenuObjectTest, ItemsHandlesAndOwnership)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    EXPECT_EQ(CMenu::FromHandlePermanent(popup.m_hMenu), &popup);
    // For a handle that already has a permanent object, FromHandle returns that object and makes
    // no temporary one.
    EXPECT_EQ(CMenu::FromHandle(popup.m_hMenu), &popup);
    EXPECT_FALSE(popup.CreatePopupMenu());  // one menu per object
    ASSERT_TRUE(popup.AppendMenu(MF_STRING, 1, u"One"));
    ASSERT_TRUE(popup.AppendMenu(MF_STRING, 3, u"Three"));
    // Goes in before the item now at position 1, which gives One, Two, Three.
    ASSERT_TRUE(popup.InsertMenu(1, MF_BYPOSITION | MF_STRING, 2, u"Two"));
    ASSERT_TRUE(popup.AppendMenu(MF_SEPARATOR));
    EXPECT_EQ(popup.GetMenuItemCount(), 4u);
    EXPECT_EQ(popup.GetMenuItemID(1), 2u);
    // A separator has no command id and reports 0.
    EXPECT_EQ(popup.GetMenuItemID(3), 0u);
    ASSERT_TRUE(popup.ModifyMenu(3, MF_BYCOMMAND | MF_STRING, 30, u"Thirty"));
    CString s;
    EXPECT_EQ(popup.GetMenuString(30, s, MF_BYCOMMAND), 6);
    EXPECT_EQ(Narrow(s), "Thirty");
    // A failed lookup also empties the string, which still held "Thirty" from the call before.
    EXPECT_EQ(popup.GetMenuString(99, s, MF_BYCOMMAND), 0);
    EXPECT_TRUE(s.IsEmpty());

    // CheckMenuItem and EnableMenuItem return the state before the call, so each second call also
    // proves that the first one took effect.
    EXPECT_EQ(popup.CheckMenuItem(2, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(popup.CheckMenuItem(2, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(popup.EnableMenuItem(1, MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_EQ(popup.EnableMenuItem(1, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(popup.EnableMenuItem(99, MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(popup.CheckMenuItem(99, MF_CHECKED), 0xFFFFFFFFu);

    // A sub-menu: reached as a temporary object, destroyed with its item.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenu(sub, MF_STRING, 40, u"Forty");
    // With MF_POPUP the id argument carries the sub-menu's handle, and the sub-menu then belongs
    // to this menu.
    ASSERT_TRUE(popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub"));
    CMenu* tmp = popup.GetSubMenu(4);
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(tmp->m_hMenu, sub);
    EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr);
    EXPECT_EQ(popup.GetSubMenu(0), nullptr);
    // DeleteMenu destroys the sub-menu along with its item, where RemoveMenu would only take it
    // out. From here on tmp wraps a dead handle and must not be used.
    EXPECT_TRUE(popup.DeleteMenu(4, MF_BYPOSITION));
    EXPECT_FALSE(::IsMenu(sub));
    EXPECT_TRUE(popup.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_EQ(popup.GetMenuItemCount(), 3u);
    EXPECT_FALSE(popup.RemoveMenu(77, MF_BYCOMMAND));

    // Detach keeps the menu; the object's end destroys an attached one.
    HMENU kept = nullptr;
    HMENU gone = nullptr;
    {
        CMenu a, b;
        ASSERT_TRUE(a.CreateMenu());
        ASSERT_TRUE(b.CreateMenu());
        // After Detach no object answers for the menu; it outlives the block and waits for c to
        // take it.
        kept = a.Detach();
        gone = b.m_hMenu;
        EXPECT_FALSE(b.Attach(kept));  // already holds one
    }
    EXPECT_TRUE(::IsMenu(kept));
    EXPECT_FALSE(::IsMenu(gone));
    CMenu c;
    // The menu has an owner again, and c destroys it at the end of the test.
    EXPECT_TRUE(c.Attach(kept));
    CMenu d;
    EXPECT_FALSE(d.Attach(kept));  // one object per menu
    EXPECT_FALSE(d.LoadMenu(7399u));
    EXPECT_EQ(d.m_hMenu, nullptr);
    CMenu::DeleteTempMap();
}

TEST(MenuObjectTest, ATemporaryObjectThatGaveItsHandleUpIsNoLongerFoundByIt)
{
    HMENU popup = ::CreatePopupMenu();
    CMenu* temp = CMenu::FromHandle(popup);
    ASSERT_NE(temp, nullptr);
    // Detach has to take the handle out of the temporary map too. If the entry stayed, later
    // lookups would find an object that no longer holds a menu.
    EXPECT_EQ(temp->Detach(), popup);
    // Another object takes the handle over, as a wrapper of the menu does.
    CMenu owner;
    ASSERT_TRUE(owner.Attach(popup));
    EXPECT_EQ(CMenu::FromHandle(popup), &owner);
    // Without this, owner's destructor would destroy the menu that the test still uses and
    // destroys itself.
    owner.Detach();
    CMenu* fresh = CMenu::FromHandle(popup);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_hMenu, popup) << "a new temporary object, not the emptied one";
    CMenu::DeleteTempMap();
    EXPECT_TRUE(::IsMenu(popup)) << "temporary objects borrow their menus";
    ::DestroyMenu(popup);
}

// A menu object that draws and measures its own owner-drawn items.
class CDrawingMenu : public CMenu {
public:
    void DrawItem(DRAWITEMSTRUCT* dis) override { drawn.push_back(dis->itemID); }
    void MeasureItem(MEASUREITEMSTRUCT* mis) override
    {
        measured.push_back(mis->itemID);
        // The size goes back to the sender through the structure; the test looks for the height of
        // 23 there.
        mis->itemWidth = 77;
        mis->itemHeight = 23;
    }
    std::vector<UINT> drawn;
    std::vector<UINT> measured;
};

TEST_F(MenuTest, OwnerDrawnMenuItemsGoToTheirMenuObject)
{
    CDrawingMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    // For an owner-drawn item the last argument is not text but a value that the menu keeps for
    // its owner, hence the cast.
    popup.AppendMenu(MF_OWNERDRAW, 41, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(0x51)));
    CMenu windowMenu;
    ASSERT_TRUE(windowMenu.CreateMenu());
    // The popup is now held by windowMenu's menu and by its own object. The test takes it out with
    // RemoveMenu at the end, so that it is not destroyed twice.
    windowMenu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.m_hMenu), u"&Owner");
    ::SetMenu(frame->m_hWnd, windowMenu.m_hMenu);
    HMENU bare = ::CreatePopupMenu();  // a menu no object stands for

    struct Case {
        const char* name;
        HMENU menu;       // the drawn item's menu
        LRESULT handled;  // what the window answers
        size_t drawn;
    } cases[] = {
        {"a menu with its own object", popup.m_hMenu, TRUE, 1},
        {"a menu without an object", bare, FALSE, 0},
    };
    for (const Case& c : cases) {
        popup.drawn.clear();
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = 41;
        // For a menu item this field holds the menu's handle in place of a window's. The frame
        // finds the object to draw with from it.
        dis.hwndItem = reinterpret_cast<HWND>(c.menu);
        EXPECT_EQ(frame->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)), c.handled) << c.name;
        EXPECT_EQ(popup.drawn.size(), c.drawn) << c.name;
    }
    // Measuring finds the submenu of the window's menu that holds the item.
    MEASUREITEMSTRUCT mis{};
    // This structure has no field for the menu, so the frame has to search its own menu for the
    // id. That is why windowMenu was set on it above.
    mis.CtlType = ODT_MENU;
    mis.itemID = 41;
    EXPECT_EQ(frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_EQ(popup.measured, std::vector<UINT>{41});
    EXPECT_EQ(mis.itemHeight, 23u);
    mis.itemID = 99;  // no such item
    // A value to recognise: it is still 5 afterwards if no object filled the structure in.
    mis.itemHeight = 5;
    EXPECT_EQ(frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), 0);
    EXPECT_EQ(mis.itemHeight, 5u);

    // Through the real menu loop: the popup's item is measured and drawn
    // before the Escape waiting in the queue closes it.
    popup.measured.clear();
    popup.drawn.clear();
    ::PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::TrackPopupMenu(popup.m_hMenu, 0, 100, 100, 0, frame->m_hWnd, nullptr);
    EXPECT_EQ(popup.measured, std::vector<UINT>{41});
    // The number of draws is left open, since the loop may paint an item more than once.
    EXPECT_FALSE(popup.drawn.empty());
    ::SetMenu(frame->m_hWnd, nullptr);
    ::RemoveMenu(windowMenu.m_hMenu, 0, MF_BYPOSITION);
    ::DestroyMenu(bare);
}

} // namespace
