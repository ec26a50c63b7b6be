/*
 * Colours one sample page with the HTML tag and checks the letter of each character, line by line.
 * The fixture first loads small keyword tables for HTML and the languages embedded in it; the test
 * then opens the text, runs ColorAll and compares Letters with the expected strings.
 */
#include "languages/views/HtmlTags.h"
#include "tag_fixture.h"


namespace {

class HtmlTagsTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        // The tables are global, so they are emptied first to drop words left by other tests.
        g_htmlKeywords.RemoveAll();
        AddKeywords(g_htmlKeywords, {u"<HTML", u"</HTML>", u"<BODY", u"</BODY>", u"<P", u"</P>", u"<SCRIPT", u"</SCRIPT>", u"<STYLE", u"</STYLE>", u"<PRE", u"</PRE>", u"<TABLE", u"</TABLE>", u"<TR", u"</TR>", u"<BR", u"<%", u"%>", u"<?", u"?>", u"CLASS", u"LANGUAGE", u"<#if", u"</#if>", u"<@", u"</@"}, u"html tags");
        g_javaScriptKeywords.RemoveAll();
        AddKeywords(g_javaScriptKeywords, {u"function", u"var", u"if", u"else", u"return"}, u"keywords");
        g_vbScriptKeywords.RemoveAll();
        AddKeywords(g_vbScriptKeywords, {u"dim", u"if", u"then", u"end", u"sub"}, u"keywords");
        g_cssKeywords.RemoveAll();
        AddKeywords(g_cssKeywords, {u"font-family", u"color"}, u"css");
        g_phpKeywords.RemoveAll();
        AddKeywords(g_phpKeywords, {u"echo", u"function"}, u"keywords");
        g_javaKeywords.RemoveAll();
        AddKeywords(g_javaKeywords, {u"int", u"new"}, u"keywords");
    }
};

// Doctype, comments over lines, script blocks in JavaScript and VBScript,
// a style block, CDATA, preformatted text, ASP and PHP blocks, an unknown
// element.
TEST_F(HtmlTagsTest, PageColours)
{
    const std::u16string text =
        u"<!DOCTYPE html>\n"
        u"<HTML>\n"
        u"<!-- a comment\n"
        u"  over lines -->\n"
        u"<SCRIPT language=\"javascript\">\n"
        u"function f(a) { return \"x\"; } // c\n"
        u"</SCRIPT>\n"
        u"<script language=vbscript>\n"
        u"Dim x ' note\n"
        u"</script>\n"
        u"<STYLE>p { font-family: x; }</STYLE>\n"
        u"<![CDATA[ raw <b> ]]>\n"
        u"<PRE class=x>  <b>kept</b>\n"
        u"</PRE>\n"
        u"<% x = 1 %><? echo 'a' ?>\n"
        u"<FOO></FOO>\n"
        u"</HTML>";
    // ColorAll has to run before Letters is read; the tag only defines how the text is coloured.
    auto host = Open(text, MakeHtmlPageTag(false, false, 0, u"", 0));
    host->ColorAll();
    // Each string is as long as its line. Dim x ' note gives three k for the keyword, whatever its
    // case, three p, and six l from the apostrophe to the end of the line.
    const char* expected[] = {
        "ccccccccccccccc",
        "hhhhhh",
        "cccccccccccccc",
        "cccccccccccccccc",
        "hhhhhhhphhhhhhhhpssssssssssssh",
        "kkkkkkkkppppppppkkkkkkpsssppppllll",
        "hhhhhhhhh",
        "hhhhhhhphhhhhhhhppppppppph",
        "kkkpppllllll",
        "hhhhhhhhh",
        "hhhhhhhppppuuuuuuuuuuupppppphhhhhhhh",
        "ccccccccccccccccccccc",
        "hhhhphhhhhpphppppppppppppp",
        "hhhhhh",
        "hhppppppphhhhpkkkkpsssphh",
        "eeeepeeeeee",
        "hhhhhhh",
    };
    // The line number in the message counts from 0, like the index into the expected strings.
    for (int l = 0; l < host->LineCount(); ++l) EXPECT_EQ(Letters(*host, l), expected[l]) << "line " << l;
}

} // namespace
