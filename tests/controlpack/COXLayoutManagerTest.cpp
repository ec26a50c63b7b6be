// The layout manager on a real container: ties to the container's edges and
// to other controls followed when the container is resized, unsolvable ties
// that move nothing, a minimised container, and hooking the container's
// window procedure once and giving it back.
#include "controlpack/COXLayoutManager.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string>

namespace ht = vesk::display::test;

namespace {

using LM = COXLayoutManager;

// Gives each test a fresh, visible frame to serve as the container. A test puts static children in
// it by id, ties them through a manager, resizes the frame and compares each child's place as text
// in the frame's client coordinates.
class COXLayoutManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"LayoutTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Layout", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroyed, not deleted: an MFC frame window frees its own object when its window goes.
        if (frame) frame->DestroyWindow();
        MSG msg;
        // Empties the queue without dispatching, so that no leftover message, a WM_QUIT included,
        // reaches the next test on this thread.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    HWND Child(int id, const RECT& r)
    {
        // For a child window the menu argument carries the control id, which is how Place() finds
        // it again. The rectangle's right and bottom become a width and a height.
        return ::CreateWindowEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                nullptr, nullptr);
    }
    // Gives "left,top WIDTHxHEIGHT": a child made at {10, 10, 60, 30} reads "10,10 50x20". Mapping
    // from screen to client coordinates keeps the frame's own position out of the comparison.
    std::string Place(int id) const
    {
        RECT r{};
        const HWND w = ::GetDlgItem(frame->m_hWnd, id);
        if (!w) return "gone";
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
               std::to_string(r.bottom - r.top);
    }
    RECT Client() const
    {
        RECT c{};
        frame->GetClientRect(&c);
        return c;
    }
    // Grows the container by dx, dy; its WM_SIZE reaches the manager.
    void Grow(int dx, int dy)
    {
        RECT w{};
        frame->GetWindowRect(&w);
        // The top left corner stays put and the borders keep their thickness, so the client area
        // changes by the same dx and dy. Negative values shrink it.
        frame->MoveWindow(w.left, w.top, w.right - w.left + dx, w.bottom - w.top + dy);
        ht::PumpUntilIdle();
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
};

TEST_F(COXLayoutManagerTest, TiesToTheContainerAndToOtherControlsFollowAResize)
{
    const RECT c = Client();
    Child(101, {c.right - 90, c.bottom - 40, c.right - 10, c.bottom - 10}); // OK button: bottom right
    Child(102, {10, 10, c.right - 10, c.bottom - 50});                       // list: stretches
    Child(103, {10, c.bottom - 40, 80, c.bottom - 10});                      // label: tied to the list's bottom
    Child(104, {90, c.bottom - 40, 150, c.bottom - 10});                     // beside the label
    Child(105, {200, 5, 260, 8});                                            // no ties: stays
    LM lm;
    ASSERT_TRUE(lm.Attach(frame));
    ASSERT_TRUE(lm.SetConstraint(101, LM::OX_LMS_RIGHT | LM::OX_LMS_BOTTOM));
    ASSERT_TRUE(lm.SetConstraint(102, LM::OX_LMS_ANY));
    // The list's bottom is c.bottom - 50, and 10 below it is c.bottom - 40, where the label
    // already stands. The ties agree with the starting places, so only a resize shows movement.
    ASSERT_TRUE(lm.SetSideConstraint(103, LM::OX_LMS_TOP, LM::OX_LMT_OPPOSITE, 10, 102));
    lm.SetDefaultConstraint(104);
    ASSERT_TRUE(lm.SetSideConstraint(104, LM::OX_LMS_LEFT, LM::OX_LMT_OPPOSITE, 10, 103));
    lm.AddChild(105);
    // Taken before any resize, as the places that the shrink at the end must bring back exactly.
    const std::string ok = Place(101), list = Place(102), label = Place(103), beside = Place(104), still = Place(105);

    Grow(60, 40);
    const RECT g = Client();
    EXPECT_EQ(Place(101), std::to_string(g.right - 90) + "," + std::to_string(g.bottom - 40) + " 80x30")
        << "keeps its distance to the right and bottom and its size";
    // The width loses 10 on the left and 10 on the right, the height 10 at the top and 50 at the
    // bottom.
    EXPECT_EQ(Place(102), "10,10 " + std::to_string(g.right - 20) + "x" + std::to_string(g.bottom - 60))
        << "tied on all sides: stretches";
    EXPECT_EQ(Place(103), "10," + std::to_string(g.bottom - 40) + " 70x30") << "follows the list's bottom";
    // The label's right edge stays at 80, so the left stays at 90. The top is still measured from
    // the old c.bottom: this control does not follow the label down.
    EXPECT_EQ(Place(104), "90," + std::to_string(c.bottom - 40) + " 60x30") << "left tied to the label's right";
    EXPECT_EQ(Place(105), still);

    Grow(-60, -40);
    EXPECT_EQ(Place(101), ok);
    EXPECT_EQ(Place(102), list);
    EXPECT_EQ(Place(103), label);
    EXPECT_EQ(Place(104), beside);
    // Minimised (a zero size) nothing moves.
    EXPECT_TRUE(lm.OnSize(0, 0));
    EXPECT_EQ(Place(102), list);
}

TEST_F(COXLayoutManagerTest, UnsolvableTiesMoveNothing)
{
    Child(101, {10, 10, 60, 30});
    Child(102, {70, 10, 120, 30});
    Child(103, {10, 40, 60, 60});
    {
        // A cycle: each left tied to the other's right.
        LM lm;
        ASSERT_TRUE(lm.Attach(frame));
        // Control 103 has no part in the cycle and would stretch if any layout ran, so it shows
        // whether the whole layout was given up.
        ASSERT_TRUE(lm.SetConstraint(103, LM::OX_LMS_ANY));
        ASSERT_TRUE(lm.SetSideConstraint(101, LM::OX_LMS_LEFT, LM::OX_LMT_OPPOSITE, 10, 102));
        ASSERT_TRUE(lm.SetSideConstraint(102, LM::OX_LMS_LEFT, LM::OX_LMT_OPPOSITE, 10, 101));
        const std::string before = Place(103);
        EXPECT_FALSE(lm.RedrawLayout());
        Grow(50, 50);
        EXPECT_EQ(Place(103), before) << "a cycle anywhere: nothing at all moves";
        // Detached first, so that the frame returns to its old size without a layout and the next
        // block starts from the same places.
        lm.Detach();
        Grow(-50, -50);
    }
    {
        // A registered control that is gone with an untied side cannot be placed;
        // one tied on all four sides is only left out.
        LM lm;
        ASSERT_TRUE(lm.Attach(frame));
        ASSERT_TRUE(lm.SetConstraint(103, LM::OX_LMS_ANY));
        // No window has id 999, so this registers a control that is already gone.
        ASSERT_TRUE(lm.SetSideConstraint(999, LM::OX_LMS_ANY, LM::OX_LMT_SAME, 5));
        const std::string before = Place(103);
        Grow(40, 0);
        EXPECT_NE(Place(103), before) << "a gone control tied on all sides does not stop the others";
        lm.AddChild(998);
        const std::string moved = Place(103);
        // Child 103 was widened by the previous resize and keeps that width here, although the
        // frame shrinks back.
        Grow(-40, 0);
        EXPECT_EQ(Place(103), moved) << "a gone control with an untied side: nothing moves";
    }
    // This manager is never attached, and id 0 is refused as a control.
    LM lm;
    EXPECT_EQ(lm.AddChild(0), -1);
    EXPECT_FALSE(lm.SetSideConstraint(0, LM::OX_LMS_TOP, LM::OX_LMT_SAME, 1));
    EXPECT_TRUE(lm.OnSize(100, 100)) << "nothing to do without a container";
    EXPECT_FALSE(lm.RedrawLayout());
}

TEST_F(COXLayoutManagerTest, TheContainerIsHookedOnceAndGivenBackItsProcedure)
{
    const LONG_PTR original = ::GetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC);
    Child(101, {10, 10, 60, 30});
    CFrameWnd* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, u"Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    {
        LM lm;
        ASSERT_TRUE(lm.Attach(frame));
        const LONG_PTR hooked = ::GetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC);
        EXPECT_NE(hooked, original);
        // Gives the manager one child, so that the count of 0 after the second Attach proves
        // something.
        ASSERT_TRUE(lm.SetConstraint(101, LM::OX_LMS_ANY));
        EXPECT_TRUE(lm.Attach(frame)) << "the same window, still hooked";
        EXPECT_EQ(lm.GetChildCount(), 0) << "attaching forgets the ties";
        EXPECT_EQ(::GetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC), hooked) << "not hooked twice";
        EXPECT_FALSE(lm.Attach(other)) << "another window while one is hooked";
        // The refused Attach still changes the container to the other frame, while the hook
        // remains on the first. Detach therefore has to restore the hooked window, not the current
        // container.
        EXPECT_EQ(lm.GetContainer(), other);
        EXPECT_EQ(::GetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC), hooked) << "the first stays hooked";
        lm.Detach();
        EXPECT_EQ(::GetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC), original);
        // Still a working window after the hook went.
        Grow(10, 10);
        EXPECT_TRUE(::IsWindow(frame->m_hWnd));
    }
    {
        // A container destroyed while hooked: detaching leaves nothing behind.
        LM lm;
        ASSERT_TRUE(lm.Attach(other));
        // The frame object goes with its window, so from here on the pointer must not be used.
        other->DestroyWindow();
        lm.Detach();
        EXPECT_EQ(lm.GetContainer(), nullptr);
    }
}

} // namespace
