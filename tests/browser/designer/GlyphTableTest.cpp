/*
 * Checks that a glyph's tag, kind and size are read from its image's file name, and that loading a
 * folder applies the same naming to what it holds. The name is read from its end: .gif, two digits
 * of height, two of width, bgn or end, and whatever is left in front is the tag, in its own case.
 */
#include "browser/designer/GlyphTable.h"

#include "platform/base/utf.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>


namespace {

using vesk::html::DesignGlyphs;

TEST(GlyphTableTest, FileNamesGiveTagKindAndSize)
{
    struct Case {
        const char16_t* name;
        bool taken;
        const char16_t* tag;
        int kind, width, height;
    } cases[] = {
        {u"tablebgn2016.gif", true, u"table", DesignGlyphs::Begin, 20, 16},
        {u"PEND0810.GIF", true, u"P", DesignGlyphs::End, 8, 10},   // the kind in any case
        {u"h1BgN9901.gif", true, u"h1", DesignGlyphs::Begin, 99, 1},
        {u"pbgn2016.gif", true, u"p", DesignGlyphs::Begin, 20, 16}, // the shortest name
        {u"bgn2016.gif", false},                                  // no tag
        {u"ab.gif", false},                                       // far too short
        {u"divmid2016.gif", false},                               // another kind
        {u"tablebgn2x16.gif", false},                             // a size that is no number
        {u"tablebgn-116.gif", false},
    };
    for (const auto& c : cases) {
        DesignGlyphs::Glyph glyph;
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.name));
        ASSERT_EQ(GlyphTable::ParseName(c.name, glyph), c.taken);
        // A refused row has a null tag, so the comparisons below must not be reached.
        if (!c.taken) continue;
        EXPECT_EQ(glyph.tag, c.tag);
        EXPECT_EQ(glyph.kind, c.kind);
        EXPECT_EQ(glyph.width, c.width);
        EXPECT_EQ(glyph.height, c.height);
    }
}

class GlyphFolderTest : public TempTree {};

TEST_F(GlyphFolderTest, TheFolderGivesItsGifFilesThatNameGlyphs)
{
    for (const char* name : {"tablebgn2016.gif", "tableend2016.GIF", "ab.gif", "divbgn2016.png", "notes.txt"})
        MakeFile(name, "GIF89a");
    // The name alone would pass, so this entry shows that directories are skipped.
    MakeDir("pbgn2016.gif"); // a folder, not an image
    const auto glyphs = GlyphTable::Load(P(""));
    // A wrong count stops the test before both entries are indexed; the order, bgn before end, is
    // checked too.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].kind, DesignGlyphs::Begin);
    EXPECT_EQ(glyphs[0].image, P("tablebgn2016.gif"));
    EXPECT_EQ(glyphs[1].kind, DesignGlyphs::End);
    EXPECT_TRUE(GlyphTable::Load(P("missing")).empty());
}

} // namespace
