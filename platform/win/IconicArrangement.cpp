// Where minimised child windows go: a grid of minimised-window slots laid
// from the parent's bottom-left corner, rightwards and then upwards.
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <vector>

namespace vesk::win {

namespace {

struct Grid {
    RECT client;
    int cx, cy, columns;

    POINT Slot(int i) const
    {
        return POINT{client.left + (i % columns) * cx, client.bottom - (i / columns + 1) * cy};
    }
};

Grid GridOf(HWND parent)
{
    Grid g{};
    ::GetClientRect(parent, &g.client);
    g.cx = std::max(1, GetSystemMetrics(SM_CXMINSPACING));
    g.cy = std::max(1, GetSystemMetrics(SM_CYMINSPACING));
    g.columns = std::max(1, static_cast<int>(Width(g.client) / g.cx));
    return g;
}

// The parent's visible minimised children other than `except`, top first.
std::vector<HWND> IconicChildren(HWND parent, HWND except)
{
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (c != except && ::IsIconic(c) && ::IsWindowVisible(c)) out.push_back(c);
    return out;
}

RECT RectInParent(HWND parent, HWND child)
{
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

POINT IconicSlot(HWND parent, HWND child)
{
    Grid g = GridOf(parent);
    std::vector<RECT> taken;
    for (HWND c : IconicChildren(parent, child)) taken.push_back(RectInParent(parent, c));
    for (int i = 0;; ++i) {
        POINT p = g.Slot(i);
        RECT slot{p.x, p.y, p.x + g.cx, p.y + g.cy};
        bool free = std::none_of(taken.begin(), taken.end(), [&](const RECT& t) {
            RECT x;
            return IntersectRect(&x, &t, &slot) != FALSE;
        });
        // Past the top, the first slot serves again rather than none.
        if (free || p.y < g.client.top) return free ? p : g.Slot(0);
    }
}

UINT ArrangeIconicInOrder(HWND parent, const std::vector<HWND>& windows)
{
    Grid g = GridOf(parent);
    int i = 0;
    for (HWND c : windows) {
        if (!::IsIconic(c)) continue;
        POINT p = g.Slot(i++);
        ::SetWindowPos(c, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return i ? static_cast<UINT>(g.cy) : 0;
}

} // namespace vesk::win

UINT ArrangeIconicWindows(HWND parent)
{
    if (!::IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto list = vesk::win::IconicChildren(parent, nullptr);
    // The order they were stacked in, bottom of the z-order last, reads left to right.
    return vesk::win::ArrangeIconicInOrder(parent, list);
}
