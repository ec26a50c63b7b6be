// The separator line with its text: where the etched line and the gap
// around the text fall by pixels, its text kept apart from the window's,
// and the border styles a dialog template gives it dropped.
#include "controlpack/COXSeparator.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

constexpr COLORREF kShadow = RGB(10, 20, 200);
constexpr COLORREF kHighlight = RGB(250, 250, 10);

class COXSeparatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"SeparatorTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Separators", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (frame) frame->DestroyWindow();
        // Closing the main window posts WM_QUIT, which would end the next
        // test's modal loop at once.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    void Make(COXSeparator& sep, LPCTSTR text, DWORD style)
    {
        ASSERT_TRUE(sep.Create(text, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 310, 26), frame, 1000));
        sep.SetLineColors(kShadow, kHighlight, FALSE);
        sep.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        sep.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ht::PumpUntilIdle();
    }
    // The columns of row y where the shadow colour lies.
    static std::vector<bool> ShadowRow(HWND w, int y, int width)
    {
        std::vector<bool> row;
        for (int x = 0; x < width; ++x) row.push_back(ht::PixelAt(w, x, y) == kShadow);
        return row;
    }
    // The shadow's runs on row y as [first, last] column pairs. An etched
    // piece's top row is shadow but for its last pixel, where the highlight
    // of its right edge begins.
    static std::vector<std::pair<int, int>> Runs(HWND w, int y, int width)
    {
        std::vector<std::pair<int, int>> runs;
        const auto row = ShadowRow(w, y, width);
        for (int x = 0; x < width; ++x) {
            if (!row[x]) continue;
            if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
            else runs.push_back({x, x});
        }
        return runs;
    }
    static int TextWidth(COXSeparator& sep, LPCTSTR text)
    {
        CClientDC dc(&sep);
        CFont* old = dc.SelectObject(sep.GetFont());
        CRect r(0, 0, 0, 0);
        dc.DrawText(text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        dc.SelectObject(old);
        return r.Width();
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
};

TEST_F(COXSeparatorTest, DrawsTheEtchedLineBesideItsText)
{
    // A 16-pixel high control: the line's two rows are 7 and 8.
    {
        COXSeparator sep;
        Make(sep, u"", SS_LEFT);
        EXPECT_EQ(Runs(sep.m_hWnd, 7, 300), (std::vector<std::pair<int, int>>{{0, 298}}));
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 299, 7), kHighlight);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 150, 8), kHighlight);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 150, 6), ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 150, 9), ::GetSysColor(COLOR_BTNFACE));
        sep.DestroyWindow();
    }
    // Turned upright, the line runs down the middle column pair (7 and 8 of
    // a 16-pixel wide control).
    {
        COXSeparator sep;
        ASSERT_TRUE(sep.Create(u"", WS_CHILD | WS_VISIBLE, CRect(330, 10, 346, 110), frame, 1001));
        sep.SetLineColors(kShadow, kHighlight, FALSE);
        sep.SetVertical(TRUE);
        ht::PumpUntilIdle();
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 7, 50), kShadow);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 8, 50), kHighlight);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 7, 0), kShadow);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 7, 99), kHighlight);
        EXPECT_EQ(ht::PixelAt(sep.m_hWnd, 3, 50), ::GetSysColor(COLOR_BTNFACE));
        sep.DestroyWindow();
    }
    struct Case {
        const char* what;
        DWORD style;
    };
    const Case cases[] = {{"text at the start", SS_LEFT}, {"text in the middle", SS_CENTER}, {"text at the end", SS_RIGHT}};
    for (const Case& c : cases) {
        COXSeparator sep;
        Make(sep, u"Images", c.style);
        const int w = TextWidth(sep, u"Images");
        ASSERT_GT(w, 10) << c.what;
        std::vector<std::pair<int, int>> expected;
        if (c.style == SS_LEFT) expected = {{w + 6, 298}};
        if (c.style == SS_RIGHT) expected = {{0, 300 - w - 6 - 2}};
        if (c.style == SS_CENTER) {
            const int textStart = (300 - w) / 2;
            expected = {{0, textStart - 6 - 2}, {textStart + w + 6, 298}};
            // The two pieces lie 12 pixels plus the text apart.
            EXPECT_EQ(expected[1].first - (expected[0].second + 2), w + 12);
        }
        EXPECT_EQ(Runs(sep.m_hWnd, 7, 300), expected) << c.what;
        sep.DestroyWindow();
    }
}

TEST_F(COXSeparatorTest, KeepsItsOwnText)
{
    COXSeparator sep;
    Make(sep, u"Text", SS_LEFT);
    struct Case {
        int buffer;
        int result;
        std::u16string text;
    };
    const Case cases[] = {{5, 4, u"Text"}, {4, 3, u"Tex"}, {1, 0, u""}, {0, 0, u"untouched"}};
    for (const Case& c : cases) {
        std::u16string buffer = u"untouched";
        buffer.resize(16, u'\0');
        EXPECT_EQ(sep.SendMessage(WM_GETTEXT, static_cast<WPARAM>(c.buffer), reinterpret_cast<LPARAM>(buffer.data())),
                  c.result)
            << c.buffer;
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text) << c.buffer;
    }
    EXPECT_EQ(sep.SendMessage(WM_GETTEXTLENGTH), 4);

    // A new text is painted at once; null means none.
    EXPECT_TRUE(sep.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Images and more")));
    EXPECT_EQ(sep.SendMessage(WM_GETTEXTLENGTH), 15);
    sep.SendMessage(WM_SETTEXT, 0, 0);
    EXPECT_EQ(sep.SendMessage(WM_GETTEXTLENGTH), 0);
    ht::PumpUntilIdle();
    EXPECT_EQ(Runs(sep.m_hWnd, 7, 300), (std::vector<std::pair<int, int>>{{0, 298}}));
}

TEST_F(COXSeparatorTest, ATemplateControlLosesItsBorders)
{
    HWND w = ::CreateWindowEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, u"Static", u"Options", WS_CHILD | WS_VISIBLE | WS_BORDER,
                              10, 40, 300, 16, frame->m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    ASSERT_TRUE(w);
    COXSeparator sep;
    ASSERT_TRUE(sep.SubclassWindow(w));
    EXPECT_FALSE(sep.GetStyle() & WS_BORDER);
    EXPECT_FALSE(sep.GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    EXPECT_EQ(sep.SendMessage(WM_GETTEXTLENGTH), 7);
    CRect client;
    sep.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 300);

    COXSeparator made;
    ASSERT_TRUE(made.CreateEx(WS_EX_CLIENTEDGE, u"Static", u"Made", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 70, 310, 86),
                              frame, 1002));
    EXPECT_FALSE(made.GetStyle() & WS_BORDER);
    EXPECT_FALSE(made.GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(made.SendMessage(WM_GETTEXTLENGTH), 4);
}

} // namespace
