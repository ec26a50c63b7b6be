// The browser engine the controls share: one engine context per process,
// whose caches and stores go under a folder the program chooses, and the
// registration of the browser control's classes in the class table.
#pragma once

#include "platform/base/windef.h"

#include <string>

using WebKitWebContext = struct _WebKitWebContext;
using JSCContext = struct _JSCContext;

namespace vesk::html {

class BrowserEngine {
public:
    // The class ids the control is created under: the system browser control
    // and the second control kind, both served by this engine.
    static const CLSID& ControlClass();
    static const CLSID& SecondControlClass();

    // Registers the control under both class ids when the GTK back end is
    // installed, with its data under `dataFolder` (empty: the user's cache
    // folder). False, and nothing registered, without the GTK back end.
    static bool Register(const std::u16string& dataFolder);
    // Whether controls can be made now (the GTK back end is installed).
    static bool Available();
    // The shared engine context (made at first use); null when unavailable.
    static WebKitWebContext* Context();
    // The engine makes the script context of the values pages hand this
    // process (script answers, page messages) when one first comes, and
    // drops it after a while without any, which ends its script machine.
    // That end runs this program's own copy of the standard library's
    // shared-pointer code over the engine's objects, built without type
    // information, and a sanitized build's type check stops the program
    // there. Every such context is kept for the life of the process: the
    // engine then keeps using the one it has.
    static void KeepScriptContext(JSCContext* context);
};

} // namespace vesk::html
