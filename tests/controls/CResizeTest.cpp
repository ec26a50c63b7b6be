/*
 * Checks how CResize moves the controls of a window when its size changes, limits the tracking
 * size, and saves and restores the window's placement. The fixture builds a plain window with six
 * child controls and points the application's profile at a file in a temporary folder. A test
 * attaches a CResize to the window, sets its flags before SetUp, and registers controls with four
 * factors for left, top, right and bottom. It then changes the window's size and calls Resize
 * itself, because nothing here forwards the size message. The last test covers who owns the window
 * objects made for registered controls.
 */
#include "controls/CResize.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"

#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class ResizeTestApp : public CWinApp {};

class ResizeTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app_ = std::make_unique<ResizeTestApp>();
        // The application frees this string itself, so the old one is released with free and the
        // new one comes from _wcsdup. The path keeps the saved placements inside the temporary
        // folder.
        free(const_cast<LPTSTR>(app_->m_pszProfileName));
        app_->m_pszProfileName = _wcsdup(P("settings.ini").c_str());
        hwnd_ = ::CreateWindow(u"STATIC", u"dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        dialog_.Attach(hwnd_);
        Child(10, u"Edit", 10, 10, 100, 20, WS_TABSTOP);
        Child(11, u"Button", 300, 200, 60, 20, WS_TABSTOP);
        Child(12, u"Edit", 10, 40, 100, 20, WS_TABSTOP);
        Child(13, u"Edit", 10, 70, 100, 20, WS_TABSTOP);
        Child(14, u"Edit", 120, 70, 100, 20, WS_TABSTOP);
        Child(15, u"Button", 5, 100, 200, 80, BS_GROUPBOX);
    }
    void TearDown() override
    {
        // The window object lets go of the handle first, so the window is destroyed once, by the
        // call below. The application goes after that, and the folder holding its profile last.
        dialog_.Detach();
        ::DestroyWindow(hwnd_);
        app_.reset();
        TempTree::TearDown();
    }
    // For a child window the menu argument of CreateWindow carries the control id, hence the cast;
    // GetDlgItem later finds the control by it.
    void Child(int id, LPCWSTR cls, int x, int y, int cx, int cy, DWORD style)
    {
        ::CreateWindow(cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd_,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // GetWindowRect answers in screen coordinates, so both corners are converted to the parent's
    // client area, the same system in which the controls were created.
    RECT ChildRect(int id) const
    {
        RECT rc;
        const HWND child = ::GetDlgItem(hwnd_, id);
        ::GetWindowRect(child, &rc);
        POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
        ::ScreenToClient(hwnd_, &a);
        ::ScreenToClient(hwnd_, &b);
        return {a.x, a.y, b.x, b.y};
    }
    // Changes only the outer size, leaving position and stacking alone. The frame stays the same,
    // so the client area grows by the same dx and dy.
    void Grow(int dx, int dy)
    {
        RECT rc;
        ::GetWindowRect(hwnd_, &rc);
        ::SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER);
    }

    std::unique_ptr<ResizeTestApp> app_;
    HWND hwnd_ = nullptr;
    CWnd dialog_;
};

// RECT has no comparison of its own. The checks wrap each comparison in a second pair of
// parentheses, since the commas in the braces would otherwise split the macro's argument.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ResizeTest, ControlsFollowTheirSharesOfTheSizeChange)
{
    CResize resize(&dialog_);
    resize.SetUp();
    // Each factor is the share of the size change that one edge takes. With 0, 0, 1, 0 only the
    // right edge moves, so a growth of 100 takes it from 110 to 210.
    resize.Add(10, 0, 0, 1, 0);       // stretches
    resize.Add(11, 1, 1, 1, 1);       // follows the corner
    resize.Add(12, 0, 0, 1, 0);       // registered twice: twice as far
    resize.Add(12, 0, 0, 1, 0);
    // Controls 13 and 14 meet at half the change: with 100 more, 13 ends at 110 + 50 = 160 and 14
    // starts at 120 + 50 = 170, so the gap of 10 between them stays.
    resize.Add(13, 0, 0, 0.5f, 0);    // two controls share the width
    resize.Add(14, 0.5f, 0, 1, 0);
    resize.Add(15, 0, 0, 0, 1);
    // An id without a control must be accepted and must not disturb the others.
    resize.Add(99, 1, 1, 1, 1);       // no such control
    const RECT grip = ChildRect(CResize::kGripId);
    Grow(100, 40);
    resize.Resize();
    EXPECT_TRUE((ChildRect(10) == RECT{10, 10, 210, 30}));
    EXPECT_TRUE((ChildRect(11) == RECT{400, 240, 460, 260}));
    // Both registrations count: 110 + 2 * 100 = 310.
    EXPECT_TRUE((ChildRect(12) == RECT{10, 40, 310, 60}));
    EXPECT_TRUE((ChildRect(13) == RECT{10, 70, 160, 90}));
    EXPECT_TRUE((ChildRect(14) == RECT{170, 70, 320, 90}));
    EXPECT_TRUE((ChildRect(CResize::kGripId) ==
                 RECT{grip.left + 100, grip.top + 40, grip.right + 100, grip.bottom + 40}));
    // Odd changes keep their fractions between resizes instead of losing them.
    Grow(1, 0);
    resize.Resize();
    Grow(1, 0);
    resize.Resize();
    // Two steps of 1 give 13 a share of 0.5 each. The width change is now 102, so its right edge
    // is 110 + 51 = 161; rounding each step down on its own would have left it at 160.
    EXPECT_TRUE((ChildRect(13) == RECT{10, 70, 161, 90}));
    EXPECT_TRUE((ChildRect(14) == RECT{171, 70, 322, 90}));
    // The group box lets the controls inside show through; the others do not change.
    EXPECT_TRUE(::GetWindowLongPtr(::GetDlgItem(hwnd_, 15), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_FALSE(::GetWindowLongPtr(::GetDlgItem(hwnd_, 11), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_TRUE(::GetWindowLongPtr(hwnd_, GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST_F(ResizeTest, TrackingLimitsAndTheGripFollowTheFlags)
{
    CResize resize(&dialog_);
    // Flags are set before SetUp, which already acts on them: with noGrip no grip window exists
    // afterwards.
    resize.m_nFlags = CResize::noGrip | CResize::fixedWidth;
    resize.SetUp();
    EXPECT_EQ(::GetDlgItem(hwnd_, CResize::kGripId), nullptr);
    MINMAXINFO info{};
    info.ptMaxTrackSize = {5000, 5000};
    resize.OnGetMinMaxInfo(&info);
    // The minimum is the size the window had at SetUp, 400 by 300. A fixed width also lowers the
    // maximum x to 400, while the maximum height keeps the 5000 passed in.
    EXPECT_EQ(info.ptMinTrackSize.x, 400);
    EXPECT_EQ(info.ptMinTrackSize.y, 300);
    EXPECT_EQ(info.ptMaxTrackSize.x, 400);
    EXPECT_EQ(info.ptMaxTrackSize.y, 5000);

    CResize loose(&dialog_);
    loose.m_nFlags = CResize::noMinimumTrack | CResize::noGrip;
    loose.SetUp();
    MINMAXINFO open{};
    loose.OnGetMinMaxInfo(&open);
    // Without a minimum the zero from the initialiser is left as it was.
    EXPECT_EQ(open.ptMinTrackSize.x, 0);
}

TEST_F(ResizeTest, APlacementIsRestoredOnlyFromAWholeRecord)
{
    CResize resize(&dialog_);
    resize.m_nFlags = CResize::noGrip;
    resize.SetUp();
    ::SetWindowPos(hwnd_, nullptr, 120, 80, 420, 310, SWP_NOZORDER);
    resize.SavePlacement(u"Dialog:NewFile");
    LPBYTE data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(app_->GetProfileBinary(u"Dialog:NewFile", u"WindowPlacement", &data, &bytes));
    // The record is a WINDOWPLACEMENT of 44 bytes, whose first field holds its own length, so the
    // first byte is 44 too.
    EXPECT_EQ(bytes, 44u);
    EXPECT_EQ(data[0], 44);
    // GetProfileBinary allocates the buffer with new[] and leaves it to the caller.
    delete[] data;

    ::SetWindowPos(hwnd_, nullptr, 10, 10, 300, 200, SWP_NOZORDER);
    resize.LoadPlacement(u"Dialog:NewFile");
    RECT rc;
    ::GetWindowRect(hwnd_, &rc);
    // The saved position and size come back: 120 + 420 = 540 and 80 + 310 = 390, in place of the
    // 300 by 200 set in between.
    EXPECT_TRUE((rc == RECT{120, 80, 540, 390}));

    // This record is 40 bytes long and says so in its first byte. It is consistent with itself but
    // too short, so loading it must leave the window where it is.
    BYTE shortRecord[40] = {40};
    app_->WriteProfileBinary(u"Dialog:Short", u"WindowPlacement", shortRecord, sizeof shortRecord);
    resize.LoadPlacement(u"Dialog:Short");
    ::GetWindowRect(hwnd_, &rc);
    EXPECT_TRUE((rc == RECT{120, 80, 540, 390}));
}

} // namespace

namespace {

TEST_F(ResizeTest, AControlWithoutAWindowObjectGetsOneThatGoesWithTheItems)
{
    const HWND plain = ::GetDlgItem(hwnd_, 10);
    // Control 12 already has a permanent window object, control 10 has none; the two cases differ
    // in who owns the object.
    CWnd permanent;
    ASSERT_TRUE(permanent.Attach(::GetDlgItem(hwnd_, 12)));
    {
        // The inner block ends the life of the CResize, and with it its items, before the checks
        // that follow.
        CResize resize(&dialog_);
        resize.m_nFlags = CResize::noGrip;
        resize.SetUp();
        resize.Add(10, 0, 0, 1, 0);
        resize.Add(12, 0, 0, 1, 0);
        CWnd* made = CWnd::FromHandlePermanent(plain);
        ASSERT_NE(made, nullptr) << "a window object made for the control";
        EXPECT_EQ(CWnd::FromHandlePermanent(permanent.m_hWnd), &permanent) << "an existing one is used";
        // Adding again adds the factors: the control now follows the width twice.
        resize.Add(10, 0, 0, 1, 0);
        const RECT before = ChildRect(10);
        Grow(20, 0);
        resize.Resize();
        // Two registrations with a right factor of 1 make 2, so a growth of 20 moves the edge by
        // 40.
        EXPECT_EQ(ChildRect(10).right, before.right + 40);
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr) << "the made one went with the items";
    EXPECT_EQ(CWnd::FromHandlePermanent(permanent.m_hWnd), &permanent) << "the caller's own stays";
    EXPECT_TRUE(::IsWindow(plain)) << "the control itself stays";
    // Gives the handle back before the object ends, since the fixture destroys the parent and its
    // children.
    permanent.Detach();
}

} // namespace
