// The display back end in use, and what the layer tells it about top-level
// windows.
#include "platform/win/WinInternal.h"

namespace vesk {

namespace {
// Hands out one process-wide display back end through an atomic pointer, falling back to a default
// on first use, and forwards top-level window moves and shows to it.
std::atomic<DisplayBackend*> g_backend{nullptr};
}

DisplayBackend* CurrentDisplayBackend()
{
    DisplayBackend* b = g_backend.load();
    if (b) return b;
    static DisplayBackend* fallback = CreateDefaultDisplayBackend();
    DisplayBackend* expected = nullptr;
    // Swaps in the fallback only while the pointer is still null, so a back end set meanwhile by
    // SetDisplayBackend wins; the final load returns whichever stands.
    g_backend.compare_exchange_strong(expected, fallback);
    return g_backend.load();
}

void SetDisplayBackend(DisplayBackend* backend) { g_backend.store(backend); }

cairo_surface_t* TopLevelSurface(HWND hwnd)
{
    auto w = win::GetWndQuiet(hwnd);
    if (!w) return nullptr;
    win::UserLock g(win::UserMutex());
    return win::IsTopLevel(w.get()) ? w->surface : nullptr;
}

} // namespace vesk

namespace vesk::win {

void TopLevelGeometryToBackend(HWND hwnd, bool shownChanged, bool visible, bool moved, const RECT& screenRect)
{
    DisplayBackend* b = CurrentDisplayBackend();
    if (moved) b->TopLevelMoved(hwnd, screenRect);
    if (shownChanged) b->TopLevelShown(hwnd, visible);
}

} // namespace vesk::win
