// The workspace panel's list of tabs: which tab is current after a tab is
// removed, the information tab's pages, the limits on adding, the strip of
// tab buttons, and the shown flags kept in the settings.
#include "projects/CProjectPanel.h"

#include "controls/CToolsBitmapButton.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

void AddFour(CProjectPanel& panel)
{
    for (const char16_t* name : {u"Tools", u"Class", u"Files", u"Package"})
        ASSERT_GE(panel.AddTab(CProjectPanel::kFilesTab, name, u"", u"", u"", 0), 0);
}

} // namespace

TEST(ProjectPanelTabs, RemovingATabKeepsTheCurrentOneOrTheOneTakingItsPlace)
{
    const struct {
        int current, removed;
        const char* now; // the current tab's name afterwards
    } cases[] = {
        {2, 0, "Files"},   {2, 3, "Files"},   {2, 2, "Package"},
        {3, 3, "Files"},   {0, 0, "Class"},   {1, 7, "Class"},
    };
    for (const auto& c : cases) {
        CProjectPanel panel;
        AddFour(panel);
        ASSERT_TRUE(panel.SelectTab(c.current));
        EXPECT_EQ(panel.RemoveTab(c.removed), c.removed < 4);
        EXPECT_EQ(U8(panel.GetTabName(panel.GetCurrentTab())), c.now) << c.current << " less " << c.removed;
    }
    CProjectPanel panel;
    ASSERT_EQ(panel.AddTab(CProjectPanel::kToolsTab, u"Only", u"", u"", u"", 0), 0);
    EXPECT_TRUE(panel.RemoveTab(0));
    EXPECT_EQ(panel.GetCurrentTab(), -1);
}

TEST(ProjectPanelTabs, TheInformationTabShowsThePageItsPathNames)
{
    CProjectPanel panel;
    AddFour(panel);
    const struct {
        const char16_t* path;
        bool shown;
        bool info;
        const char* page;
        int current;
    } cases[] = {
        {u"Info/Search", true, true, "Search", -1},
        {u"info/Favorites", true, true, "Favorites", -1},
        {u"files/anything", true, false, "Favorites", 2},
        {u"Nowhere/Search", false, false, "Favorites", 2},
        {u"", false, false, "Favorites", 2},
        {nullptr, false, false, "Favorites", 2},
    };
    for (const auto& c : cases) {
        const std::string what = c.path ? U8(c.path) : "null";
        EXPECT_EQ(panel.ShowTabPath(c.path), c.shown) << what;
        EXPECT_EQ(panel.IsInfoTabActive(), c.info) << what;
        EXPECT_EQ(U8(panel.GetInfoPage()), c.page) << what;
        EXPECT_EQ(panel.GetCurrentTab(), c.current) << what;
    }
    // Selecting a tree tab leaves the information tab.
    EXPECT_TRUE(panel.SelectTab(0));
    EXPECT_FALSE(panel.IsInfoTabActive());
}

TEST(ProjectPanelTabs, OnlyKnownKindsAndAtMostThirtyTwoTabsAreAdded)
{
    CProjectPanel panel;
    const struct {
        int kind;
        bool added;
    } kinds[] = {{-2, false}, {-1, true}, {0, true}, {4, true}, {5, false}};
    for (const auto& k : kinds)
        EXPECT_EQ(panel.AddTab(k.kind, u"tab", u"", u"", u"", 0) >= 0, k.added) << k.kind;
    for (int next = panel.GetTabCount(); next < CProjectPanel::kMaxTabs; ++next)
        ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"more", u"", u"", u"", 0), next);
    EXPECT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"one too many", u"", u"", u"", 0), -1);
    // Adding never changed the current tab.
    EXPECT_EQ(panel.GetCurrentTab(), 0);
}

// The strip of tab buttons on a panel with a window: one button per shown
// tab side by side at the bottom, a hidden tab's button out of the row, a
// click on a button selects its tab, and after a removal each button still
// selects the tab it shows.
TEST(ProjectPanelTabs, TheButtonStripFollowsTheShownTabsAndSelectsThem)
{
    CWinApp app(u"ProjectPanelStrip");
    // The frame deletes itself when its window goes.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CProjectPanel panel;
    // The first tab comes before the panel has its window: its button comes with the layout.
    ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"Tools", u"", u"", u"", 0), 0);
    ASSERT_TRUE(panel.Create(frame, 0xE900));
    panel.MoveWindow(0, 0, 200, 200);
    for (const char16_t* name : {u"Class", u"Files", u"Package"})
        ASSERT_GE(panel.AddTab(CProjectPanel::kFilesTab, name, u"", u"", u"", 0), 0);
    CRect client;
    panel.GetClientRect(&client);
    auto lefts = [&] {
        std::vector<int> xs;
        for (int i = 0; i < panel.GetTabCount(); ++i) {
            CToolsBitmapButton* button = panel.GetTabButton(i);
            if (!button || !button->m_hWnd || !(button->GetStyle() & WS_VISIBLE)) {
                xs.push_back(-1);
                continue;
            }
            CRect r;
            button->GetWindowRect(&r);
            panel.ScreenToClient(&r);
            EXPECT_EQ(r.top, client.bottom - 23);
            EXPECT_EQ(r.Width(), 22);
            EXPECT_EQ(r.Height(), 24);
            xs.push_back(r.left);
        }
        return xs;
    };
    EXPECT_EQ(lefts(), (std::vector<int>{8, 30, 52, 74}));
    panel.SetTabShown(1, false);
    EXPECT_EQ(lefts(), (std::vector<int>{8, -1, 30, 52}));

    // A click on the "Package" button.
    auto click = [&](int index) {
        const int id = panel.GetTabButton(index)->GetDlgCtrlID();
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(panel.GetTabButton(index)->m_hWnd));
    };
    click(3);
    EXPECT_EQ(U8(panel.GetTabName(panel.GetCurrentTab())), "Package");
    // "Tools" goes: "Package" is third now and its button still selects it.
    ASSERT_TRUE(panel.RemoveTab(0));
    click(2);
    EXPECT_EQ(U8(panel.GetTabName(panel.GetCurrentTab())), "Package");
    click(1);
    EXPECT_EQ(U8(panel.GetTabName(panel.GetCurrentTab())), "Files");
    EXPECT_EQ(lefts(), (std::vector<int>{-1, 8, 30}));
    panel.DestroyWindow();
    frame->DestroyWindow();
}

// Shown flags of the older form, keyed by position, are read once when the
// panel is made: the section goes at once, and the next save writes names.
TEST(ProjectPanelTabs, OldPositionKeyedShownFlagsAreReadOnceAndSavedByName)
{
    CWinApp app(u"ProjectPanelLegacy");
    app.WriteProfileString(u"WorkspaceTabsVisible", nullptr, nullptr);
    app.WriteProfileInt(u"WorkspaceTabsVisible", u"0", 1);
    app.WriteProfileInt(u"WorkspaceTabsVisible", u"1", 0);
    app.WriteProfileInt(u"WorkspaceTabsVisible", u"Second", 1); // the old form wins while it is read
    {
        CProjectPanel panel;
        EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"WorkspaceTabsVisible", u"0", -1)), -1);
        ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"First", u"", u"", u"", 0), 0);
        ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"Second", u"", u"", u"", 0), 1);
        ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"Third", u"", u"", u"", 0), 2);
        EXPECT_TRUE(panel.GetTabShown(0));
        EXPECT_FALSE(panel.GetTabShown(1));
        EXPECT_TRUE(panel.GetTabShown(2)) << "positions without an entry are shown";
        panel.SaveTabVisibility();
    }
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"WorkspaceTabsVisible", u"Second", -1)), 0);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"WorkspaceTabsVisible", u"First", -1)), 1);
    // The next panel reads names.
    CProjectPanel again;
    ASSERT_EQ(again.AddTab(CProjectPanel::kFilesTab, u"Second", u"", u"", u"", 0), 0);
    EXPECT_FALSE(again.GetTabShown(0));
    app.WriteProfileString(u"WorkspaceTabsVisible", nullptr, nullptr);
}

namespace {

// A hosted page's window as the panel gets it: it deletes itself when its
// window goes and leaves the panel's table on the way, as a page does.
struct PageWindow : CWnd {
    static inline int made = 0, deleted = 0;
    static inline std::u16string path, page;
    ~PageWindow() override
    {
        ++deleted;
        if (g_pProjectPanel) g_pProjectPanel->ForgetWebPanel(this);
    }
    void PostNcDestroy() override { delete this; }
    static CWnd* Make(CWnd* area, LPCTSTR p, LPCTSTR url)
    {
        path = p;
        page = url;
        auto* w = new PageWindow;
        if (!w->Create(AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 10, 10), area, 9999)) {
            delete w;
            return nullptr;
        }
        ++made;
        return w;
    }
};

} // namespace

// A page tab gets its window from the maker in the panel's tab area, with
// the tab's folder and page; the window is destroyed once whichever way it
// goes: with its tab, by itself, or with the panel.
TEST(ProjectPanelTabs, APageTabsWindowIsMadeInTheTabAreaAndDestroyedOnce)
{
    CWinApp app(u"ProjectPanelPages");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    enum class Ending { RemovedTab, WindowWentFirst, PanelWent };
    for (const Ending ending : {Ending::RemovedTab, Ending::WindowWentFirst, Ending::PanelWent}) {
        PageWindow::made = PageWindow::deleted = 0;
        {
            CProjectPanel panel;
            panel.SetWebTabMaker(&PageWindow::Make);
            ASSERT_TRUE(panel.Create(frame, 0xE900));
            panel.MoveWindow(0, 0, 200, 200);
            ASSERT_EQ(panel.AddTab(CProjectPanel::kFilesTab, u"Files", u"", u"", u"", 0), 0);
            ASSERT_EQ(panel.AddTab(CProjectPanel::kWebTab, u"Notes", u"/pages/notes.html", u"/work", u"", 0), 1);
            ASSERT_EQ(PageWindow::made, 1);
            EXPECT_EQ(PageWindow::path, u"/work");
            EXPECT_EQ(PageWindow::page, u"/pages/notes.html");
            CWnd* window = panel.GetTabWindow(u"Notes");
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(::GetDlgCtrlID(::GetParent(window->m_hWnd)), int(CProjectPanel::kTabAreaId));
            // Shown only while its tab is the current one.
            EXPECT_FALSE(window->GetStyle() & WS_VISIBLE);
            ASSERT_TRUE(panel.SelectTab(1));
            EXPECT_TRUE(window->GetStyle() & WS_VISIBLE);
            ASSERT_TRUE(panel.SelectTab(0));
            EXPECT_FALSE(window->GetStyle() & WS_VISIBLE);
            if (ending == Ending::RemovedTab) EXPECT_TRUE(panel.RemoveTab(1));
            if (ending == Ending::WindowWentFirst) {
                window->DestroyWindow();
                EXPECT_EQ(panel.GetTabWindow(u"Notes"), nullptr);
                EXPECT_TRUE(panel.SelectTab(1));
                EXPECT_TRUE(panel.RemoveTab(1));
            }
            if (ending != Ending::PanelWent) {
                EXPECT_EQ(panel.GetTabCount(), 1);
            }
        }
        EXPECT_EQ(PageWindow::deleted, 1) << int(ending);
    }
    // Without a maker a page tab is an entry without a window.
    CProjectPanel panel;
    ASSERT_TRUE(panel.Create(frame, 0xE900));
    ASSERT_EQ(panel.AddTab(CProjectPanel::kWebTab, u"Bare", u"page.html", u"/work", u"", 0), 0);
    EXPECT_EQ(panel.GetTabWindow(u"Bare"), nullptr);
    panel.DestroyWindow();
    frame->DestroyWindow();
}


// The panel's frame: 3 pixels at the left, top and bottom and none at the
// right; while docked with a caption, a band of 17 pixels at the top (at the
// left when docked at the top or bottom), never more than the room there is.
TEST(ProjectPanelFrame, TheFrameLeavesTheRightEdgeAndBandsTheCaptionSide)
{
    CWinApp app(u"ProjectPanelFrame");
    // The frame deletes itself when its window goes.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
    CProjectPanel panel;
    ASSERT_TRUE(panel.Create(frame, 0xE900));
    const DWORD style = panel.GetSizeBarStyle();
    const struct {
        DWORD align;
        bool caption;
        int width, height;
        CRect client; // in window coordinates
        BOOL band;
    } cases[] = {
        {CBRS_ALIGN_LEFT, true, 200, 300, {3, 20, 200, 297}, TRUE},
        {CBRS_ALIGN_RIGHT, true, 150, 100, {3, 20, 150, 97}, TRUE},
        {CBRS_ALIGN_TOP, true, 300, 120, {20, 3, 300, 117}, TRUE},
        {CBRS_ALIGN_BOTTOM, true, 300, 120, {20, 3, 300, 117}, TRUE},
        {CBRS_ALIGN_LEFT, false, 200, 300, {3, 3, 200, 297}, FALSE},
        // Too little room: the band stops at the bottom frame, the client is empty.
        {CBRS_ALIGN_LEFT, true, 200, 12, {3, 9, 200, 9}, TRUE},
        {CBRS_ALIGN_TOP, true, 10, 120, {10, 3, 10, 117}, TRUE},
    };
    for (const auto& c : cases) {
        panel.SetBarStyle((panel.GetBarStyle() & ~CBRS_ALIGN_ANY) | c.align);
        panel.SetSizeBarStyle(c.caption ? style : style | SIZEBAR_NOCAPTION);
        panel.SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        CRect window, client;
        panel.GetWindowRect(&window);
        panel.GetClientRect(&client);
        panel.ClientToScreen(&client);
        client.OffsetRect(-window.left, -window.top);
        EXPECT_EQ(client, c.client) << c.align << " " << c.caption << " " << c.width << "x" << c.height;
        EXPECT_EQ(panel.m_bBandShown, c.band) << c.align << " " << c.caption;
    }
    panel.DestroyWindow();
    frame->DestroyWindow();
}
