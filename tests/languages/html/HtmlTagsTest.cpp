/*
 * Colours whole pages with the HTML tag and compares the result line by line. The fixture fills
 * the global keyword tables before a page is opened; a test then opens a text with a tag from
 * MakeHtmlPageTag, runs ColorAll, and only after that reads the colours through Letters, the
 * indentation through SmartIndentLevel or the background ranges through Backgrounds. Settings on
 * the host, such as the server language, have to be made between opening and colouring.
 */
#include "editor/lines/ColorRange.h"
#include "languages/html/HtmlTagFlags.h"
#include "tests/languages/TagFixture.h"

namespace {

// The keyword tables are globals shared by all tests, so each is emptied before it is filled;
// otherwise words added by another test would change the colours expected here.
class HtmlTagsTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        g_htmlKeywords.RemoveAll();
        // An opening tag is listed without its closing bracket, since attributes may follow. The
        // entries are in capitals, yet the page test expects the same colour for a script tag in
        // small letters. FOO is left out on purpose of no keyword match, which gives it the letter
        // e.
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
    auto host = Open(text, MakeHtmlPageTag(false, false, 0, u"", 0));
    host->ColorAll();
    // One letter stands for one character. In the fifth line seven h cover the opening bracket and
    // SCRIPT, p the space, eight h the word language, p the equals sign, twelve s the quoted value
    // and h the closing bracket. The b tags inside the PRE block stay plain, although an unknown
    // element elsewhere gets e.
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
    for (int l = 0; l < host->LineCount(); ++l) EXPECT_EQ(Letters(*host, l), expected[l]) << "line " << l;
}

} // namespace

namespace {

class HtmlTemplatesTest : public HtmlTagsTest {
public:
    // Opens and colours a page in one step. The server language is set before ColorAll because it
    // decides how the code blocks are coloured, so a test that needs further settings on the host
    // must call Open itself.
    std::unique_ptr<CTagHost> Page(const std::u16string& text, DWORD flags = 0, LPCTSTR special = u"", int serverLanguage = 1)
    {
        auto host = Open(text, MakeHtmlPageTag(false, false, flags, special, 0));
        host->m_nServerLanguage = serverLanguage;
        host->ColorAll();
        return host;
    }
};

// A Java page: a JSP comment (its opener coloured as comment when "<%--" is
// no keyword), an expression block and a code block coloured as Java.
TEST_F(HtmlTemplatesTest, JspBlocks)
{
    auto host = Page(u"<%-- note --%><%= new X() %>\n<% int i; %>", 0, u"", 3);
    // The comment takes 14 letters, then three h cover the opener with its equals sign, and new is
    // a keyword from the Java table.
    EXPECT_EQ(Letters(*host, 0), "cccccccccccccchhhpkkkppppphh");
    EXPECT_EQ(Letters(*host, 1), "hhpkkkpppphh");
}

TEST_F(HtmlTemplatesTest, ServerLanguageFromDirectiveAndComment)
{
    auto host = Page(u"<%@ language=javascript %>\n<% var x %>\n<!-- language=vbscript -->\n<% dim x %>\n<!-- tabwidth=3 -->");
    // The word var is only in the JavaScript table and dim only in the VBScript one, so each kkk
    // proves that the directive, and later the comment, has switched the language for the lines
    // below it.
    EXPECT_EQ(Letters(*host, 1), "hhpkkkppphh");
    EXPECT_EQ(Letters(*host, 3), "hhpkkkppphh");
    EXPECT_EQ(host->m_nPostedTabWidth, 3);
}

TEST_F(HtmlTemplatesTest, VelocityDirectivesAndReferences)
{
    const std::u16string text =
        u"#if ($a)\n"
        u"  $user.name ${x}\n"
        u"#else\n"
        u"  ## a line comment\n"
        u"#end\n"
        u"#* block\n"
        u"   comment *#\n"
        u"\\#if not $";
    auto host = Page(text, 0, u"#$");
    EXPECT_EQ(Letters(*host, 0).substr(0, 3), "vvv");
    EXPECT_EQ(Letters(*host, 2), "vvvvv");
    EXPECT_EQ(Letters(*host, 3), "pplllllllllllllllll");
    EXPECT_EQ(Letters(*host, 4), "vvvv");
    EXPECT_EQ(Letters(*host, 5), "cccccccc");
    EXPECT_EQ(Letters(*host, 6), "ccccccccccccc");
    // A backslash keeps the directive from being recognised, and a dollar sign without a name is
    // no reference, so all ten characters stay plain.
    EXPECT_EQ(Letters(*host, 7), "pppppppppp");
    // "#end" lines align with their "#if"; the body is one level in.
    EXPECT_EQ(host->SmartIndentLevel(4), 0);
}

TEST_F(HtmlTemplatesTest, FreemarkerAndPrefixedTags)
{
    auto host = Page(u"<#if x><@macro a=1/></@macro></#if>\n<#-- note -->\n<#-- note --]");
    // The table holds only the two characters that open a prefixed tag, yet the whole name macro
    // is coloured with them.
    EXPECT_EQ(Letters(*host, 0), "hhhhpphhhhhhhhpppphhhhhhhhhhhhhhhhh");
    EXPECT_EQ(Letters(*host, 1), "ccccccccccccc");
    EXPECT_EQ(Letters(*host, 2), "ccccccccccccc");
}

TEST_F(HtmlTemplatesTest, XmlRules)
{
    auto host = Page(u"<?xml version=\"1.0\"?>\n<root><child a='1'/></root>\n<![CDATA[ x\n y ]]>", HTML_XML_RULES);
    // Neither root nor child is in the keyword table; under the XML rules they get x instead of
    // the e of an unknown element.
    EXPECT_EQ(Letters(*host, 1), "xxxxxxxxxxxxpppsssxxxxxxxxx");
    EXPECT_EQ(Letters(*host, 2), "ccccccccccc");
    EXPECT_EQ(Letters(*host, 3), "cccccc");
    // A line inside CDATA keeps its indentation.
    EXPECT_EQ(host->SmartIndentLevel(3), -1);
}

TEST_F(HtmlTemplatesTest, NestingIndentation)
{
    const std::u16string text =
        u"<HTML>\n"
        u"<TABLE>\n"
        u"<TR><BR>\n"
        u"text\n"
        u"</TR>\n"
        u"</TABLE>\n"
        u"</HTML>";
    auto host = Open(text, MakeHtmlPageTag(false, false, 0, u"", 0));
    // BR has no closing tag, so it must be known as unpaired before the page is coloured. The text
    // line is then at level 3, for HTML, TABLE and TR; a counted BR would add one more.
    host->m_unpairedOpen.push_back(u"<BR");
    host->ColorAll();
    const int expected[] = {0, 1, 2, 3, 2, 1, 0};
    for (int l = 0; l < 7; ++l) EXPECT_EQ(host->SmartIndentLevel(l), expected[l]) << "line " << l;
}

} // namespace

namespace {

// Prints the background ranges of a line in order, B for the script block colour and w for another
// colour or none, each with its stored length.
std::string Backgrounds(const CTagHost& host, int line)
{
    std::string out;
    for (ColorRange* r = host.m_lines.GetLine(line)->Backgrounds(); r; r = r->pNext) {
        if (!out.empty()) out += ',';
        out += (r->pColor && r->pColor->m_strName == CString(u"background script block")) ? 'B' : 'w';
        out += std::to_string(r->nLength);
    }
    return out;
}

// A script block paints its background from its start to its end text; a
// line wholly inside it is one range that starts at the block's indentation.
TEST_F(HtmlTagsTest, ScriptBlockBackground)
{
    auto host = Open(u"  <SCRIPT>var a;\n    var b;\n  </SCRIPT> after", MakeHtmlPageTag(false, false, 0, u"", 1));
    host->ColorAll();
    // The first range is the two spaces plus the eight characters of the opening tag, 10 in all;
    // the script background starts right behind it.
    EXPECT_EQ(Backgrounds(*host, 0), "w10,B0");
    EXPECT_EQ(Backgrounds(*host, 1), "B-1");
    EXPECT_EQ(host->m_lines.GetLine(1)->Backgrounds()->nIndent, 1);
    EXPECT_EQ(Backgrounds(*host, 2), "w2,B0,w0");
}

} // namespace
