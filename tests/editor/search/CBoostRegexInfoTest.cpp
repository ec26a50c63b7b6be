// Regular-expression searches of a document shown in a view: line ends read
// as line feeds, the whole-word retry, the backward search, sub-matches and
// replacements, refused patterns, and the time limit on a clock the test drives.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/OutputLines.h"
#include "editor/search/CBoostRegexInfo.h"
#include "editor/search/RegexSearchClock.h"
#include "platform/mfc/CException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Hit {
    bool found = false;
    int startLine = -1, startChar = -1, endLine = -1, endChar = -1;
    bool operator==(const Hit& o) const
    {
        return found == o.found && (!found || (startLine == o.startLine && startChar == o.startChar &&
                                                endLine == o.endLine && endChar == o.endChar));
    }
};

std::ostream& operator<<(std::ostream& os, const Hit& h)
{
    if (!h.found) return os << "none";
    return os << "(" << h.startLine << "," << h.startChar << ")-(" << h.endLine << "," << h.endChar << ")";
}

constexpr Hit kNone{};
Hit At(int sl, int sc, int el, int ec) { return {true, sl, sc, el, ec}; }

std::string Narrow(const char16_t* s)
{
    return vesk::Utf16ToUtf8(std::u16string_view(s));
}

// A clock that moves on by g_fakeStep ms every time it is read.
DWORD g_fakeNow = 0;
DWORD g_fakeStep = 0;
int g_clockReads = 0;
DWORD FakeClock()
{
    ++g_clockReads;
    return g_fakeNow += g_fakeStep;
}

class BoostRegexTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        SetRegexSearchClock(nullptr);
        SetOutputSink({});
        SourceEditFixture::TearDown();
    }
    void Show(const std::string& text) { ASSERT_NE(ShowFile("r.txt", text, RUNTIME_CLASS(CSourceEdit)), nullptr); }
    static std::unique_ptr<CBoostRegexInfo> Compile(const char16_t* pattern, bool matchCase = true,
                                                    bool wholeWord = false)
    {
        return std::unique_ptr<CBoostRegexInfo>(CreateBoostRegexInfo(CString(pattern), matchCase, wholeWord));
    }
    enum class Op { Next, NextByRow, Previous, PreviousByRow, Once };
    Hit Run(CRegexInfo& re, Op op, TextPosition from)
    {
        TextPosition s{-1, -1}, e{-1, -1};
        bool ok = false;
        switch (op) {
        case Op::Next: ok = re.FindNext(view_, from, &s, &e); break;
        case Op::NextByRow: ok = re.FindNextByRow(view_, from, &s, &e); break;
        case Op::Previous: ok = re.FindPrevious(view_, from, &s, &e); break;
        case Op::PreviousByRow: ok = re.FindPreviousByRow(view_, from, &s, &e); break;
        case Op::Once: ok = re.SearchOnce(view_, from, &s, &e); break;
        }
        if (!ok) return kNone;
        return At(s.line, s.character, e.line, e.character);
    }
};

TEST_F(BoostRegexTest, SearchesFindWhatTheDocumentHoldsWithLineEndsAsLineFeeds)
{
    struct Case {
        const char* text;
        const char16_t* pattern;
        bool matchCase, wholeWord;
        Op op;
        TextPosition from;
        Hit expected;
    } const cases[] = {
        // Every line end reads as a line feed: a$ holds at each line's end.
        {"ba\nab\nxa", u"a$", true, false, Op::Next, {0, 0}, At(0, 1, 0, 2)},
        {"ba\nab\nxa", u"a$", true, false, Op::Next, {0, 2}, At(2, 1, 2, 2)},
        // \n matches across a line end.
        {"foo\nbar", u"o\\nb", true, false, Op::Next, {0, 0}, At(0, 2, 1, 1)},
        {"foo\n\nbar", u"o\\n\\nb", true, false, Op::Next, {0, 0}, At(0, 2, 2, 1)},
        // Whole word: the first cat fails the test, the search goes on after it.
        {"concatenate cat", u"cat", true, true, Op::Next, {0, 0}, At(0, 12, 0, 15)},
        {"concatenate cat", u"cat", true, false, Op::Next, {0, 0}, At(0, 3, 0, 6)},
        {"concatenate", u"cat", true, true, Op::Next, {0, 0}, kNone},
        // Searching once stops at the first refused word.
        {"concatenate cat", u"cat", true, true, Op::Once, {0, 0}, kNone},
        {"cat", u"cat", true, true, Op::Once, {0, 0}, At(0, 0, 0, 3)},
        // Without match case the letters fold.
        {"x FOO", u"foo", false, false, Op::Next, {0, 0}, At(0, 2, 0, 5)},
        {"x FOO", u"foo", true, false, Op::Next, {0, 0}, kNone},
        // Back references.
        {"xab abab", u"(ab)\\1", true, false, Op::Next, {0, 0}, At(0, 4, 0, 8)},
        // From inside a line the characters before the start still count:
        // '^' and '\b' do not hold at an arbitrary start.
        {"ab\nb", u"^b", true, false, Op::Next, {0, 1}, At(1, 0, 1, 1)},
        {"concat cat", u"\\bcat", true, false, Op::Next, {0, 3}, At(0, 7, 0, 10)},
        // A surrogate pair is one character; positions count UTF-16 units.
        {"x\xF0\x9F\x98\x80y", u".y", true, false, Op::Next, {0, 0}, At(0, 1, 0, 4)},
        // Empty matches are never reported.
        {"abc", u"x*", true, false, Op::Next, {0, 0}, kNone},
        // Starts outside the document find nothing and do not run away.
        {"abc", u"c", true, false, Op::Next, {5, 0}, kNone},
        {"abc", u"c", true, false, Op::Next, {0, 99}, kNone},
        {"abc", u"a", true, false, Op::Next, {-3, 0}, At(0, 0, 0, 1)},

        // Backward: the match that ends last before the start, widened left.
        {"foo bar foo", u"foo", true, false, Op::Previous, {0, 11}, At(0, 8, 0, 11)},
        {"foo bar foo", u"foo", true, false, Op::Previous, {0, 10}, At(0, 0, 0, 3)},
        {"foo", u"o+", true, false, Op::Previous, {0, 3}, At(0, 1, 0, 3)},
        {"foo", u"x", true, false, Op::Previous, {0, 3}, kNone},
        // '^' steps by whole lines.
        {"ab\nab\nab", u"^ab", true, false, Op::Previous, {2, 1}, At(1, 0, 1, 2)},
        {"ab\nab\nab", u"^ab", true, false, Op::Previous, {2, 2}, At(2, 0, 2, 2)},
        {"xab\nab", u"^ab", true, false, Op::Previous, {1, 0}, kNone},
        // Across lines backwards.
        {"foo\nbar\nz", u"o\\nb", true, false, Op::Previous, {2, 1}, At(0, 2, 1, 1)},
        // Whole word backwards skips a refused later match and reports the word.
        {"cat concatenate", u"cat", true, true, Op::Previous, {0, 15}, At(0, 0, 0, 3)},
        {"cat cats", u"cat", true, true, Op::Previous, {0, 8}, At(0, 0, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + Narrow(c.pattern));
        Show(c.text);
        auto re = Compile(c.pattern, c.matchCase, c.wholeWord);
        ASSERT_NE(re, nullptr);
        EXPECT_EQ(Run(*re, c.op, c.from), c.expected);
        CloseFrame();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BoostRegexTest, RowSearchesPassFoldedLinesThatLineSearchesRead)
{
    Show("top\nparent\n  hidden cat\nafter cat");
    // Line 2 becomes a folded child of line 1: row 2 is line 3.
    doc_->m_lines.DemoteLines(1, 2);
    ASSERT_LT(view_->FindRow(2), 0);
    auto re = Compile(u"cat");
    EXPECT_EQ(Run(*re, Op::Next, {0, 0}), At(2, 9, 2, 12));
    EXPECT_EQ(Run(*re, Op::NextByRow, {0, 0}), At(2, 6, 2, 9));
    EXPECT_EQ(Run(*re, Op::Previous, {3, 0}), At(2, 9, 2, 12));
    EXPECT_EQ(Run(*re, Op::PreviousByRow, {2, 0}), kNone);
}

TEST_F(BoostRegexTest, ARangeSearchFindsOnlyMatchesInsideTheRange)
{
    Show("xabc abc\nabc");
    auto re = Compile(u"abc");
    struct Case {
        TextPosition from, to;
        Hit expected;
    } const cases[] = {
        {{0, 0}, {0, 4}, At(0, 1, 0, 4)},
        {{0, 0}, {0, 3}, kNone},
        {{0, 2}, {1, 0}, At(0, 5, 0, 8)},
        {{0, 6}, {1, 3}, At(1, 0, 1, 3)},
        {{0, 6}, {9, 9}, At(1, 0, 1, 3)},
        {{1, 0}, {0, 0}, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.line << "," << c.from.character << " to " << c.to.line << ","
                                        << c.to.character);
        for (bool byRow : {false, true}) {
            TextPosition s{-1, -1}, e{-1, -1};
            const bool ok = byRow ? re->FindNextInRangeByRow(view_, c.from, c.to, &s, &e)
                                  : re->FindNextInRange(view_, c.from, c.to, &s, &e);
            EXPECT_EQ(ok ? At(s.line, s.character, e.line, e.character) : kNone, c.expected) << byRow;
        }
    }
}

TEST_F(BoostRegexTest, SubMatchesAndReplacementsDescribeTheLastMatch)
{
    Show("say Hello World\nx");
    auto re = Compile(u"(hello) (w(x)?orld)", false);
    CString out(u"untouched");
    // Before any match there is nothing to format or report.
    EXPECT_FALSE(re->FormatReplacement(view_, {0, 0}, CString(u"$1"), &out));
    EXPECT_EQ(out, CString(u"untouched"));
    TextPosition s, e;
    EXPECT_FALSE(re->GetSubMatch(0, &s, &e));

    ASSERT_EQ(Run(*re, Op::Next, {0, 0}), At(0, 4, 0, 15));
    struct Sub {
        int index;
        bool ok;
        int from, to;
    } const subs[] = {{0, true, 4, 15}, {1, true, 4, 9}, {2, true, 10, 15}, {3, false, 0, 0},
                      {4, false, 0, 0}, {-1, false, 0, 0}, {99, false, 0, 0}};
    for (const Sub& sub : subs) {
        SCOPED_TRACE(sub.index);
        TextPosition a{-1, -1}, b{-1, -1};
        ASSERT_EQ(re->GetSubMatch(sub.index, &a, &b), sub.ok);
        if (!sub.ok) continue;
        EXPECT_EQ(a.character, sub.from);
        EXPECT_EQ(b.character, sub.to);
    }

    // The document's own letters come back through the groups.
    struct Format {
        const char16_t* format;
        bool ok;
        const char16_t* text;
    } const formats[] = {
        {u"$2, $1!", true, u"World, Hello!"},
        {u"[$&]", true, u"[Hello World]"},
        {u"$3", false, u""},
        {u"", false, u"untouched"},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(Narrow(f.format));
        out = CString(u"untouched");
        EXPECT_EQ(re->FormatReplacement(view_, {0, 4}, CString(f.format), &out), f.ok);
        EXPECT_EQ(out, CString(f.text));
    }

    // A failed search leaves nothing to format.
    EXPECT_EQ(Run(*re, Op::Next, {0, 5}), kNone);
    out = CString(u"untouched");
    EXPECT_FALSE(re->FormatReplacement(view_, {0, 4}, CString(u"$1"), &out));
    EXPECT_FALSE(re->GetSubMatch(0, &s, &e));
}

TEST_F(BoostRegexTest, APatternThatDoesNotCompileIsRefusedWithItsReason)
{
    struct Case {
        const char16_t* pattern;
        const char* reason;
    } const cases[] = {
        {u"(ab", "Unmatched ( or \\("},
        {u"[ab", "Unmatched [ or [^"},
        {u"ab\\", "Trailing backslash"},
        {u"*a", "Invalid preceding regular expression"},
        {u"a{3,1}", "Invalid content of \\{\\}"},
        {u"[[:nosuch:]]", "Invalid character class name"},
        {u"(a)\\2", "Invalid back reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        boxes.clear();
        EXPECT_EQ(Compile(c.pattern), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Narrow(boxes[0].GetString()),
                  std::string("Error: ") + c.reason + " in regular expression: '" + Narrow(c.pattern) + "'\r\n");
    }
}

TEST_F(BoostRegexTest, ASearchThatRunsOutOfTimeIsAbandonedWithAStatusLine)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += std::string(49, 'a') + "\n";
    text += std::string(60, 'a');
    Show(text);
    std::u16string output;
    SetOutputSink([&](const OutputRequest& r, WPARAM) { output += std::u16string(r.text.GetString()); });
    SetRegexSearchClock(&FakeClock);
    g_fakeStep = 4000;

    auto plain = Compile(u"a+b");
    // Backtracking goes back to older copies of the iterators: the limit must
    // hold all the same.
    auto runaway = Compile(u"(a|aa)*c");
    struct Attempt {
        CBoostRegexInfo* re;
        Op op;
        TextPosition from;
    } const attempts[] = {
        {plain.get(), Op::Next, {0, 0}},      {plain.get(), Op::Previous, {200, 60}},
        {plain.get(), Op::Once, {0, 0}},      {plain.get(), Op::NextByRow, {0, 0}},
        {runaway.get(), Op::Next, {200, 0}},  {runaway.get(), Op::Previous, {200, 60}},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(int(a.op));
        output.clear();
        g_fakeNow = 0;
        g_fakeStep = 4000;
        bool abandoned = false;
        try {
            Run(*a.re, a.op, a.from);
        } catch (CUserException* e) {
            e->Delete();
            abandoned = true;
        }
        EXPECT_TRUE(abandoned);
        EXPECT_EQ(output, u"Regular expression timeout - expression may be badly formed or too complex.\r\n");
        TextPosition s, e;
        EXPECT_FALSE(a.re->GetSubMatch(0, &s, &e));
    }

    // With time to spare the same object searches to the end, reading the
    // clock now and then: not never, not for every character.
    g_fakeStep = 0;
    g_clockReads = 0;
    output.clear();
    EXPECT_EQ(Run(*plain, Op::Next, {0, 0}), kNone);
    EXPECT_GE(g_clockReads, 10);
    EXPECT_LE(g_clockReads, int(text.size()) / 100);
    auto across = Compile(u"a$\\na");
    EXPECT_EQ(Run(*across, Op::Next, {0, 0}), At(0, 48, 1, 1));
    EXPECT_TRUE(output.empty());
}

TEST_F(BoostRegexTest, ALimitOfTheMatchingLibraryEndsTheSearchLikeTheTimeLimit)
{
    Show(std::string(300000, 'a'));
    std::u16string output;
    SetOutputSink([&](const OutputRequest& r, WPARAM) { output += std::u16string(r.text.GetString()); });
    // Each repetition of the group keeps a state: the library runs out of room.
    auto re = Compile(u"(a)*c");
    bool abandoned = false;
    try {
        Run(*re, Op::Next, {0, 0});
    } catch (CUserException* e) {
        e->Delete();
        abandoned = true;
    }
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(output, u"Regular expression resource limit - expression may be badly formed or too complex.\r\n");
    // Still usable.
    auto small = Compile(u"a{3}$");
    EXPECT_EQ(Run(*small, Op::Next, {0, 0}), At(0, 299997, 0, 300000));
}

} // namespace
