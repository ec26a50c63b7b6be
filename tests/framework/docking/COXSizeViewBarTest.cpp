// A child frame's view docked as a bar of the main frame and back: the
// child keeps owning document and view, hides while docked, and every way
// of ending (the document's close, the bar's destruction) leaves nothing
// behind.
#include "tests/framework/docking/DockChildFixture.h"

#include "framework/docking/COXSizableMiniDockFrameWnd.h"
#include "platform/display/HeadlessTest.h"

#include <filesystem>

using namespace dockchild;
namespace ht = vesk::display::test;

namespace {

// Starts the main frame with docking on all four sides; the tests then open documents and dock
// their child frames through ToggleDockState.
class SizeViewBarTest : public DockChildFixture {
protected:
    void SetUp() override
    {
        Start(true);
        main->EnableDocking(CBRS_ALIGN_ANY);
    }

    // Tells whether the window lies anywhere below the ancestor. The whole parent chain is climbed
    // because a docked view sits in a wrapper inside the bar, not directly in the bar. The climb
    // starts at the parent, so a window does not count as inside itself.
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
    // The bar keeps pointers to both the child and its view, which it needs to give the view back.
    EXPECT_EQ(child->m_wndViewBar.m_pChildFrame, child);
    EXPECT_EQ(child->m_wndViewBar.m_pView, view);
    EXPECT_EQ(Title(&child->m_wndViewBar), "v.txt");
    {
        // For a look by eye: the view docked at the bottom of the main frame.
        main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ht::PumpUntilIdle();
        const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(snapshots);
        // Only the saving is checked; the picture is not compared with a reference.
        EXPECT_TRUE(ht::SaveWindowPng(main->m_hWnd, (snapshots / "view_bar_docked.png").string()));
    }
    // The document still finds its frame through the bar.
    EXPECT_EQ(COXDockDocument::FindOwningFrameOrDockView(view), child);
    // The child's title goes on to the bar while docked.
    child->SetWindowText(u"renamed");
    EXPECT_EQ(Title(&child->m_wndViewBar), "renamed");
    // Maximise and restore are not for a docked child.
    child->MDIMaximize();
    EXPECT_FALSE(child->GetStyle() & WS_MAXIMIZE);

    // The same call undocks a docked child. The view must then be a direct child of the frame
    // again and still its active view, while the bar is hidden but keeps its window.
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
    // No messages are pumped before this check, so docking must be complete when ToggleDockState
    // returns.
    EXPECT_TRUE(child->IsDocked());
    EXPECT_EQ(child->m_wndViewBar.m_hWnd, bar);
    EXPECT_TRUE(ViewInside(view, bar));
}

TEST_F(SizeViewBarTest, ClosingTheDocumentOfADockedChildClosesEverything)
{
    CLineDoc* doc = OpenFile("w.txt", "x");
    ASSERT_NE(doc, nullptr);
    // The second frame stays undocked, so the close has to deal with a docked and an ordinary
    // child of the same document.
    ASSERT_NE(NewFrameFor(doc), nullptr);
    auto frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    frames[0]->ToggleDockState();
    ASSERT_TRUE(frames[0]->IsDocked());
    // The window handles are copied first because the frame objects are gone after the close, and
    // only a handle can still be asked about.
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
    // The view's return and the cleared dock state are checked straight after this call, before
    // any message is pumped. The child's own closing is only expected once the queue has run.
    child->m_wndViewBar.DestroyWindow();
    // The view went back to its child before the bar's windows went.
    ASSERT_TRUE(::IsWindow(view->m_hWnd));
    EXPECT_EQ(::GetParent(view->m_hWnd), hChild);
    EXPECT_FALSE(child->IsDocked());
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hChild));
    EXPECT_EQ(CLineDoc::s_live, 0);
}

TEST_F(SizeViewBarTest, DockedTheViewSitsInTheWrapperAndFloatingInTheBarItself)
{
    CLineDoc* doc = OpenFile("u.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    CView* view = child->GetActiveView();
    child->ToggleDockState();
    ht::PumpUntilIdle();
    ASSERT_TRUE(child->IsDocked());
    COXSizeViewBar& bar = child->m_wndViewBar;
    ASSERT_NE(bar.m_wndWrapper.m_hWnd, nullptr);
    TCHAR className[64] = {};
    ::GetClassName(bar.m_wndWrapper.m_hWnd, className, 64);
    EXPECT_EQ(std::u16string(className), u"MDIChildWndDockWrapper");
    EXPECT_EQ(::GetParent(view->m_hWnd), bar.m_wndWrapper.m_hWnd);
    // The wrapper is converted to the bar's client coordinates, so comparing it with the client
    // area checks its position as well as its size. The view is compared by size only.
    CRect barClient, wrapper, viewRect;
    bar.GetClientRect(&barClient);
    bar.m_wndWrapper.GetWindowRect(&wrapper);
    bar.ScreenToClient(&wrapper);
    view->GetWindowRect(&viewRect);
    bar.m_wndWrapper.ScreenToClient(&viewRect);
    EXPECT_EQ(wrapper, barClient);
    EXPECT_EQ(viewRect.Size(), barClient.Size());
    // Without this, a bar of no height holding an equally flat wrapper and view would pass the
    // comparisons above.
    EXPECT_GT(barClient.Height(), 0);

    // Floating, the bar holds the view itself, sized to its client area.
    main->FloatControlBar(&bar, CPoint(200, 200));
    ht::PumpUntilIdle();
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(::GetParent(view->m_hWnd), bar.m_hWnd);
    // The client area is read again, since floating gives the bar a new size and the earlier
    // rectangle no longer applies.
    bar.GetClientRect(&barClient);
    view->GetWindowRect(&viewRect);
    EXPECT_EQ(viewRect.Size(), barClient.Size());

    // Undocked from the floating bar, the view is the child's again.
    child->ToggleDockState();
    ht::PumpUntilIdle();
    EXPECT_EQ(::GetParent(view->m_hWnd), child->m_hWnd);
    EXPECT_TRUE(child->IsWindowVisible());
}

TEST_F(SizeViewBarTest, AMouseActivationMakesTheDockedChildTheActiveOne)
{
    CLineDoc* first = OpenFile("p.txt", "x");
    ASSERT_NE(first, nullptr);
    CLineChild* docked = FramesOf(first)[0];
    docked->ToggleDockState();
    CLineDoc* second = OpenFile("q.txt", "y");
    ASSERT_NE(second, nullptr);
    CLineChild* plain = FramesOf(second)[0];
    auto* sizeDock = static_cast<COXMDIFrameWndSizeDock*>(main);
    // The plain child is activated explicitly, so the check after the message cannot pass just
    // because the docked child was active already.
    sizeDock->MDIActivateChild(plain);
    ASSERT_EQ(sizeDock->MDIGetActiveChild(), plain);
    ASSERT_FALSE(docked->m_wndViewBar.IsChildActive());

    // With these parameters the message must do the whole activation: the MDI child, the bar's
    // active state and the focus, which goes to the view and not to the bar.
    docked->m_wndViewBar.SendMessage(UM_VIEWBAR_ACTIVATE, 1, 2);
    EXPECT_EQ(sizeDock->MDIGetActiveChild(), docked);
    EXPECT_TRUE(docked->m_wndViewBar.IsChildActive());
    EXPECT_TRUE(docked->m_wndViewBar.IsActive());
    EXPECT_EQ(::GetFocus(), docked->GetActiveView()->m_hWnd);
    // Caption only: the bar's caption goes inactive, the activation stays.
    docked->m_wndViewBar.SendMessage(UM_VIEWBAR_ACTIVATE, 0, 1);
    EXPECT_FALSE(docked->m_wndViewBar.IsActive());
    EXPECT_EQ(sizeDock->MDIGetActiveChild(), docked);
}

TEST_F(SizeViewBarTest, ClosingTheWrapperAsksTheDocumentFirst)
{
    CLineDoc* doc = OpenFile("r.txt", "old");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    child->ToggleDockState();
    ASSERT_TRUE(child->IsDocked());
    const HWND hChild = child->m_hWnd;
    // The file holds the old text while the document holds the new one and is marked modified, so
    // closing has to ask, and the file shows afterwards whether it was saved.
    doc->m_text = u"new";
    doc->SetModifiedFlag();
    {
        // Each set of answers lives in its own block, so the two closes have separate replies and
        // separate prompt counts.
        PromptAnswers cancel({IDCANCEL});
        child->m_wndViewBar.m_wndWrapper.SendMessage(WM_CLOSE);
        ht::PumpUntilIdle();
        EXPECT_EQ(cancel.texts.size(), 1u);
    }
    // This one is an assertion because everything after it uses the child, which would be gone had
    // the cancel been ignored.
    ASSERT_TRUE(::IsWindow(hChild));
    EXPECT_TRUE(child->IsDocked());
    EXPECT_NE(child->m_wndViewBar.m_wndWrapper.m_hWnd, nullptr);
    {
        // Yes: saved; the wrapper, the bar and then the child go.
        PromptAnswers yes({IDYES});
        child->m_wndViewBar.m_wndWrapper.SendMessage(WM_CLOSE);
        ht::PumpUntilIdle();
        EXPECT_EQ(yes.texts.size(), 1u);
    }
    EXPECT_FALSE(::IsWindow(hChild));
    EXPECT_EQ(CLineDoc::s_live, 0);
    // The windows would go after a No as well; the new text in the file is what proves the save.
    EXPECT_EQ(FileText("r.txt"), "new");
}

TEST_F(SizeViewBarTest, AViewDestroyedWhileDockedOrAfterIsForgottenByTheBar)
{
    const struct {
        const char* name;
        // The two cases differ in where the view sits when it is destroyed: in the bar, or back in
        // its child while the hidden bar still exists.
        bool undockFirst;
    } cases[] = {{"destroyed in the bar", false}, {"destroyed after undocking", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLineDoc* doc = OpenFile("o.txt", "x");
        ASSERT_NE(doc, nullptr);
        CLineChild* child = FramesOf(doc)[0];
        CView* view = child->GetActiveView();
        child->ToggleDockState();
        ASSERT_TRUE(child->IsDocked());
        if (c.undockFirst) child->ToggleDockState();
        // A view deletes itself with its window, so the local pointer must not be used after this.
        // Both the bar and the child have to drop theirs.
        view->DestroyWindow();
        EXPECT_EQ(child->m_wndViewBar.m_pView, nullptr);
        EXPECT_EQ(child->GetActiveView(), nullptr);
        // The child and its bar go without touching the view that is gone.
        const HWND hChild = child->m_hWnd;
        // The child is only used through its pointer while its window still exists.
        if (::IsWindow(hChild)) child->DestroyWindow();
        ht::PumpUntilIdle();
        EXPECT_FALSE(::IsWindow(hChild));
        // The document may already have gone along with its view or frame, so the live count is
        // asked before the pointer is used.
        if (CLineDoc::s_live) doc->OnCloseDocument();
        // The next case opens the same file name, so nothing may be left over; a failure here
        // stops the loop.
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}

TEST_F(SizeViewBarTest, TheDockCommandTogglesFromTheCommandAndTheSystemMenu)
{
    CLineDoc* doc = OpenFile("n.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    const UINT dock = COXMDIChildWndSizeDock::GetDockCommandId();
    const struct {
        // The order matters: each step toggles the state left by the one before, so both messages
        // are tried in both directions.
        const char* name;
        UINT message;
        bool docked;
    } steps[] = {
        {"command docks", WM_COMMAND, true},
        {"command undocks", WM_COMMAND, false},
        {"system menu docks", WM_SYSCOMMAND, true},
        {"system menu undocks", WM_SYSCOMMAND, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The id is sent in the low word with a zero high word and no control handle, as a menu
        // sends it.
        child->SendMessage(s.message, dock, 0);
        ht::PumpUntilIdle();
        EXPECT_EQ(child->IsDocked() != FALSE, s.docked);
        EXPECT_EQ(child->IsWindowVisible() != FALSE, !s.docked);
    }
}

namespace {

// A docked child's view floating in its own frame, next to a second plain
// child that is the active one.
struct FloatingView {
    CLineChild* child = nullptr;
    CLineChild* other = nullptr;
    // Stays null when the bar's parent frame is not of this class, so a test asserts it before
    // going on.
    COXSizableMiniDockFrameWnd* frame = nullptr;
};

} // namespace

// The base fixture's SetUp is replaced and not called, so the frame is started once and only the
// docking of the size-dock class is enabled.
class FloatingViewBarTest : public SizeViewBarTest {
protected:
    // The size-dock frame's own docking, whose bars float in its frames.
    void SetUp() override
    {
        Start(true);
        SizeDock()->EnableDocking(CBRS_ALIGN_ANY);
    }
    // Docks and floats the first child, then opens and activates the second, in that order, so the
    // floating child is not the active one when a test starts. If a document fails to open, the
    // members not yet set stay null.
    FloatingView Float(const char* name, const char* otherName)
    {
        FloatingView f;
        CLineDoc* doc = OpenFile(name, "x");
        if (!doc) return f;
        f.child = FramesOf(doc)[0];
        f.child->ToggleDockState();
        main->FloatControlBar(&f.child->m_wndViewBar, CPoint(300, 250));
        ht::PumpUntilIdle();
        // The frame is looked up after pumping, when the bar has its floating parent.
        f.frame = DYNAMIC_DOWNCAST(COXSizableMiniDockFrameWnd, f.child->m_wndViewBar.GetParentFrame());
        CLineDoc* otherDoc = OpenFile(otherName, "y");
        if (!otherDoc) return f;
        f.other = FramesOf(otherDoc)[0];
        SizeDock()->MDIActivateChild(f.other);
        ht::PumpUntilIdle();
        return f;
    }
    COXMDIFrameWndSizeDock* SizeDock() { return static_cast<COXMDIFrameWndSizeDock*>(main); }
};

TEST_F(FloatingViewBarTest, EveryWayOfReachingTheFloatingViewMakesItsChildTheActiveOne)
{
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Rows with the same message but different results show that the frame must look at
        // wParam: a button press in WM_PARENTNOTIFY activates while WM_CREATE does not, and
        // WA_ACTIVE activates while WA_INACTIVE does not.
        bool activates;
    } cases[] = {
        {"mouse activation", WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), true},
        {"click on the view", WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(5, 5), true},
        {"right click on the view", WM_PARENTNOTIFY, WM_RBUTTONDOWN, MAKELPARAM(5, 5), true},
        {"frame activated", WM_ACTIVATE, WA_ACTIVE, 0, true},
        {"frame deactivated", WM_ACTIVATE, WA_INACTIVE, 0, false},
        {"a child window created", WM_PARENTNOTIFY, WM_CREATE, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new windows, because a child activated by one case would spoil the
        // starting state of the next.
        FloatingView f = Float("a.txt", "b.txt");
        ASSERT_NE(f.frame, nullptr);
        ASSERT_NE(f.other, nullptr);
        ASSERT_EQ(SizeDock()->MDIGetActiveChild(), f.other);
        f.frame->SendMessage(c.message, c.wParam, c.lParam);
        ht::PumpUntilIdle();
        EXPECT_EQ(SizeDock()->MDIGetActiveChild() == f.child, c.activates);
        if (c.activates) {
            EXPECT_TRUE(f.child->m_wndViewBar.IsActive());
            EXPECT_EQ(::GetFocus(), f.child->GetActiveView()->m_hWnd);
        }
        // Both documents are closed in every round, since the next one opens the same two names
        // and expects no live document.
        f.child->GetActiveDocument()->OnCloseDocument();
        f.other->GetActiveDocument()->OnCloseDocument();
        ht::PumpUntilIdle();
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}

TEST_F(FloatingViewBarTest, TheSystemMenuOffersDockWindowOnceAndItsCommandGivesTheViewBack)
{
    FloatingView f = Float("m.txt", "k.txt");
    ASSERT_NE(f.frame, nullptr);
    const UINT dock = COXMDIChildWndSizeDock::GetDockCommandId();
    // FALSE returns the window's own copy of the system menu, the one its popup message may
    // change.
    HMENU menu = ::GetSystemMenu(f.frame->m_hWnd, FALSE);
    ASSERT_NE(menu, nullptr);
    // Opened twice: a separator and a checked "Dock window" at the end, once.
    const int before = ::GetMenuItemCount(menu);
    for (int open = 0; open < 2; ++open) {
        // The TRUE in the high word marks the popup as the window menu, as the system does when it
        // opens.
        f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
        const int count = ::GetMenuItemCount(menu);
        ASSERT_GE(count, 2);
        EXPECT_TRUE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(::GetMenuItemID(menu, count - 1), dock);
        WCHAR text[32] = {};
        ::GetMenuString(menu, dock, text, 31, MF_BYCOMMAND);
        EXPECT_EQ(std::u16string(text), u"Dock window");
        EXPECT_TRUE(::GetMenuState(menu, dock, MF_BYCOMMAND) & MF_CHECKED);
        // The count is held against the one taken before the first opening, so a second pair added
        // on reopening would show as four extra items instead of two.
        EXPECT_EQ(count, before + 2);
    }
    // The view is fetched before the command, so the later parent check is made on the very window
    // that was floating.
    CView* view = f.child->GetActiveView();
    f.frame->SendMessage(WM_SYSCOMMAND, dock, 0);
    ht::PumpUntilIdle();
    EXPECT_FALSE(f.child->IsDocked());
    EXPECT_EQ(::GetParent(view->m_hWnd), f.child->m_hWnd);
    EXPECT_TRUE(f.child->IsWindowVisible());
    EXPECT_FALSE(f.child->m_wndViewBar.IsWindowVisible());
}

TEST_F(FloatingViewBarTest, ClosingTheFloatingFrameClosesTheChildOnlyWhenItsDocumentAgrees)
{
    const struct {
        const char* name;
        int answer;
        bool closes;
        // The file tells Yes and No apart, since both close the child: "new" means it was saved,
        // "old" that the change was dropped.
        const char* fileAfter;
    } cases[] = {
        {"cancel keeps everything", IDCANCEL, false, "old"},
        {"yes saves and closes", IDYES, true, "new"},
        {"no closes unsaved, asking once", IDNO, true, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingView f = Float("c.txt", "d.txt");
        ASSERT_NE(f.frame, nullptr);
        auto* doc = static_cast<CLineDoc*>(f.child->GetActiveDocument());
        doc->m_text = u"old";
        // Saving first puts "old" on disk; the text set next exists only in the document, so each
        // round starts from the same difference.
        doc->OnSaveDocument(doc->GetPathName());
        doc->m_text = u"new";
        doc->SetModifiedFlag();
        const HWND hChild = f.child->m_hWnd, hBar = f.child->m_wndViewBar.m_hWnd, hFrame = f.frame->m_hWnd;
        {
            PromptAnswers answers({c.answer});
            f.frame->SendMessage(WM_CLOSE);
            ht::PumpUntilIdle();
            // Exactly one question is allowed. After a No the document is still modified while its
            // child closes, and that must not ask a second time.
            EXPECT_EQ(answers.texts.size(), 1u);
        }
        EXPECT_EQ(::IsWindow(hChild) == FALSE, c.closes);
        EXPECT_EQ(::IsWindow(hBar) == FALSE, c.closes);
        EXPECT_EQ(FileText("c.txt"), c.fileAfter);
        if (!c.closes) {
            EXPECT_TRUE(f.child->IsDocked());
            EXPECT_TRUE(::IsWindow(hFrame) && ::IsWindowVisible(hFrame));
            EXPECT_TRUE(f.child->m_wndViewBar.IsFloating());
            // Clearing the flag lets the kept document close without a prompt, as the scripted
            // answers have already gone out of scope.
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
        f.other->GetActiveDocument()->OnCloseDocument();
        ht::PumpUntilIdle();
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}
