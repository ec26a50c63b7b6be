// Re-scans after edits give the colours a scan from scratch gives, over many
// random edits with a fixed seed, in each language whose constructs span lines.
#include "tag_fixture.h"

#include <functional>
#include <random>

namespace {

using HeadMaker = std::function<CLangTag*()>;

// Holds one document that is edited and coloured again and again, and compares it after each edit
// with a new one.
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
        // The maker is called for each document, so the edited one and the fresh one do not get
        // the same tag from a shared pointer.
        auto host = Open(text, head());
        host->ColorAll();
        for (int i = 0; i < edits; ++i) {
            const int line = static_cast<int>(rng() % host->LineCount());
            const int length = static_cast<int>(host->LineText(line).size());
            const int kind = static_cast<int>(rng() % 10);
            // Of ten kinds, 0 to 5 insert text, 6 to 8 delete and 9 adds a line. An empty line
            // always gets an insertion, because the deletion below takes a remainder by its
            // length, which must not be 0.
            if (kind < 6 || length == 0) {
                std::u16string piece;
                const int n = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < n; ++k) piece += alphabet[rng() % alphabet.size()];
                // The remainder by length + 1 also allows the position behind the last character.
                host->InsertText(line, static_cast<int>(rng() % (length + 1)), piece);
            } else if (kind < 9) {
                const int from = static_cast<int>(rng() % length);
                // One to three characters go, cut off at the end of the line, so lines are never
                // joined.
                const int to = std::min(length, from + 1 + static_cast<int>(rng() % 3));
                host->DeleteText(line, from, to);
            } else {
                std::u16string piece;
                for (int k = 0; k < 4; ++k) piece += alphabet[rng() % alphabet.size()];
                host->InsertLine(line, piece);
            }
            // Colouring after each edit makes the next one start from the result of a re-scan.
            host->ColorAll();
            std::u16string all;
            for (int l = 0; l < host->LineCount(); ++l) all += host->LineText(l) + (l + 1 < host->LineCount() ? u"\n" : u"");
            auto fresh = Open(all, head());
            fresh->ColorAll();
            for (int l = 0; l < host->LineCount(); ++l) {
                // The first difference ends Run, since later edits build on the same document.
                ASSERT_EQ(Letters(*host, l), Letters(*fresh, l)) << "edit " << i << " line " << l;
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
    // The alphabet consists of characters that open, close or escape comments and strings, so a
    // single edit can recolour many lines below it.
    Run(kJava, [] { return MakeJavaHeadTag(); }, u"/*\"\\ a{};'", 400, 11);
}

} // namespace
