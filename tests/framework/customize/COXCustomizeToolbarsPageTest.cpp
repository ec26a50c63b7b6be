// The Toolbars page over the sample program: New Toolbar handing out ids
// from the top of the custom range and floating its toolbar, renaming by
// editing the label, the tick boxes hiding and showing, deleting a
// toolbar of three and the profile written on OK, a border size the page
// refuses keeping the dialog open, frame toolbars that cannot be renamed
// or deleted, and damaged profile entries read at start.
#include "framework/customize/COXCustomizeToolbarsPage.h"

#include "framework/menus/COXMenuBar.h"
#include "tests/framework/customize/CustomizeSampleFrame.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;
using namespace customize_sample;

namespace {

using P = COXCustomizeToolbarsPage;

std::string Utf8(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

std::string TitleOf(CWnd* w)
{
    CString text;
    w->GetWindowText(text);
    return Utf8(text);
}

class ToolbarsPageTest : public CustomizeSampleFixture {
protected:
    void SetUp() override
    {
        CustomizeSampleFixture::SetUp();
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
        MakeFrame();
    }
    void TearDown() override
    {
        CustomizeSampleFixture::TearDown();
        AfxSetMessageBoxHandler(nullptr);
    }
    // The pages made (after any profile entries a test stores) and the
    // dialog opened on the Toolbars page.
    void Open()
    {
        RegisterPages();
        page = PageOf<P>();
        ASSERT_TRUE(page);
        OpenDialog();
        ASSERT_TRUE(manager_->ActivatePageById(2));
        dt::PumpUntilIdle();
        ASSERT_EQ(manager_->GetActivePage(), page);
    }
    COXOptionTreeCtrl& Tree() { return page->GetToolbarTree(); }
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item))
            if (item != page->FindToolbarItem(COXMenuBar::FindMenuBar(frame_)))
                out.push_back(Utf8(Tree().GetItemText(item)) + (Tree().GetCheck(item) == 1 ? " [x]" : " [ ]"));
        return out;
    }
    void Click(UINT id)
    {
        CWnd* button = page->GetDlgItem(id);
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        CRect r;
        button->GetClientRect(&r);
        dt::Click(button->m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    bool Enabled(UINT id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    void SelectItem(HTREEITEM item)
    {
        CRect r;
        ASSERT_TRUE(Tree().GetItemRect(item, &r, TRUE));
        dt::Click(Tree().m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    // Ends the label edit the page started, typing the new title.
    void TypeLabel(const char16_t* text)
    {
        HWND edit = reinterpret_cast<HWND>(Tree().SendMessage(TVM_GETEDITCONTROL));
        ASSERT_TRUE(edit);
        ::SetWindowText(edit, text);
        dt::Press(VK_RETURN);
        dt::PumpUntilIdle();
    }
    CToolBar* Custom(int n)
    {
        int seen = 0;
        for (const auto& info : page->GetKnownToolbars())
            if (info.m_bCustom && seen++ == n) return info.m_pToolbar;
        return nullptr;
    }
    CString Entry(int n, const char16_t* suffix)
    {
        return app_->GetProfileString(u"Toolbars", page->GetCustomToolbarKey(n) + suffix, u"<none>");
    }
    void SetBorderText(const char16_t* text)
    {
        page->GetDlgItem(P::IDC_BORDER_SIZE)->SetWindowText(text);
        dt::PumpUntilIdle();
    }

    P* page = nullptr;
    std::vector<std::string> messages;
};

TEST_F(ToolbarsPageTest, NewToolbarFloatsOneFromTheTopOfTheRangeAndItsLabelRenamesIt)
{
    Open();
    // (The menu bar's item is left out of these lists.)
    EXPECT_EQ(Items(), (std::vector<std::string>{"Standard [x]", "Format [x]"}));
    EXPECT_TRUE(page->FindToolbarItem(COXMenuBar::FindMenuBar(frame_)));
    Click(P::IDC_NEW_TOOLBAR);
    CToolBar* first = Custom(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetDlgCtrlID(), 59647);
    EXPECT_TRUE(first->IsFloating());
    CRect floatRect;
    first->GetParentFrame()->GetWindowRect(&floatRect);
    EXPECT_EQ(floatRect.TopLeft(), CPoint(100, 100));
    EXPECT_EQ(TitleOf(first), "Custom Toolbar 1");
    // Its item is selected and being edited; Delete and Rename are on.
    ASSERT_TRUE(Tree().SendMessage(TVM_GETEDITCONTROL));
    TypeLabel(u"Mine");
    EXPECT_EQ(TitleOf(first), "Mine");
    EXPECT_EQ(TitleOf(first->GetParentFrame()), "Mine");
    EXPECT_TRUE(Enabled(P::IDC_DELETE));
    EXPECT_TRUE(Enabled(P::IDC_RENAME));
    EXPECT_FALSE(Enabled(P::IDC_RESET));
    EXPECT_FALSE(Enabled(P::IDC_RESET_ALL));

    Click(P::IDC_NEW_TOOLBAR);
    TypeLabel(u"");  // an empty title is refused
    CToolBar* second = Custom(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetDlgCtrlID(), 59646);
    EXPECT_EQ(TitleOf(second), "Custom Toolbar 2");

    // Rename edits the selected custom toolbar's label again.
    Click(P::IDC_RENAME);
    TypeLabel(u"Second");
    EXPECT_EQ(TitleOf(second), "Second");
    EXPECT_EQ(Items(), (std::vector<std::string>{"Standard [x]", "Format [x]", "Mine [x]", "Second [x]"}));
}

TEST_F(ToolbarsPageTest, FrameToolbarsCanNeitherBeRenamedNorDeleted)
{
    Open();
    HTREEITEM standard = page->FindToolbarItem(&frame_->standardBar);
    ASSERT_TRUE(standard);
    SelectItem(standard);
    EXPECT_FALSE(Enabled(P::IDC_DELETE));
    EXPECT_FALSE(Enabled(P::IDC_RENAME));
    Tree().EditLabel(standard);
    EXPECT_FALSE(Tree().SendMessage(TVM_GETEDITCONTROL));
    EXPECT_EQ(TitleOf(&frame_->standardBar), "Standard");
}

TEST_F(ToolbarsPageTest, TheTickBoxHidesAndShowsItsToolbar)
{
    Open();
    HTREEITEM format = page->FindToolbarItem(&frame_->formatBar);
    ASSERT_TRUE(format);
    // The tick box is the item's picture, left of the label.
    CRect label;
    ASSERT_TRUE(Tree().GetItemRect(format, &label, TRUE));
    const CPoint box(label.left - 8, label.CenterPoint().y);
    UINT flags = 0;
    ASSERT_EQ(Tree().HitTest(box, &flags), format);
    ASSERT_TRUE(flags & TVHT_ONITEMICON);
    EXPECT_EQ(Tree().GetCheck(format), 1);
    EXPECT_EQ(Tree().GetItemFromID(frame_->formatBar.GetDlgCtrlID()), format);

    dt::Click(Tree().m_hWnd, box);
    dt::PumpUntilIdle();
    EXPECT_FALSE(frame_->formatBar.IsWindowVisible());
    EXPECT_FALSE(Tree().GetCheck(format));
    // Space on the selected item ticks it again.
    Tree().SetFocus();
    Tree().SelectItem(format);
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_TRUE(Tree().GetCheck(format));
    EXPECT_TRUE(frame_->formatBar.IsWindowVisible());
}

TEST_F(ToolbarsPageTest, DeletingTheFirstOfThreeThenOkRenumbersTheProfile)
{
    Open();
    for (int i = 0; i < 3; ++i) {
        Click(P::IDC_NEW_TOOLBAR);
        TypeLabel((u"Bar " + std::u16string(1, char16_t(u'A' + i))).c_str());
    }
    ASSERT_EQ(Custom(2)->GetDlgCtrlID(), 59645);
    CToolBar* doomed = Custom(0);
    HWND doomedFrame = doomed->GetParentFrame()->m_hWnd;
    SelectItem(page->FindToolbarItem(doomed));
    Click(P::IDC_DELETE);
    EXPECT_FALSE(::IsWindow(doomed->m_hWnd));
    EXPECT_FALSE(::IsWindow(doomedFrame));  // its empty floating frame went too
    EXPECT_EQ(frame_->GetControlBar(59647), nullptr);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Standard [x]", "Format [x]", "Bar B [x]", "Bar C [x]"}));

    // OK writes the two that are left as numbers 0 and 1; nothing as 2.
    const CRect ok = [&] {
        CRect r;
        manager_->GetDlgItem(IDOK)->GetWindowRect(&r);
        manager_->ScreenToClient(&r);
        return r;
    }();
    dt::Click(manager_->m_hWnd, ok.CenterPoint());
    dt::PumpUntilIdle();
    ASSERT_FALSE(::IsWindow(manager_->m_hWnd));
    struct Row {
        int n;
        const char* id;
        const char* title;
    };
    const Row rows[] = {{0, "59646", "Bar B"}, {1, "59645", "Bar C"}, {2, "<none>", "<none>"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const UINT id = app_->GetProfileInt(u"Toolbars", page->GetCustomToolbarKey(r.n) + u"_ID", 0);
        EXPECT_EQ(id == 0 ? std::string("<none>") : std::to_string(id), r.id);
        EXPECT_EQ(Utf8(Entry(r.n, u"_Title")), r.title);
    }
    EXPECT_EQ(app_->GetProfileInt(u"Toolbars", u"BorderSize", -1), 0u);

    // A new toolbar takes the deleted one's object and the highest free id;
    // its title counts the toolbars made, so it repeats "Custom Toolbar 3".
    OpenDialog();
    ASSERT_TRUE(manager_->ActivatePageById(2));
    dt::PumpUntilIdle();
    Click(P::IDC_NEW_TOOLBAR);
    EXPECT_EQ(page->GetCreatedToolbarCount(), 3);
    EXPECT_EQ(doomed->GetDlgCtrlID(), 59647);
    EXPECT_EQ(TitleOf(doomed), "Custom Toolbar 3");
}

TEST_F(ToolbarsPageTest, ABorderSizeOutOfRangeIsRefusedAndKeepsTheDialogOpen)
{
    Open();
    SetBorderText(u"7");
    COXMenuBar* menuBar = COXMenuBar::FindMenuBar(frame_);
    for (CControlBar* bar : {static_cast<CControlBar*>(&frame_->standardBar), static_cast<CControlBar*>(menuBar)})
        EXPECT_EQ(bar->GetBorders(), CRect(7, 7, 7, 7));
    EXPECT_TRUE(messages.empty());

    SetBorderText(u"101");
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(frame_->standardBar.GetBorders(), CRect(7, 7, 7, 7));
    // OK is held up on this page; Cancel is not.
    messages.clear();
    manager_->SendMessage(WM_COMMAND, IDOK);
    dt::PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(manager_->m_hWnd));
    EXPECT_EQ(manager_->GetActivePage(), page);
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(app_->GetProfileInt(u"Toolbars", u"BorderSize", 1234), 1234u);
    manager_->SendMessage(WM_COMMAND, IDCANCEL);
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(manager_->m_hWnd));
}

TEST_F(ToolbarsPageTest, DamagedProfileEntriesAtStartMakeNoToolbarTheyDoNotDescribe)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::u16string>> strings;  // key, value
        std::vector<std::pair<std::u16string, int>> numbers;
        std::vector<std::string> made;  // titles of the toolbars made
        int border;
    };
    const std::u16string k0 = u"0~!@#$CustomMadeToolbar", k1 = u"1~!@#$CustomMadeToolbar",
                         k2 = u"2~!@#$CustomMadeToolbar";
    const Case cases[] = {
        {"border size far too large", {}, {{u"BorderSize", 5000}}, {}, 0},
        {"border size in range", {}, {{u"BorderSize", 12}}, {}, 12},
        {"id that is no number", {{k0 + u"_ID", u"abc"}, {k0 + u"_Title", u"Lost"}}, {}, {}, 0},
        {"ids outside the range or taken are passed over",
         {{k0 + u"_Title", u"Low"}, {k1 + u"_Title", u"Good"}, {k2 + u"_Title", u"Twin"}},
         {{k0 + u"_ID", 5}, {k1 + u"_ID", 59600}, {k2 + u"_ID", 59600}},
         {"Good"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTree(HKEY_CURRENT_USER, RegistryPath());
        for (const auto& [key, value] : c.strings) app_->WriteProfileString(u"Toolbars", key.c_str(), value.c_str());
        for (const auto& [key, value] : c.numbers) app_->WriteProfileInt(u"Toolbars", key.c_str(), value);
        P probe;
        ASSERT_TRUE(probe.InitializeToolbars(TRUE, TRUE, TRUE, 0, u"Toolbars"));
        std::vector<std::string> made;
        for (const auto& info : probe.GetKnownToolbars())
            if (info.m_bCustom) made.push_back(TitleOf(info.m_pToolbar));
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(probe.GetBorderSize(), c.border);
        EXPECT_EQ(frame_->standardBar.GetBorders(), CRect(c.border, c.border, c.border, c.border));
    }
}

} // namespace
