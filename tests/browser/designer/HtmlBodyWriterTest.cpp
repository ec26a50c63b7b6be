#include "browser/designer/HtmlBodyWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Written(std::u16string_view page, bool upper = false, bool hasBody = true)
{
    std::u16string out;
    EXPECT_TRUE(HtmlBodyWriter::Write(page, upper, hasBody, out));
    return out;
}

TEST(HtmlBodyWriterTest, TextPiecesRejoinTheirLines)
{
    struct Case {
        const char16_t* piece;
        const char16_t* written;
    };
    const Case cases[] = {
        // A line break between two words leaves one space.
        {u"one\r\n   two", u"one two"},
        {u"one\n\ttwo", u"one two"},
        {u"one \n two", u"one two"},
        // At the ends of the piece nothing takes its place.
        {u"\n  one\n", u"one"},
        {u"\r\n", u""},
        {u"a  b", u"a  b"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlBodyWriter::RewritePiece(c.piece, false, false), c.written);
}

TEST(HtmlBodyWriterTest, LongRunsWrapAfterTheFirstSpacePastSixtyCharacters)
{
    const std::u16string sixty(60, u'a');
    // 60 characters do not wrap; the 61st makes the next space end the line.
    EXPECT_EQ(HtmlBodyWriter::RewritePiece(sixty + u" b", false, false), sixty + u" b");
    EXPECT_EQ(HtmlBodyWriter::RewritePiece(sixty + u"a b c", false, false), sixty + u"a \r\nb c");
    // Words split over lines count on: the joining space wraps too.
    EXPECT_EQ(HtmlBodyWriter::RewritePiece(sixty + u"a\n  b", false, false), sixty + u"a \r\nb");
    // Kept blocks never wrap.
    const std::u16string script = u"<script>var s = '" + sixty + sixty + u" x';\n// c\nreturn\n  1;</script>";
    EXPECT_EQ(HtmlBodyWriter::RewritePiece(script, true, false),
              u"<script>var s = '" + sixty + sixty + u" x';\r\n// c\r\nreturn\r\n  1;</script>");
}

TEST(HtmlBodyWriterTest, OnlyTheTagNameChangesCase)
{
    struct Case {
        const char16_t* piece;
        bool upper;
        const char16_t* written;
    };
    const Case cases[] = {
        {u"<DIV CLASS=\"A\">", false, u"<div CLASS=\"A\">"},
        {u"<div class=\"a\">", true, u"<DIV class=\"a\">"},
        {u"</Table>", false, u"</table>"},
        {u"<br/>", true, u"<BR/>"},
        // White space after the punctuation: no tag name to change.
        {u"< DIV>", false, u"< DIV>"},
        {u"</ B>", false, u"</ B>"},
        {u"<!-- X -->", false, u"<!-- X -->"},
        // Text is never touched.
        {u"ABC", false, u"ABC"},
    };
    for (const Case& c : cases) {
        std::u16string piece = c.piece;
        HtmlBodyWriter::SetTagNameCase(piece, c.upper);
        EXPECT_EQ(piece, c.written);
    }
}

TEST(HtmlBodyWriterTest, AKeptBlocksOwnTagsTakeTheCaseAndNothingInsideIt)
{
    struct Case {
        const char16_t* piece;
        bool upper;
        const char16_t* written;
    };
    const Case cases[] = {
        {u"<pre>  A\n</b></pre>", true, u"<PRE>  A\r\n</b></PRE>"},
        {u"<SCRIPT>x = '</B>';</SCRIPT >", false, u"<script>x = '</B>';</script >"},
        // An end tag that does not close the piece is content.
        {u"<!-- </B> -->", false, u"<!-- </B> -->"},
        {u"<% y </B>%>", false, u"<% y </B>%>"},
        {u"<script>a</script", false, u"<script>a</script"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlBodyWriter::RewritePiece(c.piece, true, c.upper), c.written);
}

TEST(HtmlBodyWriterTest, ThePageIsWrittenFromItsBodyOnePieceToALine)
{
    const std::u16string page = u"<html><head><title>T</title><script>x()\n</script></head>"
                                u"<body onclick=\"go()\">\n<h1>Head</h1>\n<p>one\n  two</p>"
                                u"<pre>  a\n    b</pre><textarea>x\n  y</textarea>\n</body></html>";
    EXPECT_EQ(Written(page), u"<body onclick=\"go()\">\r\n<h1>\r\nHead\r\n</h1>\r\n<p>\r\none two\r\n</p>\r\n"
                             u"<pre>  a\r\n    b</pre>\r\n<textarea>x\r\n  y</textarea>\r\n</body>\r\n</html>");
}

TEST(HtmlBodyWriterTest, AFragmentGetsOnlyTheBodysContent)
{
    EXPECT_EQ(Written(u"<html><head></head><body><p>a</p>\n</body></html>", false, false), u"<p>\r\na\r\n</p>");
    EXPECT_EQ(Written(u"<html><head></head><body></body></html>", false, false), u"");
    // What the engine moved into the head (a fragment's leading title and
    // style sheet) and the doctype stay; a "<header>" is no head.
    EXPECT_EQ(Written(u"<!DOCTYPE html>\n<html><head><title>T</title><style>p{}</style></head>"
                      u"<body><header>h</header><p>a</p></body></html>",
                      false, false),
              u"<!DOCTYPE html>\r\n<title>\r\nT\r\n</title>\r\n<style>p{}</style>\r\n<header>\r\nh\r\n</header>\r\n"
              u"<p>\r\na\r\n</p>");
    std::u16string out = u"old";
    EXPECT_FALSE(HtmlBodyWriter::Write(u"<html><frameset></frameset></html>", false, true, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
