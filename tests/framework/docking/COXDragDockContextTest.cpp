// Dragging a sizeable panel by the mouse: where it docks and with which
// size, floating with Ctrl, cancelling, the outline drawn meanwhile, and
// drags that end badly (the capture taken elsewhere, the bar destroyed).
#include "tests/framework/docking/DragTestFrame.h"
#include "tests/framework/docking/SampleDockFrame.h"

#include "framework/docking/COXDragDockContext.h"
#include "framework/docking/COXSizableMiniDockFrameWnd.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/afxres.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace dragtest;
namespace ht = vesk::display::test;

namespace {

constexpr UINT ID_PANEL = 0x7201;
const CSize kHorz(400, 120), kVert(150, 300), kFloat(220, 160);

COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// Runs `action` from inside the drag loop, once the input queued before it
// has been read (a thread timer is served when nothing else waits).
std::function<void()> g_midDrag;
void CALLBACK MidDragProc(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    auto action = std::move(g_midDrag);
    g_midDrag = nullptr;
    if (action) action();
}
void MidDrag(std::function<void()> action)
{
    g_midDrag = std::move(action);
    ::SetTimer(nullptr, 0, 0, MidDragProc);
}

std::filesystem::path SnapshotPath(const char* name)
{
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return dir / name;
}

} // namespace

class COXDragDockContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.Create();
        panel = frame.AddPanel(ID_PANEL, u"Output", AFX_IDW_DOCKBAR_BOTTOM, kHorz, kVert, kFloat);
        panel->m_bAutoDelete = TRUE;
        ctx = static_cast<COXDragDockContext*>(panel->m_pDockContext);
        frame.main->GetWindowRect(&window);
        // Alone in its row, the panel takes the row's length.
        horz = panel->m_sizeHorz;
    }
    void TearDown() override
    {
        g_midDrag = nullptr;
        frame.Destroy();
    }

    CPoint MainToScreen(POINT client)
    {
        CPoint pt(client);
        frame.main->ClientToScreen(&pt);
        return pt;
    }
    COLORREF At(CPoint screen) { return ht::WindowPixelAt(frame.main->m_hWnd, screen.x - window.left, screen.y - window.top); }
    // Every tenth pixel of the main window.
    std::vector<COLORREF> Grid()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < window.Height(); y += 10)
            for (int x = 0; x < window.Width(); x += 10) out.push_back(ht::WindowPixelAt(frame.main->m_hWnd, x, y));
        return out;
    }
    // Nothing of a drag is left: no capture, no locked window, the idle
    // prompt, and the window looks as it does when painted anew.
    void ExpectNothingLeft(const char* what)
    {
        EXPECT_EQ(::GetCapture(), nullptr) << what;
        EXPECT_FALSE(ctx && ctx->IsTracking()) << what;
        ASSERT_TRUE(::LockWindowUpdate(frame.main->m_hWnd)) << what << ": window updates stay locked";
        ::LockWindowUpdate(nullptr);
        ht::PumpUntilIdle();
        EXPECT_EQ(frame.StatusText(), "Ready") << what;
        const std::vector<COLORREF> shown = Grid();
        ::RedrawWindow(frame.main->m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ht::PumpUntilIdle();
        EXPECT_TRUE(shown == Grid()) << what << ": something stays drawn over the window";
    }

    DragTestFrame frame;
    CTestPanel* panel = nullptr;
    COXDragDockContext* ctx = nullptr;
    CRect window;
    CSize horz;
};

TEST_F(COXDragDockContextTest, CaptionDraggedToTheLeftEdgeDocksAtTheVerticalSize)
{
    std::string prompt;
    CRect outline;
    COLORREF onOutline = 0, expected = 0;
    ht::MouseDown(panel->m_hWnd, POINT{20, 20});
    ht::MouseMove(frame.main->m_hWnd, POINT{100, 150});
    ht::MouseMove(frame.main->m_hWnd, POINT{4, 150});
    MidDrag([&] {
        prompt = frame.StatusText();
        outline = ctx->m_rectDragLast;
        // The outline over a dock is a line one pixel inside the target,
        // the window's own pixels inverted.
        const CPoint p(outline.right - 1, outline.CenterPoint().y);
        onOutline = At(p);
        expected = Inverted(At(CPoint(p.x - 1, p.y)));
        EXPECT_TRUE(ht::SaveWindowPng(frame.main->m_hWnd, SnapshotPath("dock_drag_outline_left.png").string()));
        ht::MouseUp(frame.main->m_hWnd, POINT{4, 150});
    });
    ht::PumpUntilIdle();

    EXPECT_EQ(prompt, "Press Ctrl to prevent docking");
    EXPECT_EQ(onOutline, expected);
    EXPECT_EQ(outline.Width(), kVert.cx - 2);
    ASSERT_EQ(panel->m_pDockBar, frame.Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FALSE(panel->IsFloating());
    const CRect placed = DragTestFrame::ScreenRect(panel);
    EXPECT_EQ(placed.Width(), kVert.cx);
    EXPECT_EQ(panel->m_sizeVert.cx, kVert.cx);
    EXPECT_EQ(placed.Height(), panel->m_sizeVert.cy);
    EXPECT_EQ(panel->m_sizeHorz, horz);
    EXPECT_EQ(panel->m_sizeFloat, kFloat);
    ExpectNothingLeft("docked left");
}

TEST_F(COXDragDockContextTest, CtrlFloatsThePanelWhereItWasDroppedAndADoubleClickDocksItBack)
{
    std::string floatingOutline;
    ht::MouseDown(panel->m_hWnd, POINT{20, 20});
    ht::MouseMove(frame.main->m_hWnd, POINT{300, 500});
    MidDrag([&] {
        // Over the bottom dock the outline is thin; Ctrl makes it the frame's.
        EXPECT_NE(ctx->m_dwOverDockStyle, 0u);
        ht::KeyDown(VK_CONTROL);
        MidDrag([&] {
            EXPECT_EQ(ctx->m_dwOverDockStyle, 0u);
            EXPECT_TRUE(ctx->m_bDitherLast);
            EXPECT_EQ(ctx->m_rectDragLast, ctx->m_rectFrameDragHorz);
            EXPECT_TRUE(ht::SaveWindowPng(frame.main->m_hWnd, SnapshotPath("dock_drag_outline_floating.png").string()));
            ht::MouseMove(frame.main->m_hWnd, POINT{300, 200});
            ht::MouseUp(frame.main->m_hWnd, POINT{300, 200});
            ht::KeyUp(VK_CONTROL);
        });
    });
    ht::PumpUntilIdle();

    ASSERT_TRUE(panel->IsFloating());
    auto* floating = DYNAMIC_DOWNCAST(COXSizableMiniDockFrameWnd, panel->GetParentFrame());
    ASSERT_NE(floating, nullptr);
    const CRect frameRect = DragTestFrame::ScreenRect(floating);
    EXPECT_TRUE(frameRect.PtInRect(MainToScreen(POINT{300, 200})));
    EXPECT_EQ(frameRect.TopLeft(), ctx->m_ptMRUFloatPos);
    EXPECT_EQ(DragTestFrame::ScreenRect(panel).Size(), kFloat);
    EXPECT_TRUE(floating->GetStyle() & 0x0001) << "marked as not yet arranged";
    EXPECT_TRUE(ht::SaveWindowPng(floating->m_hWnd, SnapshotPath("dock_floating_panel.png").string()));

    // Sized to a 300 by 200 client area: the panel's floating size.
    CRect wanted(0, 0, 300, 200);
    floating->CalcWindowRect(&wanted);
    floating->SetWindowPos(nullptr, 0, 0, wanted.Width(), wanted.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ht::PumpUntilIdle();
    EXPECT_EQ(panel->m_sizeFloat, CSize(300, 200));
    EXPECT_EQ(DragTestFrame::ScreenRect(panel).Size(), CSize(300, 200));

    // A double click on its caption: back in its row at the bottom.
    const HWND floatingWnd = floating->m_hWnd;
    ht::DoubleClick(floatingWnd, POINT{20, -6});
    ht::PumpUntilIdle();
    EXPECT_FALSE(panel->IsFloating());
    EXPECT_EQ(panel->m_pDockBar, frame.Dock(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_FALSE(::IsWindow(floatingWnd));
    EXPECT_EQ(panel->m_sizeHorz, horz);
    EXPECT_EQ(panel->m_sizeVert, kVert);
    EXPECT_EQ(panel->m_sizeFloat, CSize(300, 200));
    ExpectNothingLeft("docked back");
}

TEST_F(COXDragDockContextTest, CancelledDragsAndClicksChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void()> end;  // queued from inside the loop
    };
    // Each drag starts somewhere else: two presses on one spot would be a
    // double click, which floats the bar.
    POINT start{20, 20};
    const Case cases[] = {
        {"escape", [] { ht::KeyDown(VK_ESCAPE); }},
        {"right button", [&] { ht::MouseDown(panel->m_hWnd, POINT{5, 5}, ht::Button::Right); }},
        {"back where it began",
         [&] {
             ht::MouseMove(panel->m_hWnd, start);
             ht::MouseUp(panel->m_hWnd, start);
         }},
    };
    for (const Case& c : cases) {
        start.x += 40;
        const CRect rect = DragTestFrame::ScreenRect(panel);
        std::string prompt;
        ht::MouseDown(panel->m_hWnd, start);
        ht::MouseMove(frame.main->m_hWnd, POINT{4, 150});
        MidDrag([&] {
            prompt = frame.StatusText();
            c.end();
        });
        ht::PumpUntilIdle();
        // What the cancel left of the input goes before the checks.
        ht::MouseUp(frame.main->m_hWnd, POINT{4, 150}, ht::Button::Right);
        ht::KeyUp(VK_ESCAPE);
        ht::MouseUp(frame.main->m_hWnd, POINT{4, 150});
        ht::PumpUntilIdle();
        EXPECT_EQ(prompt, "Press Ctrl to prevent docking") << c.what;
        EXPECT_EQ(panel->m_pDockBar, frame.Dock(AFX_IDW_DOCKBAR_BOTTOM)) << c.what;
        EXPECT_EQ(DragTestFrame::ScreenRect(panel), rect) << c.what;
        EXPECT_EQ(panel->m_sizeHorz, horz) << c.what;
        EXPECT_EQ(panel->m_sizeVert, kVert) << c.what;
        EXPECT_EQ(panel->m_sizeFloat, kFloat) << c.what;
        ExpectNothingLeft(c.what);
    }
}

TEST_F(COXDragDockContextTest, OutlineOfABarAsLongAsTheFreeAreaIsAThirdOfIt)
{
    // The free area is the client less the status bar and the bottom dock;
    // a bar that nearly fills it drags as a third of it.
    CRect free;
    frame.main->GetClientRect(&free);
    frame.main->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &free, &free);
    struct Case {
        int width;
        int dragWidth;
    };
    const Case cases[] = {
        {free.Width() - 17, free.Width() - 17},
        {free.Width() - 16, free.Width() / 3},
        {free.Width() + 50, free.Width() / 3},
    };
    for (const Case& c : cases) {
        panel->m_sizeHorz.cx = c.width;
        const CPoint start = MainToScreen(POINT{30, 480});
        ASSERT_TRUE(ctx->BeginDrag(start)) << c.width;
        EXPECT_EQ(ctx->m_rectDragHorz.Width(), c.dragWidth) << c.width;
        EXPECT_EQ(ctx->m_rectFullWidth.Width(), free.Width()) << c.width;
        EXPECT_TRUE(ctx->m_rectDragHorz.left <= start.x && start.x <= ctx->m_rectDragHorz.right) << c.width;
        ctx->CancelDrag();
    }
    ExpectNothingLeft("thirds");
}

TEST_F(COXDragDockContextTest, CaptureHeldElsewhereEndsTheDragAsACancel)
{
    const CRect rect = DragTestFrame::ScreenRect(panel);
    ::SetCapture(frame.status->m_hWnd);
    ctx->StartDrag(MainToScreen(POINT{30, 480}));
    EXPECT_EQ(::GetCapture(), frame.status->m_hWnd) << "the other window keeps its capture";
    ::ReleaseCapture();
    EXPECT_EQ(DragTestFrame::ScreenRect(panel), rect);
    EXPECT_EQ(panel->m_pDockBar, frame.Dock(AFX_IDW_DOCKBAR_BOTTOM));
    ExpectNothingLeft("capture held");
}

TEST_F(COXDragDockContextTest, BarDestroyedMidDragLeavesNothingBehind)
{
    struct Case {
        const char* what;
        bool deleteObject;
    };
    const Case cases[] = {{"window destroyed", false}, {"object deleted", true}};
    for (const Case& c : cases) {
        CTestPanel* doomed =
            frame.AddPanel(ID_PANEL + 1, u"Doomed", AFX_IDW_DOCKBAR_TOP, kHorz, kVert, kFloat);
        doomed->m_bAutoDelete = c.deleteObject;
        const int deletedBefore = CTestPanel::s_nDeleted;
        ht::MouseDown(doomed->m_hWnd, POINT{20, 20});
        ht::MouseMove(frame.main->m_hWnd, POINT{300, 300});
        MidDrag([&] {
            EXPECT_FALSE(static_cast<COXDragDockContext*>(doomed->m_pDockContext)->m_rectDragLast.IsRectEmpty());
            doomed->DestroyWindow();
        });
        ht::PumpUntilIdle();
        ht::MouseUp(frame.main->m_hWnd, POINT{300, 300});
        ht::PumpUntilIdle();
        EXPECT_EQ(CTestPanel::s_nDeleted, deletedBefore + (c.deleteObject ? 1 : 0)) << c.what;
        if (!c.deleteObject) {
            EXPECT_FALSE(static_cast<COXDragDockContext*>(doomed->m_pDockContext)->IsTracking()) << c.what;
            delete doomed;
        }
        frame.main->RecalcLayout();
        ExpectNothingLeft(c.what);
    }
}

// The same drags in the sample program: panels in rows of the size-dock
// frame's own dock bars.
class SampleFrameDragTest : public dockfix::SampleDockFrame {
protected:
    COXDragDockContext* Context(CControlBar& bar) { return static_cast<COXDragDockContext*>(bar.m_pDockContext); }
    // A point of the frame's client area in the client coordinates of `wnd`.
    POINT FramePointIn(CWnd* wnd, POINT pt)
    {
        frame->ClientToScreen(&pt);
        wnd->ScreenToClient(&pt);
        return pt;
    }
};

TEST_F(SampleFrameDragTest, BottomPanelDraggedByItsCaptionToTheLeftDocksThereAtItsVerticalSize)
{
    Build();
    ASSERT_NE(dynamic_cast<COXDragDockContext*>(output.m_pDockContext), nullptr);
    const CSize horz = output.m_sizeHorz, flt = output.m_sizeFloat;
    CRect client;
    frame->GetClientRect(&client);
    // The caption runs down the left of a panel docked at the bottom.
    ht::MouseDown(output.m_hWnd, POINT{-8, 40});
    ht::MouseMove(frame->m_hWnd, POINT{100, 200});
    ht::MouseMove(frame->m_hWnd, POINT{2, 200});
    ht::MouseUp(frame->m_hWnd, POINT{2, 200});
    ht::PumpUntilIdle();
    ASSERT_EQ(output.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FALSE(output.IsFloating());
    EXPECT_EQ(output.m_sizeHorz, horz);
    EXPECT_EQ(output.m_sizeFloat, flt);
    // Dropped over the workspace's row, it shares that row (as thick as
    // the thickest panel in it).
    EXPECT_EQ(RectIn(&output, frame).Width(), output.m_sizeVert.cx);
    EXPECT_EQ(RectIn(&output, frame).left, RectIn(&workspace, frame).left);
    EXPECT_EQ(output.m_sizeVert.cx, workspace.m_sizeVert.cx);
    // Info has the bottom row to itself.
    EXPECT_EQ(info.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_BOTTOM));
}

TEST_F(SampleFrameDragTest, PanelDroppedOnARowOfTwoTakesAThirdOfIt)
{
    Build();
    COXDragDockContext* ctx = Context(workspace);
    CRect client;
    frame->GetClientRect(&client);
    const CRect row = RectIn(&output, frame);
    // The full-width outline hangs from the panel's top as the pointer
    // holds it: its middle goes over the middle of the row.
    const CPoint press = ht::ToScreen(workspace.m_hWnd, POINT{30, -8});
    const int grab = press.y - DragTestFrame::ScreenRect(&workspace).top;
    const POINT over{client.Width() / 2, row.CenterPoint().y + grab - workspace.m_sizeHorz.cy / 2};
    int fullWidth = 0;
    CRect target;
    // The caption runs along the top of a panel docked at the left.
    ht::MouseDown(workspace.m_hWnd, POINT{30, -8});
    ht::MouseMove(frame->m_hWnd, POINT{over.x, over.y - 40});
    ht::MouseMove(frame->m_hWnd, over);
    MidDrag([&] {
        fullWidth = ctx->m_rectFullWidth.Width();
        target = ctx->m_rectDockTarget;
        EXPECT_EQ(ctx->m_dwOverDockStyle, CBRS_ALIGN_BOTTOM);
        EXPECT_EQ(ctx->m_pTargetDockBar, DockBar(AFX_IDW_DOCKBAR_BOTTOM));
        ht::MouseUp(frame->m_hWnd, over);
    });
    ht::PumpUntilIdle();
    EXPECT_EQ(target.Width(), fullWidth / 3);
    ASSERT_EQ(workspace.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(workspace.m_sizeHorz.cx, fullWidth / 3);
    // The other two made room: the three share the row.
    EXPECT_EQ(RectIn(&output, frame).top, RectIn(&workspace, frame).top);
    EXPECT_EQ(RectIn(&info, frame).top, RectIn(&workspace, frame).top);
    EXPECT_LE(output.m_sizeHorz.cx + info.m_sizeHorz.cx + workspace.m_sizeHorz.cx, client.Width() + 8);
}
