// The Customize dialog of the sample program with its real pages: the
// pages sorted within their group, a click on an item showing its page and
// setting Apply, resizing keeping the pages filling their area down to the
// smallest size, a page refusing to close keeping the dialog on it, the
// pages' snapshots, and on a real X server New Toolbar clicked with the
// pointer floating a toolbar at (100, 100).
#include "framework/customize/COXCustomizeCommandsPage.h"
#include "framework/customize/COXCustomizeShortkeysPage.h"
#include "framework/customize/COXCustomizeToolbarsPage.h"
#include "framework/customize/COXCustomizeWorkspaceStatePage.h"
#include "tests/framework/customize/CustomizeSampleFrame.h"
#include "tests/platform/display/XServerFixture.h"

#include "controlpack/shortcutbar/COXSHBListCtrl.h"
#include "platform/base/utf.h"
#include "platform/mfc/CMiniDockFrameWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;
using namespace customize_sample;

namespace {

using M = COXCustomizeManager;

// Each test starts with the dialog open and the pages already registered. The helpers act as a
// user would: clicks go to coordinates read from the controls, and results come from their texts
// and states.
class CustomizeSampleDialogTest : public CustomizeSampleFixture {
protected:
    void SetUp() override
    {
        CustomizeSampleFixture::SetUp();
        // A page may raise a message box when it refuses a value; the handler answers OK at once,
        // so no test waits for a user.
        AfxSetMessageBoxHandler([](HWND, LPCTSTR, LPCTSTR, UINT) { return IDOK; });
        MakeFrame();
        RegisterPages();
        OpenDialog();
    }
    void TearDown() override
    {
        // The handler stays in place until the dialog and its pages are gone, so a box raised
        // while they close is still answered.
        CustomizeSampleFixture::TearDown();
        AfxSetMessageBoxHandler(nullptr);
    }
    std::vector<std::string> Items(HSHBGROUP group)
    {
        std::vector<std::string> out;
        COXSHBListCtrl* list = manager_->GetShortcutBar().GetGroupList(group);
        for (int i = 0; list && i < list->GetItemCount(); ++i)
            out.push_back(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(list->GetItemText(i, 0))));
        return out;
    }
    // Finds the item through the manager, since its index follows the sorted list and not the
    // registration order. A failed ASSERT leaves only this helper, so the calling test goes on and
    // has to check the active page itself.
    void ClickPage(COXCustomizePage* page)
    {
        HSHBGROUP group = 0;
        int item = -1;
        ASSERT_TRUE(manager_->FindPage(page, group, item));
        COXSHBListCtrl* list = manager_->GetShortcutBar().GetGroupList(group);
        CRect r;
        ASSERT_TRUE(list->GetItemRect(item, &r, LVIR_ICON));
        dt::Click(list->m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    // Gives the child's place in the parent's client coordinates, so it can be compared across a
    // resize and its centre used as a click point in the parent.
    CRect ChildRect(CWnd* parent, UINT id)
    {
        CRect r;
        parent->GetDlgItem(id)->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }
    std::string Title()
    {
        CString text;
        manager_->GetDlgItem(M::IDC_TITLE)->GetWindowText(text);
        return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(text));
    }
    bool ApplyEnabled() { return manager_->GetDlgItem(M::IDC_APPLY)->IsWindowEnabled() != FALSE; }
};

TEST_F(CustomizeSampleDialogTest, PagesAreSortedInTheirGroupAndAClickShowsOneAndSetsApply)
{
    HSHBGROUP group = 0;
    int item = -1;
    ASSERT_TRUE(manager_->FindPage(PageOf<COXCustomizeCommandsPage>(), group, item));
    // Registered as Commands, Toolbars, Shortkeys, Instance Manager, Tabbed MDI,
    // Workspace State.
    EXPECT_EQ(Items(group), (std::vector<std::string>{"Commands", "Instance Manager", "Shortkeys", "Tabbed MDI",
                                                      "Toolbars", "Workspace State"}));
    EXPECT_EQ(manager_->GetActivePage(), PageOf<COXCustomizeCommandsPage>());

    struct Case {
        COXCustomizePage* page;
        const char* title;
        bool apply;
    };
    // Shortkeys comes first, so the Toolbars row also proves that Apply goes back to disabled when
    // the page changes. Commands was active at the start and comes last, so its row too is a real
    // change of page.
    const Case cases[] = {
        {PageOf<COXCustomizeShortkeysPage>(), "Shortkeys", true},
        {PageOf<COXCustomizeToolbarsPage>(), "Toolbars", false},
        {PageOf<COXCustomizeWorkspaceStatePage>(), "Workspace State", false},
        {PageOf<COXCustomizeCommandsPage>(), "Commands", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ClickPage(c.page);
        EXPECT_EQ(manager_->GetActivePage(), c.page);
        EXPECT_TRUE(c.page->IsWindowVisible());
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(ApplyEnabled(), c.apply);
    }
    // Only the shown page is visible.
    EXPECT_FALSE(PageOf<COXCustomizeToolbarsPage>()->IsWindowVisible());
}

TEST_F(CustomizeSampleDialogTest, ResizingKeepsThePagesFillingTheirAreaDownToTheSmallestSize)
{
    auto* commands = PageOf<COXCustomizeCommandsPage>();
    auto* toolbars = PageOf<COXCustomizeToolbarsPage>();
    // Toolbars is shown once and hidden again before any resizing. Commands ends up active because
    // the measurements below are of its controls.
    ClickPage(toolbars);
    ClickPage(commands);
    CRect window;
    manager_->GetWindowRect(&window);
    // These rectangles at the opening size are the base for both cases, which is why the loop
    // first puts the window back to that size.
    const CRect tree0 = ChildRect(commands, COXCustomizeCommandsPage::IDC_COMMANDS);
    const CRect modify0 = ChildRect(commands, COXCustomizeCommandsPage::IDC_MODIFY);
    CRect page0;
    commands->GetClientRect(&page0);

    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {{"larger", 150, 100}, {"smaller than the least", -1000, -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager_->SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        dt::Click(manager_->m_hWnd, ChildRect(manager_.get(), M::IDC_TITLE).CenterPoint());
        dt::PumpUntilIdle();
        CRect now;
        manager_->GetWindowRect(&now);
        // The right and bottom of a window rectangle lie just outside it, so two pixels in gives a
        // point inside the corner where the drag takes hold.
        POINT corner{now.right - 2, now.bottom - 2};
        manager_->ScreenToClient(&corner);
        dt::MouseDown(manager_->m_hWnd, corner);
        dt::MouseMove(manager_->m_hWnd, POINT{corner.x + c.dx, corner.y + c.dy});
        dt::MouseUp(manager_->m_hWnd, POINT{corner.x + c.dx, corner.y + c.dy});
        dt::PumpUntilIdle();

        CRect after;
        manager_->GetWindowRect(&after);
        // A growth of 150 by 100 is taken whole, while a change of -1000 would go below the least
        // tracking size and stops there.
        EXPECT_EQ(after.Width(), std::max(window.Width() + c.dx, M::kMinTrackWidth));
        EXPECT_EQ(after.Height(), std::max(window.Height() + c.dy, M::kMinTrackHeight));
        // The shown page fills the area; its tree takes the growth, its
        // right-hand controls keep their distance from the right edge.
        CRect pageRect;
        commands->GetWindowRect(&pageRect);
        manager_->ScreenToClient(&pageRect);
        EXPECT_EQ(pageRect, manager_->GetPageRect());
        CRect page;
        commands->GetClientRect(&page);
        // Measured from the page and not taken from the case: when the window stops at its least
        // size, the page shrinks by less than 1000, and the controls must follow what the page
        // really did.
        const int dx = page.Width() - page0.Width(), dy = page.Height() - page0.Height();
        EXPECT_EQ(ChildRect(commands, COXCustomizeCommandsPage::IDC_COMMANDS),
                  CRect(tree0.left, tree0.top, tree0.right + dx, tree0.bottom + dy));
        CRect modify = modify0;
        modify.OffsetRect(dx, 0);
        EXPECT_EQ(ChildRect(commands, COXCustomizeCommandsPage::IDC_MODIFY), modify);
        // The hidden page follows when shown again.
        ClickPage(toolbars);
        toolbars->GetWindowRect(&pageRect);
        manager_->ScreenToClient(&pageRect);
        EXPECT_EQ(pageRect, manager_->GetPageRect());
        ClickPage(commands);
    }
}

TEST_F(CustomizeSampleDialogTest, APageRefusingToCloseKeepsTheDialogOnIt)
{
    auto* toolbars = PageOf<COXCustomizeToolbarsPage>();
    ClickPage(toolbars);
    // The page refuses 101 as a border size but takes 3 further down. The bad value does not stop
    // the user from leaving for another page; the refusal comes only when the dialog is closed
    // with OK.
    toolbars->GetDlgItem(COXCustomizeToolbarsPage::IDC_BORDER_SIZE)->SetWindowText(u"101");
    ClickPage(PageOf<COXCustomizeShortkeysPage>());
    ASSERT_NE(manager_->GetActivePage(), toolbars);

    dt::Click(manager_->m_hWnd, ChildRect(manager_.get(), IDOK).CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(manager_->m_hWnd));
    EXPECT_EQ(manager_->GetActivePage(), toolbars);
    EXPECT_TRUE(toolbars->IsWindowVisible());
    EXPECT_EQ(Title(), "Toolbars");

    toolbars->GetDlgItem(COXCustomizeToolbarsPage::IDC_BORDER_SIZE)->SetWindowText(u"3");
    dt::Click(manager_->m_hWnd, ChildRect(manager_.get(), IDOK).CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(manager_->m_hWnd));
    // Read with a default of 0, so a 3 can only come from what was stored on closing.
    EXPECT_EQ(app_->GetProfileInt(u"Toolbars", u"BorderSize", 0), 3u);
}

TEST_F(CustomizeSampleDialogTest, SnapshotsOfThePages)
{
    // The Commands page with a command chosen, the Toolbars page with a
    // toolbar of the user's own.
    auto* commands = PageOf<COXCustomizeCommandsPage>();
    CTreeCtrl& tree = commands->GetCommandTree();
    // Looks for the group by its caption without the ampersand and chooses its first command. That
    // is New, whose string begins with the description checked below, the part before the line
    // break.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        if (tree.GetItemText(item) == CString(u"File")) {
            tree.Expand(item, TVE_EXPAND);
            tree.SelectItem(tree.GetChildItem(item));
        }
    dt::PumpUntilIdle();
    EXPECT_EQ(commands->GetDescriptionText(), CString(u"Makes a new document"));
    manager_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Snapshot(manager_->m_hWnd, "customize_commands_page.png");

    auto* toolbars = PageOf<COXCustomizeToolbarsPage>();
    ASSERT_TRUE(manager_->ActivatePageByPointer(toolbars));
    toolbars->OnNewToolbar();
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    manager_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Snapshot(manager_->m_hWnd, "customize_toolbars_page.png");
}

// On a real X server: the user clicks New Toolbar with the pointer.
class CustomizeSampleOnXServer : public XServerFixture {
protected:
    // The test's own base is the X server fixture, so the sample is a member instead. The using
    // lines open its protected steps to the test, which must call SetUp itself: the framework does
    // that only for tests it makes.
    class Sample : public CustomizeSampleFixture {
    public:
        // The base class leaves this pure virtual, so an object made by hand needs a body, even an
        // empty one.
        void TestBody() override {}
        using CustomizeSampleFixture::MakeFrame;
        using CustomizeSampleFixture::OpenDialog;
        using CustomizeSampleFixture::PageOf;
        using CustomizeSampleFixture::RegisterPages;
        using CustomizeSampleFixture::SetUp;
        using CustomizeSampleFixture::TearDown;
    };
    void TearDown() override
    {
        // The sample's windows go while the display is still there. The pointer is null when a
        // test ends before making the sample.
        if (sample) sample->TearDown();
        sample.reset();
        XServerFixture::TearDown();
    }
    std::unique_ptr<Sample> sample;
};

TEST_F(CustomizeSampleOnXServer, NewToolbarClickedWithThePointerFloatsAToolbarAt100x100)
{
    sample = std::make_unique<Sample>();
    sample->SetUp();
    sample->MakeFrame();
    sample->RegisterPages();
    sample->OpenDialog();
    auto* toolbars = sample->PageOf<COXCustomizeToolbarsPage>();
    ASSERT_TRUE(sample->manager_->ActivatePageByPointer(toolbars));
    dt::PumpUntil([&] { return toolbars->IsWindowVisible() != FALSE; });

    CWnd* button = toolbars->GetDlgItem(COXCustomizeToolbarsPage::IDC_NEW_TOOLBAR);
    CRect r;
    button->GetClientRect(&r);
    ASSERT_TRUE(ClickAt(button->m_hWnd, r.CenterPoint()));
    CToolBar* made = nullptr;
    // The toolbar may appear some time after the click, so the condition is tried again while
    // messages are pumped. It needs both an entry marked custom and a visible window.
    ASSERT_TRUE(dt::PumpUntil([&] {
        for (const auto& info : toolbars->GetKnownToolbars())
            if (info.m_bCustom) made = info.m_pToolbar;
        return made != nullptr && made->IsWindowVisible();
    }));
    // 59647 is 0xE8FF, apart from the 0xE800 and 0xE807 of the sample's own bars.
    EXPECT_EQ(made->GetDlgCtrlID(), 59647);
    CFrameWnd* floating = made->GetParentFrame();
    ASSERT_TRUE(floating && floating->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
    CRect where;
    floating->GetWindowRect(&where);
    EXPECT_EQ(where.TopLeft(), CPoint(100, 100));
    dt::PumpUntilIdle();
    EXPECT_TRUE(SaveScreen("customize_new_toolbar_x.png"));
}

} // namespace
