/*
 * Colours Java text and compares the result as one letter per character, so an expected string
 * lines up with its source line. The fixture refills the shared keyword map, then a document is
 * opened, coloured whole and read back by line. The second test sends the same text through a wide
 * and a narrow host and compares their colour ranges before and after an equal edit.
 */
#include "tests/languages/TagFixture.h"

namespace {

class JavaTagsTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        // The map is global, so words left in it by another test would change which text counts as
        // plain.
        g_javaKeywords.RemoveAll();
        AddKeywords(g_javaKeywords, {u"class", u"public", u"private", u"static", u"void", u"new", u"return", u"if", u"else", u"for", u"int", u"extends", u"final", u"switch", u"case", u"default", u"break", u"try", u"catch", u"interface"}, u"keywords");
        AddKeywords(g_javaKeywords, {u"String", u"List", u"Map", u"Integer"}, u"types");
    }
    std::unique_ptr<CTagHost> OpenJava(const std::u16string& text)
    {
        auto host = Open(text, MakeJavaHeadTag());
        host->ColorAll();
        return host;
    }
};

TEST_F(JavaTagsTest, ColoursKeywordsStringsAndComments)
{
    const std::u16string text =
        u"@Override\n"
        u"public class A<T extends List<String>> { // top\n"
        u"    private Map<String, Integer> m = new java.util.HashMap<>();\n"
        u"    String s = \"a\\\"b\\\\\"; char c = '\\'';\n"
        u"    /* block\n"
        u"       still */ int x;\n"
        u"    static class Inner { }\n"
        u"}";
    auto host = OpenJava(text);
    EXPECT_EQ(Letters(*host, 0), "ppppppppp"); // annotation: plain
    EXPECT_EQ(Letters(*host, 1), "kkkkkkpkkkkkpppppkkkkkkkpttttpttttttpppppllllll");
    EXPECT_EQ(Letters(*host, 2), "ppppkkkkkkkptttpttttttpptttttttppppppkkkppppppppppppppppppppppp");
    // The escaped quote does not end the string, and the escaped backslash does not escape the
    // closing quote, which gives eight s. char stays plain because the fixture's map lacks it.
    EXPECT_EQ(Letters(*host, 3), "ppppttttttpppppsssssssspppppppppppssssp");
    EXPECT_EQ(Letters(*host, 4), "ppppcccccccc");
    EXPECT_EQ(Letters(*host, 5), "cccccccccccccccpkkkppp");
    EXPECT_EQ(Letters(*host, 6), "ppppkkkkkkpkkkkkpppppppppp");
}

// A document opened from a file of narrow text is coloured as the same text
// held wide, and its lines stay narrow: only an edited line is made wide.
TEST_F(JavaTagsTest, NarrowLinesAreColouredAsWideOnesAndStayNarrow)
{
    const std::u16string text =
        u"public class Caf\u00e9 { // \u00ff\n"
        u"    /* a comment\n"
        u"       over lines */ String s = \"a\\\"b\";\n"
        u"    static int f(int x) { return x; }\n"
        u"}";
    auto wide = Open(text, MakeJavaHeadTag());
    auto narrow = Open(text, MakeJavaHeadTag());
    std::vector<std::string> buffers;
    // Reserved up front so that adding a buffer does not move earlier strings, whose bytes the
    // lines were given by pointer.
    buffers.reserve(size_t(narrow->LineCount()));
    for (int i = 0; i < narrow->LineCount(); ++i) {
        CLineData* line = narrow->GetLineData(i);
        const std::u16string held(line->m_pText.Wide(), size_t(line->m_nLength));
        // Each character here is below 0x100 (the largest is 0xFF), so one byte holds it without
        // loss.
        std::string& bytes = buffers.emplace_back(held.begin(), held.end());
        line->SetNarrowText(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()));
    }
    wide->ColorAll();
    narrow->ColorAll();
    auto expectSame = [&](int editedLine) {
        for (int i = 0; i < narrow->LineCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(narrow->RangesOf(i), wide->RangesOf(i));
            EXPECT_EQ(narrow->GetLineData(i)->m_pText.IsNarrow(), i != editedLine);
        }
    };
    expectSame(-1);
    EXPECT_EQ(Letters(*narrow, 2), "ccccccccccccccccccccpttttttpppppssssssp");
    // An edit that opens a comment colours the lines after it again.
    wide->InsertText(1, 4, u"// ");
    narrow->InsertText(1, 4, u"// ");
    expectSame(1);
    EXPECT_EQ(narrow->LineText(1), u"    // /* a comment");
}

} // namespace
