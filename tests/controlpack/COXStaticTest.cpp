// The static with its own font, colours and tip: what its background paints
// (solid, the three gradients, nothing), fitting to the text around its old
// centre and back to the size set from outside, the tip that follows the
// text only while tips are on, and the other static types left alone.
#include "controlpack/COXStatic.h"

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

// Checks a static control by painting it in a frame window and reading back pixels, rectangles and
// tip texts. Make creates the control and gives it a font, Repaint forces an erase and a paint
// before pixels are read, and InFrame turns its place into text that can be compared. The controls
// are locals of each test, so they are gone before TearDown destroys their parent frame. Two tests
// send the erase message themselves, to see its result apart from normal painting.
constexpr COLORREF kBack = RGB(200, 160, 120);

class COXStaticTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls(); // the tip's window class
        app = new CWinApp(u"StaticTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Statics", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (frame) frame->DestroyWindow();
        // Destroying the main window leaves a WM_QUIT in the queue, which must not reach the next
        // test's pumping.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    void Make(COXStatic& s, LPCTSTR text, DWORD style, const CRect& rect)
    {
        // A failed ASSERT here returns from Make only; the calling test goes on.
        ASSERT_TRUE(s.Create(text, WS_CHILD | WS_VISIBLE | style, rect, frame, 1000));
        s.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        ht::PumpUntilIdle();
    }
    static void Repaint(COXStatic& s)
    {
        s.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ht::PumpUntilIdle();
    }
    // The plain sum of the three channels, from 0 to 765. For kBack it is 200 + 160 + 120 = 480.
    static int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
    std::string InFrame(const COXStatic& s) const
    {
        // GetWindowRect gives screen coordinates. They are mapped into the frame's client area as
        // two points, so the result compares directly with the rectangle passed to Make.
        RECT r{};
        ::GetWindowRect(s.m_hWnd, &r);
        ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return Text(r);
    }
    RECT InFrameRect(const COXStatic& s) const
    {
        RECT r{};
        ::GetWindowRect(s.m_hWnd, &r);
        ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static std::string Text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
};

TEST_F(COXStaticTest, GradientsFallToBlackFromTheirBrightEdgesInOnePixelBandsWhenNarrow)
{
    // 200 pixels: under 256, so every column is a band of its own.
    struct Case {
        int fill;
        // Fill 1 is bright at the right edge, fill 3 at the left, and fill 2 at both with the dark
        // in the middle, at column 100.
        int brightX, darkX;
    } cases[] = {{1, 199, 0}, {3, 0, 199}, {2, 0, 100}};
    for (const Case& c : cases) {
        COXStatic s;
        Make(s, u"", SS_LEFT, CRect(10, 10, 210, 30));
        s.SetBkColor(kBack);
        s.SetBkFillType(c.fill);
        Repaint(s);
        const COLORREF bright = ht::PixelAt(s.m_hWnd, c.brightX, 5);
        // The margin of 15 lets the edge column be slightly off the full colour: anything above
        // 465 passes.
        EXPECT_GT(Brightness(bright), Brightness(kBack) - 15) << "fill " << c.fill;
        EXPECT_LT(Brightness(ht::PixelAt(s.m_hWnd, c.darkX, 5)), 15) << "fill " << c.fill;
        // From the bright edge towards the dark one each column is a step darker.
        const int dir = c.darkX > c.brightX ? 1 : -1;
        int steps = 0, previous = Brightness(bright);
        for (int x = c.brightX + dir; x != c.darkX; x += dir) {
            const int b = Brightness(ht::PixelAt(s.m_hWnd, x, 5));
            EXPECT_LE(b, previous) << "fill " << c.fill << " x " << x;
            // Adds one only for a real drop. Equal neighbours are allowed, since rounding can give
            // two columns the same colour.
            steps += b < previous;
            previous = b;
        }
        // For fill 2 the walk covers just the 99 columns between the left edge and the middle, so
        // the bound has to stay well below that.
        EXPECT_GT(steps, 50) << "fill " << c.fill << ": bands of one pixel give many steps";
        if (c.fill == 2) EXPECT_EQ(ht::PixelAt(s.m_hWnd, 199, 5), bright) << "both edges bright";
        s.DestroyWindow();
    }
    // A title as the dialogs show it, for a look by eye.
    COXStatic title;
    Make(title, u"Customize", SS_LEFT | SS_CENTERIMAGE, CRect(10, 40, 370, 70));
    title.SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    title.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    title.SetBkFillType(1);
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -18;
    lf.lfWeight = FW_BOLD;
    ASSERT_TRUE(title.SetTextLogFont(&lf));
    Repaint(title);
    const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    ht::SaveWindowPng(frame->m_hWnd, (snapshots / "controlpack_static_title.png").string());
    // Reads the font back from the control, to show that the bold weight was kept by it and not
    // only accepted.
    LOGFONT back{};
    ASSERT_TRUE(title.GetTextLogFont(&back));
    EXPECT_EQ(back.lfWeight, FW_BOLD);
}

TEST_F(COXStaticTest, NoBackgroundColourErasesNothingAndASolidOnePaintsAll)
{
    COXStatic s;
    Make(s, u"", SS_LEFT, CRect(10, 10, 110, 30));
    s.SetBkColor(kBack);
    Repaint(s);
    EXPECT_EQ(ht::PixelAt(s.m_hWnd, 50, 10), kBack);
    // What was painted before stays where nothing erases it.
    s.SetBkColor(CLR_NONE);
    // Red is drawn straight onto the window, over the kBack left by the solid fill. If the erase
    // still used the old colour, the pixel would turn back to kBack.
    HDC dc = ::GetDC(s.m_hWnd);
    RECT all{0, 0, 100, 20};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &all, red);
    ::DeleteObject(red);
    ::ReleaseDC(s.m_hWnd, dc);
    dc = ::GetDC(s.m_hWnd);
    // The answer is TRUE although nothing is painted. That tells the system the background is
    // dealt with, so it will not ask for an erase again at the next paint.
    EXPECT_EQ(s.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
    ::ReleaseDC(s.m_hWnd, dc);
    EXPECT_EQ(ht::PixelAt(s.m_hWnd, 50, 10), RGB(255, 0, 0));
}

TEST_F(COXStaticTest, FittingShrinksAroundTheTextAndTurningItOffRestoresTheSizeSetFromOutside)
{
    COXStatic s;
    Make(s, u"Hi", SS_CENTER, CRect(100, 20, 300, 60));
    s.SetFitToText(TRUE);
    ht::PumpUntilIdle();
    RECT fitted = InFrameRect(s);
    EXPECT_LT(fitted.right - fitted.left, 60) << "shrunk to the text";
    // The old rectangle ran from 100 to 300, so its centre is 200. One pixel of slack covers the
    // halving of an odd width.
    EXPECT_NEAR((fitted.left + fitted.right) / 2, 200, 1) << "centred on the old centre";
    EXPECT_LT(fitted.bottom - fitted.top, 30);
    // Only the horizontal place is centred; the height shrinks upwards from the bottom and the top
    // stays at 20.
    EXPECT_EQ(fitted.top, 20);
    // Text wider than the parent is cut to the parent's client width.
    s.SetWindowText(CString(std::u16string(400, u'W').c_str()));
    ht::PumpUntilIdle();
    RECT client{};
    frame->GetClientRect(&client);
    fitted = InFrameRect(s);
    EXPECT_EQ(fitted.right - fitted.left, client.right);
    // Off again: back to the rectangle it had before fitting.
    s.SetFitToText(FALSE);
    ht::PumpUntilIdle();
    EXPECT_EQ(InFrame(s), "100,20,300,60");
    // A size set from outside becomes the new home.
    s.MoveWindow(10, 10, 150, 30);
    // Fitting was off when MoveWindow ran, so that rectangle is the one to return to. MoveWindow
    // takes a width and a height: 10 + 150 and 10 + 30 give the 160 and 40 below.
    s.SetFitToText(TRUE);
    s.SetFitToText(FALSE);
    EXPECT_EQ(InFrame(s), "10,10,160,40");
}

TEST_F(COXStaticTest, TheTipFollowsTheTextOnlyWhileTipsAreOnAndACustomTipStays)
{
    COXStatic s;
    Make(s, u"first", SS_LEFT, CRect(10, 10, 110, 30));
    // The style check below depends on this: SS_NOTIFY was not asked for in Make and is added
    // during painting.
    Repaint(s);
    EXPECT_TRUE(s.GetStyle() & SS_NOTIFY) << "painting adds the mouse messages the tip needs";
    CString tip;
    s.SetWindowText(u"second");
    // Without the second argument the call reports only a custom tip, and none is set yet. With
    // TRUE it also gives the tip taken from the control's text.
    EXPECT_FALSE(s.GetToolTipText(tip));
    s.GetToolTipText(tip, TRUE);
    EXPECT_EQ(tip, CString(u"")) << "tips off: the text is not followed";
    s.EnableToolTip(TRUE);
    s.GetToolTipText(tip, TRUE);
    EXPECT_EQ(tip, CString(u"second")) << "turning tips on takes the current text";
    s.SetWindowText(u"third");
    s.GetToolTipText(tip, TRUE);
    EXPECT_EQ(tip, CString(u"third"));
    CString shown;
    ASSERT_TRUE(s.GetToolTip().m_hWnd);
    EXPECT_EQ(s.GetToolTip().GetToolCount(), 1);
    // Tool 1 is the control's single tool. Reading it checks the tip window itself, not just the
    // string the control hands out.
    s.GetToolTip().GetText(shown, &s, 1);
    EXPECT_EQ(shown, CString(u"third")) << "the tool itself carries it";
    s.SetToolTipText(u"custom");
    // The text changes once more with tips still on, so a tip that still followed the text would
    // now read "fourth".
    s.SetWindowText(u"fourth");
    EXPECT_TRUE(s.GetToolTipText(tip));
    EXPECT_EQ(tip, CString(u"custom"));
}

TEST_F(COXStaticTest, OtherStaticTypesKeepTheParentsLookAndSizeButPaintTheirBackground)
{
    COXStatic s;
    Make(s, u"", SS_ETCHEDFRAME, CRect(10, 10, 110, 50));
    s.EnableToolTip(TRUE);
    // Filled beforehand, so that an empty result shows the call cleared the string and did not
    // merely leave it alone.
    CString tip = u"x";
    s.GetToolTipText(tip, TRUE);
    EXPECT_EQ(tip, CString(u"")) << "no automatic tip";
    s.SetFitToText(TRUE);
    ht::PumpUntilIdle();
    EXPECT_EQ(InFrame(s), "10,10,110,50") << "never resized";
    s.SetBkColor(kBack);
    HDC dc = ::GetDC(s.m_hWnd);
    EXPECT_EQ(s.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
    ::ReleaseDC(s.m_hWnd, dc);
    EXPECT_EQ(ht::PixelAt(s.m_hWnd, 50, 20), kBack) << "its background is still painted";
}

} // namespace
