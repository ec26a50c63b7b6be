/*
 * Checks how an element path such as "HTML/BODY/P:2" is resolved to the tags of a text that start
 * and end that element. A small scanner turns a literal markup text into the tag list the tree is
 * built from, and a second helper turns the written path into steps. Results are positions in that
 * list, counted from 0 over start and end tags alike. One test runs with HTML's rules for omitted
 * tags switched on, the other with them off.
 */
#include "editor/view/MarkupElementTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The start and end tags of a text, as the tag model hands them over.
struct Tags {
    std::vector<std::u16string> names;
    std::vector<MarkupElementTree::Tag> tags;
    // A scanner just good enough for the literals below: it cuts at the next '>' wherever that
    // stands, so a '>' inside an attribute value would end the tag early.
    explicit Tags(std::u16string_view text)
    {
        std::vector<std::pair<bool, bool>> kinds;
        for (size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
            const size_t close = text.find(u'>', at);
            const std::u16string_view tag = text.substr(at, close - at);
            // The piece cut out has no closing '>'. A lone '<' and anything opening with "<!",
            // such as "<!--c-->", get no entry and so do not shift the numbering.
            if (tag.size() < 2 || tag[1] == u'!') continue;
            const bool end = tag[1] == u'/';
            const size_t from = end ? 2 : 1;
            const size_t to = tag.find_first_of(u" />", from);
            names.emplace_back(tag.substr(from, (to == std::u16string_view::npos ? tag.size() : to) - from));
            // The second flag marks a start tag closed in itself: "<li/>" gives false, true, while
            // "</li>" gives true, false.
            kinds.push_back({end, !end && tag.ends_with(u"/")});
        }
        // Built only after names has stopped growing, since a reallocation would invalidate any
        // reference into its strings.
        for (size_t i = 0; i < names.size(); ++i) tags.push_back({names[i], kinds[i].first, kinds[i].second});
    }
};

// A path written "HTML/BODY/P:2" (a place of 1 left out).
std::vector<MarkupElementTree::Step> Path(std::u16string_view text)
{
    // "HTML/BODY/P:2" becomes HTML 1, BODY 1, P 2; an empty text gives no steps at all.
    std::vector<MarkupElementTree::Step> path;
    while (!text.empty()) {
        const size_t slash = text.find(u'/');
        std::u16string_view step = text.substr(0, slash);
        const size_t colon = step.find(u':');
        int index = 1;
        // The place must be a number, as std::stoi throws on anything else.
        if (colon != std::u16string_view::npos) index = std::stoi(std::string(step.begin() + colon + 1, step.end()));
        path.push_back({std::u16string(step.substr(0, colon)), index});
        text = slash == std::u16string_view::npos ? std::u16string_view() : text.substr(slash + 1);
    }
    return path;
}

TEST(MarkupElementTreeTest, APagesElementIsFoundWhereTheTextLeftItsTagsOut)
{
    struct Case {
        const char* what;
        const char16_t* text;
        const char16_t* path;
        int start; // the element's start tag among the text's tags; -1 none
        int end;   // the tag that ends it
        // False when another tag closes the element, be it a following start tag or the end tag of
        // a parent.
        bool ownEnd;
    };
    // In the first nested list the tags are ul 0, li 1, li 2, ul 3, li 4, /ul 5, li 6, /ul 7. LI:3
    // therefore starts at 6, the inner li not being counted, and the outer list's end tag at 7
    // closes it.
    const Case cases[] = {
        {"html, head and body written", u"<!--c--><html><head><title>t</title></head><body><h1>x</h1><p>y</p></body></html>",
         u"HTML/BODY/P", 8, 9, true},
        {"a paragraph ended by the next", u"<p>one<p>two<div><p>three</div>", u"HTML/BODY/P:2", 1, 2, false},
        {"no third paragraph of the body", u"<p>one<p>two<div><p>three</div>", u"HTML/BODY/P:3", -1, -1, false},
        {"a paragraph in a block", u"<p>one<p>two<div><p>three</div>", u"HTML/BODY/DIV/P", 3, 4, false},
        {"html and head written, no body", u"<html><head><title>t</title><p>a<p>b</html>", u"HTML/HEAD/TITLE", 2, 3, true},
        {"html and head written, no body", u"<html><head><title>t</title><p>a<p>b</html>", u"HTML/BODY/P:2", 5, 6, false},
        {"rows without tbody", u"<table><tr><td>a<td>b<tr><td>c</table>", u"HTML/BODY/TABLE/TBODY/TR:2/TD", 5, 6, false},
        {"a cell ended by the next", u"<table><tr><td>a<td>b<tr><td>c</table>", u"HTML/BODY/TABLE/TBODY/TR/TD:2", 3, 4, false},
        {"nested lists", u"<ul><li>a<li>b<ul><li>c</ul><li>d</ul>", u"HTML/BODY/UL/LI:3", 6, 7, false},
        {"nested lists", u"<ul><li>a<li>b<ul><li>c</ul><li>d</ul>", u"HTML/BODY/UL/LI:2/UL/LI", 4, 5, false},
        {"empty elements hold nothing", u"<p>a<br>b<img src=x>c</p><p>d", u"HTML/BODY/P:2", 4, 5, false},
        {"a stray end tag changes nothing", u"<div></span><p>x</div>", u"HTML/BODY/DIV/P", 2, 3, false},
        {"definitions", u"<dl><dt>a<dd>b<dt>c</dl>", u"HTML/BODY/DL/DT:2", 3, 4, false},
        {"options", u"<select><option>a<option>b</select>", u"HTML/BODY/SELECT/OPTION:2", 2, 3, false},
        {"names in any case", u"<BODY><P>a</P></BODY>", u"HTML/BODY/P", 1, 2, true},
        {"a name the text lacks", u"<p>a</p>", u"HTML/BODY/SPAN", -1, -1, false},
        {"an element the browser added has no tags", u"<p>a</p>", u"HTML/BODY", -1, -1, false},
    };
    for (const Case& c : cases) {
        const Tags tags(c.text);
        const MarkupElementTree::Found found = MarkupElementTree(tags.tags, true).Find(Path(c.path));
        EXPECT_EQ(found.start, c.start) << c.what;
        // For an element not found only the start of -1 is checked.
        if (c.start < 0) continue;
        EXPECT_EQ(found.end, c.end) << c.what;
        EXPECT_EQ(found.ownEnd, c.ownEnd) << c.what;
    }
}

TEST(MarkupElementTreeTest, WithoutHtmlsRulesOnlyEndTagsEndElements)
{
    const Tags tags(u"<root><p><p>x</p></p><li><li/></li><br></br></root>");
    const MarkupElementTree xml(tags.tags, false);
    EXPECT_EQ(xml.Find(Path(u"root/p/p")).start, 2);
    EXPECT_EQ(xml.Find(Path(u"root/li/li")).start, 6);
    // Here br is an ordinary element: it starts at 8 and its own end tag at 9 closes it.
    EXPECT_EQ(xml.Find(Path(u"root/br")).end, 9);
    // No element is taken for one the text does not write.
    EXPECT_EQ(xml.Find(Path(u"html/root")).start, -1);
    EXPECT_EQ(xml.Find({}).start, -1);
    // An element left open runs to the text's end.
    const Tags open(u"<a><b>");
    const MarkupElementTree::Found b = MarkupElementTree(open.tags, false).Find(Path(u"a/b"));
    EXPECT_EQ(b.start, 1);
    // The tags are numbered 0 and 1, so 2 is their count, one past the last, and no index into the
    // list.
    EXPECT_EQ(b.end, 2);
    EXPECT_FALSE(b.ownEnd);
}

} // namespace
