// The standard context menu of the Edit control, chosen with injected input.
#include "tests/platform/win/menus/MenuFixture.h"

#include "platform/win/controls/stdctrls.h"

namespace menutest {
namespace {

class EditMenu : public MenuTest {};

std::u16string TextOf(HWND h)
{
    char16_t buf[64] = {};
    GetWindowText(h, buf, 64);
    return buf;
}

TEST_F(EditMenu, SelectAllDeleteAndUndoFromTheContextMenu)
{
    HWND edit = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, frame, {10, 10, 200, 34}, 0, u"Edit");
    ASSERT_TRUE(edit);
    SetWindowText(edit, u"hello");
    SendMessage(edit, EM_SETSEL, 0, 0);
    dt::PumpUntilIdle();
    // The input waits in the queue; the menu's loop reads what follows the click.
    auto choose = [&](char16_t letter) {
        dt::Click(edit, POINT{20, 10}, dt::Button::Right);
        dt::Type(std::u16string(1, letter));
        dt::PumpUntilIdle();
    };
    choose(u'a');
    DWORD b = 0, e = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&b), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(e, 5u);
    choose(u'd');
    EXPECT_EQ(TextOf(edit), u"");
    choose(u'u');
    EXPECT_EQ(TextOf(edit), u"hello");
    // Copy is greyed without a selection: its letter chooses nothing, Escape closes.
    SendMessage(edit, EM_SETSEL, 1, 1);
    dt::Click(edit, POINT{20, 10}, dt::Button::Right);
    dt::Type(u"c");
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    EXPECT_EQ(TextOf(edit), u"hello");
    // The frame heard nothing of the edit's own menu.
    EXPECT_EQ(wintest::MessageLog::Get().Count(frame, WM_CONTEXTMENU), 0);
    EXPECT_EQ(wintest::MessageLog::Get().Count(frame, WM_INITMENUPOPUP), 0);
}

} // namespace
} // namespace menutest
