// Two-dimensional positioning on a browser control's edited pages: while the
// page is in design mode, an absolutely positioned element is moved by
// dragging it with the left button (the page's text selection does not
// start there). At the drop the host's edit host snaps the element's new
// rectangle (handle 0: the element moved) and the element takes the
// rectangle's left and top as its style's "left" and "top". The layer's
// own script runs in a script world of its own, apart from the page's
// scripts, and adds nothing to the page's HTML but the new position.
#pragma once

#include "platform/base/windef.h"

#include <functional>

namespace vesk::html {

class WebBrowserControl;

class DesignPositioning {
public:
    // Snaps a dragged element's rectangle (in the page's coordinates of
    // style left/top) in place; the handle being dragged, 0 for a move.
    using SnapRect = std::function<void(RECT& rect, int handle)>;

    // Turns dragging on for the pages the control loads from now on; `snap`
    // may be empty (the dropped place stays).
    static void Enable(WebBrowserControl& control, SnapRect snap);
};

} // namespace vesk::html
