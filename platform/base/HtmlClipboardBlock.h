// The clipboard's "HTML Format" block: a header of byte offsets (StartHTML,
// EndHTML, StartFragment, EndFragment) followed by UTF-8 HTML. Other
// programs on X offer and take plain "text/html" instead: the clipboard
// wraps what they give into a block and serves a block's fragment to them.
#pragma once

#include <string>
#include <string_view>

class HtmlClipboardBlock {
public:
    // A block holding the UTF-8 `fragment` in a document of its own, with
    // the header's byte offsets (no terminating zero).
    static std::string Wrap(std::string_view fragment);

    // A block's HTML: the bytes from StartHTML to EndHTML, or with
    // `fragment` from StartFragment to EndFragment where the header has
    // them. The text is taken up to its first zero; offsets past it are
    // clamped to it, reversed ones give nothing, and a block without
    // offsets is taken whole.
    static std::string_view Html(std::string_view block, bool fragment);
};
