// After a window changes size every visible part of it is painted again:
// the frame, the children its WM_SIZE handler moved, and the children a
// parent without WS_CLIPCHILDREN erased over after they had painted.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/base/wintime.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A class that only erases, with a grey brush, as an MDI client does.
void RegisterGreyClass()
{
    static bool done = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LogProc;
        wc.hbrBackground = CreateSolidBrush(kGrey);
        wc.lpszClassName = u"ResizeGrey";
        return RegisterClassEx(&wc) != 0;
    }();
    (void)done;
}

class ResizeRepaint : public ::testing::Test, public WinTest {
protected:
    ResizeRepaint() { RegisterGreyClass(); }

    void PaintsWith(HWND h, COLORREF color)
    {
        SetHandler(h, [color](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT all;
            GetClientRect(hwnd, &all);
            HBRUSH b = CreateSolidBrush(color);
            FillRect(dc, &all, b);
            DeleteObject(b);
            EndPaint(hwnd, &ps);
            *r = 0;
            return true;
        });
    }

    // A frame laid out as the program's main window: no WS_CLIPCHILDREN, a
    // white background, a grey area that only erases (the MDI client) with
    // a painted document window in it, and a painted bar along the bottom.
    // WM_SIZE moves the bar first and then sizes the area to what is left.
    void MakeFrame()
    {
        frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
        area = Make(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, frame, {0, 0, 100, 100}, 0, u"ResizeGrey");
        doc = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, area, {5, 5, 105, 65});
        bar = Make(WS_CHILD | WS_VISIBLE, frame, {0, 100, 100, 120});
        PaintsWith(doc, kRed);
        PaintsWith(bar, kBlue);
        HWND a = area, b = bar;
        SetHandler(frame, [a, b](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
            if (msg == WM_SIZE) {
                const int cx = LOWORD(lp), cy = HIWORD(lp);
                MoveWindow(b, 0, cy - 20, cx, 20, TRUE);
                MoveWindow(a, 0, 0, cx, cy - 20, TRUE);
            }
            return false;
        });
        RECT c;
        GetClientRect(frame, &c);
        SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        dt::PumpUntilIdle();
    }

    // Every part shows its own colour where it is now, and nothing waits.
    void ExpectAllPainted()
    {
        RECT c, ac;
        GetClientRect(frame, &c);
        GetClientRect(area, &ac);
        EXPECT_EQ(dt::PixelAt(doc, 10, 10), kRed);
        EXPECT_EQ(dt::PixelAt(area, ac.right - 3, ac.bottom - 3), kGrey) << "the area's far corner";
        EXPECT_EQ(dt::PixelAt(area, 150, 5), kGrey) << "beside the document window";
        EXPECT_EQ(dt::PixelAt(bar, 3, 3), kBlue);
        EXPECT_EQ(dt::PixelAt(frame, c.right - 3, c.bottom - 3), kBlue) << "the bar at its new place";
        for (HWND h : {frame, area, doc, bar}) EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    }

    HWND frame = nullptr, area = nullptr, doc = nullptr, bar = nullptr;
};

TEST_F(ResizeRepaint, MaximiseRestoreAndResizePaintEveryPartAgain)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
    };
    const std::vector<Case> cases = {
        {"SW_MAXIMIZE", [](HWND f) { ShowWindow(f, SW_MAXIMIZE); }},
        {"SC_MAXIMIZE", [](HWND f) { SendMessage(f, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {"maximise then restore",
         [](HWND f) {
             ShowWindow(f, SW_MAXIMIZE);
             dt::PumpUntilIdle();
             SendMessage(f, WM_SYSCOMMAND, SC_RESTORE, 0);
         }},
        {"made larger", [](HWND f) { SetWindowPos(f, nullptr, 0, 0, 600, 450, SWP_NOMOVE | SWP_NOZORDER); }},
        {"made smaller", [](HWND f) { SetWindowPos(f, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFrame();
        ASSERT_NO_FATAL_FAILURE(ExpectAllPainted());
        c.act(frame);
        dt::PumpUntilIdle();
        ExpectAllPainted();
        DestroyWindow(frame);
    }
}

TEST_F(ResizeRepaint, AParentErasingOverItsChildrenHasThemPaintedAgain)
{
    HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 150});
    HWND child = Make(WS_CHILD | WS_VISIBLE, parent, {10, 10, 110, 80}, 0, u"ResizeGrey");
    HWND painted = Make(WS_CHILD | WS_VISIBLE, parent, {120, 10, 190, 80});
    PaintsWith(painted, kRed);
    dt::PumpUntilIdle();
    ASSERT_EQ(dt::PixelAt(child, 5, 5), kGrey);
    // The parent's background is due while the children are already done:
    // its erase goes right over them, so they paint again after it.
    InvalidateRect(parent, nullptr, TRUE);
    RedrawWindow(child, nullptr, nullptr, RDW_ERASENOW | RDW_UPDATENOW);
    RedrawWindow(painted, nullptr, nullptr, RDW_ERASENOW | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(parent, 150, 120), kWhite);
    EXPECT_EQ(dt::PixelAt(child, 5, 5), kGrey);
    EXPECT_EQ(dt::PixelAt(painted, 5, 5), kRed);
}

// Work the display does for a window while its thread sits in a message
// wait (a configure from the X server resizing it) wakes that wait, so the
// paints it caused are not left until some other input arrives.
class ResizeInsideWait : public vesk::DisplayBackend {
public:
    explicit ResizeInsideWait(vesk::DisplayBackend* inner) : inner_(inner) {}
    void TopLevelCreated(HWND h, const RECT& r, DWORD s, DWORD x, HWND o) override { inner_->TopLevelCreated(h, r, s, x, o); }
    void TopLevelDestroyed(HWND h) override { inner_->TopLevelDestroyed(h); }
    void TopLevelShown(HWND h, bool v) override { inner_->TopLevelShown(h, v); }
    void TopLevelMoved(HWND h, const RECT& r) override { inner_->TopLevelMoved(h, r); }
    void TopLevelTitle(HWND h, std::u16string_view t) override { inner_->TopLevelTitle(h, t); }
    void SurfaceDamaged(HWND h, const RECT& r) override { inner_->SurfaceDamaged(h, r); }
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override
    {
        if (target && count) {
            HWND h = target;
            target = nullptr;
            vesk::input::Configured(h, RECT{0, 0, 500, 400});
        }
        return inner_->Poll(fds, count, timeoutMs);
    }
    HWND target = nullptr;

private:
    vesk::DisplayBackend* inner_;
};

TEST_F(ResizeRepaint, AResizeByTheDisplayDuringAWaitWakesItToPaint)
{
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 300, 200});
    dt::PumpUntilIdle();
    vesk::DisplayBackend* previous = vesk::CurrentDisplayBackend();
    ResizeInsideWait backend(previous);
    vesk::SetDisplayBackend(&backend);
    backend.target = top;
    const DWORD start = GetTickCount();
    const DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT);
    const DWORD waited = GetTickCount() - start;
    vesk::SetDisplayBackend(previous);
    EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_LT(waited, 4000u) << "the wait slept through the paint the resize left";
    RECT wr;
    GetWindowRect(top, &wr);
    EXPECT_EQ(wr.right - wr.left, 500);
    MSG m;
    EXPECT_TRUE(PeekMessage(&m, top, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

} // namespace
