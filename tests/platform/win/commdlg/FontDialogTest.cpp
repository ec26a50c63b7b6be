// The font dialog driven through its hook: starting from the caller's
// LOGFONT, a style and size chosen by keyboard, a bad size refused with a
// message box, the choice returned with its point size and font type.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using U16 = std::u16string;

// Runs the modal font dialog by a list of steps that its hook takes one at a time from a timer.
// ChooseFont blocks the test, so g_steps and g_next are how the hook finds the next step. A test
// must set both before the call and clear g_steps after it, because the list is a local variable.
// The second test needs no list: its hook accepts the dialog at once.
std::vector<std::function<void(HWND)>>* g_steps = nullptr;
size_t g_next = 0;

UINT_PTR CALLBACK Hook(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        // The ticks arrive through the dialog's own message loop, so the first step runs after
        // initialisation is over.
        SetTimer(dlg, 78, 5, nullptr);
        return TRUE;
    }
    if (msg == WM_TIMER) {
        // Steps wait while the dialog is disabled, as it is under a modal box. The index moves on
        // before the step runs, so a tick arriving inside a step cannot repeat it.
        if (IsWindowEnabled(dlg) && g_steps && g_next < g_steps->size()) (*g_steps)[g_next++](dlg);
        return TRUE;
    }
    return 0;
}

TEST(FontDialog, StartsFromTheLogFontAndReturnsStyleSizeAndEffects)
{
    wintest::WinTest win;
    HWND host = win.Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
    dt::PumpUntilIdle();
    std::vector<U16> boxes;
    // Records the text and answers OK, so a refused entry does not leave the test waiting at a
    // box.
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    LOGFONTW lf{};
    lf.lfHeight = -16; // 12 points at 96 dots per inch
    lf.lfWeight = FW_NORMAL;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = host;
    cf.lpLogFont = &lf;
    // CF_LIMITSIZE puts nSizeMin and nSizeMax into force: of the typed sizes, 99 is refused and 14
    // passes.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ENABLEHOOK | CF_LIMITSIZE;
    cf.nSizeMin = 6;
    cf.nSizeMax = 40;
    cf.lpfnHook = Hook;
    U16 startSize, face;
    std::vector<std::function<void(HWND)>> steps = {
        [&](HWND dlg) {
            char16_t buf[64] = {};
            GetDlgItemText(dlg, FONT_SIZE, buf, 64);
            startSize = buf;
            LRESULT i = SendDlgItemMessage(dlg, FONT_FACE, LB_GETCURSEL, 0, 0);
            SendDlgItemMessage(dlg, FONT_FACE, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
            face = buf;
            // Style: the last entry, Bold Italic, by keyboard.
            SetFocus(GetDlgItem(dlg, FONT_STYLE));
            dt::Press(VK_END);
        },
        [&](HWND dlg) {
            SetFocus(GetDlgItem(dlg, FONT_UNDERLINE));
            dt::Press(VK_SPACE);
        },
        [&](HWND dlg) {
            HWND size = GetDlgItem(dlg, FONT_SIZE);
            SetFocus(size);
            SetDlgItemText(dlg, FONT_SIZE, u"99"); // above the limit: refused
            dt::Press(VK_RETURN);
        },
        [&](HWND dlg) {
            SetDlgItemText(dlg, FONT_SIZE, u"14");
            SetFocus(GetDlgItem(dlg, FONT_STYLE));
            dt::Press(VK_RETURN);
        },
    };
    g_steps = &steps;
    g_next = 0;
    BOOL ok = ChooseFont(&cf);
    g_steps = nullptr;
    vesk::dialogs::test::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(startSize, u"12");
    EXPECT_FALSE(face.empty());
    EXPECT_EQ(U16(lf.lfFaceName), face);
    EXPECT_EQ(boxes.size(), 1u);
    // The size is in tenths of a point, so 14 points come back as 140.
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_TRUE(cf.nFontType & BOLD_FONTTYPE);
    EXPECT_TRUE(cf.nFontType & ITALIC_FONTTYPE);

    // The minimum is still 6, so a maximum of 2 makes the range impossible.
    cf.nSizeMax = 2;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_MAXLESSTHANMIN);
}

// OK is posted, not sent, so it is handled after initialisation. Nothing is edited, so the
// returned size comes from the LOGFONT alone.
UINT_PTR CALLBACK ReadSizeHook(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG) return 0;
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

TEST(FontDialog, AHeightInPixelsShowsAsTheNearestWholePoint)
{
    wintest::WinTest win;
    HWND host = win.Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
    dt::PumpUntilIdle();
    // Pixel heights at 96 dots per inch and the point sizes they stand for.
    struct Case {
        LONG height;
        // Tenths of a point, after rounding to a whole point: 13 pixels * 72 / 96 = 9.75, which
        // gives 10 points or 100; 11 pixels give 8.25, so 8 points or 80.
        INT points;
    } cases[] = {{-13, 100}, {-11, 80}, {-15, 110}, {-16, 120}, {-19, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LOGFONTW lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = FW_NORMAL;
        CHOOSEFONT cf{};
        cf.lStructSize = sizeof cf;
        cf.hwndOwner = host;
        cf.lpLogFont = &lf;
        cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK;
        cf.lpfnHook = ReadSizeHook;
        ASSERT_TRUE(ChooseFont(&cf));
        EXPECT_EQ(cf.iPointSize, c.points);
    }
}

} // namespace
