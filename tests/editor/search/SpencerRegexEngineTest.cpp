// The small 16-bit engine: its error messages, the pattern rewriting, the
// shape of compiled repetitions, groups, matching, and threads that compile
// and match at the same time.
#include "editor/search/SpencerRegexEngine.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ProgramFree {
    void operator()(RegProgram* p) const { std::free(p); }
};
using Program = std::unique_ptr<RegProgram, ProgramFree>;

Program Compile(const char16_t* pattern, bool matchCase = true) { return Program(RegComp(pattern, matchCase)); }

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The kinds of at most `most` nodes along the chain from `node`.
std::vector<int> Chain(const char16_t* node, int most = 8)
{
    std::vector<int> kinds;
    for (; node && int(kinds.size()) < most; node = RegNextNode(node)) kinds.push_back(node[0]);
    return kinds;
}
// The chain that starts at the top-level branch's operand.
std::vector<int> MainChain(const RegProgram* p) { return Chain(RegOperand(p->code + 1)); }

// Start and end offsets of sub-match `i` after a match of `text`, -1 for none.
std::pair<int, int> Sub(const RegProgram* p, const char16_t* text, int i)
{
    if (!p->startp[i] || !p->endp[i]) return {-1, -1};
    return {int(p->startp[i] - text), int(p->endp[i] - text)};
}

TEST(SpencerRegexEngine, EveryErrorIsWrittenAndTheCallFails)
{
    const std::u16string tooBig(33000, u'a');
    struct Case {
        const char16_t* pattern;
        const char* message;
    } const cases[] = {
        {nullptr, "NULL argument"},
        {tooBig.c_str(), "regexp too big"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()"},
        {u"(ab", "unmatched ()"},
        {u"ab)", "unmatched ()"},
        {u"(a*)*", "*+ operand could be empty"},
        {u"(a?)+", "*+ operand could be empty"},
        {u"x**", "nested *?+"},
        {u"x+?", "nested *?+"},
        {u"*a", "?+* follows nothing"},
        {u"a|+b", "?+* follows nothing"},
        {u"ab\\", "trailing \\"},
        {u"[ab", "unmatched []"},
        {u"[z-a]", "invalid [] range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        Program p = Compile(c.pattern);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("regerror: ") + c.message + "\n");
        EXPECT_EQ(p, nullptr);
    }

    // Matching: bad arguments and programs that were damaged after compiling.
    const char16_t* text = u"aab";
    auto expectMatchError = [&](auto&& call, const char* message, int result) {
        SCOPED_TRACE(message);
        testing::internal::CaptureStderr();
        EXPECT_EQ(call(), result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("regerror: ") + message + "\n");
    };
    Program ok = Compile(u"ab");
    expectMatchError([&] { return RegExec(nullptr, ok.get()); }, "NULL parameter", 0);
    expectMatchError([&] { return RegExec(text, nullptr); }, "NULL parameter", 0);
    expectMatchError([&] { return RegExecAt(nullptr, ok.get()); }, "NULL parameter", 0);

    Program bad = Compile(u"ab");
    bad->code[0] = 0x9C9D;
    expectMatchError([&] { return RegExec(text, bad.get()); }, "corrupted program", 0);
    expectMatchError([&] { return RegExecAt(text, bad.get()); }, "corrupted program", 0);

    bad = Compile(u"ab");
    const_cast<char16_t*>(RegOperand(bad->code + 1))[0] = 50;
    expectMatchError([&] { return RegExec(u"xab", bad.get()); }, "memory corruption", 0);

    // The end node made an ordinary one: the matcher runs off the chain.
    bad = Compile(u"ab");
    char16_t* end = const_cast<char16_t*>(RegNextNode(bad->code + 1));
    ASSERT_EQ(end[0], kRegEnd);
    end[0] = kRegNothing;
    expectMatchError([&] { return RegExec(text, bad.get()); }, "corrupted pointers", 0);

    // A star over a node that cannot repeat.
    bad = Compile(u"a*b");
    char16_t* star = const_cast<char16_t*>(RegOperand(bad->code + 1));
    ASSERT_EQ(star[0], kRegStar);
    star[3] = kRegTextStart;
    testing::internal::CaptureStderr();
    RegExec(text, bad.get());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("regerror: internal foulup\n"), std::string::npos);

    // Nothing written for a plain miss.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegExec(u"xyz", ok.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SpencerRegexEngine, ThePatternIsRewrittenBeforeCompiling)
{
    struct Case {
        const char16_t* pattern;
        bool matchCase;
        const char16_t* rewritten;
    } const cases[] = {
        {u"Abc[A-Z]", false, u"abc[a-z]"},
        {u"Abc[A-Z]", true, u"Abc[A-Z]"},
        {u"a\\tb", true, u"a\tb"},
        {u"a\\:xb", true, u"ab"},
        {u"a\\:", true, u"a"},
        {u"\\\\t", true, u"\\\t"},
        {u"\\\\", true, u"\\\\"},
        {u"\\X", false, u"\\x"},
        {u"\\.", true, u"\\."},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        EXPECT_EQ(RegRewritePattern(c.pattern, c.matchCase), std::u16string(c.rewritten));
    }
    // The rewritten pattern is what matches.
    Program tab = Compile(u"\\\\t");
    const char16_t* text = u"x\ty";
    ASSERT_EQ(RegExec(text, tab.get()), 1);
    EXPECT_EQ(Sub(tab.get(), text, 0), std::make_pair(1, 2));
}

TEST(SpencerRegexEngine, RepetitionsCompileToTheSimpleFormOrToLoops)
{
    Program simple = Compile(u"ab*");
    Program loop = Compile(u"(ab)*");
    // The b alone goes under the star.
    EXPECT_EQ(MainChain(simple.get()), (std::vector<int>{kRegExactly, kRegStar, kRegEnd}));
    const char16_t* star = RegNextNode(RegOperand(simple->code + 1));
    EXPECT_EQ(std::u16string(RegOperand(RegOperand(star))), u"b");
    // The group loops with branch and back nodes: the first alternative runs
    // through the group and back to the branch.
    EXPECT_EQ(MainChain(loop.get()), (std::vector<int>{kRegBranch, kRegBranch, kRegNothing, kRegEnd}));
    const char16_t* branch = RegOperand(loop->code + 1);
    EXPECT_EQ(Chain(RegOperand(branch), 5),
              (std::vector<int>{kRegOpen + 1, kRegBranch, kRegClose + 1, kRegBack, kRegBranch}));

    struct Case {
        RegProgram* program;
        const char16_t* text;
        int from, to, groupFrom, groupTo;
    } const cases[] = {
        {simple.get(), u"xabbbc", 1, 5, -1, -1},
        {simple.get(), u"ababx", 0, 2, -1, -1},
        // A repeated group reports its last repetition.
        {loop.get(), u"ababx", 0, 4, 2, 4},
        {loop.get(), u"x", 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        ASSERT_EQ(RegExec(c.text, c.program), 1);
        EXPECT_EQ(Sub(c.program, c.text, 0), std::make_pair(c.from, c.to));
        EXPECT_EQ(Sub(c.program, c.text, 1), std::make_pair(c.groupFrom, c.groupTo));
    }
}

TEST(SpencerRegexEngine, MatchesFollowTheSyntax)
{
    struct Case {
        const char16_t* pattern;
        bool matchCase;
        const char16_t* text;
        int from, to; // -1: no match
    } const cases[] = {
        {u"^ab", true, u"abab", 0, 2},
        {u"^b", true, u"ab", -1, -1},
        {u"b$", true, u"abb", 2, 3},
        {u"a.c", true, u"xabcx", 1, 4},
        {u"[a-c]+", true, u"xxcabz", 2, 5},
        {u"[^a-c]+", true, u"abxyc", 2, 4},
        {u"[]a]+", true, u"x]a]", 1, 4},
        {u"[a-]+", true, u"x-a-", 1, 4},
        {u"cat|dog", true, u"hotdog", 3, 6},
        {u"colou?r", true, u"color", 0, 5},
        {u"a\\tb", true, u"a\tb", 0, 3},
        {u"a\\.b", true, u"axb a.b", 4, 7},
        // Without match case the caller hands in lower-cased text.
        {u"ABC", false, u"xabc", 1, 4},
        {u"ABC", false, u"xABC", -1, -1},
        // A required literal after a leading repetition.
        {u"x*abc", true, u"zzabc", 2, 5},
        {u"x*abc", true, u"zzab", -1, -1},
        // The empty pattern matches the empty string at the start.
        {u"", true, u"abc", 0, 0},
        {u"$", true, u"abc", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern) + " / " + Narrow(c.text));
        Program p = Compile(c.pattern, c.matchCase);
        ASSERT_NE(p, nullptr);
        const int matched = RegExec(c.text, p.get());
        EXPECT_EQ(matched, c.from >= 0 ? 1 : 0);
        if (matched) {
            EXPECT_EQ(Sub(p.get(), c.text, 0), std::make_pair(c.from, c.to));
        }
    }

    // At one position only; '^' against the text start given.
    const char16_t* text = u"ab";
    Program b = Compile(u"b");
    EXPECT_EQ(RegExecAt(text, b.get()), 0);
    EXPECT_EQ(RegExecAt(text + 1, b.get()), 1);
    Program anchored = Compile(u"^b");
    EXPECT_EQ(RegTry(text + 1, anchored.get(), text), 0);
    EXPECT_EQ(RegTry(text + 1, anchored.get(), text + 1), 1);
    EXPECT_EQ(Sub(anchored.get(), text, 0), std::make_pair(1, 2));
}

TEST(SpencerRegexEngine, NineGroupsAreKeptAndATenthIsRefused)
{
    Program nine = Compile(u"(a)(b)(c)(d)(e)(f)(g)(h)(i)");
    ASSERT_NE(nine, nullptr);
    const char16_t* text = u"xabcdefghi";
    ASSERT_EQ(RegExec(text, nine.get()), 1);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(Sub(nine.get(), text, i), std::make_pair(i, i + 1)) << i;

    testing::internal::CaptureStderr();
    EXPECT_EQ(Compile(u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "regerror: too many ()\n");

    // A group that did not take part has no sub-match.
    Program alt = Compile(u"(x)|(b)");
    ASSERT_EQ(RegExec(u"ab", alt.get()), 1);
    EXPECT_EQ(Sub(alt.get(), u"ab", 1).first, -1);
}

TEST(SpencerRegexEngine, ALongRepetitionEndsWithoutExhaustingTheStack)
{
    Program loop = Compile(u"(ab)*c");
    std::u16string shortText;
    for (int i = 0; i < 1000; ++i) shortText += u"ab";
    shortText += u'c';
    ASSERT_EQ(RegExec(shortText.c_str(), loop.get()), 1);
    EXPECT_EQ(Sub(loop.get(), shortText.c_str(), 0), std::make_pair(0, 2001));

    // Far deeper than any stack would take one frame per repetition: the
    // engine gives the match up instead of crashing.
    std::u16string longText;
    for (int i = 0; i < 500000; ++i) longText += u"ab";
    longText += u'c';
    EXPECT_EQ(RegExec(longText.c_str(), loop.get()), 0);

    // The same on a thread with a stack of one megabyte, as script threads may have.
    struct Job {
        const std::u16string* text;
        RegProgram* program;
        int result = -1;
    } job{&longText, loop.get()};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      j->result = RegExec(j->text->c_str(), j->program);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.result, 0);
}

TEST(SpencerRegexEngine, ThreadsCompilingAndMatchingAtOnceAgreeWithOneThread)
{
    struct Case {
        const char16_t* pattern;
        bool matchCase;
        const char16_t* text;
    } const cases[] = {
        {u"(a+)(b*)c", true, u"xxaaabbbc"}, {u"^([a-z]+)=([0-9]+)$", true, u"key=123"},
        {u"(cat|dog)s?", true, u"hotdogs"},  {u"ABC", false, u"zzabc"},
        {u"[^ ]+ ([^ ]+)", true, u"one two three"}, {u"(ab)*c", true, u"ababababc"},
        {u"x*y", true, u"aaaaaaaaaaaaaaaaaay"},  {u"(.)(.)(.)(.)(.)(.)(.)(.)(.)", true, u"123456789"},
    };
    constexpr int kCases = sizeof(cases) / sizeof(cases[0]);
    // Offsets of the ten sub-matches of each case, one thread alone.
    auto run = [&](int i) {
        std::vector<std::pair<int, int>> subs;
        Program p = Compile(cases[i].pattern, cases[i].matchCase);
        if (!p) return subs;
        subs.emplace_back(RegExec(cases[i].text, p.get()), 0);
        for (int s = 0; s < RegProgram::kSubMatches; ++s) subs.push_back(Sub(p.get(), cases[i].text, s));
        return subs;
    };
    std::vector<std::vector<std::pair<int, int>>> expected;
    for (int i = 0; i < kCases; ++i) expected.push_back(run(i));

    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                const int i = (t + round) % kCases;
                if (run(i) != expected[size_t(i)]) ++mismatches[size_t(t)];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

} // namespace
