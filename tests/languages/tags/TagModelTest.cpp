// The tag chain, nesting, matching, handles and the colouring bridge's reach.
#include "editor/seams/CTagHandle.h"
#include "platform/base/collections.h"
#include "languages/tags/TagHandleList.h"
#include "tests/languages/TagFixture.h"

namespace {

class TagModelTest : public LinkedTagsTest {
protected:
    void SetUp() override
    {
        LinkedTagsTest::SetUp();
        OpenLines(u"line zero\nline one\nline two\nline three");
    }
};

TEST_F(TagModelTest, NamesOfTypeBits)
{
    EXPECT_EQ(CString(TagTypeName(0x900000)), CString(u"CaseGroup"));
    EXPECT_EQ(CString(TagTypeName(8)), CString(u"Unknown"));
    EXPECT_EQ(CString(TagTypeName(0x80000000)), CString(u"CUSTOMSCRIPT"));
}

TEST_F(TagModelTest, LinkingOrdersByPosition)
{
    CLangTag* b = Make(1, 4, TAG_STRING);
    CLangTag* a = Make(0, 2, TAG_STRING);
    CLangTag* c = Make(1, 4, TAG_EOLCOMMENT); // same position: after b
    EXPECT_EQ(head->Next(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(host->m_lines.GetLine(1)->GetFirstTag(), b);
    EXPECT_EQ(head->GetParent(FALSE), nullptr);
    EXPECT_EQ(head->GetParent(TRUE), head);
}

TEST_F(TagModelTest, MatchingCountsOnlyItsOwnType)
{
    CLangTag* outer = Make(0, 0, TAG_HTML);
    CLangTag* inner = Make(0, 3, TAG_HTML);
    Make(1, 0, TAG_STRING, false); // another type's closer does not count
    CLangTag* innerEnd = Make(1, 2, TAG_HTML, false);
    CLangTag* outerEnd = Make(2, 1, TAG_HTML, false);
    EXPECT_EQ(outer->FindMatch(), outerEnd);
    EXPECT_EQ(inner->FindMatch(), innerEnd);
    EXPECT_EQ(outerEnd->FindMatch(), outer);
    // Openers and closers of all kinds nest together: the stray closer of
    // another kind counts when the enclosing construct is sought.
    EXPECT_EQ(inner->GetParent(FALSE), outer);
    EXPECT_EQ(innerEnd->GetParent(FALSE), head);
    CLangTag* open = Make(2, 5, TAG_MULTILINECOMMENT);
    EXPECT_EQ(open->FindMatch(), nullptr);
    CString text;
    EXPECT_FALSE(open->GetText(host.get(), text, TRUE));
    EXPECT_TRUE(open->GetText(host.get(), text, FALSE));
    EXPECT_EQ(text, CString(u"two\r\nline three"));
    EXPECT_TRUE(outer->GetText(host.get(), text, TRUE));
    EXPECT_EQ(text, CString(u"line zero\r\nline one\r\nl"));
}

TEST_F(TagModelTest, HandlesOutliveTheirTags)
{
    CLangTag* tag = Make(3, 1, TAG_STRING);
    CTagHandle* handle = tag->GetHandle();
    EXPECT_EQ(handle->GetTag(), tag);
    CPtrList list;
    InsertTagHandleSorted(&list, tag);
    CLangTag* later = Make(3, 6, TAG_STRING);
    InsertTagHandleSorted(&list, later);
    EXPECT_EQ(FindListedTagBefore(&list, later, TAG_STRING), tag);
    delete tag;
    EXPECT_EQ(handle->GetTag(), nullptr);
    handle->Release();
    // A dead entry goes when the next block is listed.
    InsertTagHandleSorted(&list, Make(3, 8, TAG_STRING));
    EXPECT_EQ(list.GetCount(), 2);
    ReleaseTagHandleList(&list);
}

TEST_F(TagModelTest, ColumnsFollowEdits)
{
    CLangTag* tag = Make(1, 5, TAG_STRING);
    EXPECT_TRUE(tag->ShiftColumn(2, 3));
    EXPECT_EQ(tag->m_nColumn, 8);
    EXPECT_TRUE(tag->ShiftColumn(8, -2)); // deletion starting at the tag keeps it
    EXPECT_EQ(tag->m_nColumn, 8);
    EXPECT_FALSE(tag->ShiftColumn(6, -4)); // deletion covering its column removes it
}

// The colouring bridge re-scans only as far as constructs change.
class ReachTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        g_javaKeywords.RemoveAll();
        std::u16string text;
        for (int i = 0; i < 200; ++i) text += u"int a; // line\n";
        host = Open(text, MakeJavaHeadTag());
        host->ColorAll();
    }
    std::unique_ptr<CTagHost> host;
};

TEST_F(ReachTest, EditsReachOnlyTheLinesTheyChange)
{
    long before = host->m_nScans;
    host->InsertText(50, 0, u"x");
    host->ColorAll();
    EXPECT_LE(host->m_nScans - before, 2) << "an edit that changes no construct rescans its line";
    // An unclosed block comment reaches the end of the document.
    host->InsertText(50, 0, u"/*");
    EXPECT_EQ(host->m_nPendingFirst, 51);
    EXPECT_EQ(host->m_nPendingLast, host->LineCount() - 1);
    host->ColorAll();
    EXPECT_EQ(Letters(*host, 120), std::string(14, 'c'));
    // Closing it again on the next line brings the rest back.
    host->InsertText(51, 0, u"*/");
    host->ColorAll();
    EXPECT_EQ(Letters(*host, 120), "ppppppplllllll");
    EXPECT_EQ(Letters(*host, 51).substr(0, 2), "cc");
}

} // namespace
