// Text read out of clipboard and drag blocks: HTML offsets, missing zeros
// and sizes that do not match, none of which may read past a block.
#include "editor/commands/ClipboardBlocks.h"
#include "tests/editor/commands/HtmlClip.h"

#include "platform/base/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A block holding exactly these bytes (no zero added).
HGLOBAL Block(const void* bytes, size_t size)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (size) std::memcpy(::GlobalLock(block), bytes, size);
    ::GlobalUnlock(block);
    return block;
}

TEST(HtmlClipboardTextTest, OffsetsChooseTheBytesAndNoBreakSpacesBecomeEntities)
{
    const std::string clip = HtmlClip("<html><body>", "<b>a\xC2\xA0" "b</b>", "</body></html>");
    EXPECT_EQ(HtmlTextFromBlock(clip.c_str(), clip.size() + 1, true), u"<b>a&nbsp;b</b>");
    EXPECT_EQ(HtmlTextFromBlock(clip.c_str(), clip.size() + 1, false),
              u"<html><body><b>a&nbsp;b</b></body></html>");
    // Through a global block, as the clipboard hands it over.
    HGLOBAL block = Block(clip.c_str(), clip.size() + 1);
    EXPECT_EQ(HtmlTextFromBlock(block, true), u"<b>a&nbsp;b</b>");
    ::GlobalFree(block);
}

TEST(HtmlClipboardTextTest, BadOffsetsAreClampedOrGiveNothing)
{
    struct Case {
        const char* name;
        std::string clip;
        bool fragment;
        std::u16string expected;
    };
    const Case cases[] = {
        {"no offsets: the whole block", "<p>x</p>", false, u"<p>x</p>"},
        {"no offsets, fragment asked", "<p>x</p>", true, u"<p>x</p>"},
        {"end past the block", "StartHTML:0000000040\nEndHTML:0000009999\n<p>", false, u"<p>"},
        {"start past the block", "StartHTML:0000009999\nEndHTML:0000000010\n<p>", false, u""},
        {"start and end reversed", "StartHTML:0000000030\nEndHTML:0000000020\n<p>abc</p>", false, u""},
        {"fragment reversed", "StartFragment:40\nEndFragment:35\nStartHTML:0\n<b>fragment</b>", true, u""},
        {"fragment without its start takes StartHTML", "StartHTML:0000000036\nEndFragment:39\n<i>x</i>", true,
         u"<i>"},
        {"number beyond any size", "StartHTML:99999999999999999999999\n<p>", false, u""},
        {"key without a number", "StartHTML:\nEndHTML:5\nab", false, u"Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlTextFromBlock(c.clip.c_str(), c.clip.size(), c.fragment), c.expected);
    }
}

// A block the program writes reads back as the fragment it was given, its
// offsets counting bytes of UTF-8 (characters of two and three bytes before
// and inside the fragment) and its document wrapping the fragment.
TEST(HtmlClipboardTextTest, AWrittenBlocksOffsetsFindItsFragmentAndDocument)
{
    const std::u16string fragments[] = {u"", u"<td>a</td>", u"<td>caf\u00E9 \u20AC</td><td>\u65E5</td>"};
    for (const std::u16string& fragment : fragments) {
        const std::string block = HtmlBlockOf(fragment);
        EXPECT_EQ(HtmlTextFromBlock(block.c_str(), block.size(), true), fragment);
        const std::u16string document = HtmlTextFromBlock(block.c_str(), block.size(), false);
        EXPECT_EQ(document.rfind(u"<html>", 0), 0u) << block;
        EXPECT_NE(document.find(u"<!--StartFragment-->" + fragment + u"<!--EndFragment-->"), std::u16string::npos);
        EXPECT_EQ(document.substr(document.size() - 7), u"</html>");
        EXPECT_EQ(block.rfind("Version:0.9\r\nStartHTML:", 0), 0u);
    }
}

TEST(HtmlClipboardTextTest, TheTextEndsAtItsZeroOrTheBlock)
{
    // The zero inside the block ends the text; the bytes after it are not
    // read even though EndHTML points beyond it.
    const char clip[] = "StartHTML:0000000032\nEndHTML:60\n<p>\0garbage after the zero";
    EXPECT_EQ(HtmlTextFromBlock(clip, sizeof clip, false), u"<p>");
    // A block without a zero: the text is the block.
    const char noZero[] = {'<', 'p', '>'};
    EXPECT_EQ(HtmlTextFromBlock(noZero, sizeof noZero, false), u"<p>");
    EXPECT_EQ(HtmlTextFromBlock(static_cast<const char*>(nullptr), 10, false), u"");
}

TEST(ClipboardTextBlockTest, UnicodeTextStopsAtItsZeroOrTheBlockEnd)
{
    struct Case {
        const char* name;
        std::u16string units;
        size_t bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"with its zero", std::u16string(u"ab\0", 3), 6, u"ab"},
        {"without its zero", u"abc", 6, u"abc"},
        {"an odd byte at the end", u"abcd", 7, u"abc"},
        {"zero inside", std::u16string(u"a\0bc", 4), 8, u"a"},
        {"one byte", u"a", 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGLOBAL block = Block(c.units.data(), c.bytes);
        EXPECT_EQ(WideTextFromBlock(block), c.expected);
        ::GlobalFree(block);
    }
    EXPECT_EQ(WideTextFromBlock(nullptr), u"");
}

TEST(ClipboardTextBlockTest, AnsiTextStopsAtItsZeroOrTheBlockEnd)
{
    HGLOBAL noZero = Block("abc", 3);
    EXPECT_EQ(AnsiTextFromBlock(noZero), u"abc");
    ::GlobalFree(noZero);
    HGLOBAL withZero = Block("ab\0cd", 5);
    EXPECT_EQ(AnsiTextFromBlock(withZero), u"ab");
    ::GlobalFree(withZero);
}

TEST(ClipboardTextBlockTest, FormatNamesGiveTheIdsRegisteredAtStartUp)
{
    EXPECT_EQ(LineStateClipboardFormat(), ::RegisterClipboardFormat(u"ZV_LineState"));
    EXPECT_EQ(HtmlClipboardFormat(), ::RegisterClipboardFormat(u"HTML Format"));
    EXPECT_NE(LineStateClipboardFormat(), HtmlClipboardFormat());
}

} // namespace
