/*
 * Runs markup texts through the splitter and compares the pieces, then checks where the body tag
 * is found among them. Most checks go through one helper that keeps the piece texts alone; the
 * flag on a piece and the body's place are asked of the splitter directly. The place is worked out
 * from the pieces and not from the raw text, so the last test depends on the splitting rules that
 * the first two pin down.
 */
#include "browser/designer/HtmlPieceSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each piece's text into a string of its own, so the result can be compared and kept after
// the pieces are gone.
std::vector<std::u16string> Texts(std::u16string_view text)
{
    std::vector<std::u16string> out;
    for (const auto& piece : HtmlPieceSplitter::Split(text)) out.emplace_back(piece.text);
    return out;
}

TEST(HtmlPieceSplitterTest, BlocksEndWhereTheirKindEnds)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {u"a<b>c</b>", {u"a", u"<b>", u"c", u"</b>"}},
        {u"<!-- <p> --><p>", {u"<!-- <p> -->", u"<p>"}},
        {u"<!DOCTYPE html><html>", {u"<!DOCTYPE html>", u"<html>"}},
        {u"<![CDATA[ x>y ]]>z", {u"<![CDATA[ x>y ]]>", u"z"}},
        {u"<% if (a > b) %>x", {u"<% if (a > b) %>", u"x"}},
        {u"<?php echo 1>2 ?>x", {u"<?php echo 1>2 ?>", u"x"}},
        {u"<#list a as b#>x", {u"<#list a as b#>", u"x"}},
        {u"<jsp:x>a<b></jsp:x>c", {u"<jsp:x>a<b></jsp:x>", u"c"}},
        {u"<script>if (a<b) x='</p>';</script >c", {u"<script>if (a<b) x='</p>';</script >", u"c"}},
        {u"<SCRIPT>a</Script>c", {u"<SCRIPT>a</Script>", u"c"}},
        {u"<msxsl:script>a<b</msxsl:script>c", {u"<msxsl:script>a<b</msxsl:script>", u"c"}},
        {u"<lxslt:script>a<b</lxslt:script>c", {u"<lxslt:script>a<b</lxslt:script>", u"c"}},
        {u"<server>a<b></server>c", {u"<server>a<b></server>", u"c"}},
        {u"<webaccess>a<b></webaccess>c", {u"<webaccess>a<b></webaccess>", u"c"}},
        {u"<style>p>a{}</style>c", {u"<style>p>a{}</style>", u"c"}},
        {u"<pre>a<b>b</b></pre>c", {u"<pre>a<b>b</b></pre>", u"c"}},
        {u"<pre class=x>a<i></PRE>c", {u"<pre class=x>a<i></PRE>", u"c"}},
        // Not a preformatted block: a tag of its own.
        {u"<prefix>a", {u"<prefix>", u"a"}},
    };
    // The message tells the rows apart by the length of their input, 9 for the first. A failed row
    // does not stop the rest.
    for (const Case& c : cases) EXPECT_EQ(Texts(c.text), c.pieces) << std::u16string(c.text).size();
}

TEST(HtmlPieceSplitterTest, ExactCaseStartsAndMissingEnds)
{
    // "<!doctype" in lower case is an ordinary tag; "<%"-blocks and comments
    // match only as written.
    EXPECT_EQ(Texts(u"<!doctype html>x"), (std::vector<std::u16string>{u"<!doctype html>", u"x"}));
    // The text comes out the same for a tag and for a block, so only this flag shows which of the
    // two was matched.
    EXPECT_EQ(HtmlPieceSplitter::Split(u"<!doctype html>")[0].whole, false);
    EXPECT_TRUE(HtmlPieceSplitter::Split(u"<!--x-->")[0].whole);
    // A block without its end runs to the end of the text.
    for (const char16_t* text : {u"<!-- open", u"<script>var a = 1;", u"<script>a</script", u"<pre>a", u"<b",
                                 u"<% x", u"<style>p{}"}) {
        const auto pieces = Texts(text);
        // Leaves the test on a wrong count, so the index below is in range.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0], text);
    }
    // The pieces always make up the whole text.
    const std::u16string broken = u"<p>a<b>b</i></p></x>\r\n<!-- <body> -->text<";
    // Joining shows lost or doubled characters without fixing where the cuts fall, even for stray
    // end tags and a lone "<" at the end.
    std::u16string joined;
    for (const auto& piece : Texts(broken)) joined += piece;
    EXPECT_EQ(joined, broken);
}

TEST(HtmlPieceSplitterTest, TheBodysPlaceCountsTheLineBreaksAndTheCharactersBeforeIt)
{
    struct Case {
        const char16_t* html;
        // Counted from 0, with "\r\n" as one break; -1 when there is no body.
        int line;
        // Characters since the last line break: two spaces, "<head></head>" and two more spaces
        // give 2 + 13 + 2 = 17.
        int column;
    };
    const Case cases[] = {
        {u"<html>\r\n<head>\r\n</head>\r\n<BODY>x", 3, 0},
        {u"<body>", 0, 0},
        // A head on the body's own line stays before it.
        {u"<html><head><title>t</title></head><body><p>x</p></body></html>", 0, 35},
        {u"<html>\n  <head></head>  <body>", 1, 17},
        // A body tag inside a comment or a script is no body.
        {u"<!--\r\n<body>\r\n-->\r\n<script>'<body>'</script>\n<body>", 4, 0},
        {u"<p>\r\nno body</p>", -1, 0},
    };
    for (const Case& c : cases) {
        const HtmlPieceSplitter::Place at = HtmlPieceSplitter::BodyPlace(HtmlPieceSplitter::Split(c.html));
        EXPECT_EQ(at.line, c.line) << std::u16string(c.html).size();
        EXPECT_EQ(at.column, c.column) << std::u16string(c.html).size();
    }
}

} // namespace
