// CSplitterWnd: a dynamic splitter in a frame, split by its split box and
// by code, its pane ids and sizes, the order in which a new pane hears of
// its creation, the shared scroll bars and the removal of rows.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CSplitterWnd.h"
#include "platform/mfc/afxres.h"

using namespace fwtest;
namespace ht = vesk::display::test;

namespace {

// A view that writes down what it hears, tagged with its pane id.
class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override { Note("init"); }
    std::string Tag() const
    {
        return std::to_string((GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST)) / 16) + "," +
               std::to_string((GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST)) % 16);
    }
    void Note(const std::string& what) { Trail().push_back(Tag() + ":" + what); }
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        Note("create");
        return CView::OnCreate(lpcs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { Note("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    afx_msg void OnVScroll(UINT code, UINT, CScrollBar* bar)
    {
        // What the shared bar shows to each pane as it scrolls.
        Note("vscroll " + std::to_string(code) + " at " + std::to_string(bar ? bar->GetScrollPos() : -1));
        SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 10);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPaneView, CView)
BEGIN_MESSAGE_MAP(CPaneView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class CSplitFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CSplitFrame)
public:
    CSplitterWnd m_split;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return m_split.Create(this, 2, 2, CSize(10, 10), pContext);
    }
};
IMPLEMENT_DYNCREATE(CSplitFrame, CFrameWnd)

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trail().clear();
        doc = new CTextDoc;
        doc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
        ctx.m_pCurrentDoc = doc;
        frame = new CSplitFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 420, 320), nullptr,
                                  nullptr, 0, &ctx));
        frame->InitialUpdateFrame(doc, TRUE);
        ht::PumpUntilIdle();
        split = &frame->m_split;
        Trail().clear();
    }
    void TearDown() override
    {
        if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        delete doc;
    }
    CRect PaneRect(int row, int col) const
    {
        CRect rc;
        split->GetPane(row, col)->GetWindowRect(&rc);
        split->ScreenToClient(&rc);
        return rc;
    }
    CWnd* Bar(UINT id) const { return split->GetDlgItem(static_cast<int>(id)); }

    CTestApp app;
    CTextDoc* doc = nullptr;
    CSplitFrame* frame = nullptr;
    CSplitterWnd* split = nullptr;
};

} // namespace

TEST_F(SplitterTest, StartsWithOnePaneThatTheFrameFindsAndMakesActive)
{
    EXPECT_EQ(split->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(split->GetRowCount(), 1);
    EXPECT_EQ(split->GetColumnCount(), 1);
    CWnd* pane = split->GetPane(0, 0);
    ASSERT_NE(pane, nullptr);
    // The pane has the splitter's id too; the frame looks past the splitter to it.
    EXPECT_EQ(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE), pane);
    EXPECT_EQ(frame->GetActiveView(), pane);
    EXPECT_EQ(static_cast<CView*>(pane)->GetDocument(), doc);
    // The pane fills the splitter inside its border and the shared bars.
    CRect client;
    split->GetClientRect(&client);
    const int cxV = ::GetSystemMetrics(SM_CXVSCROLL), cyH = ::GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ(PaneRect(0, 0), CRect(2, 2, client.right - cxV - 2, client.bottom - cyH - 2));
    ASSERT_NE(Bar(AFX_IDW_VSCROLL_FIRST), nullptr);
    ASSERT_NE(Bar(AFX_IDW_HSCROLL_FIRST), nullptr);
    EXPECT_EQ(Bar(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
}

TEST_F(SplitterTest, SplitRowMakesAPaneOfTheSameDocumentThatIsCreatedAtItsSizeBeforeItsInitialUpdate)
{
    CRect before = PaneRect(0, 0);
    ASSERT_TRUE(split->SplitRow(102));
    ASSERT_EQ(split->GetRowCount(), 2);
    CWnd* lower = split->GetPane(1, 0);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST + 16));
    EXPECT_EQ(static_cast<CView*>(lower)->GetDocument(), doc);
    // The upper pane keeps 100 pixels; the lower one takes the rest after
    // the 7-pixel gap.
    EXPECT_EQ(PaneRect(0, 0), CRect(before.left, 2, before.right, 102));
    EXPECT_EQ(PaneRect(1, 0), CRect(before.left, 109, before.right, before.bottom));
    const std::string size1 = "1,0:size " + std::to_string(before.Width()) + "x" + std::to_string(before.bottom - 109);
    // The new pane is made at its final size, so the layout only resizes the old one.
    const std::vector<std::string> expected = {"1,0:create", size1, "1,0:init",
                                               "0,0:size " + std::to_string(before.Width()) + "x100"};
    EXPECT_EQ(Trail(), expected);
    // Each row has its vertical bar beside it.
    CWnd* bar1 = Bar(AFX_IDW_VSCROLL_FIRST + 1);
    ASSERT_NE(bar1, nullptr);
    CRect rb;
    bar1->GetWindowRect(&rb);
    split->ScreenToClient(&rb);
    EXPECT_EQ(rb.top, 107);
    EXPECT_EQ(rb.left, before.right + 2);
    // No third row.
    EXPECT_FALSE(split->SplitRow(150));
}

TEST_F(SplitterTest, DraggingTheSplitBoxSplitsWhereTheButtonGoesUp)
{
    CRect client;
    split->GetClientRect(&client);
    const int boxX = client.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_EQ(split->HitTest(CPoint(boxX, 3)), CSplitterWnd::vSplitterBox);
    ht::MouseDown(split->m_hWnd, POINT{boxX, 3});
    ht::PumpUntilIdle();
    EXPECT_TRUE(split->IsTracking());
    ht::MouseMove(split->m_hWnd, POINT{boxX, 80});
    ht::MouseMove(split->m_hWnd, POINT{boxX, 120});
    ht::MouseUp(split->m_hWnd, POINT{boxX, 120});
    ht::PumpUntilIdle();
    EXPECT_FALSE(split->IsTracking());
    ASSERT_EQ(split->GetRowCount(), 2);
    // The bar's top was at 120 - 3: the upper pane ends there.
    EXPECT_EQ(PaneRect(0, 0).bottom, 117);
    EXPECT_EQ(PaneRect(1, 0).top, 117 + 7);
    // The box is gone now that no row can be added.
    EXPECT_EQ(split->HitTest(CPoint(boxX, 3)), CSplitterWnd::noHit);
    ht::SaveWindowPng(frame->m_hWnd, "/tmp/splitter-rows.png");
}

TEST_F(SplitterTest, PanesOfARowShareItsVerticalBarAndEachScrollsFromTheSamePlace)
{
    ASSERT_TRUE(split->SplitColumn(150));
    auto* left = static_cast<CPaneView*>(split->GetPane(0, 0));
    auto* right = static_cast<CPaneView*>(split->GetPane(0, 1));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST + 1));
    auto* vbar = static_cast<CScrollBar*>(Bar(AFX_IDW_VSCROLL_FIRST));
    ASSERT_EQ(left->GetScrollBarCtrl(SB_VERT), vbar);
    ASSERT_EQ(right->GetScrollBarCtrl(SB_VERT), vbar);
    // Each column has its own horizontal bar.
    EXPECT_EQ(left->GetScrollBarCtrl(SB_HORZ), Bar(AFX_IDW_HSCROLL_FIRST));
    EXPECT_EQ(right->GetScrollBarCtrl(SB_HORZ), Bar(AFX_IDW_HSCROLL_FIRST + 1));
    // The view's scroll functions reach the shared control, not a bar of its own.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    si.nMax = 1000;
    si.nPage = 100;
    si.nPos = 40;
    left->SetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(vbar->GetScrollPos(), 40);
    EXPECT_EQ(right->GetScrollPos(SB_VERT), 40);
    EXPECT_FALSE(left->GetStyle() & WS_VSCROLL);
    Trail().clear();
    split->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(vbar->m_hWnd));
    const std::vector<std::string> expected = {"0,0:vscroll 1 at 40", "0,1:vscroll 1 at 40"};
    EXPECT_EQ(Trail(), expected);
    EXPECT_EQ(vbar->GetScrollPos(), 50);
}

TEST_F(SplitterTest, DeletingTheUpperRowMovesTheLowerPaneUpAndTheActiveViewWithIt)
{
    ASSERT_TRUE(split->SplitRow(102));
    CWnd* lower = split->GetPane(1, 0);
    frame->SetActiveView(static_cast<CView*>(split->GetPane(0, 0)));
    split->DeleteRow(0);
    EXPECT_EQ(split->GetRowCount(), 1);
    EXPECT_EQ(split->GetPane(0, 0), lower);
    EXPECT_EQ(lower->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(frame->GetActiveView(), lower);
    EXPECT_EQ(Bar(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
    ASSERT_NE(Bar(AFX_IDW_VSCROLL_FIRST), nullptr);
    EXPECT_EQ(PaneRect(0, 0).top, 2);
}

TEST_F(SplitterTest, DraggingTheBarPastTheMinimumRemovesTheRowAndElsewhereResizes)
{
    ASSERT_TRUE(split->SplitRow(152));
    const int x = PaneRect(0, 0).CenterPoint().x;
    ASSERT_EQ(split->HitTest(CPoint(x, 153)), CSplitterWnd::vSplitterBar1);
    // A resize: the upper pane ends where the bar's top was dropped.
    ht::MouseDown(split->m_hWnd, POINT{x, 153});
    ht::MouseMove(split->m_hWnd, POINT{x, 90});
    ht::MouseUp(split->m_hWnd, POINT{x, 90});
    ht::PumpUntilIdle();
    ASSERT_EQ(split->GetRowCount(), 2);
    EXPECT_EQ(PaneRect(0, 0).bottom, 90 - 3);
    // Dragged to the top, the upper row goes.
    ht::MouseDown(split->m_hWnd, POINT{x, 90});
    ht::MouseMove(split->m_hWnd, POINT{x, 0});
    ht::MouseUp(split->m_hWnd, POINT{x, 0});
    ht::PumpUntilIdle();
    EXPECT_EQ(split->GetRowCount(), 1);
}

TEST_F(SplitterTest, TheWindowSplitCommandIsOfferedUntilBothWaysAreSplit)
{
    struct Probe : CCmdUI {
        bool enabled = false;
        void Enable(BOOL on) override { enabled = on != FALSE; }
    };
    auto enabled = [&] {
        Probe probe;
        probe.m_nID = ID_WINDOW_SPLIT;
        split->GetPane(0, 0)->OnCmdMsg(ID_WINDOW_SPLIT, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.enabled;
    };
    EXPECT_TRUE(enabled());
    // The command starts a split that Enter ends where the bars are (the middle).
    split->GetPane(0, 0)->SendMessage(WM_COMMAND, ID_WINDOW_SPLIT);
    EXPECT_TRUE(split->IsTracking());
    ht::Press(VK_RETURN);
    ht::PumpUntilIdle();
    EXPECT_EQ(split->GetRowCount(), 2);
    EXPECT_EQ(split->GetColumnCount(), 2);
    EXPECT_FALSE(enabled());
    // A view outside a splitter does not offer it.
    EXPECT_EQ(CSplitterWnd::GetParentSplitter(frame), nullptr);
}

TEST_F(SplitterTest, AStaticSplitterHasEveryPaneFromTheStartAndNoSplitBoxes)
{
    auto* host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, u"static", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
    CSplitterWnd fixed;
    ASSERT_TRUE(fixed.CreateStatic(host, 1, 3));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = doc;
    for (int col = 0; col < 3; ++col) {
        fixed.SetColumnInfo(col, 60, 10);
        ASSERT_TRUE(fixed.CreateView(0, col, RUNTIME_CLASS(CPaneView), CSize(60, 100), &ctx));
    }
    EXPECT_FALSE(fixed.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(60, 100), &ctx)) << "the pane is taken";
    fixed.RecalcLayout();
    ht::PumpUntilIdle();
    EXPECT_EQ(fixed.GetPane(0, 2)->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST + 2));
    // Each pane but the last keeps its 60 pixels; the gaps are 7 wide.
    for (int col = 0; col < 3; ++col) {
        CRect rc;
        fixed.GetPane(0, col)->GetWindowRect(&rc);
        fixed.ScreenToClient(&rc);
        EXPECT_EQ(rc.left, 2 + col * 67) << col;
        if (col < 2) {
            EXPECT_EQ(rc.Width(), 60) << col;
        }
    }
    EXPECT_FALSE(fixed.SplitRow(50));
    EXPECT_EQ(fixed.HitTest(CPoint(2 + 60 + 3, 50)), CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(fixed.HitTest(CPoint(2 + 67 + 60 + 3, 50)), CSplitterWnd::hSplitterBar1 + 1);
    host->DestroyWindow();
}
