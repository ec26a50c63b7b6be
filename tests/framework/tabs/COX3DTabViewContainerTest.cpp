// The three-dimensional tab view container: the style it takes by the class
// name it is made with, its border, where its pages go, which page is
// active as pages come and go, its page ids and its drop target.
#include "framework/tabs/COX3DTabViewContainer.h"
#include "platform/base/utf.h"
#include "tests/framework/tabs/TabContainerFixture.h"

using namespace tabstest;
namespace dt = vesk::display::test;

namespace {

// Gives each test a tab container under the fixture's top window and the pages put into it. Make
// creates the control and must run before Add, which makes a page as its child, inserts it and
// keeps the object in pages_. Shown then reads back which pages can be seen, so a test can compare
// the visible pages with the active index the container reports.
class TabView3DTest : public TabsFixture {
public:
    // ASSERT_TRUE needs a void function, and a failure leaves only Make: the calling test still
    // goes on.
    void Make(int w = 400, int h = 300)
    {
        ASSERT_TRUE(box_.Create(nullptr, u"Pages", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &top_, 50));
    }
    // A negative position appends: with three pages, -1 becomes index 3. The name is also the
    // tab's label, which lets a test tell pages apart after their indexes shift.
    CNotingPage* Add(const std::string& name, bool activate, int at = -1)
    {
        pages_.push_back(std::make_unique<CNotingPage>(name));
        CNotingPage* page = pages_.back().get();
        EXPECT_TRUE(page->Make(&box_));
        const int index = at < 0 ? box_.GetPageCount() : at;
        EXPECT_TRUE(box_.InsertPage(index, page, CString(name.c_str()), -1, 0, activate));
        return page;
    }
    // Gives indexes, not names. IsWindowVisible also needs every parent to be visible, so a hidden
    // container would give an empty list.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        for (int i = 0; i < box_.GetPageCount(); ++i)
            if (CWnd* p = box_.GetPageWnd(i); p && p->IsWindowVisible()) out.push_back(std::to_string(i));
        return out;
    }

    // Declared before box_ so that it is destroyed after it: the control goes while its page
    // objects still exist. The pointers Add returns survive growth of the vector, since it holds
    // unique_ptrs.
    std::vector<std::unique_ptr<CNotingPage>> pages_;
    COX3DTabViewContainer box_;
};

TEST_F(TabView3DTest, AnyClassNameButTheTabControlsGivesTheFixedStyle)
{
    struct Case {
        const char16_t* className;
        DWORD style;
        DWORD expected;
        const char* text;
    };
    constexpr DWORD kAsked = WS_CHILD | WS_VISIBLE | TCS_BUTTONS;
    // In the first three rows the asked style is dropped: TCS_BUTTONS (0x100) is missing from
    // 0x50008243, and the row asking for WS_CHILD alone still gets WS_VISIBLE. The tab control's
    // own name, in either case, keeps the asked style but leaves the window text empty.
    const Case cases[] = {
        {nullptr, kAsked, 0x50008243, "Named"},
        {u"TabViewContainer", kAsked, 0x50008243, "Named"},
        {u"Button", WS_CHILD, 0x50008243, "Named"},
        {u"SysTabControl32", kAsked, kAsked, ""},
        {u"systabcontrol32", kAsked, kAsked, ""},
    };
    for (const Case& c : cases) {
        COX3DTabViewContainer box;
        ASSERT_TRUE(box.Create(c.className, u"Named", c.style, CRect(0, 0, 200, 100), &top_, 7));
        EXPECT_EQ(box.GetStyle(), c.expected) << (c.className ? vesk::Utf16ToUtf8(c.className) : "(none)");
        CString text;
        box.GetWindowText(text);
        EXPECT_EQ(vesk::Utf16ToUtf8(std::u16string_view(text.GetString(), text.GetLength())), c.text);
        TCHAR cls[64] = {};
        ::GetClassName(box.m_hWnd, cls, 64);
        // Whatever name was passed, the window is a tab control, reported in the class's
        // registered spelling.
        EXPECT_EQ(std::u16string(cls), u"SysTabControl32");
        EXPECT_TRUE(box.GetExStyle() & WS_EX_CONTROLPARENT);
        EXPECT_EQ(box.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)));
    }
}

TEST_F(TabView3DTest, BorderTakesFivePixelsEachSideAndCollapsesWhenThereIsNoRoom)
{
    struct Case {
        int w, h;
        int cw, ch;
    };
    // Ten pixels go from each dimension: 400x300 leaves 390x290, and a width of 11 leaves 1. A
    // height of 9 would give -1 and must stop at 0.
    const Case cases[] = {{400, 300, 390, 290}, {10, 300, 0, 290}, {11, 9, 1, 0}};
    for (const Case& c : cases) {
        COX3DTabViewContainer box;
        ASSERT_TRUE(box.Create(nullptr, u"", 0, CRect(0, 0, c.w, c.h), &top_, 7));
        CRect client;
        box.GetClientRect(&client);
        EXPECT_EQ(client.Width(), c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(client.Height(), c.ch) << c.w << "x" << c.h;
    }
}

TEST_F(TabView3DTest, ActivePageSitsInTheDisplayAreaAndOnlyItShows)
{
    Make();
    Add("0", true);
    Add("1", false);
    EXPECT_EQ(box_.GetActivePageIndex(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0"});
    CRect display;
    box_.GetClientRect(&display);
    box_.AdjustRect(FALSE, &display);
    CRect page;
    box_.GetPageWnd(0)->GetWindowRect(&page);
    // GetWindowRect gives screen coordinates, while the display area is in the container's client
    // coordinates.
    box_.ScreenToClient(&page);
    EXPECT_EQ(page, display);
    EXPECT_TRUE(box_.GetPageWnd(1)->GetStyle() & WS_TABSTOP);
    // A click on the second tab shows its page.
    CRect tab;
    ASSERT_TRUE(box_.GetItemRect(1, &tab));
    dt::Click(box_.m_hWnd, tab.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_EQ(box_.GetActivePageIndex(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1"});
    // With two pages, index 2 is one past the end; the refusal must leave page 1 active.
    EXPECT_FALSE(box_.SetActivePage(2));
    EXPECT_EQ(box_.GetActivePageIndex(), 1);
}

TEST_F(TabView3DTest, ActiveIndexMovesWithItsPage)
{
    struct Case {
        const char* what;
        int pages, active;
        std::function<void(TabView3DTest&)> act;
        int activeAfter;
        const char* activeName; // the page that must be active after
    };
    auto del = [](int i) { return [i](TabView3DTest& t) { EXPECT_TRUE(t.box_.DeletePage(i, TRUE)); }; };
    auto insert = [](int i) { return [i](TabView3DTest& t) { t.Add("N", false, i); }; };
    // Deleting the active last page goes to index 0, not to its neighbour. Deleting the active
    // middle page keeps index 1, where page "2" has moved in. Otherwise the index follows its
    // page: 2 becomes 1 after a deletion before it, and 1 becomes 2 after an insertion before it.
    const Case cases[] = {
        {"delete the active last page", 3, 2, del(2), 0, "0"},
        {"delete the only page", 1, 0, del(0), -1, nullptr},
        {"delete the active middle page", 3, 1, del(1), 1, "2"},
        {"delete a page before the active one", 3, 2, del(0), 1, "2"},
        {"insert a page before the active one", 3, 1, insert(0), 2, "1"},
        {"insert a page after the active one", 3, 1, insert(3), 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same box_ serves every case, so its window goes before the page objects are cleared.
        box_.DestroyWindow();
        pages_.clear();
        Make();
        for (int i = 0; i < c.pages; ++i) Add(std::to_string(i), false);
        ASSERT_TRUE(box_.SetActivePage(c.active));
        c.act(*this);
        EXPECT_EQ(box_.GetActivePageIndex(), c.activeAfter);
        // The tab control's own selection must agree with the container's index, -1 included once
        // no page is left.
        EXPECT_EQ(box_.GetCurSel(), c.activeAfter);
        if (c.activeName) {
            ASSERT_NE(box_.GetActivePageWnd(), nullptr);
            // This only proves that the active window is one of the fixture's live pages; which
            // one it is shows in the tab's label below.
            CNotingPage* expected = nullptr;
            for (auto& p : pages_)
                if (::IsWindow(p->m_hWnd) && box_.GetActivePageWnd() == p.get()) expected = p.get();
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(Shown(), std::vector<std::string>{std::to_string(c.activeAfter)});
            TCHAR text[16] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 16;
            ASSERT_TRUE(box_.GetItem(c.activeAfter, &item));
            EXPECT_EQ(std::u16string(text), vesk::Utf8ToUtf16(c.activeName));
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
}

TEST_F(TabView3DTest, PageIdsAreReusedOnlyWhenIssued)
{
    Make();
    // Asking for an id uses it up even if no page takes it: 1 does not come back in the later
    // calls.
    EXPECT_EQ(box_.GetNextPageId(), 1u);
    pages_.push_back(std::make_unique<CNotingPage>("own"));
    ASSERT_TRUE(pages_.back()->Make(&box_, WS_CHILD, u"", 2));
    ASSERT_TRUE(box_.InsertPage(0, pages_.back().get(), u"Own"));
    EXPECT_EQ(box_.GetNextPageId(), 3u) << "2 is held by a page";
    ASSERT_TRUE(box_.DeletePage(0, TRUE));
    // Deleting the page frees 2, but the container never issued that id, so it goes on from 3 to
    // 4.
    EXPECT_EQ(box_.GetNextPageId(), 4u) << "2 was the caller's own";
}

TEST_F(TabView3DTest, DragOverATabBringsItsPageForwardAndAcceptsNothing)
{
    Make();
    Add("0", true);
    Add("1", false);
    CRect tab;
    ASSERT_TRUE(box_.GetItemRect(1, &tab));
    // The drag switches pages although the drop itself is refused.
    EXPECT_EQ(box_.m_dropTarget.OnDragOver(&box_, nullptr, 0, tab.CenterPoint()), DROPEFFECT_NONE);
    EXPECT_EQ(box_.GetActivePageIndex(), 1);
    EXPECT_EQ(box_.m_dropTarget.m_nLastDragTab, 1);
    // Over the same tab again after the user chose another page: nothing changes.
    ASSERT_TRUE(box_.SetActivePage(0));
    // The target remembers tab 1, so only entering a different tab would switch again. Leaving
    // resets the memory to -1.
    box_.m_dropTarget.OnDragOver(&box_, nullptr, 0, tab.CenterPoint());
    EXPECT_EQ(box_.GetActivePageIndex(), 0);
    box_.m_dropTarget.OnDragLeave(&box_);
    EXPECT_EQ(box_.m_dropTarget.m_nLastDragTab, -1);
}

TEST_F(TabView3DTest, DestroyingTheControlDestroysItsPages)
{
    Make();
    // The handles are copied now because they are needed after the windows are gone.
    HWND a = Add("0", true)->m_hWnd;
    HWND b = Add("1", false)->m_hWnd;
    box_.DestroyWindow();
    EXPECT_FALSE(::IsWindow(a));
    EXPECT_FALSE(::IsWindow(b));
    EXPECT_EQ(box_.GetActivePageIndex(), -1);
}

} // namespace
