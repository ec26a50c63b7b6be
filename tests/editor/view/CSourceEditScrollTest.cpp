// Scrolling the source editor view on the headless display: the scroll-bar
// codes and ranges, the wheel, automatic scrolling while a selecting drag
// is below the text, middle-button panning, fold clicks in the margin and
// the cursor over margin and text.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/view/CEditorsView.h"
#include "editor/view/CSourceEdit.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <functional>

namespace test = vesk::display::test;

namespace {

std::string Lines(int count, const std::string& stem = "line ")
{
    std::string text;
    for (int i = 0; i < count; ++i) text += stem + std::to_string(i) + "\n";
    return text;
}

// Called from inside modal loops of the view, which dispatch its other timers.
std::function<void()> g_probe;
void CALLBACK ProbeTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_probe) g_probe();
}
constexpr UINT_PTR kProbeTimer = 4242;

class SourceEditScrollTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        g_probe = nullptr;
        SourceEditFixture::TearDown();
    }
    CSourceEdit* Show(const std::string& text) { return ShowFile("Scroll.java", text, RUNTIME_CLASS(CSourceEdit)); }
    SCROLLINFO Bar(int bar) const
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        ::GetScrollInfo(view_->m_hWnd, bar, &si);
        return si;
    }
    int TextColumns() const
    {
        CRect client;
        view_->GetClientRect(&client);
        return (client.right - view_->GetMargin()) / view_->GetCharWidth();
    }
    void ScrollToRow(int row) { view_->ScrollByLines(row - view_->GetTopRow(), 0); }
};

} // namespace

TEST_F(SourceEditScrollTest, TheBarsCountPixelsAndScrollFiveEmptyRowsPastTheEnd)
{
    for (const int count : {100, 1000000}) {
        SCOPED_TRACE(count);
        ASSERT_NE(Show(Lines(count)), nullptr);
        const int lh = view_->GetLineHeight();
        const int tm = view_->GetTopMargin();
        const int last = doc_->m_lines.GetLastRow();
        ASSERT_EQ(last, count - 1);
        const SCROLLINFO v = Bar(SB_VERT);
        EXPECT_EQ(v.nMin, tm);
        EXPECT_EQ(v.nMax, tm + lh * (last + 5));
        EXPECT_EQ(static_cast<int>(v.nPage), lh * (view_->GetRowsPerPage() - 1));
        EXPECT_EQ(v.nPos, tm);
        EXPECT_TRUE(view_->GetStyle() & WS_VSCROLL);
        const SCROLLINFO h = Bar(SB_HORZ);
        EXPECT_EQ(h.nMin, view_->GetMargin());
        EXPECT_EQ(h.nMax, view_->GetMargin() + view_->GetCharWidth() * 500);
        // The bottom of the bar shows the last row with five empty rows below it.
        view_->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
        EXPECT_EQ(view_->GetTopRow(), last + 6 - view_->GetRowsPerPage());
        EXPECT_EQ(Bar(SB_VERT).nPos, tm + lh * view_->GetTopRow());
        CloseFrame();
    }
}

TEST_F(SourceEditScrollTest, ScrollBarCodesMoveByRowsPagesAndToTheEnds)
{
    std::string text = Lines(300);
    text += std::string(700, 'w') + "\n";
    ASSERT_NE(Show(text), nullptr);
    const int lh = view_->GetLineHeight();
    const int rpp = view_->GetRowsPerPage();
    const int last = doc_->m_lines.GetLastRow();
    ASSERT_GT(rpp, 5);
    struct Case {
        const char* name;
        UINT code;
        int pos;
        int from;
        int expected;
    } cases[] = {
        {"line down", SB_LINEDOWN, 0, 10, 11},
        {"line up", SB_LINEUP, 0, 10, 9},
        {"line up at the top", SB_LINEUP, 0, 0, 0},
        {"page down", SB_PAGEDOWN, 0, 10, 10 + rpp - 1},
        {"page up", SB_PAGEUP, 0, 50, 50 - (rpp - 1)},
        {"page up near the top", SB_PAGEUP, 0, 2, 0},
        {"top", SB_TOP, 0, 50, 0},
        {"bottom", SB_BOTTOM, 0, 0, last + 6 - rpp},
        {"thumb inside a row", SB_THUMBPOSITION, view_->GetTopMargin() + lh * 20 + lh / 2, 0, 20},
        {"end scroll", SB_ENDSCROLL, 0, 7, 7},
    };
    for (const Case& c : cases) {
        ScrollToRow(c.from);
        ASSERT_EQ(view_->GetTopRow(), c.from) << c.name;
        view_->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.pos), 0);
        EXPECT_EQ(view_->GetTopRow(), c.expected) << c.name;
        EXPECT_EQ(Bar(SB_VERT).nPos, view_->GetTopMargin() + lh * view_->GetTopRow()) << c.name;
    }
    // Sideways: the right end shows the widest line's bound, the left end column 0.
    const int widest = doc_->m_lines.m_nWidestLine;
    EXPECT_EQ(widest, 700);
    view_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
    EXPECT_EQ(view_->GetFirstColumn(), widest - TextColumns() + 1);
    view_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    EXPECT_EQ(view_->GetFirstColumn(), widest - TextColumns());
    view_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
    EXPECT_EQ(view_->GetFirstColumn(), 0);
    EXPECT_EQ(Bar(SB_HORZ).nPos, view_->GetMargin());
}

TEST_F(SourceEditScrollTest, AWheelNotchScrollsThreeRows)
{
    ASSERT_NE(Show(Lines(200)), nullptr);
    const CPoint mid(200, 100);
    struct Case {
        int delta;
        bool shift;
        int from, expected;
    } cases[] = {
        {-120, false, 0, 3},
        {-240, false, 10, 16},
        {120, false, 10, 7},
        {120, false, 1, 0},
        {-120, true, 10, 10}, // Shift leaves the wheel to others
    };
    for (const Case& c : cases) {
        ScrollToRow(c.from);
        if (c.shift) test::KeyDown(VK_SHIFT);
        test::Wheel(view_->m_hWnd, mid, c.delta);
        if (c.shift) test::KeyUp(VK_SHIFT);
        test::PumpUntilIdle();
        EXPECT_EQ(view_->GetTopRow(), c.expected) << c.delta << " from " << c.from;
    }
    // A fine-grained wheel's small step scrolls too, the way it turned.
    for (int delta : {-20, 20}) {
        ScrollToRow(40);
        test::Wheel(view_->m_hWnd, mid, delta);
        test::PumpUntilIdle();
        if (delta < 0) EXPECT_GT(view_->GetTopRow(), 40);
        else EXPECT_LT(view_->GetTopRow(), 40);
    }
}

TEST_F(SourceEditScrollTest, DraggingBelowTheTextScrollsOnTheTimerByDistance)
{
    ASSERT_NE(Show(Lines(400)), nullptr);
    const int lh = view_->GetLineHeight();
    CRect client;
    view_->GetClientRect(&client);
    // One row per step, one more per three line heights further down.
    for (const auto& [below, rowsPerStep] : {std::pair{2, 1}, std::pair{3 * lh + 2, 2}, std::pair{6 * lh + 2, 3}}) {
        SCOPED_TRACE(below);
        ScrollToRow(0);
        // A press inside the selection of the last round would drag its text.
        view_->SetCaretLineChar(0, 0, false);
        const CPoint start(100, lh * 3);
        test::MouseMove(view_->m_hWnd, start);
        test::MouseDown(view_->m_hWnd, start);
        test::PumpUntilIdle();
        const int top = view_->GetTopRow();
        const CPoint outside(100, client.bottom + below);
        std::vector<int> seen;
        bool released = false;
        g_probe = [&] {
            if (released) return;
            if (view_->GetTopRow() != (seen.empty() ? top : seen.back())) seen.push_back(view_->GetTopRow());
            if (seen.size() >= 3) {
                released = true;
                test::MouseUp(view_->m_hWnd, outside);
            }
        };
        ::SetTimer(view_->m_hWnd, kProbeTimer, 5, ProbeTimer);
        test::MouseMove(view_->m_hWnd, outside);
        ASSERT_TRUE(test::PumpUntil([&] { return released && ::GetCapture() != view_->m_hWnd; }, 10000));
        ::KillTimer(view_->m_hWnd, kProbeTimer);
        test::PumpUntilIdle();
        ASSERT_GE(seen.size(), 3u);
        // Every timer step scrolls by the same rows; the selection follows to the row under the pointer.
        int previous = top;
        for (int row : seen) {
            EXPECT_EQ((row - previous) % rowsPerStep, 0) << row;
            EXPECT_GT(row, previous);
            previous = row;
        }
        EXPECT_EQ(seen.front() - top, rowsPerStep);
        EXPECT_GE(view_->GetSelectionEnd().line, view_->GetTopRow() + view_->GetRowsPerPage() - 1);
        EXPECT_NE(::GetCapture(), view_->m_hWnd);
    }
}

TEST_F(SourceEditScrollTest, AMiddleClickPansByTheDistanceOnEveryTimerStep)
{
    ASSERT_NE(Show(Lines(400)), nullptr);
    const int lh = view_->GetLineHeight();
    const CPoint at(200, 120);
    test::MouseMove(view_->m_hWnd, at);
    test::MouseDown(view_->m_hWnd, at, test::Button::Middle);
    test::PumpUntilIdle();
    test::MouseUp(view_->m_hWnd, CPoint(at.x - 15, at.y - 15), test::Button::Middle);
    test::PumpUntilIdle();
    // A release without moving keeps panning on; the pointer went 15 pixels up and left.
    ASSERT_TRUE(view_->IsPanning());
    EXPECT_EQ(view_->GetPanOrigin(), CPoint(at.x - 15, at.y - 15));
    EXPECT_EQ(::GetCapture(), view_->m_hWnd);
    POINT pointer{};
    ::GetCursorPos(&pointer);
    EXPECT_EQ(CPoint(pointer), CPoint(test::ToScreen(view_->m_hWnd, POINT{at.x - 15, at.y - 15})));

    // 40 pixels below the origin: 40 pixels a step, in whole rows. A loaded
    // machine may run more than one step before the pump looks, so a move is
    // any whole number of steps.
    const int rowsPerStep = 40 / lh;
    ASSERT_GT(rowsPerStep, 1);
    const CPoint origin = view_->GetPanOrigin();
    test::MouseMove(view_->m_hWnd, CPoint(origin.x, origin.y + 40));
    for (int step = 1; step <= 3; ++step) {
        const int before = view_->GetTopRow();
        ASSERT_TRUE(test::PumpUntil([&] { return view_->GetTopRow() != before; }, 5000)) << step;
        const int moved = view_->GetTopRow() - before;
        EXPECT_GT(moved, 0) << step;
        EXPECT_EQ(moved % rowsPerStep, 0) << step << ": " << moved;
    }
    // Above the origin it goes back up.
    test::MouseMove(view_->m_hWnd, CPoint(origin.x, origin.y - 40));
    const int before = view_->GetTopRow();
    ASSERT_TRUE(test::PumpUntil([&] { return view_->GetTopRow() != before; }, 5000));
    const int moved = view_->GetTopRow() - before;
    EXPECT_LT(moved, 0);
    EXPECT_EQ(moved % rowsPerStep, 0) << moved;

    // A left click only ends panning: the caret stays where it was.
    const TextPosition caret = view_->GetSelectionStart();
    test::Click(view_->m_hWnd, CPoint(300, 200));
    test::PumpUntilIdle();
    EXPECT_FALSE(view_->IsPanning());
    EXPECT_NE(::GetCapture(), view_->m_hWnd);
    EXPECT_TRUE(TextPosIsEqual(view_->GetSelectionStart(), caret));
    const int stopped = view_->GetTopRow();
    test::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(view_->GetTopRow(), stopped);

    // A release away from the origin ends panning at once.
    test::MouseDown(view_->m_hWnd, at, test::Button::Middle);
    test::PumpUntilIdle();
    ASSERT_TRUE(view_->IsPanning());
    test::MouseUp(view_->m_hWnd, CPoint(at.x + 40, at.y), test::Button::Middle);
    test::PumpUntilIdle();
    EXPECT_FALSE(view_->IsPanning());
}

TEST_F(SourceEditScrollTest, AClickOnTheFoldBoxFoldsAndUnfoldsKeepingTheCaretsLine)
{
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\tline " + std::to_string(i) + "\n";
    ASSERT_NE(Show(text), nullptr);
    // Lines 3 and 4 are children of line 2, folded.
    doc_->m_lines.DemoteLines(2, 4);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    ASSERT_EQ(doc_->m_lines.GetLastRow(), 7);
    ASSERT_EQ(doc_->m_lines.GetLineNumber(3), 5);
    view_->SetCaretLineChar(5, 2, false);
    auto clickMargin = [&](int row, int x) {
        const CPoint pt(x, view_->PositionToPoint({row, 0}).y + view_->GetLineHeight() / 2);
        test::Click(view_->m_hWnd, pt, test::Button::Right);
        test::Click(view_->m_hWnd, pt);
        test::PumpUntilIdle();
    };
    clickMargin(2, 5);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), 9);
    EXPECT_EQ(doc_->m_lines.GetLineNumber(3), 3);
    // The caret stays on its line (document line 7, now row 7) and nothing is selected.
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_EQ(view_->GetSelectionStart().line, 7);
    EXPECT_EQ(view_->GetSelectionStart().character, 2);
    clickMargin(2, 5);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), 7);
    EXPECT_EQ(view_->GetSelectionStart().line, 5);
    const int lastRow = 7;
    // A line without children, or a click right of the fold box, selects the line.
    clickMargin(6, 5);
    EXPECT_EQ(view_->GetSelectionStart().line, 6);
    EXPECT_EQ(view_->GetSelectionEnd().line, 7);
    clickMargin(2, 17);
    EXPECT_EQ(doc_->m_lines.GetLastRow(), lastRow);
    EXPECT_EQ(view_->GetSelectionStart().line, 2);
    EXPECT_EQ(view_->GetSelectionEnd().line, 3);
}

TEST_F(SourceEditScrollTest, TheCursorIsTheMarginCursorInTheMarginAndTheTextCursorOverText)
{
    ASSERT_NE(Show("first word here\nsecond line\n"), nullptr);
    const bool savedDragDrop = g_bEnableDragAndDrop;
    HCURSOR margin = LoadEditorCursor(IDC_MARGIN);
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR ibeam = ::LoadCursor(nullptr, IDC_IBEAM);
    ASSERT_NE(arrow, ibeam);
    const int y = view_->PositionToPoint({0, 0}).y + view_->GetLineHeight() / 2;
    auto cursorAt = [&](CPoint pt) {
        test::MouseMove(view_->m_hWnd, CPoint(pt.x + 1, pt.y));
        test::MouseMove(view_->m_hWnd, pt);
        test::PumpUntilIdle();
        return ::GetCursor();
    };
    EXPECT_EQ(cursorAt(CPoint(view_->GetMargin() - 4, y)), margin ? margin : arrow);
    EXPECT_EQ(cursorAt(CPoint(view_->GetMargin(), y)), margin ? margin : arrow);
    const CPoint overText(view_->PositionToPoint({0, 7}).x, y);
    EXPECT_EQ(cursorAt(overText), ibeam);
    // Over a selection: the arrow while drag and drop is on, else the text cursor.
    view_->SetSelectionRows({0, 6}, {0, 10});
    g_bEnableDragAndDrop = true;
    EXPECT_EQ(cursorAt(overText), arrow);
    g_bEnableDragAndDrop = false;
    EXPECT_EQ(cursorAt(overText), ibeam);
    g_bEnableDragAndDrop = savedDragDrop;
}
