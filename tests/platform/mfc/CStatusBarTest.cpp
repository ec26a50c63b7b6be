// A status bar pane's tool tip and glyph: the tip reaches the control's
// tooltip window and shows on hover; the glyph is drawn at the pane's right
// end with its light grey left transparent, and goes again when taken away.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdint>
#include <vector>

using namespace fwtest;
namespace ht = vesk::display::test;

namespace {

// This is the COLORREF form of the 0xFFC80000 pixels in MakeGlyph: 200 is 0xC8. COLORREF keeps red
// in its low byte while a 32-bit bitmap pixel keeps it in bits 16 to 23, so the two literals look
// different and must change together.
constexpr COLORREF kGlyphInk = RGB(200, 0, 0);

// 13 by 11, light grey with a red block in its middle.
HBITMAP MakeGlyph()
{
    std::vector<uint32_t> pixels(13 * 11, 0xFFC0C0C0u);
    // The block covers columns 4 to 8 and rows 3 to 7, so its centre is (6, 5), index 5 * 13 + 6 =
    // 71, and a grey margin at least three pixels wide surrounds it. The glyph test samples both
    // areas by these offsets.
    for (int y = 3; y <= 7; ++y)
        for (int x = 4; x <= 8; ++x) pixels[static_cast<size_t>(y * 13 + x)] = 0xFFC80000u;
    return ::CreateBitmap(13, 11, 1, 32, pixels.data());
}

// Builds a three-pane bar in the MDI main frame for each test. SetUp lays out and paints before
// the test body runs, so pane rectangles are already settled when the tests read them.
class CStatusBarPanesTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        bar = new CStatusBar;
        // The bar is deleted along with its window, which is why TearDown does not delete it.
        bar->m_bAutoDelete = TRUE;
        ASSERT_TRUE(bar->Create(main));
        // Three entries make panes 0 to 2, so the tests use 3, 5 and 7 as indexes that must be
        // refused or read as empty.
        static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        bar->SetIndicators(indicators, 3);
        bar->SetPaneInfo(1, 0, SBPS_NORMAL, 90);
        bar->SetPaneInfo(2, 0, SBPS_NORMAL, 60);
        bar->SetPaneText(1, u"UTF-8");
        main->RecalcLayout();
        main->UpdateWindow();
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The fixture owns the bitmap, so it is freed here even if an ASSERT ended the test early.
        // It stays null in a test that makes none.
        if (glyph) ::DeleteObject(glyph);
        MdiFixture::TearDown();
    }
    // Asked afresh on each call, because the answer is null until EnableToolTips has run.
    HWND Tips() const { return reinterpret_cast<HWND>(bar->SendMessage(SB_GETTOOLTIPS)); }
    std::string ToolText(int pane) const
    {
        WCHAR text[80] = {};
        TTTOOLINFOW ti{};
        // A tool is found by the pair of hwnd and uId, here the bar's window and the pane index.
        // The text comes back through lpszText into the zeroed buffer.
        ti.cbSize = sizeof ti;
        ti.hwnd = bar->m_hWnd;
        ti.uId = static_cast<UINT_PTR>(pane);
        ti.lpszText = text;
        ::SendMessage(Tips(), TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
        return vesk::Utf16ToUtf8(text);
    }
    CPoint PaneCentre(int pane) const
    {
        CRect r;
        bar->GetItemRect(pane, &r);
        return r.CenterPoint();
    }

    CStatusBar* bar = nullptr;
    HBITMAP glyph = nullptr;
};

} // namespace

TEST_F(CStatusBarPanesTest, TipsAreToolsOfTheBarAndShowOnHover)
{
    EXPECT_TRUE(bar->SetPaneTip(1, u"File Encoding"));
    EXPECT_TRUE(bar->SetPaneTip(2, u"Line Ends"));
    EXPECT_FALSE(bar->SetPaneTip(3, u"no such pane"));
    EXPECT_EQ(vesk::Utf16ToUtf8(bar->GetPaneTip(1).View()), "File Encoding");
    EXPECT_TRUE(bar->GetPaneTip(0).IsEmpty());
    EXPECT_TRUE(bar->GetPaneTip(7).IsEmpty());
    // Tips given before they were turned on still come up.
    EXPECT_EQ(Tips(), nullptr);
    bar->EnableToolTips(TRUE);
    ASSERT_NE(Tips(), nullptr);
    EXPECT_EQ(::SendMessage(Tips(), TTM_GETTOOLCOUNT, 0, 0), 2) << "a pane without a tip is no tool";
    EXPECT_EQ(ToolText(1), "File Encoding");

    ::SendMessage(Tips(), TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    ht::MouseMove(bar->m_hWnd, PaneCentre(2));
    // The tip appears from a timer, so messages must be pumped until it is visible. Only then does
    // the tooltip's window text tell which tool is showing.
    ASSERT_TRUE(ht::PumpUntil([&] { return ::IsWindowVisible(Tips()) != FALSE; }));
    WCHAR shown[80] = {};
    ::GetWindowText(Tips(), shown, 80);
    EXPECT_EQ(vesk::Utf16ToUtf8(shown), "Line Ends");

    // A tip taken away takes its tool; a changed one is what shows next.
    bar->SetPaneTip(2, u"");
    bar->SetPaneTip(1, u"Encoding");
    // Of the two tools, pane 2's went with its empty tip, while pane 1's kept its place with new
    // text.
    EXPECT_EQ(::SendMessage(Tips(), TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(ToolText(1), "Encoding");
}

TEST_F(CStatusBarPanesTest, AGlyphStandsAtThePaneRightEndAndGoesWhenRemoved)
{
    glyph = MakeGlyph();
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(bar->GetPaneBitmapRect(1).IsRectEmpty());
    EXPECT_FALSE(bar->SetPaneBitmap(5, glyph));
    EXPECT_TRUE(bar->SetPaneBitmap(1, glyph));
    EXPECT_EQ(bar->GetPaneBitmap(1), glyph);
    EXPECT_EQ(bar->GetPaneBitmap(2), nullptr);

    CRect pane;
    bar->GetItemRect(1, &pane);
    const CRect where = bar->GetPaneBitmapRect(1);
    EXPECT_EQ(where.Size(), CSize(13, 11));
    // The right and bottom edges of a rectangle are exclusive, so they may equal the pane's,
    // whereas the top left corner must be a point inside it.
    EXPECT_TRUE(pane.PtInRect(where.TopLeft()) && where.right <= pane.right && where.bottom <= pane.bottom)
        << "inside its pane";
    EXPECT_LE(pane.right - where.right, 3) << "at the right end";
    EXPECT_GT(where.left - pane.left, 40) << "clear of the pane's text";

    bar->UpdateWindow();
    ht::PumpUntilIdle();
    const CPoint ink = where.TopLeft() + CSize(6, 5);
    const CPoint corner = where.TopLeft() + CSize(1, 1);
    // Sampled two pixels left of the glyph on the same row as the corner point, so transparency is
    // judged against what the pane really painted, not a fixed colour.
    const COLORREF background = ht::PixelAt(bar->m_hWnd, where.left - 2, where.top + 1);
    EXPECT_EQ(ht::PixelAt(bar->m_hWnd, ink.x, ink.y), kGlyphInk);
    EXPECT_EQ(ht::PixelAt(bar->m_hWnd, corner.x, corner.y), background) << "light grey is transparent";

    // The pane's text changing repaints it: the glyph stays on top.
    bar->SetPaneText(1, u"Western European");
    bar->UpdateWindow();
    ht::PumpUntilIdle();
    EXPECT_EQ(ht::PixelAt(bar->m_hWnd, ink.x, ink.y), kGlyphInk);

    // A null bitmap is accepted as removal, and the pane must repaint before the pixel is read
    // again.
    EXPECT_TRUE(bar->SetPaneBitmap(1, nullptr));
    bar->UpdateWindow();
    ht::PumpUntilIdle();
    EXPECT_NE(ht::PixelAt(bar->m_hWnd, ink.x, ink.y), kGlyphInk);
    EXPECT_TRUE(bar->GetPaneBitmapRect(1).IsRectEmpty());
}
