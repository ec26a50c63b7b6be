// The status bar with coloured, bitmap and progress panes, in a small frame
// of its own: text cuts, the owner-drawn rule for colours and fonts, the
// sharing of spare width, bitmap placement by pixels, tips on hover, the
// double-click message, progress panes and bad input.
#include "framework/statusbar/CBmpInfo.h"
#include "framework/statusbar/COXStatusBar.h"

#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CProgressCtrl.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/tooltips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ht = vesk::display::test;

namespace {

// The ids stand for picture files through LookUp. kMissing is left out there on purpose, so asking
// for it is how the tests make a load fail.
constexpr UINT kArrow = 399;      // the program's drop-down arrow
constexpr UINT kHalves = 7001;    // 16 x 8: red left half, blue right half, white top-left corner
constexpr UINT kMissing = 7002;   // no such resource
constexpr UINT kCursor = 131;     // the editor's margin cursor
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A global, because LookUp is registered as a plain function and has no access to the fixture.
// SetUp fills it before it registers LookUp.
std::string g_halvesPath;

// Answers the path of the image file that stands in for a resource, or an empty string for an id
// it doesn't know.
std::string LookUp(HINSTANCE, LPCWSTR name, UINT)
{
    // A resource may also be named by a string. Such a pointer must not be read as a number, so it
    // is turned away first.
    if (!IS_INTRESOURCE(name)) return {};
    const auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    if (id == kArrow) return VESK_SOURCE_DIR "/res/Images/PaneArrow.png";
    if (id == kHalves) return g_halvesPath;
    if (id == kCursor) return VESK_SOURCE_DIR "/res/Images/MarginCursor.png";
    return {};
}

// A 24-bit BMP file of the test bitmap.
void WriteHalves(const std::string& path)
{
    // A row takes 16 * 3 = 48 bytes. BMP rows must be a multiple of 4 bytes long, which 48 is, so
    // no padding is written; another width might need it.
    constexpr int w = 16, h = 8, stride = w * 3;
    // 14 bytes of file header and 40 of info header come before the pixels, 54 + 48 * 8 = 438
    // bytes in all. Fields that are not set below stay zero, among them the compression, where
    // zero means plain RGB.
    std::vector<uint8_t> file(54 + stride * h, 0);
    // Writes the number with its lowest byte first, as the format wants, whatever the byte order
    // of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The first row written, y = 0, is the bottom one, top = 7. The white corner therefore
            // comes from the last two rows written, y = 6 and 7.
            const int top = h - 1 - y; // rows are stored bottom up
            COLORREF c = x < w / 2 ? kRed : kBlue;
            if (x < 2 && top < 2) c = RGB(255, 255, 255);
            uint8_t* p = &file[54 + static_cast<size_t>(y * stride + x * 3)];
            // BMP pixels are stored blue, green, red.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete before anything loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Stands in for the program's main window and records the pane ids that the bar sends on a double
// click, in the order they arrive.
class CBarTestFrame : public CFrameWnd {
public:
    afx_msg LRESULT OnPaneDoubleClick(WPARAM wParam, LPARAM)
    {
        doubleClicked.push_back(static_cast<UINT>(wParam));
        return 0;
    }
    std::vector<UINT> doubleClicked;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarTestFrame, CFrameWnd)
    ON_MESSAGE(UM_OXSTATUSBAR_DBLCLK, OnPaneDoubleClick)
END_MESSAGE_MAP()

// The main window's ten panes: message, encoding, caret, line end, four
// indicators, one more indicator and the macro pane.
constexpr UINT kIds[10] = {ID_SEPARATOR,      ID_SEPARATOR,     ID_SEPARATOR,      ID_SEPARATOR,     ID_INDICATOR_CAPS,
                           ID_INDICATOR_NUM, ID_INDICATOR_SCRL, ID_INDICATOR_OVR, ID_INDICATOR_EXT, ID_SEPARATOR};
// -1 keeps the width the pane got from SetIndicators; the others are set in SetUp.
constexpr int kWidths[10] = {-1, 200, 100, 40, -1, -1, -1, -1, -1, 30};

// Each test gets a fresh application object, frame and bar with the ten panes above, already shown
// and laid out. Tests change the bar, call Settle so that it is painted, and then read its
// rectangles and pixels. Anything that depends on layout or drawing must be read after Settle, and
// a rectangle taken earlier does not follow a later change.
class COXStatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        const auto dir = std::filesystem::temp_directory_path() / ("vesk-oxstatus-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        dir_ = dir;
        g_halvesPath = (dir / "halves.bmp").string();
        WriteHalves(g_halvesPath);
        vesk::gdi::SetImageResourceLookup(&LookUp);
        app = new CWinApp(u"OXStatusBarTest");
        frame = new CBarTestFrame;
        // No sizing frame: the bar has no grip and the whole width is the panes'.
        ASSERT_TRUE(frame->Create(nullptr, u"Status", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 900, 200)));
        app->m_pMainWnd = frame;
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
        bar.SetIndicators(kIds, 10);
        for (int i = 0; i < 10; ++i) {
            UINT id = 0, style = 0;
            int width = 0;
            // SetPaneInfo sets id, style and width together, so the present ones are read first
            // and only the width is replaced.
            bar.GetPaneInfo(i, id, style, width);
            if (kWidths[i] >= 0) width = kWidths[i];
            bar.SetPaneInfo(i, id, style, width);
        }
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        Settle();
    }
    void TearDown() override
    {
        // There is no delete for the frame: a CFrameWnd deletes itself once its window is
        // destroyed.
        if (frame) frame->DestroyWindow();
        MSG msg;
        // Throws away what is still in the queue without dispatching it, so that no message for a
        // destroyed window reaches the next test.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        vesk::gdi::SetImageResourceLookup(nullptr);
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that can't be removed
        // doesn't fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    void Settle()
    {
        frame->UpdateWindow();
        bar.UpdateWindow();
        ht::PumpUntilIdle();
    }
    // The program's loop: every message offered for pre-translation first.
    static bool PumpTranslating(const std::function<bool()>& done, DWORD timeoutMs = 5000)
    {
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        for (;;) {
            MSG m;
            while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                // Tool tips depend on this step: MFC shows the mouse messages to its tip window
                // during pre-translation, so a loop that only dispatches would never bring up a
                // tip.
                if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
                ::TranslateMessage(&m);
                ::DispatchMessage(&m);
            }
            // Asked only when the queue is empty, and again at least every 20 milliseconds or so,
            // because the condition may come true through time alone. At the timeout the answer is
            // false and the caller's check fails.
            if (done()) return true;
            const ULONGLONG now = ::GetTickCount64();
            if (now >= end) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    CRect Pane(int i) const
    {
        CRect r;
        bar.GetItemRect(i, &r);
        return r;
    }
    // Where a pane's bitmap may go: the pane less its borders.
    CRect BitmapArea(int i) const
    {
        // The sides are reduced by the gap between panes, the top and bottom by the first border
        // plus one. With borders of {0, 2, 2} a pane loses 2 pixels on the left and right and 1
        // above and below.
        int borders[3] = {0, 0, 0};
        bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        CRect r = Pane(i);
        r.DeflateRect(borders[2], borders[0] + 1);
        return r;
    }
    COLORREF Pixel(int x, int y) const { return ht::PixelAt(bar.m_hWnd, x, y); }
    UINT Style(int i) const { return bar.GetPaneStyle(i); }
    // Asks the status bar control itself. GetPaneText asks the bar class, which keeps the text of
    // an owner-drawn pane, so the two need not agree.
    std::string ControlText(int i) const
    {
        // SB_GETTEXTW is not told how large the buffer is, so the texts used in tests must stay
        // well below 256 characters.
        WCHAR text[256] = {};
        bar.SendMessage(SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return vesk::Utf16ToUtf8(text);
    }
    // Counts the pixels that are exactly black, so the face colour and smoothed edges don't count,
    // but black text in the rectangle does.
    int InkPixels(const CRect& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(x, y) == RGB(0, 0, 0)) ++n;
        return n;
    }

    std::filesystem::path dir_;
    CWinApp* app = nullptr;
    CBarTestFrame* frame = nullptr;
    COXStatusBar bar;
};

} // namespace

TEST_F(COXStatusBarTest, APaneShowsItsTextUpToTheFirstLineEnd)
{
    struct Case {
        const char16_t* text;
        const char* shown;
    } cases[] = {
        {u"UTF-8", "UTF-8"},
        {u"first\rsecond", "first"},
        {u"first\nsecond", "first"},
        // A line feed before a carriage return ends the text too.
        {u"one\ntwo\rthree", "one"},
        {u"one\rtwo\nthree", "one"},
        {u"\nhidden", ""},
        {u"", ""},
    };
    for (const Case& c : cases) {
        // Puts a known text in first, so that an empty result shows the text was replaced and not
        // merely left empty.
        bar.SetPaneText(2, u"before");
        // The red colour makes the pane owner-drawn, so this half of the case tests the text the
        // bar keeps. The call without a colour below tests the same cut for the text given to the
        // control.
        EXPECT_TRUE(bar.SetPaneText(2, c.text, RGB(255, 0, 0)));
        EXPECT_EQ(vesk::Utf16ToUtf8(bar.GetPaneText(2).View()), c.shown) << vesk::Utf16ToUtf8(c.text);
        // An owner-drawn pane's text is the bar's, a plain one's the control's.
        bar.SetPaneText(2, c.text);
        EXPECT_EQ(ControlText(2), c.shown) << vesk::Utf16ToUtf8(c.text);
    }
}

TEST_F(COXStatusBarTest, APaneIsOwnerDrawnExactlyWhileItHasAColourOrAFont)
{
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    // Red, then the button-text colour: plain again.
    EXPECT_FALSE(Style(1) & SBT_OWNERDRAW);
    bar.SetPaneText(1, u"Western", kRed);
    EXPECT_TRUE(Style(1) & SBT_OWNERDRAW);
    EXPECT_EQ(bar.GetPaneTextColor(1), kRed);
    // The button-text colour counts as having no colour, even when it is passed explicitly.
    bar.SetPaneText(1, u"Western", text);
    EXPECT_FALSE(Style(1) & SBT_OWNERDRAW);

    // With a font of its own the pane stays owner-drawn whatever the colour,
    // and becomes plain when the font goes while its colour is plain.
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, u"Sans"));
    EXPECT_TRUE(bar.SetPaneFont(2, &font));
    EXPECT_NE(bar.GetPaneFont(2), nullptr);
    // The handle differs from the caller's, so the pane does not depend on the caller's font
    // object staying alive.
    EXPECT_NE(bar.GetPaneFont(2), static_cast<HFONT>(font.m_hObject)) << "a font of the pane's own";
    EXPECT_TRUE(Style(2) & SBT_OWNERDRAW);
    bar.SetPaneText(2, u"Ln 1", kRed);
    bar.SetPaneText(2, u"Ln 1", text);
    EXPECT_TRUE(Style(2) & SBT_OWNERDRAW);
    EXPECT_TRUE(bar.SetPaneFont(2, nullptr));
    EXPECT_FALSE(Style(2) & SBT_OWNERDRAW);
    // A red pane keeps being drawn by the bar when its font goes.
    EXPECT_TRUE(bar.SetPaneFont(3, &font));
    bar.SetPaneText(3, u"UNIX", kBlue);
    // Colour and font are separate reasons for owner drawing. Taking the font away removes only
    // one of them, and the colour still holds the style.
    EXPECT_TRUE(bar.SetPaneFont(3, nullptr));
    EXPECT_TRUE(Style(3) & SBT_OWNERDRAW);

    // The same colour again does not touch the style the pane has now.
    bar.SetPaneText(1, u"Western", kRed);
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    // Takes the style away behind the colour's back. Were the rule applied on each SetPaneText and
    // not just on a change of colour, the next call would bring it back.
    bar.SetPaneInfo(1, id, style & ~SBT_OWNERDRAW, width);
    bar.SetPaneText(1, u"Central", kRed);
    EXPECT_FALSE(Style(1) & SBT_OWNERDRAW);
}

TEST_F(COXStatusBarTest, TwoStretchyPanesShareTheSpareWidthTheFirstTakingTheQuotient)
{
    static const UINT ids[4] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    bar.SetIndicators(ids, 4);
    const int cx[4] = {10, 50, 10, 40};
    for (int i = 0; i < 4; ++i) bar.SetPaneInfo(i, 0, (i % 2 == 0) ? SBPS_STRETCH : SBPS_NORMAL, cx[i]);
    int borders[3] = {0, 0, 0};
    bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // Two frame widths, so that the spare width is odd in one of them.
    for (int extra : {0, 1}) {
        frame->SetWindowPos(nullptr, 0, 0, 700 + extra, 200, SWP_NOZORDER | SWP_NOMOVE);
        frame->RecalcLayout();
        Settle();
        CRect client;
        bar.GetClientRect(&client);
        // Each pane takes its width, 6 pixels and a gap, but the last has no gap after it, so one
        // gap is added here to make up for the one subtracted too many. With a client width of 695
        // and gaps of 2, the spare width is 697 - 142 = 555.
        int spare = client.Width() + borders[2];
        for (int w : cx) spare -= w + 6 + borders[2];
        ASSERT_GT(spare, 0);
        // Integer division gives the first stretchy pane the smaller half and the second the rest:
        // of 555 spare pixels, 277 go to pane 0 and 278 to pane 2, so none is lost at the end of
        // the bar.
        EXPECT_EQ(Pane(0).Width(), cx[0] + 6 + spare / 2) << "spare " << spare;
        EXPECT_EQ(Pane(1).Width(), cx[1] + 6);
        EXPECT_EQ(Pane(2).Width(), cx[2] + 6 + spare - spare / 2) << "spare " << spare;
        EXPECT_EQ(Pane(3).Width(), cx[3] + 6);
        EXPECT_EQ(Pane(3).right, client.right) << "the panes fill the bar";
    }
}

TEST_F(COXStatusBarTest, ANarrowBarStillShowsEveryPaneAfterTheMessagePane)
{
    frame->SetWindowPos(nullptr, 0, 0, 700, 200, SWP_NOZORDER | SWP_NOMOVE);
    frame->RecalcLayout();
    Settle();
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_LT(client.Width(), 700);
    int fixed = 0;
    // Each of the nine panes after the message pane counts with the gap of 2 in front of it. What
    // remains of the client width is then exactly the message pane.
    for (int i = 1; i < 10; ++i) fixed += Pane(i).Width() + 2;
    ASSERT_LT(fixed, client.Width()) << "the fixed panes fit";
    EXPECT_EQ(Pane(9).right, client.right) << "the last pane whole, at the end";
    EXPECT_EQ(Pane(9).Width(), 30 + 6);
    EXPECT_EQ(Pane(0).Width(), client.Width() - fixed) << "the message pane takes what is left";
}

TEST_F(COXStatusBarTest, AMinimumHeightMakesTheBarTallerButNeverShorter)
{
    CRect before;
    bar.GetWindowRect(&before);
    bar.SendMessage(SB_SETMINHEIGHT, 5);
    // The new minimum shows in the window's size only after the frame has laid out its bars again.
    frame->RecalcLayout();
    CRect rect;
    bar.GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), before.Height()) << "lower than the text: no change";
    bar.SendMessage(SB_SETMINHEIGHT, 40);
    frame->RecalcLayout();
    bar.GetWindowRect(&rect);
    EXPECT_GE(rect.Height(), 40);
    // The minimum applies to the panes' area, so the bar's borders may add a little to it, here at
    // most 8 pixels.
    EXPECT_LE(rect.Height(), 40 + 8);
}

TEST_F(COXStatusBarTest, BitmapsStandWhereTheirModeSaysWithWhiteShowingTheFace)
{
    ASSERT_TRUE(bar.SetPaneBitmap(1, kHalves));
    // The pane needs some text for its bitmap to be drawn; setting the bitmap has emptied it.
    bar.SetPaneText(1, u"x");
    // This points at the pane's own record, so the test changes the mode by writing to it. The bar
    // does not notice such a write, which is why each one is followed by Invalidate and Settle.
    COXStatusBar::CBmpInfo* info = bar.GetPaneBitmapInfo(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_nMode, 7) << "right end, clipped, by default";
    EXPECT_EQ(CSize(info->m_nWidth, info->m_nHeight), CSize(16, 8));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const CRect area = BitmapArea(1);
    ASSERT_GT(area.Width(), 40);
    ASSERT_GT(area.Height(), 8);
    // The bitmap is 8 pixels high and centred from top to bottom, so this is its first row.
    const int top = area.top + (area.Height() - 8) / 2;

    // Modes 2 to 7 in a pane wider than the bitmap: where its left edge goes.
    struct Case {
        int mode;
        int left;
    } wide[] = {
        {2, area.left}, {3, area.left + (area.Width() - 16) / 2}, {4, area.right - 16},
        {5, area.left}, {6, area.left + (area.Width() - 16) / 2}, {7, area.right - 16},
    };
    for (const Case& c : wide) {
        info->m_nMode = c.mode;
        bar.Invalidate();
        Settle();
        // Column 4 lies in the red half and column 12 in the blue one. Row 5 is clear of the white
        // corner, which covers just the first two rows and columns.
        EXPECT_EQ(Pixel(c.left + 4, top + 5), kRed) << "mode " << c.mode;
        EXPECT_EQ(Pixel(c.left + 12, top + 5), kBlue) << "mode " << c.mode;
        EXPECT_EQ(Pixel(c.left, top), face) << "mode " << c.mode << ": white is transparent";
        // The column just before the bitmap must not be red, which pins its left edge. Where the
        // bitmap starts at the area's edge there is no such column inside the area.
        if (c.left > area.left) EXPECT_NE(Pixel(c.left - 1, top + 5), kRed) << "mode " << c.mode;
    }

    // Mode 1 stretches over the whole area.
    info->m_nMode = 1;
    bar.Invalidate();
    Settle();
    const int middle = area.top + area.Height() / 2;
    // When stretched, each colour fills half of the area, so the points a quarter in from either
    // end lie in the middle of their halves.
    EXPECT_EQ(Pixel(area.left + area.Width() / 4, middle), kRed);
    EXPECT_EQ(Pixel(area.right - area.Width() / 4, middle), kBlue);
    EXPECT_EQ(Pixel(area.right - 1, area.bottom - 1), kBlue);

    // A pane narrower than the bitmap: modes 2-4 shrink it, 5-7 clip it.
    bar.SetPaneInfo(1, 0, SBPS_NORMAL, 8);
    Settle();
    // Drawing 8 + 6 pixels less the gap on both sides leaves 10 when the gap is 2: wider than the
    // red half but narrower than the whole bitmap, as the two checks below require.
    const CRect narrow = BitmapArea(1);
    ASSERT_LT(narrow.Width(), 16);
    ASSERT_GT(narrow.Width(), 8);
    const int y = narrow.top + (narrow.Height() - 8) / 2 + 5;
    for (int mode : {2, 3, 4}) {
        info->m_nMode = mode;
        bar.Invalidate();
        Settle();
        EXPECT_EQ(Pixel(narrow.right - 1, y), kBlue) << "mode " << mode << " shows all of the bitmap";
    }
    for (int mode : {5, 6, 7}) {
        info->m_nMode = mode;
        bar.Invalidate();
        Settle();
        // This column tells clipping from shrinking. In an area 10 pixels wide, a clipped bitmap
        // is red up to column 7 and blue after it, while a shrunk one turns blue at column 5.
        EXPECT_EQ(Pixel(narrow.left + 7, y), kRed) << "mode " << mode << " clips";
        EXPECT_EQ(Pixel(narrow.right - 1, y), kBlue) << "mode " << mode;
    }
}

TEST_F(COXStatusBarTest, TheArrowShowsOnlyWhileThePaneHasTextAndIsNeitherDisabledNorEmphasised)
{
    ASSERT_TRUE(bar.SetPaneBitmap(3, kArrow));
    EXPECT_TRUE(bar.GetPaneText(3).IsEmpty()) << "a bitmap empties the pane";
    const CRect area = BitmapArea(3);
    Settle();
    EXPECT_EQ(InkPixels(area), 0) << "no text, no arrow";

    bar.SetPaneText(3, u"DOS");
    Settle();
    // The triangle at the right end: its widest row is nine pixels.
    const int ink = InkPixels(CRect(area.right - 13, area.top, area.right, area.bottom));
    // The triangle loses a pixel on both sides from row to row, which makes 25 pixels in all. The
    // table below expects the same number.
    EXPECT_EQ(ink, 9 + 7 + 5 + 3 + 1);

    struct Case {
        UINT style;
        int expected;
    } cases[] = {{SBPS_DISABLED, 0}, {SBPS_NOBITMAP, 0}, {SBPS_NORMAL, 25}};
    // The normal style comes last, so the case also shows that the arrow returns after it was
    // hidden.
    for (const Case& c : cases) {
        bar.SetPaneStyle(3, c.style);
        Settle();
        EXPECT_EQ(InkPixels(CRect(area.right - 13, area.top, area.right, area.bottom)), c.expected)
            << "style " << std::hex << c.style;
    }
}

TEST_F(COXStatusBarTest, AMissingBitmapLeavesThePaneAsItWas)
{
    bar.SetPaneText(2, u"Ln 3, Col 4");
    EXPECT_FALSE(bar.SetPaneBitmap(2, kMissing));
    EXPECT_EQ(bar.GetPaneBitmapInfo(2), nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(bar.GetPaneText(2).View()), "Ln 3, Col 4");

    ASSERT_TRUE(bar.SetPaneBitmap(1, kArrow));
    bar.SetPaneText(1, u"UTF-8");
    // The second half covers a pane that already has a bitmap: a failed load must keep the old
    // bitmap and the text, although a successful one empties the pane.
    EXPECT_FALSE(bar.SetPaneBitmap(1, kMissing));
    ASSERT_NE(bar.GetPaneBitmapInfo(1), nullptr);
    EXPECT_EQ(bar.GetPaneBitmapInfo(1)->m_nBitmapID, kArrow);
    EXPECT_EQ(vesk::Utf16ToUtf8(bar.GetPaneText(1).View()), "UTF-8");
}

TEST_F(COXStatusBarTest, APaneIndexOutsideTheBarThrowsTheInvalidArgumentException)
{
    CFont font;
    font.CreatePointFont(90, u"Sans");
    // The bar has panes 0 to 9, so 10 is the first index past the end. The negative ones make sure
    // that the lower bound is checked too.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetPaneText", [&] { bar.SetPaneText(10, u"x", kRed); }},
        {"SetPaneText -1", [&] { bar.SetPaneText(-1, u"x"); }},
        {"GetPaneText", [&] { bar.GetPaneText(10); }},
        {"SetPaneInfo", [&] { bar.SetPaneInfo(10, 0, 0, 10); }},
        {"SetPaneStyle", [&] { bar.SetPaneStyle(11, SBPS_STRETCH); }},
        {"SetPaneBitmap", [&] { bar.SetPaneBitmap(10, kArrow); }},
        {"SetPaneFont", [&] { bar.SetPaneFont(10, &font); }},
        {"SetPaneCursor", [&] { bar.SetPaneCursor(10, 0); }},
        {"SetPaneTip", [&] { bar.SetPaneTip(10, u"tip"); }},
        {"ClearPaneTip", [&] { bar.ClearPaneTip(-3); }},
        {"SetUpProgressPane", [&] { bar.SetUpProgressPane(10, TRUE); }},
        {"ResetProgress", [&] { bar.ResetProgress(10); }},
    };
    for (const auto& [name, call] : calls) {
        bool thrown = false;
        try {
            call();
        } catch (CInvalidArgException* e) {
            // MFC exceptions are thrown as pointers, and whoever catches one has to release it
            // with Delete.
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << name;
    }
    // None of the refused calls may have added or removed a pane.
    EXPECT_EQ(bar.GetCount(), 10);
}

TEST_F(COXStatusBarTest, ThePaneUnderTheRestingPointerShowsItsTip)
{
    ASSERT_TRUE(bar.EnableToolTips(TRUE));
    bar.SetPaneTip(2, u"Insertion Caret Line Number and Column");
    bar.SetPaneTip(3, u"Operating System File Type");
    ASSERT_NE(CWnd::GetToolTipWindow(), nullptr);
    ::SendMessage(CWnd::GetToolTipWindow(), TTM_SETDELAYTIME, TTDT_INITIAL, 10);

    // The hit test answers the pane's id and a copy of its tip.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    EXPECT_EQ(bar.OnToolHitTest(Pane(4).CenterPoint(), &ti), static_cast<INT_PTR>(ID_INDICATOR_CAPS));
    // By MFC's convention the hit test allocates the text and the caller frees it. Pane 4 was
    // given no tip, and free accepts a null pointer as well.
    std::free(ti.lpszText);

    auto tipText = [] {
        WCHAR text[128] = {};
        ::GetWindowText(CWnd::GetToolTipWindow(), text, 128);
        return vesk::Utf16ToUtf8(text);
    };
    ht::MouseMove(bar.m_hWnd, Pane(3).CenterPoint());
    // Uses the translating loop, since the tip window learns of the pointer only through
    // pre-translation.
    ASSERT_TRUE(PumpTranslating([&] { return ::IsWindowVisible(CWnd::GetToolTipWindow()) != FALSE; }));
    EXPECT_EQ(tipText(), "Operating System File Type");

    // The next pane has its own tip, though both have the id 0.
    ht::MouseMove(bar.m_hWnd, Pane(2).CenterPoint());
    // The window may still be showing the tip of pane 3, so being visible is not enough; its text
    // must have changed as well.
    EXPECT_TRUE(PumpTranslating([&] {
        return ::IsWindowVisible(CWnd::GetToolTipWindow()) && tipText() == "Insertion Caret Line Number and Column";
    })) << tipText();
}

TEST_F(COXStatusBarTest, APaneWithACursorShowsItUnderThePointer)
{
    ASSERT_TRUE(bar.SetPaneCursor(2, kCursor));
    EXPECT_FALSE(bar.SetPaneCursor(2, kMissing)) << "a missing cursor keeps the pane's";
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ht::MouseMove(bar.m_hWnd, Pane(1).CenterPoint());
    // Settles on the ordinary arrow over a neighbouring pane first, so that the change over pane 2
    // can be put down to that pane's cursor.
    ASSERT_TRUE(ht::PumpUntil([&] { return ::GetCursor() == arrow; }));
    ht::MouseMove(bar.m_hWnd, Pane(2).CenterPoint());
    EXPECT_TRUE(ht::PumpUntil([&] { return ::GetCursor() != arrow && ::GetCursor() != nullptr; }));
    // Taken away: the bar's own cursor again.
    EXPECT_TRUE(bar.SetPaneCursor(2, 0));
    // The pointer already rests at the centre of this pane. Moving it by 2 pixels makes sure there
    // is a real move, on which the cursor is chosen again.
    ht::MouseMove(bar.m_hWnd, Pane(2).CenterPoint() + CSize(2, 0));
    EXPECT_TRUE(ht::PumpUntil([&] { return ::GetCursor() == arrow; }));
}

TEST_F(COXStatusBarTest, ADoubleClickSendsThePaneIdToTheParent)
{
    ht::DoubleClick(bar.m_hWnd, Pane(5).CenterPoint());
    ASSERT_TRUE(ht::PumpUntil([&] { return !frame->doubleClicked.empty(); }));
    EXPECT_EQ(frame->doubleClicked, std::vector<UINT>{ID_INDICATOR_NUM});
    frame->doubleClicked.clear();
    ht::DoubleClick(bar.m_hWnd, Pane(1).CenterPoint());
    ASSERT_TRUE(ht::PumpUntil([&] { return !frame->doubleClicked.empty(); }));
    // Pane 1 is one of the five with the separator id, so the parent gets 0 and can't tell from it
    // which of them was clicked.
    EXPECT_EQ(frame->doubleClicked, std::vector<UINT>{0u});
}

TEST_F(COXStatusBarTest, AProgressPaneAfterResetShowsZeroPercentBesideItsControl)
{
    // The index is valid, so this is an ordinary FALSE and not the exception that an index outside
    // the bar raises.
    EXPECT_FALSE(bar.ResetProgress(2)) << "no progress in this pane";
    ASSERT_TRUE(bar.SetUpProgressPane(2, TRUE));
    // A text other than "0%" beforehand shows that ResetProgress writes the pane's text and not
    // only the control's position.
    bar.SetPaneText(2, u"busy");
    ASSERT_TRUE(bar.ResetProgress(2));
    EXPECT_EQ(vesk::Utf16ToUtf8(bar.GetPaneText(2).View()), "0%");
    CProgressCtrl* progress = bar.GetProgressCtrl(2);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetPos(), 0);
    int lower = -1, upper = -1;
    progress->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(::GetDlgCtrlID(progress->m_hWnd), 2);

    // The control stands inside its pane, right of the room for "999%".
    auto placed = [&] {
        // GetWindowRect answers in screen coordinates, while the pane rectangles are in the bar's
        // client coordinates, so the result is converted before the two are compared.
        CRect control;
        progress->GetWindowRect(&control);
        bar.ScreenToClient(&control);
        return control;
    };
    CRect control = placed();
    CRect pane = Pane(2);
    EXPECT_GT(control.left, pane.left + 10);
    EXPECT_LE(control.right, pane.right);
    EXPECT_GT(control.Width(), 20);
    EXPECT_TRUE(::IsWindowVisible(progress->m_hWnd));

    // Over the control the tip is its pane's, the tool the control itself.
    bar.SetPaneTip(2, u"Progress");
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // The answer is 12 here, though the pane's own id is 0, so the tip over the control counts as
    // a different tool from the tip over the rest of the pane.
    EXPECT_EQ(bar.OnToolHitTest(control.CenterPoint(), &ti), 2 + 10);
    EXPECT_EQ(ti.uId, reinterpret_cast<UINT_PTR>(progress->m_hWnd));
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    ASSERT_NE(ti.lpszText, nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(ti.lpszText), "Progress");
    std::free(ti.lpszText);

    // It moves with its pane when the bar is laid out again.
    bar.SetPaneInfo(1, 0, SBPS_NORMAL, 260);
    Settle();
    // Both rectangles are taken again, as the earlier ones belong to the layout before pane 1 was
    // widened.
    pane = Pane(2);
    control = placed();
    EXPECT_GE(control.left, pane.left);
    EXPECT_LE(control.right, pane.right);
}

TEST_F(COXStatusBarTest, SnapshotOfTenPanesWithRedTextAndTwoArrows)
{
    bar.SetPaneText(0, u"Build failed: 3 errors", kRed);
    ASSERT_TRUE(bar.SetPaneBitmap(1, kArrow));
    ASSERT_TRUE(bar.SetPaneBitmap(3, kArrow));
    bar.SetPaneText(1, u"Western European");
    bar.SetPaneText(2, u"Ln 12, Col 7");
    bar.SetPaneText(3, u"DOS");
    bar.SetPaneText(9, u"REC");
    Settle();
    const CRect message = Pane(0);
    int red = 0;
    for (int y = message.top; y < message.bottom; ++y)
        for (int x = message.left; x < message.right; ++x) {
            const COLORREF c = Pixel(x, y);
            // The comparison adds 1 for each pixel that is mostly red. The limits are loose so
            // that smoothed edges of the letters count too.
            red += GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90;
        }
    EXPECT_GT(red, 40) << "the message in red";
    // Both arrows must be whole even with text in their panes, hence the same 25 pixels as for a
    // single arrow.
    EXPECT_EQ(InkPixels(CRect(BitmapArea(1).right - 13, BitmapArea(1).top, BitmapArea(1).right, BitmapArea(1).bottom)), 25);
    EXPECT_EQ(InkPixels(CRect(BitmapArea(3).right - 13, BitmapArea(3).top, BitmapArea(3).right, BitmapArea(3).bottom)), 25);

    // The picture goes into the build tree and not into dir_, which TearDown deletes.
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "status_bar_ten_panes.png").string()));
}
