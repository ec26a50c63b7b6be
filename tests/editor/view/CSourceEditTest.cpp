// The source editor view on the headless display: clicks, keys and the
// selection they make, the caret and its status, and the saved view state.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CEmptyView.h"
#include "editor/view/CSourceEdit.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/afxwin.h"

#include <chrono>
#include <cstring>

namespace test = vesk::display::test;

namespace {

std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

// Stands in for the main window: records the caret texts it is sent.
class CStatusRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SET_CARET_POSITION_TEXT) {
            caretTexts.push_back(std::to_string(lParam) + "," + std::to_string(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> caretTexts;
};

class SourceEditTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        recorder_.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        g_pMainFrame = &recorder_;
    }
    void TearDown() override
    {
        CloseFrame();
        g_pMainFrame = nullptr;
        recorder_.DestroyWindow();
        SourceEditFixture::TearDown();
    }
    // A document on `text` shown in a focused view of a 600 x 400 frame.
    CSourceEdit* Show(const std::string& text, int tabSize = 4)
    {
        if (!ShowFile("View.java", text, RUNTIME_CLASS(CSourceEdit))) return nullptr;
        EditorTabSettings tabs = view_->GetTabSettings();
        tabs[EditorTabSettings::tabWidth] = tabSize;
        view_->SetTabSettings(tabs);
        view_->SetFocus();
        test::PumpUntilIdle();
        return view_;
    }
    std::string Sel() const { return Pos(view_->GetSelectionStart()) + "-" + Pos(view_->GetSelectionEnd()); }
    // A point `fraction` of the way from character boundary i to i + 1 of a row, mid-row.
    CPoint Between(int row, int i, double fraction)
    {
        const CPoint a = view_->PositionToPoint({row, i});
        const CPoint b = view_->PositionToPoint({row, i + 1});
        return CPoint(a.x + static_cast<int>((b.x - a.x) * fraction + 0.5), a.y + view_->GetLineHeight() / 2);
    }
    void ClickAt(CPoint pt, bool shift = false)
    {
        // A right click between keeps two left clicks at one place from making a double click.
        test::Click(view_->m_hWnd, pt, test::Button::Right);
        if (shift) test::KeyDown(VK_SHIFT);
        test::Click(view_->m_hWnd, pt);
        if (shift) test::KeyUp(VK_SHIFT);
        test::PumpUntilIdle();
    }
    void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        test::Press(vk, shift, ctrl);
        test::PumpUntilIdle();
    }
    // The caret is shown exactly while there is no selection, and never twice.
    void ExpectCaretPaired()
    {
        ASSERT_TRUE(view_->IsCaretCreated());
        EXPECT_EQ(view_->GetCaretShowCount(), view_->HasSelection() ? -1 : 0) << Sel();
    }

    CStatusRecorder recorder_;
};

} // namespace

TEST_F(SourceEditTest, AClickPutsTheCaretAtTheNearestCharacterBoundary)
{
    // Row 0 has its tab at display column 3, row 1 at column 2.
    ASSERT_NE(Show("abc\tX\nab\tcd\nshort\nlast line\n"), nullptr);
    const int cw = view_->GetCharWidth();
    struct Case {
        int tabSize;
        int row, boundary;
        double fraction;
        const char* expected;
        int tabColumns; // display columns the tab spans when the case is about one, else 0
    } cases[] = {
        {4, 0, 3, 0.3, "0:3", 1},  // left part of the tab at column 3, TabSize 4: one column
        {4, 0, 3, 0.8, "0:4", 1},
        {8, 0, 3, 0.3, "0:3", 5},  // TabSize 8: the same tab spans five columns
        {8, 0, 3, 0.7, "0:4", 5},
        {8, 1, 2, 0.6, "1:3", 6},
        {4, 2, 1, 0.2, "2:1", 0},
        {4, 1, 2, 0.5, "1:3", 2},  // exactly between two boundaries (a two-column tab): the right-hand one
        {4, 2, 1, 0.45, "2:1", 0},
    };
    for (const Case& c : cases) {
        EditorTabSettings tabs = view_->GetTabSettings();
        tabs[EditorTabSettings::tabWidth] = c.tabSize;
        view_->SetTabSettings(tabs);
        test::PumpUntilIdle();
        if (c.tabColumns) {
            const int width = view_->PositionToPoint({c.row, c.boundary + 1}).x - view_->PositionToPoint({c.row, c.boundary}).x;
            EXPECT_NEAR(width, c.tabColumns * cw, c.tabColumns) << "tab width at TabSize " << c.tabSize;
        }
        CPoint pt = Between(c.row, c.boundary, c.fraction);
        if (c.fraction == 0.5) {
            // Halfway: the tab's width is even.
            const int a = view_->PositionToPoint({c.row, c.boundary}).x;
            const int b = view_->PositionToPoint({c.row, c.boundary + 1}).x;
            pt.x = a + (b - a + 1) / 2;
        }
        ClickAt(pt);
        EXPECT_EQ(Sel(), std::string(c.expected) + "-" + c.expected)
            << "TabSize " << c.tabSize << " row " << c.row << " at " << c.boundary << "+" << c.fraction;
        ExpectCaretPaired();
    }

    CRect client;
    view_->GetClientRect(&client);
    // Right of a line's end: the line's length.
    ClickAt(CPoint(client.right - 30, view_->PositionToPoint({2, 0}).y + 3));
    EXPECT_EQ(Sel(), "2:5-2:5");
    // Below the last row: the end of the last row (an empty row after the final line end).
    ClickAt(CPoint(60, client.bottom - 3));
    const int lastRow = doc_->m_lines.GetLastRow();
    EXPECT_EQ(Pos(view_->GetSelectionStart()), Pos({lastRow, doc_->m_lines.GetAt(lastRow)->m_nLength}));
    // Above row 0 (in the top margin): the start of the text.
    ClickAt(CPoint(60, 0));
    EXPECT_EQ(Sel(), "0:0-0:0");
}

TEST_F(SourceEditTest, ClicksOnFoldedTextCountRowsAndTheStatusShowsDocumentLines)
{
    std::string text;
    for (int i = 0; i < 8; ++i) text += "\tline " + std::to_string(i) + "\n";
    ASSERT_NE(Show(text), nullptr);
    // Lines 3 and 4 fold under line 2: row 3 shows line 5.
    doc_->m_lines.DemoteLines(2, 4);
    doc_->m_lines.FoldRow(2);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    recorder_.caretTexts.clear();

    ClickAt(Between(3, 1, 0.1));
    EXPECT_EQ(Sel(), "3:1-3:1");
    test::PumpUntilIdle();
    ASSERT_FALSE(recorder_.caretTexts.empty());
    // Line 6 from 1; the caret after one tab at TabSize 4 is column 5.
    EXPECT_EQ(recorder_.caretTexts.back(), "6,5");

    // Selecting a folded line by its document number unfolds it.
    view_->SelectByLineColumn(4, 0, 4, 2);
    EXPECT_EQ(doc_->m_lines.FindRow(3), 3);
    EXPECT_EQ(Sel(), "3:0-3:1");  // display column 2 lies inside the tab: its end
    Key(VK_HOME, false, true);
    test::PumpUntilIdle();
    EXPECT_EQ(recorder_.caretTexts.back(), "1,1");
}

TEST_F(SourceEditTest, NavigationKeysMoveTheCaretAndShiftKeysTheActiveEnd)
{
    std::string text = "    indented line\nshort\na much longer line here\n";
    for (int i = 3; i < 80; ++i) text += "row " + std::to_string(i) + "\n";
    text += "end";
    ASSERT_NE(Show(text), nullptr);
    const int last = doc_->m_lines.GetLastRow();
    const int page = view_->GetRowsPerPage();
    ASSERT_GT(page, 3);
    const std::string lastEnd = std::to_string(last) + ":3";
    struct Step {
        UINT vk;
        bool shift, ctrl;
        std::string expected;
    };
    struct Case {
        const char* name;
        TextPosition from;
        std::vector<Step> steps;
    } cases[] = {
        {"Home twice on an indented line", {0, 10}, {{VK_HOME, 0, 0, "0:4-0:4"}, {VK_HOME, 0, 0, "0:0-0:0"}, {VK_HOME, 0, 0, "0:0-0:0"}}},
        {"End", {1, 1}, {{VK_END, 0, 0, "1:5-1:5"}}},
        {"Right over a row end", {1, 5}, {{VK_RIGHT, 0, 0, "2:0-2:0"}, {VK_LEFT, 0, 0, "1:5-1:5"}}},
        {"Left at the start of the text", {0, 0}, {{VK_LEFT, 0, 0, "0:0-0:0"}}},
        {"Column kept over a short line", {2, 15}, {{VK_UP, 0, 0, "1:5-1:5"}, {VK_UP, 0, 0, "0:15-0:15"}, {VK_DOWN, 0, 0, "1:5-1:5"}, {VK_DOWN, 0, 0, "2:15-2:15"}}},
        {"Up on the first row", {0, 3}, {{VK_UP, 0, 0, "0:3-0:3"}}},
        {"Page Down near the end", {last - 2, 2}, {{VK_NEXT, 0, 0, std::to_string(last) + ":0-" + std::to_string(last) + ":0"}}},
        {"Page Down and Up", {3, 2}, {{VK_NEXT, 0, 0, Pos({3 + page, 2}) + "-" + Pos({3 + page, 2})}, {VK_PRIOR, 0, 0, "3:2-3:2"}}},
        {"Ctrl+End and Ctrl+Home", {5, 1}, {{VK_END, 0, 1, lastEnd + "-" + lastEnd}, {VK_HOME, 0, 1, "0:0-0:0"}}},
        {"Shift+Right then Shift+Left twice", {1, 2}, {{VK_RIGHT, 1, 0, "1:2-1:3"}, {VK_LEFT, 1, 0, "1:2-1:2"}, {VK_LEFT, 1, 0, "1:1-1:2"}}},
        {"Shift+Down, Shift+End, then Left collapses to the start", {1, 2}, {{VK_DOWN, 1, 0, "1:2-2:2"}, {VK_END, 1, 0, "1:2-2:23"}, {VK_LEFT, 0, 0, "1:2-1:2"}}},
        {"Shift+Home from the middle of an indented line", {0, 9}, {{VK_HOME, 1, 0, "0:4-0:9"}}},
        {"Ctrl+Shift+End", {80, 1}, {{VK_END, 1, 1, "80:1-" + lastEnd}}},
    };
    for (const Case& c : cases) {
        view_->SetCaretLineChar(c.from.line, c.from.character, true);
        // Any key but the vertical ones forgets the column those keep.
        Key(VK_F12);
        int n = 0;
        for (const Step& s : c.steps) {
            Key(s.vk, s.shift, s.ctrl);
            EXPECT_EQ(Sel(), s.expected) << c.name << ", key " << n;
            ExpectCaretPaired();
            ++n;
        }
    }
    // After Shift+Left twice the start is the active end.
    view_->SetCaretLineChar(1, 2, false);
    Key(VK_RIGHT, true);
    Key(VK_LEFT, true);
    Key(VK_LEFT, true);
    EXPECT_FALSE(view_->IsEndActive());
    // The active end stays in view: Ctrl+End scrolled to the last row.
    Key(VK_END, false, true);
    EXPECT_GE(last, view_->GetTopRow());
    EXPECT_LE(last, view_->GetTopRow() + view_->GetRowsPerPage());
}

TEST_F(SourceEditTest, AShiftKeyRepaintsOnlyTheCharactersThatChangedState)
{
    ASSERT_NE(Show("first line of text\nsecond line\n"), nullptr);
    view_->SetCaretLineChar(0, 4, false);
    test::PumpUntilIdle();
    CRect update;
    ASSERT_FALSE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    ASSERT_TRUE(view_->HandleKey(VK_RIGHT, true, false));
    ASSERT_TRUE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    // One character of one row, not the row or the window.
    EXPECT_EQ(update.Height(), view_->GetLineHeight());
    EXPECT_LE(update.Width(), view_->GetCharWidth() * 2 + 2);
    test::PumpUntilIdle();
    ASSERT_TRUE(view_->HandleKey(VK_RIGHT, true, false));
    ASSERT_TRUE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    EXPECT_GE(update.left, view_->PositionToPoint({0, 5}).x - 1);
}

TEST_F(SourceEditTest, AShiftClickExtendsAndADoubleClickSelectsTheWord)
{
    ASSERT_NE(Show("alpha beta\nfoo bar_baz$1-x.y\nthird\n"), nullptr);
    ClickAt(Between(1, 2, 0));
    EXPECT_EQ(Sel(), "1:2-1:2");
    // After the end: the end moves; before the start: the start moves and becomes active.
    ClickAt(Between(2, 3, 0), true);
    EXPECT_EQ(Sel(), "1:2-2:3");
    EXPECT_TRUE(view_->IsEndActive());
    ClickAt(Between(0, 1, 0), true);
    EXPECT_EQ(Sel(), "0:1-2:3");
    EXPECT_FALSE(view_->IsEndActive());
    ExpectCaretPaired();
    // Inside the selection: it collapses there.
    ClickAt(Between(1, 1, 0), true);
    EXPECT_EQ(Sel(), "1:1-1:1");
    ExpectCaretPaired();

    // '_' and '$' belong to words; '-' and '.' end them; the space is not taken.
    test::DoubleClick(view_->m_hWnd, Between(1, 6, 0.2));
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "1:4-1:13");
    ExpectCaretPaired();
    test::DoubleClick(view_->m_hWnd, Between(1, 1, 0.2));
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "1:0-1:3");
    // On the right half of "x": the word; on its left edge the '-' before it counts as a word start.
    test::DoubleClick(view_->m_hWnd, Between(1, 14, 0.8));
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "1:14-1:15");
    test::DoubleClick(view_->m_hWnd, Between(1, 14, 0.1));
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "1:13-1:15");
}

TEST_F(SourceEditTest, LineSelectionsScrollAndKeepTheirOriginRow)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    text += "last";
    ASSERT_NE(Show(text), nullptr);
    ASSERT_GT(view_->GetRowsPerPage(), 8);
    // A second position before the first only moves the caret.
    view_->SetSelectionRows({4, 3}, {2, 1});
    EXPECT_EQ(Sel(), "4:3-4:3");
    // The last line is selected to its end; the view scrolls it 5 rows below the top.
    view_->SelectLine(101);
    EXPECT_EQ(Sel(), "100:0-100:4");
    EXPECT_EQ(view_->GetTopRow(), 95);
    // 3 rows below the top: no scroll; 1 row below: 5 rows below the top.
    view_->ScrollLineIntoView(98);
    EXPECT_EQ(view_->GetTopRow(), 95);
    view_->ScrollLineIntoView(96);
    EXPECT_EQ(view_->GetTopRow(), 91);
    view_->SelectLine(3);
    EXPECT_EQ(Sel(), "2:0-3:0");
    EXPECT_EQ(view_->GetTopRow(), 0);

    // Press in the margin on row 10, drag up to row 5: row 10 stays selected.
    const int x = view_->GetMargin() / 2;
    const int y10 = view_->PositionToPoint({10, 0}).y + view_->GetLineHeight() / 2;
    test::MouseMove(view_->m_hWnd, CPoint(x, y10));
    test::MouseDown(view_->m_hWnd, CPoint(x, y10));
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "10:0-11:0");
    const CPoint row5 = Between(5, 2, 0);
    test::MouseMove(view_->m_hWnd, row5);
    test::PumpUntilIdle();
    test::MouseUp(view_->m_hWnd, row5);
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "5:2-11:0");
    EXPECT_FALSE(view_->IsEndActive());
    ExpectCaretPaired();
}

TEST_F(SourceEditTest, TheCurrentLineAndTheSelectionAreDrawnWhereTheyAre)
{
    // The paper colour is read with the highlight off (it is on by default).
    g_bHighlightCurrentLine = false;
    ASSERT_NE(Show("zero\none\ntwo\nthree\n"), nullptr);
    const COLORREF paper = test::PixelAt(view_->m_hWnd, 300, view_->PositionToPoint({0, 0}).y + 2);
    g_bHighlightCurrentLine = true;
    auto rowPixel = [&](int row) {
        ::UpdateWindow(view_->m_hWnd);
        return test::PixelAt(view_->m_hWnd, 300, view_->PositionToPoint({row, 0}).y + 2);
    };
    ClickAt(Between(2, 1, 0));
    EXPECT_NE(rowPixel(2), paper);
    EXPECT_EQ(rowPixel(0), paper);
    const COLORREF current = rowPixel(2);
    // The highlight follows the caret to the next row and leaves the old one.
    Key(VK_DOWN);
    EXPECT_EQ(rowPixel(3), current);
    EXPECT_EQ(rowPixel(2), paper);
    g_bHighlightCurrentLine = false;

    // A selection of "ne" on row 1: its characters on the highlight, the rest on paper.
    view_->SetSelectionRows({1, 1}, {1, 3});
    test::PumpUntilIdle();
    const int y = view_->PositionToPoint({1, 0}).y + 1;
    const int inside = (view_->PositionToPoint({1, 1}).x + view_->PositionToPoint({1, 3}).x) / 2;
    // The selection takes the colour scheme's selection colours.
    EXPECT_EQ(test::PixelAt(view_->m_hWnd, inside, y), g_selectionBackColor);
    EXPECT_EQ(test::PixelAt(view_->m_hWnd, view_->PositionToPoint({1, 3}).x + 3, y), paper);
    EXPECT_EQ(test::PixelAt(view_->m_hWnd, view_->PositionToPoint({1, 1}).x - 3, y), paper);
    g_bHighlightCurrentLine = true;
}

TEST_F(SourceEditTest, TheCaretIsShownAndHiddenInPairsAndFollowsTheFocus)
{
    ASSERT_NE(Show("one\ntwo\nthree\n"), nullptr);
    ExpectCaretPaired();
    EXPECT_EQ(view_->GetCaretShowCount(), 0);
    Key(VK_RIGHT, true);
    ExpectCaretPaired();
    Key(VK_RIGHT, true);
    Key(VK_LEFT, true);
    Key(VK_LEFT, true);
    ExpectCaretPaired();
    view_->SelectByLineColumn(1, 0, 2, 2);
    ExpectCaretPaired();
    view_->SelectByLineColumn(3, 1, 3, 1);
    ExpectCaretPaired();
    ClickAt(Between(0, 1, 0));
    ExpectCaretPaired();
    // The caret goes with the focus and comes back with it.
    ::SetFocus(nullptr);
    test::PumpUntilIdle();
    EXPECT_FALSE(view_->IsCaretCreated());
    EXPECT_EQ(view_->GetCaretShowCount(), -1);
    view_->SetFocus();
    test::PumpUntilIdle();
    ExpectCaretPaired();
    EXPECT_EQ(view_->GetCaretShowCount(), 0);
    // A font change recreates it, shown once.
    view_->ApplyFont();
    ExpectCaretPaired();
    EXPECT_EQ(view_->GetCaretShowCount(), 0);
}

TEST_F(SourceEditTest, TheViewStateRoundTripsThroughItsSixtyFourBytes)
{
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line number " + std::to_string(i) + "\n";
    ASSERT_NE(Show(text), nullptr);
    view_->SetSelectionRows({20, 2}, {23, 5});
    view_->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    const int top = view_->GetTopRow();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        view_->SaveViewState(ar);
    }
    ASSERT_EQ(file.GetLength(), 64u);
    file.SeekToBegin();
    int32_t fields[16];
    ASSERT_EQ(file.Read(fields, 64), 64u);
    // Placement first (no length), then top row, first column, start and end.
    EXPECT_EQ(fields[10], top);
    EXPECT_EQ(fields[11], 0);
    EXPECT_EQ(fields[12], 20);
    EXPECT_EQ(fields[13], 2);
    EXPECT_EQ(fields[14], 23);
    EXPECT_EQ(fields[15], 5);

    view_->SetCaretLineChar(0, 0, true);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        view_->LoadViewState(ar);
    }
    EXPECT_EQ(Sel(), "20:2-23:5");
    EXPECT_EQ(view_->GetTopRow(), top);
    ExpectCaretPaired();
}

TEST_F(SourceEditTest, ACorruptViewStateIsClampedToTheText)
{
    ASSERT_NE(Show("a\nbb\nccc\ndddd\n"), nullptr);
    const EditorViewState good = view_->GetViewState();
    auto load = [&](int top, int firstColumn, int sr, int sc, int er, int ec) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            const int32_t* placement = &good.flags;
            for (int i = 0; i < 10; ++i) ar << static_cast<int>(placement[i]);
            ar << top << firstColumn << sr << sc << er << ec;
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        view_->LoadViewState(ar);
        test::PumpUntilIdle();
        return Sel() + " top " + std::to_string(view_->GetTopRow());
    };
    struct Case {
        int top, firstColumn, sr, sc, er, ec;
        const char* expected;
    } cases[] = {
        {0, 0, 1, 99, 2, 99, "1:2-2:3 top 0"},       // characters past the lines' ends
        {0, 0, -5, -3, 1, 1, "0:0-1:1 top 0"},       // negative values count as 0
        {0, 0, 1, 0, 999, 7, "0:0-0:0 top 0"},       // a row that does not exist: the caret to the start
        {999, -4, 2, 1, 2, 1, "2:1-2:1 top 0"},      // a top row past the end
        {0, 0, 3, 2, 1, 1, "1:1-3:2 top 0"},         // ends the wrong way round
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.top, c.firstColumn, c.sr, c.sc, c.er, c.ec), c.expected)
            << c.sr << ":" << c.sc << "-" << c.er << ":" << c.ec;
        EXPECT_GE(view_->GetFirstColumn(), 0);
        ExpectCaretPaired();
    }

    // A short record is the framework's end-of-file error.
    CMemFile shortFile;
    {
        CArchive ar(&shortFile, CArchive::store);
        ar << 1 << 2 << 3;
    }
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    int cause = -1;
    try {
        view_->LoadViewState(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST_F(SourceEditTest, ACaretOnLinesDeletedElsewhereMovesToTheNewLastLine)
{
    ASSERT_NE(Show("one\ntwo\nthree\nfour\nfive"), nullptr);
    view_->SetCaretLineChar(4, 3, true);
    std::unique_ptr<CLinesPromotedList> promoted(doc_->DeleteLines(2, 4));
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "1:3-1:3");
    ExpectCaretPaired();
    // A selection whose end went: it ends at the end of the last row.
    doc_->m_lines.GetAt(0);
    view_->SetSelectionRows({0, 1}, {1, 2});
    promoted.reset(doc_->DeleteLines(1, 1));
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    EXPECT_EQ(Sel(), "0:1-0:3");
    ExpectCaretPaired();
}

TEST_F(SourceEditTest, APointOnAVeryLongLineIsFoundAtOnce)
{
    std::string text(200000, 'm');
    text[100000] = '\t';
    ASSERT_NE(Show(text + "\nnext\n"), nullptr);
    const auto began = std::chrono::steady_clock::now();
    const TextPosition near = view_->PointToPosition(Between(0, 40, 0.2));
    EXPECT_EQ(Pos(near), "0:40");
    // Scrolled far right, the position under the pointer lies in the middle of the line.
    view_->EnsureLineVisible({0, 150010});
    EXPECT_GT(view_->GetFirstColumn(), 140000);
    const TextPosition far = view_->PointToPosition(Between(0, 150010, 0.2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(Pos(far), "0:150010");
    EXPECT_LT(seconds, 3.0);
}

TEST(EmptyView, IsCreatedByItsRunTimeClass)
{
    CObject* made = RUNTIME_CLASS(CEmptyView)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CView)));
    delete made;
}
