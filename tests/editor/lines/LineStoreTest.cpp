// The line store's outline, rows and lookups in the cases that matter most.
#include "tests/editor/LineFakes.h"

#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/LineWalker.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::u16string Num(int i) { return u"line" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26); }

// Lines 0..count-1, all top-level.
void LoadFlat(CLineDataArray& store, int count)
{
    std::vector<LineShape> shapes;
    for (int i = 0; i < count; ++i) shapes.push_back({Num(i), 0, 1});
    LoadLines(store, shapes);
}

std::vector<int> Depths(const CLineDataArray& store)
{
    std::vector<int> depths;
    for (CLineData* r = store.GetLine(0); r; r = r->NextInDocument()) depths.push_back(r->AncestorCount());
    return depths;
}

// Appends `count` records shaped by reading `shape`; the last one.
CLineData* AppendShaped(CLineDataArray& store, LineOutlineInfo& shape, int count)
{
    CLineData* last = nullptr;
    for (int i = 0; i < count; ++i) {
        CLineData* r = AllocLineData(&shape);
        store.AppendLine(r, last);
        last = r;
    }
    return last;
}

TEST(LineStore, EmptyStoreLookups)
{
    CLineDataArray store;
    EXPECT_EQ(store.GetLine(0), nullptr);
    EXPECT_EQ(store.GetLine(-1), nullptr);
    EXPECT_EQ(store.GetLineNumber(0), 0);
    EXPECT_EQ(store.GetLineNumber(7), 7);
    EXPECT_EQ(store.FindRow(0), -1);
    EXPECT_TRUE(store.CheckConsistency());
    store.AppendLine(MakeLine(u"x"));
    EXPECT_EQ(store.FindRow(0), 0);
    EXPECT_EQ(TextOf(store.GetLine(0)), u"x");
}

TEST(LineStore, FoldedLastLineKeepsNumberingPastTheEnd)
{
    CLineDataArray store;
    std::vector<LineShape> shapes;
    for (int i = 0; i < 100; ++i) shapes.push_back({Num(i), i == 51 ? 1 : 0, 1});
    LoadLines(store, shapes);
    ASSERT_EQ(store.GetLine(51)->m_pParent, store.GetLine(50));
    EXPECT_EQ(store.GetLineNumber(100), 100);
    EXPECT_EQ(store.FoldRow(50), 100);
    EXPECT_EQ(store.GetLastRow(), 50);
    EXPECT_EQ(store.GetLineNumber(51), 100);
    EXPECT_EQ(store.GetLineNumber(52), 101);
    EXPECT_EQ(store.GetLineNumber(-1), -1);
    // Hidden lines are found through the fold, and map to the folded row.
    EXPECT_EQ(TextOf(store.GetLine(77)), Num(77));
    EXPECT_EQ(store.GetLine(77)->m_nRow, -1);
    EXPECT_EQ(store.FindRow(77), -1);
    EXPECT_EQ(store.FindRowOrPrevious(77), 50);
    EXPECT_EQ(store.RowOfLine(store.GetLine(99)), 50);
    EXPECT_EQ(store.UnfoldRow(50), 99);
    EXPECT_EQ(store.GetLastRow(), 99);
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, HiddenLineUnderOneFoldedAncestorOfSeveral)
{
    // 0; 1 > 2 > 3 > 4; 5 with line 2 folded.
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 0, 1}, {u"2", 1, 0}, {u"3", 1, 1}, {u"4", 1, 1}, {u"5", -3, 1}});
    EXPECT_EQ(store.GetLastRow(), 3);
    EXPECT_EQ(store.GetLine(4)->m_nRow, -1);
    EXPECT_EQ(TextOf(store.GetLine(3)), u"3");
    EXPECT_EQ(TextOf(store.GetLine(4)), u"4");
    EXPECT_EQ(TextOf(store.GetLine(5)), u"5");
    EXPECT_EQ(store.FindRow(5), 3);
    EXPECT_EQ(store.FindRowOrPrevious(4), 2);
    EXPECT_FALSE(store.GetLine(4)->AllAncestorsExpanded());
    EXPECT_EQ(store.GetLine(4)->FirstShownAncestor(), store.GetLine(2));
}

TEST(LineStore, InsertAtLineZeroBeforeALineWithChildren)
{
    CLineDataArray store;
    LoadLines(store, {{u"a", 0, 0}, {u"a1", 1, 1}, {u"b", -1, 1}});
    ASSERT_EQ(store.GetLastRow(), 1);
    store.InsertLine(0, MakeLine(u"new", 1, 1));
    CLineData* first = store.GetLine(0);
    EXPECT_EQ(TextOf(first), u"new");
    EXPECT_EQ(first->m_pParent, nullptr);
    EXPECT_EQ(first->m_pFirstChild, nullptr);
    EXPECT_EQ(first->m_pNextSibling, store.GetLine(1));
    EXPECT_EQ(store.GetLine(2)->m_pParent, store.GetLine(1));
    EXPECT_EQ(store.GetAt(0), first);
    EXPECT_EQ(store.GetAt(2), store.GetLine(3));
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, DeletingAFoldedLinePromotesItsChildrenIntoRows)
{
    // 0; 1 (folded) > 2, 3 > 4 (shown under 3); 5
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 0, 0}, {u"2", 1, 1}, {u"3", 0, 1}, {u"4", 1, 1}, {u"5", -2, 1}});
    ASSERT_EQ(store.GetLastRow(), 2);
    FakeLineDocument document;
    document.highestColored = 2;
    std::unique_ptr<CLinesPromotedList> promoted(store.DeleteLines(1, 1, &document));
    ASSERT_NE(promoted, nullptr);
    ASSERT_EQ(promoted->GetCount(), 1);
    POSITION pos = promoted->GetHeadPosition();
    const PromotedLine* record = promoted->GetLine(pos);
    EXPECT_EQ(record->visible, 0);
    EXPECT_EQ(record->line, 1);
    EXPECT_EQ(record->lastChild, 3);

    EXPECT_EQ(store.GetLastLineNumber(), 4);
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 0, 0, 1, 0}));
    // The promoted children and the shown child of one of them all got rows.
    EXPECT_EQ(store.GetLastRow(), 4);
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(store.GetAt(i), store.GetLine(i)) << i;
    EXPECT_EQ(TextOf(store.GetAt(3)), u"4");
    // Lines that came into view within the coloured part are re-coloured.
    EXPECT_EQ(document.pending, (std::vector<int>{1, 2}));
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, DeletingTheFirstLinesLeavesATopLevelFirstLine)
{
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 1, 1}, {u"2", 1, 1}, {u"3", -2, 1}});
    std::unique_ptr<CLinesPromotedList> promoted(store.DeleteLines(0, 1, nullptr));
    EXPECT_EQ(TextOf(store.GetLine(0)), u"2");
    EXPECT_EQ(store.GetLine(0)->m_pParent, nullptr);
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 0}));
    // Nothing happens for a range with an end that does not exist.
    EXPECT_EQ(store.DeleteLines(1, 5, nullptr), nullptr);
    EXPECT_EQ(store.GetLineCount(), 2);
    std::unique_ptr<CLinesPromotedList> all(store.DeleteLines(0, 1, nullptr));
    EXPECT_EQ(store.GetLineCount(), 0);
    EXPECT_EQ(store.GetLastRow(), -1);
}

TEST(LineStore, InsertingAtARowAfterAFoldKeepsTheRecordShownAndInOrder)
{
    // 0; 1 (folded) > 2, 3; 4
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 0, 0}, {u"2", 1, 1}, {u"3", 0, 1}, {u"4", -1, 1}});
    ASSERT_EQ(store.GetLastRow(), 2);
    // Even a record that asks to be a first child goes after the fold.
    store.InsertAtRow(MakeLine(u"new", 1, 1), 2);
    EXPECT_EQ(TextOf(store.GetAt(2)), u"new");
    EXPECT_EQ(store.GetAt(2)->m_nLineNumber, 4);
    EXPECT_EQ(store.GetAt(2)->m_pParent, nullptr);
    EXPECT_EQ(TextOf(store.GetLine(3)), u"3");
    EXPECT_EQ(TextOf(store.GetLine(5)), u"4");
    EXPECT_TRUE(store.CheckConsistency());
    // A first child of a line without children is shown where it was put.
    CLineData* leaf = store.GetLine(6 - 1);
    leaf->m_nChildrenVisible = 0;
    store.InsertAtRow(MakeLine(u"child", 1, 1), store.GetLastRow() + 1);
    EXPECT_EQ(store.GetAt(store.GetLastRow())->m_pParent, leaf);
    EXPECT_EQ(leaf->m_nChildrenVisible, 1);
    EXPECT_TRUE(store.CheckConsistency());
    store.InsertAtRow(MakeLine(u"end", -1, 1), 99);
    EXPECT_EQ(TextOf(store.GetLine(7)), u"end");
    EXPECT_EQ(store.GetLine(7)->m_pParent, nullptr);
    EXPECT_EQ(store.GetAt(store.GetLastRow())->m_nLineNumber, 7);
}

TEST(LineStore, OutwardDepthChangeBeyondTheNextLineKeepsDocumentOrder)
{
    // T > Q > P, Q2 ; inserting after P two levels out must stay before Q2.
    CLineDataArray store;
    LoadLines(store, {{u"T", 0, 1}, {u"Q", 1, 1}, {u"P", 1, 1}, {u"Q2", -1, 1}, {u"U", -1, 1}});
    store.InsertLine(3, MakeLine(u"R", -2, 1));
    EXPECT_EQ(TextOf(store.GetLine(3)), u"R");
    EXPECT_EQ(TextOf(store.GetLine(4)), u"Q2");
    EXPECT_EQ(store.GetLine(3)->m_pParent, nullptr);
    EXPECT_EQ(store.GetLine(4)->m_pParent, store.GetLine(3));
    EXPECT_EQ(TextOf(store.GetLine(5)), u"U");
    for (int row = 0; row <= store.GetLastRow(); ++row) EXPECT_EQ(store.GetAt(row)->m_nLineNumber, row);
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, UnfoldAllOpensNestedFoldsAndPromoteAllFlattens)
{
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 0}, {u"1", 1, 0}, {u"2", 1, 1}, {u"3", -2, 1}});
    EXPECT_EQ(store.GetLastRow(), 1);
    EXPECT_TRUE(store.HasOutline());
    store.UnfoldAll();
    EXPECT_EQ(store.GetLastRow(), 3);
    EXPECT_TRUE(store.PromoteAll());
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(store.HasOutline());
    EXPECT_FALSE(store.PromoteAll());
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, RelinkAndDemoteReshapeWithoutRenumbering)
{
    CLineDataArray store;
    LoadFlat(store, 6);
    store.DemoteLines(1, 3);
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    // Lines already inside the subtree stay where they are.
    store.DemoteLines(1, 4);
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 0, 1, 1, 1, 0}));

    LineOutlineInfo shape;
    shape.Append(1, 0);
    shape.Append(0, 1);
    shape.Append(1, 1);
    shape.Append(1, 0);
    shape.Append(1, -2);
    shape.Append(1, 0);
    shape.Rewind();
    store.RelinkLines(0, 5, &shape);
    EXPECT_EQ(Depths(store), (std::vector<int>{0, 1, 2, 2, 0, 0}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TextOf(store.GetLine(i)), Num(i));
    // Line 1 is folded in the new shape: its children left the rows.
    EXPECT_EQ(store.GetLastRow(), 3);
    EXPECT_EQ(store.FindRow(2), -1);
    EXPECT_EQ(store.FindRow(4), 2);
    // Lines demoted under a folded line leave the rows too.
    store.DemoteLines(1, 4);
    EXPECT_EQ(store.GetLastRow(), 2);
    EXPECT_EQ(store.FindRowOrPrevious(4), 1);
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(LineStore, OutlineShapeRoundTripsThroughItsBlock)
{
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 1, 0}, {u"2", 1, 1}, {u"3", -1, 1}, {u"4", -1, 1}});
    LineOutlineInfo shape;
    CLineData* previous = nullptr;
    for (CLineData* r = store.GetLine(0); r; r = r->NextInDocument()) {
        shape.AppendLine(previous, r);
        previous = r;
    }
    EXPECT_TRUE(shape.m_bHasOutline);
    std::vector<BYTE> block(shape.BlockSize());
    shape.ToBlock(block.data());

    LineOutlineInfo copy;
    copy.FromBlock(block.data(), static_cast<int>(block.size()));
    ASSERT_EQ(copy.m_nCount, 10);
    CLineDataArray rebuilt;
    AppendShaped(rebuilt, copy, 5);
    EXPECT_EQ(Depths(rebuilt), Depths(store));
    EXPECT_EQ(rebuilt.GetLastRow(), store.GetLastRow());
    // Reading past the end gives a plain shown line and says so.
    CLineData* extra = AllocLineData(&copy);
    EXPECT_EQ(extra->m_nChildrenVisible, 1);
    EXPECT_EQ(extra->m_nDepthChange, 0);
    EXPECT_TRUE(copy.m_bEndReached);
    extra->Release();
}

TEST(LineStore, DamagedOutlineBlocksAreRefused)
{
    LineOutlineInfo shape;
    const BYTE wrongSize[] = {8, 0, 0, 0, 1, 0, 0, 0};
    shape.FromBlock(wrongSize, sizeof wrongSize);
    EXPECT_EQ(shape.m_nCount, 0);
    const BYTE odd[] = {3, 0, 0, 0, 1, 0, 0};
    shape.FromBlock(odd, sizeof odd);
    EXPECT_EQ(shape.m_nCount, 0);
    const BYTE negative[] = {0xFC, 0xFF, 0xFF, 0xFF};
    shape.FromBlock(negative, sizeof negative);
    EXPECT_EQ(shape.m_nCount, 0);
    shape.FromBlock(nullptr, 0);
    EXPECT_EQ(shape.m_nCount, 0);

    LineOutlineInfo deep;
    deep.Append(1, 0);
    deep.Append(1, 2);
    EXPECT_FALSE(deep.IsValid());
    LineOutlineInfo fine;
    EXPECT_TRUE(fine.IsValid());
}

TEST(LineStore, ClearedStoreIsReusable)
{
    CLineDataArray store;
    store.SetSize(0, 1000);
    LoadLines(store, {{u"0", 0, 0}, {u"1", 1, 1}, {u"2", -1, 1}});
    store.ClearLines();
    EXPECT_EQ(store.GetLastRow(), -1);
    EXPECT_EQ(store.GetLine(0), nullptr);
    LoadFlat(store, 3);
    EXPECT_EQ(TextOf(store.GetLine(2)), Num(2));
    EXPECT_TRUE(store.CheckConsistency());
}

// A record goes back to the pool and comes out again for another line: what
// the first line had beside its text (colour ranges, bookmarks) must not
// reappear on the second, nor be freed twice.
TEST(LineStore, RecordFromThePoolStartsWithoutWhatItsLastLineHad)
{
    CLineData* first = MakeLine(u"colored");
    ASSERT_NE(first->ColorRanges(), nullptr);
    first->Extra();
    first->Release();
    CLineData* second = AllocLineData(nullptr);
    EXPECT_EQ(second, first) << "the free list hands back the last record released";
    EXPECT_EQ(second->ColorRangeList(), nullptr);
    EXPECT_EQ(second->ExtraRecord(), nullptr);
    EXPECT_EQ(second->Bookmarks(), nullptr);
    EXPECT_EQ(second->m_pParent, nullptr);
    EXPECT_EQ(second->m_pNextSibling, nullptr);
    second->Release();
}

// The folded flag of a folding file is a 16-bit value: anything but 0 is an
// expanded line, as it always was read.
TEST(LineStore, OutlineFlagsOtherThanZeroOrOneReadAsExpanded)
{
    const BYTE block[] = {12, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0xFF, 0xFF};
    LineOutlineInfo shape;
    shape.FromBlock(block, sizeof block);
    ASSERT_EQ(shape.m_nCount, 6);
    shape.Rewind();
    CLineDataArray store;
    AppendShaped(store, shape, 3);
    EXPECT_EQ(store.GetLine(0)->m_nChildrenVisible, 1);
    EXPECT_EQ(store.GetLine(1)->m_nChildrenVisible, 1);
    EXPECT_EQ(store.GetLine(2)->m_nChildrenVisible, 0);
    EXPECT_EQ(store.GetLastRow(), 2);
}

// Row slots of a large store come from the system, not the heap: they must
// survive growing past the first allocation and go back in one piece.
TEST(LineStore, LargeRowArrayKeepsItsRowsThroughGrowth)
{
    CLineDataArray store;
    store.SetSize(0, 600000);
    LoadFlat(store, 50);
    store.SetSize(0, 700000);
    store.SetSize(0, 10);
    EXPECT_EQ(store.GetCount(), 50);
    EXPECT_EQ(store.GetAt(50), nullptr);
    EXPECT_EQ(TextOf(store.GetAt(49)), Num(49));
    std::unique_ptr<CLinesPromotedList> promoted(store.DeleteLines(0, 9, nullptr));
    EXPECT_EQ(store.GetAt(40), nullptr);
    EXPECT_EQ(TextOf(store.GetAt(0)), Num(10));
    EXPECT_TRUE(store.CheckConsistency());
    store.DeleteAll();
    EXPECT_EQ(store.GetLine(0), nullptr);
}

TEST(LineStore, WalkersGoBothWaysOverFolds)
{
    CLineDataArray store;
    LoadLines(store, {{u"0", 0, 1}, {u"1", 0, 0}, {u"2", 1, 0}, {u"3", 1, 1}, {u"4", -2, 1}, {u"5", 1, 1}});
    std::u16string forward;
    LineWalker walker;
    walker.Start(store.GetLine(0));
    while (CLineData* r = walker.Next()) forward += TextOf(r);
    EXPECT_EQ(forward, u"012345");
    std::u16string backward;
    for (CLineData* r = store.GetLine(5); r; r = r->PrevInDocument()) backward += TextOf(r);
    EXPECT_EQ(backward, u"543210");
    // Shown only: line 2 is folded, so 3 is not reached through it.
    std::u16string subtree;
    walker.StartSubtree(store.GetLine(1), true);
    while (CLineData* r = walker.Next()) subtree += TextOf(r);
    EXPECT_EQ(subtree, u"2");
    walker.StartSubtree(store.GetLine(1), false);
    subtree.clear();
    while (CLineData* r = walker.Next()) subtree += TextOf(r);
    EXPECT_EQ(subtree, u"23");
}

} // namespace

namespace {

// An outline as deep as the file is long (each line the first child of the
// one before), as a damaged or hostile folding file can describe it.
TEST(LineStore, OutlineAsDeepAsTheDocumentStaysUsable)
{
    constexpr int kLines = 100000;
    LineOutlineInfo shape;
    shape.Append(1, 0);
    for (int i = 1; i < kLines; ++i) shape.Append(1, 1);
    ASSERT_TRUE(shape.IsValid());
    shape.Rewind();
    CLineDataArray store;
    store.SetSize(0, kLines);
    CLineData* previous = nullptr;
    for (int i = 0; i < kLines; ++i) {
        CLineData* line = AllocLineData(&shape);
        store.AppendLine(line, previous);
        previous = line;
    }
    EXPECT_EQ(store.GetLastRow(), kLines - 1);
    EXPECT_EQ(previous->AncestorCount(), kLines - 1);

    EXPECT_EQ(store.FoldRow(1), kLines);
    EXPECT_EQ(store.GetLastRow(), 1);
    EXPECT_EQ(store.GetLine(kLines - 1), previous);
    EXPECT_EQ(store.FindRowOrPrevious(kLines / 2), 1);
    store.UnfoldRow(1);
    EXPECT_EQ(store.GetLastRow(), kLines - 1);

    std::unique_ptr<CLinesPromotedList> promoted(store.DeleteLines(500, 500, nullptr));
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(store.GetLineCount(), kLines - 1);
    EXPECT_EQ(store.GetAt(500)->m_nLineNumber, 500);

    LineOutlineInfo saved;
    CLineData* last = nullptr;
    for (CLineData* r = store.GetLine(0); r; r = r->NextInDocument()) {
        saved.AppendLine(last, r);
        last = r;
    }
    EXPECT_EQ(saved.m_nCount, 2 * (kLines - 1));
    EXPECT_TRUE(saved.IsValid());
    // A line after the deepest one, back at the top: the change is cut to
    // what 16 bits hold, not wrapped into a deeper one.
    saved.AppendLine(last, store.GetLine(0));
    EXPECT_EQ(saved.m_pData[saved.m_nCount - 1], -32768);

    EXPECT_TRUE(store.PromoteAll());
    EXPECT_EQ(store.GetLine(kLines - 2)->m_pParent, nullptr);
    EXPECT_TRUE(store.CheckConsistency());
    store.ClearLines();
    EXPECT_EQ(store.GetLineCount(), 0);
}

} // namespace
