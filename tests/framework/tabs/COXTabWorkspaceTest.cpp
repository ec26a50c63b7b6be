// The window tabs of a sample MDI application, driven as the user drives
// them: titles, the order tabs are made in, moving and re-titling, clicks,
// the context menu, hovering, dragging over the tabs, the shared fonts and
// how the tabs are drawn.
#include "tests/framework/tabs/SampleMdiFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "framework/tabs/CTabTrackingWindow.h"
#include "platform/base/utf.h"

#include "platform/mfc/afxole.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace tabtest;
namespace dt = vesk::display::test;

namespace {

class TabWorkspaceTest : public SampleMdiFixture {
protected:
    COXTabWorkspace& Ws() { return tabs_.m_workspace; }
    // Children A, B, C opened in that order, then the tabs attached.
    void OpenThree(DWORD style = TCS_BOTTOM)
    {
        for (const char16_t* name : {u"A.txt", u"B.txt", u"C.txt"}) children_.push_back(OpenChild(name));
        ASSERT_TRUE(tabs_.Attach(frame_, style));
        dt::PumpUntilIdle();
        ASSERT_EQ(TabTexts(), "A.txt|B.txt|C.txt");
    }
    CMDIChildWnd* Active() { return frame_->MDIGetActive(); }
    // A point of the tab control where no tab is: right of the last one.
    POINT EmptySpot()
    {
        CRect last;
        Ws().GetItemRect(Ws().GetItemCount() - 1, &last);
        return POINT{last.right + 30, last.CenterPoint().y};
    }
    std::vector<CSampleChild*> children_;
};

} // namespace

TEST_F(TabWorkspaceTest, TabTitlesCutAnAnchorAndFallBackToTheWindowText)
{
    const struct {
        const char16_t* docTitle;
        const char16_t* caption; // answered to the caption request when set
        const char* title;
    } cases[] = {
        {u"name.html#a", nullptr, "name"},
        {u"name.html", nullptr, "name.html"},
        {u"page.htm#top", nullptr, "page"},
        {u"a#b#c", nullptr, "a#b"},
        {u"#x", nullptr, "Window text"},
        {u"", nullptr, "Window text"},
        {u"name.html#a", u"Pad caption", "Pad caption"},
    };
    CSampleChild* child = OpenChild(u"doc.txt");
    ASSERT_NE(child, nullptr);
    for (const auto& c : cases) {
        SetDocTitle(child, c.docTitle);
        // (A new document title renames the frame.)
        child->SetWindowText(u"Window text");
        child->answersCaption = c.caption != nullptr;
        child->caption = c.caption ? c.caption : u"";
        EXPECT_EQ(Narrow(Ws().GetTabTitle(child)), c.title) << vesk::Utf16ToUtf8(c.docTitle);
    }
    // A child frame without a document.
    auto* bare = new CMDIChildWnd; // deletes itself with its window
    ASSERT_TRUE(bare->Create(nullptr, u"Bare frame", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CFrameWnd::rectDefault, frame_));
    EXPECT_EQ(Narrow(Ws().GetTabTitle(bare)), "Bare frame");
    bare->DestroyWindow();
}

TEST_F(TabWorkspaceTest, NewChildrenGetTheirTabsAtTheEndAndHiddenOnesLoseThem)
{
    // Attaching makes tabs for children new to the pass: the reverse of
    // their Z order, the topmost (the last opened) last.
    OpenThree();
    EXPECT_EQ(Ws().GetCurSel(), 2);
    EXPECT_EQ(tabs_.GetTabWindow(2), children_[2]);
    // A child opened later waits for the next pass that adds windows.
    CSampleChild* d = OpenChild(u"D.txt");
    Ws().UpdateContents(FALSE);
    EXPECT_EQ(TabTexts(), "A.txt|B.txt|C.txt");
    Ws().UpdateContents(TRUE);
    EXPECT_EQ(TabTexts(), "A.txt|B.txt|C.txt|D.txt");
    // A tab new to the pass is not selected by it; the next pass selects the
    // active child's tab.
    EXPECT_EQ(Ws().GetCurSel(), 2);
    Ws().UpdateContents(FALSE);
    EXPECT_EQ(Ws().GetCurSel(), 3);
    // SelectTab gives a child without a tab one at the end.
    CSampleChild* e = OpenChild(u"E.txt");
    Ws().SelectTab(e);
    EXPECT_EQ(TabTexts(), "A.txt|B.txt|C.txt|D.txt|E.txt");
    EXPECT_EQ(Ws().GetCurSel(), 4);
    // A hidden child loses its tab; shown again it gets one at the end.
    children_[1]->ShowWindow(SW_HIDE);
    Ws().UpdateContents(TRUE);
    EXPECT_EQ(TabTexts(), "A.txt|C.txt|D.txt|E.txt");
    children_[1]->ShowWindow(SW_SHOW);
    Ws().UpdateContents(TRUE);
    EXPECT_EQ(TabTexts(), "A.txt|C.txt|D.txt|E.txt|B.txt");
    // A new title reaches its tab.
    SetDocTitle(d, u"");
    d->SetWindowText(u"D renamed");
    Ws().UpdateContents(FALSE);
    EXPECT_EQ(TabTexts(), "A.txt|C.txt|D renamed|E.txt|B.txt");
    // A destroyed child's tab goes with it.
    e->MDIDestroy();
    dt::PumpUntilIdle();
    EXPECT_EQ(TabTexts(), "A.txt|C.txt|D renamed|B.txt");
    EXPECT_EQ(Ws().GetEntryCount(), 4);
}

TEST_F(TabWorkspaceTest, MovingATabClampsItsTarget)
{
    const struct {
        int from, to;
        const char* order;
    } cases[] = {
        {0, 2, "B|C|A|D"}, {1, -1, "A|C|D|B"}, {2, 9, "A|B|D|C"}, {3, 0, "D|A|B|C"},
        {-1, 0, "A|B|C|D"}, {4, 0, "A|B|C|D"}, {2, 2, "A|B|C|D"},
    };
    std::vector<CSampleChild*> initial;
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) initial.push_back(OpenChild(name));
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    for (const auto& c : cases) {
        Ws().MoveTab(c.from, c.to);
        EXPECT_EQ(TabTexts(), c.order) << c.from << " to " << c.to;
        EXPECT_EQ(Ws().GetEntryCount(), 4);
        // Back to A B C D: each window's tab to its place.
        for (int i = 0; i < 4; ++i) Ws().MoveTab(Ws().IndexOfWindow(initial[static_cast<size_t>(i)]->m_hWnd), i);
        ASSERT_EQ(TabTexts(), "A|B|C|D");
    }
    // One tab alone never moves (nor is lost).
    for (int i = 1; i < 4; ++i) initial[static_cast<size_t>(i)]->MDIDestroy();
    Ws().MoveTab(0, 5);
    EXPECT_EQ(TabTexts(), "A");
}

TEST_F(TabWorkspaceTest, OnlyTheModifiedMarkerComingOrGoingKeepsTheLayout)
{
    const struct {
        const char16_t* from;
        const char16_t* to;
        BOOL relayout;
    } cases[] = {
        {u"a.txt", u"a.txt*", FALSE}, {u"a.txt*", u"a.txt", FALSE}, {u"a.txt", u"a.txt", FALSE},
        {u"a.txt", u"b.txt", TRUE},   {u"a.txt", u"a.txt**", TRUE}, {u"a.txt*", u"b.txt", TRUE},
        {u"a.txt", u"*a.txt", TRUE},  {u"a.txt", u"a.tx*", TRUE},
    };
    CSampleChild* child = OpenChild(u"a.txt");
    ASSERT_TRUE(tabs_.Attach(frame_, TCS_BOTTOM));
    for (const auto& c : cases) {
        tabs_.UpdateTabTitle(child, c.from);
        tabs_.m_bLayoutPending = FALSE;
        EXPECT_EQ(tabs_.UpdateTabTitle(child, c.to), c.relayout)
            << vesk::Utf16ToUtf8(c.from) << " -> " << vesk::Utf16ToUtf8(c.to);
        EXPECT_EQ(tabs_.m_bLayoutPending, c.relayout);
        EXPECT_EQ(TabTexts(), vesk::Utf16ToUtf8(c.to));
    }
    // A window without a tab.
    CWnd stranger;
    EXPECT_FALSE(tabs_.UpdateTabTitle(&stranger, u"x"));
}

TEST_F(TabWorkspaceTest, AClickActivatesItsChildAndTheSelectedTabSendsNoActivation)
{
    OpenThree();
    ASSERT_EQ(Active(), children_[2]);
    const int before = Activations();
    dt::Click(Ws().m_hWnd, TabCenter(0));
    dt::PumpUntilIdle();
    EXPECT_EQ(Active(), children_[0]);
    EXPECT_EQ(Ws().GetCurSel(), 0);
    EXPECT_GT(Activations(), before);
    // The children were not maximised to switch.
    EXPECT_FALSE(children_[0]->IsZoomed());
    EXPECT_FALSE(children_[2]->IsZoomed());
    EXPECT_NE(::GetFocus(), Ws().m_hWnd) << "the tabs never take the focus";
    // The selected tab again: nothing is sent.
    const int after = Activations();
    POINT elsewhere = TabCenter(0);
    elsewhere.x += 3;
    dt::Click(Ws().m_hWnd, elsewhere);
    dt::PumpUntilIdle();
    EXPECT_EQ(Activations(), after);
    EXPECT_EQ(Active(), children_[0]);
}

TEST_F(TabWorkspaceTest, ADoubleClickMaximisesAndAnotherRestores)
{
    OpenThree();
    dt::Click(Ws().m_hWnd, TabCenter(1));
    dt::PumpUntilIdle();
    ASSERT_EQ(Active(), children_[1]);
    const struct {
        bool zoomed;
    } steps[] = {{true}, {false}, {true}};
    for (const auto& s : steps) {
        dt::DoubleClick(Ws().m_hWnd, TabCenter(1));
        dt::PumpUntilIdle();
        EXPECT_EQ(children_[1]->IsZoomed() != FALSE, s.zoomed);
        EXPECT_EQ(Active(), children_[1]);
    }
    // Maximised children stay maximised when another tab is clicked, and
    // drawing is on again after the switch.
    dt::Click(Ws().m_hWnd, TabCenter(2));
    dt::PumpUntilIdle();
    EXPECT_EQ(Active(), children_[2]);
    EXPECT_TRUE(children_[2]->IsZoomed());
    EXPECT_EQ(g_bMdiRedrawFrozen, 0);
}

TEST_F(TabWorkspaceTest, TheContextMenuOffersSixCommandsRoutedThroughTheView)
{
    OpenThree();
    g_nTabContextMenuIndex = -1;
    // Right of the tabs: no menu.
    dt::MouseDown(Ws().m_hWnd, EmptySpot(), dt::Button::Right);
    dt::MouseUp(Ws().m_hWnd, EmptySpot(), dt::Button::Right);
    dt::PumpUntilIdle();
    EXPECT_EQ(g_nTabContextMenuIndex, -1);
    for (CSampleChild* child : children_) EXPECT_TRUE(ViewOf(child)->menuItems.empty());

    // On the second tab: the menu of its view; the keys pick "Move First".
    dt::MouseDown(Ws().m_hWnd, TabCenter(1), dt::Button::Right);
    dt::Press(VK_DOWN);
    dt::Press(VK_DOWN);
    dt::Press(VK_RETURN);
    dt::MouseUp(Ws().m_hWnd, TabCenter(1), dt::Button::Right);
    dt::PumpUntilIdle();
    CSampleView* view = ViewOf(children_[1]);
    const std::vector<std::string> items{"Close=57602",     "Move First=40342",    "Move Last=40343",
                                         "Move Next=40344", "Move Previous=40345", "Sort Tabs=40346"};
    EXPECT_EQ(view->menuItems, items);
    EXPECT_EQ(g_nTabContextMenuIndex, 1);
    EXPECT_EQ(view->commands, std::vector<UINT>{40342});
    EXPECT_TRUE(ViewOf(children_[0])->commands.empty());
    g_nTabContextMenuIndex = -1;
}

TEST_F(TabWorkspaceTest, RestingOnATabShowsItsPathAndLeavingClearsIt)
{
    OpenThree();
    const std::u16string pathA = children_[0]->GetActiveDocument()->GetPathName().View().data();
    const std::u16string pathB = children_[1]->GetActiveDocument()->GetPathName().View().data();
    auto& texts = frame_->statusTexts;
    texts.clear();
    dt::MouseMove(Ws().m_hWnd, TabCenter(0));
    dt::PumpUntilIdle();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), pathA);
    dt::MouseMove(Ws().m_hWnd, TabCenter(1));
    dt::PumpUntilIdle();
    EXPECT_EQ(texts.back(), pathB);
    const size_t shown = texts.size();
    POINT within = TabCenter(1);
    within.x += 2;
    dt::MouseMove(Ws().m_hWnd, within);
    dt::PumpUntilIdle();
    EXPECT_EQ(texts.size(), shown) << "the same tab is not shown again";
    // Off the tabs, then out of the control.
    dt::MouseMove(Ws().m_hWnd, EmptySpot());
    dt::PumpUntilIdle();
    EXPECT_EQ(texts.back(), u"");
    dt::MouseMove(Ws().m_hWnd, TabCenter(1));
    dt::PumpUntilIdle();
    EXPECT_EQ(texts.back(), pathB) << "back on the same tab, its path again";
    dt::MouseMove(frame_->m_hWndMDIClient, POINT{40, 40});
    dt::PumpUntilIdle();
    EXPECT_EQ(texts.back(), u"");
    EXPECT_EQ(Ws().m_nHoverTab, -1);
    EXPECT_FALSE(Ws().m_bLeaveTracked);

    // With the preference off the paths are not shown.
    g_bShowMDITabPaths = 0;
    texts.clear();
    dt::MouseMove(Ws().m_hWnd, TabCenter(0));
    dt::PumpUntilIdle();
    g_bShowMDITabPaths = 1;
    for (const auto& text : texts) EXPECT_EQ(text, u"");
}

TEST_F(TabWorkspaceTest, DraggingOverTheTabsActivatesEachChildOnce)
{
    OpenThree();
    COXTabWorkspaceDropTarget& target = Ws().m_dropTarget;
    std::vector<CMDIChildWnd*> activated;
    int count = Activations();
    // Over tab 0, still tab 0, tab 1, still 1, tab 2: three activations.
    for (int tab : {0, 0, 1, 1, 2}) {
        EXPECT_EQ(target.OnDragOver(&Ws(), nullptr, 0, CPoint(TabCenter(tab))), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
        if (Activations() != count) activated.push_back(Active());
        count = Activations();
    }
    EXPECT_EQ(activated, (std::vector<CMDIChildWnd*>{children_[0], children_[1], children_[2]}));
    // Leaving and coming back to the same tab activates it again.
    target.OnDragLeave(&Ws());
    EXPECT_EQ(target.m_nLastDragTab, -1);
    target.OnDragOver(&Ws(), nullptr, 0, CPoint(TabCenter(2)));
    EXPECT_GT(Activations(), count);
}

namespace {

// A window that starts a drag of some text when it is pressed; the drag's
// pointer moves come from a timer, as the user's would during the drag.
class CDragSourceWnd : public CWnd {
public:
    DROPEFFECT result = 0xFFFF;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        COleDataSource source;
        HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(char16_t));
        std::memcpy(::GlobalLock(text), u"abc", 4 * sizeof(char16_t));
        ::GlobalUnlock(text);
        source.CacheGlobalData(CF_UNICODETEXT, text);
        result = source.DoDragDrop(DROPEFFECT_COPY);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDragSourceWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

std::vector<std::function<void()>>* g_dragSteps = nullptr;
size_t g_nextDragStep = 0;
void CALLBACK DragStepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_dragSteps && g_nextDragStep < g_dragSteps->size()) (*g_dragSteps)[g_nextDragStep++]();
}

} // namespace

TEST_F(TabWorkspaceTest, ARealDragOverThreeTabsBringsEachChildForwardOnce)
{
    OpenThree();
    CDragSourceWnd source;
    ASSERT_TRUE(source.CreateEx(0, nullptr, u"Drag source", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 10, 160, 120,
                                nullptr, nullptr));
    dt::PumpUntilIdle();
    std::vector<CMDIChildWnd*> activated;
    int count = Activations();
    const auto note = [&] {
        if (Activations() != count) activated.push_back(Active());
        count = Activations();
    };
    const auto over = [&](int tab) {
        return [&, tab] {
            dt::MouseMove(Ws().m_hWnd, TabCenter(tab));
            note();
        };
    };
    std::vector<std::function<void()>> steps{over(0), over(0), over(1), over(1), over(2), [&] { note(); },
                                             [] { dt::Press(VK_ESCAPE); },
                                             [&] { dt::MouseUp(Ws().m_hWnd, TabCenter(2)); }};
    g_dragSteps = &steps;
    g_nextDragStep = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &DragStepTimer);
    dt::MouseDown(source.m_hWnd, CPoint(20, 20));
    dt::PumpUntil([&] { return g_nextDragStep == steps.size() && source.result != 0xFFFF; }, 5000);
    ::KillTimer(nullptr, timer);
    g_dragSteps = nullptr;
    dt::PumpUntilIdle();
    // The tabs take nothing from the drop; each was brought forward once.
    EXPECT_EQ(source.result, static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_EQ(activated, (std::vector<CMDIChildWnd*>{children_[0], children_[1], children_[2]}));
    source.DestroyWindow();
    dt::PumpUntilIdle();
}

TEST_F(TabWorkspaceTest, TheSelectedTabIsFilledWithTheCurrentTabColourWhenHighlighted)
{
    EnsureBuiltinSyntaxColors();
    CSyntaxColorItem* element = FindSyntaxColor(u"background current tab");
    ASSERT_NE(element, nullptr);
    const COLORREF saved = element->m_color;
    element->m_color = RGB(255, 220, 0);
    OpenThree();
    const struct {
        int highlight;
        COLORREF selectedFill;
    } cases[] = {{1, RGB(255, 220, 0)}, {0, ::GetSysColor(COLOR_BTNFACE)}};
    for (const auto& c : cases) {
        g_bHighlightCurrentTab = c.highlight;
        Ws().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
        dt::PumpUntilIdle();
        CRect selected, other;
        Ws().GetItemRect(2, &selected);
        Ws().GetItemRect(0, &other);
        // Just inside the item's corner, clear of the text and the edges.
        EXPECT_EQ(dt::PixelAt(Ws().m_hWnd, selected.left + 4, selected.top + 4), c.selectedFill) << c.highlight;
        EXPECT_EQ(dt::PixelAt(Ws().m_hWnd, other.left + 4, other.top + 4), ::GetSysColor(COLOR_BTNFACE));
    }
    g_bHighlightCurrentTab = 1;
    element->m_color = saved;
}

TEST_F(TabWorkspaceTest, OneWorkspaceGoingLeavesTheOtherItsBoldFont)
{
    OpenThree();
    HFONT before = reinterpret_cast<HFONT>(Ws().SendMessage(WM_GETFONT));
    ASSERT_NE(before, nullptr);
    auto* second = new CSampleFrame;
    ASSERT_TRUE(second->Create(nullptr, u"Second", WS_OVERLAPPEDWINDOW, CRect(40, 40, 400, 300)));
    {
        auto other = std::make_unique<COXTabClientWnd>();
        ASSERT_TRUE(other->Attach(second, TCS_BOTTOM));
        // The new pair reached the first control too.
        HFONT now = reinterpret_cast<HFONT>(Ws().SendMessage(WM_GETFONT));
        EXPECT_EQ(now, reinterpret_cast<HFONT>(other->m_workspace.SendMessage(WM_GETFONT)));
        EXPECT_EQ(now, COXTabWorkspace::GetTabFont(TRUE));
        other->Detach();
    }
    second->DestroyWindow();
    dt::PumpUntilIdle();
    // The first workspace still draws its selected tab in a live bold font.
    HFONT bold = COXTabWorkspace::GetTabFont(TRUE);
    LOGFONT lf{};
    ASSERT_EQ(::GetObject(bold, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(reinterpret_cast<HFONT>(Ws().SendMessage(WM_GETFONT)), bold);
    Ws().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect selected;
    Ws().GetItemRect(Ws().GetCurSel(), &selected);
    int black = 0;
    for (int y = selected.top; y < selected.bottom; ++y)
        for (int x = selected.left; x < selected.right; ++x)
            if (dt::PixelAt(Ws().m_hWnd, x, y) == RGB(0, 0, 0)) ++black;
    EXPECT_GT(black, 10) << "the selected tab's text is drawn";
}

TEST_F(TabWorkspaceTest, SnapshotsOfTheTabStyles)
{
    // (Tabs at the left and right have their own snapshots, beside their
    // layout checks in the tab client's tests.)
    const struct {
        const char* name;
        DWORD style;
    } styles[] = {
        {"tabs-bottom.png", 0x243},
        {"tabs-top.png", 0},
        {"tabs-buttons.png", TCS_BUTTONS},
        {"tabs-buttons-bottom.png", TCS_BUTTONS | TCS_BOTTOM},
    };
    for (const char16_t* name : {u"alpha.txt", u"beta.cpp", u"gamma.html"}) children_.push_back(OpenChild(name));
    for (const auto& s : styles) {
        ASSERT_TRUE(tabs_.Attach(frame_, s.style)) << s.name;
        frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        dt::PumpUntilIdle();
        EXPECT_TRUE(Ws().IsWindowVisible()) << s.name;
        // The MDI client keeps room to show the children.
        CRect client;
        ::GetClientRect(frame_->m_hWndMDIClient, &client);
        EXPECT_GT(client.Width(), 300) << s.name;
        EXPECT_GT(client.Height(), 150) << s.name;
        std::printf("snapshot: %s\n", Snapshot(frame_->m_hWnd, s.name).c_str());
        ASSERT_TRUE(tabs_.Detach());
    }
}

TEST_F(TabWorkspaceTest, TheTrackingWindowClearsTheStatusTextWhenThePointerLeaves)
{
    CTabTrackingWindow tracker;
    ASSERT_TRUE(tracker.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), frame_, 0));
    tracker.m_nIndex = 4;
    frame_->statusTexts.clear();
    // The pointer is far away: the index goes.
    ::SetCursorPos(600, 600);
    tracker.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(frame_->statusTexts, std::vector<std::u16string>{u""});
    EXPECT_EQ(tracker.m_nIndex, -1);
    EXPECT_EQ(g_tabTrackingWindow.m_nIndex, -1);
    EXPECT_EQ(g_tabTrackingWindow.m_hWnd, nullptr);
    tracker.DestroyWindow();
}

TEST_F(TabWorkspaceTest, AChildDestroyedBehindTheTabsBackLosesItsTab)
{
    OpenThree();
    // Destroyed directly, not through the MDI client: the tabs hear nothing.
    ::DestroyWindow(children_[1]->m_hWnd);
    dt::PumpUntilIdle();
    EXPECT_EQ(tabs_.GetTabWindow(1), nullptr) << "a gone window is no window";
    // Hovering, clicking and moving leave the dead tab alone.
    dt::MouseMove(Ws().m_hWnd, TabCenter(1));
    dt::Click(Ws().m_hWnd, TabCenter(1));
    dt::PumpUntilIdle();
    Ws().MoveTab(1, 0);
    EXPECT_EQ(TabTexts(), "A.txt|C.txt") << "moving a dead tab drops it";
    // The next pass takes out what is left of destroyed children.
    ::DestroyWindow(children_[2]->m_hWnd);
    Ws().UpdateContents(FALSE);
    EXPECT_EQ(TabTexts(), "A.txt");
    EXPECT_EQ(tabs_.GetTabWindow(0), children_[0]);
}
