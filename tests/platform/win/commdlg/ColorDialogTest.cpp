// The colour dialog driven by keyboard and mouse through its hook: a basic
// colour clicked, red/green/blue typed, custom colours kept in the caller's
// array.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Plays a list of steps inside the modal colour dialog, because ChooseColor does not return until
// the dialog closes. Hook starts a timer at WM_INITDIALOG, and each tick runs the next step of the
// list g_steps points to, with g_next as the place in it. The fixture lends its own steps for the
// length of a test. A list has to end with a step that closes the dialog, by OK or Escape.
std::vector<std::function<void(HWND)>>* g_steps = nullptr;
// Goes back to 0 before a second ChooseColor in the same test, or the new list would not start at
// its first step.
size_t g_next = 0;

UINT_PTR CALLBACK Hook(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetTimer(dlg, 77, 5, nullptr);
        return TRUE;
    }
    if (msg == WM_TIMER) {
        // The index moves on before the step runs, so a tick arriving during a step cannot play it
        // twice. Ticks past the end do nothing.
        if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++](dlg);
        return TRUE;
    }
    return 0;
}

class ColorDialogTest : public ::testing::Test, public wintest::WinTest {
protected:
    void SetUp() override
    {
        host = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
        dt::PumpUntilIdle();
        g_steps = &steps;
        g_next = 0;
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = host;
        cc.lpCustColors = custom;
        // CC_RGBINIT makes rgbResult the starting colour, and lpfnHook counts only with
        // CC_ENABLEHOOK.
        cc.Flags = CC_ENABLEHOOK | CC_RGBINIT;
        cc.rgbResult = RGB(1, 2, 3);
        cc.lpfnHook = Hook;
    }
    void TearDown() override
    {
        // Cleared before pumping, so a late tick finds no list; steps dies with the fixture.
        g_steps = nullptr;
        dt::PumpUntilIdle();
    }
    static POINT Center(HWND dlg, int id)
    {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // GetWindowRect answers in screen coordinates, while the click is given in the dialog's
        // client coordinates.
        ScreenToClient(dlg, &p);
        return p;
    }

    HWND host = nullptr;
    std::vector<std::function<void(HWND)>> steps;
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
};

TEST_F(ColorDialogTest, StartsFromTheGivenColourAndReturnsAClickedBasicColour)
{
    UINT red = 0, blue = 0;
    steps = {
        [&](HWND dlg) {
            red = GetDlgItemInt(dlg, COLOR_RED, nullptr, FALSE);
            blue = GetDlgItemInt(dlg, COLOR_BLUE, nullptr, FALSE);
            dt::Click(dlg, Center(dlg, COLOR_BOX1 + 8)); // pure red
        },
        [&](HWND dlg) { dt::Click(dlg, Center(dlg, IDOK)); },
    };
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(red, 1u);
    EXPECT_EQ(blue, 3u);
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
}

TEST_F(ColorDialogTest, TypedComponentsGoToTheCustomColours)
{
    steps = {
        [&](HWND dlg) {
            SetFocus(GetDlgItem(dlg, COLOR_GREEN));
            // Selects the old "2" so that the typed digits replace it.
            SendDlgItemMessage(dlg, COLOR_GREEN, EM_SETSEL, 0, -1);
            dt::Type(u"200");
        },
        [&](HWND dlg) { dt::Click(dlg, Center(dlg, COLOR_ADD)); },
        [&](HWND dlg) { dt::Click(dlg, Center(dlg, IDOK)); },
    };
    ASSERT_TRUE(ChooseColor(&cc));
    // Only green was typed; red 1 and blue 3 remain from the starting colour.
    EXPECT_EQ(cc.rgbResult, RGB(1, 200, 3));
    EXPECT_EQ(custom[0], RGB(1, 200, 3));

    // Cancel leaves the result alone; a wrong size is refused.
    g_next = 0;
    steps = {[&](HWND) { dt::Press(VK_ESCAPE); }};
    cc.rgbResult = RGB(9, 9, 9);
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(9, 9, 9));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    cc.lStructSize = 4;
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

} // namespace
