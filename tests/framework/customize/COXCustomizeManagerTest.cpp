// The Customize dialog opened over a sample MDI frame that owns its manager
// as the main window does, with pages that record what the manager asks of
// them: the empty save of every close, pages sorted within their groups,
// a click on an item showing its page and setting Apply, resizing that keeps
// every tie and stops at the smallest size, a page refusing to close, and
// the picture of a page added without leaking its temporary icon.
#include "framework/customize/COXCustomizeManager.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "tests/framework/customize/PageImageFile.h"

#include "controlpack/shortcutbar/COXSHBListCtrl.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

constexpr UINT kPageTemplate = 29001;
constexpr UINT kPageImage = 29002;
constexpr UINT kMissingImage = 29003;

// A page's own dialog table: one edit box, so the page takes the focus.
void RegisterPageTemplate()
{
    static const DLGTEMPLATE page = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        t.cx = 200;
        t.cy = 120;
        t.typeface = u"MS Sans Serif";
        t.items = {{u"Edit", u"", 1100, 7, 7, 120, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER}};
        return t;
    }();
    ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(kPageTemplate), &page);
}

// What a page was asked, in order, by every page of a test.
std::vector<std::string>* g_calls = nullptr;

class CTestPage : public COXCustomizePage {
public:
    CTestPage(std::string name, const char16_t* title, const char16_t* group = u"Customize", UINT image = 0)
        : m_name(std::move(name)), m_title(title), m_group(group), m_image(image)
    {
        m_nDialogID = kPageTemplate;
    }
    CString GetTitle() const override { return m_title; }
    CString GetGroup() const override { return m_group; }
    UINT GetImageResourceID() const override { return m_image; }
    CString GetTooltip() const override { return m_tooltip; }
    BOOL IsSupportingApplyButton() override { return m_apply; }
    BOOL SaveWorkspaceState() override { return Record("save"), TRUE; }
    BOOL ApplyChanges() override { return Record("apply"), TRUE; }
    BOOL OnCloseManager(BOOL bIsOk) override
    {
        Record(bIsOk ? "close ok" : "close cancel");
        return !m_refuseClose;
    }

    const std::string& Name() const { return m_name; }

    CString m_tooltip;
    BOOL m_apply = TRUE;
    BOOL m_refuseClose = FALSE;

private:
    void Record(const char* what)
    {
        if (g_calls) g_calls->push_back(m_name + " " + what);
    }
    std::string m_name;
    CString m_title;
    CString m_group;
    UINT m_image;
};

class CSampleFrame : public COXMDIFrameWndSizeDock {
public:
    COXCustomizeManager m_customizeManager;
};

std::string g_imagePath;
std::string LookUpTestImage(HINSTANCE, LPCWSTR name, UINT)
{
    return IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == kPageImage ? g_imagePath : std::string();
}

class CustomizeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        RegisterPageTemplate();
        app = std::make_unique<CWinApp>(u"CustomizeSample");
        g_calls = &calls;
        frame = new CSampleFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Customize Sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        app->m_pMainWnd = frame;
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        dt::PumpUntilIdle();
        CWnd::DeleteTempMap();
        g_calls = nullptr;
        vesk::gdi::SetImageResourceLookup(nullptr);
    }

    COXCustomizeManager& Manager() { return frame->m_customizeManager; }
    // Pages outlive the dialog, as the pages of whoever registers them must.
    template <class... A>
    CTestPage& NewPage(A&&... args)
    {
        pages.push_back(std::make_unique<CTestPage>(std::forward<A>(args)...));
        return *pages.back();
    }
    // Opens the dialog over the frame as a modeless window.
    bool Open()
    {
        if (!Manager().Create(COXCustomizeManager::IDD, frame)) return false;
        Manager().ShowWindow(SW_SHOW);
        dt::PumpUntilIdle();
        return true;
    }
    std::vector<std::u16string> Items(HSHBGROUP group)
    {
        std::vector<std::u16string> out;
        COXSHBListCtrl* list = Manager().GetShortcutBar().GetGroupList(group);
        for (int i = 0; list && i < list->GetItemCount(); ++i)
            out.push_back(static_cast<LPCTSTR>(list->GetItemText(i, 0)));
        return out;
    }
    // Clicks the item of a page in the open group's list.
    void ClickPage(COXCustomizePage* page)
    {
        HSHBGROUP group = 0;
        int item = -1;
        ASSERT_TRUE(Manager().FindPage(page, group, item));
        COXSHBListCtrl* list = Manager().GetShortcutBar().GetGroupList(group);
        CRect r;
        ASSERT_TRUE(list->GetItemRect(item, &r, LVIR_ICON));
        dt::Click(list->m_hWnd, r.CenterPoint());
        dt::PumpUntilIdle();
    }
    CRect ChildRect(UINT id)
    {
        CRect r;
        Manager().GetDlgItem(id)->GetWindowRect(&r);
        Manager().ScreenToClient(&r);
        return r;
    }
    CString TitleText()
    {
        CString text;
        Manager().GetDlgItem(COXCustomizeManager::IDC_TITLE)->GetWindowText(text);
        return text;
    }
    BOOL ApplyEnabled() { return Manager().GetDlgItem(COXCustomizeManager::IDC_APPLY)->IsWindowEnabled(); }
    static std::string SnapshotPath(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    std::unique_ptr<CWinApp> app;
    CSampleFrame* frame = nullptr;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<CTestPage>> pages;
};

TEST_F(CustomizeManagerTest, WithoutPagesTheSaveOfEveryCloseAnswersTrueAndTheDialogShowsNothing)
{
    EXPECT_TRUE(Manager().SaveAllPages());
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(Manager().InitializePages());

    ASSERT_TRUE(Open());
    EXPECT_EQ(Manager().GetShortcutBar().GetGroupCount(), 0);
    EXPECT_EQ(Manager().GetActivePage(), nullptr);
    EXPECT_TRUE(ApplyEnabled()); // as the table has it
    EXPECT_TRUE(Manager().IsInitialized());
    EXPECT_TRUE(Manager().SaveAllPages());
    EXPECT_TRUE(calls.empty());
}

TEST_F(CustomizeManagerTest, TheSaveAsksEveryRegisteredPageShownOrNot)
{
    CTestPage& shown = NewPage("shown", u"Shown");
    CTestPage& hidden = NewPage("hidden", u"Hidden", u"Elsewhere");
    CTestPage& disabled = NewPage("disabled", u"Disabled");
    Manager().RegisterPage(&shown, 1);
    Manager().RegisterPage(&hidden, 2);
    Manager().RegisterPage(&disabled, 3);
    EXPECT_TRUE(Manager().SaveAllPages());
    EXPECT_EQ(calls, (std::vector<std::string>{"shown save", "hidden save", "disabled save"}));
    EXPECT_FALSE(::IsWindow(shown.m_hWnd));
}

TEST_F(CustomizeManagerTest, PagesAppearSortedWithinTheirGroupAndTheFirstIsShown)
{
    CTestPage& zeta = NewPage("zeta", u"zeta");
    CTestPage& alpha = NewPage("alpha", u"Alpha");
    CTestPage& beta = NewPage("beta", u"beta");
    CTestPage& other = NewPage("other", u"Other page", u"More");
    for (CTestPage* page : {&zeta, &other, &alpha, &beta}) Manager().RegisterPage(page, 0);
    ASSERT_TRUE(Open());

    COXShortcutBar& bar = Manager().GetShortcutBar();
    ASSERT_EQ(bar.GetGroupCount(), 2);
    const HSHBGROUP first = bar.FindGroupByOrder(0);
    EXPECT_EQ(CString(bar.GetGroupText(first)), CString(u"Customize"));
    EXPECT_EQ(Items(first), (std::vector<std::u16string>{u"Alpha", u"beta", u"zeta"}));
    EXPECT_EQ(Items(bar.FindGroupByOrder(1)), (std::vector<std::u16string>{u"Other page"}));
    EXPECT_EQ(Manager().GetPageCount(), 4);
    EXPECT_EQ(Manager().GetGroupPageCount(u"Customize"), 3);

    EXPECT_EQ(Manager().GetActivePage(), &alpha);
    EXPECT_TRUE(alpha.IsWindowVisible());
    EXPECT_EQ(alpha.GetDlgCtrlID(), 1000);
    EXPECT_EQ(TitleText(), CString(u"Alpha"));
    EXPECT_EQ(bar.GetExpandedGroup(), first);
    EXPECT_EQ(bar.GetGroupList(first)->GetSelectedItem(), 0);
    EXPECT_FALSE(::IsWindow(beta.m_hWnd)); // made only when first chosen
    EXPECT_EQ(bar.GetStyle() & WS_VISIBLE, static_cast<DWORD>(WS_VISIBLE));
    EXPECT_EQ(bar.GetBarStyle(), 0x5D3u);
    dt::PumpUntilIdle();
    dt::SaveWindowPng(Manager().m_hWnd, SnapshotPath("customize_manager.png"));
}

TEST_F(CustomizeManagerTest, ClickingAnItemShowsItsPageAndSetsApply)
{
    CTestPage& alpha = NewPage("alpha", u"Alpha");
    CTestPage& beta = NewPage("beta", u"Beta");
    CTestPage& gamma = NewPage("gamma", u"Gamma");
    beta.m_apply = FALSE;
    for (CTestPage* page : {&alpha, &beta, &gamma}) Manager().RegisterPage(page, 0);
    ASSERT_TRUE(Open());
    ASSERT_EQ(Manager().GetActivePage(), &alpha);

    struct Case {
        CTestPage* page;
        BOOL apply;
    };
    const Case cases[] = {{&beta, FALSE}, {&gamma, TRUE}, {&beta, FALSE}, {&beta, FALSE}, {&alpha, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page->Name());
        ClickPage(c.page);
        EXPECT_EQ(Manager().GetActivePage(), c.page);
        EXPECT_EQ(TitleText(), c.page->GetTitle());
        EXPECT_EQ(ApplyEnabled(), c.apply);
        for (CTestPage* page : {&alpha, &beta, &gamma})
            if (::IsWindow(page->m_hWnd)) {
                EXPECT_EQ(page->IsWindowVisible(), page == c.page);
            }
        // The page fills the area between the two separators.
        CRect pageRect;
        c.page->GetWindowRect(&pageRect);
        Manager().ScreenToClient(&pageRect);
        const CRect top = ChildRect(COXCustomizeManager::IDC_SEPARATOR_TOP);
        const CRect bottom = ChildRect(COXCustomizeManager::IDC_SEPARATOR_BOTTOM);
        EXPECT_EQ(pageRect, CRect(top.left, top.bottom, top.right, bottom.top));
    }
    // Apply reaches the page shown.
    calls.clear();
    Manager().SendMessage(WM_COMMAND, MAKEWPARAM(COXCustomizeManager::IDC_APPLY, BN_CLICKED),
                          reinterpret_cast<LPARAM>(Manager().GetDlgItem(COXCustomizeManager::IDC_APPLY)->m_hWnd));
    EXPECT_EQ(calls, (std::vector<std::string>{"alpha apply"}));
}

TEST_F(CustomizeManagerTest, ResizingKeepsEveryTieAndStopsAtTheSmallestSize)
{
    CTestPage& alpha = NewPage("alpha", u"Alpha");
    Manager().RegisterPage(&alpha, 0);
    ASSERT_TRUE(Open());
    CRect client;
    Manager().GetClientRect(&client);
    struct Ties {
        CRect bar, title, top, bottom, ok, cancel, apply;
    };
    auto measure = [&] {
        using M = COXCustomizeManager;
        return Ties{ChildRect(M::IDC_SHORTCUT_BAR), ChildRect(M::IDC_TITLE),  ChildRect(M::IDC_SEPARATOR_TOP),
                    ChildRect(M::IDC_SEPARATOR_BOTTOM), ChildRect(IDOK), ChildRect(IDCANCEL), ChildRect(M::IDC_APPLY)};
    };
    const Ties before = measure();
    CRect window;
    Manager().GetWindowRect(&window);

    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {{"larger", 120, 90}, {"smaller than the least", -1000, -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        // A click elsewhere first, so that the press below is no double click.
        dt::Click(Manager().m_hWnd, ChildRect(COXCustomizeManager::IDC_TITLE).CenterPoint());
        dt::PumpUntilIdle();
        // The bottom-right corner of the frame, dragged with the pointer.
        CRect now;
        Manager().GetWindowRect(&now);
        POINT corner{now.right - 2, now.bottom - 2};
        Manager().ScreenToClient(&corner);
        dt::MouseDown(Manager().m_hWnd, corner);
        dt::MouseMove(Manager().m_hWnd, POINT{corner.x + c.dx, corner.y + c.dy});
        dt::MouseUp(Manager().m_hWnd, POINT{corner.x + c.dx, corner.y + c.dy});
        dt::PumpUntilIdle();

        CRect after;
        Manager().GetWindowRect(&after);
        const int cx = std::max(window.Width() + c.dx, COXCustomizeManager::kMinTrackWidth);
        const int cy = std::max(window.Height() + c.dy, COXCustomizeManager::kMinTrackHeight);
        EXPECT_EQ(after.Width(), cx);
        EXPECT_EQ(after.Height(), cy);
        CRect nowClient;
        Manager().GetClientRect(&nowClient);
        const int dx = nowClient.Width() - client.Width();
        const int dy = nowClient.Height() - client.Height();
        const Ties t = measure();
        EXPECT_EQ(t.bar, CRect(before.bar.left, before.bar.top, before.bar.right, before.bar.bottom + dy));
        EXPECT_EQ(t.title, CRect(before.title.left, before.title.top, before.title.right + dx, before.title.bottom));
        EXPECT_EQ(t.top, CRect(before.top.left, before.top.top, before.top.right + dx, before.top.bottom));
        EXPECT_EQ(t.bottom,
                  CRect(before.bottom.left, before.bottom.top + dy, before.bottom.right + dx, before.bottom.bottom + dy));
        for (auto [was, is] : {std::pair{before.ok, t.ok}, {before.cancel, t.cancel}, {before.apply, t.apply}}) {
            was.OffsetRect(dx, dy);
            EXPECT_EQ(is, was);
        }
        EXPECT_EQ(Manager().GetPageRect(), CRect(t.top.left, t.top.bottom, t.top.right, t.bottom.top));
        CRect pageRect;
        alpha.GetWindowRect(&pageRect);
        Manager().ScreenToClient(&pageRect);
        EXPECT_EQ(pageRect, Manager().GetPageRect());
    }
}

TEST_F(CustomizeManagerTest, APageRefusingToCloseKeepsTheDialogOnIt)
{
    CTestPage& alpha = NewPage("alpha", u"Alpha");
    CTestPage& beta = NewPage("beta", u"Beta");
    alpha.m_refuseClose = TRUE;
    Manager().RegisterPage(&alpha, 0);
    Manager().RegisterPage(&beta, 0);
    ASSERT_TRUE(Open());
    ClickPage(&beta);
    ASSERT_EQ(Manager().GetActivePage(), &beta);

    calls.clear();
    CRect ok = ChildRect(IDOK);
    dt::Click(Manager().m_hWnd, ok.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(Manager().m_hWnd));
    EXPECT_EQ(Manager().GetActivePage(), &alpha);
    EXPECT_TRUE(alpha.IsWindowVisible());
    EXPECT_FALSE(beta.IsWindowVisible());
    EXPECT_EQ(TitleText(), CString(u"Alpha"));
    EXPECT_EQ(calls, (std::vector<std::string>{"alpha close ok"}));

    // Cancel with consent ends the dialog by destroying its window; the
    // pages' windows go, the pages and their registration stay.
    alpha.m_refuseClose = FALSE;
    calls.clear();
    dt::Click(Manager().m_hWnd, ChildRect(IDCANCEL).CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(Manager().m_hWnd));
    EXPECT_EQ(calls, (std::vector<std::string>{"alpha close cancel", "beta close cancel"}));
    EXPECT_FALSE(::IsWindow(alpha.m_hWnd));
    EXPECT_FALSE(::IsWindow(beta.m_hWnd));
    EXPECT_FALSE(Manager().IsInitialized());
    EXPECT_EQ(Manager().GetActivePage(), nullptr);

    // It opens again with the same pages.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Manager().GetActivePage(), &alpha);
    EXPECT_EQ(Manager().GetPageCount(), 2);
}

TEST_F(CustomizeManagerTest, APagesPictureIsKeptWithoutItsTemporaryIconAndAMissingOneAddsNothing)
{
    char tmpl[] = "/tmp/vesk-customize-XXXXXX";
    const std::filesystem::path scratch = mkdtemp(tmpl);
    g_imagePath = (scratch / "page.bmp").string();
    customize_test::WriteBitmap(g_imagePath, 200, 40, 40);
    vesk::gdi::SetImageResourceLookup(&LookUpTestImage);

    CTestPage& plain = NewPage("plain", u"Plain");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Manager().AppendPage(&plain));
    const int images = Manager().GetIconList().GetImageCount();

    CTestPage& pictured = NewPage("pictured", u"Pictured", u"Customize", kPageImage);
    const size_t live = vesk::gdi::LiveObjectCount();
    ASSERT_TRUE(Manager().AppendPage(&pictured));
    EXPECT_EQ(vesk::gdi::LiveObjectCount(), live);
    EXPECT_EQ(Manager().GetIconList().GetImageCount(), images + 1);
    HSHBGROUP group = 0;
    int item = -1;
    ASSERT_TRUE(Manager().FindPage(&pictured, group, item));
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    ASSERT_TRUE(Manager().GetShortcutBar().GetGroupListItem(group, &lv));
    EXPECT_EQ(lv.iImage, images);
    ASSERT_TRUE(Manager().FindPage(&plain, group, item));
    lv.iItem = item;
    ASSERT_TRUE(Manager().GetShortcutBar().GetGroupListItem(group, &lv));
    EXPECT_LT(lv.iImage, 0); // no picture of its own

    // A picture that cannot be loaded: the page is not added and the group
    // made for it goes again; one that existed stays.
    CTestPage& lost = NewPage("lost", u"Lost", u"New group", kMissingImage);
    EXPECT_FALSE(Manager().AppendPage(&lost));
    EXPECT_EQ(Manager().GetShortcutBar().GetGroupCount(), 1);
    CTestPage& lostHere = NewPage("lost here", u"Lost here", u"Customize", kMissingImage);
    EXPECT_FALSE(Manager().AppendPage(&lostHere));
    EXPECT_EQ(Manager().GetGroupPageCount(u"Customize"), 2);
    std::filesystem::remove_all(scratch);
}

TEST_F(CustomizeManagerTest, TipRequestsGetTheDescriptionCutToTheBuffer)
{
    CTestPage& alpha = NewPage("alpha", u"Alpha");
    CTestPage& beta = NewPage("beta", u"Beta");
    alpha.m_tooltip = CString(std::u16string(100, u'x').c_str());
    Manager().RegisterPage(&alpha, 0);
    Manager().RegisterPage(&beta, 0);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Manager().SetPageTooltip(&beta, u"Second page"));
    CTestPage& stranger = NewPage("stranger", u"Stranger");
    EXPECT_FALSE(Manager().SetPageTooltip(&stranger, u"none"));

    struct Case {
        CTestPage* page;
        std::u16string expected;
    };
    const Case cases[] = {{&alpha, std::u16string(80, u'x')}, {&beta, u"Second page"}};
    for (const Case& c : cases) {
        HSHBGROUP group = 0;
        int item = -1;
        ASSERT_TRUE(Manager().FindPage(c.page, group, item));
        // A buffer of 80 characters followed by guards that must stay.
        struct {
            SHBINFOTIP tip;
            char16_t guard[4];
        } request{};
        for (int i = 0; i < 3; ++i) request.guard[i] = u'#';
        NMSHORTCUTBAR nm{};
        nm.hdr.hwndFrom = Manager().GetShortcutBar().m_hWnd;
        nm.hdr.idFrom = COXCustomizeManager::IDC_SHORTCUT_BAR;
        nm.hdr.code = SHB_NOTIFY_GET_ITEM_TIP_TEXT;
        nm.hGroup = group;
        nm.nItem = item;
        nm.lParam = reinterpret_cast<LPARAM>(&request.tip);
        EXPECT_EQ(Manager().SendMessage(WM_NOTIFY, COXCustomizeManager::IDC_SHORTCUT_BAR, reinterpret_cast<LPARAM>(&nm)),
                  1);
        const size_t length = std::char_traits<char16_t>::length(request.tip.szText);
        EXPECT_EQ(std::u16string(request.tip.szText, std::min<size_t>(length, 80)), c.expected);
        EXPECT_EQ(std::u16string(request.guard), u"###");
    }
}

} // namespace
