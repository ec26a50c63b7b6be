// Rulers in a window's frame: the strips with and without the corner, the
// ticks and numbers of both kinds of ruler read back as pixels, the mouse
// marker, the refresh timer, a second hook beside the organizer, detaching,
// and attaching where it cannot be done.
#include "framework/hooks/COXRulerOrganizer.h"
#include "tests/framework/hooks/HooksFixture.h"

#include <filesystem>
#include <set>

using namespace hookstest;
namespace dt = vesk::display::test;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr COLORREF kRulerBack = RGB(255, 255, 200);
constexpr COLORREF kRulerText = RGB(0, 0, 160);

bool IsDark(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000 < 96; }

// A window that paints fixed-pitch text from a left margin, scrolled by its
// horizontal scroll position, as an editor does.
class CTextWnd : public CNotingWnd {
public:
    int margin = 0;
    int charWidth = 8;
    CFont font;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT || !font.m_hObject) return CNotingWnd::WindowProc(message, wParam, lParam);
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(255, 255, 255));
        dc.FillSolidRect(0, 0, margin, rc.bottom, RGB(230, 230, 230));
        CFont* old = dc.SelectObject(&font);
        dc.IntersectClipRect(margin, 0, rc.right, rc.bottom);
        // As in the editor, the scroll position counts the margin too.
        const int x = margin - std::max(0, GetScrollPos(SB_HORZ) - margin);
        const TCHAR* lines[] = {u"int main(int argc, char** argv)", u"{", u"    return printf(\"%d\\n\", argc);",
                                u"}", u"0123456789012345678901234567890123456789"};
        int y = 2;
        for (const TCHAR* line : lines) {
            dc.TextOut(x, y, line, static_cast<int>(std::char_traits<char16_t>::length(line)));
            y += 16;
        }
        dc.SelectObject(old);
        return 0;
    }
};

class COXRulerOrganizerTest : public HooksTest {
protected:
    void SetUp() override
    {
        HooksTest::SetUp();
        ASSERT_TRUE(wnd.Make(WS_POPUP | WS_VISIBLE, CRect(20, 20, 20 + kWidth, 20 + kHeight)));
    }
    void TearDown() override
    {
        rulers.Detach();
        if (wnd.m_hWnd) wnd.DestroyWindow();
        HooksTest::TearDown();
    }
    CRect Client() const
    {
        CRect rc;
        ::GetClientRect(wnd.m_hWnd, &rc);
        return rc;
    }
    void RepaintFrame() { wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME); }
    // The column ruler of a text with characters `width` pixels wide.
    void MakeCharacterRuler(int width, int origin)
    {
        LOGFONT lf{};
        lf.lfHeight = -11;
        ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
        rulers.m_horzRuler.SetScaleAndFont(origin, &lf, kRulerBack, kRulerText);
        rulers.m_horzRuler.m_nUnits = width;
        RepaintFrame();
    }
    COLORREF At(int x, int y) const { return dt::WindowPixelAt(wnd.m_hWnd, x, y); }
    int DarkIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += IsDark(At(x, y)) ? 1 : 0;
        return n;
    }
    std::vector<COLORREF> Strip(int height) const
    {
        std::vector<COLORREF> px;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kWidth; ++x) px.push_back(At(x, y));
        return px;
    }
    // Columns whose pixels differ from `before`, each checked to be the
    // inversion of what it was.
    std::set<int> InvertedColumns(const std::vector<COLORREF>& before, int height) const
    {
        std::set<int> columns;
        const std::vector<COLORREF> now = Strip(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y * kWidth + x);
                if (now[i] == before[i]) continue;
                columns.insert(x);
                EXPECT_EQ(now[i], before[i] ^ 0xFFFFFFu) << "x " << x << " y " << y;
            }
        return columns;
    }
    void MoveMouse(int x, int y) { wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    static std::filesystem::path Snapshots()
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return dir;
    }

    CTextWnd wnd;
    COXRulerOrganizer rulers;
};

} // namespace

TEST_F(COXRulerOrganizerTest, TheStripsTakeTheirPlaceFromTheClientAreaWithAndWithoutTheCorner)
{
    struct Case {
        const char* name;
        BOOL vertical;
        CRect client, horizontal, vertRect, corner;
    } cases[] = {
        {"horizontal only", FALSE, CRect(0, 0, 300, 180), CRect(0, 0, 300, 18), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)},
        {"both", TRUE, CRect(0, 0, 280, 180), CRect(18, 0, 300, 18), CRect(0, 18, 18, 200), CRect(0, 0, 18, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rulers.Attach(&wnd, c.vertical));
        EXPECT_EQ(Client(), c.client);
        EXPECT_EQ(rulers.GetHorizontalRulerRect(), c.horizontal);
        EXPECT_EQ(rulers.GetVerticalRulerRect(), c.vertRect);
        EXPECT_EQ(rulers.GetCornerBox(), c.corner);
        // The ruler windows exist, hidden, with nothing of their own to show.
        EXPECT_TRUE(::IsWindow(rulers.m_horzRuler.m_hWnd));
        EXPECT_FALSE(rulers.m_horzRuler.IsWindowVisible());
        EXPECT_EQ(::GetParent(rulers.m_vertRuler.m_hWnd), wnd.m_hWnd);
        if (c.vertical) EXPECT_EQ(At(5, 5), ::GetSysColor(COLOR_BTNFACE));  // the corner
        // The line under the horizontal ruler, in the line colour.
        EXPECT_EQ(At(150, 18), rulers.m_clrLine);
        EXPECT_EQ(At(150, 19), rulers.m_clrLine);
        rulers.Detach();
        // The window has its whole client area back, its own procedure and no ruler windows.
        EXPECT_EQ(Client(), CRect(0, 0, kWidth, kHeight));
        EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(wnd.m_hWnd), nullptr);
        EXPECT_EQ(rulers.m_horzRuler.m_hWnd, nullptr);
        EXPECT_EQ(rulers.m_vertRuler.m_hWnd, nullptr);
        EXPECT_EQ(At(150, 5), ::GetSysColor(COLOR_WINDOW));  // repainted without the strip
    }
}

TEST_F(COXRulerOrganizerTest, AttachingWhereItCannotBeDoneFailsAndChangesNothing)
{
    // An object that still holds the handle of a window that is gone.
    const HWND gone = ::CreateWindowEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    ::DestroyWindow(gone);
    CWnd dead;
    dead.m_hWnd = gone;
    EXPECT_FALSE(rulers.Attach(nullptr, FALSE));
    EXPECT_FALSE(rulers.Attach(&dead, FALSE));
    dead.m_hWnd = nullptr;
    EXPECT_FALSE(rulers.IsAttached());
    EXPECT_EQ(rulers.m_horzRuler.m_hWnd, nullptr);
    rulers.Detach();  // not attached: nothing

    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    const CRect horizontal = rulers.GetHorizontalRulerRect();
    const HWND ruler = rulers.m_horzRuler.m_hWnd;
    EXPECT_FALSE(rulers.Attach(&wnd, TRUE));
    EXPECT_FALSE(rulers.IsVerticalRulerShown());
    EXPECT_EQ(rulers.GetHorizontalRulerRect(), horizontal);
    EXPECT_EQ(rulers.m_horzRuler.m_hWnd, ruler);
    EXPECT_EQ(Client(), CRect(0, 0, 300, 180));
}

TEST_F(COXRulerOrganizerTest, AColumnRulerTicksEveryCharacterAndNumbersEveryTenth)
{
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    MakeCharacterRuler(8, 0);
    // Number n's place is 8n - 6; ticks are centred in the 18-pixel strip.
    for (int n = 1; n <= 19; ++n) {
        if (n == 10) continue;
        SCOPED_TRACE(n);
        const int x = 8 * n - 6;
        const int length = n % 5 == 0 ? 5 : 2;
        const int y0 = (18 - length + 1) / 2;
        EXPECT_EQ(At(x, y0 - 1), kRulerBack);
        for (int y = y0; y < y0 + length; ++y) EXPECT_EQ(At(x, y), kRulerText) << "y " << y;
        EXPECT_EQ(At(x, y0 + length), kRulerBack);
        EXPECT_EQ(At(x + 1, y0 + 1), kRulerBack);
    }
    // Ten carries its number, centred on its place, and no tick.
    EXPECT_GT(DarkIn(66, 0, 83, 18), 4);
    // Scrolled by ten characters the numbering moves with the text.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_POS, 0, 1000, 0, 80, 0};
    wnd.SetScrollInfo(SB_HORZ, &si, FALSE);
    wnd.PostMessage(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, 0);
    dt::PumpUntilIdle();
    EXPECT_EQ(rulers.m_horzRuler.GetScrollOffset(), 80);
    EXPECT_EQ(At(8 * 5 - 6, 7), kRulerText);  // 15: a five-pixel tick where 5 was
    EXPECT_EQ(At(8 * 5 - 6, 11), kRulerText);
    EXPECT_GT(DarkIn(66, 0, 83, 18), 4);  // 20 where 10 was
}

TEST_F(COXRulerOrganizerTest, MeasurementRulersDivideInchesAndCentimetres)
{
    // x of each subdivision tick in the window (the deflated ruler starts at
    // 2) and whether it is the long middle one; the numbers' places.
    struct Case {
        const char* name;
        int units;
        std::vector<std::pair<int, bool>> ticks;
        std::vector<int> numbers;
    } cases[] = {
        {"inches: 100 pixels, nine ticks, the fifth long", 100,
         {{12, false}, {22, false}, {32, false}, {42, false}, {52, true}, {62, false}, {72, false}, {82, false},
          {92, false}, {112, false}, {152, true}},
         {102, 202}},
        {"centimetres: 39.37 pixels, three ticks, the second long", 254,
         {{12, false}, {22, true}, {32, false}, {51, false}, {61, true}, {71, false}, {91, false}, {100, true},
          {110, false}},
         {41, 81, 120}},
    };
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rulers.m_horzRuler.SetUnits(c.units);
        RepaintFrame();
        // Inside the deflated strip (2..16, 14 high): long ticks 7 high from
        // y 6, short ones 3 high from y 8.
        for (const auto& [x, isLong] : c.ticks) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(IsDark(At(x, 9)));
            EXPECT_EQ(IsDark(At(x, 6)), isLong);
            EXPECT_EQ(IsDark(At(x, 12)), isLong);
            EXPECT_FALSE(IsDark(At(x, 13)));
            EXPECT_FALSE(IsDark(At(x + 3, 9)));  // between the ticks
        }
        // A digit on every unit from 1 on, none at 0.
        for (int x : c.numbers) EXPECT_GT(DarkIn(x - 5, 2, x + 6, 16), 4) << "number at " << x;
        EXPECT_EQ(DarkIn(0, 2, 8, 16), 0);
    }
}

TEST_F(COXRulerOrganizerTest, NarrowUnitsCarryOnlyEveryFifthNumber)
{
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    rulers.m_horzRuler.SetZoom(10.0, FALSE);  // 10 pixels a unit: no subdivisions
    RepaintFrame();
    // 5 at x 52, 10 at x 102, 15 at x 152; units 1 to 4 bare.
    for (int x : {52, 102, 152}) EXPECT_GT(DarkIn(x - 8, 2, x + 9, 16), 4) << x;
    EXPECT_EQ(DarkIn(8, 2, 44, 16), 0);
}

TEST_F(COXRulerOrganizerTest, TheMarkerIsAOnePixelColumnMovedByInvertingOnlyOldAndNew)
{
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    MakeCharacterRuler(8, 0);
    const std::vector<COLORREF> bare = Strip(18);
    MoveMouse(1, 50);
    EXPECT_EQ(InvertedColumns(bare, 18), (std::set<int>{3}));
    EXPECT_TRUE(rulers.m_horzRuler.IsMarkerShown());
    EXPECT_EQ(rulers.m_horzRuler.GetShownMarker(), CRect(3, 2, 4, 16));
    MoveMouse(2, 50);
    EXPECT_EQ(InvertedColumns(bare, 18), (std::set<int>{4}));
    MoveMouse(2, 60);  // the same column: nothing changes
    EXPECT_EQ(InvertedColumns(bare, 18), (std::set<int>{4}));
    // A repaint draws the ruler afresh and the marker over it again.
    RepaintFrame();
    EXPECT_EQ(InvertedColumns(bare, 18), (std::set<int>{4}));
    MoveMouse(0, 50);
    EXPECT_EQ(InvertedColumns(bare, 18), (std::set<int>{}));
    EXPECT_FALSE(rulers.m_horzRuler.IsMarkerShown());
}

TEST_F(COXRulerOrganizerTest, TheRefreshTimerReadsTheScrollPositionAndNeverReachesTheWindow)
{
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    const int width = Client().Width();
    // The scroll position counts in pages of the client's width when a page is set.
    struct Case {
        UINT page;
        int offset;
    } cases[] = {{0, 40}, {static_cast<UINT>(width), 40}, {static_cast<UINT>(width / 2), 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 1000, c.page, 40, 0};
        wnd.SetScrollInfo(SB_HORZ, &si, FALSE);
        rulers.m_horzRuler.m_nScrollOffset = -1;
        wnd.PostMessage(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, 0);
        dt::PumpUntilIdle();
        EXPECT_EQ(rulers.m_horzRuler.GetScrollOffset(), c.offset);
    }
    EXPECT_TRUE(WhoSaw(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, false).empty());
    // Other timers pass.
    wnd.PostMessage(WM_TIMER, 244, 0);
    dt::PumpUntilIdle();
    EXPECT_EQ(WhoSaw(WM_TIMER, 244, false), (std::vector<std::string>{"window"}));
}

TEST_F(COXRulerOrganizerTest, ASecondHookOnTheSameWindowSeesEveryMessage)
{
    CNotingHook before("before");
    before.Hook(&wnd);
    ASSERT_TRUE(rulers.Attach(&wnd, TRUE));
    CNotingHook after("after");
    after.Hook(&wnd);
    Trail().clear();
    wnd.PostMessage(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, 0);
    dt::PumpUntilIdle();
    wnd.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    MoveMouse(40, 40);
    EXPECT_EQ(WhoSaw(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, false), (std::vector<std::string>{"after"}));
    for (UINT m : {static_cast<UINT>(WM_NCCALCSIZE), static_cast<UINT>(WM_MOUSEMOVE)})
        EXPECT_EQ(WhoSaw(m), (std::vector<std::string>{"after", "before", "window"})) << m;
    // The organizer between them still does its part.
    EXPECT_EQ(Client(), CRect(0, 0, 280, 180));
    EXPECT_TRUE(rulers.m_horzRuler.IsMarkerShown());
    // Detaching takes out only the organizer.
    rulers.Detach();
    EXPECT_EQ(Client(), CRect(0, 0, kWidth, kHeight));
    Trail().clear();
    MoveMouse(41, 40);
    EXPECT_EQ(WhoSaw(WM_MOUSEMOVE), (std::vector<std::string>{"after", "before", "window"}));
}

TEST_F(COXRulerOrganizerTest, DestroyingTheWindowEndsTheAttachmentAndAnotherMayFollow)
{
    ASSERT_TRUE(rulers.Attach(&wnd, TRUE));
    wnd.DestroyWindow();
    EXPECT_FALSE(rulers.IsAttached());
    ASSERT_TRUE(wnd.Make(WS_POPUP | WS_VISIBLE, CRect(20, 20, 20 + kWidth, 20 + kHeight)));
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    EXPECT_EQ(Client(), CRect(0, 0, 300, 180));
}

TEST_F(COXRulerOrganizerTest, HidingTheHorizontalRulerKeepsTheAttachment)
{
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    rulers.ShowHorizontalRuler(FALSE);
    EXPECT_TRUE(rulers.IsAttached());
    EXPECT_EQ(Client(), CRect(0, 0, kWidth, kHeight));
    rulers.ShowHorizontalRuler(TRUE);
    EXPECT_EQ(Client(), CRect(0, 0, 300, 180));
    EXPECT_EQ(rulers.GetHorizontalRulerRect(), CRect(0, 0, 300, 18));
}

TEST_F(COXRulerOrganizerTest, AClientSmallerThanTheStripsShrinksToNothing)
{
    CNotingWnd small;
    ASSERT_TRUE(small.Make(WS_POPUP | WS_VISIBLE, CRect(400, 20, 415, 35)));
    COXRulerOrganizer tiny;
    ASSERT_TRUE(tiny.Attach(&small, TRUE));
    CRect rc;
    small.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 0);
    EXPECT_EQ(rc.Height(), 0);
    tiny.Detach();
    small.DestroyWindow();
}

TEST_F(COXRulerOrganizerTest, SnapshotsOfATextWindowWithItsColumnRulerAndOfBothMeasurementRulers)
{
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
    ASSERT_TRUE(wnd.font.CreateFontIndirect(&lf));
    {
        CClientDC dc(&wnd);
        CFont* old = dc.SelectObject(&wnd.font);
        TEXTMETRIC tm{};
        ::GetTextMetrics(dc.m_hDC, &tm);
        dc.SelectObject(old);
        wnd.charWidth = tm.tmAveCharWidth;
    }
    wnd.margin = 30;
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_POS, 0, 1000, 0, wnd.margin, 0};
    wnd.SetScrollInfo(SB_HORZ, &si, FALSE);
    ASSERT_TRUE(rulers.Attach(&wnd, FALSE));
    rulers.m_horzRuler.SetScaleAndFont(wnd.margin, &lf, RGB(230, 230, 230), RGB(0, 0, 128));
    rulers.m_horzRuler.m_nUnits = wnd.charWidth;
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);
    // Column n counts from 1: its mark stands 2 pixels into the text's
    // n-th character; 5 has a long tick, 10 its number.
    const auto mark = [&](int n) { return wnd.margin + (n - 1) * wnd.charWidth + 2; };
    EXPECT_EQ(At(mark(5), 7), RGB(0, 0, 128));
    EXPECT_EQ(At(mark(5), 11), RGB(0, 0, 128));
    EXPECT_EQ(At(mark(4), 7), RGB(230, 230, 230));
    EXPECT_GT(DarkIn(mark(10) - 6, 0, mark(10) + 7, 18), 4);
    const auto column = (Snapshots() / "ruler_columns.png").string();
    ASSERT_TRUE(dt::SaveWindowPng(wnd.m_hWnd, column));
    rulers.Detach();

    ASSERT_TRUE(rulers.Attach(&wnd, TRUE));
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);
    MoveMouse(100, 60);
    EXPECT_TRUE(rulers.m_horzRuler.IsMarkerShown());
    EXPECT_TRUE(rulers.m_vertRuler.IsMarkerShown());
    const auto measures = (Snapshots() / "ruler_measurements.png").string();
    ASSERT_TRUE(dt::SaveWindowPng(wnd.m_hWnd, measures));
    EXPECT_GT(std::filesystem::file_size(column), 0u);
    EXPECT_GT(std::filesystem::file_size(measures), 0u);
}
