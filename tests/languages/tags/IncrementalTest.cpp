// Re-scans after edits give the colours a scan from scratch gives, over many
// random edits with a fixed seed, in each language whose constructs span lines.
#include "tests/languages/TagFixture.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"

#include <functional>
#include <random>

namespace {

using HeadMaker = std::function<CLangTag*()>;

class IncrementalTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        g_javaKeywords.RemoveAll();
        AddKeywords(g_javaKeywords, {u"class", u"int", u"if", u"else", u"return"}, u"keywords");
    }

    // Applies `edits` random edits; after each, every line's colours must
    // equal those of a fresh document holding the same text.
    void Run(const std::u16string& text, const HeadMaker& head, const std::u16string& alphabet, int edits, unsigned seed)
    {
        std::mt19937 rng(seed);
        auto host = Open(text, head());
        host->ColorAll();
        for (int i = 0; i < edits; ++i) {
            const int line = static_cast<int>(rng() % host->LineCount());
            const int length = static_cast<int>(host->LineText(line).size());
            const int kind = static_cast<int>(rng() % 10);
            if (kind < 6 || length == 0) {
                std::u16string piece;
                const int n = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < n; ++k) piece += alphabet[rng() % alphabet.size()];
                const int at = static_cast<int>(rng() % (length + 1));
                host->InsertText(line, at, piece);
            } else if (kind < 9) {
                const int from = static_cast<int>(rng() % length);
                const int to = std::min(length, from + 1 + static_cast<int>(rng() % 3));
                host->DeleteText(line, from, to);
            } else {
                std::u16string piece;
                for (int k = 0; k < 4; ++k) piece += alphabet[rng() % alphabet.size()];
                host->InsertLine(line, piece);
            }
            host->ColorAll();
            std::u16string all;
            for (int l = 0; l < host->LineCount(); ++l) all += host->LineText(l) + (l + 1 < host->LineCount() ? u"\n" : u"");
            auto fresh = Open(all, head());
            fresh->ColorAll();
            for (int l = 0; l < host->LineCount(); ++l) {
                if (Letters(*host, l) == Letters(*fresh, l)) continue;
                std::string dump;
                for (int k = 0; k < host->LineCount(); ++k) {
                    for (char16_t ch : host->LineText(k)) dump += ch < 128 ? static_cast<char>(ch) : '?';
                    dump += "\n  " + Letters(*host, k) + "\n  " + Letters(*fresh, k) + "\n";
                }
                FAIL() << "edit " << i << " line " << l << "\n" << dump;
            }
        }
    }
};

const std::u16string kJava =
    u"class A {\n"
    u"  /* a comment\n"
    u"     over lines */\n"
    u"  int x = \"str\\\"ing\";\n"
    u"  // line\n"
    u"  if (x) { return 1; } else { return 2; }\n"
    u"  /* open\n"
    u"  still\n"
    u"  */ int y;\n"
    u"}\n";

TEST_F(IncrementalTest, JavaCommentsAndStrings)
{
    Run(kJava, [] { return MakeJavaHeadTag(); }, u"/*\"\\ a{};'", 400, 11);
}

const std::u16string kHtml =
    u"<HTML>\n"
    u"<!-- a comment\n"
    u"   over lines -->\n"
    u"<SCRIPT language=\"javascript\">\n"
    u"var s = \"a string\"; /* block\n"
    u"   comment */ f();\n"
    u"</SCRIPT>\n"
    u"<P class='x'>text</P>\n"
    u"<![CDATA[ raw\n"
    u" ]]>\n"
    u"<% x = \"1\" %>\n"
    u"</HTML>\n";

TEST_F(IncrementalTest, HtmlPage)
{
    g_htmlKeywords.RemoveAll();
    AddKeywords(g_htmlKeywords, {u"<HTML", u"</HTML>", u"<P", u"</P>", u"<SCRIPT", u"</SCRIPT>", u"<%", u"%>"}, u"keywords");
    Run(kHtml, [] { return MakeHtmlPageTag(false, false, 0, u"#$", 0); }, u"<!->/*\"' %#$", 300, 7);
}

TEST_F(IncrementalTest, JavaScriptDocument)
{
    Run(u"/* a\n b */ var x = 'y';\nfunction f() { // c\n  return \"s\\\"t\";\n}\n/* open\n", [] { return MakeJavaScriptHeadTag(); }, u"/*\"'\\ a{}", 300, 5);
}

TEST_F(IncrementalTest, VrmlStrings)
{
    Run(u"Shape { url \"javascript: f();\" }\n# note \"x\n\"open\nstring\"\n", [] { return MakeVrmlHeadTag(); }, u"\"#{ j:", 300, 3);
}

TEST_F(IncrementalTest, VBScriptDocument)
{
    Run(u"Dim x ' note\nIf x Then\n  y = \"s\"\nEnd If\nREM old\n", [] { return MakeVBScriptHeadTag(); }, u"\"' R:", 200, 9);
}

} // namespace

// A line waiting to be coloured again is coloured before a later line, also
// when it is the only line coloured so far (the first line of a page
// coloured once before the first paint): asking for a later line must not
// drop it from the waiting lines with its old colours.
TEST_F(IncrementalTest, AWaitingLineIsColouredBeforeTheLinesAfterIt)
{
    g_htmlKeywords.RemoveAll();
    AddKeywords(g_htmlKeywords, {u"<HTML", u"</HTML>", u"<P", u"</P>"}, u"keywords");
    auto host = Open(u"<html>\n<p>x</p>\n</html>", MakeHtmlPageTag(false, false, 0, u"", 0));
    CLineData* first = host->m_lines.GetLine(0);
    host->ColorLine(first, 0);
    const std::string coloured = host->RangesOf(0);
    ColorRange* range = first->ColorRanges();
    range->pColor = SyntaxPlainText();
    FreeColorRangeList(range->pNext);
    range->pNext = nullptr;
    range->nLength = first->m_nLength;
    ASSERT_NE(host->RangesOf(0), coloured);
    host->MarkLinesForRecolour(0, 0);
    host->ColorLine(host->m_lines.GetLine(2), 0);
    EXPECT_EQ(host->RangesOf(0), coloured);
}
