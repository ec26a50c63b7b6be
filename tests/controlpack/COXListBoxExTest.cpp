// The list box whose items carry their own look: colours by selection, a
// taller item for a larger font and the extent that never shrinks, the
// indent, tips only for the shown items that have one, and what the
// background paints when the list is empty or short.
#include "controlpack/COXListBoxEx.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ht = vesk::display::test;

namespace {

// Builds a live list box in a frame window and checks what can be read back from it: pixels, item
// records and tool tips. The fixture makes a fresh application, frame and list for each test and
// takes them down in reverse. The tests fill the list through Add. Colour checks need Repaint
// between the change and the pixel reads of RowHas and FirstInk, because a changed selection shows
// only once it is drawn. The last test skips normal painting and sends the erase message itself.
constexpr COLORREF kRed = RGB(220, 0, 0);
// Add gives each item this as its selected text colour and kBlue as its selected background, so
// either one in a row shows that the selected look was drawn.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 160);
// Filled in by hand before an erase: a pixel that still has this colour afterwards was not touched
// by the erase.
constexpr COLORREF kPaper = RGB(250, 250, 235);

class COXListBoxExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        app = new CWinApp(u"ListBoxExTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Lists", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
        list = new COXListBoxEx;
        ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                     LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                                 CRect(10, 10, 210, 130), frame, 1000));
        list->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    }
    void TearDown() override
    {
        // The pointers can be null here, because a failed ASSERT in SetUp still leads to TearDown.
        // The list is the test's to delete, while CFrameWnd deletes itself once its window is
        // destroyed.
        if (list) list->DestroyWindow();
        delete list;
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    // `colour` is the unselected text colour. The background is the default item's, and the result
    // is the index AddString gives, so a test can check where the item landed.
    int Add(const char16_t* text, COLORREF colour, const char16_t* tip = u"", int indent = 0, CFont* font = nullptr)
    {
        const OXLISTBOXITEM d = COXListBoxEx::DefaultItem();
        return list->AddString(text, COXListBoxEx::OXLBI_ALL, font, colour, d.backgroundColor, tip, -1, indent, kYellow,
                               kBlue);
    }
    void Repaint()
    {
        list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ht::PumpUntilIdle();
    }
    // Whether a pixel of `colour` lies in the item's row.
    bool RowHas(int index, COLORREF colour)
    {
        RECT r{};
        list->GetItemRect(index, &r);
        // Only an exact match counts, so blended pixels at a glyph's edge are passed over and one
        // solid pixel is enough.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (ht::PixelAt(list->m_hWnd, x, y) == colour) return true;
        return false;
    }
    // The first column of the item's row that is not its background.
    int FirstInk(int index, COLORREF background)
    {
        RECT r{};
        list->GetItemRect(index, &r);
        // Columns form the outer loop so that the first hit is the leftmost ink, whatever its
        // height. A row of nothing but background gives -1.
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (ht::PixelAt(list->m_hWnd, x, y) != background) return x - r.left;
        return -1;
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    COXListBoxEx* list = nullptr;
};

TEST_F(COXListBoxExTest, ItemsShowTheirColoursBySelectionAndTheirIndent)
{
    EXPECT_TRUE(list->GetStyle() & LBS_OWNERDRAWVARIABLE) << "a fixed owner-drawn style asked for becomes variable";
    ASSERT_EQ(Add(u"Ctrl+Shift+F5", kRed), 0);
    ASSERT_EQ(Add(u"Alt+F4", RGB(0, 0, 0), u"", 10), 1);
    Repaint();
    EXPECT_TRUE(RowHas(0, kRed)) << "unselected: its text colour";
    EXPECT_FALSE(RowHas(0, kYellow));
    list->SetCurSel(0);
    Repaint();
    EXPECT_TRUE(RowHas(0, kYellow)) << "selected: its selected text colour";
    EXPECT_TRUE(RowHas(0, kBlue)) << "on its selected background";
    EXPECT_FALSE(RowHas(0, kRed));
    const OXLISTBOXITEM d = COXListBoxEx::DefaultItem();
    // Row 1 is measured because it is not selected: row 0 now has the blue background, which would
    // count as ink from the start.
    EXPECT_EQ(FirstInk(1, d.backgroundColor), 12) << "an indent of 10 starts the text 12 pixels in";

    const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    ht::SaveWindowPng(frame->m_hWnd, (snapshots / "controlpack_listboxex.png").string());

    // Only the attributes the mask names change; an index outside the list is refused.
    ASSERT_TRUE(list->SetItemInfo(0, COXListBoxEx::OXLBI_TEXTCOLOR, nullptr, kBlue, 0, nullptr, 0, 99, 0, 0));
    // The call also passed an indent of 99 and a selected background of 0. The mask named only the
    // text colour, so the indent stays 0 and the selected background stays blue.
    EXPECT_EQ(list->GetItemInfo(0)->textColor, kBlue);
    EXPECT_EQ(list->GetItemInfo(0)->indent, 0);
    EXPECT_EQ(list->GetItemInfo(0)->selectedBackgroundColor, kBlue);
    // With two items, index 2 is the first one past the end. Of the negative indexes tried, -2 is
    // refused, but -1 stands for the whole list and sets the indent of both items to 4.
    EXPECT_FALSE(list->SetItemInfo(2, COXListBoxEx::OXLBI_ALL, nullptr, 0, 0, nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(list->SetItemInfo(-2, COXListBoxEx::OXLBI_ALL, nullptr, 0, 0, nullptr, 0, 0, 0, 0));
    EXPECT_TRUE(list->SetItemInfo(-1, COXListBoxEx::OXLBI_INDENT, nullptr, 0, 0, nullptr, 0, 4, 0, 0));
    EXPECT_EQ(list->GetItemInfo(0)->indent, 4);
    EXPECT_EQ(list->GetItemInfo(1)->indent, 4);
}

TEST_F(COXListBoxExTest, ALargerFontMakesATallerItemAndTheExtentNeverShrinks)
{
    Add(u"small", kRed);
    const int small = list->GetItemHeight(0);
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // A negative height asks for a character height of 30 pixels, where a positive one would mean
    // the cell height.
    lf.lfHeight = -30;
    CFont big;
    ASSERT_TRUE(big.CreateFontIndirect(&lf));
    Add(u"a much wider item in a large font", kRed, u"", 0, &big);
    const int tall = list->GetItemHeight(1);
    EXPECT_GT(tall, small);
    const OXLISTBOXITEM* record = list->GetItemInfo(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(tall, record->textRect.bottom - record->textRect.top + 4) << "text height + 4";
    const int extent = static_cast<int>(list->SendMessage(LB_GETHORIZONTALEXTENT));
    EXPECT_EQ(extent, record->itemRect.right);
    // A third item is needed so that deleting index 1, the widest, moves a record from index 2 to
    // index 1. Its small height there shows that the large item's record did not stay behind.
    Add(u"after", kRed);
    list->DeleteString(1);
    EXPECT_EQ(static_cast<int>(list->SendMessage(LB_GETHORIZONTALEXTENT)), extent) << "the extent stays";
    ASSERT_TRUE(list->GetItemInfo(1));
    EXPECT_EQ(list->GetItemHeight(1), small) << "the record moved down with its item";
    EXPECT_EQ(list->GetItemInfo(2), nullptr);
    list->ResetContent();
    EXPECT_EQ(list->GetItemInfo(0), nullptr) << "the records go with the items";
}

TEST_F(COXListBoxExTest, OnlyShownItemsWithATipHaveToolsNumberedFromTheTop)
{
    for (int i = 0; i < 20; ++i) {
        const std::u16string text = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        // The joined tip string is a temporary that lives until the end of this full expression,
        // so its pointer is valid throughout the call to Add. Even indexes get a tip: A, C, E and
        // so on.
        Add(text.c_str(), kRed, i % 2 == 0 ? (u"tip " + text).c_str() : u"");
    }
    CToolTipCtrl* tips = list->GetToolTipCtrl();
    ASSERT_TRUE(tips->m_hWnd);
    RECT client{};
    list->GetClientRect(&client);
    const int h = list->GetItemHeight(0);
    // Rounds up. With a client height of 118 and rows of 16, (118 + 15) / 16 gives 8 rows, the
    // last one cut off.
    const int shown = (client.bottom + h - 1) / h; // the last one may show in part
    // Counting from item 0, every other row has a tip: 8 rows give 4 tools, and 7 rows also give
    // 4.
    const int withTips = (shown + 1) / 2;
    EXPECT_EQ(tips->GetToolCount(), withTips);
    CString text;
    tips->GetText(text, list, 1);
    EXPECT_EQ(text, CString(u"tip item A"));
    // Tool numbers count only the items with a tip, so 2 is item C and not item B.
    tips->GetText(text, list, 2);
    EXPECT_EQ(text, CString(u"tip item C"));

    // Scrolled by the keyboard: rebuilt at the next message that shows a new top.
    list->SetTopIndex(10);
    MSG msg{};
    msg.hwnd = list->m_hWnd;
    msg.message = WM_MOUSEMOVE;
    // The message is handed over directly, with no real mouse. Item 10 is K, an even index, so it
    // owns tool 1.
    list->PreTranslateMessage(&msg);
    tips->GetText(text, list, 1);
    EXPECT_EQ(text, CString(u"tip item K"));
    // Scrolled by the bar: rebuilt when the scroll ends.
    list->SetTopIndex(11);
    list->SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    tips->GetText(text, list, 1);
    // The top is now item 11, L, which has no tip, so tool 1 belongs to M below it.
    EXPECT_EQ(text, CString(u"tip item M"));
    // Starting on an odd index can give one tool fewer: 7 rows from L to R hold only M, O and Q.
    // That is why the count is an upper bound here.
    EXPECT_LE(tips->GetToolCount(), withTips) << "no tool left from an earlier walk";
}

TEST_F(COXListBoxExTest, TheBackgroundFillsAnEmptyListAndOnlyTheRestBelowAShortOne)
{
    // The list's own colour, seen where no item stands.
    const OXLISTBOXITEM d = COXListBoxEx::DefaultItem();
    HDC dc = ::GetDC(list->m_hWnd);
    RECT client{};
    list->GetClientRect(&client);
    HBRUSH marker = ::CreateSolidBrush(kPaper);
    ::FillRect(dc, &client, marker);
    list->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(ht::PixelAt(list->m_hWnd, 5, 5), list->GetBkColor()) << "empty: all of it";
    EXPECT_EQ(ht::PixelAt(list->m_hWnd, 5, client.bottom - 2), list->GetBkColor());

    Add(u"one", kRed);
    RECT item{};
    list->GetItemRect(0, &item);
    ::FillRect(dc, &client, marker);
    // Nothing is pumped between the fill and the checks, so the item's pending paint does not
    // cover the marker in its row.
    list->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(ht::PixelAt(list->m_hWnd, 5, item.top + 1), kPaper) << "the item's own row is left to it";
    EXPECT_EQ(ht::PixelAt(list->m_hWnd, 5, item.bottom + 2), list->GetBkColor()) << "below the last item";
    ::DeleteObject(marker);
    ::ReleaseDC(list->m_hWnd, dc);
    EXPECT_EQ(d.backgroundColor, list->GetBkColor());
}

} // namespace
