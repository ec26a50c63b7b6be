// A child frame's view docked as a bar of the main frame and back: the
// child keeps owning document and view, hides while docked, and every way
// of ending (the document's close, the bar's destruction) leaves nothing
// behind.
#include "tests/framework/docking/DockChildFixture.h"

#include "platform/display/HeadlessTest.h"

using namespace dockchild;
namespace ht = vesk::display::test;

namespace {

class SizeViewBarTest : public DockChildFixture {
protected:
    void SetUp() override
    {
        Start(true);
        main->EnableDocking(CBRS_ALIGN_ANY);
    }

    bool ViewInside(CView* view, HWND ancestor)
    {
        for (HWND h = ::GetParent(view->m_hWnd); h; h = ::GetParent(h))
            if (h == ancestor) return true;
        return false;
    }
};

} // namespace

TEST_F(SizeViewBarTest, TheViewMovesIntoTheBarAndBackToItsChild)
{
    CLineDoc* doc = OpenFile("v.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    CView* view = child->GetActiveView();
    ASSERT_NE(view, nullptr);

    child->ToggleDockState();
    ht::PumpUntilIdle();
    ASSERT_TRUE(child->IsDocked());
    ASSERT_NE(child->m_wndViewBar.m_hWnd, nullptr);
    EXPECT_TRUE(ViewInside(view, child->m_wndViewBar.m_hWnd));
    EXPECT_FALSE(child->IsWindowVisible());
    EXPECT_TRUE(child->m_wndViewBar.IsWindowVisible());
    EXPECT_EQ(child->m_wndViewBar.m_pChildFrame, child);
    EXPECT_EQ(child->m_wndViewBar.m_pView, view);
    EXPECT_EQ(Title(&child->m_wndViewBar), "v.txt");
    // The document still finds its frame through the bar.
    EXPECT_EQ(COXDockDocument::FindOwningFrameOrDockView(view), child);
    // The child's title goes on to the bar while docked.
    child->SetWindowText(u"renamed");
    EXPECT_EQ(Title(&child->m_wndViewBar), "renamed");
    // Maximise and restore are not for a docked child.
    child->MDIMaximize();
    EXPECT_FALSE(child->GetStyle() & WS_MAXIMIZE);

    child->ToggleDockState();
    ht::PumpUntilIdle();
    EXPECT_FALSE(child->IsDocked());
    EXPECT_EQ(::GetParent(view->m_hWnd), child->m_hWnd);
    EXPECT_EQ(child->GetActiveView(), view);
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_FALSE(child->m_wndViewBar.IsWindowVisible());

    // Docked again, the existing bar is used.
    const HWND bar = child->m_wndViewBar.m_hWnd;
    child->ToggleDockState();
    EXPECT_TRUE(child->IsDocked());
    EXPECT_EQ(child->m_wndViewBar.m_hWnd, bar);
    EXPECT_TRUE(ViewInside(view, bar));
}

TEST_F(SizeViewBarTest, ClosingTheDocumentOfADockedChildClosesEverything)
{
    CLineDoc* doc = OpenFile("w.txt", "x");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(NewFrameFor(doc), nullptr);
    auto frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    frames[0]->ToggleDockState();
    ASSERT_TRUE(frames[0]->IsDocked());
    const HWND child = frames[0]->m_hWnd, bar = frames[0]->m_wndViewBar.m_hWnd, other = frames[1]->m_hWnd;
    doc->OnCloseDocument();
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_FALSE(::IsWindow(bar));
    EXPECT_FALSE(::IsWindow(other));
    EXPECT_EQ(CLineDoc::s_live, 0);
}

TEST_F(SizeViewBarTest, ABarDestroyedWithItsChildDockedClosesTheChild)
{
    CLineDoc* doc = OpenFile("z.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    child->ToggleDockState();
    ASSERT_TRUE(child->IsDocked());
    const HWND hChild = child->m_hWnd;
    CView* view = child->GetActiveView();
    child->m_wndViewBar.DestroyWindow();
    // The view went back to its child before the bar's windows went.
    ASSERT_TRUE(::IsWindow(view->m_hWnd));
    EXPECT_EQ(::GetParent(view->m_hWnd), hChild);
    EXPECT_FALSE(child->IsDocked());
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hChild));
    EXPECT_EQ(CLineDoc::s_live, 0);
}
