// The Workspace State page in the sample Customize dialog with all six
// pages: its tree of pages (its own item disabled, every page ticked), the
// ticks forgotten on cancel and kept in the profile on OK, the choices read
// from the profile, and the workspace saved to the registry and restored by
// a page initialised later.
#include "framework/customize/COXCustomizeCommandsPage.h"
#include "framework/customize/COXCustomizeWorkspaceStatePage.h"

#include "tests/framework/customize/CustomizeSampleFrame.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"

#include <set>
#include <string>

namespace customize_sample {
namespace {

using Page = COXCustomizeWorkspaceStatePage;

class WorkspaceStatePageTest : public CustomizeSampleFixture {
protected:
    void SetUp() override
    {
        CustomizeSampleFixture::SetUp();
        MakeFrame();
        RegisterPages();
        OpenDialog();
        page = PageOf<Page>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(manager_->ActivatePageByPointer(page));
        vesk::display::test::PumpUntilIdle();
    }
    HTREEITEM ItemOf(COXCustomizePage* p)
    {
        COXOptionTreeCtrl& tree = page->GetPageTree();
        for (HTREEITEM group = tree.GetRootItem(), item = tree.GetChildItem(group); item;
             item = tree.GetNextSiblingItem(item))
            if (tree.GetItemData(item) == reinterpret_cast<DWORD_PTR>(p)) return item;
        return nullptr;
    }
    void Tick(COXCustomizePage* p, int check) { page->GetPageTree().SetCheck(check, ItemOf(p)); }
    Page* page = nullptr;
};

TEST_F(WorkspaceStatePageTest, TheTreeListsEveryPageTickedWithThisPageFixed)
{
    COXOptionTreeCtrl& tree = page->GetPageTree();
    HTREEITEM group = tree.GetRootItem();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(tree.GetItemText(group), CString(u"Customize pages (check the page to be displayed)"));
    EXPECT_TRUE(tree.GetItemState(group, TVIS_BOLD) & TVIS_BOLD);
    std::vector<std::string> titles;
    for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item)) {
        auto* p = reinterpret_cast<COXCustomizePage*>(tree.GetItemData(item));
        ASSERT_NE(p, nullptr);
        titles.push_back(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(tree.GetItemText(item))));
        EXPECT_EQ(tree.GetCheck(item), 1) << titles.back();
        EXPECT_EQ(tree.IsItemDisabled(item) != FALSE, p == page) << titles.back();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Commands", "Instance Manager", "Shortkeys", "Tabbed MDI", "Toolbars",
                                                "Workspace State"}));
    // Under an MDI main window every box shows, ticked as initialised.
    for (int id : {Page::IDC_INCLUDE_MAIN_WINDOW, Page::IDC_INCLUDE_BARS, Page::IDC_INCLUDE_SPLITTER_PANES,
                   Page::IDC_INCLUDE_CHILD_FRAMES}) {
        CWnd* box = page->GetDlgItem(id);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsWindowVisible()) << id;
        EXPECT_EQ(box->SendMessage(BM_GETCHECK), BST_CHECKED) << id;
    }
    // The sample frame docks its own bars: the workspace leaves them out.
    EXPECT_FALSE(page->GetWorkspaceState().GetIncludeBars());
    EXPECT_TRUE(page->GetWorkspaceState().GetIncludeChildFrames());
    Snapshot(manager_->m_hWnd, "customize_workspace_state.png");
}

TEST_F(WorkspaceStatePageTest, TicksAreForgottenOnCancelAndKeptInTheProfileOnOk)
{
    auto* commands = PageOf<COXCustomizeCommandsPage>();
    EXPECT_FALSE(page->IsPageVisible(nullptr));
    EXPECT_TRUE(page->IsPageVisible(page));
    EXPECT_EQ(page->GetPageKey(commands), CString(u"Commands~!@#$^Customize"));

    Tick(commands, 0);
    EXPECT_FALSE(page->IsPageVisible(commands));
    EXPECT_TRUE(page->IsPageVisible(page));
    EXPECT_TRUE(page->OnCloseManager(FALSE));
    EXPECT_TRUE(page->IsPageVisible(commands)) << "cancel forgets the tick";

    // The tree still shows the untick the map forgot: ticked and unticked again.
    Tick(commands, 1);
    Tick(commands, 0);
    page->GetDlgItem(Page::IDC_INCLUDE_SPLITTER_PANES)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    ASSERT_TRUE(page->OnCloseManager(TRUE));
    EXPECT_EQ(app_->GetProfileString(u"WorkspaceState", u"0_CustomizePageKey"), CString(u"Commands~!@#$^Customize"));
    EXPECT_EQ(app_->GetProfileInt(u"WorkspaceState", u"Commands~!@#$^Customize", 1), 0u);
    EXPECT_EQ(app_->GetProfileInt(u"WorkspaceState", u"IncludeSplitterPanes", 1), 0u);
    EXPECT_EQ(app_->GetProfileInt(u"WorkspaceState", u"IncludeMainWnd", 0), 1u);

    // A page made later reads the ticks and choices back once a workspace
    // was saved; without a profile section it reads and writes nothing.
    ASSERT_TRUE(page->SaveWorkspaceState());
    Page later;
    ASSERT_TRUE(later.InitializeWorkspaceState(TRUE, TRUE, TRUE, TRUE, u"WorkspaceState"));
    EXPECT_FALSE(later.IsPageVisible(commands));
    EXPECT_FALSE(later.GetIncludeSplitterPanes());
    EXPECT_TRUE(later.GetIncludeMainWindow());
    Page plain;
    ASSERT_TRUE(plain.InitializeWorkspaceState(TRUE, FALSE, TRUE, TRUE, nullptr));
    EXPECT_TRUE(plain.IsPageVisible(commands));
    EXPECT_TRUE(plain.OnCloseManager(TRUE));
}

TEST_F(WorkspaceStatePageTest, TheSavedWorkspaceIsInTheRegistryAndRestoresTheMainWindow)
{
    frame_->MoveWindow(CRect(20, 30, 820, 630));
    ASSERT_TRUE(page->SaveWorkspaceState());
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, RegistryPath() + u"\\CustomizeSample\\WorkspaceState", 0,
                             KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(::RegQueryValueEx(key, u"Main", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_GT(size, 8u);
    ::RegCloseKey(key);

    frame_->MoveWindow(CRect(0, 0, 500, 400));
    Page later;
    ASSERT_TRUE(later.InitializeWorkspaceState(TRUE, TRUE, TRUE, TRUE, nullptr));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    frame_->GetWindowPlacement(&placement);
    EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(20, 30, 820, 630));
}

} // namespace
} // namespace customize_sample
