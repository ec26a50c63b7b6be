// Named style sheets of the layer's own on a browser control's pages: each
// name holds at most one sheet, which a new text replaces (an empty text
// removes it). They style the pages the control shows from then on and the
// page shown now, at the user's level, and are no part of any page's HTML.
#pragma once

#include <string>

using WebKitWebView = struct _WebKitWebView;

namespace vesk::html {

class UserStyleSheets {
public:
    static void Replace(WebKitWebView* view, const char* name, const std::string& css);
};

} // namespace vesk::html
