// The headless display back end: the default, and the one every test uses.
// It records what the layer tells it about top-level windows so that tests
// can check it (title, shown, position, how often pixels were presented).
#pragma once

#include "platform/win/DisplayBackend.h"

#include <map>
#include <mutex>
#include <string>

namespace vesk::display {

class HeadlessDisplay final : public DisplayBackend {
public:
    static HeadlessDisplay& Instance();

    struct TopLevelInfo {
        RECT rect{};
        bool shown = false;
        std::u16string title;
        int damageCount = 0;
    };
    TopLevelInfo Info(HWND hwnd);
    bool Knows(HWND hwnd);
    UINT Cursor();

    void TopLevelCreated(HWND hwnd, const RECT& screenRect, DWORD style, DWORD exStyle, HWND owner) override;
    void TopLevelDestroyed(HWND hwnd) override;
    void TopLevelShown(HWND hwnd, bool visible) override;
    void TopLevelMoved(HWND hwnd, const RECT& screenRect) override;
    void TopLevelTitle(HWND hwnd, std::u16string_view title) override;
    void SurfaceDamaged(HWND hwnd, const RECT& rect) override;
    void CursorChanged(HCURSOR cursor, UINT standardCursorId) override;

private:
    std::mutex mu_;
    std::map<HWND, TopLevelInfo> tops_;
    UINT cursor_ = 0;
};

} // namespace vesk::display
