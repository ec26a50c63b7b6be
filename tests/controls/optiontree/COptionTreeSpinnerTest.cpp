// The spinner item on the sample dialog: stepping within its bounds or
// around them, auto-repeat driven tick by tick, what typing may do, and that
// moving into its own edit is no commit while leaving the tree is none either.
#include "controls/optiontree/COptionTreeItemSpinner.h"
#include "controls/optiontree/COptionTreeItemStatic.h"

#include "tests/controls/optiontree/OptionTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using Log = std::vector<std::string>;

class SpinnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        ASSERT_TRUE(s.Build());
        spinner = new COptionTreeItemSpinner;
        spinner->SetLabelText(u"Tab size");
        s.tree->InsertItem(s.general, spinner);
        ASSERT_TRUE(spinner->CreateSpinnerItem(0, 4, 1, 16));
        s.tree->UpdateView();
        dt::PumpUntilIdle();
        s.owner->Take();
    }
    std::string Text() const { return vesk::Utf16ToUtf8(spinner->GetEditText().View()); }
    void Tick() { spinner->SendMessage(WM_TIMER, COptionTreeSpinnerButton::kRepeatTimer); }

    otsample::Sample s;
    COptionTreeItemSpinner* spinner = nullptr;
};

TEST_F(SpinnerTest, StepsStayWithinTheBoundsOrWrapAroundThem)
{
    struct Case {
        DWORD options;
        const char16_t* start;
        bool up;
        const char* after;
    } cases[] = {
        {0, u"4", true, "5"},
        {0, u"16", true, "16"},
        {0, u"15.5", true, "15.5"}, // 16.5 would pass the bound
        {0, u"1", false, "1"},
        {0, u"7.6", true, "8.6"},
        {OTREESB_WRAPAROUND, u"16", true, "1"},
        {OTREESB_WRAPAROUND, u"1", false, "16"},
        {OTREESB_WRAPAROUND, u"15", true, "16"},
        {0, u"junk", true, "1"},
    };
    for (const Case& c : cases) {
        spinner->SetOption(OTREESB_WRAPAROUND, c.options ? TRUE : FALSE);
        spinner->GetEdit()->SetWindowText(c.start);
        if (c.up) spinner->StepUp();
        else spinner->StepDown();
        EXPECT_EQ(Text(), c.after) << vesk::Utf16ToUtf8(c.start) << (c.up ? " up" : " down");
    }
    // Whole numbers show without a point; others read back exactly.
    spinner->SetEditDouble(3.75);
    EXPECT_EQ(Text(), "3.75");
    EXPECT_EQ(spinner->GetValue(), 3.75);
    spinner->SetEditDouble(9);
    EXPECT_EQ(Text(), "9");
    struct Numeric {
        const char16_t* text;
        BOOL numeric;
    } numerics[] = {{u"-3", TRUE}, {u"$7", FALSE}, {u" 12.5 ", TRUE}, {u"1-2", FALSE}, {u"", FALSE}};
    for (const Numeric& n : numerics)
        EXPECT_EQ(COptionTreeSpinnerButton::IsNumeric(n.text), n.numeric) << vesk::Utf16ToUtf8(n.text);
}

TEST_F(SpinnerTest, AHeldArrowRepeatsAfterTheDelayAtTheKeyboardRate)
{
    // The layer's keyboard settings: delay 1, speed 31.
    EXPECT_EQ(spinner->GetFirstDelay(), 500u);
    EXPECT_EQ(spinner->GetRepeatInterval(), 400u - 12u * 31u);
    dt::Click(s.List(), s.LabelPoint(spinner));
    dt::PumpUntilIdle();
    ASSERT_TRUE(spinner->IsWindowVisible());
    const POINT up = spinner->GetUpRect().CenterPoint();
    spinner->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    EXPECT_EQ(Text(), "5");
    // Ticks of the repeat timer: each steps, following the press point even
    // when the pointer left the arrow.
    spinner->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(Text(), "8");
    spinner->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    // Released: no timer left to tick.
    EXPECT_FALSE(::KillTimer(spinner->m_hWnd, COptionTreeSpinnerButton::kRepeatTimer));

    const POINT down = spinner->GetDownRect().CenterPoint();
    spinner->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    Tick();
    spinner->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(down.x, down.y));
    EXPECT_EQ(Text(), "6");
    // A real hold: the timer runs on its own.
    spinner->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    EXPECT_TRUE(dt::PumpUntil([&] { return Text() == "9"; }, 3000));
    spinner->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
}

TEST_F(SpinnerTest, TheEditTakesArrowsAlwaysAndTypingOnlyWhenAllowed)
{
    dt::Click(s.List(), s.LabelPoint(spinner));
    dt::PumpUntilIdle();
    // The spinner hands the keys to its edit: no commit for that move.
    ASSERT_EQ(::GetFocus(), spinner->GetEdit()->m_hWnd);
    Log log = s.owner->Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CHANGED Tab size"), 0);
    dt::Press(VK_UP);
    dt::Press(VK_UP);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(), "5");
    dt::Type(u"7");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(), "5");
    // Without the user-edit option the editing commands are refused.
    COptionTreeSpinnerEdit* edit = spinner->GetEdit();
    edit->SetSel(0, 0);
    edit->SendMessage(WM_COMMAND, COptionTreeSpinnerEdit::kSelectAll);
    EXPECT_EQ(edit->GetSel(), 0u);
    edit->SetSel(0, -1);
    EXPECT_TRUE(edit->IsCommandEnabled(COptionTreeSpinnerEdit::kCopy));
    EXPECT_FALSE(edit->IsCommandEnabled(COptionTreeSpinnerEdit::kCut));
    EXPECT_FALSE(edit->IsCommandEnabled(COptionTreeSpinnerEdit::kDelete));
    spinner->SetOption(OTREESB_USEREDIT, TRUE);
    EXPECT_TRUE(edit->IsCommandEnabled(COptionTreeSpinnerEdit::kCut));
    dt::Type(u"12");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(), "12");
    edit->SetSel(0, 0);
    edit->SendMessage(WM_COMMAND, COptionTreeSpinnerEdit::kSelectAll);
    EXPECT_EQ(edit->GetSel(), MAKELONG(0, 2));

    // Leaving for a button outside the tree keeps it open; a row of the tree
    // commits it once.
    s.button.SetFocus();
    dt::PumpUntilIdle();
    EXPECT_EQ(s.owner->Take(), Log{});
    EXPECT_TRUE(spinner->IsWindowVisible());
    dt::Click(s.List(), s.LabelPoint(s.name));
    dt::PumpUntilIdle();
    log = s.owner->Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CHANGED Tab size"), 1);
    EXPECT_FALSE(spinner->IsWindowVisible());
}

TEST_F(SpinnerTest, StaticAndSpinnerRowsDrawTheirValues)
{
    auto* fixed = new COptionTreeItemStatic;
    EXPECT_FALSE(fixed->CreateStaticItem(1)); // no owner yet
    fixed->SetLabelText(u"Version");
    fixed->SetStaticText(u"1.0 (build 7)");
    s.tree->InsertItem(s.general, fixed);
    EXPECT_TRUE(fixed->CreateStaticItem(0));
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, (std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" /
                                                     "snapshots" / "option_tree_static_spinner.png")
                                                        .string()));
    dt::Click(s.List(), s.LabelPoint(spinner));
    dt::PumpUntilIdle();
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, (std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" /
                                                     "snapshots" / "option_tree_spinner_open.png")
                                                        .string()));
}

} // namespace
