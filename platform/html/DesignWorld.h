// The layer's own script world on a browser control's edited pages: a
// script that runs at the start of every page apart from the page's
// scripts, and the messages it posts handed to the program.
#pragma once

#include "platform/base/windef.h"

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _JSCValue JSCValue;
struct IDispatch;

namespace vesk::html {

class WebBrowserControl;

class DesignWorld {
public:
    // The world's name (for WebBrowserControl::RunScript).
    static constexpr const char* kName = "vesk-design";
    // A message the script posted, with the view it came from.
    using Received = std::function<void(WebKitWebView* view, JSCValue* message)>;

    // Installs `script` for the pages the control loads from now on and
    // hands its `message` posts to `received`. Done once per control and
    // key: a later call only replaces `received`.
    static void Install(WebBrowserControl& control, const char* key, const char* script, const char* message,
                        Received received);
    // Runs a script in the world on the view's page; its result is dropped.
    static void Run(WebKitWebView* view, const std::string& script);

    // Runs `fn` on the thread of the control whose page handed over
    // `object` (the page's document or another of its objects), while that
    // page is shown; false, without running it, otherwise. Any thread may call.
    static bool OnPageOf(IDispatch* object, const std::function<void(WebBrowserControl& control)>& fn);
    // Runs `fn` on the control window's thread (at once on that thread);
    // not at all once the window is gone.
    static void OnControlThread(HWND control, const std::function<void()>& fn);
};

} // namespace vesk::html
