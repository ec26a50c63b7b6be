// The source editor view's painting on the headless display: the margin with
// its numbers and glyphs and its width, the colours of a Java file, the
// selection focused and unfocused, zoom and what an edit repaints.
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/languages/TagFixture.h"

#include "app/shell/AppSettings.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/MarginDrawing.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/LanguageEditViews.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace test = vesk::display::test;

namespace {

constexpr char16_t kImages[] = u"" VESK_SOURCE_DIR "/res/Images";

bool IsGrey(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) < 40;
}

class SourceEditPaintTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        EnsureBuiltinSyntaxColors();
        Element(u"keywords");
        RefreshTagColors();
        g_javaKeywords.RemoveAll();
        AddKeywords(g_javaKeywords, {u"public", u"class", u"static", u"void", u"int", u"return"}, u"keywords");
        savedKeywordColor_ = FindSyntaxColor(u"keywords")->m_color;
        FindSyntaxColor(u"keywords")->m_color = RGB(0, 0, 200);
        ASSERT_TRUE(LoadMarginGlyphs(kImages));
        savedNumbers_ = g_bShowLineNumbers;
        savedHighlight_ = g_bHighlightCurrentLine;
        savedSelection_ = g_selectionBackColor;
        g_bShowLineNumbers = 1;
    }
    void TearDown() override
    {
        CloseFrame();
        g_bShowLineNumbers = savedNumbers_;
        g_bHighlightCurrentLine = savedHighlight_;
        g_selectionBackColor = savedSelection_;
        g_javaKeywords.RemoveAll();
        FindSyntaxColor(u"keywords")->m_color = savedKeywordColor_;
        SourceEditFixture::TearDown();
    }
    // A Java document on `text` in a focused Java view of a frame of the size given.
    CSourceEdit* Show(const std::string& text, CSize size = CSize(600, 400))
    {
        if (!ShowFile("Paint.java", text, RUNTIME_CLASS(CJavaSourceEdit), size)) return nullptr;
        Repaint();
        return view_;
    }
    void Repaint()
    {
        test::PumpUntilIdle();
        ::UpdateWindow(view_->m_hWnd);
    }
    int RowY(int row) const { return view_->GetTopMargin() + (row - view_->GetTopRow()) * view_->GetLineHeight(); }
    // Pixels of a client rectangle that differ from `paper`.
    int InkIn(const CRect& r, COLORREF paper) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += test::PixelAt(view_->m_hWnd, x, y) != paper;
        return n;
    }
    int CountIn(const CRect& r, const std::function<bool(COLORREF)>& pick) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pick(test::PixelAt(view_->m_hWnd, x, y));
        return n;
    }
    // The PNG goes beside the test's temporary files, kept for a look by eye.
    void Snapshot(const char* name)
    {
        const auto dir = std::filesystem::temp_directory_path() / "vesk-paint-snapshots";
        std::filesystem::create_directories(dir);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(test::SaveWindowPng(view_->m_hWnd, path));
        std::printf("snapshot: %s\n", path.c_str());
    }
    COLORREF MarginColor() const { return FindSyntaxColor(u"background margin")->m_color; }

    int savedNumbers_ = 1;
    bool savedHighlight_ = true;
    COLORREF savedSelection_ = 0;
    COLORREF savedKeywordColor_ = 0;
};

const char kJava[] =
    "public class Paint {\n"
    "    // a comment\n"
    "    static int twice(int x) {\n"
    "        String s = \"text\";\n"
    "        return x * 2;\n"
    "    }\n"
    "}\n";

} // namespace

TEST_F(SourceEditPaintTest, AJavaFileShowsKeywordsCommentsAndStringsInTheirColours)
{
    ASSERT_NE(Show(kJava), nullptr);
    // The lines were coloured by the Java tags when they were painted.
    CLineData* first = doc_->m_lines.GetLine(0);
    ASSERT_NE(first->ColorRanges()->pColor, nullptr);
    EXPECT_EQ(CString(first->ColorRanges()->pColor->m_strName), CString(u"keywords"));
    EXPECT_EQ(first->ColorRanges()->nLength, 6);

    // The caret's row is highlighted; the rows looked at are others.
    view_->SetCaretLineChar(6, 0, false);
    Repaint();
    const COLORREF paper = test::PixelAt(view_->m_hWnd, 500, RowY(1) + 2);
    auto rowBand = [&](int row, int fromChar, int toChar) {
        return CRect(view_->GetColumnZeroX() + fromChar * view_->GetCharWidth(), RowY(row),
                     view_->GetColumnZeroX() + toChar * view_->GetCharWidth(), RowY(row) + view_->GetLineHeight());
    };
    auto near = [](COLORREF want) {
        return [want](COLORREF c) {
            return std::abs(GetRValue(c) - GetRValue(want)) + std::abs(GetGValue(c) - GetGValue(want)) +
                       std::abs(GetBValue(c) - GetBValue(want)) <
                   90;
        };
    };
    const COLORREF keyword = FindSyntaxColor(u"keywords")->m_color;
    Snapshot("java-colours.png");
    const COLORREF comment = FindSyntaxColor(u"line comment")->m_color;
    const COLORREF string = FindSyntaxColor(u"quoted string")->m_color;
    ASSERT_FALSE(IsGrey(keyword));
    // "public": keyword ink; "Paint": none.
    EXPECT_GT(CountIn(rowBand(0, 0, 6), near(keyword)), 10);
    EXPECT_EQ(CountIn(rowBand(0, 13, 18), [&](COLORREF c) { return c != paper && !IsGrey(c); }), 0);
    EXPECT_GT(CountIn(rowBand(1, 4, 16), near(comment)), 10);
    EXPECT_GT(CountIn(rowBand(3, 19, 25), near(string)), 5);
    Snapshot("java-colours.png");
}

TEST_F(SourceEditPaintTest, TheMarginNumbersEveryRowAndShowsGlyphsOnlyForLines)
{
    // Ten lines in a window of at least forty rows.
    std::string text;
    for (int i = 0; i < 10; ++i) text += "int v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    text.pop_back();
    ASSERT_NE(Show(text, CSize(600, 400)), nullptr);
    const int rows = 41;
    frame_->MoveWindow(0, 0, 600, rows * view_->GetLineHeight() + 80);
    doc_->m_lines.DemoteLines(3, 4);
    doc_->PlaceBookmark(new CBookmark(u"mark", 1, CBookmark::kOrdinary));
    doc_->PlaceBookmark(new CBookmark(u"bp", 6, CBookmark::kBreakpoint));
    doc_->UpdateAllViews(nullptr);
    view_->SetCaretLineChar(8, 0, false);
    Repaint();
    ASSERT_GE(view_->GetRowsPerPage(), 40);
    Snapshot("margin-forty-rows.png");

    const COLORREF margin = MarginColor();
    const int lh = view_->GetLineHeight();
    const int numbersLeft = view_->GetMargin() - (view_->GetMarginDigits() + 1) * view_->GetCharWidth();
    // Every row up to the page's end has a number, past the ten lines too.
    for (int row : {0, 5, 9, 10, 20, 39, 40}) {
        const CRect numbers(numbersLeft, RowY(row), view_->GetMargin() - view_->GetCharWidth(), RowY(row) + lh);
        EXPECT_GT(InkIn(numbers, margin), 5) << "row " << row;
    }
    // The glyph column (left of the numbers): the bookmark bar on row 1, the
    // fold box of line 3 (its child folded away) on row 3, the breakpoint of
    // line 6 on row 5, and nothing elsewhere.
    std::set<int> marked;
    for (int row = 0; row <= 40; ++row)
        if (InkIn(CRect(0, RowY(row) + 2, MarginGlyphX() + 2, RowY(row) + lh - 2), margin) > 0) marked.insert(row);
    EXPECT_EQ(marked, (std::set<int> {1, 3, 5}));
    // The fold box sits at x 2; the bookmark bar from x 0 to 4.
    EXPECT_GT(InkIn(CRect(2, RowY(3), 11, RowY(3) + lh), margin), 10);
    EXPECT_GT(InkIn(CRect(0, RowY(1), 4, RowY(1) + lh), margin), 4);
}

TEST_F(SourceEditPaintTest, TheMarginWidensWithTheDigitsOfTheLastLineNumber)
{
    struct Case {
        int lines;
        int digits;
    } const cases[] = {{1, 3}, {99, 3}, {100, 4}, {999, 4}, {1000, 5}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += "x\n";
        text.pop_back();
        ASSERT_NE(Show(text), nullptr);
        EXPECT_EQ(view_->GetMarginDigits(), c.digits) << c.lines;
        EXPECT_EQ(view_->GetMargin(), 22 + c.digits * view_->GetCharWidth()) << c.lines;
        CloseFrame();
    }

    // A 99-line document that gets its hundredth line moves its text right by a character.
    std::string text;
    for (int i = 0; i < 99; ++i) text += "y\n";
    text.pop_back();
    ASSERT_NE(Show(text), nullptr);
    const int before = view_->GetMargin();
    const int textX = view_->PositionToPoint({0, 0}).x;
    CLineData* record = AllocLineData(nullptr);
    record->m_nChildrenVisible = 1;
    doc_->InsertLineAtNumber(99, record);
    doc_->UpdateAllViews(nullptr);
    Repaint();
    EXPECT_EQ(view_->GetMargin(), before + view_->GetCharWidth());
    EXPECT_EQ(view_->PositionToPoint({0, 0}).x, textX + view_->GetCharWidth());

    // Without line numbers the gutter stays.
    g_bShowLineNumbers = 0;
    view_->RefreshAll();
    EXPECT_EQ(view_->GetMargin(), 22);
}

// A view made on a document that has no line yet (a page's second
// document, made by its type without being opened): once the view has its
// text, and before it, its margin holds the numbers as a view on an opened
// file does.
TEST_F(SourceEditPaintTest, AViewOnADocumentWithoutLinesHasTheMarginOfItsNumbers)
{
    doc_ = new CSourceDoc;
    ASSERT_EQ(doc_->m_lines.GetLineCount(), 0);
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CJavaSourceEdit);
    ctx.m_pCurrentDoc = doc_;
    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, u"view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr,
                               nullptr, 0, &ctx));
    frame_->InitialUpdateFrame(nullptr, TRUE);
    view_ = dynamic_cast<CSourceEdit*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    view_->SetFocus();
    Repaint();
    EXPECT_EQ(view_->GetMargin(), 22 + 3 * view_->GetCharWidth()) << "before any text";
    std::u16string typed;
    for (int i = 1; i <= 12; ++i) typed += u"line\r";
    test::Type(typed);
    Repaint();
    ASSERT_GE(doc_->m_lines.GetLineCount(), 12) << DocumentText();
    EXPECT_EQ(view_->GetMarginDigits(), 3);
    EXPECT_EQ(view_->GetMargin(), 22 + 3 * view_->GetCharWidth());
    // Row 10 shows all of "10:", its first digit included.
    Snapshot("margin-typed-lines.png");
    const int lh = view_->GetLineHeight();
    const int cw = view_->GetCharWidth();
    const int colon = view_->GetMargin() - cw;
    EXPECT_GT(InkIn(CRect(colon - 3 * cw, RowY(9), colon - 2 * cw, RowY(9) + lh), MarginColor()), 3);
}

TEST_F(SourceEditPaintTest, AFocusedSelectionIsFilledAndAnUnfocusedOneOutlined)
{
    g_bHighlightCurrentLine = false;
    g_selectionBackColor = RGB(0, 170, 0);
    ASSERT_NE(Show(kJava), nullptr);
    // From the middle of row 2 to the middle of row 4.
    view_->SetSelectionRows({2, 10}, {4, 12});
    Repaint();
    Snapshot("selection-focused.png");
    auto green = [](COLORREF c) { return c == RGB(0, 170, 0); };
    const int lh = view_->GetLineHeight();
    const CPoint start = view_->PositionToPoint({2, 10});
    const CPoint inside = view_->PositionToPoint({3, 4});
    // Focused: filled, from the start character on, and not before it.
    EXPECT_GT(CountIn(CRect(inside.x, inside.y + 2, inside.x + 20, inside.y + lh - 2), green), 40);
    EXPECT_EQ(CountIn(CRect(start.x - 12, start.y + 2, start.x - 2, start.y + lh - 2), green), 0);

    // Unfocused: the same rows get an outline only.
    ::SetFocus(nullptr);
    view_->Invalidate();
    Repaint();
    ASSERT_NE(::GetFocus(), view_->m_hWnd);
    Snapshot("selection-outlined.png");
    EXPECT_EQ(CountIn(CRect(inside.x, inside.y + 3, inside.x + 20, inside.y + lh - 3), green), 0);
    // The top edge runs along row 2 from the start character.
    EXPECT_GT(CountIn(CRect(start.x + 1, start.y, start.x + 30, start.y + 1), green), 20);
    // The left edge of the middle row's box at column 0.
    const int x0 = view_->GetColumnZeroX();
    EXPECT_GT(CountIn(CRect(x0, inside.y + 2, x0 + 1, inside.y + lh - 2), green), lh / 2);
}

TEST_F(SourceEditPaintTest, ZoomStaysWithinItsLimitsAndAFontChangeKeepsFourPixels)
{
    ASSERT_NE(Show(kJava), nullptr);
    CSyntaxColorItem* plain = SyntaxPlainText();
    const LOGFONTW savedFont = plain->m_logFont;
    const int base = plain->m_logFont.lfFaceName[0] ? std::abs(plain->m_logFont.lfHeight) : 13;
    auto command = [&](WPARAM id) { view_->SendMessage(WM_COMMAND, id, 0); };

    const int normalHeight = view_->GetLineHeight();
    command(40430);
    EXPECT_EQ(view_->GetZoomDelta(), 2);
    EXPECT_GT(view_->GetLineHeight(), normalHeight);
    for (int i = 0; i < 30; ++i) command(58117);
    // Refused once another step would reach 39.
    EXPECT_LT(base + view_->GetZoomDelta(), 39);
    EXPECT_GE(base + view_->GetZoomDelta() + 2, 39);
    command(40626);
    EXPECT_EQ(view_->GetZoomDelta(), 0);
    EXPECT_EQ(view_->GetLineHeight(), normalHeight);
    for (int i = 0; i < 30; ++i) command(i % 2 ? 40431 : 58118);
    EXPECT_GT(base + view_->GetZoomDelta(), 3);
    EXPECT_LE(base + view_->GetZoomDelta() - 2, 3);

    // A smaller editor font: the zoom gives back steps of 2 until the font is 4 high.
    const int zoomed = view_->GetZoomDelta();
    plain->m_logFont.lfHeight = -(base - 4);
    view_->ApplyFont();
    EXPECT_GE(base - 4 + view_->GetZoomDelta(), 4);
    EXPECT_LT(base - 4 + view_->GetZoomDelta() - 2, 4);
    EXPECT_EQ((view_->GetZoomDelta() - zoomed) % 2, 0);
    plain->m_logFont = savedFont;
    command(40626);
    EXPECT_EQ(view_->GetLineHeight(), normalHeight);
}

TEST_F(SourceEditPaintTest, AChangedLineRepaintsOnlyItsRow)
{
    ASSERT_NE(Show(kJava), nullptr);
    CRect update;
    ASSERT_FALSE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    view_->InvalidateLine(doc_->m_lines.GetLine(3));
    ASSERT_TRUE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    EXPECT_EQ(update.top, RowY(3));
    EXPECT_EQ(update.Height(), view_->GetLineHeight());
    Repaint();

    // Typing a word into a coloured line: the line is re-coloured when it is
    // drawn again, and only its row is repainted.
    CLineData* line = doc_->m_lines.GetLine(4);
    line->InsertText(7, u"static ", 8, 4, view_, TRUE);
    view_->InvalidateLine(line);
    ASSERT_TRUE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
    EXPECT_EQ(update.top, RowY(4));
    EXPECT_EQ(update.Height(), view_->GetLineHeight());
    Repaint();
    int start = 0;
    ColorRange* range = line->FindColorRangeCovering(9, &start);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(CString(range->pColor->m_strName), CString(u"keywords"));
    EXPECT_EQ(start, 8);
}

TEST_F(SourceEditPaintTest, ARowRepaintedAloneInsideAMarkedBlockKeepsTheBlockColour)
{
    g_bHighlightCurrentLine = false;
    ASSERT_NE(Show(kJava), nullptr);
    // A block from line 1 column 4 to line 4 column 2; rows 2 and 3 lie wholly inside.
    ASSERT_EQ(doc_->CheckNewBlock(1, 4, 4, 2), 1);
    ASSERT_EQ(doc_->PlaceBookmark(new CBookmark(u"b", u"bend", 1, 4, CBookmark::kBlockStart)), 1);
    ASSERT_EQ(doc_->PlaceBookmark(new CBookmark(u"bend", u"b", 4, 2, CBookmark::kBlockEnd)), 1);
    view_->Invalidate();
    Repaint();
    const COLORREF block = FindSyntaxColor(u"background block")->m_color;
    const int x = view_->GetColumnZeroX() + 2;
    auto blockAt = [&](int row) { return test::PixelAt(view_->m_hWnd, x, RowY(row) + 1) == block; };
    EXPECT_FALSE(blockAt(1)); // before the block's start column
    EXPECT_TRUE(blockAt(2));
    EXPECT_TRUE(blockAt(3));
    EXPECT_FALSE(blockAt(5));
    // Only row 3 is painted again: the block opened on row 1 still colours it.
    CRect band(view_->GetMargin(), RowY(3), 500, RowY(3) + view_->GetLineHeight());
    CClientDC(view_).FillSolidRect(&band, RGB(255, 255, 255));
    view_->InvalidateRect(&band, FALSE);
    ::UpdateWindow(view_->m_hWnd);
    EXPECT_TRUE(blockAt(3));
}

TEST_F(SourceEditPaintTest, TheEditDCDrawsInTheTextAreaOnlyWithTheScreenFont)
{
    ASSERT_NE(Show(kJava), nullptr);
    const COLORREF margin = test::PixelAt(view_->m_hWnd, 3, RowY(2) + 1);
    CDC* dc = view_->GetEditDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetBkMode(), TRANSPARENT);
    TEXTMETRICW tm{};
    ::GetTextMetrics(dc->m_hDC, &tm);
    EXPECT_EQ(tm.tmHeight, view_->GetLineHeight());
    CRect client;
    view_->GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 0, 255));
    view_->ReleaseEditDC(dc);
    // The margin keeps its pixels; the text area took the fill.
    EXPECT_EQ(test::PixelAt(view_->m_hWnd, 3, RowY(2) + 1), margin);
    EXPECT_EQ(test::PixelAt(view_->m_hWnd, view_->GetMargin() + 5, RowY(2) + 1), RGB(255, 0, 255));
}

// Plain text coloured through to the end of a long file (a jump to its last
// line) leaves the lines it passes one plain range without making nodes for
// them, and a line that had colours of its own goes back to plain text.
TEST_F(SourceEditPaintTest, PlainTextColouredThroughALongFileMakesNoRangesForTheLinesPassed)
{
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_NE(ShowFile("Plain.txt", text, RUNTIME_CLASS(CSourceEdit)), nullptr);
    Repaint();
    // A line below the first page with colours of its own, waiting to be coloured again.
    CLineData* coloured = doc_->m_lines.GetLine(500);
    ColorRange* head = coloured->ColorRanges();
    head->nLength = 2;
    head->pColor = FindSyntaxColor(u"keywords");
    NewColorRange(head, coloured->m_nLength - 2, SyntaxPlainText());
    doc_->AddPendingRecolor(500);

    view_->SetCaretLineChar(19999, 0, true);
    Repaint();
    EXPECT_GE(doc_->GetHighestColoredLine(), 19990);
    for (int passed : {100, 5000, 15000}) EXPECT_EQ(doc_->m_lines.GetLine(passed)->ColorRangeList(), nullptr) << passed;
    ASSERT_NE(coloured->ColorRangeList(), nullptr);
    EXPECT_EQ(coloured->ColorRangeList()->pNext, nullptr);
    EXPECT_EQ(coloured->ColorRangeList()->pColor, SyntaxPlainText());
    EXPECT_EQ(coloured->ColorRangeList()->nLength, coloured->m_nLength);
}
