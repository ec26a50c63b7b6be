// The Tabbed MDI page over the sample MDI frame: the choice shown while the
// page's tab client is detached, the style an edited tree stands for and
// applying it, and an apply that changes nothing leaving the tabs alone.
#include "framework/customize/COXCustomizeManager.h"
#include "framework/customize/COXCustomizeTabbedMDIPage.h"

#include "tests/framework/customize/PageImageFile.h"
#include "tests/framework/tabs/SampleMdiFrame.h"

#include "platform/gdi/icon.h"

#include <filesystem>
#include <memory>
#include <string>

namespace dt = vesk::display::test;
using Page = COXCustomizeTabbedMDIPage;

namespace {

// Global because the lookup below is a plain function pointer and can't reach the fixture; SetUp
// stores a fresh path here for each test.
std::string g_pagePicture;

// Maps a resource name to an image path: 335 gives the bitmap written by SetUp, the two tree image
// lists come from the source tree, and any other name gives an empty string.
std::string LookUpPictures(HINSTANCE, LPCWSTR name, UINT)
{
    // Must come first: an integer resource is a small number cast to a pointer, so building the
    // string below from it would read invalid memory.
    if (IS_INTRESOURCE(name)) return reinterpret_cast<uintptr_t>(name) == 335 ? g_pagePicture : std::string();
    const std::u16string n(name);
    const std::filesystem::path images = std::filesystem::path(VESK_SOURCE_DIR) / "res" / "Images";
    if (n == u"OXOPTIONTREE_IMAGELIST") return (images / "OptionTree.png").string();
    if (n == u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST") return (images / "OptionTreeHighContrast.png").string();
    return {};
}

// Owns the page and the dialog separately, because the manager is only handed a raw pointer to the
// page.
class TabbedMdiPageTest : public tabtest::SampleMdiFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since dir_ is needed for the bitmap path.
        tabtest::SampleMdiFixture::SetUp();
        g_pagePicture = (dir_ / "page.bmp").string();
        customize_test::WriteBitmap(g_pagePicture, 0, 128, 0);
        vesk::gdi::SetImageResourceLookup(&LookUpPictures);
        page = std::make_unique<Page>();
    }
    void TearDown() override
    {
        // A test may have closed the dialog already, so the window is checked before it is
        // destroyed. The manager then goes before the page it points to, and the base, with the
        // parent frame, goes last.
        if (manager && ::IsWindow(manager->m_hWnd)) manager->DestroyWindow();
        manager.reset();
        page.reset();
        vesk::gdi::SetImageResourceLookup(nullptr);
        tabtest::SampleMdiFixture::TearDown();
    }
    void OpenDialog()
    {
        manager = std::make_unique<COXCustomizeManager>();
        manager->RegisterPage(page.get(), 1);
        ASSERT_TRUE(manager->Create(COXCustomizeManager::IDD, frame_));
        manager->ShowWindow(SW_SHOW);
        dt::PumpUntilIdle();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(manager->GetActivePage(), page.get());
    }
    COXOptionTreeCtrl& Tree() { return page->GetOptionTree(); }
    void Tick(UINT id, int check) { Tree().SetCheck(check, Tree().GetItemFromID(id)); }
    void SetSupport(bool on)
    {
        // BM_SETCHECK changes the box without sending a click notification, so the page's handler
        // is called by hand.
        page->GetDlgItem(Page::IDC_SUPPORT)->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
        page->OnSupportTabbedMDI();
    }
    // The mask keeps the low twelve bits, where the tab styles compared here lie, and drops
    // general window styles such as WS_CHILD.
    DWORD ShownStyle() { return static_cast<DWORD>(::GetWindowLong(page->GetTabClientWnd()->m_workspace.m_hWnd, GWL_STYLE)) & 0xFFF; }

    std::unique_ptr<Page> page;
    std::unique_ptr<COXCustomizeManager> manager;
};

TEST_F(TabbedMdiPageTest, DetachedThePageShowsTheDefaultChoice)
{
    ASSERT_TRUE(page->InitializeTabbedMDI(Page::kDetachedStyle, 5, nullptr, FALSE));
    EXPECT_FALSE(page->GetTabClientWnd()->IsAttached());
    OpenDialog();
    EXPECT_FALSE(page->IsSupportChecked());
    EXPECT_EQ(Tree().GetSelectedRadioButton(Page::ID_LEFT, Page::ID_BOTTOM), UINT(Page::ID_BOTTOM));
    EXPECT_EQ(Tree().GetSelectedRadioButton(Page::ID_TAB_BUTTONS, Page::ID_FLAT_BUTTONS), UINT(Page::ID_TAB_BUTTONS));
    EXPECT_EQ(Tree().GetSelectedRadioButton(Page::ID_ONE_ROW, Page::ID_MULTIPLE_ROWS), UINT(Page::ID_MULTIPLE_ROWS));
    struct Box {
        UINT id;
        int ticked;
    };
    for (const Box& b : {Box{Page::ID_HOT_TRACK, 1}, Box{Page::ID_FIXED_WIDTH, 0}, Box{Page::ID_STRETCH, 1},
                         Box{Page::ID_OPPOSITE, 1}, Box{Page::ID_ICON_LEFT, 0}, Box{Page::ID_LABEL_LEFT, 0}})
        EXPECT_EQ(Tree().GetCheckByID(b.id), b.ticked) << b.id;
    // Round trip: the radio choices and ticks checked above must combine into the very style
    // passed in.
    EXPECT_EQ(page->StyleFromTree(), Page::kDetachedStyle);
    CString offset;
    page->GetDlgItem(Page::IDC_OFFSET)->GetWindowText(offset);
    EXPECT_EQ(offset, CString(u"5"));
    EXPECT_FALSE(Tree().IsWindowEnabled());
    Snapshot(manager->m_hWnd, "customize_tabbed_mdi.png");
    // Nothing asked, nothing changed: still detached.
    EXPECT_TRUE(page->ApplyChanges());
    EXPECT_FALSE(page->GetTabClientWnd()->IsAttached());
}

TEST_F(TabbedMdiPageTest, AnEditedTreeIsAppliedAndAnUnchangedApplyLeavesTheTabsAlone)
{
    ASSERT_TRUE(page->InitializeTabbedMDI(Page::kDetachedStyle, 5, nullptr, FALSE));
    OpenDialog();
    SetSupport(true);
    EXPECT_TRUE(Tree().IsWindowEnabled());
    Tree().SelectOption(Page::ID_RIGHT);
    Tree().SelectOption(Page::ID_FLAT_BUTTONS);
    Tree().SelectOption(Page::ID_ONE_ROW);
    for (UINT id : {Page::ID_HOT_TRACK, Page::ID_OPPOSITE}) Tick(id, 0);
    // 0x100 buttons + 0x80 vertical + 0x08 flat + 0x02 right = 0x18A. One row and the still ticked
    // stretch box add no bits, as their tab styles are zero.
    EXPECT_EQ(page->StyleFromTree(), 0x18Au);
    page->GetDlgItem(Page::IDC_OFFSET)->SetWindowText(u"9");

    ASSERT_TRUE(page->ApplyChanges());
    ASSERT_TRUE(page->GetTabClientWnd()->IsAttached());
    EXPECT_EQ(ShownStyle(), 0x18Au);
    EXPECT_EQ(page->GetTabClientWnd()->m_workspace.m_nBorder, 9);

    // Applied again unchanged: the same tab control, never detached.
    const HWND tabs = page->GetTabClientWnd()->m_workspace.m_hWnd;
    ASSERT_TRUE(page->ApplyChanges());
    EXPECT_EQ(page->GetTabClientWnd()->m_workspace.m_hWnd, tabs);
    EXPECT_TRUE(::IsWindow(tabs));

    // A new style makes the tabs again; support off takes them away.
    Tree().SelectOption(Page::ID_TOP);
    ASSERT_TRUE(page->ApplyChanges());
    // Moving from right to top drops 0x80 and 0x02, so 0x18A becomes 0x108; the button bits stay.
    EXPECT_EQ(ShownStyle(), 0x108u);
    SetSupport(false);
    ASSERT_TRUE(page->ApplyChanges());
    EXPECT_FALSE(page->GetTabClientWnd()->IsAttached());
    // Cancel keeps what was applied.
    EXPECT_TRUE(page->OnCloseManager(FALSE));
    EXPECT_FALSE(page->GetTabClientWnd()->IsAttached());
}

TEST_F(TabbedMdiPageTest, WithoutAnMdiMainWindowNothingIsDone)
{
    CWnd* main = app_->m_pMainWnd;
    auto* plain = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(plain->Create(nullptr, u"plain", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    app_->m_pMainWnd = plain;
    // EXPECT rather than ASSERT while the main window is swapped: an early return would skip
    // putting the MDI frame back.
    EXPECT_FALSE(page->InitializeTabbedMDI());
    EXPECT_FALSE(page->GetTabClientWnd()->IsAttached());
    // Restored before the plain frame is destroyed, because that frame deletes itself and MFC
    // posts a quit message when the main window goes.
    app_->m_pMainWnd = main;
    plain->DestroyWindow();
    // The MDI frame again: initialising attaches with the style and offset asked.
    ASSERT_TRUE(page->InitializeTabbedMDI(0x243, 7));
    EXPECT_TRUE(page->GetTabClientWnd()->IsAttached());
    EXPECT_EQ(page->GetTabClientWnd()->m_workspace.m_nBorder, 7);
    // 0x243 is 0x200 multiple rows + 0x40 hot tracking + 0x02 bottom + 0x01 scroll opposite.
    EXPECT_EQ(ShownStyle(), 0x243u);
}

} // namespace
