// The docking MDI child frame: its title among its document's frames, what
// its close does to the document, the close box handed to the main window,
// and docking its view as a bar and back.
#include "tests/framework/docking/DockChildFixture.h"

#include "framework/FrameworkMessageIds.h"
#include "platform/display/HeadlessTest.h"

using namespace dockchild;
namespace ht = vesk::display::test;

namespace {

// The parameter is passed straight to Start, so each TEST_P body runs under both kinds of main
// window; where behaviour differs, the body compares against GetParam() instead of branching into
// two tests.
class ChildFrameTest : public DockChildFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Start(GetParam()); }
};

// Becomes the suffix of the test name, so a failure reads as SizeDockMain or PlainMain instead of
// /1 or /0. Google Test accepts only letters, digits and underscores here.
std::string MainKind(const ::testing::TestParamInfo<bool>& info) { return info.param ? "SizeDockMain" : "PlainMain"; }

} // namespace

TEST_P(ChildFrameTest, FramesOfOneDocumentAreNumberedInTheirTitles)
{
    CLineDoc* doc = OpenFile("a.txt", "alpha");
    ASSERT_NE(doc, nullptr);
    auto frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Title(frames[0]), "a.txt");

    CLineChild* second = NewFrameFor(doc);
    ASSERT_NE(second, nullptr);
    // Fetched again because the number is not just given to the new frame: the first one, plain
    // "a.txt" while it was alone, must now carry ":1".
    frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Title(frames[0]), "a.txt:1");
    EXPECT_EQ(Title(frames[1]), "a.txt:2");

    CLineChild* third = NewFrameFor(doc);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Title(third), "a.txt:3");

    // Closing the first renumbers the others; the last one left has no number.
    frames[0]->SendMessage(WM_CLOSE);
    // Titles are read only after the queue has drained, so that work the close left pending has
    // run.
    ht::PumpUntilIdle();
    EXPECT_EQ(Title(second), "a.txt:1");
    EXPECT_EQ(Title(third), "a.txt:2");
    second->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    EXPECT_EQ(Title(third), "a.txt");
    EXPECT_EQ(third->m_nWindow, 0);
}

TEST_P(ChildFrameTest, ClosingAFrameFollowsTheDocumentAndTheAnswer)
{
    const struct Case {
        const char* name;
        bool secondFrame;   // the document shows in another frame too
        bool autoDelete;    // the document deletes itself on close
        int answer;         // to the save prompt
        size_t prompts;
        bool frameGoes;
        bool documentGoes;
        bool toldPreClose;  // the document heard that the frame closes (its own close tells it too)
        // The file starts as "old" and the document holds "changed", so "changed" on disk proves
        // that the close really saved.
        const char* onDisk;
    } cases[] = {
        {"only frame, Yes saves and closes", false, true, IDYES, 1, true, true, true, "changed"},
        {"only frame, No closes unsaved", false, true, IDNO, 1, true, true, true, "old"},
        {"only frame, Cancel keeps all", false, true, IDCANCEL, 1, false, false, false, "old"},
        {"two frames: this one goes, unasked", true, true, IDYES, 0, true, false, true, "old"},
        {"a kept document is not told", true, false, IDYES, 0, true, false, false, "old"},
    };
    // Every case opens c.txt afresh, changes it in memory, closes one frame and compares what is
    // left with the row. The end of the loop removes whatever survived, because the next case
    // counts live documents from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineDoc* doc = OpenFile("c.txt", "old");
        ASSERT_NE(doc, nullptr);
        CLineChild* other = c.secondFrame ? NewFrameFor(doc) : nullptr;
        const HWND hOther = other ? other->m_hWnd : nullptr;
        CLineChild* frame = FramesOf(doc)[0];
        // Window handles are kept beside the pointers because a frame object deletes itself once
        // its window is destroyed. After the close the handle can still be asked about; the
        // pointer may only be compared, unless IsWindow says the frame stayed.
        const HWND hFrame = frame->m_hWnd;
        doc->m_text = u"changed";
        doc->SetModifiedFlag();
        doc->m_bAutoDelete = c.autoDelete;
        // The list is static and outlives a document, so entries left by an earlier case would
        // spoil the comparison below.
        CLineDoc::s_preClosed.clear();
        const int liveBefore = CLineDoc::s_live;
        {
            PromptAnswers answers({c.answer});
            frame->SendMessage(WM_CLOSE);
            ht::PumpUntilIdle();
            EXPECT_EQ(answers.texts.size(), c.prompts);
        }
        EXPECT_EQ(!::IsWindow(hFrame), c.frameGoes);
        EXPECT_EQ(CLineDoc::s_live == liveBefore - 1, c.documentGoes);
        // This compares with a list of exactly one entry, this frame. For the kept document the
        // list stays empty, the comparison is false, and that matches its toldPreClose of false.
        EXPECT_EQ(CLineDoc::s_preClosed == std::vector<CFrameWnd*>{frame}, c.toldPreClose);
        EXPECT_EQ(FileText("c.txt"), c.onDisk);
        if (::IsWindow(hFrame)) {
            // A close that was refused leaves the frame closable.
            EXPECT_FALSE(frame->m_bClosing);
        }
        // Clean slate for the next case.
        if (CLineDoc::s_live == liveBefore) {
            // Reached when the document survived: after Cancel, with a second frame, or with
            // auto-delete off. With auto-delete on again, OnCloseDocument destroys the remaining
            // frames and then the document, which brings s_live back to 0.
            doc->SetModifiedFlag(FALSE);
            doc->m_bAutoDelete = TRUE;
            doc->OnCloseDocument();
        }
        if (hOther) EXPECT_FALSE(::IsWindow(hOther));
        ht::PumpUntilIdle();
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}

TEST_P(ChildFrameTest, ASecondCloseWhileTheFirstAsksIsIgnored)
{
    CLineDoc* doc = OpenFile("d.txt", "old");
    ASSERT_NE(doc, nullptr);
    CLineChild* frame = FramesOf(doc)[0];
    doc->m_text = u"new";
    doc->SetModifiedFlag();
    // Two answers are queued although one prompt is expected, so a second prompt would be answered
    // and show up as a count of 2 below.
    PromptAnswers answers({IDYES, IDYES});
    // While the prompt is up, the frame is asked to close again.
    answers.whileAsking = [frame] { frame->SendMessage(WM_CLOSE); };
    const HWND hFrame = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(FileText("d.txt"), "new");
}

TEST_P(ChildFrameTest, AFrameWhoseDocumentIsTooBusyToCloseStaysClosable)
{
    CLineDoc* doc = OpenFile("busy.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* frame = FramesOf(doc)[0];
    const HWND hFrame = frame->m_hWnd;
    // A busy document refuses the close after the frame has begun it. The frame must then clear
    // m_bClosing, or the later WM_CLOSE would be ignored like the nested one in the test above.
    doc->m_bBusy = TRUE;
    frame->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    ASSERT_TRUE(::IsWindow(hFrame));
    EXPECT_FALSE(frame->m_bClosing);
    // Once the document is idle the next close goes through.
    doc->m_bBusy = FALSE;
    frame->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(CLineDoc::s_live, 0);
}

TEST_P(ChildFrameTest, TheCloseBoxAsksTheMainWindowToCloseTheActiveView)
{
    CLineDoc* doc = OpenFile("e.txt", "text");
    ASSERT_NE(doc, nullptr);
    CLineChild* frame = FramesOf(doc)[0];
    frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    // Posted, not done at once: the frame is still there.
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
    // Empty here and one entry after pumping: the request travels through the message queue. It is
    // only recorded by the main window, so the frame and its document are both still alive at the
    // end.
    EXPECT_TRUE(CloseViewsPosted().empty());
    ht::PumpUntilIdle();
    ASSERT_EQ(CloseViewsPosted().size(), 1u);
    EXPECT_EQ(CloseViewsPosted()[0].wParam, 0x10001u);
    EXPECT_EQ(CloseViewsPosted()[0].lParam, 0);
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
    EXPECT_EQ(CLineDoc::s_live, 1);
}

TEST_P(ChildFrameTest, DockingNeedsASizeDockMainFrame)
{
    CLineDoc* doc = OpenFile("b.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    EXPECT_EQ(child->IsInSizeDockFrame() != FALSE, GetParam());
    if (GetParam()) main->EnableDocking(CBRS_ALIGN_ANY);
    // Called under both main windows. Under the plain one it must change nothing, so the child
    // stays undocked and visible; under the size-dock one the child docks and its own window is
    // hidden, hence the opposite expectations.
    child->ToggleDockState();
    ht::PumpUntilIdle();
    EXPECT_EQ(child->IsDocked() != FALSE, GetParam());
    EXPECT_EQ(child->IsWindowVisible() != FALSE, !GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothMainFrames, ChildFrameTest, ::testing::Bool(), MainKind);

TEST(ChildFrameDockCommand, IsTheRegisteredDockMessage)
{
    const UINT id = COXMDIChildWndSizeDock::GetDockCommandId();
    // RegisterWindowMessage hands out ids from 0xC000 to 0xFFFF and gives the same id for the same
    // string, so registering the name again is enough to check which string the class used.
    EXPECT_GE(id, 0xC000u);
    EXPECT_EQ(id, ::RegisterWindowMessage(u"_DOCK_MDICHILD_"));
    EXPECT_EQ(COXMDIChildWndSizeDock::GetDockCommandId(), id);
}

namespace {

// A child made directly, recording what its system-menu hook was given.
class CMenuChild : public COXMDIChildWndSizeDock {
public:
    // A missing menu is recorded as a null handle, so the number of entries still equals the
    // number of times the hook was called.
    void AddSystemMenuItems(CMenu* pSysMenu) override { sysMenus.push_back(pSysMenu ? pSysMenu->m_hMenu : nullptr); }
    std::vector<HMENU> sysMenus;
};

class SizeDockChildTest : public DockChildFixture {
protected:
    void SetUp() override { Start(true); }
    // The cast holds only because SetUp always starts the size-dock main window.
    COXMDIFrameWndSizeDock* SizeDock() { return static_cast<COXMDIFrameWndSizeDock*>(main); }
};

} // namespace

TEST_F(SizeDockChildTest, AVisibleChildIsActivatedByTheMainFrameAndGetsItsSystemMenu)
{
    // Created with new and never deleted here: an MFC frame deletes itself after its window is
    // destroyed, which DestroyWindow at the end of the test brings about.
    auto* child = new CMenuChild;
    ASSERT_TRUE(child->Create(nullptr, u"Made", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                              main));
    ht::PumpUntilIdle();
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_EQ(SizeDock()->MDIGetActiveChild(), child);
    ASSERT_EQ(child->sysMenus.size(), 1u);
    // GetSystemMenu with FALSE returns the window's own copy of the menu, so equal handles mean
    // that items added in the hook land in this child's menu.
    EXPECT_EQ(child->sysMenus[0], ::GetSystemMenu(child->m_hWnd, FALSE));
    EXPECT_TRUE(child->IsInSizeDockFrame());

    // A hidden one stays hidden and inactive until it is activated.
    auto* hidden = new CMenuChild;
    ASSERT_TRUE(hidden->Create(nullptr, u"Hidden", WS_CHILD | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, main));
    EXPECT_FALSE(hidden->IsWindowVisible());
    EXPECT_EQ(SizeDock()->MDIGetActiveChild(), child);
    hidden->DestroyWindow();
    child->DestroyWindow();
    ht::PumpUntilIdle();
}

TEST_F(SizeDockChildTest, ANewChildOpensMaximisedWhenTheActiveOneIs)
{
    CLineDoc* first = OpenFile("s.txt", "x");
    ASSERT_NE(first, nullptr);
    CLineChild* child = FramesOf(first)[0];
    child->MDIMaximize();
    ht::PumpUntilIdle();
    BOOL maximized = FALSE;
    // Asserted rather than expected, since the rest of the test means nothing unless the active
    // child is truly maximised before the second file is opened.
    ASSERT_EQ(child->GetActiveChildOfFrame(&maximized), child);
    ASSERT_TRUE(maximized);
    CLineDoc* second = OpenFile("t.txt", "y");
    ASSERT_NE(second, nullptr);
    CLineChild* next = FramesOf(second)[0];
    EXPECT_NE(next->GetStyle() & WS_MAXIMIZE, 0u);
    EXPECT_EQ(SizeDock()->MDIGetActiveChild(), next);
}

TEST_F(SizeDockChildTest, ADockedChildStaysOutOfSightAndItsViewsEndClearsTheActiveViews)
{
    main->EnableDocking(CBRS_ALIGN_ANY);
    CLineDoc* doc = OpenFile("y.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    child->ToggleDockState();
    ASSERT_TRUE(child->IsDocked());
    // Whatever sets its style, a docked child is not shown.
    ::SetWindowLong(child->m_hWnd, GWL_STYLE, ::GetWindowLong(child->m_hWnd, GWL_STYLE) | WS_VISIBLE);
    EXPECT_FALSE(child->GetStyle() & WS_VISIBLE);
    child->ToggleDockState();
    ASSERT_FALSE(child->IsDocked());

    // A view destroyed under the child is nobody's active view any more.
    CView* view = child->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The view is made active in the main frame too, so that there are two pointers to clear. A
    // view deletes itself when its window is destroyed, and either pointer left behind would
    // dangle.
    main->SetActiveView(view, FALSE);
    view->DestroyWindow();
    EXPECT_EQ(child->GetActiveView(), nullptr);
    EXPECT_EQ(main->GetActiveView(), nullptr);
    ht::PumpUntilIdle();
}

TEST_F(SizeDockChildTest, KeysGoThroughTheChildsOwnAcceleratorsToTheMainFrame)
{
    CLineDoc* doc = OpenFile("acc.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* child = FramesOf(doc)[0];
    CView* view = child->GetActiveView();
    // F9 maps to a command that the main window records in m_commands, so the test sees both
    // whether the key was translated and where the command arrived.
    ACCEL accels[] = {{FVIRTKEY, VK_F9, static_cast<WORD>(ID_RECORDED_FIRST + 9)}};
    HACCEL table = ::CreateAcceleratorTable(accels, 1);
    ASSERT_NE(table, nullptr);
    auto& commands = static_cast<CSizeDockMain*>(main)->m_commands;

    const struct {
        const char* name;
        HACCEL childTable;
        UINT message;
        WPARAM key;
        BOOL translated;
    } cases[] = {
        {"a key of the child's table", table, WM_KEYDOWN, VK_F9, TRUE},
        {"a key outside it", table, WM_KEYDOWN, VK_F10, FALSE},
        {"no table at all", nullptr, WM_KEYDOWN, VK_F9, FALSE},
        {"not a key", table, WM_MOUSEMOVE, VK_F9, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        child->m_hAccelTable = c.childTable;
        // The last case puts VK_F9 in the wParam of a mouse move: the key code matches the table,
        // and only the message type can keep it from being translated.
        MSG msg{view->m_hWnd, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(child->PreTranslateMessage(&msg), c.translated);
        ht::PumpUntilIdle();
        EXPECT_EQ(commands, c.translated ? std::vector<UINT>{ID_RECORDED_FIRST + 9} : std::vector<UINT>{});
    }
    // The child must let go of the table before it is destroyed, or it would hold a dead handle
    // for any later key.
    child->m_hAccelTable = nullptr;
    ::DestroyAcceleratorTable(table);
}
