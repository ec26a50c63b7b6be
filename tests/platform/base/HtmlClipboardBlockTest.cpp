/*
 * Wraps HTML fragments into clipboard text that carries an offset header, then reads back the
 * fragment (true) or the whole document (false). Hand-written blocks, which skip Wrap, show how
 * bad or absent offsets are handled.
 */
#include "platform/base/HtmlClipboardBlock.h"

#include <gtest/gtest.h>

#include <string>

// A wrapped fragment comes back byte for byte, as the fragment and inside
// the whole document, whatever its characters' widths.
TEST(HtmlClipboardBlockTest, AWrappedFragmentIsFoundAgainThroughItsOffsets)
{
    // The last fragment mixes characters of one to four UTF-8 bytes, so offsets counted in
    // characters would cut it short. The empty one makes start and end coincide.
    for (const std::string fragment : {std::string(), std::string("<b>bold</b>"),
                                       std::string("caf\xC3\xA9 \xE2\x82\xAC <i>\xF0\x9F\x98\x80</i>")}) {
        const std::string block = HtmlClipboardBlock::Wrap(fragment);
        EXPECT_EQ(block.rfind("Version:0.9\r\nStartHTML:", 0), 0u);
        EXPECT_EQ(HtmlClipboardBlock::Html(block, true), fragment);
        const std::string_view whole = HtmlClipboardBlock::Html(block, false);
        EXPECT_EQ(whole.rfind("<html><body>", 0), 0u) << whole;
        EXPECT_NE(whole.find("<!--StartFragment-->" + fragment + "<!--EndFragment-->"), std::string_view::npos);
        EXPECT_EQ(whole.substr(whole.size() - 7), "</html>");
    }
}

// Offsets from another program are never trusted past the text.
TEST(HtmlClipboardBlockTest, OffsetsPastTheTextOrReversedGiveNoMoreThanTheText)
{
    // Offset 5 skips "Start", so the text begins at "HTML:5", and the huge end stops at the text's
    // end. A NUL ends the text too.
    const struct {
        std::string block;
        bool fragment;
        std::string html;
    } cases[] = {
        {"StartHTML:5\r\nEndHTML:99999999999999999999\r\n<p>", false, "HTML:5\r\nEndHTML:99999999999999999999\r\n<p>"},
        {"StartFragment:30\r\nEndFragment:10\r\n<p>x</p>", true, ""},
        {"<p>no header</p>", true, "<p>no header</p>"},
        {std::string("StartHTML:0\r\n<p>\0hidden", 23), false, "StartHTML:0\r\n<p>"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlClipboardBlock::Html(c.block, c.fragment), c.html) << c.block;
}
