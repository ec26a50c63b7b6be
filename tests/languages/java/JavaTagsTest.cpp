#include "tests/languages/TagFixture.h"

namespace {

class JavaTagsTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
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
    EXPECT_EQ(Letters(*host, 3), "ppppttttttpppppsssssssspppppppppppssssp");
    EXPECT_EQ(Letters(*host, 4), "ppppcccccccc");
    EXPECT_EQ(Letters(*host, 5), "cccccccccccccccpkkkppp");
    EXPECT_EQ(Letters(*host, 6), "ppppkkkkkkpkkkkkpppppppppp");
}

} // namespace
