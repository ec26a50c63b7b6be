// The selection of a browser control's page, as an editing host sees it: its
// type, its text, searching the page's body text for a string from the
// selection on (the match becomes the selection and is scrolled into view)
// and replacing the selected text as the user's own edit, so the engine's
// undo history takes it back.
#pragma once

#include <string>
#include <string_view>

namespace vesk::html {

class WebBrowserControl;

class PageSelection {
public:
    enum class Type { None = 0, Caret = 1, Text = 2, Control = 3 };
    // How a search matches: the flags of the find dialog's text ranges.
    enum FindFlags : unsigned { WholeWord = 2, MatchCase = 4 };

    explicit PageSelection(WebBrowserControl& control) : control_(control) {}

    Type GetType();
    // The selected text; empty without a text selection.
    std::u16string GetText();
    // Searches the body's text for `text` after the selection (forwards) or
    // before it (backwards); from the body's start or end without one, or
    // when `fromSelection` is false. The search does not wrap. A match
    // becomes the selection: true.
    bool Find(std::u16string_view text, bool forward, unsigned flags, bool fromSelection = true);
    // Replaces the selected text by `text` in an editable page; false when
    // nothing is selected or the page is not editable.
    bool ReplaceText(std::u16string_view text);

private:
    WebBrowserControl& control_;
};

} // namespace vesk::html
