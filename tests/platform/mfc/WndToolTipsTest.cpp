// Tool tips a window gives through its hit test: once EnableToolTips is on,
// the mouse messages that pass through the message loop's pre-translation
// reach the thread's tooltip window, which shows the tip of the tool under
// the pointer; a window that never turned them on, or turned them off, shows
// none; a text the hit test allocated is the filter's to free (the leak
// checker sees it otherwise).
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace fwtest;
namespace ht = vesk::display::test;

namespace {

char16_t* Copy(const char16_t* text)
{
    const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
    auto* out = static_cast<char16_t*>(std::malloc(bytes));
    std::memcpy(out, text, bytes);
    return out;
}

// A window of two halves, each a tool with its own text; hit tests counted.
class CHalvesWnd : public CWnd {
public:
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override
    {
        ++hitTests;
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point)) return -1;
        const bool right = point.x >= client.Width() / 2;
        if (pTI) {
            pTI->hwnd = m_hWnd;
            pTI->uId = right ? 2 : 1;
            pTI->rect = right ? CRect(client.Width() / 2, 0, client.right, client.bottom)
                              : CRect(0, 0, client.Width() / 2, client.bottom);
            pTI->lpszText = Copy(right ? u"Right half" : u"Left half");
        }
        return right ? 2 : 1;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEMOVE) ++moves;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    mutable int hitTests = 0;
    int moves = 0;
};

class WndToolTipsTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), u"Halves", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 150),
                                 main, 0));
        main->UpdateWindow();
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        wnd.DestroyWindow();
        MdiFixture::TearDown();
    }
    // The program's loop: every message is offered for pre-translation first.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
    {
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        for (;;) {
            MSG m;
            while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
                ::TranslateMessage(&m);
                ::DispatchMessage(&m);
            }
            if (done()) return true;
            const ULONGLONG now = ::GetTickCount64();
            if (now >= end) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    static bool TipShows()
    {
        HWND tip = CWnd::GetToolTipWindow();
        return tip && ::IsWindowVisible(tip);
    }
    static std::string TipText()
    {
        WCHAR text[80] = {};
        ::GetWindowText(CWnd::GetToolTipWindow(), text, 80);
        return vesk::Utf16ToUtf8(text);
    }
    CHalvesWnd wnd;
};

} // namespace

TEST_F(WndToolTipsTest, TheToolUnderThePointerShowsItsTip)
{
    ASSERT_TRUE(wnd.EnableToolTips(TRUE));
    ASSERT_NE(CWnd::GetToolTipWindow(), nullptr);
    ::SendMessage(CWnd::GetToolTipWindow(), TTM_SETDELAYTIME, TTDT_INITIAL, 10);

    ht::MouseMove(wnd.m_hWnd, POINT{150, 20});
    ASSERT_TRUE(PumpUntil(TipShows));
    EXPECT_EQ(TipText(), "Right half");
    EXPECT_EQ(::SendMessage(CWnd::GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1) << "only the tool under the pointer";

    // Another tool: the tip follows it.
    ht::MouseMove(wnd.m_hWnd, POINT{30, 20});
    ASSERT_TRUE(PumpUntil([] { return TipShows() && TipText() == "Left half"; })) << TipText();
    EXPECT_EQ(::SendMessage(CWnd::GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(WndToolTipsTest, NoTipWithoutEnableToolTipsOrAfterTurningThemOff)
{
    // Never turned on: the window is not even asked.
    ht::MouseMove(wnd.m_hWnd, POINT{150, 20});
    ASSERT_TRUE(PumpUntil([&] { return wnd.moves > 0; }));
    EXPECT_EQ(wnd.hitTests, 0);
    EXPECT_FALSE(TipShows());

    ASSERT_TRUE(wnd.EnableToolTips(TRUE));
    ::SendMessage(CWnd::GetToolTipWindow(), TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    ht::MouseMove(wnd.m_hWnd, POINT{30, 20});
    ASSERT_TRUE(PumpUntil(TipShows));

    // Off again: the tool goes and the window is asked no more.
    wnd.EnableToolTips(FALSE);
    EXPECT_EQ(::SendMessage(CWnd::GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_TRUE(PumpUntil([] { return !TipShows(); }));
    const int asked = wnd.hitTests, moved = wnd.moves;
    ht::MouseMove(wnd.m_hWnd, POINT{160, 30});
    ASSERT_TRUE(PumpUntil([&] { return wnd.moves > moved; }));
    EXPECT_EQ(wnd.hitTests, asked);
    EXPECT_FALSE(TipShows());
}
