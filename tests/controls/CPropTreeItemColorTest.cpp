// The colour row of a property tree on the sample dialog: its value text,
// where a point of its palette falls, and a pick from the palette driven by
// clicks, stored once; Escape stores nothing.
#include "controls/CPropTreeItemColor.h"

#include "tests/controls/PropTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using ptsample::FakeObject;
using ptsample::Sample;
using Log = std::vector<std::string>;

TEST(PropTreeItemColorParts, ValueTextAndPalettePoints)
{
    EXPECT_EQ(CPropTreeItemColor::ColorText(RGB(255, 128, 0)), CString(u"R = 255, G = 128, B = 0"));
    EXPECT_EQ(CPropTreeItemColor::ColorText(RGB(0, 0, 0)), CString(u"R = 0, G = 0, B = 0"));
    // The points pin down the grid: swatches start at 3, repeat every 18 and are 13 wide, so 3 to
    // 15 hits the first, 16 falls in the gap and 21 starts the second. Numbers run along rows of
    // eight: column 7 of row 4, up to its last pixel at (141, 87), is 4 * 8 + 7 = 39.
    const struct Case {
        POINT at;
        int swatch;
    } cases[] = {
        {{3, 3}, 0},     {{15, 15}, 0},   {{16, 3}, -1},  // the gap right of the first swatch
        {{21, 3}, 1},    {{3 + 7 * 18, 3}, 7}, {{3 + 8 * 18, 3}, -1}, // past the eighth column
        {{3, 21}, 8},    {{2, 3}, -1},    {{3 + 7 * 18 + 12, 3 + 4 * 18 + 12}, 39},
        {{3, 3 + 5 * 18}, -1}, // below the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPropTreeItemColor::SwatchAt(c.at), c.swatch) << c.at.x << "," << c.at.y;
    for (int i = 0; i < CPropTreeItemColor::kColors; ++i) EXPECT_NE(CPropTreeItemColor::PaletteColor(i), CLR_INVALID);
    // The index one past the end gives CLR_INVALID, which the loop above shows is no colour of the
    // palette.
    EXPECT_EQ(CPropTreeItemColor::PaletteColor(CPropTreeItemColor::kColors), CLR_INVALID);
}

class PropTreeItemColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the keys of this thread's keyboard state, so no key left down by an earlier test
        // changes how clicks and Escape are taken.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        ASSERT_TRUE(s.Build(300, 300));
        color = new CPropTreeItemColor;
        s.tree->InsertItem(color, s.advanced);
        color->SetLabel(u"Colour");
        color->SetScriptObject(FakeObject::Property(u"Colour", ptsample::Int(RGB(10, 20, 30))));
        s.tree->UpdateView();
        dt::PumpUntilIdle();
        // Drops the notices caused by building the tree, so each test sees only its own.
        s.owner->Take();
    }
    Log Take() { return s.owner->Take(); }
    // Hands over the log and leaves it empty, so a second call reports only what was stored since
    // the first.
    Log Stored() { return std::exchange(s.bridge.log, {}); }
    // Clicks the middle of the value's rectangle, which is in the list's client coordinates, so
    // the list is the window clicked.
    void ClickValue()
    {
        const RECT r = color->GetValueRect();
        dt::Click(s.List(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        dt::PumpUntilIdle();
    }
    Sample s;
    CPropTreeItemColor* color = nullptr;
};

TEST_F(PropTreeItemColorTest, AClickOnASwatchStoresItsColourOnce)
{
    EXPECT_EQ(color->GetColor(), RGB(10, 20, 30));
    ClickValue();
    ASSERT_TRUE(color->IsEditing());
    ASSERT_TRUE(color->m_hWnd && color->IsWindowVisible()) << "no palette";
    // The palette drops below the value.
    CRect palette;
    color->GetWindowRect(&palette);
    // GetWindowRect gave the palette in screen coordinates, so the value's bottom edge is
    // converted before the two are compared.
    POINT valueBottom{color->GetValueRect().left, color->GetValueRect().bottom};
    ::ClientToScreen(s.List(), &valueBottom);
    EXPECT_EQ(palette.top, valueBottom.y);
    // Forgets what opening the palette reported; the later check then covers the pick alone.
    Take();
    // The tenth swatch: second row, second column.
    dt::Click(color->m_hWnd, POINT{3 + 18 + 6, 3 + 18 + 6});
    dt::PumpUntilIdle();
    // The click at (27, 27) is 24 past the margin on both axes: 24 / 18 gives column 1 and row 1,
    // so the index is 8 + 1 = 9.
    const COLORREF picked = CPropTreeItemColor::PaletteColor(9);
    // The whole log is compared, so a second store would fail here. The colour is written as the
    // decimal value of the COLORREF.
    EXPECT_EQ(Stored(), Log{"SET Colour=" + std::to_string(static_cast<LONG>(picked)) + " cookie=2 option=null"});
    EXPECT_EQ(Take(), Log{"CHANGED Colour"});
    EXPECT_FALSE(color->IsWindowVisible());
    EXPECT_EQ(color->GetColor(), picked);
}

TEST_F(PropTreeItemColorTest, EscapeClosesThePaletteWithoutStoring)
{
    ClickValue();
    ASSERT_TRUE(color->m_hWnd && color->IsWindowVisible());
    Take();
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    EXPECT_EQ(Stored(), Log{});
    // The owner still gets one change notice when the palette is cancelled; only the store is left
    // out.
    EXPECT_EQ(Take(), Log{"CHANGED Colour"});
    EXPECT_FALSE(color->IsWindowVisible());
    EXPECT_EQ(color->GetColor(), RGB(10, 20, 30));
}

} // namespace
