// The sizeable bar: its three sizes, its caption and buttons by side and
// style, its active or inactive caption, and pictures of the sample frame
// with rows on its four sides (build/test/snapshots/framework_docking_*.png).
#include "tests/framework/docking/SampleDockFrame.h"

#include "platform/display/HeadlessTest.h"

namespace ht = vesk::display::test;
using namespace dockfix;

namespace {

// Creates the directory on first use and leaves an existing one alone, so tests can call it in any
// order.
std::string SnapshotPath(const std::string& name)
{
    const std::string dir = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// Adds nothing to the sample frame; it gives these tests a suite name of their own.
class SizeControlBarTest : public SampleDockFrame {};

TEST_F(SizeControlBarTest, TheDefaultRectangleTakesTheLowerRightOfTheParent)
{
    frame = MakeFrame();
    CRect client;
    frame->GetClientRect(&client);
    CSamplePanel bar;
    ASSERT_TRUE(bar.Create(nullptr, u"Default", WS_CHILD | CBRS_BOTTOM | 0x00800000 /* not a bar bit */,
                           CFrameWnd::rectDefault, frame, 0x6F30));
    // Half the width and a quarter of the height: a client of 800 x 400 gives 400 x 100, and the
    // vertical size is the same pair swapped, 100 x 400.
    const CSize size(client.Width() / 2, client.Height() / 4);
    EXPECT_EQ(bar.m_sizeFloat, size);
    EXPECT_EQ(bar.m_sizeHorz, size);
    EXPECT_EQ(bar.m_sizeVert, CSize(size.cy, size.cx));
    EXPECT_EQ(bar.GetBarStyle(), CBRS_BOTTOM) << "only the bar bits are kept as its style";
    EXPECT_TRUE(bar.GetStyle() & WS_CLIPCHILDREN);
    CRect r;
    bar.GetWindowRect(&r);
    // Converted so that the corner can be compared with the client rectangle, which starts at 0,
    // 0.
    frame->ScreenToClient(&r);
    EXPECT_EQ(r.BottomRight(), client.BottomRight());
    // The bar lives on the stack, so its window is destroyed here, before the object goes out of
    // scope.
    bar.DestroyWindow();
}

TEST_F(SizeControlBarTest, TheCaptionAndItsButtonsStandWhereTheSideAndStyleSay)
{
    Build();
    struct Case {
        const char* name;
        CSamplePanel* bar;
        DWORD style;
        CRect client;      // relative to the window's top left
        // An empty rectangle means the button must be absent. For a button that is there, the
        // checks look at its size and its distance from the other one.
        CRect close, expand;
    };
    CRect o, w;
    // The expected rectangles are worked out from the real window sizes, so the table holds for
    // whatever lengths the rows give the bars.
    output.GetWindowRect(&o);
    workspace.GetWindowRect(&w);
    // Bottom (caption on the left): 3 + 14 from the left; buttons stacked.
    // Left (caption on top): 3 + 14 from the top; buttons from the right.
    const Case cases[] = {
        {"bottom", &output, 0, CRect(17, 3, o.Width() - 3, o.Height() - 3), CRect(0, 0, 11, 11), CRect(0, 13, 11, 24)},
        {"left", &workspace, 0, CRect(3, 17, w.Width() - 3, w.Height() - 3),
         CRect(w.Width() - 6 - 11 - 14, 0, w.Width() - 6 - 14, 11), CRect(w.Width() - 6 - 24 - 14, 0, w.Width() - 6 - 13 - 14, 11)},
        {"left without close", &workspace, SIZEBAR_NOCLOSE, CRect(3, 17, w.Width() - 3, w.Height() - 3), CRect(),
         CRect(w.Width() - 6 - 11 - 14, 0, w.Width() - 6 - 14, 11)},
        {"no caption", &output, SIZEBAR_NOCAPTION, CRect(3, 3, o.Width() - 3, o.Height() - 3), CRect(), CRect()},
    };
    for (const Case& c : cases) {
        c.bar->SetSizeBarStyle(c.style);
        // Has to follow the style change: the button rectangles read below are those of the last
        // calculation.
        c.bar->RecalcCaptionGeometry();
        CRect win, client;
        c.bar->GetWindowRect(&win);
        c.bar->GetClientRect(&client);
        c.bar->ClientToScreen(&client);
        // Moves the client area from screen coordinates to ones counted from the window's corner,
        // the form used in the table.
        client.OffsetRect(-win.left, -win.top);
        EXPECT_EQ(client, c.client) << c.name;
        // Buttons in client coordinates; shift them to the window's caption origin.
        CRect close = c.bar->m_rectClose, expand = c.bar->m_rectExpand;
        const CPoint origin(c.client.left, c.client.top);
        if (!close.IsRectEmpty()) close.OffsetRect(origin.x - 3, origin.y - 3);
        if (!expand.IsRectEmpty()) expand.OffsetRect(origin.x - 3, origin.y - 3);
        if (c.bar == &workspace && !c.close.IsRectEmpty()) {
            EXPECT_EQ(close.Size(), CSize(11, 11)) << c.name;
            // 11 pixels of button and 2 of gap make the 13. By the table's figures, in a window
            // 200 wide, close spans 169 to 180 and expand 156 to 167.
            EXPECT_EQ(expand.right, close.left - 2) << c.name << ": 13 pixels apart";
        } else if (c.bar == &output && !c.close.IsRectEmpty()) {
            EXPECT_EQ(close.Size(), CSize(11, 11)) << c.name;
            EXPECT_EQ(expand.top, close.top + 13) << c.name;
        }
        EXPECT_EQ(close.IsRectEmpty(), c.close.IsRectEmpty()) << c.name;
        EXPECT_EQ(expand.IsRectEmpty(), c.expand.IsRectEmpty()) << c.name;
        // Two cases share each bar, so the style goes back to plain before the next one.
        c.bar->SetSizeBarStyle(0);
    }
    // Floating: no caption, no buttons, only the border.
    frame->FloatControlBar(&info, CPoint(300, 300));
    ht::PumpUntilIdle();
    ASSERT_TRUE(info.IsFloating());
    info.RecalcCaptionGeometry();
    EXPECT_TRUE(info.m_rectClose.IsRectEmpty());
    CRect win, client;
    info.GetWindowRect(&win);
    info.GetClientRect(&client);
    // The border takes 3 pixels on each side, 6 in each direction, and no 14 pixels of caption
    // come on top.
    EXPECT_EQ(client.Size(), CSize(win.Width() - 6, win.Height() - 6));
    bool toldFloating = false;
    // The record also holds calls from before the floating, so it is searched for one that carries
    // both the floating state and bit 2 of the flags.
    for (const auto& l : info.layouts) toldFloating = toldFloating || (l.floating && (l.flags & 2u));
    EXPECT_TRUE(toldFloating) << "the layout was told the bar floats";
    EXPECT_TRUE(info.layouts.back().floating);
}

TEST_F(SizeControlBarTest, TheActiveCaptionFollowsTheFocusAndTheFrame)
{
    Build();
    info.SetActive(TRUE, TRUE);
    EXPECT_TRUE(info.IsActive());
    EXPECT_EQ(frame->m_pActiveSizeBar, &info);
    // Either the bar or a child of it may hold the focus; both count as the bar being active.
    EXPECT_TRUE(::GetFocus() == info.m_hWnd || ::IsChild(info.m_hWnd, ::GetFocus()));
    output.SetActive(TRUE, TRUE);
    EXPECT_FALSE(info.IsActive()) << "the others go inactive";
    EXPECT_EQ(frame->m_pActiveSizeBar, &output);
    // The idle check: the focus moves away from the bar.
    children[0]->SetFocus();
    // Called directly to stand for one idle pass, so the test need not wait for the message loop
    // to become idle.
    output.OnUpdateCmdUI(frame, FALSE);
    EXPECT_FALSE(output.IsActive());
    // A destroyed bar is no longer the frame's.
    output.SetActive(TRUE, TRUE);
    output.DestroyWindow();
    // Otherwise the frame would keep a pointer to a bar that has no window any more.
    EXPECT_EQ(frame->m_pActiveSizeBar, nullptr);
}

TEST_F(SizeControlBarTest, PicturesOfRowsOnFourSides)
{
    Build();
    frame->SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER);
    // Both bars are stack objects added to the fixture's own, so they are destroyed at the end of
    // the test while the frame still exists.
    CSamplePanel right(SIZEBAR_SOLIDCAPTION), top(SIZEBAR_SOLIDCAPTION);
    ASSERT_TRUE(right.Create(nullptr, u"Properties", WS_CHILD | WS_VISIBLE | CBRS_RIGHT, CRect(0, 0, 160, 200), frame, 0x6F04));
    // Docked at the right the bar uses its vertical size, so this is set before docking and gives
    // the column its 160 pixels.
    right.m_sizeVert = CSize(160, 200);
    right.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&right, AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_TRUE(top.Create(nullptr, u"Search results", WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 500, 90), frame, 0x6F05));
    top.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&top, AFX_IDW_DOCKBAR_TOP);
    output.SetSizeBarStyle(SIZEBAR_SOLIDCAPTION);
    frame->RecalcLayout();
    right.SetActive(TRUE, TRUE);   // solid, active
    top.SetActive(FALSE, FALSE);   // solid, inactive
    // The captions lie outside the client area, so RDW_FRAME is needed to repaint them, and
    // RDW_UPDATENOW paints before the picture is taken.
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, SnapshotPath("framework_docking_rows.png")));

    // The active solid caption is drawn in the active caption colour, the
    // inactive one in the inactive colour.
    right.RecalcCaptionGeometry();
    top.RecalcCaptionGeometry();
    // Reads the pixel one step inside the caption's top left corner. The caption rectangle is in
    // client coordinates and the pixel is read in window ones, so the client's offset is added:
    // with a client starting at 3, 17 the shift is 4, 18.
    auto captionPixel = [&](CSamplePanel& bar) {
        CRect client;
        bar.GetClientRect(&client);
        bar.ClientToScreen(&client);
        CRect win;
        bar.GetWindowRect(&win);
        const CPoint at = bar.m_rectCaption.TopLeft() + CPoint(client.left - win.left + 1, client.top - win.top + 1);
        return ht::WindowPixelAt(bar.m_hWnd, at.x, at.y);
    };
    EXPECT_EQ(captionPixel(right), ::GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(captionPixel(top), ::GetSysColor(COLOR_INACTIVECAPTION));

    DockBar(AFX_IDW_DOCKBAR_BOTTOM)->ExpandBar(&output, TRUE);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, SnapshotPath("framework_docking_expanded.png")));
    // The other panel of the row shrinks to 17 pixels, the same figure as the 3 + 14 that border
    // and caption take on the left of a bottom bar.
    EXPECT_EQ(RectIn(&info, frame).Width(), 17);
    right.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(SizeControlBarTest, ACaptionReadingUpwardFollowsItsTextWhenTheTextChanges)
{
    Build();
    output.SetSizeBarStyle(SIZEBAR_SOLIDCAPTION);
    // Fixes the caption's colour to the inactive one, which is the fill that textTop compares
    // with.
    output.SetActive(FALSE, FALSE);
    // How far up the caption's text reaches: the highest row below the
    // buttons holding a pixel other than the caption's colour.
    auto textTop = [&]() {
        output.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        ht::PumpUntilIdle();
        output.RecalcCaptionGeometry();
        CRect client, win;
        output.GetClientRect(&client);
        output.ClientToScreen(&client);
        output.GetWindowRect(&win);
        const CRect cap = output.m_rectCaption + CPoint(client.left - win.left, client.top - win.top);
        const COLORREF fill = ::GetSysColor(COLOR_INACTIVECAPTION);
        // The lower button ends 24 pixels down, so starting at 30 leaves both buttons out of the
        // search.
        for (int y = cap.top + 30; y < cap.bottom; ++y)
            for (int x = cap.left + 1; x < cap.right - 1; ++x)
                if (ht::WindowPixelAt(output.m_hWnd, x, y) != fill) return y;
        // No text was found; the bottom edge stands for a text of no height.
        return int(cap.bottom);
    };
    struct Case {
        LPCTSTR text;
        bool longer; // than the case before
    };
    const Case cases[] = {{u"Out", false}, {u"Output of the last build", true}, {u"Out", false}};
    // Zero marks the first case, which has no earlier text to be compared with.
    int before = 0;
    for (const Case& c : cases) {
        output.SetWindowText(c.text);
        const int top = textTop();
        // The text runs upward, so a longer one ends at a smaller y. The 20 pixels keep a small
        // change in the glyphs from passing as a change of length.
        if (c.longer) EXPECT_LT(top, before - 20) << "the new text is drawn whole: " << std::string(c.text, c.text + 3);
        else if (before) EXPECT_GT(top, before + 20) << "the shorter text ends lower";
        before = top;
    }
}

} // namespace
