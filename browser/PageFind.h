// The built-in search of the views that show a page: the find text and
// options the program's find dialog shares, searched in the page's text.
#pragma once

namespace vesk::html {
class WebBrowserControl;
}

class PageFind {
public:
    // Selects the next (or previous) match of the shared find text, scrolled
    // into view: after (before) the last match while `mark` is set, else
    // from the body's start (end). A match sets `mark`; without one the
    // program beeps. The find text goes to the front of its history.
    static bool Next(vesk::html::WebBrowserControl& control, bool forward, bool& mark);
};
