#include "platform/html/WebKitLibrary.h"

namespace vesk::html {

namespace {

// The engine's main library; its script engine and HTTP library come with it.
LateLibrary& Engine()
{
    static LateLibrary* engine = new LateLibrary("libwebkit2gtk-4.1.so.0", "The browser engine");
    return *engine;
}

} // namespace

bool WebKitLibrary::Load() { return Engine().Load(); }

void* WebKitLibrary::Function(const char* name) { return Engine().Function(name); }

} // namespace vesk::html
