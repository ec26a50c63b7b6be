// Showing, sizing or re-framing a window paints its frame and background
// inside SetWindowPos/ShowWindow (WM_NCPAINT then WM_ERASEBKGND, before
// WM_WINDOWPOSCHANGED), while WM_PAINT waits in the queue; RedrawWindow's
// RDW_ERASENOW and RDW_UPDATENOW do the same work at once.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Checks which messages a window gets while a call that shows, sizes or redraws it is still
// running. Each test lets the queue run dry, clears the shared log, acts, and reads the log before
// pumping again, so whatever it finds was sent from inside the call. A paint that is merely due
// shows up in a later pump or through GetUpdateRect.
const std::vector<UINT> kWatched = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND,
                                    WM_WINDOWPOSCHANGED, WM_PAINT};

class ShowPaint : public ::testing::Test, public WinTest {
protected:
    // Keeps the watched messages of one window in the order they were logged, so unrelated
    // messages and other windows cannot upset an exact comparison.
    std::vector<UINT> Messages(HWND h)
    {
        std::vector<UINT> out;
        for (auto& [w, m] : MessageLog::Get().Sequence(kWatched))
            if (w == h) out.push_back(m);
        return out;
    }
};

TEST_F(ShowPaint, FrameAndBackgroundArePaintedInsideTheCall)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        std::vector<UINT> expected;
    };
    // WM_SHOWWINDOW comes first only for ShowWindow; the case that shows the window through
    // SWP_SHOWWINDOW expects the same list without it.
    const std::vector<UINT> shown = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND,
                                     WM_WINDOWPOSCHANGED};
    const std::vector<UINT> resized = {WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED};
    std::vector<Case> cases = {
        {"ShowWindow popup", WS_POPUP | WS_BORDER, [](HWND h) { ShowWindow(h, SW_SHOWNA); }, shown},
        {"ShowWindow overlapped", WS_OVERLAPPEDWINDOW, [](HWND h) { ShowWindow(h, SW_SHOW); }, shown},
        {"SWP_SHOWWINDOW", WS_POPUP | WS_BORDER,
         [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         {WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}},
        {"resize", WS_POPUP | WS_BORDER | WS_VISIBLE,
         [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }, resized},
        {"frame change", WS_POPUP | WS_BORDER | WS_VISIBLE,
         [](HWND h) {
             // Position and size stay as they are, so SWP_FRAMECHANGED alone has to cause the
             // painting.
             SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         },
         resized},
        {"move only", WS_POPUP | WS_BORDER | WS_VISIBLE,
         [](HWND h) { SetWindowPos(h, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {"SWP_NOREDRAW", WS_POPUP | WS_BORDER | WS_VISIBLE,
         [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 170, 130, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW); },
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window starts at 100 by 80, so 150 by 120 and 170 by 130 are real size changes, and
        // 30,30 is a real move.
        HWND h = Make(c.style, nullptr, {10, 10, 110, 90});
        ASSERT_TRUE(h);
        // Gets the messages of creation, and the first paint of a visible window, out of the way.
        dt::PumpUntilIdle();
        MessageLog::Get().Clear();
        c.act(h);
        EXPECT_EQ(Messages(h), c.expected);
        // The client area still waits for its WM_PAINT, now without erasing.
        MessageLog::Get().Clear();
        dt::PumpUntilIdle();
        auto after = Messages(h);
        // True for the cases that painted: a resize expects 4 messages, more than 2, and
        // ShowWindow 5, more than 3. A plain move expects 2 and is left out. The exact match also
        // rules out a second erase.
        if (c.expected.size() > 2 + (c.expected[0] == WM_SHOWWINDOW ? 1u : 0u)) {
            EXPECT_EQ(after, std::vector<UINT>{WM_PAINT});
        }
        DestroyWindow(h);
    }
}

TEST_F(ShowPaint, ChildShownWithItsParentIsErasedInsideTheCall)
{
    HWND parent = Make(WS_POPUP, nullptr, {10, 10, 210, 160});
    // The child is marked visible but stays hidden with its parent, so its first painting falls
    // into the ShowWindow call below.
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, parent, {10, 10, 60, 60});
    dt::PumpUntilIdle();
    MessageLog::Get().Clear();
    ShowWindow(parent, SW_SHOWNA);
    auto seq = MessageLog::Get().Sequence({WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED});
    // The parent paints before the child on top of it, and its WM_WINDOWPOSCHANGED waits until
    // both are done.
    std::vector<std::pair<HWND, UINT>> expected = {{parent, WM_NCPAINT}, {parent, WM_ERASEBKGND},
                                                   {child, WM_NCPAINT},  {child, WM_ERASEBKGND},
                                                   {parent, WM_WINDOWPOSCHANGED}};
    EXPECT_EQ(seq, expected);
}

TEST_F(ShowPaint, RedrawWindowEraseNowAndUpdateNow)
{
    HWND h = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, {10, 10, 110, 90});
    dt::PumpUntilIdle();
    MessageLog::Get().Clear();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ERASENOW);
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE)); // the paint itself is still due
    MessageLog::Get().Clear();
    // Nothing new is invalidated: this delivers the paint left over from the first call. The
    // background is already erased, so WM_PAINT comes alone.
    RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(Messages(h), std::vector<UINT>{WM_PAINT});
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    MessageLog::Get().Clear();
    // Without RDW_ERASENOW, the update itself has to bring the frame and the background first.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));
}

} // namespace
