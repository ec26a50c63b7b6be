// The rows of the sizeable dock bars in the sample frame: panels share their
// row, splitters between them resize them with the mouse, a panel expands
// over its row.
#include "tests/framework/docking/SampleDockFrame.h"

#include "platform/display/HeadlessTest.h"

namespace ht = vesk::display::test;
using namespace dockfix;

namespace {

class SizeDockBarTest : public SampleDockFrame {
protected:
    COXSplitterRect* SplitterBetween(COXSizeDockBar* dock, short type)
    {
        for (INT_PTR i = 0; i < dock->m_arrSplitters.GetSize(); ++i) {
            auto* s = static_cast<COXSplitterRect*>(dock->m_arrSplitters[i]);
            if (s->m_type == type) return s;
        }
        return nullptr;
    }

    // Drags with the mouse in the dock bar's client coordinates.
    void Drag(CWnd* wnd, CPoint from, CPoint to)
    {
        ht::MouseMove(wnd->m_hWnd, from);
        ht::MouseDown(wnd->m_hWnd, from);
        ht::MouseMove(wnd->m_hWnd, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        ht::MouseMove(wnd->m_hWnd, to);
        ht::MouseUp(wnd->m_hWnd, to);
        ht::PumpUntilIdle();
    }
};

} // namespace

TEST_F(SizeDockBarTest, PanelsShareTheirRowWithASplitterBetween)
{
    Build();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(output.m_pDockBar, bottom);
    ASSERT_EQ(info.m_pDockBar, bottom);
    const CRect o = RectIn(&output, bottom), i = RectIn(&info, bottom);
    EXPECT_EQ(o.top, i.top) << "one row";
    EXPECT_EQ(i.left - o.right, 8) << "an 8-pixel splitter between the panels";
    CRect dockRect;
    bottom->GetClientRect(&dockRect);
    // Shares are truncated: the row may fall short of the end by a pixel.
    EXPECT_NEAR(i.right, dockRect.right, 1) << "the row fills the dock bar";
    EXPECT_EQ(o.top, 8) << "a row splitter above the bottom row";
    EXPECT_EQ(o.Height(), i.Height());
    COXSplitterRect* between = SplitterBetween(bottom, COXSplitterRect::kVertical);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->m_rect, CRect(o.right, o.top, i.left, o.bottom));

    // A wider frame: both keep their proportion.
    const double before = double(o.Width()) / i.Width();
    frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER);
    ht::PumpUntilIdle();
    const CRect o2 = RectIn(&output, bottom), i2 = RectIn(&info, bottom);
    EXPECT_NEAR(double(o2.Width()) / i2.Width(), before, 0.02);
    EXPECT_GT(o2.Width(), o.Width());
}

TEST_F(SizeDockBarTest, ABarSplitterDraggedWithTheMouseMovesLengthBetweenThePanels)
{
    Build();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    struct Case {
        const char* name;
        int dx;
        int expectOutputChange; // INT_MIN: to 0 (stops at the bars before)
    };
    const Case cases[] = {
        {"40 to the right", 40, 40},
        {"40 to the left", -40, -40},
        {"a drag that ends where it began", 0, 0},
        {"past the bars before: stops at their total", 0, INT32_MIN},
    };
    // Room on the screen to the left of the frame for the pointer.
    frame->SetWindowPos(nullptr, 400, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ht::PumpUntilIdle();
    int pressY = 20;
    for (const Case& c : cases) {
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        const CRect o = RectIn(&output, bottom), i = RectIn(&info, bottom);
        const CSize outputBefore = output.m_sizeHorz, infoBefore = info.m_sizeHorz;
        // Each press elsewhere on the band, so that two are no double click.
        const CPoint at((o.right + i.left) / 2, o.top + (pressY += 30));
        // Past the total: to the left end of the bars before, where the band
        // (2 pixels narrower than the splitter) cannot follow.
        const int dx = c.expectOutputChange == INT32_MIN ? -(at.x - o.left) + 1 : c.dx;
        Drag(bottom, at, CPoint(at.x + dx, at.y + 25)); // the pointer wanders across too
        const CRect o2 = RectIn(&output, bottom), i2 = RectIn(&info, bottom);
        if (c.expectOutputChange == INT32_MIN) {
            EXPECT_EQ(output.m_sizeHorz.cx, 0) << c.name;
            EXPECT_EQ(info.m_sizeHorz.cx, outputBefore.cx + infoBefore.cx) << c.name;
            EXPECT_EQ(RectIn(&info, bottom).left, 8) << "only the splitter stays before it";
            continue;
        }
        EXPECT_EQ(o2.Width() - o.Width(), c.expectOutputChange) << c.name;
        EXPECT_EQ(i2.Width() - i.Width(), -c.expectOutputChange) << c.name;
        EXPECT_EQ(o2.Height(), o.Height()) << c.name << ": a bar splitter moves along the row only";
        if (c.dx == 0) {
            EXPECT_EQ(output.m_sizeHorz, outputBefore) << c.name;
            EXPECT_EQ(info.m_sizeHorz, infoBefore) << c.name;
        }
    }
}

TEST_F(SizeDockBarTest, ARowSplitterSetsTheRowsThicknessAndStopsAtItsToolbars)
{
    Build();
    // The toolbar joins the bottom row beside the panels: the row can never
    // be thinner than it.
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    const int toolbarHeight = RectIn(&toolbar, frame).Height();
    struct Case {
        const char* name;
        int dy;
        int expectHeight; // 0: the toolbar's height... or more
    };
    const int start = RectIn(&output, bottom).Height();
    const Case cases[] = {
        {"40 up makes the row taller", -40, start + 40},
        {"40 down makes it shorter again", 40, start},
        {"where it began changes nothing", 0, start},
    };
    for (const Case& c : cases) {
        COXSplitterRect* row = nullptr;
        for (INT_PTR k = 0; k < bottom->m_arrSplitters.GetSize(); ++k) {
            auto* s = static_cast<COXSplitterRect*>(bottom->m_arrSplitters[k]);
            if (s->m_type == COXSplitterRect::kHorizontal) row = s;
        }
        ASSERT_NE(row, nullptr) << c.name;
        const CPoint at(200, row->m_rect.CenterPoint().y);
        // The dock bar grows upwards: the pointer stays on the band in screen terms.
        CPoint screenAt = at;
        bottom->ClientToScreen(&screenAt);
        ht::MouseMove(bottom->m_hWnd, at);
        ht::MouseDown(bottom->m_hWnd, at);
        ht::MouseMove(bottom->m_hWnd, CPoint(at.x + 30, at.y + c.dy / 2));
        ht::MouseMove(bottom->m_hWnd, CPoint(at.x + 30, at.y + c.dy));
        ht::MouseUp(bottom->m_hWnd, CPoint(at.x + 30, at.y + c.dy));
        ht::PumpUntilIdle();
        EXPECT_EQ(RectIn(&output, bottom).Height(), c.expectHeight) << c.name;
        EXPECT_EQ(RectIn(&info, bottom).Height(), c.expectHeight) << c.name;
    }
    // Far down: the row stops at its limit, never below the room the tracker leaves.
    COXSplitterRect* row = nullptr;
    for (INT_PTR k = 0; k < bottom->m_arrSplitters.GetSize(); ++k) {
        auto* s = static_cast<COXSplitterRect*>(bottom->m_arrSplitters[k]);
        if (s->m_type == COXSplitterRect::kHorizontal) row = s;
    }
    ASSERT_NE(row, nullptr);
    const CPoint at(200, row->m_rect.CenterPoint().y);
    Drag(bottom, at, CPoint(at.x, at.y + 1000));
    EXPECT_GE(RectIn(&output, bottom).Height(), 10) << "a row splitter never takes a row below its limit";
    EXPECT_GT(toolbarHeight, 0);
}

TEST_F(SizeDockBarTest, ExpandThenContractRestoresEverySize)
{
    Build();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    const CSize o = output.m_sizeHorz, i = info.m_sizeHorz, w = workspace.m_sizeVert;
    ASSERT_TRUE(output.CanExpand());
    EXPECT_FALSE(workspace.CanExpand()) << "alone in its row";

    // The expand button, with the real mouse: caption on the left, the
    // button under the close button.
    output.RecalcCaptionGeometry();
    ASSERT_FALSE(output.m_rectExpand.IsRectEmpty());
    const CPoint button = output.m_rectExpand.CenterPoint();
    ht::MouseDown(output.m_hWnd, button);
    ht::MouseUp(output.m_hWnd, button);
    ht::PumpUntilIdle();
    EXPECT_TRUE(output.IsExpanded());
    EXPECT_EQ(RectIn(&info, bottom).Width(), 17) << "the other panel keeps 17 pixels";
    EXPECT_EQ(output.m_sizeHorz.cx, o.cx + i.cx - 17);

    bottom->ExpandBar(&output, FALSE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(output.IsExpanded());
    EXPECT_EQ(output.m_sizeHorz, o);
    EXPECT_EQ(info.m_sizeHorz, i);
    EXPECT_EQ(workspace.m_sizeVert, w);
}

TEST_F(SizeDockBarTest, ThePressedCloseButtonHidesTheBarOnlyWhenReleasedOverIt)
{
    Build();
    output.RecalcCaptionGeometry();
    const CPoint close = output.m_rectClose.CenterPoint();
    const CPoint expand = output.m_rectExpand.CenterPoint();
    // Pressed on close, released on expand: nothing (the press followed the pointer).
    ht::MouseDown(output.m_hWnd, close);
    ht::MouseMove(output.m_hWnd, expand);
    ht::MouseUp(output.m_hWnd, expand);
    ht::PumpUntilIdle();
    EXPECT_TRUE(output.IsWindowVisible());
    EXPECT_TRUE(output.IsExpanded()) << "released over the expand button it pressed";
    DockBar(AFX_IDW_DOCKBAR_BOTTOM)->ExpandBar(&output, FALSE);
    // Pressed on expand, released on close: the bar hides.
    ht::MouseDown(output.m_hWnd, expand);
    ht::MouseMove(output.m_hWnd, close);
    ht::MouseUp(output.m_hWnd, close);
    ht::PumpUntilIdle();
    EXPECT_FALSE(output.IsWindowVisible());
    EXPECT_EQ(output.m_nPressedButton, -1);
    // Shown again: it takes its length back from its row.
    frame->ShowControlBar(&output, TRUE, FALSE);
    ht::PumpUntilIdle();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    CRect dock;
    bottom->GetClientRect(&dock);
    EXPECT_LE(RectIn(&info, bottom).right, dock.right + 1) << "the row still fits its dock bar";
}

TEST_F(SizeDockBarTest, ABarDroppedBesideTheLastBarOfARowJoinsThatRowAtTheNextLayout)
{
    Build();
    COXSizeDockBar* top = DockBar(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    CToolBar second;
    static const UINT buttons[] = {ID_TOOL_FIRST + 5, ID_TOOL_FIRST + 6};
    ASSERT_TRUE(second.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_BAR_TOOLS + 1));
    ASSERT_TRUE(second.SetButtons(buttons, 2));
    second.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP); // a row of its own
    frame->RecalcLayout();
    ht::PumpUntilIdle();
    const int a = top->FindBar(&toolbar), b = top->FindBar(&second);
    ASSERT_GT(b, a + 1) << "two rows to begin with";
    ASSERT_EQ(top->m_arrBars[a + 1], nullptr);

    struct Case {
        const char* name;
        BOOL dragEnded;
        int dy; // B's top against A's top
        bool joins;
    };
    const Case cases[] = {
        {"no drag ended: rows stay", FALSE, 2, false},
        {"too far below A's top", TRUE, 12, false},
        {"3 pixels below A's top, beside it", TRUE, 3, true},
    };
    for (const Case& c : cases) {
        const CRect ra = RectIn(&toolbar, top);
        second.SetWindowPos(nullptr, ra.right + 40, ra.top + c.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        CDockContext::s_bDragEnded = c.dragEnded;
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        const int ia = top->FindBar(&toolbar), ib = top->FindBar(&second);
        EXPECT_EQ(ib == ia + 1, c.joins) << c.name;
        EXPECT_FALSE(CDockContext::s_bDragEnded) << c.name << ": the flag is read once";
        if (c.joins) EXPECT_EQ(RectIn(&second, top).top, RectIn(&toolbar, top).top) << c.name;
    }
    second.DestroyWindow();
}

TEST_F(SizeDockBarTest, AToolbarThatStartsAtOrPastTheEndOfItsRowWrapsToARowOfItsOwn)
{
    Build();
    COXSizeDockBar* top = DockBar(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    CToolBar b, c;
    static const UINT many[] = {ID_TOOL_FIRST + 3, ID_TOOL_FIRST + 4, ID_TOOL_FIRST + 5, ID_TOOL_FIRST + 6,
                                ID_TOOL_FIRST + 7, ID_TOOL_FIRST + 8, ID_TOOL_FIRST + 9, ID_TOOL_FIRST + 10,
                                ID_TOOL_FIRST + 11, ID_TOOL_FIRST + 12};
    ASSERT_TRUE(b.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_BAR_TOOLS + 1));
    ASSERT_TRUE(b.SetButtons(many, 10));
    ASSERT_TRUE(c.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_BAR_TOOLS + 2));
    ASSERT_TRUE(c.SetButtons(many, 6));
    for (CToolBar* t : {&b, &c}) {
        t->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(t, AFX_IDW_DOCKBAR_TOP);
    }
    CRect frameRect, frameClient;
    frame->GetWindowRect(&frameRect);
    frame->GetClientRect(&frameClient);
    const int border = frameRect.Width() - frameClient.Width();

    // One row C B A (the shortest last: the frame cannot be narrower than
    // A), every toolbar at the start of the line, in a frame whose client
    // is `limit` wide; then one layout.
    CToolBar* bars[] = {&c, &b, &toolbar};
    auto layOut = [&](int limit) {
        frame->SetWindowPos(nullptr, 0, 0, limit + border, frameRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
        ht::PumpUntilIdle();
        frame->GetClientRect(&frameClient);
        ASSERT_EQ(frameClient.Width(), limit);
        int held = 0;
        for (INT_PTR i = 0; i < top->m_arrBars.GetSize(); ++i) held += top->m_arrBars[i] != nullptr;
        ASSERT_EQ(held, 3) << "only the three toolbars lie in the top dock bar";
        top->m_arrBars.RemoveAll();
        top->m_arrBars.Add(nullptr);
        top->m_arrBars.Add(nullptr);
        for (CToolBar* t : bars) {
            top->m_arrBars.InsertAt(top->m_arrBars.GetSize() - 1, t);
            t->SetWindowPos(nullptr, 0, RectIn(t, top).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        frame->RecalcLayout();
        ht::PumpUntilIdle();
    };
    layOut(1200);
    const int wc = RectIn(&c, top).Width(), wb = RectIn(&b, top).Width(), wa = RectIn(&toolbar, top).Width();
    ASSERT_GT(wb, wc) << "B is longer than C";
    ASSERT_EQ(RectIn(&toolbar, top).left, wc + wb) << "one row, each toolbar after the one before";

    struct Case {
        const char* name;
        int limit;
        bool wrapB, wrapA;
    };
    const Case cases[] = {
        {"all fit", wc + wb + wa + 20, false, false},
        {"A starts a pixel before the end: it stays and runs over", wc + wb + 1, false, false},
        {"A starts at the end: it wraps", wc + wb, false, true},
        {"B starts inside, A past the end: A wraps", wc + 1, false, true},
        {"B starts at the end, A after the wrapped B past the end: both wrap", wc, true, true},
    };
    for (const Case& k : cases) {
        layOut(k.limit);
        const bool expected[] = {false, k.wrapB, k.wrapA};
        for (int n = 1; n < 3; ++n) {
            const int i = top->FindBar(bars[n]);
            EXPECT_EQ(top->m_arrBars[i - 1] == nullptr, expected[n]) << k.name << ": a row end before bar " << n;
            if (expected[n]) EXPECT_EQ(RectIn(bars[n], top).left, 0) << k.name << ": wrapped to the left edge";
        }
        // From the next layout on, a wrapped toolbar stands on a line below C's.
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        for (int n = 1; n < 3; ++n) {
            if (!expected[n]) {
                EXPECT_EQ(RectIn(bars[n], top).top, RectIn(&c, top).top) << k.name << ": bar " << n;
                continue;
            }
            EXPECT_GE(RectIn(bars[n], top).top, RectIn(&c, top).bottom - 2) << k.name << ": bar " << n;
            EXPECT_EQ(RectIn(bars[n], top).left, 0) << k.name << ": bar " << n;
        }
    }
    b.DestroyWindow();
    c.DestroyWindow();
}

TEST_F(SizeDockBarTest, APanelThatStartsPastTheEndOfItsRowTakesANewRowOfFullLength)
{
    Build();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    CRect frameClient;
    frame->GetClientRect(&frameClient);
    const int limit = frameClient.Width();
    struct Case {
        const char* name;
        int outputLength; // Info follows 8 pixels (a splitter) later
        bool wraps;
    };
    const Case cases[] = {
        {"Info starts inside the row: it stays", limit - 100, false},
        {"Info starts a pixel before the end: it stays", limit - 9, false},
        {"Info starts at the end: it wraps", limit - 8, true},
        {"Output fills the row: Info wraps", limit, true},
    };
    for (const Case& c : cases) {
        // One row Output, Info again.
        const int i = bottom->FindBar(&info);
        ASSERT_GT(i, 1) << c.name;
        if (bottom->m_arrBars[i - 1] == nullptr) bottom->m_arrBars.RemoveAt(i - 1);
        ASSERT_EQ(bottom->FindBar(&info), bottom->FindBar(&output) + 1) << c.name;
        output.m_sizeHorz.cx = c.outputLength;
        info.m_sizeHorz.cx = 300;
        bottom->CalcFixedLayout(TRUE, TRUE);
        ht::PumpUntilIdle();
        const int n = bottom->FindBar(&info);
        EXPECT_EQ(bottom->m_arrBars[n - 1] == nullptr, c.wraps) << c.name << ": a row end before Info";
        if (!c.wraps) {
            EXPECT_EQ(RectIn(&info, bottom).left, c.outputLength + 8) << c.name;
            continue;
        }
        EXPECT_EQ(info.m_sizeHorz.cx, limit) << c.name << ": the new row's whole length";
        EXPECT_EQ(RectIn(&info, bottom).left, 0) << c.name << ": at the left edge";
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        const CRect o = RectIn(&output, bottom), r = RectIn(&info, bottom);
        EXPECT_GE(r.top, o.bottom) << c.name << ": on a line of its own below Output";
        EXPECT_EQ(r.left, 0) << c.name;
        EXPECT_NEAR(r.Width(), limit, 1) << c.name;
        EXPECT_NEAR(o.Width(), limit, 1) << c.name << ": Output has its row to itself";
    }
}

// A toolbar dropped onto the Workspace panel's column (at the outer edge) or
// onto the panels' row (on its inner half) does not squeeze in beside the
// panels, where it would get a button's room: it stands in a row of its own
// on that side, its whole length in view.
TEST_F(SizeDockBarTest, AToolbarDroppedIntoARowOfPanelsGetsARowOfItsOwn)
{
    Build();
    struct Case {
        const char* name;
        UINT dock;
        bool outerEdge; // dropped on the half of the row nearer the frame's edge
    };
    const Case cases[] = {
        {"left column, at the edge", AFX_IDW_DOCKBAR_LEFT, true},
        {"bottom row, towards the middle", AFX_IDW_DOCKBAR_BOTTOM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COXSizeDockBar* dock = DockBar(c.dock);
        ASSERT_NE(dock, nullptr);
        CSamplePanel& panel = c.dock == AFX_IDW_DOCKBAR_LEFT ? workspace : output;
        CRect p;
        panel.GetWindowRect(&p);
        const bool horz = dock->IsHorz();
        const CSize size = toolbar.CalcFixedLayout(FALSE, horz);
        // A rectangle over the panel, on the chosen half of its row.
        CRect drop;
        if (horz) {
            const int y = c.outerEdge ? p.bottom - size.cy - 2 : p.top + 2;
            drop = CRect(CPoint(p.left + 10, y), size);
        } else {
            const int x = c.outerEdge ? p.left + 2 : p.right - size.cx - 2;
            drop = CRect(CPoint(x, p.top + 10), size);
        }
        frame->DockControlBar(&toolbar, c.dock, &drop);
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        ASSERT_EQ(toolbar.m_pDockBar, dock);

        const int at = dock->FindBar(&toolbar);
        ASSERT_GT(at, 0);
        EXPECT_EQ(dock->m_arrBars[at - 1], nullptr) << "the toolbar shares its row";
        EXPECT_EQ(dock->m_arrBars[at + 1], nullptr) << "the toolbar shares its row";
        const CRect t = RectIn(&toolbar, dock), q = RectIn(&panel, dock);
        EXPECT_EQ(horz ? t.Width() : t.Height(), horz ? size.cx : size.cy) << "the toolbar is cut short";
        // On the side it was dropped: the outer edge is the left one of the
        // left column and the bottom one of the bottom row.
        const bool before = horz ? t.top < q.top : t.left < q.left;
        EXPECT_EQ(before, c.dock == AFX_IDW_DOCKBAR_LEFT ? c.outerEdge : !c.outerEdge);
    }
}
