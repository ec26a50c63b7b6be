// Bookmarks and marked blocks of an open source document, and the text
// services over its lines.
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/LinePools.h"
#include "tests/editor/SourceDocFixture.h"

namespace {

class DocLinesTest : public SourceDocTest {
protected:
    // A document of the given text, read as a file is.
    void Load(const std::string& text)
    {
        WriteBytes(Path("doc.txt"), text);
        ASSERT_TRUE(doc.OpenFile(WidePath("doc.txt"), true));
    }
    static std::string Numbered(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) text += "line" + std::to_string(i) + "\n";
        return text;
    }
    // Adds a block as a script does: checked, then its two ends placed.
    int AddBlock(const char16_t* name, int startLine, int startColumn, int endLine, int endColumn)
    {
        if (!doc.CheckNewBlock(startLine, startColumn, endLine, endColumn)) return 0;
        const CString end = CString(name) + u"_end";
        doc.PlaceBookmark(new CBookmark(name, end, startLine, startColumn, CBookmark::kBlockStart));
        doc.PlaceBookmark(new CBookmark(end, name, endLine, endColumn, CBookmark::kBlockEnd));
        return 1;
    }
    std::u16string Copy(TextPosition from, TextPosition to, bool masked = false)
    {
        const int count = masked ? doc.CopyTextRangeMasked(nullptr, 0, from, to)
                                 : doc.CopyTextRange(nullptr, 0, from, to, nullptr);
        std::u16string text(size_t(count) + 1, u'#');
        const int again = masked ? doc.CopyTextRangeMasked(text.data(), count, from, to)
                                 : doc.CopyTextRange(text.data(), count, from, to, nullptr);
        EXPECT_EQ(again, count);
        EXPECT_EQ(text[size_t(count)], u'\0');
        text.resize(size_t(count));
        return text;
    }

    CSourceDoc doc;
};

} // namespace

TEST_F(DocLinesTest, PlacingAndRemovingBookmarks)
{
    Load(Numbered(5));
    auto* outside = new CBookmark(u"a", -1, CBookmark::kOrdinary);
    EXPECT_EQ(doc.PlaceBookmark(outside), 0);
    outside->m_nLine = 5;
    EXPECT_EQ(doc.PlaceBookmark(outside), 0);
    delete outside; // still the caller's after a refusal
    EXPECT_FALSE(doc.m_bBookmarksChanged);

    EXPECT_EQ(doc.PlaceBookmark(new CBookmark(u"a", 1, CBookmark::kOrdinary)), 1);
    auto* twin = new CBookmark(u"a", 1, CBookmark::kOrdinary);
    EXPECT_EQ(doc.PlaceBookmark(twin), 0);
    delete twin;
    // The same name on a later line: both attached, the name points there.
    EXPECT_EQ(doc.PlaceBookmark(new CBookmark(u"a", 3, CBookmark::kOrdinary)), 1);
    EXPECT_EQ(doc.GetBookmarkLine(u"a"), 3);
    EXPECT_TRUE(doc.m_bBookmarksChanged);

    // A transient bookmark of the same name wins a lookup.
    EXPECT_EQ(doc.PlaceBookmark(new CBookmark(u"b", 4, CBookmark::kBreakpoint)), 1);
    EXPECT_EQ(doc.GetBookmarkCount(), 1);
    CBookmark copy;
    ASSERT_TRUE(doc.GetBookmarkFromMaps(copy, u"b"));
    EXPECT_EQ(copy.m_nKind, CBookmark::kBreakpoint);
    EXPECT_EQ(copy.m_nLine, 4);

    // Lines inserted above move the bookmark; its line record is the truth.
    CLineData* fresh = AllocLineData(nullptr);
    doc.InsertLineAtNumber(0, fresh);
    EXPECT_EQ(doc.GetBookmarkLine(u"b"), 5);

    doc.RemoveBookmark(u"b");
    EXPECT_EQ(doc.GetBookmarkLine(u"b"), -1);
    doc.RemoveBookmark(u"never"); // nothing happens

    // Anchors count up on a line that has one.
    doc.AddLineMarker(u"splitview1", 2);
    doc.AddLineMarker(u"splitview1", 2);
    CBookmark* anchor = doc.FindBookmarkByName(u"splitview1");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->m_nUseCount, 2);
    EXPECT_EQ(anchor->m_nKind, CBookmark::kHiddenAnchor);
    doc.AddLineMarker(u"x", 99); // ignored

    CBookmark* detached = doc.DetachBookmarkByName(u"splitview1");
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(doc.FindBookmarkByName(u"splitview1"), nullptr);
    EXPECT_EQ(doc.GetLine(2)->FindBookmark(u"splitview1"), nullptr);
    delete detached;
}

TEST_F(DocLinesTest, MarkedBlocksNeverOverlap)
{
    Load(Numbered(30));
    EXPECT_EQ(doc.CheckNewBlock(2, 3, 2, 3), 0) << "empty block";
    EXPECT_EQ(doc.CheckNewBlock(5, 0, 2, 0), 0) << "end before start";
    ASSERT_EQ(AddBlock(u"b1", 2, 0, 4, 0), 1);
    ASSERT_EQ(AddBlock(u"b2", 6, 0, 8, 0), 1);
    ASSERT_EQ(AddBlock(u"b3", 20, 0, 22, 0), 1);
    EXPECT_EQ(doc.GetBlockCount(), 3);
    EXPECT_EQ(doc.PlaceBookmark(new CBookmark(u"m1", 10, CBookmark::kOrdinary)), 1);
    EXPECT_EQ(doc.GetBookmarkCount(), 1);

    EXPECT_EQ(doc.CheckNewBlock(3, 0, 5, 0), 0) << "starts inside b1";
    EXPECT_EQ(doc.CheckNewBlock(1, 0, 7, 0), 0) << "ends inside b2";
    EXPECT_EQ(doc.GetBlockCount(), 3);

    ASSERT_NE(doc.FindBlockAt(3, 0), nullptr);
    EXPECT_EQ(doc.FindBlockAt(2, 0), nullptr) << "a block starts after its start position";
    EXPECT_NE(doc.FindBlockAt(4, 0), nullptr) << "and ends at its end";

    // A block around b1 and b2 takes their place.
    ASSERT_EQ(AddBlock(u"big", 1, 0, 9, 0), 1);
    EXPECT_EQ(doc.GetBlockCount(), 2);
    EXPECT_EQ(doc.FindBookmarkByName(u"b1"), nullptr);
    EXPECT_EQ(doc.FindBookmarkByName(u"b2_end"), nullptr);
    EXPECT_EQ(doc.FindBlockAt(5, 0)->m_strName, CString(u"big"));
    EXPECT_EQ(doc.GetBookmarkCount(), 1);

    // Deleting the line of a block's start forgets the whole block.
    doc.DeleteLines(19, 20);
    EXPECT_EQ(doc.GetBlockCount(), 1);
    EXPECT_EQ(doc.FindBookmarkByName(u"b3"), nullptr);
    EXPECT_EQ(doc.FindBookmarkByName(u"b3_end"), nullptr);
    EXPECT_EQ(doc.GetBookmarkCount(), 1);
    // And of its end too.
    ASSERT_EQ(AddBlock(u"b4", 12, 0, 14, 0), 1);
    doc.DeleteLines(14, 14);
    EXPECT_EQ(doc.GetBlockCount(), 1);
    EXPECT_EQ(doc.FindBookmarkByName(u"b4"), nullptr);

    doc.RemoveAllBlocks();
    EXPECT_EQ(doc.GetBlockCount(), 0);
    EXPECT_EQ(doc.GetBookmarkCount(), 1);
    EXPECT_EQ(doc.GetLine(1)->Bookmarks(), nullptr);
}

TEST_F(DocLinesTest, CopiesBetweenPositions)
{
    Load("zero\r\na\tb c\r\ntwo\r\nthree\r\nfour\r\n");
    struct Case {
        TextPosition from, to;
        std::u16string text, masked;
    } cases[] = {
        {{2, 3}, {2, 3}, u"", u""},
        {{0, 0}, {1, 0}, u"zero\r\n", u"    \r\n"},
        {{1, 1}, {1, 4}, u"\tb ", u"\t  "},
        {{1, 2}, {3, 2}, u"b c\r\ntwo\r\nth", u"   \r\n   \r\n  "},
        {{3, 0}, {9, 9}, u"three\r\nfour\r\n", u"     \r\n    \r\n"},
        {{9, 0}, {9, 1}, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.line << "," << c.from.character);
        EXPECT_EQ(Copy(c.from, c.to), c.text);
        EXPECT_EQ(Copy(c.from, c.to, true), c.masked);
    }
    // A short buffer is written only as far as it goes; the count is whole.
    TCHAR small[5];
    EXPECT_EQ(doc.CopyTextRange(small, 4, {0, 0}, {1, 0}, nullptr), 6);
    EXPECT_EQ(std::u16string(small), u"zero");

    // Folded lines are copied too, with their outline.
    doc.m_lines.DemoteLines(1, 3);
    doc.m_lines.FoldRow(1);
    LineOutlineInfo outline;
    const std::unique_ptr<TCHAR[]> text = doc.GetTextRange({1, 0}, {4, 0}, &outline);
    EXPECT_EQ(std::u16string(text.get()), u"a\tb c\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(outline.m_nCount, 6);
    EXPECT_TRUE(outline.m_bHasOutline);

    // By display rows: row 1 shows line 1 with lines 2 and 3 folded under it.
    EXPECT_EQ(std::u16string(doc.CopyTextBetween({1, 2}, {2, 2}, nullptr).get()), u"b c\r\ntwo\r\nthree\r\nfo");
    EXPECT_EQ(std::u16string(doc.CopyTextBetween({2, 0}, {9, 0}, nullptr).get()), u"four\r\n");
    EXPECT_EQ(doc.CopyRowRange(nullptr, 0, {7, 0}, {8, 0}, nullptr), 0);
}

TEST_F(DocLinesTest, ChecksumFollowsCharactersAndLineBreaks)
{
    Load("ab\ncd\n");
    const DWORD original = doc.ComputeContentCrc();
    CSourceDoc other;
    WriteBytes(Path("other.txt"), "abc\nd\n");
    ASSERT_TRUE(other.OpenFile(WidePath("other.txt"), true));
    EXPECT_NE(other.ComputeContentCrc(), original) << "a line break moved";
    doc.GetLine(1)->m_pText[0] = u'x';
    EXPECT_NE(doc.ComputeContentCrc(), original);
    doc.GetLine(1)->m_pText[0] = u'c';
    EXPECT_EQ(doc.ComputeContentCrc(), original);
    // Standard reflected CRC-32 without the final inversion, over LF and UTF-16LE.
    CSourceDoc single;
    WriteBytes(Path("a.txt"), "a");
    ASSERT_TRUE(single.OpenFile(WidePath("a.txt"), true));
    EXPECT_EQ(single.ComputeContentCrc(), 0x71CFF9DDu);
}

TEST_F(DocLinesTest, DeletedLinesMoveTheColouringBookkeeping)
{
    Load(Numbered(30));
    const struct {
        int highest, expected;
    } cases[] = {{3, 3}, {5, 5}, {7, 5}, {9, 4}, {20, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        CSourceDoc fresh;
        ASSERT_TRUE(fresh.OpenFile(WidePath("doc.txt"), true));
        fresh.MarkLineColored(c.highest);
        fresh.DeleteLines(5, 9);
        EXPECT_EQ(fresh.GetHighestColoredLine(), c.expected);
        EXPECT_EQ(fresh.m_lines.GetLineCount(), 25);
    }
    doc.MarkLineColored(20);
    doc.AddPendingRecolor(10);
    doc.AddPendingRecolor(12);
    EXPECT_TRUE(doc.IsRecolorPending(11));
    EXPECT_FALSE(doc.IsRecolorPending(13));
    EXPECT_TRUE(doc.IsRecolorPending(21)) << "above the highest coloured line";
    doc.MarkLineColored(10);
    doc.MarkLineColored(11);
    EXPECT_EQ(doc.GetPendingFirst(), 12);
    doc.MarkLineColored(12);
    EXPECT_GT(doc.GetPendingFirst(), doc.GetPendingLast()) << "the range is used up";
    // An inserted line not above the highest coloured one needs colouring.
    doc.InsertLineAtNumber(3, AllocLineData(nullptr));
    EXPECT_EQ(doc.GetHighestColoredLine(), 21);
    EXPECT_TRUE(doc.IsRecolorPending(3));
}

TEST_F(DocLinesTest, LineEndCommandConvertsEveryLineOnce)
{
    WriteBytes(Path("mixed.txt"), "a\r\nb\nc\r\n");
    ASSERT_TRUE(doc.OpenFile(WidePath("mixed.txt"), true));
    EXPECT_EQ(doc.GetLineEndType(), LINE_END_CRLF);
    EXPECT_EQ(doc.LineEndStatusText(), CString(u"WIN"));
    // The document's own type still converts the line that differs.
    doc.ChooseLineEndType(LINE_END_CRLF);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("out1.txt")));
    EXPECT_EQ(ReadBytes(Path("out1.txt")), "a\r\nb\r\nc\r\n");
    EXPECT_FALSE(doc.IsModified());
    doc.ChooseLineEndType(LINE_END_CRLF);
    EXPECT_FALSE(doc.IsModified()) << "choosing the current type again does nothing";
    doc.ChooseLineEndType(LINE_END_LF);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.LineEndStatusText(), CString(u"UNIX"));
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("out2.txt")));
    EXPECT_EQ(ReadBytes(Path("out2.txt")), "a\nb\nc\n");
    // Lines typed into a document take its type.
    doc.InsertLineAtNumber(1, AllocLineData(nullptr));
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("out3.txt")));
    EXPECT_EQ(ReadBytes(Path("out3.txt")), "a\n\nb\nc\n");
}
