// Tag matching by the HTML rules: forward from the first line of a
// 100,000-line page to its last, over nested elements, unpaired start tags
// and end tags that close nothing.
#include "editor/lines/CLineData.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/html/HtmlRules.h"
#include "languages/tags/CTagHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::u16string Page(int lines)
{
    std::u16string text = u"<html>\n";
    const char16_t* chunk[] = {
        u"  <div class=\"row\">\n",
        u"    Some text with a <b>bold</b> word<br> and a line break\n",
        u"    <img src=\"a.png\" alt=\"picture\"> more <span>text</span></p>\n",
        u"    <a href=\"x.html\">link</a><hr>\n",
        u"  </div>\n",
    };
    // `n` counts lines written, starting with <html>, and one line is kept back for </html>. For
    // 100,000 lines the chunks stop at n = 99,996 and three filler lines bring it to 99,999.
    int n = 1;
    for (; n + 5 <= lines - 1; n += 5)
        for (const char16_t* c : chunk) text += c;
    for (; n < lines - 1; ++n) text += u"    plain text\n";
    return text + u"</html>";
}

void BM_HtmlMatchForwardWholePage(benchmark::State& state)
{
    EnsureBuiltinSyntaxColors();
    const int lines = static_cast<int>(state.range(0));
    CTagHost host;
    host.LoadText(Page(lines));
    // The entries are upper case and keep their opening bracket, while the page writes its tags in
    // lower case. `rules` points into these host members, so they must stay in place while it is
    // used.
    host.m_unpairedOpen = {u"<BR", u"<IMG", u"<HR", u"<INPUT", u"<META", u"<LINK"};
    host.m_unpairedEnd = {u"</P"};
    const HtmlUnpairedRules rules{&host.m_unpairedOpen, &host.m_unpairedEnd, 0};
    CLineData* first = host.m_lines.GetLine(0);
    TextPosition to;
    for (auto _ : state) {
        const bool found = HtmlMatchForward(first, u"<", u"</", 0, &to, 1, rules);
        benchmark::DoNotOptimize(found);
        if (!found || to.line != lines - 1) state.SkipWithError("the page's end tag was not the match");
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_HtmlMatchForwardWholePage)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
