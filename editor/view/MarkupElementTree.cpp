#include "editor/view/MarkupElementTree.h"

#include <algorithm>
#include <initializer_list>

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Lower(x) == Lower(y);
           });
}

bool OneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::u16string_view n) { return SameName(name, n); });
}

// Elements that hold nothing: they have no end tag.
constexpr std::initializer_list<std::u16string_view> kEmpty = {
    u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed", u"frame", u"hr", u"img",
    u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr"};

// Start tags that end an open paragraph.
constexpr std::initializer_list<std::u16string_view> kEndsParagraph = {
    u"address", u"article", u"aside", u"blockquote", u"center", u"details", u"dialog", u"dir", u"div",
    u"dl", u"dd", u"dt", u"fieldset", u"figcaption", u"figure", u"footer", u"form", u"h1", u"h2", u"h3",
    u"h4", u"h5", u"h6", u"header", u"hgroup", u"hr", u"li", u"listing", u"main", u"menu", u"nav", u"ol",
    u"p", u"plaintext", u"pre", u"section", u"summary", u"table", u"ul", u"xmp"};

// Where a paragraph's scope ends: a paragraph outside them stays open.
constexpr std::initializer_list<std::u16string_view> kParagraphScope = {
    u"applet", u"button", u"caption", u"html", u"marquee", u"object", u"table", u"td", u"template", u"th"};

// What a head holds.
constexpr std::initializer_list<std::u16string_view> kHeadContent = {
    u"base", u"basefont", u"bgsound", u"link", u"meta", u"noframes", u"noscript", u"script", u"style", u"template",
    u"title"};

// Elements a browser adds around what the text holds when the text has none.
constexpr std::initializer_list<std::u16string_view> kImplied = {u"html", u"head", u"body", u"tbody", u"colgroup"};

} // namespace

MarkupElementTree::MarkupElementTree(const std::vector<Tag>& tags, bool htmlRules) : tags_(tags), html_(htmlRules)
{
    nodes_.emplace_back();
    stack_.push_back(0);
    for (int i = 0; i < static_cast<int>(tags.size()); ++i) {
        const Tag& tag = tags[i];
        if (tag.name.empty()) continue;
        if (!tag.end) {
            Open(i);
            continue;
        }
        // An end tag ends its innermost open element and all within it; one
        // with nothing of its name open is ignored.
        for (size_t at = stack_.size(); at-- > 1;)
            if (SameName(NameOf(stack_[at]), tag.name)) {
                CloseFrom(at, i, true);
                break;
            }
    }
    CloseFrom(1, static_cast<int>(tags.size()), false);
}

std::u16string_view MarkupElementTree::NameOf(int node) const
{
    return nodes_[node].tag < 0 ? std::u16string_view() : tags_[nodes_[node].tag].name;
}

void MarkupElementTree::CloseFrom(size_t at, int by, bool own)
{
    if (at == 0 || at >= stack_.size()) return;
    for (size_t i = at; i < stack_.size(); ++i) {
        nodes_[stack_[i]].end = by;
        nodes_[stack_[i]].ownEnd = own && i == at;
    }
    stack_.resize(at);
}

size_t MarkupElementTree::OpenAt(std::initializer_list<std::u16string_view> names,
                                 std::initializer_list<std::u16string_view> stops) const
{
    for (size_t at = stack_.size(); at-- > 1;) {
        const std::u16string_view name = NameOf(stack_[at]);
        if (OneOf(name, names)) return at;
        if (OneOf(name, stops)) return 0;
    }
    return 0;
}

void MarkupElementTree::Open(int tagIndex)
{
    const Tag& tag = tags_[tagIndex];
    const std::u16string_view name = tag.name;
    if (html_) {
        // The elements this one ends where their end tags were left out,
        // from the outermost of them on.
        size_t ends = 0;
        const auto also = [&](size_t at) {
            if (at && (!ends || at < ends)) ends = at;
        };
        if (OneOf(name, kEndsParagraph)) also(OpenAt({u"p"}, kParagraphScope));
        if (SameName(name, u"li")) also(OpenAt({u"li"}, {u"ul", u"ol", u"menu", u"table"}));
        if (OneOf(name, {u"dt", u"dd"})) also(OpenAt({u"dt", u"dd"}, {u"dl", u"table"}));
        if (OneOf(name, {u"td", u"th"})) also(OpenAt({u"td", u"th"}, {u"tr", u"table"}));
        if (OneOf(name, {u"tr", u"thead", u"tbody", u"tfoot"})) also(OpenAt({u"tr"}, {u"table"}));
        if (OneOf(name, {u"thead", u"tbody", u"tfoot"})) also(OpenAt({u"thead", u"tbody", u"tfoot"}, {u"table"}));
        if (SameName(name, u"option")) also(OpenAt({u"option"}, {u"select", u"datalist", u"optgroup"}));
        if (SameName(name, u"optgroup")) also(OpenAt({u"optgroup", u"option"}, {u"select"}));
        // The head holds only what describes the page: the page's content
        // ends it.
        if (!stack_.empty() && SameName(NameOf(stack_.back()), u"head") && !OneOf(name, kHeadContent))
            also(stack_.size() - 1);
        CloseFrom(ends, tagIndex, false);
    }
    const int node = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{tagIndex, tagIndex, false, {}});
    nodes_[stack_.back()].children.push_back(node);
    if (tag.selfClosed || (html_ && OneOf(name, kEmpty))) return;
    stack_.push_back(node);
}

int MarkupElementTree::FindFrom(int node, const std::vector<Step>& path, size_t level) const
{
    if (level == path.size()) return node;
    const Step& step = path[level];
    int count = 0;
    for (int child : nodes_[node].children)
        if (SameName(NameOf(child), step.name) && ++count == step.index) return FindFrom(child, path, level + 1);
    // An element the browser added: the text's element holds its children.
    // (One the path ends at has no tags to answer with.)
    if (html_ && count == 0 && level + 1 < path.size() && OneOf(step.name, kImplied))
        return FindFrom(node, path, level + 1);
    return -1;
}

MarkupElementTree::Found MarkupElementTree::Find(const std::vector<Step>& path) const
{
    const int node = path.empty() ? -1 : FindFrom(0, path, 0);
    if (node <= 0) return Found{};
    return Found{nodes_[node].tag, nodes_[node].end, nodes_[node].ownEnd};
}
