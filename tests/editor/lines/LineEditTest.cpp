// Edits of one line and what hangs on it: colour ranges, backgrounds,
// bookmarks, tags, the widest-line bound and the pending re-colour range.
#include "tests/editor/LineFakes.h"

#include "editor/lines/CBookmark.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineExport.h"
#include "editor/lines/LineRanges.h"
#include "editor/seams/EditorAppHooks.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/TabText.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/seams/CTag.h"
#include "editor/seams/CTagHandle.h"
#include "platform/base/collections.h"
#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Ranges = std::vector<std::pair<CSyntaxColorItem*, int>>;

CSyntaxColorItem* Kw() { return GetSyntaxColor(1, u"test keyword", u"test keyword"); }
CSyntaxColorItem* Str() { return GetSyntaxColor(0x8000, u"test string", u"test string"); }
CSyntaxColorItem* Plain() { return SyntaxPlainText(); }

void SetRanges(ColorRange*& list, const Ranges& ranges)
{
    FreeColorRangeList(list);
    list = nullptr;
    ColorRange* last = nullptr;
    for (auto& [color, length] : ranges) {
        last = NewColorRange(last, length, color);
        if (!list) list = last;
    }
}

Ranges RangesOf(const ColorRange* list)
{
    Ranges out;
    for (; list; list = list->pNext) out.emplace_back(list->pColor, list->nLength);
    return out;
}

// A line of its own, released at the end of the test.
class LineEditTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CLineData* line : lines) line->Release();
    }

    CLineData* Line(const std::u16string& text)
    {
        CLineData* line = MakeLine(text);
        line->m_nLineNumber = static_cast<int>(lines.size());
        lines.push_back(line);
        return line;
    }

    CBookmark* Mark(CLineData* line, LPCTSTR name, int column, int kind = CBookmark::kOrdinary)
    {
        auto* mark = new CBookmark(name, u"", line->m_nLineNumber, column, kind);
        if (!line->AddBookmark(mark)) {
            delete mark;
            return nullptr;
        }
        return mark;
    }

    std::vector<int> Columns(const CLineData* line)
    {
        std::vector<int> out;
        if (!line->Bookmarks()) return out;
        for (POSITION pos = line->Bookmarks()->GetHeadPosition(); pos;)
            out.push_back(static_cast<CBookmark*>(line->Bookmarks()->GetNext(pos))->m_nColumn);
        return out;
    }

    FakeLineView view;
    std::vector<CLineData*> lines;
};

// --- Colour ranges ---------------------------------------------------------------

TEST_F(LineEditTest, TypingAtTheEndOfAKeywordExtendsIt)
{
    CLineData* line = Line(u"int x");
    SetRanges(line->ColorRangeHead(), {{Kw(), 3}, {Plain(), 2}});
    int start = -1;
    EXPECT_EQ(line->FindColorRangeAt(3, &start)->pColor, Kw());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(line->FindColorRangeCovering(3, &start)->pColor, Plain());
    EXPECT_EQ(start, 3);
    EXPECT_EQ(line->InsertChar(u'o', 3, 4, &view), 1);
    EXPECT_EQ(TextOf(line), u"into x");
    EXPECT_EQ(RangesOf(line->ColorRanges()), (Ranges{{Kw(), 4}, {Plain(), 2}}));
    ASSERT_EQ(view.colored.size(), 1u);
    EXPECT_EQ(view.colored[0].second, 3);
}

TEST_F(LineEditTest, DeletionsMergeTheRangesTheyTouch)
{
    struct Case {
        int from, to;
        Ranges expected;
    };
    // "aaabbbccc" as keyword, string, plain.
    const Case cases[] = {
        {1, 2, {{Kw(), 2}, {Str(), 3}, {Plain(), 3}}},
        {2, 7, {{Kw(), 4}}},                              // keyword..plain merge into the first
        {0, 3, {{Kw(), 3}, {Plain(), 3}}},                // emptied first takes over the next span
        {3, 6, {{Kw(), 3}, {Plain(), 3}}},
        {0, 9, {{Kw(), 0}}},                              // whole text: one range of length 0
        {6, 20, {{Kw(), 3}, {Str(), 3}}},                 // clamped at the end
        {5, 5, {{Kw(), 3}, {Str(), 3}, {Plain(), 3}}},
        {-2, 3, {{Kw(), 3}, {Str(), 3}, {Plain(), 3}}},   // refused: a negative start
    };
    for (const Case& c : cases) {
        CLineData* line = Line(u"aaabbbccc");
        SetRanges(line->ColorRangeHead(), {{Kw(), 3}, {Str(), 3}, {Plain(), 3}});
        line->DeleteRange(c.from, c.to, &view, TRUE);
        const Ranges got = RangesOf(line->ColorRanges());
        EXPECT_EQ(got.size(), c.expected.size()) << c.from << "-" << c.to;
        for (size_t i = 0; i < got.size() && i < c.expected.size(); ++i)
            EXPECT_EQ(got[i].second, c.expected[i].second) << c.from << "-" << c.to << " range " << i;
        EXPECT_EQ(line->ColorRangeTotal(), line->m_nLength) << c.from << "-" << c.to;
    }
}

TEST_F(LineEditTest, SplittingAtAColumnStartsARangeThere)
{
    CLineData* line = Line(u"abcdef");
    SetRanges(line->ColorRangeHead(), {{Kw(), 4}, {Str(), 2}});
    ColorRange* at = line->SplitColorRangeAt(2);
    EXPECT_EQ(RangesOf(line->ColorRanges()), (Ranges{{Kw(), 2}, {Str(), 4}}));
    EXPECT_EQ(at, line->ColorRanges()->pNext);
    EXPECT_EQ(line->SplitColorRangeAt(2), at);
    // The last range's remainder becomes a plain range of its own.
    line->SplitColorRangeAt(5);
    EXPECT_EQ(RangesOf(line->ColorRanges()), (Ranges{{Kw(), 2}, {Str(), 3}, {Plain(), 1}}));
}

// --- Backgrounds ------------------------------------------------------------------

TEST_F(LineEditTest, BackgroundsFollowEdits)
{
    CSyntaxColorItem* script = GetSyntaxColor(0x40000000, u"background script block", u"background script block");
    CSyntaxColorItem* window = SyntaxBackgroundWindow();
    CLineData* line = Line(u"0123456789");

    // A to-the-end node shifts only its uncovered indentation.
    SetRanges(line->Extra().pBackgrounds, {{script, -1}});
    line->Backgrounds()->nIndent = 2;
    line->InsertText(1, u"x", 0, 4, &view, TRUE);
    EXPECT_EQ(line->Backgrounds()->nIndent, 3);
    EXPECT_EQ(line->Backgrounds()->nLength, -1);
    line->DeleteRange(0, 5, &view, TRUE);
    EXPECT_EQ(line->Backgrounds()->nIndent, 0);

    // Insertion inside a block grows that block; the boundary after it stays
    // with the text.
    SetRanges(line->Extra().pBackgrounds, {{window, 2}, {script, 4}, {window, 0}});
    ShiftBackgrounds(line, 3, 2);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{window, 2}, {script, 6}, {window, 0}}));
    // At a boundary the node that starts there grows.
    ShiftBackgrounds(line, 2, 1);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{window, 2}, {script, 7}, {window, 0}}));
    // A deletion across nodes takes from each; an emptied node leaves.
    ShiftBackgrounds(line, 0, -3);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 6}, {window, 0}}));
    ShiftBackgrounds(line, 1, -100);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 1}, {window, 0}}));
}

TEST_F(LineEditTest, BackgroundListEndsAtAColumn)
{
    CSyntaxColorItem* script = GetSyntaxColor(0x40000000, u"background script block", u"background script block");
    CSyntaxColorItem* window = SyntaxBackgroundWindow();
    CLineData* line = Line(u"0123456789");
    line->SplitFirstColorRange(4);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{window, 4}}));
    SetRanges(line->Extra().pBackgrounds, {{script, 2}, {script, 3}, {window, 0}});
    // The node that paints to the edge now ends at the column.
    line->SplitFirstColorRange(8);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 2}, {script, 3}, {window, 3}}));
    SetRanges(line->Extra().pBackgrounds, {{script, 2}, {script, 3}});
    line->SplitFirstColorRange(8);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 2}, {script, 3}, {window, 3}}));

    // The column inside a node before the last never gives a negative length.
    SetRanges(line->Extra().pBackgrounds, {{script, 5}, {script, 3}});
    line->SplitFirstColorRange(4);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 5}, {window, 0}}));

    SetRanges(line->Extra().pBackgrounds, {{script, 2}, {script, 3}, {window, 4}});
    line->TruncateBackgroundsAt(4);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{script, 2}, {script, 7}}));
    line->TruncateBackgroundsAt(1);
    EXPECT_EQ(RangesOf(line->Backgrounds()), (Ranges{{window, 7}}));
}

TEST_F(LineEditTest, ColouredBackgroundUnderARange)
{
    CSyntaxColorItem* script = GetSyntaxColor(0x40000000, u"background script block", u"background script block");
    CSyntaxColorItem* window = SyntaxBackgroundWindow();
    CLineData* line = Line(u"aaabbbccc");
    SetRanges(line->ColorRangeHead(), {{Kw(), 3}, {Str(), 3}, {Plain(), 3}});
    ColorRange* second = line->ColorRanges()->pNext;
    ColorRange* third = second->pNext;
    EXPECT_FALSE(OverlapsColoredBackground(second, line));
    SetRanges(line->Extra().pBackgrounds, {{window, 5}, {script, 2}, {window, 0}});
    // Starts on the window background, ends on the block.
    EXPECT_TRUE(OverlapsColoredBackground(second, line));
    EXPECT_TRUE(OverlapsColoredBackground(third, line));
    EXPECT_FALSE(OverlapsColoredBackground(line->ColorRanges(), line));
    SetRanges(line->Extra().pBackgrounds, {{script, -1}});
    EXPECT_TRUE(OverlapsColoredBackground(line->ColorRanges(), line));
    g_bStyleOn = false;
    EXPECT_EQ(GetRangeBackgroundColor(line->Backgrounds()), vesk::gdi::SysColor(COLOR_WINDOW));
    g_bStyleOn = true;
    EXPECT_EQ(GetRangeBackgroundColor(line->Backgrounds()), script->m_color);
}

// --- Text edits ----------------------------------------------------------------------

TEST_F(LineEditTest, TabTypedWithTabsAsSpacesCountsFromTheCharacterIndex)
{
    view.tabsAsSpaces = true;
    CLineData* line = Line(u"abcde");
    EXPECT_EQ(line->InsertChar(u'\t', 5, 4, &view), 3);
    EXPECT_EQ(TextOf(line), u"abcde   ");
    EXPECT_EQ(line->InsertText(3, u"\tx\t", 0, 4, &view, FALSE), 8);
    EXPECT_EQ(TextOf(line), u"    x   abcde   ");
    EXPECT_EQ(line->ColorRangeTotal(), line->m_nLength);
}

TEST_F(LineEditTest, EditsOutsideTheLineChangeNothingAndSaySo)
{
    CLineData* line = Line(u"abc");
    EXPECT_EQ(line->InsertChar(u'x', 4, 4, &view), 0);
    EXPECT_EQ(line->InsertChar(u'x', -1, 4, &view), 0);
    EXPECT_EQ(line->InsertText(1, u"x", 9, 4, &view, TRUE), 0);
    line->DeleteRange(2, 1, &view, TRUE);
    EXPECT_EQ(TextOf(line), u"abc");
    CLineData* empty = Line(u"");
    empty->DeleteFirstChar(&view);
    EXPECT_EQ(empty->m_nLength, 0);
    EXPECT_EQ(empty->ColorRangeTotal(), 0);
    EXPECT_TRUE(view.colored.empty());
}

TEST_F(LineEditTest, WidestLineAndPendingRecolour)
{
    CLineData* line = Line(std::u16string(498, u'a'));
    line->InsertText(5, u"bbbbb", 0, 4, &view, FALSE);
    EXPECT_EQ(view.document.widest, 603);
    EXPECT_EQ(view.document.pending, std::vector<int>{0});
    EXPECT_TRUE(view.colored.empty());
    line->DeleteRange(0, 5, &view, FALSE);
    EXPECT_EQ(view.document.pending, (std::vector<int>{0, 0}));
    line->DeleteFirstChar(&view);
    EXPECT_EQ(line->m_nLength, 497);
    ASSERT_EQ(view.colored.size(), 1u);
    EXPECT_EQ(view.colored[0].second, 0);
}

TEST_F(LineEditTest, SetTextBorrowsTheCallersBuffer)
{
    CLineData* line = Line(u"edited");  // owns its buffer now
    std::u16string decoded = u"        x";
    decoded.push_back(0);
    g_bOpenConversion = true;
    line->SetText(decoded.data(), 9, 4, &view, FALSE);
    g_bOpenConversion = false;
    EXPECT_EQ(TextOf(line), u"\t\tx");
    EXPECT_EQ(line->m_nReallocCount, 0);
    EXPECT_EQ(line->m_pText, decoded.data());
    EXPECT_EQ(RangesOf(line->ColorRanges()).size(), 1u);
    EXPECT_EQ(line->ColorRangeTotal(), 3);
    // An edit copies before writing; the release must not free the borrowed text.
    line->InsertChar(u'y', 3, 4, &view);
    EXPECT_EQ(TextOf(line), u"\t\txy");
    EXPECT_EQ(std::u16string(decoded.c_str()), u"\t\tx");
    line->SetText(nullptr, 0, 4, &view, TRUE);
    EXPECT_EQ(line->m_nLength, 0);
    EXPECT_EQ(line->ColorRangeTotal(), 0);
}

// --- Bookmarks -----------------------------------------------------------------------

TEST_F(LineEditTest, BookmarksStayInColumnOrderWithUniqueNames)
{
    CLineData* line = Line(u"0123456789abcdef");
    CBookmark* five = Mark(line, u"five", 5);
    CBookmark* two = Mark(line, u"two", 2);
    CBookmark* twoAgain = Mark(line, u"two again", 2);
    ASSERT_TRUE(five && two && twoAgain);
    EXPECT_EQ(Mark(line, u"five", 9), nullptr);
    EXPECT_EQ(Columns(line), (std::vector<int>{2, 2, 5}));
    EXPECT_EQ(line->Bookmarks()->GetHead(), two);
    EXPECT_EQ(line->FindBookmark(u"two again"), twoAgain);
    EXPECT_EQ(line->FindBookmark(u"FIVE"), nullptr);
    line->RemoveBookmark(two);
    delete two;
    line->RemoveBookmark(twoAgain);
    delete twoAgain;
    line->RemoveBookmark(five);
    delete five;
    EXPECT_EQ(line->Bookmarks(), nullptr);
}

// A document holds millions of records: the rare fields live in a record of
// their own that reading and editing a plain line never makes.
TEST_F(LineEditTest, PlainLinesStaySmallAndGainNoExtraRecordNorRanges)
{
    EXPECT_LE(sizeof(CLineData), 40u);
    CLineData* line = Line(u"plain text");
    EXPECT_EQ(line->FindBookmark(u"x"), nullptr);
    EXPECT_EQ(line->BookmarkCount(), 0);
    EXPECT_EQ(line->GetFirstTag(), nullptr);
    EXPECT_EQ(line->FindTagAtOrBefore(5), nullptr);
    line->RemoveBookmark(nullptr);
    line->UnlinkTag(nullptr);
    line->DeleteTagsFrom(0);
    line->ReleaseContextTag();
    line->InsertText(3, u"abc", 2, 4, &view, TRUE);
    line->DeleteRange(0, 4, &view, TRUE);
    EXPECT_EQ(line->ExtraRecord(), nullptr);
    // Nor any colour-range node until one is asked for: then one plain range
    // covers the text as it is after the edits.
    EXPECT_EQ(line->ColorRangeList(), nullptr);
    EXPECT_EQ(line->ColorRangeTotal(), line->m_nLength);
    EXPECT_EQ(RangesOf(line->ColorRanges()), (Ranges{{Plain(), 9}}));
    line->InsertText(2, u"yz", 0, 4, &view, TRUE);
    EXPECT_EQ(RangesOf(line->ColorRanges()), (Ranges{{Plain(), 11}}));
    // A line that had a bookmark keeps an empty extra record, released with
    // the line (the leak check of the sanitizer build sees it go).
    CBookmark* mark = Mark(line, u"m", 1);
    ASSERT_NE(line->ExtraRecord(), nullptr);
    line->RemoveBookmark(mark);
    delete mark;
    EXPECT_EQ(line->Bookmarks(), nullptr);
    Mark(line, u"kept", 2);
}

// The count of a line's own buffers is a small field: thousands of edits of
// one line must leave it counting (the line owns its text and frees it; the
// leak check of the sanitizer build sees a buffer taken for the file's).
TEST_F(LineEditTest, ALineEditedThousandsOfTimesStillOwnsItsText)
{
    CLineData* line = Line(u"x");
    // As many as the field holds values, so that a count that wrapped would read 0.
    for (int i = 0; i < 4096; ++i) {
        line->InsertChar(u'a', 0, 4, nullptr);
        line->DeleteRange(0, 1, nullptr, TRUE);
    }
    EXPECT_NE(line->m_nReallocCount, 0);
    EXPECT_EQ(TextOf(line), u"x");
}

// A long line grows in place most of the time, and every kind of edit keeps
// its text exactly as a plain string edited the same way, including text
// inserted from the line itself and a buffer the line only borrows.
TEST_F(LineEditTest, ALongLineGrowsInPlaceAndKeepsItsTextThroughEveryEdit)
{
    std::u16string model(200'000, u'a');
    for (size_t i = 0; i < model.size(); i += 7) model[i] = static_cast<char16_t>(u'b' + i % 20);
    CLineData* line = Line(u"");
    line->InsertText(static_cast<int>(model.size()), model.c_str(), 0, 4, nullptr, TRUE);

    // Typing at the end: the line is copied only now and then.
    int copies = 0;
    for (int i = 0; i < 2000; ++i) {
        const TCHAR* before = line->m_pText;
        line->InsertChar(u'z', line->m_nLength, 4, nullptr);
        model.push_back(u'z');
        copies += line->m_pText != before;
    }
    EXPECT_LE(copies, 1);
    EXPECT_EQ(TextOf(line), model);

    struct Edit {
        const char* what;
        std::function<void()> apply;
    } const edits[] = {
        {"typed at the start", [&] { line->InsertChar(u'S', 0, 4, nullptr); model.insert(0, 1, u'S'); }},
        {"pasted in the middle",
         [&] {
             const std::u16string pasted(70'000, u'p');
             line->InsertText(static_cast<int>(pasted.size()), pasted.c_str(), 1000, 4, nullptr, TRUE);
             model.insert(1000, pasted);
         }},
        {"its own text pasted into itself",
         [&] {
             line->InsertText(50'000, line->m_pText + 10, 20, 4, nullptr, TRUE);
             model.insert(20, model.substr(10, 50'000));
         }},
        {"a range deleted", [&] { line->DeleteRange(5, 90'000, nullptr, TRUE); model.erase(5, 89'995); }},
        {"the first character deleted", [&] { line->DeleteFirstChar(nullptr); model.erase(0, 1); }},
        {"typed after the deletions", [&] { line->InsertChar(u'q', 3, 4, nullptr); model.insert(3, 1, u'q'); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.apply();
        ASSERT_EQ(TextOf(line), model);
        EXPECT_EQ(line->m_pText[line->m_nLength], 0);
    }

    // A borrowed buffer is never written: an edit copies it first.
    std::u16string borrowed(100'000, u'x');
    const std::u16string kept = borrowed;
    line->SetText(borrowed.data(), static_cast<int>(borrowed.size()), 4, nullptr, TRUE);
    line->InsertChar(u'y', line->m_nLength, 4, nullptr);
    EXPECT_EQ(borrowed, kept);
    EXPECT_EQ(TextOf(line), kept + u"y");
}

TEST_F(LineEditTest, BookmarksMoveWithTheTextAndGoWithDeletedText)
{
    CLineData* line = Line(u"0123456789abcdefghij");
    Mark(line, u"at12", 12);
    Mark(line, u"at4", 4);
    Mark(line, u"none", -1);
    Mark(line, u"at0", 0);
    line->DeleteRange(0, 10, &view, TRUE);
    EXPECT_EQ(Columns(line), (std::vector<int>{-1, 0, 2}));
    EXPECT_EQ(line->FindBookmark(u"at4"), nullptr);
    // A bookmark at the insertion position stays; one after it moves.
    line->InsertText(3, u"xyz", 2, 4, &view, TRUE);
    EXPECT_EQ(Columns(line), (std::vector<int>{-1, 0, 2}));
    line->InsertChar(u'q', 1, 4, &view);
    EXPECT_EQ(Columns(line), (std::vector<int>{-1, 0, 3}));
    // Inside a deleted span in the middle of the line: gone, not moved in
    // front of the span.
    Mark(line, u"mid", 6);
    Mark(line, u"end", 9);
    line->DeleteRange(4, 9, &view, TRUE);
    EXPECT_EQ(line->FindBookmark(u"mid"), nullptr);
    EXPECT_EQ(line->FindBookmark(u"end")->m_nColumn, 4);
}

TEST_F(LineEditTest, BookmarkPositionAsTheDocumentKnowsIt)
{
    CBookmark mark(u"m", u"", 3, 7, CBookmark::kOrdinary);
    BookmarkPosition at = GetBookmarkPosition(&view.document, &mark);
    EXPECT_EQ(at.line, 3);
    view.document.bookmarkLine = 11;
    at = GetBookmarkPosition(&view.document, &mark);
    EXPECT_EQ(at.line, 11);
    EXPECT_EQ(at.column, 7);
    EXPECT_EQ(mark.m_nLine, 11);
    CBookmark plain;
    EXPECT_EQ(plain.m_nKind, -1);
    EXPECT_EQ(plain.m_nColumn, -1);
    EXPECT_EQ(plain.m_nUseCount, 1);
    EXPECT_TRUE(plain.IsPersistent());
    EXPECT_FALSE(CBookmark(u"b", 1, CBookmark::kBreakpoint).IsPersistent());
}

TEST_F(LineEditTest, BookmarksSurviveStoreEdits)
{
    CLineDataArray store;
    LoadLines(store, {{u"zero", 0, 1}, {u"one", 0, 1}, {u"two", 1, 1}, {u"three", -1, 1}});
    CBookmark* mark = new CBookmark(u"m", u"", 2, 1, CBookmark::kOrdinary);
    ASSERT_TRUE(store.GetLine(2)->AddBookmark(mark));
    store.InsertLine(0, MakeLine(u"new"));
    store.FoldRow(store.FindRow(2));
    EXPECT_EQ(store.GetLine(3)->FindBookmark(u"m"), mark);
    store.UnfoldRow(store.FindRow(2));
    delete store.DeleteLines(1, 2, nullptr);  // the marked line's parent goes
    EXPECT_EQ(store.GetLine(1)->FindBookmark(u"m"), mark);
    store.GetLine(1)->InsertText(2, u"ab", 0, 4, nullptr, TRUE);
    EXPECT_EQ(mark->m_nColumn, 3);
}

// --- Indentation ------------------------------------------------------------------------

TEST_F(LineEditTest, ReindentingMovesWhatHangsOnTheLine)
{
    CLineData* line = Line(u"\t  code");
    SetRanges(line->ColorRangeHead(), {{Plain(), 1}, {Kw(), 2}, {Str(), 4}});
    Mark(line, u"code", 5);
    CString old;
    view.indentSize = 2;
    EXPECT_TRUE(line->IndentWithSpaces(3, &old, &view));
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(old)), u"\t  ");
    EXPECT_EQ(TextOf(line), u"      code");
    EXPECT_EQ(line->FindBookmark(u"code")->m_nColumn, 8);
    EXPECT_EQ(line->ColorRangeTotal(), line->m_nLength);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_FALSE(line->IndentWithSpaces(3, &old, &view));
    // Shorter indentation than the first colour range: ranges stay whole.
    EXPECT_TRUE(line->IndentWithTabs(0, &old, &view));
    EXPECT_EQ(TextOf(line), u"code");
    EXPECT_EQ(line->ColorRangeTotal(), 4);
    EXPECT_EQ(line->FindBookmark(u"code")->m_nColumn, 2);
    EXPECT_TRUE(line->IndentWithTabs(2, &old, &view));
    EXPECT_EQ(TextOf(line), u"\t\tcode");
    EXPECT_FALSE(line->IndentWithTabs(-1, &old, &view));
    EXPECT_FALSE(line->IndentWithTabs(1, &old, nullptr));
    line->SetIndentText(u" ", &view);
    EXPECT_EQ(TextOf(line), u" code");
    EXPECT_EQ(line->LeadingWhitespaceCount(), 1);
    bool onStop = false;
    EXPECT_EQ(line->GetIndentLevelOfText(&onStop, true, 4), 1);
    EXPECT_FALSE(onStop);
}

// --- Tags ----------------------------------------------------------------------------------

class TestTag : public CTag {
public:
    TestTag(CLineData* line, int column, CTag* after, DWORD type = 0, int partner = -1) : m_partner(partner)
    {
        m_nColumn = column;
        m_dwType = type;
        InsertAfter(after);
        m_pLine = line;
        line->SetFirstTagIfEarlier(this);
        ++alive;
    }
    ~TestTag() override { --alive; }
    int GetPartnerLine() const override { return m_partner; }
    CTag* GetContext(int, int column) override { return column >= m_nColumn ? this : m_pPrev; }
    int m_partner;
    static int alive;
};
int TestTag::alive = 0;

TEST_F(LineEditTest, TagsMoveWithEditsAndGoWithDeletedStarts)
{
    CLineDataArray store;
    LoadLines(store, {{u"head line", 0, 1}, {u"0123456789", 0, 1}, {u"next", 0, 1}, {u"last", 0, 1}});
    CLineData* line = store.GetLine(1);
    CTag head;
    auto* a = new TestTag(line, 2, &head);
    auto* b = new TestTag(line, 5, a, CTag::kColumnTag, 3);
    auto* c = new TestTag(line, 8, b);
    CTagHandle* held = b->GetHandle();
    EXPECT_EQ(line->GetFirstTag(), a);
    EXPECT_EQ(line->FindTagAtColumn(5), b);
    EXPECT_EQ(line->FindTagAtColumn(2), nullptr);
    EXPECT_EQ(line->FindTagAtOrBefore(7), b);
    EXPECT_EQ(store.GetLine(2)->FindTagAtOrBefore(0), c);

    line->InsertText(2, u"xx", 3, 4, &view, TRUE);
    EXPECT_EQ(a->m_nColumn, 2);
    EXPECT_EQ(b->m_nColumn, 7);
    EXPECT_EQ(c->m_nColumn, 10);
    // Deleting b's start removes it; its handle sees it gone, and the change
    // of the line's constructs reaches b's partner line.
    line->DeleteRange(6, 8, &view, TRUE);
    EXPECT_EQ(held->GetTag(), nullptr);
    held->Release();
    EXPECT_EQ(a->m_pNext, c);
    EXPECT_EQ(c->m_nColumn, 8);
    ASSERT_FALSE(view.coloredThrough.empty());
    EXPECT_EQ(view.coloredThrough.back().second, 3);
    // Deleting a's start moves the line's first tag on.
    line->DeleteFirstChar(&view);
    line->DeleteRange(0, 3, &view, TRUE);
    EXPECT_EQ(line->GetFirstTag(), c);
    EXPECT_EQ(TestTag::alive, 1);
    store.ClearLines();
    EXPECT_EQ(TestTag::alive, 0);
    EXPECT_EQ(head.m_pNext, nullptr);
}

TEST_F(LineEditTest, ContextTagComesFromEarlierLinesOrTheHead)
{
    CLineDataArray store;
    LoadLines(store, {{u"a", 0, 1}, {u"b", 0, 1}, {u"c", 0, 1}, {u"d", 0, 1}});
    CTag head;
    view.document.headTag = &head;
    auto* tag = new TestTag(store.GetLine(1), 0, &head);
    // Back past a line without tags to the last tag of an earlier line.
    EXPECT_EQ(store.GetLine(3)->GetContextTag(0, &view), tag);
    EXPECT_EQ(store.GetLine(2)->GetContextTag(0, &view), tag);
    // Line 0's own tags are not consulted: the head tag.
    EXPECT_EQ(store.GetLine(1)->GetContextTag(0, &view), &head);
    // When the cached tag goes, the search runs again.
    store.GetLine(1)->DeleteTagsFrom(0);
    EXPECT_EQ(store.GetLine(1)->GetFirstTag(), nullptr);
    EXPECT_EQ(store.GetLine(3)->GetContextTag(0, &view), &head);
    // Without a head tag there is no context.
    view.document.headTag = nullptr;
    CLineDataArray other;
    LoadLines(other, {{u"a", 0, 1}, {u"b", 0, 1}});
    EXPECT_EQ(other.GetLine(1)->GetContextTag(0, &view), nullptr);
    store.ClearLines();
}

TEST_F(LineEditTest, DeletingTagsFromAColumnHonoursTheStartFlag)
{
    CLineData* line = Line(u"0123456789");
    CTag head;
    auto* a = new TestTag(line, 1, &head);
    auto* b = new TestTag(line, 4, a);
    auto* c = new TestTag(line, 7, b);
    b->m_bStart = FALSE;
    line->DeleteTagsFrom(4);  // b starts exactly at 4 but continues a tag: kept
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_EQ(b->m_pNext, nullptr);
    (void)c;
    CPtrList taken;
    line->TakeTags(&taken);
    EXPECT_EQ(taken.GetCount(), 2);
    EXPECT_EQ(line->GetFirstTag(), nullptr);
    EXPECT_EQ(a->m_pLine, line);
    line->SetFirstTag(a);
    line->DeleteTagsAfter(a);
    EXPECT_EQ(a->m_pNext, nullptr);
    line->ResetTagObjects();
    EXPECT_EQ(a->m_nObjectLink, -1);
}

// --- Export and handle lists ------------------------------------------------------------

std::vector<std::pair<CString, CString>> g_exported;

TEST_F(LineEditTest, ExportHandsEachColouredRunToTheScript)
{
    g_pfnEditorCallScriptFunction = [](const CString& path, LPCTSTR function, const CString& first, const CString& second) {
        EXPECT_EQ(path, CString(u"export.script"));
        EXPECT_EQ(CString(function), CString(u"OnExport"));
        g_exported.emplace_back(first, second);
        return true;
    };
    CLineData* line = Line(u"int x;");
    SetRanges(line->ColorRangeHead(), {{Kw(), 3}, {Plain(), 0}, {Str(), 3}});
    view.document.highestColored = 5;
    ExportLineRuns(u"export.script", line, &view);
    EXPECT_TRUE(view.colored.empty());
    ASSERT_EQ(g_exported.size(), 2u);
    EXPECT_EQ(g_exported[0].first, CString(u"test keyword"));
    EXPECT_EQ(g_exported[0].second, CString(u"int"));
    EXPECT_EQ(g_exported[1].second, CString(u" x;"));
    // A line in the pending range is coloured first.
    view.document.pending.push_back(line->m_nLineNumber);
    ExportLineRuns(u"export.script", line, &view);
    EXPECT_EQ(view.colored.size(), 1u);
    g_exported.clear();
    g_pfnEditorCallScriptFunction = [](const CString&, LPCTSTR, const CString&, const CString&) { return false; };
}

TEST_F(LineEditTest, HandleListsReleaseEveryHandle)
{
    CLineData* line = Line(u"abc");
    CTag head;
    auto* tag = new TestTag(line, 1, &head);
    CPtrList handles;
    handles.AddTail(tag->GetHandle());
    handles.AddTail(tag->GetHandle());
    EXPECT_EQ(tag->m_pHandle->m_nRefs, 3);  // the line's list holds one
    ReleaseTagHandleList(&handles);
    EXPECT_TRUE(handles.IsEmpty());
    EXPECT_EQ(tag->m_pHandle->m_nRefs, 1);
}

} // namespace
