// The key-combination edit: the key-name argument of each key, the text of
// the held keys, and what the box shows while keys go down and come up.
#include "controls/CAcceleratorEdit.h"

#include "controls/ControlServices.h"
#include "mainframe/hotkeys/HotkeyText.h"

#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

TEST(AcceleratorEditTest, ScanCodesCarryTheExtendedBitWhereTheKeyNeedsIt)
{
    struct Row {
        unsigned vk;
        LONG argument;
        const char* name;
    } rows[] = {
        {VK_F5, 0x3F << 16, "F5"},
        {'A', 0x1E << 16, "A"},
        {VK_PRIOR, (0x49 | 0x100) << 16, "Page Up"},
        {VK_DELETE, (0x53 | 0x100) << 16, "Delete"},
        {VK_NUMPAD9, 0x49 << 16, "Num 9"},
        {VK_CONTROL, 0x1D << 16, "Ctrl"},
        {0, 0, ""},
        {256, 0, ""},
        {0x07, 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CAcceleratorEdit::GetScanCode(row.vk), row.argument) << row.vk;
        WCHAR name[64] = {};
        if (row.argument) ::GetKeyNameText(row.argument, name, 64);
        EXPECT_EQ(vesk::Utf16ToUtf8(name), row.name) << row.vk;
    }
}

TEST(AcceleratorEditTest, TheTextNamesTheHeldKeysModifiersFirst)
{
    struct Row {
        std::vector<unsigned> held;
        const char* text;
    } rows[] = {
        {{VK_F5, VK_SHIFT, VK_CONTROL}, "Ctrl + Shift + F5"},
        {{'X', VK_MENU}, "Alt + X"},
        {{VK_PRIOR, VK_CONTROL}, "Ctrl + Page Up"},
        {{'9', 'B'}, "9 + B"},
        {{}, ""},
    };
    for (const Row& row : rows) {
        BYTE state[256] = {};
        for (unsigned vk : row.held) state[vk] = 0x80;
        state[VK_CAPITAL] = 0x01; // toggled, not held
        EXPECT_EQ(vesk::Utf16ToUtf8(CAcceleratorEdit::BuildKeyText(state).View()), row.text);
    }
}

class AcceleratorEditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent_ = ::CreateWindowEx(0, u"Static", u"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 80, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // Keys another test left down must not show in the box.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        HWND edit = ::CreateWindowEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 200, 22, parent_,
                                     reinterpret_cast<HMENU>(1295), nullptr, nullptr);
        ASSERT_TRUE(edit_.SubclassWindow(edit));
        saved_ = TheControlServices();
        TheControlServices().isValidHotkeyText = [](const CString& text, bool allowShift) {
            return IsValidHotkeyText(text, allowShift);
        };
        dt::PumpUntilIdle();
        edit_.SetFocus();
    }
    void TearDown() override
    {
        TheControlServices() = saved_;
        edit_.UnsubclassWindow();
        ::DestroyWindow(parent_);
        dt::PumpUntilIdle();
    }
    std::string Text()
    {
        dt::PumpUntilIdle();
        CString text;
        edit_.GetWindowText(text);
        return vesk::Utf16ToUtf8(text.View());
    }
    HWND parent_ = nullptr;
    CAcceleratorEdit edit_;
    ControlServices saved_;
};

TEST_F(AcceleratorEditWindowTest, ACompleteCombinationStaysAndAnIncompleteOneShrinks)
{
    dt::KeyDown(VK_CONTROL);
    EXPECT_EQ(Text(), "Ctrl");
    dt::KeyDown(VK_SHIFT);
    EXPECT_EQ(Text(), "Ctrl + Shift");
    dt::KeyDown(VK_F5);
    EXPECT_EQ(Text(), "Ctrl + Shift + F5");
    dt::KeyUp(VK_F5);
    dt::KeyUp(VK_SHIFT);
    dt::KeyUp(VK_CONTROL);
    EXPECT_EQ(Text(), "Ctrl + Shift + F5");

    // Shift alone is never complete: the box empties when it comes up.
    dt::KeyDown(VK_SHIFT);
    EXPECT_EQ(Text(), "Shift");
    dt::KeyUp(VK_SHIFT);
    EXPECT_EQ(Text(), "");

    // Typed characters never enter the box; a plain key is incomplete.
    dt::Type(u"ab");
    EXPECT_EQ(Text(), "");

    // Alt combinations come as system keys and show the same way.
    dt::Press('X', false, false, true);
    EXPECT_EQ(Text(), "Alt + X");

    // With every key allowed, Shift with a key stays.
    edit_.SetAllowAllKeys(true);
    dt::Press('Q', true);
    EXPECT_EQ(Text(), "Shift + Q");
    edit_.SetAllowAllKeys(false);
    dt::Press('Q', true);
    EXPECT_EQ(Text(), "");
}

} // namespace
