// The headless display: keeps nothing on screen. Windows paint into their
// surfaces as always; tests read those and inject input (HeadlessTest.h).
// The stacking of windows is the layer's z-order alone: raising a window or
// placing it behind another has nothing to mirror here.
#include "platform/display/HeadlessDisplay.h"

namespace vesk {

DisplayBackend* CreateDefaultDisplayBackend() { return &display::HeadlessDisplay::Instance(); }

} // namespace vesk

namespace vesk::display {

HeadlessDisplay& HeadlessDisplay::Instance()
{
    static auto* d = new HeadlessDisplay;
    return *d;
}

void HeadlessDisplay::TopLevelCreated(HWND hwnd, const RECT& screenRect, DWORD, DWORD, HWND)
{
    std::lock_guard g(mu_);
    auto& t = tops_[hwnd];
    t.rect = screenRect;
}

void HeadlessDisplay::TopLevelDestroyed(HWND hwnd)
{
    std::lock_guard g(mu_);
    tops_.erase(hwnd);
}

void HeadlessDisplay::TopLevelShown(HWND hwnd, bool visible)
{
    std::lock_guard g(mu_);
    tops_[hwnd].shown = visible;
}

void HeadlessDisplay::TopLevelMoved(HWND hwnd, const RECT& screenRect)
{
    std::lock_guard g(mu_);
    tops_[hwnd].rect = screenRect;
}

void HeadlessDisplay::TopLevelTitle(HWND hwnd, std::u16string_view title)
{
    std::lock_guard g(mu_);
    tops_[hwnd].title = std::u16string(title);
}

void HeadlessDisplay::SurfaceDamaged(HWND hwnd, const RECT&)
{
    std::lock_guard g(mu_);
    ++tops_[hwnd].damageCount;
}

void HeadlessDisplay::CursorChanged(HCURSOR, UINT id)
{
    std::lock_guard g(mu_);
    cursor_ = id;
}

HeadlessDisplay::TopLevelInfo HeadlessDisplay::Info(HWND hwnd)
{
    std::lock_guard g(mu_);
    auto it = tops_.find(hwnd);
    return it == tops_.end() ? TopLevelInfo{} : it->second;
}

bool HeadlessDisplay::Knows(HWND hwnd)
{
    std::lock_guard g(mu_);
    return tops_.count(hwnd) != 0;
}

UINT HeadlessDisplay::Cursor()
{
    std::lock_guard g(mu_);
    return cursor_;
}

} // namespace vesk::display
