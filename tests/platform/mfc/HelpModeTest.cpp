// Context help in a frame: when the loop may start, how it is asked to end,
// what one waiting message does to it (ends it, chooses a context, or goes
// on without reaching a window) and the prompt the message bar shows.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CStatusBar.h"

namespace ht = vesk::display::test;
using namespace fwtest;

namespace {

// A child that names its own help context, and counts the keys it gets.
class CHelpChild : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HELPHITTEST) return context;
        if (message == WM_KEYDOWN || message == WM_CHAR) ++keys;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    LRESULT context = 0;
    int keys = 0;
};

class HelpModeTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 60),
                                   main, 0x7001));
        ::SetWindowPos(child.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        child.SetFocus();
        ht::PumpUntilIdle();
    }
    // The next message waiting for this thread, left in the queue.
    bool Waiting(MSG& msg) { return ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE; }
    CHelpChild child;
};

TEST_F(HelpModeTest, TheLoopMayStartOnlyWhenNotRunningAndIsAskedToEndOnlyWhileRunning)
{
    struct Case {
        int mode;
        BOOL canEnter;
        bool exitPosted;
    };
    const Case cases[] = {{CFrameWnd::HELP_INACTIVE, TRUE, false},
                          {CFrameWnd::HELP_ENTERING, TRUE, true},
                          {CFrameWnd::HELP_ACTIVE, FALSE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ht::PumpUntilIdle();
        main->m_bHelpMode = c.mode;
        EXPECT_EQ(main->CanEnterHelpMode(), c.canEnter);
        main->ExitHelpMode();
        MSG msg;
        const bool posted = ::PeekMessage(&msg, main->m_hWnd, WM_EXITHELPMODE, WM_EXITHELPMODE, PM_REMOVE) != FALSE;
        EXPECT_EQ(posted, c.exitPosted);
    }
    main->m_bHelpMode = CFrameWnd::HELP_INACTIVE;
}

TEST_F(HelpModeTest, OneWaitingMessageEndsTheLoopChoosesAContextOrGoesOn)
{
    main->m_nIDHelp = 0x80;
    struct Case {
        const char* name;
        std::function<void()> input;
        LRESULT childContext;
        BOOL goOn;
        DWORD context;
        int childKeys;
    };
    const Case cases[] = {
        {"exit request", [this] { main->PostMessage(WM_EXITHELPMODE); }, 0, FALSE, 0, 0},
        {"Esc", [] { ht::KeyDown(VK_ESCAPE); }, 0, FALSE, 0, 0},
        {"click on a child with its context", [this] { ht::MouseDown(child.m_hWnd, POINT{10, 10}); }, 0x20123, FALSE,
         0x20123, 0},
        {"click on a child without one", [this] { ht::MouseDown(child.m_hWnd, POINT{10, 10}); }, 0, FALSE,
         HID_BASE_RESOURCE + 0x80, 0},
        {"a plain key reaches nobody", [] { ht::KeyDown('A'); }, 0, TRUE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ht::PumpUntilIdle();
        child.context = c.childContext;
        child.keys = 0;
        c.input();
        MSG msg;
        ASSERT_TRUE(Waiting(msg));
        const UINT first = msg.message;
        DWORD context = 0xDEAD;
        EXPECT_EQ(main->ProcessHelpMsg(msg, &context), c.goOn);
        EXPECT_EQ(context, c.context);
        // The message was taken from the queue, not left for a second look.
        MSG again;
        const bool same = Waiting(again) && again.message == first && again.hwnd == msg.hwnd;
        EXPECT_FALSE(same);
        ht::PumpUntilIdle();
        EXPECT_EQ(child.keys, c.childKeys);
        ht::KeyUp(VK_ESCAPE);
        ht::KeyUp('A');
        ht::MouseUp(child.m_hWnd, POINT{10, 10});
    }
}

TEST_F(HelpModeTest, TheMessageBarShowsTheHelpPrompt)
{
    CStatusBar bar;
    static const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(bar.Create(main));
    ASSERT_TRUE(bar.SetIndicators(indicators, 1));
    main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_HELPMODEMESSAGE);
    EXPECT_EQ(std::u16string(bar.GetPaneText(0).GetString()), u"Select an object on which to get Help");
    bar.DestroyWindow();
}

} // namespace
