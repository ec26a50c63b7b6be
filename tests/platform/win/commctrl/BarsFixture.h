// A host window for the bar controls that records the WM_NOTIFY codes (with
// the sender's id) its children send, on top of the standard control fixture.
#pragma once

#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/win/commctrl/commctrl_common.h"

#include <algorithm>

namespace bars {

class BarTest : public stdctl::ControlTest {
protected:
    void SetUp() override
    {
        InitCommonControls();
        stdctl::ControlTest::SetUp();
        extra = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
            if (msg == WM_NOTIFY) {
                auto* nm = reinterpret_cast<NMHDR*>(lParam);
                codes.push_back(nm->code);
                if (onNotify) return onNotify(nm, r);
            }
            if (msg == WM_DRAWITEM && onDrawItem) return onDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), r);
            return false;
        };
    }
    void TearDown() override
    {
        onNotify = nullptr;
        onDrawItem = nullptr;
        stdctl::ControlTest::TearDown();
    }

    int CountCode(UINT code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    // The recorded codes among `interesting`, in order.
    std::vector<UINT> Sequence(std::initializer_list<UINT> interesting) const
    {
        std::vector<UINT> out;
        for (UINT c : codes)
            if (std::find(interesting.begin(), interesting.end(), c) != interesting.end()) out.push_back(c);
        return out;
    }

    std::vector<UINT> codes;
    std::function<bool(NMHDR*, LRESULT*)> onNotify;
    std::function<bool(DRAWITEMSTRUCT*, LRESULT*)> onDrawItem;
};

} // namespace bars
