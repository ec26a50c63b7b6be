// The progress bar's range, position and stepping, and what it paints.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/progress.h"

namespace {

namespace dt = vesk::display::test;

// Drives one smooth progress bar with messages alone, then paints it and samples two pixels. State
// carries through the whole test: the range and position left by one message decide what the next
// one returns, so the steps cannot be reordered.
class Progress : public bars::BarTest {};

TEST_F(Progress, RangePositionAndSteps)
{
    HWND pb = Ctl(PROGRESS_CLASS, nullptr, PBS_SMOOTH, {10, 10, 210, 30}, 90);
    EXPECT_EQ(SendMessage(pb, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessage(pb, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessage(pb, PBM_SETRANGE32, 10, 60), MAKELONG(0, 100));
    PBRANGE r{};
    SendMessage(pb, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.iLow, 10);
    EXPECT_EQ(r.iHigh, 60);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 10) << "the position is kept inside the range";
    // `returned` is the old value the message hands back, and `after` the position read next.
    // Setting clamps: 500 ends at 60. Stepping wraps: 50 + 20 passes 60 by 10 and lands on 10 + 10
    // = 20.
    struct Step {
        UINT msg;
        WPARAM w;
        LRESULT returned;
        int after;
    } steps[] = {
        {PBM_SETPOS, 30, 10, 30}, {PBM_DELTAPOS, 15, 30, 45}, {PBM_SETPOS, 500, 45, 60}, {PBM_SETPOS, static_cast<WPARAM>(-5), 60, 10},
        {PBM_SETSTEP, 20, 10, 10}, {PBM_STEPIT, 0, 10, 30}, {PBM_STEPIT, 0, 30, 50}, {PBM_STEPIT, 0, 50, 20},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SendMessage(pb, s.msg, s.w, 0), s.returned) << std::hex << s.msg;
        EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), s.after) << std::hex << s.msg;
    }
    SendMessage(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
    // Position 5 of 10 fills half of the 200-pixel bar, so x = 50 is painted and x = 150 is not.
    SendMessage(pb, PBM_SETPOS, 5, 0);
    EXPECT_EQ(SendMessage(pb, PBM_SETBARCOLOR, 0, RGB(200, 0, 0)), static_cast<LRESULT>(CLR_DEFAULT));
    UpdateWindow(pb);
    EXPECT_EQ(dt::PixelAt(pb, 50, 10), RGB(200, 0, 0));
    EXPECT_NE(dt::PixelAt(pb, 150, 10), RGB(200, 0, 0));
}

} // namespace
