#include "app/shared/BrowserControl.h"

#include "platform/com/objbase.h"

namespace {
// The embedded web-browser control's class.
constexpr CLSID kBrowserControlClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
} // namespace

bool BrowserControlInstalled()
{
    // A lookup in the in-memory class table: cheap enough for every idle
    // update, and right when a class is registered while the program runs.
    LPOLESTR progId = nullptr;
    const bool found = SUCCEEDED(::ProgIDFromCLSID(kBrowserControlClass, &progId)) && progId;
    if (progId) ::CoTaskMemFree(progId);
    return found;
}
