// The edit part of a toolbar combo box: Enter calls the script function
// once however long it is held, only when both the script and the function
// are named; it paints in the scheme's colours (greyed when disabled) and
// takes the scheme's font.
#include "controls/CComboBoxEdit.h"

#include "controls/ControlServices.h"
#include "platform/base/globalmem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Takes the place of the script runner and records what the edit asks for. The list is static and
// outlives each test, so it has to be cleared before it is counted.
struct Calls {
    static inline std::vector<std::u16string> made;
    static bool Call(LPCTSTR path, LPCTSTR function)
    {
        // Script and function go into one string, as in "C:/Tools/find.js|OnEnter", so one
        // comparison checks both.
        made.push_back(std::u16string(path) + u"|" + function);
        return true;
    }
};

class ComboBoxEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services are shared by the whole program: they are saved before the changes and put
        // back in TearDown. The replacements must be in place before edit_ is created, because it
        // takes its font then.
        saved_ = TheControlServices();
        TheControlServices().callScriptFunction = &Calls::Call;
        TheControlServices().plainTextColor = [] { return RGB(200, 0, 0); };
        TheControlServices().backgroundColor = [] { return RGB(0, 0, 90); };
        TheControlServices().controlsFont = [] { return static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT)); };
        Calls::made.clear();
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, u"combo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100)));
        ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 200, 28), frame_, 1001));
        edit_.SetFocus();
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        TheControlServices() = saved_;
        if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        dt::PumpUntilIdle();
    }
    // A key as the message loop hands it to the control first.
    void Key(UINT message, UINT vk)
    {
        // The message goes straight to PreTranslateMessage and is never dispatched. Its lParam is
        // 0, so a repeated key-down looks just like the first and the message itself doesn't mark
        // the repeat.
        MSG msg{edit_.m_hWnd, message, vk, 0, 0, {}};
        edit_.PreTranslateMessage(&msg);
    }

    CWinApp app_{u"ComboBoxEditTest"};
    ControlServices saved_;
    CFrameWnd* frame_ = nullptr;
    CComboBoxEdit edit_;
};

TEST_F(ComboBoxEditTest, HeldEnterCallsTheFunctionOnce)
{
    struct Row {
        const char* why;
        const char16_t* path;
        const char16_t* function;
        // Calls expected over all three presses, not per press.
        size_t calls;
    } rows[] = {
        {"both named", u"C:/Tools/find.js", u"OnEnter", 3},
        {"no script", u"", u"OnEnter", 0},
        {"no function", u"C:/Tools/find.js", u"", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Calls::made.clear();
        edit_.m_strScriptPath = r.path;
        edit_.m_strFunction = r.function;
        // Held: the key repeats; one call. Released and pressed again: one
        // more each time.
        for (int press = 0; press < 3; ++press) {
            // Four key-downs without a key-up stand for a held key. With both names set, 3 presses
            // send 12 key-downs but make 3 calls.
            for (int repeat = 0; repeat < 4; ++repeat) Key(WM_KEYDOWN, VK_RETURN);
            EXPECT_EQ(edit_.m_bEnterPressed, 1) << "set with or without a call";
            Key(WM_KEYUP, VK_RETURN);
            EXPECT_EQ(edit_.m_bEnterPressed, 0);
        }
        EXPECT_EQ(Calls::made.size(), r.calls);
        // Guarded because the rows that expect no calls leave the list empty.
        if (r.calls) EXPECT_EQ(Calls::made[0], u"C:/Tools/find.js|OnEnter");
    }
    // Other keys call nothing.
    Calls::made.clear();
    Key(WM_KEYDOWN, 'A');
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(Calls::made.empty());
    EXPECT_EQ(::GetFocus(), edit_.m_hWnd) << "the box has the focus back after a call";
}

TEST_F(ComboBoxEditTest, PaintsInTheSchemeColoursAndFont)
{
    edit_.SetWindowText(u"WWWWWWWW");
    edit_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    dt::PumpUntilIdle();
    CRect client;
    edit_.GetClientRect(&client);
    // A point near the bottom right corner, away from the text, which starts at the left.
    EXPECT_EQ(dt::PixelAt(edit_.m_hWnd, client.right - 3, client.bottom - 3), RGB(0, 0, 90));
    bool text = false;
    for (int x = 0; x < 60 && !text; ++x)
        for (int y = 0; y < client.bottom && !text; ++y) {
            // Smoothed glyph edges blend into the background: the reddest wins.
            const COLORREF c = dt::PixelAt(edit_.m_hWnd, x, y);
            // Text is (200,0,0) on (0,0,90). An even blend, (100,0,45), fails the red limit; one
            // with 70% text, (140,0,27), passes. So only a pixel that is mostly text counts.
            text = GetRValue(c) > 120 && GetGValue(c) < 40 && GetBValue(c) < 60;
        }
    EXPECT_TRUE(text) << "the text in the plain-text colour";
    EXPECT_EQ(reinterpret_cast<HFONT>(edit_.SendMessage(WM_GETFONT)), ::GetStockObject(ANSI_FIXED_FONT))
        << "the scheme's font, taken at creation";

    edit_.EnableWindow(FALSE);
    edit_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    dt::PumpUntilIdle();
    // When disabled, the background is a system colour and no longer the scheme's.
    EXPECT_EQ(dt::PixelAt(edit_.m_hWnd, client.right - 3, client.bottom - 3), ::GetSysColor(COLOR_INACTIVEBORDER));

    // The paste command pastes.
    edit_.EnableWindow(TRUE);
    // Another program may hold the clipboard; the paste check is then skipped, not failed.
    if (::OpenClipboard(edit_.m_hWnd)) {
        ::EmptyClipboard();
        // sizeof counts the closing null, which CF_UNICODETEXT needs: 7 units of 2 bytes, 14 in
        // all.
        const char16_t text16[] = u"pasted";
        // The clipboard wants a movable block and owns it once SetClipboardData succeeds, so it is
        // not freed here.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(text16));
        std::memcpy(::GlobalLock(block), text16, sizeof(text16));
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_UNICODETEXT, block);
        ::CloseClipboard();
        // Emptied first, so that the text found afterwards can only come from the paste.
        edit_.SetWindowText(u"");
        edit_.SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
        CString now;
        edit_.GetWindowText(now);
        EXPECT_EQ(std::u16string(now.GetString()), u"pasted");
    }
}

} // namespace
