// A window's own scroll bars keep their state while they are hidden: a
// container that hides a page's bars and shows them again later, or takes
// the style bits away for a moment, must find range, page and position as
// they were.
#include "tests/platform/win/WinTestSupport.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

SCROLLINFO Read(HWND h, int bar)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(h, bar, &si));
    return si;
}

struct HideCase {
    const char* what;
    int bar;
    // How the bar is taken away and brought back.
    void (*hide)(HWND, int);
    void (*show)(HWND, int);
};

void HideByShowScrollBar(HWND h, int bar) { ShowScrollBar(h, bar, FALSE); }
void ShowByShowScrollBar(HWND h, int bar) { ShowScrollBar(h, bar, TRUE); }
DWORD Bits(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }
void HideByStyle(HWND h, int bar) { SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~static_cast<LONG>(Bits(bar))); }
void ShowByStyle(HWND h, int bar) { SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | static_cast<LONG>(Bits(bar))); }

class HiddenScrollBars : public ::testing::TestWithParam<HideCase>, public WinTest {};

TEST_P(HiddenScrollBars, KeepRangePageAndPositionWhileHiddenAndAfterwards)
{
    const HideCase& c = GetParam();
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, nullptr, {0, 0, 300, 200});
    SCROLLINFO set{sizeof set, SIF_RANGE | SIF_PAGE | SIF_POS, 3, 480, 60, 137, 0};
    SetScrollInfo(h, c.bar, &set, TRUE);
    c.hide(h, c.bar);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & static_cast<LONG>(Bits(c.bar)), 0) << c.what;
    const SCROLLINFO hidden = Read(h, c.bar);
    EXPECT_EQ(hidden.nMin, 3) << c.what;
    EXPECT_EQ(hidden.nMax, 480) << c.what;
    EXPECT_EQ(hidden.nPage, 60u) << c.what;
    EXPECT_EQ(hidden.nPos, 137) << c.what;
    // The position moves while hidden; the bar shown again has it.
    EXPECT_EQ(SetScrollPos(h, c.bar, 200, FALSE), 137) << c.what;
    c.show(h, c.bar);
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & static_cast<LONG>(Bits(c.bar)), 0) << c.what;
    const SCROLLINFO back = Read(h, c.bar);
    EXPECT_EQ(back.nMin, 3) << c.what;
    EXPECT_EQ(back.nMax, 480) << c.what;
    EXPECT_EQ(back.nPage, 60u) << c.what;
    EXPECT_EQ(back.nPos, 200) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenScrollBars,
                         ::testing::Values(HideCase{"horizontal, ShowScrollBar", SB_HORZ, HideByShowScrollBar, ShowByShowScrollBar},
                                           HideCase{"vertical, ShowScrollBar", SB_VERT, HideByShowScrollBar, ShowByShowScrollBar},
                                           HideCase{"horizontal, style bit", SB_HORZ, HideByStyle, ShowByStyle},
                                           HideCase{"vertical, style bit", SB_VERT, HideByStyle, ShowByStyle}),
                         [](const auto& info) { return std::string(info.param.bar == SB_HORZ ? "Horz" : "Vert") +
                                                       (info.param.hide == HideByStyle ? "Style" : "ShowScrollBar"); });

} // namespace
