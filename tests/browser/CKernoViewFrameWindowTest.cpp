/*
 * Drives the browser's popup, script dialog and tool frames as real windows on the headless
 * display and checks their placement, styles, visibility and address. A recording main window is
 * installed in g_pMainFrame, so a script call that a closing frame posts ends up as a string the
 * tests can compare. Such a call waits in the message queue, so a test has to pump messages before
 * it looks for one. The shutdown flag and the main frame pointer are globals shared by the tests,
 * and the fixture resets both after each test.
 */
#include "browser/CKernoViewFrameWindow.h"

#include "app/shared/MainWndMessaging.h"
#include "browser/CHtmlModelessDialog.h"
#include "browser/CKernoView.h"
#include "browser/CModelessHtmlView.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxmsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A main window that records the script calls posted to it.
class PostRecordingFrame : public CFrameWnd {
public:
    std::vector<std::u16string> calls; // "script|function"

protected:
    // The message's lParam carries a heap-allocated request that the receiver owns, so it is
    // copied into one string and then deleted here.
    LRESULT OnPostScriptCall(WPARAM, LPARAM lParam)
    {
        auto* request = reinterpret_cast<CScriptEventRequest*>(lParam);
        calls.push_back(std::u16string(request->scriptPath.GetString()) + u"|" + request->functionName.GetString());
        delete request;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PostRecordingFrame, CFrameWnd)
ON_MESSAGE(UM_POST_SCRIPT_CALL, OnPostScriptCall)
END_MESSAGE_MAP()

class HtmlPopupFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        main = new PostRecordingFrame;
        ASSERT_TRUE(main->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = main;
    }
    void TearDown() override
    {
        // The shutdown test leaves this flag at 1; without the reset, later tests in the same
        // process would start in the shutting-down state.
        g_bShuttingDown = 0;
        g_pMainFrame = nullptr;
        main->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    static CKernoView* ViewOf(CWnd* frame)
    {
        // FromHandlePermanent finds a window object already attached to the handle and makes no
        // temporary one, so null means that the child is absent or is not a CKernoView.
        return dynamic_cast<CKernoView*>(CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, 0xE901)));
    }
    PostRecordingFrame* main = nullptr;
};

TEST_F(HtmlPopupFrames, APopupIsShownAtItsRectangleAndTheScriptDialogRunsUnseen)
{
    CKernoViewFrameWindow* popup =
        CKernoViewFrameWindow::OpenPopup(CRect(50, 60, 450, 360), u"", u"Page popup", u"/tmp/page.html");
    ASSERT_NE(popup, nullptr);
    CRect rect;
    popup->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(50, 60, 450, 360));
    // Comparing the masked style with the whole mask requires every bit of kPopupStyle, while
    // other bits may be set too.
    EXPECT_EQ(popup->GetStyle() & CKernoViewFrameWindow::kPopupStyle, CKernoViewFrameWindow::kPopupStyle);
    EXPECT_EQ(popup->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_TRUE(::IsWindowVisible(popup->m_hWnd));
    CKernoView* view = ViewOf(popup);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, popup->GetView());
    EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
    EXPECT_EQ(view->GetAddress(), u"/tmp/page.html");
    CRect client, inner;
    popup->GetClientRect(&client);
    view->GetWindowRect(&inner);
    // The two rectangles have different origins, client against screen coordinates, so only their
    // sizes are compared: the view fills the client area.
    EXPECT_EQ(inner.Width(), client.Width());
    EXPECT_EQ(inner.Height(), client.Height());

    CKernoViewFrameWindow* dialog = CKernoViewFrameWindow::OpenScriptDialog(u"/tmp/dialog.html");
    ASSERT_NE(dialog, nullptr);
    CString title;
    dialog->GetWindowText(title);
    EXPECT_EQ(title, u"Script Dialog");
    // A window of no size at (0, 100) (the display keeps a least size).
    dialog->GetWindowRect(&rect);
    EXPECT_EQ(rect.TopLeft(), CPoint(0, 100));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    ASSERT_NE(ViewOf(dialog), nullptr);
    // The view's own style bit is tested because IsWindowVisible would be false anyway under a
    // hidden parent.
    EXPECT_EQ(ViewOf(dialog)->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(ViewOf(dialog)->GetAddress(), u"/tmp/dialog.html");

    popup->DestroyWindow();
    dialog->DestroyWindow();
    EXPECT_TRUE(main->calls.empty());
}

TEST_F(HtmlPopupFrames, ClosingAPopupPostsItsNotifyScriptOnceAndNothingWhileTheProgramShutsDown)
{
    CKernoViewFrameWindow* popup =
        CKernoViewFrameWindow::OpenPopup(CRect(0, 0, 200, 100), u"/tools/notify.script", u"One", u"/tmp/a.html");
    ASSERT_NE(popup, nullptr);
    // The handle is copied before the close, so the later check does not need the popup object,
    // which may be gone by then.
    const HWND window = popup->m_hWnd;
    // The notify script runs later, from the main window's loop, not inside the close.
    ::SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(main->calls.empty());
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(main->calls, std::vector<std::u16string>{u"/tools/notify.script|OnNotify"});

    CKernoViewFrameWindow* silent =
        CKernoViewFrameWindow::OpenPopup(CRect(0, 0, 200, 100), u"", u"Two", u"/tmp/b.html");
    ASSERT_NE(silent, nullptr);
    ::SendMessage(silent->m_hWnd, WM_CLOSE, 0, 0);
    CKernoViewFrameWindow* late =
        CKernoViewFrameWindow::OpenPopup(CRect(0, 0, 200, 100), u"/tools/late.script", u"Three", u"/tmp/c.html");
    ASSERT_NE(late, nullptr);
    // Set after the popup is open, so it is the close alone that runs during shutdown.
    g_bShuttingDown = 1;
    ::SendMessage(late->m_hWnd, WM_CLOSE, 0, 0);
    vesk::display::test::PumpUntilIdle();
    // The count is still the 1 from the first popup: the second had an empty notify path, and the
    // third closed with the flag set.
    EXPECT_EQ(main->calls.size(), 1u);
}

TEST_F(HtmlPopupFrames, AToolWindowStaysHiddenWithoutADocumentWindow)
{
    CModelessHtmlView* tool = CModelessHtmlView::Open(CRect(30, 40, 330, 240), u"/tmp/tool.html#part", u"Tools page");
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(::IsWindowVisible(tool->m_hWnd));
    EXPECT_EQ(tool->GetExStyle() & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    // Zero means that neither bit is set: the tool frame is no popup and is not marked visible.
    EXPECT_EQ(tool->GetStyle() & (WS_POPUP | WS_VISIBLE), 0u);
    EXPECT_EQ(tool->GetTitle(), u"Tools page");
    CHtmlModelessDialog* dialog = tool->GetDialog();
    ASSERT_NE(dialog, nullptr);
    // The view's border is drawn as its frame's client edge.
    EXPECT_EQ(dialog->GetStyle() & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(dialog->GetAddress(), u"/tmp/tool.html#part");
    ::SendMessage(tool->m_hWnd, WM_CLOSE, 0, 0);
    vesk::display::test::PumpUntilIdle();
    EXPECT_TRUE(main->calls.empty());
}

} // namespace
