// Hostile text in every language: constructs left open at the end of the
// file, very long lines, deep nesting, binary characters. Colouring finishes,
// every line's colour ranges cover it exactly, and the work grows linearly.
#include "languages/tags/LanguageSettings.h"
#include "tests/languages/TagFixture.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

namespace {

struct Language {
    const char* name;
    std::function<CLangTag*()> head;
};

std::vector<Language> Languages()
{
    static LanguageSettings generic = [] {
        LanguageSettings s;
        s.blockCommentOpen = u"(*";
        s.blockCommentClose = u"*)";
        s.nestedComments = true;
        s.lineComment = u"--";
        s.singleQuotes = true;
        s.multiLineStrings = true;
        return s;
    }();
    return {
        {"java", [] { return MakeJavaHeadTag(); }},
        {"javascript", [] { return MakeJavaScriptHeadTag(); }},
        {"vbscript", [] { return MakeVBScriptHeadTag(); }},
        {"html", [] { return MakeHtmlPageTag(true, true, 0, u"#$", 2); }},
        {"xml", [] { return MakeHtmlPageTag(false, false, 0x1, u"", 0); }},
        {"tex", [] { return MakeTexHeadTag(); }},
        {"script", [] { return MakeScriptFileHeadTag(); }},
        {"vrml", [] { return MakeVrmlHeadTag(); }},
        {"generic", [] { return MakeGenericHeadTag(generic); }},
    };
}

class BadInputTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        g_htmlKeywords.RemoveAll();
        AddKeywords(g_htmlKeywords, {u"<%", u"<?", u"<PRE", u"<DIV", u"</DIV>"}, u"keywords");
    }
    // Colours everything and checks that each line's ranges cover it.
    static void ColourAndCheck(CTagHost& host, const char* language)
    {
        host.ColorAll();
        for (int l = 0; l < host.LineCount(); ++l) {
            CLineData* line = host.m_lines.GetLine(l);
            ASSERT_EQ(line->ColorRangeTotal(), line->m_nLength) << language << " line " << l;
        }
        for (int l = 0; l < host.LineCount(); l += std::max(1, host.LineCount() / 7)) host.SmartIndentLevel(l, '}');
    }
};

TEST_F(BadInputTest, OpenConstructsAtTheEndAndBinaryText)
{
    std::u16string binary;
    for (char16_t ch = 0; ch < 40; ++ch) binary += ch == '\n' ? u' ' : ch;
    binary += u"\xd800\xdfff\xffff\xfffe\x0080\x00ff";
    const std::u16string texts[] = {
        u"a /* never closed\nstill",
        u"x = \"never closed\nnext \\",
        u"<!-- open\n<![CDATA[ open\n<SCRIPT>var a = '\n<%= x\n${ y\n#if ( $z\n<?php echo",
        u"!!Script\nfunction f() {\n",
        u"url \"javascript: f(\n",
        binary + u"\n" + binary + u"<" + binary + u"\"",
        u"(* (* nested (* deeper *) \n still open",
    };
    for (const Language& lang : Languages()) {
        for (const std::u16string& text : texts) {
            auto host = Open(text, lang.head());
            ColourAndCheck(*host, lang.name);
            // Edits inside the open construct keep the ranges consistent.
            host->InsertText(host->LineCount() - 1, 0, u"*/\"-->");
            host->DeleteText(0, 0, 1);
            ColourAndCheck(*host, lang.name);
        }
    }
}

// Processor time of the calling thread: unlike the wall clock, it does not
// grow while other processes have the processor.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One line of a repeated pattern, at two lengths: ten times the text takes
// well under a hundred times the time. (The nesting test below colours a
// line of 240,000 characters.)
TEST_F(BadInputTest, LongLinesScanInLinearTime)
{
    const std::u16string patterns[] = {u"<a ", u"a=", u"/*", u"\"", u"${", u"$x.", u"#if(", u"<%", u"'", u"\\", u"{(", u"<!-- ", u"x ="};
    for (const Language& lang : Languages()) {
        for (const std::u16string& pattern : patterns) {
            auto timeOf = [&](size_t length) {
                std::u16string line;
                while (line.size() < length) line += pattern;
                auto host = Open(line + u"\nnext", lang.head());
                const double start = ThreadSeconds();
                ColourAndCheck(*host, lang.name);
                host->InsertText(0, static_cast<int>(length / 2), u"z");
                return ThreadSeconds() - start;
            };
            // Timings on a busy machine jitter: the thread's own processor
            // time, best of a few runs, is what tells linear from quadratic
            // growth.
            const double small = std::max(std::min({timeOf(4000), timeOf(4000), timeOf(4000)}), 1e-4);
            double large = timeOf(40000);
            for (int retry = 0; retry < 3 && large >= 40 * small + 0.05; ++retry) large = std::min(large, timeOf(40000));
            EXPECT_LT(large, 40 * small + 0.05) << lang.name << " pattern " << std::string(pattern.begin(), pattern.end());
        }
    }
}

TEST_F(BadInputTest, DeeplyNestedMarkup)
{
    std::u16string text;
    for (int i = 0; i < 3000; ++i) text += u"<DIV class=\"a\">\n";
    text += u"deep text\n";
    for (int i = 0; i < 3000; ++i) text += u"</DIV>\n";
    std::u16string oneLine;
    for (int i = 0; i < 20000; ++i) oneLine += u"<a><b x='1'>";
    for (const Language& lang : Languages()) {
        auto host = Open(text + oneLine, lang.head());
        ColourAndCheck(*host, lang.name);
    }
    auto html = Open(text, MakeHtmlPageTag(false, true, 0, u"", 0));
    html->ColorAll();
    EXPECT_EQ(html->SmartIndentLevel(3000), 3000);
    EXPECT_EQ(html->SmartIndentLevel(6000), 0);
}

} // namespace
