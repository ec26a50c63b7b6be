// The HTML rules over a page's lines and tags, on tag-host documents: what
// pairs with nothing (the host's tags ask the same tests), the tag matching
// walks across lines, where a page's words are spell-checked, the server
// language of a file type, and the excluded-tag lists read from the tools
// folder.
#include "tests/languages/TagFixture.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppFolders.h"
#include "editor/lines/CLineData.h"
#include "languages/html/ExcludedTagLists.h"
#include "languages/html/HtmlRules.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Gives "line:character", both counted from 0, so that the tables can hold expected places as text
// and use "none" for a failed match.
std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

// Pages made here are asked in two ways: through the host's own methods, or through the free
// matching functions, which get the host's lists and flags by way of Rules.
class HtmlRulesTest : public TagTest {
protected:
    // A page on a host with the shipped kind of lists: "<BR" and "<IMG"
    // have no end tag, "</P" closes nothing.
    std::unique_ptr<CTagHost> Page(const std::u16string& text, DWORD flags = 0, bool lists = true)
    {
        // The flags go both into the head tag and, below, into the host. Lists and flags are set
        // before ColorAll, so whatever the scan asks the host is answered by them already.
        auto host = Open(text, MakeHtmlPageTag(false, true, flags, u"", 0));
        if (lists) {
            host->m_unpairedOpen = {u"<BR", u"<IMG", u"<HR"};
            host->m_unpairedEnd = {u"</P"};
        }
        host->m_nHtmlFlags = flags;
        host->ColorAll();
        return host;
    }
    // The result points at the host's lists but copies its flags. The host must outlive it, and a
    // later change to the lists shows through it while a later change to m_nHtmlFlags does not.
    static HtmlUnpairedRules Rules(const CTagHost& host)
    {
        return HtmlUnpairedRules{&host.m_unpairedOpen, &host.m_unpairedEnd, host.m_nHtmlFlags};
    }
};

TEST_F(HtmlRulesTest, UnpairedTagTexts)
{
    // open and end are the expected answers for a start tag and an end tag that pair with nothing.
    // Entries match in either case and must end where the tag's name ends: "</P" covers "</p>" and
    // "</P >" but not "</pre>". The accented letter in the fourth-last form of "<BR" does not
    // continue the name, whereas the X in "<BRX>" does.
    struct Case {
        const char16_t* text;
        DWORD flags;
        bool open;
        bool end;
    } cases[] = {
        {u"<BR>", 0, true, false},
        {u"<br/>", 0, true, false},
        {u"<br class=x>", 0, true, false},
        {u"<BR", 0, true, false},
        {u"<BRX>", 0, false, false},
        {u"<BR\u00e9>", 0, true, false},
        {u"<TABLE>", 0, false, false},
        {u"<#if x>", 0, true, true},
        {u"</p>", 0, false, true},
        {u"</P", 0, false, true},
        {u"</pre>", 0, false, false},
        {u"</P >", 0, false, true},
        {u"</div>", 0, false, false},
        {u"<?xml version=\"1.0\"?>", 0, false, false},
        // XML rules: declarations, processing instructions and server
        // blocks pair with nothing, the lists count for nothing.
        {u"<?xml version=\"1.0\"?>", kHtmlXmlRules, true, false},
        {u"<!DOCTYPE note>", kHtmlXmlRules, true, false},
        {u"<%= x %>", kHtmlXmlRules, true, false},
        {u"<#list>", kHtmlXmlRules, true, true},
        {u"<BR>", kHtmlXmlRules, false, false},
        {u"</p>", kHtmlXmlRules, false, false},
        {u"", 0, false, false},
    };
    // The page's text plays no part here. One host supplies the lists, and each row only swaps its
    // flags.
    auto host = Page(u"x");
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(std::u16string_view(c.text)) + " flags " + std::to_string(c.flags));
        host->m_nHtmlFlags = c.flags;
        EXPECT_EQ(host->IsUnpairedOpenTag(c.text), c.open);
        EXPECT_EQ(host->IsUnpairedEndTag(c.text), c.end);
    }
    // A text that stops inside an entry is not that entry.
    HtmlUnpairedRules rules = Rules(*host);
    // Rules copied the flags the last row left on the host, so they are set to 0 here and the
    // checks do not depend on the table's order. Under the XML rules the lists would not be asked.
    rules.flags = 0;
    EXPECT_FALSE(rules.IsUnpairedOpen(u"<B", 2));
    EXPECT_FALSE(rules.IsUnpairedEnd(u"</", 2));
}

// An end tag that closes nothing leaves the nesting the page indents by
// as it was; a start tag without an end tag does not raise it.
TEST_F(HtmlRulesTest, UnpairedTagsLeaveTheNestingAlone)
{
    // levels holds one number per line of the page. A start tag raises the level from the next
    // line on, while an end tag at the start of a line lowers that line too. In the first row
    // <div> and <p> raise it to 2, the listed </p> leaves it at 2, and </div> brings its own line
    // to 1. Unlisted, </p> takes its line to 1 and </div> ends at 0.
    struct Case {
        const char* name;
        const char16_t* page;
        bool lists;
        std::vector<int> levels;
    } cases[] = {
        {"listed end tag", u"<div>\n<p>\ntext\n</p>\nafter\n</div>\nend", true, {0, 1, 2, 2, 2, 1, 1}},
        {"unlisted end tag", u"<div>\n<p>\ntext\n</p>\nafter\n</div>\nend", false, {0, 1, 2, 1, 1, 0, 0}},
        {"listed start tag", u"<div>\ntext<br>\nafter\n</div>\nend", true, {0, 1, 1, 0, 0}},
        {"unlisted start tag", u"<div>\ntext<br>\nafter\n</div>\nend", false, {0, 1, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = Page(c.page, 0, c.lists);
        std::vector<int> levels;
        for (int l = 0; l < host->LineCount(); ++l) levels.push_back(host->SmartIndentLevel(l));
        EXPECT_EQ(levels, c.levels);
    }
}

// A forward match reports the place just past the closing text, so "</" at 5:0 gives 5:2 and ">"
// at 2:12 gives 2:13. A backward match reports the first character of the opening text.
TEST_F(HtmlRulesTest, MatchingWalksAcrossLinesThroughUnpairedTags)
{
    const std::u16string page = u"<ul>\n"           // 0
                                u"  <li>one<br>\n"  // 1
                                u"  <img src=a>\n"  // 2
                                u"  </li>\n"        // 3
                                u"  text</p>\n"     // 4
                                u"</ul>";           // 5
    // from is where the walk begins. The tag standing there is already counted by the starting
    // depth of 1, so the walk must not count it again. From 0:0 only <li> raises the depth to 2,
    // </li> lowers it to 1 and </ul> to 0, which is the match.
    struct Case {
        const char* name;
        const char16_t* open;
        const char16_t* close;
        TextPosition from;
        bool forward;
        const char* expected;
    } cases[] = {
        {"forward over <br>, <img> and a </p> that closes nothing", u"<", u"</", {0, 0}, true, "5:2"},
        {"inner element forward", u"<", u"</", {1, 2}, true, "3:4"},
        {"bracket forward", u"<", u">", {2, 2}, true, "2:13"},
        {"backward from column 0 starts on the line before", u"<", u"</", {5, 0}, false, "0:0"},
        {"backward over unpaired start tags", u"<", u"</", {3, 0}, false, "1:2"},
        {"forward past the last partner", u"<", u"</", {5, 1}, true, "none"},
    };
    auto host = Page(page);
    const HtmlUnpairedRules rules = Rules(*host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineData* line = host->m_lines.GetLine(c.from.line);
        TextPosition found{-1, -1};
        bool ok;
        if (c.forward) {
            ok = HtmlMatchForward(line, c.open, c.close, c.from.character, &found, 1, rules);
        } else {
            // The backward walk takes its depth by pointer, so it needs a variable of its own for
            // each case. The limit on line -1 lies before the first line and never stops the walk.
            int depth = 1;
            ok = HtmlMatchBackward(line, c.open, c.close, TextPosition{-1, 0}, c.from.character, &found, &depth, rules);
        }
        EXPECT_EQ(ok ? Pos(found) : std::string("none"), c.expected);
    }
    // Without the lists every start tag waits for an end tag.
    host->m_unpairedOpen.clear();
    host->m_unpairedEnd.clear();
    TextPosition found{-1, -1};
    // Now <li>, <br> and <img> raise the depth from 1 to 4, and the three end tags lower it only
    // to 1, so the page ends without a match.
    EXPECT_FALSE(HtmlMatchForward(host->m_lines.GetLine(0), u"<", u"</", 0, &found, 1, Rules(*host)));
}

TEST_F(HtmlRulesTest, BackwardMatchStopsAtItsLimit)
{
    auto host = Page(u"<a>\n<b>\n</b>\n</a>");
    const HtmlUnpairedRules rules = Rules(*host);
    TextPosition found{-1, -1};
    int depth = 1;
    // The limit itself still belongs to the range: <b> stands exactly at 1:0 and is found.
    ASSERT_TRUE(HtmlMatchBackward(host->m_lines.GetLine(2), u"<", u"</", TextPosition{1, 0}, 0, &found, &depth, rules));
    EXPECT_EQ(Pos(found), "1:0");
    // The list's own start lies below the limit.
    depth = 1;
    // Going back from </a>, </b> raises the depth to 2 and <b> lowers it to 1. The <a> at 0:0 that
    // would bring it to 0 is out of reach, so the call fails and hands back the depth it had
    // reached.
    EXPECT_FALSE(HtmlMatchBackward(host->m_lines.GetLine(3), u"<", u"</", TextPosition{1, 0}, 0, &found, &depth, rules));
    EXPECT_EQ(depth, 1) << "the inner pair balanced, the list's start below the limit";
}

TEST_F(HtmlRulesTest, XmlDeclarationsNeverOpenInMatching)
{
    const std::u16string doc = u"<root>\n<?xml version=\"1.0\"?>\n<!DOCTYPE root>\n</root>";
    struct Case {
        DWORD flags;
        const char* expected;
    } cases[] = {{kHtmlXmlRules, "3:2"}, {0, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto host = Page(doc, c.flags);
        TextPosition found{-1, -1};
        // By the XML rules the two declarations are passed over and </root> takes the depth from 1
        // to 0. With flags 0 at least the <?xml line counts as a start tag, so the one end tag
        // cannot bring the depth to 0.
        const bool ok = HtmlMatchForward(host->m_lines.GetLine(0), u"<", u"</", 0, &found, 1, Rules(*host));
        EXPECT_EQ(ok ? Pos(found) : std::string("none"), c.expected);
    }
}

TEST_F(HtmlRulesTest, ServerLanguageOfTheFileType)
{
    // An .asp anywhere in the filter wins over .jsp, whichever comes first. Case does not matter,
    // and a filter with neither, or an empty one, gives 0.
    struct Case {
        const char16_t* filter;
        int language;
    } cases[] = {{u".html", 0}, {u".jsp", 3}, {u".JSP", 3}, {u".asp", 1}, {u".asp;.jsp", 1}, {u".jsp;.asp", 1}, {u"", 0}};
    for (const Case& c : cases) EXPECT_EQ(ServerLanguageOfFilter(c.filter), c.language) << vesk::Utf16ToUtf8(std::u16string_view(c.filter));
}

// Page text is always checked; markup by "CheckTags", script code by
// "CheckCode", a comment only with "CheckComments" as well.
TEST_F(HtmlRulesTest, SpellingDependsOnWhereTheWordIs)
{
    auto host = Page(u"<p class=\"wordy\">Page text</p>\n"        // 0
                     u"<!-- comment words -->\n"                   // 1
                     u"<script>\n"                                  // 2
                     u"var codeword = \"strung\"; // remark\n"     // 3
                     u"</script>\n"                                 // 4
                     u"after <!-- x --> tail");                     // 5
    // The kind of place decides which switches a word needs. The switch below turns it into the
    // expected answer.
    enum Kind { PageText, Markup, MarkupComment, Code, CodeComment };
    struct Word {
        const char* word;
        int line, column;
        Kind kind;
    } words[] = {
        {"Page", 0, 17, PageText},   {"text", 0, 22, PageText},          {"class", 0, 3, Markup},
        {"wordy", 0, 10, Markup},    {"comment", 1, 5, MarkupComment},   {"codeword", 3, 4, Code},
        {"strung", 3, 16, Code},     {"remark", 3, 28, CodeComment},     {"after", 5, 0, PageText},
        {"tail", 5, 17, PageText},
    };
    struct Switches {
        bool tags, code, comments;
    } matrix[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, false, true},
                  {false, true, true},   {true, true, true},   {false, false, true}};
    // The last row turns on comments alone: that switch adds nothing by itself, as a comment also
    // needs the switch of the markup or code around it.
    for (const Switches& m : matrix) {
        const HtmlSpellingSwitches switches{m.tags, m.code, m.comments};
        for (const Word& w : words) {
            SCOPED_TRACE(std::string(w.word) + " tags " + std::to_string(m.tags) + " code " + std::to_string(m.code) +
                         " comments " + std::to_string(m.comments));
            // Guards the table: if the page text is edited and a column no longer fits, the test
            // stops here instead of asking about another word.
            ASSERT_EQ(vesk::Utf16ToUtf8(host->LineText(w.line).substr(w.column, strlen(w.word))), w.word);
            bool expected = true;
            switch (w.kind) {
            case PageText: expected = true; break;
            case Markup: expected = m.tags; break;
            case MarkupComment: expected = m.tags && m.comments; break;
            case Code: expected = m.code; break;
            case CodeComment: expected = m.code && m.comments; break;
            }
            EXPECT_EQ(HtmlIsSpellCheckedAt(host->m_lines.GetLine(w.line), w.column, switches), expected);
        }
    }
}

// The three lists come from the tools folder's HTML keyword folder, once.
class ExcludedTagListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTools_ = g_toolsPath;
        savedCodePage_ = g_defaultCodePage;
        // The lists are read in the default code page. With 1252 the byte C9 in a file becomes the
        // accented capital E that the first test expects.
        g_defaultCodePage = 1252;
        // The process id keeps test processes running side by side out of each other's folder.
        // Anything left under that name by an earlier run is removed first.
        folder_ = std::filesystem::temp_directory_path() / ("excluded_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "Data/Keywords/html/ExcludedTags");
        g_toolsPath = CString(folder_.string().c_str());
        // Puts the program's lists aside and leaves empty ones in their place. Lists that are
        // already loaded are not read again, so entries left in them would keep the test's files
        // from being read.
        Swap();
    }
    void TearDown() override
    {
        // The same exchange undoes itself: the program's lists go back, and what the test loaded
        // goes away with the fixture.
        Swap();
        g_toolsPath = savedTools_;
        g_defaultCodePage = savedCodePage_;
        std::filesystem::remove_all(folder_);
    }
    // The program-wide lists are this test's own while it runs.
    void Swap()
    {
        std::swap(g_excludedOpenTags, open_);
        std::swap(g_excludedCloseTags, close_);
        std::swap(g_ignoredOpenTags, ignored_);
    }
    void Write(const char* name, const std::string& bytes)
    {
        // Binary mode keeps the CR LF ends and single bytes as given. The temporary stream closes
        // at the end of the statement, so the file is complete before the lists are loaded.
        std::ofstream(folder_ / "Data/Keywords/html/ExcludedTags" / name, std::ios::binary) << bytes;
    }
    static std::vector<std::string> Utf8(const std::vector<CString>& list)
    {
        std::vector<std::string> out;
        for (const CString& s : list) out.push_back(vesk::Utf16ToUtf8(std::u16string_view(s, s.GetLength())));
        return out;
    }
    CString savedTools_;
    int savedCodePage_ = 0;
    std::filesystem::path folder_;
    std::vector<CString> open_, close_, ignored_;
};

TEST_F(ExcludedTagListsTest, ReadsEachListOnceLineByLine)
{
    // CR LF and LF ends, an empty line, a control character cutting its
    // line, a code-page character and a line longer than 260 characters.
    Write("open.data", "<BR\r\n<IMG\n\n<HR\x01ignored\r\n<CAF\xc9\n" + std::string(300, 'x') + "\n");
    // The last line has no line end and must still give an entry.
    Write("close.data", "</P\n</LI");
    Write("ignoreOpen.data", "<BODY\n");
    LoadExcludedTagLists();
    // The empty line gives no entry, "<HR" stops at the control character, and the line of 300
    // characters is cut to 260, with the other 40 not turning up as an entry of their own.
    EXPECT_EQ(Utf8(g_excludedOpenTags),
              (std::vector<std::string>{"<BR", "<IMG", "<HR", "<CAF\xc3\x89", std::string(260, 'x')}));
    EXPECT_EQ(Utf8(g_excludedCloseTags), (std::vector<std::string>{"</P", "</LI"}));
    EXPECT_EQ(Utf8(g_ignoredOpenTags), (std::vector<std::string>{"<BODY"}));

    // Loaded lists are not read again.
    Write("open.data", "<NEW\n");
    LoadExcludedTagLists();
    // The rewritten file holds a single line, so a second reading would change the count of 5.
    EXPECT_EQ(g_excludedOpenTags.size(), 5u);
}

TEST_F(ExcludedTagListsTest, MissingFilesLeaveEmptyLists)
{
    Write("close.data", "</P\n");
    // Each file stands by itself: the missing open.data does not keep close.data from being read.
    LoadExcludedTagLists();
    EXPECT_TRUE(g_excludedOpenTags.empty());
    EXPECT_EQ(g_excludedCloseTags.size(), 1u);
    EXPECT_TRUE(g_ignoredOpenTags.empty());
}

} // namespace
