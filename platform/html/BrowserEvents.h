// What a browser control tells the window that hosts it, in the order the
// engine goes through a navigation: before it (which may cancel it), when
// the new page is committed, when it is complete, or when it failed.
#pragma once

#include <string>

namespace vesk::html {

class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // A navigation to `url` is about to start; true in `cancel` stops it.
    virtual void BeforeNavigate2(const std::u16string& url, bool topLevel, bool* cancel) {}
    // The page at `url` replaced the one shown.
    virtual void NavigateComplete2(const std::u16string& url) {}
    // The page at `url` (the top document) has loaded.
    virtual void DocumentComplete(const std::u16string& url) {}
    // `url` could not be loaded; `status` is the engine's error code. True in
    // `cancel` keeps the control from showing its error page.
    virtual void NavigateError(const std::u16string& url, int status, bool* cancel) {}
    // The page's title changed.
    virtual void TitleChange(const std::u16string& title) {}
};

} // namespace vesk::html
