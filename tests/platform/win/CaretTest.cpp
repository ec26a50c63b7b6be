// The caret blinks while shown: the owner thread's message loop inverts it
// every blink time, with no message the program sees, and hiding, moving,
// destroying or painting over it never leaves inverted pixels behind.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr UINT kBlink = 80;

class CaretBlink : public ::testing::Test, public WinTest {
protected:
    CaretBlink() { SetCaretBlinkTime(kBlink); }
    ~CaretBlink() override
    {
        DestroyCaret();
        SetCaretBlinkTime(530);
    }

    // Runs the message loop for `ms`, noting every message it takes out and
    // the caret pixel's changes.
    int PumpFor(int ms, HWND h, POINT at, std::vector<UINT>* seen = nullptr)
    {
        int changes = 0;
        COLORREF last = dt::PixelAt(h, at.x, at.y);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (seen) seen->push_back(m.message);
                DispatchMessage(&m);
            }
            COLORREF now = dt::PixelAt(h, at.x, at.y);
            if (now != last) ++changes;
            last = now;
        }
        return changes;
    }
};

TEST_F(CaretBlink, ShownCaretTogglesEveryBlinkTimeWithoutMessages)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    dt::PumpUntilIdle();
    EXPECT_EQ(GetCaretBlinkTime(), kBlink);
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    // Created hidden: the loop leaves its pixels alone.
    EXPECT_EQ(PumpFor(3 * kBlink, h, {5, 5}), 0);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    ShowCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kBlack);
    std::vector<UINT> seen;
    int changes = PumpFor(10 * kBlink, h, {5, 5}, &seen);
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 11);
    for (UINT m : seen) {
        EXPECT_NE(m, static_cast<UINT>(WM_TIMER));
        EXPECT_NE(m, 0x0118u); // WM_SYSTIMER
    }
    EXPECT_EQ(MessageLog::Get().Count(h, WM_TIMER), 0);
    // Only the caret's own pixels change, and only the inverse of the background.
    COLORREF px = dt::PixelAt(h, 5, 5);
    EXPECT_TRUE(px == kBlack || px == kWhite);
    EXPECT_EQ(dt::PixelAt(h, 7, 5), kWhite);
    EXPECT_EQ(dt::PixelAt(h, 5, 15), kWhite);
    // Without a message loop nothing blinks.
    COLORREF before = dt::PixelAt(h, 5, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kBlink));
    EXPECT_EQ(dt::PixelAt(h, 5, 5), before);
}

TEST_F(CaretBlink, HideMoveAndDestroyRestoreThePixelsInEitherPhase)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    dt::PumpUntilIdle();
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    ShowCaret(h);
    // Wait for the "off" phase, then act on the caret from there.
    auto waitFor = [&](COLORREF c) {
        for (int i = 0; i < 100 && dt::PixelAt(h, 5, 5) != c; ++i) PumpFor(5, h, {5, 5});
        return dt::PixelAt(h, 5, 5) == c;
    };
    ASSERT_TRUE(waitFor(kWhite));
    HideCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    EXPECT_EQ(PumpFor(3 * kBlink, h, {5, 5}), 0); // a hidden caret does not blink
    ShowCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kBlack); // showing starts with the caret on
    ASSERT_TRUE(waitFor(kWhite));
    SetCaretPos(20, 20); // moving shows it at once at the new place
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    EXPECT_EQ(dt::PixelAt(h, 20, 20), kBlack);
    PumpFor(kBlink / 2, h, {20, 20});
    EXPECT_EQ(dt::PixelAt(h, 20, 20), kBlack); // and it stays on a full phase
    EXPECT_GE(PumpFor(3 * kBlink, h, {20, 20}), 2);
    for (int i = 0; i < 100 && dt::PixelAt(h, 20, 20) != kBlack; ++i) PumpFor(5, h, {20, 20});
    ASSERT_EQ(dt::PixelAt(h, 20, 20), kBlack);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(dt::PixelAt(h, 20, 20), kWhite);
    EXPECT_EQ(PumpFor(3 * kBlink, h, {20, 20}), 0);
}

TEST_F(CaretBlink, PaintingOverTheCaretHidesItForThePaint)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    dt::PumpUntilIdle();
    COLORREF underDuringPaint = 0x12345678;
    SetHandler(h, [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        underDuringPaint = dt::PixelAt(hwnd, 5, 5);
        RECT all{0, 0, 60, 60};
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        *r = 0;
        return true;
    });
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    ShowCaret(h);
    ASSERT_EQ(dt::PixelAt(h, 5, 5), kBlack);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(underDuringPaint, kWhite); // the caret was taken off before the paint
    // Back on over the new background, as its inverse; the rest is red.
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(0, 255, 255));
    EXPECT_EQ(dt::PixelAt(h, 8, 5), RGB(255, 0, 0));
    // It keeps blinking between the two, never leaving a stale inverse.
    PumpFor(5 * kBlink, h, {5, 5});
    COLORREF px = dt::PixelAt(h, 5, 5);
    EXPECT_TRUE(px == RGB(0, 255, 255) || px == RGB(255, 0, 0));
    HideCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(255, 0, 0));
}

TEST_F(CaretBlink, GetDcOnTheCaretWindowHidesItUntilReleased)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 0, 160, 60});
    dt::PumpUntilIdle();
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    ShowCaret(h);
    HDC elsewhere = GetDC(other);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kBlack); // another window's DC leaves it alone
    HDC dc = GetDC(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    HDC dc2 = GetWindowDC(h);
    // Drawing through the DC over the caret's place, with the loop running.
    RECT r{0, 0, 20, 20};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EXPECT_EQ(PumpFor(3 * kBlink, h, {5, 5}), 0);
    ReleaseDC(h, dc2);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(0, 0, 255)); // still held by the first DC
    ReleaseDC(h, dc);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(255, 255, 0)); // back, over the new pixels
    ReleaseDC(other, elsewhere);
    HideCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(0, 0, 255));
}

} // namespace
