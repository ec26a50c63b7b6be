// A display for tests that watch one thing the layer asks of the display:
// every other request is taken and does nothing.
#pragma once

#include "platform/win/DisplayBackend.h"

class QuietDisplay : public vesk::DisplayBackend {
public:
    void TopLevelCreated(HWND, const RECT&, DWORD, DWORD, HWND) override {}
    void TopLevelDestroyed(HWND) override {}
    void TopLevelShown(HWND, bool) override {}
    void TopLevelMoved(HWND, const RECT&) override {}
    void TopLevelTitle(HWND, std::u16string_view) override {}
    void SurfaceDamaged(HWND, const RECT&) override {}
};
