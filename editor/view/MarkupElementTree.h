// The elements of a markup text as a tree built from its start and end tags,
// so that an element of a parsed document (a page's DOM) is found again in
// the text by its path of names. With HTML's rules the tree is built as a
// browser builds it: empty elements hold nothing, and the tags whose end may
// be left out (p, li, td, tr, option, head...) are ended by what ends them
// there. The elements a browser adds where the text has none (html, head,
// body, tbody, colgroup) may be missing in the text on a path.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class MarkupElementTree {
public:
    struct Tag {
        std::u16string_view name; // without "<" or "</"
        bool end = false;         // "</name"
        bool selfClosed = false;  // "<name ... />"
    };
    // One level of a path: the `index`-th child named `name` (from 1).
    struct Step {
        std::u16string name;
        int index = 1;
    };
    struct Found {
        int start = -1; // the element's start tag, -1 when none answers
        // The tag that ends the element: its own end tag (`ownEnd`), or the
        // tag that ended it without one; the tags' count when the text ends.
        int end = -1;
        bool ownEnd = false;
    };

    // The names the tags point at must outlive the tree.
    MarkupElementTree(const std::vector<Tag>& tags, bool htmlRules);

    // The element at the end of the path from the text's top.
    Found Find(const std::vector<Step>& path) const;

private:
    struct Node {
        int tag = -1;
        int end = -1;
        bool ownEnd = false;
        std::vector<int> children; // indexes of nodes_
    };
    void Open(int tagIndex);
    // Ends the open elements above and at stack position `at`, by tag `by`.
    void CloseFrom(size_t at, int by, bool own);
    // The stack position of the innermost open element named like one of
    // `names` with no element named like one of `stops` above it; 0 when none.
    size_t OpenAt(std::initializer_list<std::u16string_view> names,
                  std::initializer_list<std::u16string_view> stops) const;
    std::u16string_view NameOf(int node) const;
    int FindFrom(int node, const std::vector<Step>& path, size_t level) const;

    const std::vector<Tag>& tags_;
    bool html_;
    std::vector<Node> nodes_;  // nodes_[0] the text itself
    std::vector<int> stack_;   // open nodes, nodes_[0] first
};
