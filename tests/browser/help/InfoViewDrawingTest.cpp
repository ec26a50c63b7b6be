// The Tab key in the help views: from any of a view's controls (a combo
// box's edit field included) the focus goes to the next tab stop that is
// enabled and visible, Shift+Tab to the one before, both wrapping round;
// keys that are not a plain Tab, and windows outside the view, are left
// to others.
#include "browser/help/InfoViewDrawing.h"

#include "browser/help/InfoTabMessages.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

namespace dt = vesk::display::test;

namespace {

// A view as the help views take the key: the posted request is served by
// FocusControl.
class TabView : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_DIALOG_FOCUS_CONTROL) {
            help::FocusControl(*this, reinterpret_cast<HWND>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class InfoViewKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), u"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(help::CreateTabView(view, &top, 1, u"view"));
        view.ShowWindow(SW_SHOW);
        const DWORD child = WS_CHILD | WS_VISIBLE;
        // In creation order: box, label, off (disabled), hidden, button, list.
        box.Create(child | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 200, 120), &view, 10);
        label.Create(u"label", child, CRect(0, 30, 100, 45), &view, 11);
        off.Create(u"off", child | WS_TABSTOP | WS_DISABLED, CRect(0, 50, 60, 70), &view, 12);
        hidden.Create(u"hidden", WS_CHILD | WS_TABSTOP, CRect(70, 50, 130, 70), &view, 13);
        button.Create(u"on", child | WS_TABSTOP, CRect(140, 50, 200, 70), &view, 14);
        list.Create(child | WS_TABSTOP | LBS_NOTIFY, CRect(0, 80, 200, 200), &view, 15);
        outside.Create(u"outside", child | WS_TABSTOP, CRect(300, 0, 360, 20), &top, 2);
        edit = ::GetWindow(box.m_hWnd, GW_CHILD);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        dt::PumpUntilIdle();
        top.DestroyWindow();
    }
    // Tab (with Shift) as the window with the focus gets it: whether the
    // view took it, and the control that has the focus afterwards (a
    // combo box for its edit field).
    std::pair<bool, HWND> Tab(HWND from, bool shift, UINT key = VK_TAB)
    {
        ::SetFocus(from);
        if (shift) dt::KeyDown(VK_SHIFT);
        dt::PumpUntilIdle();
        const MSG msg{from, WM_KEYDOWN, key, 0, 0, {0, 0}};
        const bool taken = help::TakeTabKey(view, &msg);
        if (shift) dt::KeyUp(VK_SHIFT);
        dt::PumpUntilIdle();
        HWND focus = ::GetFocus();
        if (focus == edit) focus = box.m_hWnd;
        return {taken, focus};
    }

    CWnd top;
    TabView view;
    CComboBox box;
    CStatic label;
    CButton off, hidden, button, outside;
    CListBox list;
    HWND edit = nullptr;
};

TEST_F(InfoViewKeysTest, TabGoesToTheNextUsableTabStopAndShiftTabBack)
{
    struct Case {
        const char* what;
        HWND from;
        bool shift;
        HWND to;
    };
    const Case cases[] = {
        {"from the box's edit field past the disabled and hidden buttons", edit, false, button.m_hWnd},
        {"from the button to the list", button.m_hWnd, false, list.m_hWnd},
        {"from the last stop round to the first", list.m_hWnd, false, box.m_hWnd},
        {"back from the button to the box", button.m_hWnd, true, box.m_hWnd},
        {"back from the first stop round to the last", edit, true, list.m_hWnd},
    };
    for (const Case& c : cases) {
        const auto [taken, focus] = Tab(c.from, c.shift);
        EXPECT_TRUE(taken) << c.what;
        EXPECT_EQ(focus, c.to) << c.what;
    }
}

TEST_F(InfoViewKeysTest, OtherKeysAndWindowsOutsideTheViewAreNotTaken)
{
    auto [taken, focus] = Tab(button.m_hWnd, false, VK_RETURN);
    EXPECT_FALSE(taken);
    EXPECT_EQ(focus, button.m_hWnd);
    std::tie(taken, focus) = Tab(outside.m_hWnd, false);
    EXPECT_FALSE(taken);
    EXPECT_EQ(focus, outside.m_hWnd);
    // A control that is no tab stop of the view asks for no window of
    // another parent.
    ::SetFocus(button.m_hWnd);
    help::FocusControl(view, outside.m_hWnd);
    EXPECT_EQ(::GetFocus(), button.m_hWnd);
}

} // namespace
