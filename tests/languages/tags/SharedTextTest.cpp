// Texts that tags carry: kept once however many tags hold them, read as
// they were given, gone with their last holder.
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/SharedText.h"
#include "platform/base/CString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::u16string Text(const SharedText& text) { return std::u16string(static_cast<LPCTSTR>(text), text.GetLength()); }

TEST(SharedTextTest, ReadsAsGiven)
{
    struct Case {
        SharedText text;
        std::u16string expected;
    };
    const CString fromString(u"</SCRIPT>");
    Case cases[] = {
        {SharedText(), u""},
        {SharedText(static_cast<LPCTSTR>(nullptr)), u""},
        {SharedText(u""), u""},
        {SharedText(u"*/"), u"*/"},
        {SharedText(fromString), u"</SCRIPT>"},
        // A text with a 0 inside keeps its whole length.
        {SharedText(CString(u"a\0b", 3)), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(Text(c.text), c.expected);
        EXPECT_EQ(c.text.IsEmpty(), c.expected.empty());
        EXPECT_EQ(c.text.GetLength(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(c.text[0], c.expected.empty() ? 0 : c.expected[0]);
        EXPECT_EQ(c.text[-1], 0);
        EXPECT_EQ(c.text[c.text.GetLength()], 0);
        EXPECT_EQ(static_cast<LPCTSTR>(c.text)[c.text.GetLength()], 0);
    }
}

TEST(SharedTextTest, OneCopyPerTextWhileHeld)
{
    const long before = SharedText::CountKept();
    {
        SharedText a(u"-->unique text of this test");
        SharedText b(CString(u"-->unique text of this test"));
        SharedText c = a;
        SharedText d(u"<!--another unique text");
        EXPECT_EQ(SharedText::CountKept(), before + 2);
        // Equal texts share their characters.
        EXPECT_EQ(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b));
        EXPECT_EQ(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(c));
        // Re-pointing holders: the first text stays while one holds it.
        a = d;
        b = u"";
        EXPECT_EQ(Text(a), u"<!--another unique text");
        EXPECT_TRUE(b.IsEmpty());
        EXPECT_EQ(SharedText::CountKept(), before + 2);
        c = CString();
        EXPECT_EQ(SharedText::CountKept(), before + 1);
        // Assigning a text to itself keeps it.
        d = d;
        EXPECT_EQ(Text(d), u"<!--another unique text");
        EXPECT_EQ(SharedText::CountKept(), before + 1);
    }
    EXPECT_EQ(SharedText::CountKept(), before);
}

// Comment tags made by the thousand share their opener, closer and stop text,
// and let go of them when they go.
TEST(SharedTextTest, CommentTagsShareTheirTexts)
{
    const long before = SharedText::CountKept();
    std::vector<std::unique_ptr<CMultilineCommentTag>> tags;
    for (int i = 0; i < 1000; ++i)
        tags.push_back(std::make_unique<CMultilineCommentTag>(0, nullptr, 2, u"/*~", u"~*/", u"</stop~", FALSE));
    EXPECT_EQ(SharedText::CountKept(), before + 3);
    EXPECT_EQ(CString(tags[999]->m_strCloser), CString(u"~*/"));
    EXPECT_EQ(tags[999]->ScanState(), DWORD(u'~'));
    EXPECT_TRUE(tags[0]->RescansWholeLine());
    tags.clear();
    EXPECT_EQ(SharedText::CountKept(), before);
}

} // namespace
