// The tab view container: its layout and hit codes, the tab row's scrolling
// and splitter, which page is active as pages come and go, the page ids,
// the scroll bars it takes from its pages, the messages it sends, and the
// tab-area width in the profile.
#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/COXTabViewContainer.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CSplitterWnd.h"
#include "tests/framework/tabs/TabContainerFixture.h"

#include <fstream>

using namespace tabstest;
namespace dt = vesk::display::test;

namespace {

// Converts by explicit length, so an empty CString gives an empty string. Titles can then be
// compared with narrow literals.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }

// Shared set-up for the tests. box_ is the container under test, and pages_ owns the page objects
// that AddPage makes, so the raw pointer AddPage returns stays valid until pages_ is cleared or
// the fixture ends.
class TabViewContainerTest : public TabsFixture {
public:
    // A container whose client area is w x h.
    void MakeContainer(int w = 600, int h = 300, CWnd* parent = nullptr)
    {
        // The container has a client edge, which eats SM_CXEDGE pixels on both sides. With an edge
        // of 2, a 600 by 300 client area needs a 604 by 304 window. The horizontal metric serves
        // for the height too, and the client check below fails if that does not hold.
        const int e = ::GetSystemMetrics(SM_CXEDGE);
        ASSERT_TRUE(box_.CreateContainer(parent ? parent : &top_, 0, 0, w + 2 * e, h + 2 * e, WS_CHILD | WS_VISIBLE, 100));
        CRect client;
        box_.GetClientRect(&client);
        ASSERT_EQ(client, CRect(0, 0, w, h));
    }
    CNotingPage* AddPage(const std::string& name, LPCTSTR title, bool active = true, DWORD style = WS_CHILD | WS_VISIBLE,
                         UINT id = 0)
    {
        pages_.push_back(std::make_unique<CNotingPage>(name));
        CNotingPage* page = pages_.back().get();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros can be used only in
        // functions that return void.
        EXPECT_TRUE(page->Make(&box_, style, u"", id));
        // The page count is the index just past the last page, so the new page is appended. The
        // page window is already a child of the container at this point.
        const int at = box_.GetPageCount();
        EXPECT_TRUE(active ? box_.InsertPage(at, page, title) : box_.InsertPageInactive(at, page, title));
        return page;
    }
    // Lists the indices of the pages on screen. A page whose window is gone yields a null pointer
    // and is left out, and IsWindowVisible also demands that the container and its parents are
    // visible.
    std::vector<int> VisiblePages()
    {
        std::vector<int> shown;
        for (int i = 0; i < box_.GetPageCount(); ++i)
            if (CWnd* p = box_.GetPageWnd(i); p && p->IsWindowVisible()) shown.push_back(i);
        return shown;
    }
    // The tests measure the four tab buttons and the vertical bar in this width, and the bottom
    // strip in H(). Both come from the system, so the expected positions follow the machine's
    // scroll bar metrics.
    int W() const { return ::GetSystemMetrics(SM_CXHSCROLL); }
    int H() const { return ::GetSystemMetrics(SM_CYHSCROLL); }
    CPoint Center(const CRect& r) const { return r.CenterPoint(); }

    // Pages before the container: the container is destroyed first.
    std::vector<std::unique_ptr<CNotingPage>> pages_;
    COXTabViewContainer box_;
};

TEST_F(TabViewContainerTest, WindowCarriesItsClassMarkAndEdgeAndTakesTheEdgeOffItsParent)
{
    // The parent gets a client edge first, so that creating the container has something to take
    // away.
    top_.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    MakeContainer();
    TCHAR cls[64] = {};
    ::GetClassName(box_.m_hWnd, cls, 64);
    EXPECT_EQ(std::u16string(cls), u"TabViewContainer");
    EXPECT_EQ(::GetWindowLongPtr(box_.m_hWnd, GWLP_USERDATA), 0x3a7b4567);
    EXPECT_TRUE(box_.GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(top_.GetExStyle() & WS_EX_CLIENTEDGE);
    ASSERT_NE(box_.GetHorzScrollBar(), nullptr);
    ASSERT_NE(box_.GetVertScrollBar(), nullptr);
    EXPECT_EQ(box_.GetHorzScrollBar()->GetDlgCtrlID(), 59904);
    EXPECT_EQ(box_.GetVertScrollBar()->GetDlgCtrlID(), 59920);
    // Without pages the container's bars have nothing to scroll.
    EXPECT_FALSE(box_.GetHorzScrollBar()->IsWindowEnabled());
}

TEST_F(TabViewContainerTest, LayoutAndHitCodesOfA600By300Container)
{
    MakeContainer();
    AddPage("a", u"Alpha");
    AddPage("b", u"Beta");
    AddPage("c", u"Gamma");
    const int w = W(), h = H();
    // The tab area starts after four buttons. If both metrics were 17, l would be 68, the page 583
    // by 283, the tab area 68 to 268 and the splitter 268 to 274.
    const int l = 4 * w;
    EXPECT_EQ(box_.GetPageRect(), CRect(0, 0, 600 - w, 300 - h));
    EXPECT_EQ(box_.GetTabAreaRect(), CRect(l, 300 - h, l + 200, 300));
    EXPECT_EQ(box_.GetSplitterRect(), CRect(l + 200, 300 - h, l + 206, 300));
    EXPECT_EQ(box_.GetPageWnd(2)->GetParent()->m_hWnd, box_.m_hWnd);
    CRect page;
    // GetWindowRect answers in screen coordinates, while GetPageRect is in the container's client
    // coordinates, hence the conversion before comparing.
    box_.GetPageWnd(2)->GetWindowRect(&page);
    box_.ScreenToClient(&page);
    EXPECT_EQ(page, box_.GetPageRect());
    // Tabs overlap by 5 pixels and are 16 wider than their titles.
    const CRect t0 = box_.GetTabRect(0), t1 = box_.GetTabRect(1);
    // Tab rectangles are measured from the left end of the tab row, not from the container's
    // client area. Callers add the tab area's left edge, and the scroll offset if the row is
    // scrolled.
    EXPECT_EQ(t0.left, 0);
    EXPECT_EQ(t1.left, t0.right - 5);
    // Halfway down the bottom strip, so that the points below differ only in x, apart from those
    // on the vertical bar and the page.
    const int y = 300 - h / 2;
    struct Case {
        const char* what;
        CPoint at;
        int code;
    };
    // Codes from 0 up are tab indices, so all the other parts have negative codes. The point at l
    // + 195 lies inside the 200 pixel area but behind the third tab, and l + 203 is the middle of
    // the 6 pixel splitter.
    const Case cases[] = {
        {"first button", {w / 2, y}, -3},
        {"previous button", {w + w / 2, y}, -4},
        {"next button", {2 * w + w / 2, y}, -5},
        {"last button", {3 * w + w / 2, y}, -6},
        {"first tab", {l + 3 + t0.Width() / 2 - 3, y}, 0},
        {"second tab", {l + t1.left + t1.Width() / 2, y}, 1},
        {"tab area past the tabs", {l + 195, y}, -9},
        {"splitter", {l + 203, y}, -7},
        {"horizontal bar", {500, y}, -1},
        {"vertical bar", {600 - w / 2, 100}, -2},
        {"size box", {600 - w / 2, y}, -10},
        {"page", {100, 100}, -11},
    };
    for (const Case& c : cases) EXPECT_EQ(box_.HitTest(c.at), c.code) << c.what;
}

TEST_F(TabViewContainerTest, TabAreaKeepsSixtyPixelsOfTheStripInNarrowContainers)
{
    const int w = W();
    struct Case {
        int width;
        int areaRight; // in client coordinates
    };
    // Page right (width - w) below 4w + 200 + 60: the area ends 60 left of
    // it, never left of the buttons.
    const Case cases[] = {{600, 4 * w + 200}, {4 * w + 200 + 60 + w, 4 * w + 200}, {4 * w + 150 + w, 4 * w + 90},
                          {4 * w + 10 + w, 4 * w}};
    // With a bar width of 17, the widths are 600, 345, 235 and 95. At 345 the page ends at 328,
    // and 60 less is 268, which just leaves the full 200. At 235 the area ends at 158, so 90 wide.
    // At 95 the limit would be 18, left of the buttons, so the area is empty at 68.
    for (const Case& c : cases) {
        COXTabViewContainer box;
        // The 4 extra pixels assume a client edge of 2 on either side, and the check on the client
        // width stops the test where the edge differs.
        ASSERT_TRUE(box.CreateContainer(&top_, 0, 0, c.width + 4, 300, WS_CHILD | WS_VISIBLE, 7));
        CRect client;
        box.GetClientRect(&client);
        ASSERT_EQ(client.Width(), c.width);
        EXPECT_EQ(box.GetTabAreaRect().right, c.areaRight) << c.width;
        EXPECT_EQ(box.GetTabAreaRect().left, 4 * w) << c.width;
    }
}

// The index used as a title is fixed when the page is inserted and does not follow the page when
// it moves.
TEST_F(TabViewContainerTest, TitleIsTheGivenTextElseTheWindowTextElseTheIndex)
{
    MakeContainer();
    AddPage("a", u"Alpha");
    AddPage("b", u"Beta");
    pages_.push_back(std::make_unique<CNotingPage>("c"));
    ASSERT_TRUE(pages_.back()->Make(&box_));
    ASSERT_TRUE(box_.InsertPage(2, pages_.back().get(), nullptr));
    pages_.push_back(std::make_unique<CNotingPage>("d"));
    ASSERT_TRUE(pages_.back()->Make(&box_, WS_CHILD, u"Named window"));
    // Inserting at 0 pushes the untitled page from index 2 to 3, yet its title is still "2". The
    // order is now d, a, b, c.
    ASSERT_TRUE(box_.InsertPage(0, pages_.back().get(), nullptr));
    EXPECT_EQ(U8(box_.GetPageTitle(3)), "2");
    EXPECT_EQ(U8(box_.GetPageTitle(0)), "Named window");
    // With four pages, 4 is one past the end. Asking for a title outside the pages gives an empty
    // string, unlike GetPageWnd, which throws for a negative index.
    EXPECT_EQ(U8(box_.GetPageTitle(4)), "");
    EXPECT_EQ(U8(box_.GetPageTitle(-1)), "");
}

TEST_F(TabViewContainerTest, BadInsertionsChangeNothing)
{
    MakeContainer();
    CNotingPage* a = AddPage("a", u"A");
    CNotingPage stray("stray");
    ASSERT_TRUE(stray.Make(&top_));
    // With one page, 0 and 1 are the valid places to insert, so 3 is too far even for appending.
    EXPECT_FALSE(box_.InsertPage(3, &stray, u"Far"));
    EXPECT_FALSE(box_.InsertPage(-1, &stray, u"Before"));
    EXPECT_FALSE(box_.InsertPage(0, nullptr, u"None"));
    // The index is valid here, but the window is already a page, and a window can be in the
    // container once.
    EXPECT_FALSE(box_.InsertPage(1, a, u"Twice"));
    EXPECT_FALSE(box_.InsertViewPage(0, nullptr, nullptr, u"No class"));
    EXPECT_FALSE(box_.DeletePage(1, FALSE));
    EXPECT_FALSE(box_.DeletePage(-1, FALSE));
    EXPECT_FALSE(box_.DeletePageByWindow(nullptr, FALSE));
    EXPECT_FALSE(box_.DeletePageByWindow(&stray, FALSE));
    EXPECT_FALSE(box_.SetActivePageIndex(5));
    EXPECT_EQ(box_.GetPageCount(), 1);
    EXPECT_EQ(box_.GetActivePageIndex(), 0);
    EXPECT_TRUE(a->IsWindowVisible());
    // Starts at a value that the call must overwrite: a failed search leaves the page count, here
    // 1, in index.
    int index = -1;
    EXPECT_FALSE(box_.FindPage(stray.m_hWnd, index));
    EXPECT_EQ(index, 1);
}

TEST_F(TabViewContainerTest, PageWindowPastTheEndIsNullAndANegativeIndexIsAnInvalidArgument)
{
    MakeContainer();
    AddPage("a", u"A");
    EXPECT_EQ(box_.GetPageWnd(1), nullptr);
    bool thrown = false;
    try {
        box_.GetPageWnd(-1);
    } catch (CInvalidArgException* e) {
        thrown = true;
        // MFC exceptions are thrown as pointers, and the handler that ends their journey has to
        // call Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(TabViewContainerTest, ActivePageFollowsInsertionsAndDeletions)
{
    struct Case {
        const char* what;
        int pages;
        int active;
        // an action on the container
        std::function<void(TabViewContainerTest&)> act;
        int activeAfter;
        std::vector<std::string> titlesAfter;
    };
    // The helpers return closures that receive the fixture when the case runs, so the table can be
    // built before any container exists.
    auto del = [](int i) { return [i](TabViewContainerTest& t) { EXPECT_TRUE(t.box_.DeletePage(i, FALSE)); }; };
    auto inactive = [](int i) {
        return [i](TabViewContainerTest& t) {
            t.pages_.push_back(std::make_unique<CNotingPage>("new"));
            // An ASSERT in here leaves just the lambda, so the checks after the action still run
            // and report as well.
            ASSERT_TRUE(t.pages_.back()->Make(&t.box_));
            ASSERT_TRUE(t.box_.InsertPageInactive(i, t.pages_.back().get(), u"N"));
        };
    };
    auto active = [](int i) {
        return [i](TabViewContainerTest& t) {
            t.pages_.push_back(std::make_unique<CNotingPage>("new"));
            ASSERT_TRUE(t.pages_.back()->Make(&t.box_));
            ASSERT_TRUE(t.box_.InsertPage(i, t.pages_.back().get(), u"N"));
        };
    };
    // Deleting the active last page activates page 0, not its neighbour. Deleting an active middle
    // page keeps the index, so the page that moves into its place becomes active. Inserting
    // inactively at or before the active index moves that index up by one: active 1 with an
    // insertion at 1 becomes 2.
    const Case cases[] = {
        {"delete the active last page", 3, 2, del(2), 0, {"0", "1"}},
        {"delete the only page", 1, 0, del(0), -1, {}},
        {"delete the active middle page", 3, 1, del(1), 1, {"0", "2"}},
        {"delete a page before the active one", 3, 2, del(0), 1, {"1", "2"}},
        {"delete a page after the active one", 3, 0, del(2), 0, {"0", "1"}},
        {"insert inactive before the active page", 3, 1, inactive(0), 2, {"N", "0", "1", "2"}},
        {"insert inactive at the active index", 3, 1, inactive(1), 2, {"0", "N", "1", "2"}},
        {"insert inactive after the active page", 3, 1, inactive(3), 1, {"0", "1", "2", "N"}},
        {"insert active", 3, 0, active(1), 1, {"0", "N", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one container object, so its window goes before the page objects do. On
        // the first pass there is no window yet.
        box_.DestroyWindow();
        pages_.clear();
        MakeContainer();
        for (int i = 0; i < c.pages; ++i) AddPage(std::to_string(i), CString(std::to_string(i).c_str()));
        // AddPage activates what it adds, leaving the last page active, so the starting page has
        // to be chosen explicitly.
        ASSERT_TRUE(box_.SetActivePageIndex(c.active));
        CWnd* before = box_.GetActivePageWnd();
        c.act(*this);
        EXPECT_EQ(box_.GetActivePageIndex(), c.activeAfter);
        std::vector<std::string> titles;
        for (int i = 0; i < box_.GetPageCount(); ++i) titles.push_back(U8(box_.GetPageTitle(i)));
        EXPECT_EQ(titles, c.titlesAfter);
        // Only the active page shows.
        EXPECT_EQ(VisiblePages(), c.activeAfter >= 0 ? std::vector<int>{c.activeAfter} : std::vector<int>{});
        // The word "inactive" in a case's label selects this check: such an insertion may change
        // the active index but not the active window. Rewording the label would silently drop the
        // check.
        if (c.activeAfter >= 0 && std::string(c.what).find("inactive") != std::string::npos)
            EXPECT_EQ(box_.GetActivePageWnd(), before);
    }
}

// The container may hand out an id again once the page that held it is deleted, provided the
// container itself issued it. An id chosen by the caller is passed over while a page holds it.
TEST_F(TabViewContainerTest, PageIdsAreReusedOnlyWhenIssuedAndNeverShared)
{
    MakeContainer();
    // Asking for an id uses it up even if no page takes it: the second call gives 2, not 1 again.
    EXPECT_EQ(box_.GetNextPageId(), 1u);
    EXPECT_EQ(box_.GetNextPageId(), 2u);
    // Pages with ids of the caller's own: 5 (issued never), and 3, which the
    // container would hand out next.
    CNotingPage* own5 = AddPage("own5", u"Five", true, WS_CHILD | WS_VISIBLE, 5);
    AddPage("own3", u"Three", true, WS_CHILD | WS_VISIBLE, 3);
    EXPECT_EQ(box_.GetNextPageId(), 4u) << "3 is held by a page";
    // Takes 6 directly, so that the next call has a held id to pass over.
    CNotingPage* issued = AddPage("issued", u"Issued", true, WS_CHILD | WS_VISIBLE, 6);
    (void)issued;
    // 5 came from the caller: deleting its page gives nothing back.
    ASSERT_TRUE(box_.DeletePageByWindow(own5, FALSE));
    EXPECT_EQ(box_.GetNextPageId(), 7u) << "5 was never issued and 6 is held";
    // An issued id comes back and is handed out before new ones.
    CNotingPage* seven = AddPage("seven", u"Seven", true, WS_CHILD | WS_VISIBLE, 7);
    // The container handed out 7 itself a moment ago, so deleting the page frees it. The next call
    // gives 7 and the one after goes on to 8.
    ASSERT_TRUE(box_.DeletePageByWindow(seven, TRUE));
    EXPECT_EQ(box_.GetNextPageId(), 7u);
    EXPECT_EQ(box_.GetNextPageId(), 8u);
}

TEST_F(TabViewContainerTest, HeldNextButtonScrollsAtOnceThenEveryTimerTickUntilTheLastTabMeetsTheEnd)
{
    MakeContainer();
    // Only the first page is inserted as the active one.
    for (int i = 0; i < 12; ++i) AddPage("p", CString(("Page " + std::to_string(i + 1)).c_str()), i == 0);
    ASSERT_TRUE(box_.SetActivePageIndex(0));
    const CRect area = box_.GetTabAreaRect();
    // The offset at which the last tab's right edge meets the area's right edge. It is negative
    // when the row is longer than the area: a 200 pixel area and a row ending at 700 give -500.
    const int end = area.right - (area.left + box_.GetTabRect(11).right);
    // One step is 15 pixels, so this asks for more than three steps.
    ASSERT_LT(end, -45) << "the row must be long enough for several steps";
    const int y = 300 - H() / 2;
    const CPoint next(2 * W() + W() / 2, y);
    dt::MouseDown(box_.m_hWnd, next);
    // The first step belongs to the press itself and is not a timer tick, so it is awaited apart
    // from the loop below.
    dt::PumpUntil([&] { return box_.GetTabOffset() != 0; }, 1000);
    EXPECT_EQ(box_.GetTabOffset(), -15);
    std::vector<DWORD> ticks{::GetTickCount()};
    int last = box_.GetTabOffset();
    while (last != end) {
        // The time limit keeps a row that stops short of the end from hanging the test.
        ASSERT_TRUE(dt::PumpUntil([&] { return box_.GetTabOffset() != last; }, 2000)) << "stopped at " << last;
        ticks.push_back(::GetTickCount());
        // Offsets are negative, so max is what stops the row at the end. With an end of -100, a
        // step from -90 would reach -105 and is held at -100.
        EXPECT_EQ(box_.GetTabOffset(), std::max(last - 15, end));
        last = box_.GetTabOffset();
    }
    // Steps come with the 200 ms timer, not faster. One late tick under load
    // may be followed by a closer one, so the rate is judged over the run.
    ASSERT_GE(ticks.size(), 3u);
    // Allows 150 ms a step against the timer's 200, leaving room for jitter. Ten steps after the
    // first must take at least 1500 ms. The subtraction is unsigned, so it survives a wrap of the
    // tick count.
    EXPECT_GE(ticks.back() - ticks.front(), 150u * (ticks.size() - 1));
    dt::MouseUp(box_.m_hWnd, next);
    dt::PumpUntilIdle();
    EXPECT_EQ(box_.GetTabOffset(), end);
    // The other buttons, one click each.
    struct Case {
        int button;
        int offset;
    };
    // Button 0 goes to the first tab, 1 one step back and 3 to the end. The clicks build on each
    // other: the row starts at the end, so one step back gives end + 15, and the last entry relies
    // on the jump to the end before it.
    const Case clicks[] = {{1, end + 15}, {0, 0}, {3, end}, {1, end + 15}};
    for (const Case& c : clicks) {
        dt::Click(box_.m_hWnd, CPoint(c.button * W() + W() / 2, y));
        dt::PumpUntilIdle();
        EXPECT_EQ(box_.GetTabOffset(), c.offset) << "button " << c.button;
    }
}

TEST_F(TabViewContainerTest, SplitterDragKeepsTheTabAreaBetweenNothingAndSixtyPixelsLeftOfThePageEdge)
{
    MakeContainer();
    AddPage("a", u"Alpha");
    const int y = 300 - H() / 2;
    const int l = 4 * W();
    struct Case {
        int to;
        int width;
    };
    const int pageRight = 600 - W();
    // The grip is 3 pixels into the splitter, so dropping it at l + 103 puts the splitter's left
    // edge at l + 100. The drop at 5 is held at width 0, and the one at 590 stops 60 pixels short
    // of the page's right edge. The last case shows that the splitter still moves freely after
    // both limits.
    const Case cases[] = {{l + 100 + 3, 100}, {5, 0}, {590, pageRight - 60 - l}, {l + 250 + 3, 250}};
    for (const Case& c : cases) {
        // Read again for each case, because the previous drag has moved the splitter.
        const CPoint grip = box_.GetSplitterRect().CenterPoint();
        dt::MouseDown(box_.m_hWnd, grip);
        dt::MouseMove(box_.m_hWnd, CPoint(c.to, y));
        dt::MouseUp(box_.m_hWnd, CPoint(c.to, y));
        dt::PumpUntilIdle();
        EXPECT_EQ(box_.GetTabButtonsAreaWidth(), c.width) << c.to;
        EXPECT_EQ(box_.GetTabAreaRect().right, l + c.width) << c.to;
        EXPECT_EQ(box_.GetSplitterRect().left, l + c.width) << c.to;
        CRect bar;
        box_.GetHorzScrollBar()->GetWindowRect(&bar);
        box_.ScreenToClient(&bar);
        EXPECT_EQ(bar.left, l + c.width + 6) << c.to;
        // A capture left behind after the button is released would keep sending mouse input to the
        // container.
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(TabViewContainerTest, ClickingATabActivatesItsPage)
{
    MakeContainer();
    AddPage("a", u"Alpha");
    AddPage("b", u"Beta");
    ASSERT_TRUE(box_.SetActivePageIndex(0));
    const CRect tab = box_.GetTabRect(1);
    // The tab rectangle is shifted by the width of the four buttons but by no scroll offset, so
    // the row must be unscrolled here.
    dt::Click(box_.m_hWnd, CPoint(4 * W() + tab.CenterPoint().x, 300 - H() / 2));
    dt::PumpUntilIdle();
    EXPECT_EQ(box_.GetActivePageIndex(), 1);
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});
}

TEST_F(TabViewContainerTest, PageWithOnlyAHorizontalBarLendsItAndGetsItBackWhenLeft)
{
    MakeContainer();
    pages_.push_back(std::make_unique<CNotingPage>("h"));
    CNotingPage* h = pages_.back().get();
    ASSERT_TRUE(h->Make(&box_, WS_CHILD | WS_VISIBLE | WS_HSCROLL));
    // The scroll state is set before the insertion, because the container takes it over when the
    // page becomes active.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 900, 200, 40, 0};
    h->SetScrollInfo(SB_HORZ, &si, TRUE);
    ASSERT_TRUE(box_.InsertPage(0, h, u"Wide"));
    // While active the page has no bar of its own; the container's shows its state.
    EXPECT_FALSE(h->GetStyle() & WS_HSCROLL);
    CScrollBar* horz = box_.GetHorzScrollBar();
    ASSERT_NE(horz, nullptr);
    EXPECT_TRUE(horz->IsWindowEnabled());
    EXPECT_FALSE(box_.GetVertScrollBar()->IsWindowEnabled());
    SCROLLINFO shown{sizeof shown, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(horz->GetScrollInfo(&shown));
    EXPECT_EQ(shown.nMax, 900);
    EXPECT_EQ(shown.nPage, 200u);
    EXPECT_EQ(shown.nPos, 40);
    // The container's bar moves the page: its messages go to the page.
    Trail().clear();
    CRect bar;
    horz->GetClientRect(&bar);
    // Three pixels from the right end lies on the bar's right arrow, which sends SB_LINERIGHT.
    dt::Click(horz->m_hWnd, CPoint(bar.right - 3, bar.Height() / 2));
    dt::PumpUntilIdle();
    bool heard = false;
    // The lParam has to be the container's bar. That tells a forwarded message from one sent by a
    // standard bar of the page, which carries no bar handle.
    for (const Heard& m : Trail())
        if (m.who == "h" && m.message == WM_HSCROLL && LOWORD(m.wParam) == SB_LINERIGHT &&
            reinterpret_cast<HWND>(m.lParam) == horz->m_hWnd)
            heard = true;
    EXPECT_TRUE(heard) << "the page heard no WM_HSCROLL from the container's bar";
    // Left for another page, it has its bar back with its state.
    AddPage("other", u"Other");
    EXPECT_TRUE(h->GetStyle() & WS_HSCROLL);
    // The page gets back just the bar it came with, not a vertical one as well.
    EXPECT_FALSE(h->GetStyle() & WS_VSCROLL);
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(h->GetScrollInfo(SB_HORZ, &back));
    EXPECT_EQ(back.nMax, 900);
    EXPECT_EQ(back.nPage, 200u);
    // The other page has no bars: the container's are disabled.
    EXPECT_FALSE(box_.GetHorzScrollBar()->IsWindowEnabled());
}

TEST_F(TabViewContainerTest, PreviewMessagesGoToThePageLeftAndThePageShownInOrder)
{
    MakeContainer();
    AddPage("a", u"A");
    AddPage("b", u"B");
    ASSERT_TRUE(box_.ActivatePageNoPreview(0));
    // Delivers what the set-up posted, so that clearing the trail really leaves nothing from it to
    // arrive later.
    dt::PumpUntilIdle();
    Trail().clear();
    ASSERT_TRUE(box_.SetActivePageIndex(1));
    // Sent to the page left while it still shows; the other one is posted.
    EXPECT_EQ(Said({UM_EDITOR_SAVE_PREVIEW, UM_EDITOR_UPDATE_PREVIEW}), std::vector<std::string>{"a:35386"});
    // The page notes whether it was visible when the message arrived. This shows that the saving
    // message comes before the page is hidden.
    for (const Heard& m : Trail())
        if (m.message == UM_EDITOR_SAVE_PREVIEW) EXPECT_TRUE(m.visible);
    dt::PumpUntilIdle();
    EXPECT_EQ(Said({UM_EDITOR_SAVE_PREVIEW, UM_EDITOR_UPDATE_PREVIEW}),
              (std::vector<std::string>{"a:35386", "b:35385"}));
    // The designer query reaches the page shown.
    EXPECT_FALSE(Said({UM_QUERY_DESIGNER_VIEW}).empty());
    Trail().clear();
    // Changes the page just as SetActivePageIndex does, but neither the page left nor the page
    // shown gets a preview message.
    ASSERT_TRUE(box_.ActivatePageNoPreview(0));
    dt::PumpUntilIdle();
    EXPECT_TRUE(Said({UM_EDITOR_SAVE_PREVIEW, UM_EDITOR_UPDATE_PREVIEW}).empty());
    // Activating the active page again sends nothing.
    Trail().clear();
    // Choosing the page that is already active counts as success, although nothing is sent.
    ASSERT_TRUE(box_.SetActivePageIndex(0));
    dt::PumpUntilIdle();
    EXPECT_TRUE(Said({UM_EDITOR_SAVE_PREVIEW, UM_EDITOR_UPDATE_PREVIEW}).empty());
}

// A frame that notes the tab-selected message.
class CNotingFrame : public CFrameWnd {
public:
    int selected = 0;
    std::vector<UINT> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_PADFRAME_TAB_SELECTED) ++selected;
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        // Answers without calling the base class. The unusual value lets the test see that the
        // container passes back the frame's own result.
        if (message == WM_NOTIFY) return 4321;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(TabViewContainerTest, ParentFrameHearsOfEveryActivationOtherParentsDoNot)
{
    // Allocated with new because a CFrameWnd deletes itself once its window is destroyed. The
    // pointer must not be used after DestroyWindow.
    CNotingFrame* frame = new CNotingFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Pad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 400)));
    {
        COXTabViewContainer box;
        // 0xE900 is AFX_IDW_PANE_FIRST, the id by which a CFrameWnd finds the child that fills its
        // client area.
        ASSERT_TRUE(box.CreateContainer(frame, 0, 0, 600, 300, WS_CHILD | WS_VISIBLE, 0xE900));
        CNotingPage a("a"), b("b");
        ASSERT_TRUE(a.Make(&box));
        ASSERT_TRUE(b.Make(&box));
        ASSERT_TRUE(box.InsertPage(0, &a, u"A"));
        ASSERT_TRUE(box.InsertPage(1, &b, u"B"));
        ASSERT_TRUE(box.ActivatePageNoPreview(0));
        dt::PumpUntilIdle();
        // Two active insertions and one explicit activation make three. Leaving out the preview
        // messages does not leave out this one.
        EXPECT_EQ(frame->selected, 3);
        // A page that is no view takes the focus.
        EXPECT_EQ(::GetFocus(), a.m_hWnd);
        // What the pages tell the container goes on to the frame.
        ::SendMessage(box.m_hWnd, WM_COMMAND, MAKEWPARAM(40123, 0), 0);
        EXPECT_EQ(frame->commands, std::vector<UINT>{40123});
        NMHDR header{a.m_hWnd, 5, static_cast<UINT>(-700)};
        EXPECT_EQ(::SendMessage(box.m_hWnd, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 4321);
        // The window goes while all three objects are alive. At the end of the block the pages
        // would be destroyed before the container, since they are declared after it.
        box.DestroyWindow();
    }
    frame->DestroyWindow();
    dt::PumpUntilIdle();

    MakeContainer();
    AddPage("a", u"A");
    AddPage("b", u"B");
    dt::PumpUntilIdle();
    // With top_ as the parent, the page activated last still takes the focus.
    EXPECT_EQ(::GetFocus(), pages_.back()->m_hWnd);
}

TEST_F(TabViewContainerTest, FromPageWindowAndIsActiveTabViewKnowOnlyTheContainersPages)
{
    MakeContainer();
    CNotingPage* a = AddPage("a", u"A");
    CNotingPage* b = AddPage("b", u"B");
    CNotingPage stray("stray");
    ASSERT_TRUE(stray.Make(&top_));
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(a, FALSE), &box_);
    // With TRUE, a page counts only while it is active. Page a belongs to the container, but b was
    // added later and is the active one.
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(a, TRUE), nullptr);
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(b, TRUE), &box_);
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(&stray, FALSE), nullptr);
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(nullptr, FALSE), nullptr);
    // A window whose parent merely carries the mark is no page.
    ::SetWindowLongPtr(top_.m_hWnd, GWLP_USERDATA, COXTabViewContainer::kMark);
    // The mark alone does not make a window a container, so a lookup has to establish more than
    // the parent's user data.
    EXPECT_EQ(COXTabViewContainer::FromPageWindow(&stray, FALSE), nullptr);
    EXPECT_TRUE(IsActiveTabView(b, &box_));
    EXPECT_FALSE(IsActiveTabView(a, &box_));
    EXPECT_FALSE(IsActiveTabView(&stray, &box_));
    EXPECT_FALSE(IsActiveTabView(nullptr, &box_));
}

TEST_F(TabViewContainerTest, PageDestroyedBehindTheContainersBackCountsAsNoWindow)
{
    MakeContainer();
    AddPage("a", u"A");
    CNotingPage* b = AddPage("b", u"B");
    AddPage("c", u"C");
    ASSERT_TRUE(box_.SetActivePageIndex(1));
    b->DestroyWindow();
    // The entry stays in the container without a window, so callers must expect null even for a
    // valid index.
    EXPECT_EQ(box_.GetPageWnd(1), nullptr);
    EXPECT_EQ(box_.GetActivePageWnd(), nullptr);
    // The container still lays out, paints and switches pages.
    box_.MoveWindow(0, 0, 500, 250, TRUE);
    box_.RedrawWindow();
    dt::PumpUntilIdle();
    ASSERT_TRUE(box_.SetActivePageIndex(2));
    EXPECT_EQ(VisiblePages(), std::vector<int>{2});
    // Activating the dead entry succeeds and moves the active index, although there is no window
    // to show.
    ASSERT_TRUE(box_.SetActivePageIndex(1));
    EXPECT_EQ(box_.GetActivePageIndex(), 1);
    ASSERT_TRUE(box_.DeletePage(1, TRUE));
    EXPECT_EQ(box_.GetPageCount(), 2);
    // Removing the dead entry closes the gap, and page C moves from index 2 to 1.
    EXPECT_EQ(U8(box_.GetPageTitle(1)), "C");
}

TEST_F(TabViewContainerTest, WidthGoesToTheProfileAndBack)
{
    MakeContainer();
    AddPage("a", u"A");
    ASSERT_TRUE(box_.SetTabButtonsAreaWidth(123));
    // Setting the width just stores it. The area keeps its old 200 pixels, while SaveState below
    // already writes the new 123.
    EXPECT_EQ(box_.GetTabAreaRect().Width(), 200) << "no new layout";
    ASSERT_TRUE(box_.SaveState(u"OutputWindow"));
    EXPECT_EQ(app_->GetProfileInt(u"OutputWindow", u"TabButtonsAreaWidth", 0), 123u);
    COXTabViewContainer other;
    ASSERT_TRUE(other.CreateContainer(&top_, 0, 0, 604, 304, WS_CHILD | WS_VISIBLE, 8));
    ASSERT_TRUE(other.LoadState(u"OutputWindow"));
    EXPECT_EQ(other.GetTabButtonsAreaWidth(), 123);
    // Loading applies the width at once, without a resize of the container.
    EXPECT_EQ(other.GetTabAreaRect().Width(), 123);
    // An empty section stores nothing.
    EXPECT_FALSE(box_.SaveState(u""));
}

TEST_F(TabViewContainerTest, BadWidthsInTheProfileLeaveTheWidthAsItIs)
{
    struct Case {
        const char* value; // null: absent
        int width;
    };
    const Case cases[] = {{nullptr, 200}, {"wide", 200}, {"-5", 200}, {"100000", 200}, {"", 200},
                          {"12px", 200},  {"0", 0},      {"150", 150}};
    // The value has to be a whole number that fits the container. Trailing letters, a negative
    // number or one far too large leave the starting width of 200, while 0 is valid and closes the
    // tab area.
    for (const Case& c : cases) {
        const char* shown = c.value ? c.value : "(absent)";
        // A null value deletes the entry, so a case does not see what the one before it wrote.
        app_->WriteProfileString(u"Box", u"TabButtonsAreaWidth", nullptr);
        if (c.value) app_->WriteProfileString(u"Box", u"TabButtonsAreaWidth", CString(c.value));
        COXTabViewContainer box;
        ASSERT_TRUE(box.CreateContainer(&top_, 0, 0, 604, 304, WS_CHILD | WS_VISIBLE, 9));
        // Loading succeeds even when the stored value is absent or unusable.
        ASSERT_TRUE(box.LoadState(u"Box"));
        EXPECT_EQ(box.GetTabButtonsAreaWidth(), c.width) << shown;
        EXPECT_EQ(box.GetTabAreaRect().Width(), c.width) << shown;
    }
}

TEST_F(TabViewContainerTest, ScrollStateIsReadFromThePageOwnBarsWhileTheyStayHidden)
{
    MakeContainer();
    pages_.push_back(std::make_unique<CNotingPage>("v"));
    CNotingPage* v = pages_.back().get();
    ASSERT_TRUE(v->Make(&box_, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 500, 100, 0, 0};
    v->SetScrollInfo(SB_VERT, &si, TRUE);
    ASSERT_TRUE(box_.InsertPage(0, v, u"Tall"));
    // The rest of the test depends on this: the page's bar is hidden, yet Windows still keeps its
    // range and position.
    ASSERT_FALSE(v->GetStyle() & WS_VSCROLL);
    // The page moves its own (hidden) bar; the container's bar catches up.
    ::SetScrollPos(v->m_hWnd, SB_VERT, 230, FALSE);
    // Copies the page's scroll state to the container's bar. The page does not do this by itself
    // when it changes its own position.
    box_.SyncActivePageScrollInfo();
    EXPECT_EQ(box_.GetVertScrollBar()->GetScrollPos(), 230);
    EXPECT_FALSE(v->GetStyle() & WS_VSCROLL) << "the page's bar is shown again";
    EXPECT_TRUE(v->IsWindowVisible());
    // The page grows a horizontal range: reading its bars enables the container's.
    EXPECT_FALSE(box_.GetHorzScrollBar()->IsWindowEnabled());
    SCROLLINFO wide{sizeof wide, SIF_RANGE | SIF_PAGE, 0, 800, 200, 0, 0};
    v->SetScrollInfo(SB_HORZ, &wide, FALSE);
    box_.ReadActivePageScrollBars();
    EXPECT_TRUE(box_.GetHorzScrollBar()->IsWindowEnabled());
    EXPECT_TRUE(box_.GetVertScrollBar()->IsWindowEnabled());
    // Checked again after the reading, because giving a window a scroll range can make Windows
    // show its standard bar.
    EXPECT_FALSE(v->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(TabViewContainerTest, TwelvePagesScrolledSnapshot)
{
    MakeContainer();
    for (int i = 0; i < 12; ++i) AddPage("p", CString(("Sheet " + std::to_string(i + 1)).c_str()));
    ASSERT_TRUE(box_.SetActivePageIndex(7));
    // ScrollTabs takes the hit code of a button and moves the row as that button would, without
    // the mouse or the timer.
    box_.ScrollTabs(COXTabViewContainer::HitNextBtn);
    box_.ScrollTabs(COXTabViewContainer::HitNextBtn);
    box_.RedrawWindow();
    dt::PumpUntilIdle();
    ASSERT_LT(box_.GetTabOffset(), 0);
    // The active tab is filled with the window colour, the inactive ones
    // with the face colour (probed just below the top line, above the text).
    const CRect area = box_.GetTabAreaRect();
    // Finds a point on a tab in client coordinates: the tab's place in the row, moved by the
    // area's corner and the scroll offset, then clipped to the area. A tab cut off at an edge is
    // thus probed in its visible part, but a tab wholly outside gives no usable point.
    auto probe = [&](int i) {
        CRect r = box_.GetTabRect(i) + CPoint(area.left + box_.GetTabOffset(), area.top);
        r.left = std::max(r.left, area.left);
        r.right = std::min(r.right, area.right);
        return CPoint((r.left + r.right) / 2, area.top + 1);
    };
    EXPECT_EQ(dt::PixelAt(box_.m_hWnd, probe(7).x, probe(7).y), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(dt::PixelAt(box_.m_hWnd, probe(8).x, probe(8).y), ::GetSysColor(COLOR_BTNFACE));
    // The line along the top of the area is broken only by the active tab.
    EXPECT_EQ(dt::PixelAt(box_.m_hWnd, probe(8).x, area.top), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_TRUE(dt::SaveWindowPng(top_.m_hWnd, (SnapshotDir() / "tab_view_container_12_pages.png").string()));
}

// Bringing a tab into view: the first tab goes to the area's left edge with
// no margin; a tab right of the area ends at its right edge with 20 pixels of
// the next tab showing; one left of it begins at its left edge with 20 pixels
// of the one before.
TEST_F(TabViewContainerTest, EnsureTabVisibleLeavesAMarginOfTheNeighbourButNotBeforeTheFirstTab)
{
    MakeContainer();
    for (int i = 0; i < 12; ++i) AddPage("p", CString(("Sheet " + std::to_string(i + 1)).c_str()));
    const CRect area = box_.GetTabAreaRect();
    // Leaves room for the 20 pixel margin at either end of the area.
    ASSERT_GT(area.Width(), 40);
    box_.EnsureTabVisible(0);
    EXPECT_EQ(box_.GetTabOffset(), 0);
    ASSERT_GT(box_.GetTabRect(6).right, area.Width()) << "tab 6 must start out of view";
    box_.EnsureTabVisible(6);
    // With an area of 200 and a tab ending at 400, the row moves by -200 to bring the tab in and
    // by another 20 to show its neighbour, giving -220.
    EXPECT_EQ(box_.GetTabOffset(), -(box_.GetTabRect(6).right - area.Width()) - 20);
    box_.EnsureTabVisible(11);
    const int far = box_.GetTabOffset();
    EXPECT_EQ(far, -(box_.GetTabRect(11).right - area.Width())); // the last tab: no margin after it
    // The tab must be out of view on the left, or the next call would have nothing to do.
    ASSERT_LT(box_.GetTabRect(3).left + far, 0) << "tab 3 must lie left of the area";
    box_.EnsureTabVisible(3);
    // A tab that begins at 150 in the row gives -130, so it lands 20 pixels inside the area.
    EXPECT_EQ(box_.GetTabOffset(), -box_.GetTabRect(3).left + 20);
    // A tab wholly inside the area moves nothing.
    const int before = box_.GetTabOffset();
    box_.EnsureTabVisible(3);
    EXPECT_EQ(box_.GetTabOffset(), before);
    // Outside the pages: nothing.
    box_.EnsureTabVisible(12);
    box_.EnsureTabVisible(-1);
    EXPECT_EQ(box_.GetTabOffset(), before);
}

} // namespace
