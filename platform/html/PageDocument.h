// The document of a browser control's page as program code reaches it
// through the members of the older document interfaces: the collection of
// all elements with `tags(name)` and `item(name or index, index)`, the
// selection's `type` ("None", "Text", "Control") and `createRange()`, the
// body's `createTextRange()`, `parentWindow`, and text ranges. The same
// members answer a script that holds the page's document (a browser's
// `Document`); the page's own scripts do not see them.
#pragma once

#include "platform/com/ComPtr.h"

#include <string>
#include <string_view>

namespace vesk::html {

class WebBrowserControl;

class PageDocument {
public:
    // A text range of the page: a stretch of the body's text.
    class TextRange {
    public:
        // How findText matches.
        enum FindFlags : long { WholeWord = 2, MatchCase = 4 };

        TextRange() = default;
        explicit TextRange(IDispatch* range) : range_(range) {}
        explicit operator bool() const { return range_ != nullptr; }

        // Moves the range to the first match of `text` within `count`
        // characters from its start (forwards, count > 0) or before its end
        // (backwards, count < 0); true when found, else the range stays.
        bool FindText(std::u16string_view text, long count, long flags);
        // The range shrinks to its start or its end.
        bool Collapse(bool toStart);
        // A text that stands for the range's place, and the range moved back
        // to such a place (false for a text that is no bookmark).
        std::u16string GetBookmark();
        bool MoveToBookmark(std::u16string_view bookmark);
        // The range becomes the page's selection.
        bool Select();
        // Scrolls the range's start to the top of the view (or its end to
        // the bottom).
        bool ScrollIntoView(bool alignToTop);
        std::u16string Text();

    private:
        CComPtr<IDispatch> range_;
    };

    // The script the engine runs at the start of every page: the members
    // above, reached through the page's bridge.
    static const char* PageScript();

    // The control's document now; empty without a page or when the page did
    // not answer within the time.
    PageDocument(WebBrowserControl& control, unsigned timeoutMs);
    explicit PageDocument(IDispatch* document) : document_(document) {}
    explicit operator bool() const { return document_ != nullptr; }
    IDispatch* GetDispatch() const { return document_; }

    // all.tags(tag).item(name, 0): the first element of the tag whose name
    // or id is `name`; null without one.
    CComPtr<IDispatch> TagItem(std::u16string_view tag, std::u16string_view name);
    // selection.type; empty when the page did not answer.
    std::u16string SelectionType();
    // body.createTextRange(): all of the body's text.
    TextRange CreateBodyRange();
    // parentWindow.scrollTo(x, y).
    bool ScrollTo(long x, long y);
    // An element's distance from the top of the page: its offsetTop and its
    // offset parents', with their borders (clientTop).
    static bool PageTop(IDispatch* element, long* top);

private:
    CComPtr<IDispatch> document_;
};

} // namespace vesk::html
