// The small engine behind the common search interface: row by row from a
// start, '^' only from column 0, letters folded on a copy, replacements and
// sub-matches taken from the document.
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/search/CSpencerRegexInfo.h"
#include "editor/search/SpencerRegexEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class SpencerRegexInfoTest : public SourceEditFixture {
protected:
    void Show(const std::string& text) { ASSERT_NE(ShowFile("s.txt", text, RUNTIME_CLASS(CSourceEdit)), nullptr); }
    static std::unique_ptr<CSpencerRegexInfo> Make(const char16_t* pattern, bool matchCase = true)
    {
        RegProgram* program = RegComp(pattern, matchCase);
        if (!program) return nullptr;
        return std::unique_ptr<CSpencerRegexInfo>(CreateSpencerRegex(CString(pattern), program, matchCase));
    }
};

TEST_F(SpencerRegexInfoTest, FindNextByRowSearchesOneRowAtATime)
{
    struct Case {
        const char* text;
        const char16_t* pattern;
        bool matchCase;
        TextPosition from;
        bool found;
        TextPosition start, end;
    } const cases[] = {
        {"xx ab\nab", u"ab", true, {0, 0}, true, {0, 3}, {0, 5}},
        {"xx ab\nab", u"ab", true, {0, 4}, true, {1, 0}, {1, 2}},
        // '^' is tried in the start row only from column 0.
        {"ab ab\nab", u"^ab", true, {0, 0}, true, {0, 0}, {0, 2}},
        {"ab ab\nab", u"^ab", true, {0, 3}, true, {1, 0}, {1, 2}},
        // Letters fold when case is ignored; positions are the document's.
        {"one\nTWO Three", u"three", false, {0, 0}, true, {1, 4}, {1, 9}},
        {"one\nTWO Three", u"three", true, {0, 0}, false, {}, {}},
        // An empty match does not count, in a row or after it.
        {"abc\nxyz", u"q*", true, {0, 0}, false, {}, {}},
        // A start row that does not exist finds nothing.
        {"abc", u"a", true, {7, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        Show(c.text);
        auto re = Make(c.pattern, c.matchCase);
        ASSERT_NE(re, nullptr);
        TextPosition s{-1, -1}, e{-1, -1};
        ASSERT_EQ(re->FindNextByRow(view_, c.from, &s, &e), c.found);
        if (c.found) {
            EXPECT_EQ(s.line, c.start.line);
            EXPECT_EQ(s.character, c.start.character);
            EXPECT_EQ(e.line, c.end.line);
            EXPECT_EQ(e.character, c.end.character);
        }
        // It matches one line at a time and offers nothing else.
        EXPECT_FALSE(re->CanMatchAcrossLines());
        EXPECT_FALSE(re->FindNext(view_, c.from, &s, &e));
        EXPECT_FALSE(re->FindPrevious(view_, c.from, &s, &e));
        CloseFrame();
    }
}

TEST_F(SpencerRegexInfoTest, ReplacementsAndSubMatchesComeFromTheDocument)
{
    Show("zz\nxx AB yy");
    auto re = Make(u"(a)(b)", false);
    TextPosition s, e;
    ASSERT_TRUE(re->FindNextByRow(view_, {0, 0}, &s, &e));
    ASSERT_EQ(s.line, 1);
    ASSERT_EQ(s.character, 3);

    struct Format {
        const char16_t* format;
        bool inserted;
        const char16_t* text;
    } const formats[] = {
        // The document's letters survive a search without case.
        {u"\\1-\\2", true, u">A-B"},
        {u"\\2\\0", true, u">BAB"},
        // An absent group inserts nothing; other escapes stay.
        {u"\\5", false, u">"},
        {u"\\n\\", false, u">\\n\\"},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(std::string(f.text, f.text + std::char_traits<char16_t>::length(f.text)));
        CString out(u">");
        EXPECT_EQ(re->FormatReplacement(view_, s, CString(f.format), &out), f.inserted);
        EXPECT_EQ(out, CString(f.text));
        out = CString(u">");
        EXPECT_EQ(re->FormatReplacementByRow(view_, s, CString(f.format), &out), f.inserted);
        EXPECT_EQ(out, CString(f.text));
    }

    struct Sub {
        int index;
        bool ok;
        int from, to;
    } const subs[] = {{0, true, 3, 5}, {1, true, 3, 4}, {2, true, 4, 5}, {3, false, 0, 0}, {10, false, 0, 0},
                      {-1, false, 0, 0}};
    for (const Sub& sub : subs) {
        SCOPED_TRACE(sub.index);
        TextPosition a = s, b{9, 9};
        ASSERT_EQ(re->GetSubMatch(sub.index, &a, &b), sub.ok);
        if (!sub.ok) continue;
        EXPECT_EQ(a.character, sub.from);
        EXPECT_EQ(b.character, sub.to);
        EXPECT_EQ(a.line, 1);
    }
}

} // namespace
