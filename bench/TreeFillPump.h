// Pumping the window thread's messages while a project tree fills in the
// background: the thread's longest stall meanwhile (the lateness of a 5 ms
// timer) and the paints the tree got, and the items a tree holds.
#pragma once

#include "platform/mfc/CTreeCtrl.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <chrono>
#include <functional>

struct TreeFillPump {
    // The longest gap between two ticks of the timer, less its period.
    double longestStallMs = 0;
    // WM_PAINT messages of the window pumped.
    int paints = 0;

    // Pumps until `done` answers true (or two minutes pass).
    TreeFillPump(HWND window, const std::function<bool()>& done)
    {
        using Clock = std::chrono::steady_clock;
        constexpr UINT_PTR kTimer = 77;
        ::SetTimer(window, kTimer, 5, nullptr);
        auto last = Clock::now();
        const auto until = Clock::now() + std::chrono::seconds(120);
        while (!done() && Clock::now() < until) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_TIMER && msg.wParam == kTimer) {
                    const auto now = Clock::now();
                    longestStallMs = std::max(longestStallMs, std::chrono::duration<double, std::milli>(now - last).count() - 5);
                    last = now;
                    continue;
                }
                if (msg.message == WM_PAINT && msg.hwnd == window) ++paints;
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        ::KillTimer(window, kTimer);
    }

    // The items below `item` at any depth.
    static int CountItems(CTreeCtrl& tree, HTREEITEM item)
    {
        int n = 0;
        for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) n += 1 + CountItems(tree, c);
        return n;
    }
};
