// Pieces of the GTK back end that need no X server: the key table and the
// delivery of dropped files to the window that accepts them.
#include "platform/display/GtkDrop.h"
#include "platform/display/GtkKeyMap.h"
#include "platform/display/HeadlessTest.h"
#include "tests/platform/win/WinTestSupport.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/shellapi.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

using vesk::display::VkFromKeyval;

// Letters map to one virtual key whatever their case, and a shifted symbol maps to the key that
// carries it on a US layout: exclam gives '1' and question gives VK_OEM_2, the same key as slash.
TEST(GtkKeyMap, KeyvalsMapToTheirVirtualKeys)
{
    struct Case {
        unsigned keyval;
        UINT vk;
        // Tells apart keys that share a virtual key: Home is VK_HOME with the flag set, keypad
        // Home is VK_HOME without it, and the two Enter keys differ the same way. A keyval with no
        // mapping must give vk 0 and a clear flag.
        bool extended;
    } cases[] = {
        {GDK_KEY_a, 'A', false},          {GDK_KEY_Z, 'Z', false},
        {GDK_KEY_0, '0', false},          {GDK_KEY_exclam, '1', false},
        {GDK_KEY_F1, VK_F1, false},       {GDK_KEY_F24, VK_F24, false},
        {GDK_KEY_Left, VK_LEFT, true},    {GDK_KEY_Down, VK_DOWN, true},
        {GDK_KEY_Home, VK_HOME, true},    {GDK_KEY_Page_Down, VK_NEXT, true},
        {GDK_KEY_Insert, VK_INSERT, true}, {GDK_KEY_Delete, VK_DELETE, true},
        {GDK_KEY_BackSpace, VK_BACK, false}, {GDK_KEY_ISO_Left_Tab, VK_TAB, false},
        {GDK_KEY_Return, VK_RETURN, false}, {GDK_KEY_KP_Enter, VK_RETURN, true},
        {GDK_KEY_Linefeed, VK_RETURN, false},
        {GDK_KEY_Escape, VK_ESCAPE, false}, {GDK_KEY_space, VK_SPACE, false},
        {GDK_KEY_Shift_R, VK_RSHIFT, false}, {GDK_KEY_Control_R, VK_RCONTROL, true},
        {GDK_KEY_Alt_L, VK_LMENU, false},  {GDK_KEY_ISO_Level3_Shift, VK_RMENU, true},
        {GDK_KEY_KP_7, VK_NUMPAD7, false}, {GDK_KEY_KP_Home, VK_HOME, false},
        {GDK_KEY_KP_Divide, VK_DIVIDE, true}, {GDK_KEY_KP_Decimal, VK_DECIMAL, false},
        {GDK_KEY_semicolon, VK_OEM_1, false}, {GDK_KEY_plus, VK_OEM_PLUS, false},
        {GDK_KEY_comma, VK_OEM_COMMA, false}, {GDK_KEY_underscore, VK_OEM_MINUS, false},
        {GDK_KEY_period, VK_OEM_PERIOD, false}, {GDK_KEY_question, VK_OEM_2, false},
        {GDK_KEY_grave, VK_OEM_3, false},  {GDK_KEY_braceleft, VK_OEM_4, false},
        {GDK_KEY_backslash, VK_OEM_5, false}, {GDK_KEY_bracketright, VK_OEM_6, false},
        {GDK_KEY_apostrophe, VK_OEM_7, false}, {GDK_KEY_Menu, VK_APPS, true},
        {GDK_KEY_Super_L, VK_LWIN, true},  {GDK_KEY_Caps_Lock, VK_CAPITAL, false},
        {GDK_KEY_dead_acute, 0, false},    {GDK_KEY_VoidSymbol, 0, false},
    };
    for (const Case& c : cases) {
        auto k = VkFromKeyval(c.keyval);
        // The keyval is printed in hex on failure, to match the notation of gdkkeysyms.h.
        EXPECT_EQ(k.vk, c.vk) << std::hex << c.keyval;
        EXPECT_EQ(k.extended, c.extended) << std::hex << c.keyval;
    }
}

TEST(GtkKeyMap, ScanCodesAndDeadKeys)
{
    // X keycodes sit 8 above the kernel's key numbers, which equal the PC scan codes for the main
    // block: 38 - 8 = 30 = 0x1E.
    EXPECT_EQ(vesk::display::ScanCodeFromKeycode(38), 0x1Eu) << "A";
    EXPECT_EQ(vesk::display::ScanCodeFromKeycode(9), 0x01u) << "Esc";
    EXPECT_EQ(vesk::display::ScanCodeFromKeycode(96), 0x58u) << "F12";
    // Here the subtraction would give 105, which is not the scan code of Left, so the result must
    // be 0 instead.
    EXPECT_EQ(vesk::display::ScanCodeFromKeycode(113), 0u) << "Left: the layer decides";
    // A keycode below 8 has no key number and must not wrap around.
    EXPECT_EQ(vesk::display::ScanCodeFromKeycode(0), 0u);
    EXPECT_EQ(vesk::display::DeadKeyChar(GDK_KEY_dead_circumflex), u'^');
    EXPECT_EQ(vesk::display::DeadKeyChar(GDK_KEY_a), 0);
}

TEST(GtkDrop, UriListsBecomeLocalPaths)
{
    // Comment lines and URIs that are not file: are dropped, and the rest keep their order.
    // Percent escapes are decoded as UTF-8 bytes, so %C3%A9 becomes the single character U+00E9.
    auto paths = vesk::display::PathsFromUriList("# comment\r\nfile:///tmp/a%20b.txt\r\n"
                                                 "http://example.invalid/x\r\nfile:///home/u/%C3%A9t%C3%A9\r\n");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], u"/tmp/a b.txt");
    EXPECT_EQ(paths[1], u"/home/u/\u00e9t\u00e9");
    EXPECT_TRUE(vesk::display::PathsFromUriList("").empty());
}

// TEST_F needs a class derived from ::testing::Test; the second base adds the window helpers.
struct DropTest : ::testing::Test, wintest::WinTest {};

TEST_F(DropTest, DropGoesToTheNearestWindowThatAcceptsFiles)
{
    // The top window never accepts files, so once the middle one stops accepting, no window in the
    // chain does.
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{50, 50, 450, 350});
    HWND accepting = Make(WS_CHILD | WS_VISIBLE, top, RECT{10, 10, 210, 160});
    HWND inner = Make(WS_CHILD | WS_VISIBLE, accepting, RECT{20, 20, 120, 80});
    DragAcceptFiles(accepting, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(accepting, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    wintest::Pump();

    HDROP got = nullptr;
    HWND to = nullptr;
    // The handler keeps the HDROP without finishing it, so the handle stays valid for the queries
    // below and the test must release it.
    wintest::SetHandler(nullptr, [&](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_DROPFILES) return false;
        got = reinterpret_cast<HDROP>(wp);
        to = h;
        *r = 0;
        return true;
    });
    // Dropped on the inner child, which does not take files: its parent does.
    POINT at{30, 25};
    // Converts in place: from here on the point is in screen coordinates, which is what the
    // delivery calls take.
    ClientToScreen(inner, &at);
    ASSERT_TRUE(vesk::display::DeliverDroppedFiles(at, {u"/tmp/one.txt", u"/tmp/tw\u00f6.java"}));
    wintest::Pump();
    ASSERT_EQ(to, accepting);
    ASSERT_NE(got, nullptr);
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFile(got, 0xFFFFFFFF, nullptr, 0), 2u);
    WCHAR buf[64];
    // The returned length leaves out the terminating null.
    EXPECT_EQ(DragQueryFile(got, 1, buf, 64), 13u);
    EXPECT_EQ(std::u16string(buf), u"/tmp/tw\u00f6.java");
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(got, &pt));
    POINT want{30, 25};
    // The drop point must be relative to the window that receives the message, not the child under
    // the pointer: 30,25 in the child placed at 20,20 becomes 50,45.
    MapWindowPoints(inner, accepting, &want, 1);
    EXPECT_EQ(pt.x, want.x);
    EXPECT_EQ(pt.y, want.y);
    DragFinish(got);

    // Nowhere to go: a window without the style, or no window at all.
    got = nullptr;
    DragAcceptFiles(accepting, FALSE);
    EXPECT_FALSE(vesk::display::DeliverDroppedFiles(at, {u"/tmp/one.txt"}));
    // This point lies outside the top window, which starts at 50,50.
    EXPECT_FALSE(vesk::display::DeliverDroppedFiles(POINT{5, 5}, {u"/tmp/one.txt"}));
    DragAcceptFiles(accepting, TRUE);
    // Accepting is switched back on first, so the empty list alone accounts for the refusal.
    EXPECT_FALSE(vesk::display::DeliverDroppedFiles(at, {}));
    // Gives a wrongly posted message the chance to reach the handler before the check.
    wintest::Pump();
    EXPECT_EQ(got, nullptr);
}

} // namespace
