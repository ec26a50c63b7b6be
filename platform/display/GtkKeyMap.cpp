// The keyval table of the GTK back end. Windows names keys by their position
// on a US keyboard; GDK names them by what they type. The back end looks up
// the unshifted value of the key first, so shifted symbols rarely come here,
// but they are mapped to their key all the same.
#include "platform/display/GtkKeyMap.h"

#include "platform/win/keyboard.h"

#include <gdk/gdkkeysyms.h>

#include <unordered_map>

namespace vesk::display {

namespace {

struct Entry {
    unsigned keyval;
    UINT vk;
    bool extended;
};

const Entry kTable[] = {
    // Editing and navigation
    {GDK_KEY_BackSpace, VK_BACK, false},
    {GDK_KEY_Tab, VK_TAB, false},
    {GDK_KEY_ISO_Left_Tab, VK_TAB, false},
    {GDK_KEY_Return, VK_RETURN, false},
    // A line feed typed (a typing tool's newline) is the Enter key, as it
    // is in a Windows layout.
    {GDK_KEY_Linefeed, VK_RETURN, false},
    {GDK_KEY_Escape, VK_ESCAPE, false},
    {GDK_KEY_space, VK_SPACE, false},
    {GDK_KEY_Page_Up, VK_PRIOR, true},
    {GDK_KEY_Page_Down, VK_NEXT, true},
    {GDK_KEY_End, VK_END, true},
    {GDK_KEY_Home, VK_HOME, true},
    {GDK_KEY_Left, VK_LEFT, true},
    {GDK_KEY_Up, VK_UP, true},
    {GDK_KEY_Right, VK_RIGHT, true},
    {GDK_KEY_Down, VK_DOWN, true},
    {GDK_KEY_Insert, VK_INSERT, true},
    {GDK_KEY_Delete, VK_DELETE, true},
    {GDK_KEY_Clear, VK_CLEAR, false},
    {GDK_KEY_Pause, VK_PAUSE, false},
    {GDK_KEY_Break, VK_CANCEL, true},
    {GDK_KEY_Print, VK_SNAPSHOT, true},
    {GDK_KEY_Sys_Req, VK_SNAPSHOT, true},
    {GDK_KEY_Select, VK_SELECT, false},
    {GDK_KEY_Execute, VK_EXECUTE, false},
    {GDK_KEY_Help, VK_HELP, false},
    {GDK_KEY_Menu, VK_APPS, true},
    // Modifiers and locks
    {GDK_KEY_Shift_L, VK_LSHIFT, false},
    {GDK_KEY_Shift_R, VK_RSHIFT, false},
    {GDK_KEY_Control_L, VK_LCONTROL, false},
    {GDK_KEY_Control_R, VK_RCONTROL, true},
    {GDK_KEY_Alt_L, VK_LMENU, false},
    {GDK_KEY_Alt_R, VK_RMENU, true},
    {GDK_KEY_Meta_L, VK_LMENU, false},
    {GDK_KEY_Meta_R, VK_RMENU, true},
    {GDK_KEY_ISO_Level3_Shift, VK_RMENU, true}, // AltGr
    {GDK_KEY_Super_L, VK_LWIN, true},
    {GDK_KEY_Super_R, VK_RWIN, true},
    {GDK_KEY_Caps_Lock, VK_CAPITAL, false},
    {GDK_KEY_Num_Lock, VK_NUMLOCK, true},
    {GDK_KEY_Scroll_Lock, VK_SCROLL, false},
    // Keypad: digits with Num Lock on, navigation with it off
    {GDK_KEY_KP_0, VK_NUMPAD0, false},
    {GDK_KEY_KP_1, VK_NUMPAD1, false},
    {GDK_KEY_KP_2, VK_NUMPAD2, false},
    {GDK_KEY_KP_3, VK_NUMPAD3, false},
    {GDK_KEY_KP_4, VK_NUMPAD4, false},
    {GDK_KEY_KP_5, VK_NUMPAD5, false},
    {GDK_KEY_KP_6, VK_NUMPAD6, false},
    {GDK_KEY_KP_7, VK_NUMPAD7, false},
    {GDK_KEY_KP_8, VK_NUMPAD8, false},
    {GDK_KEY_KP_9, VK_NUMPAD9, false},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY, false},
    {GDK_KEY_KP_Add, VK_ADD, false},
    {GDK_KEY_KP_Separator, VK_SEPARATOR, false},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT, false},
    {GDK_KEY_KP_Decimal, VK_DECIMAL, false},
    {GDK_KEY_KP_Divide, VK_DIVIDE, true},
    {GDK_KEY_KP_Enter, VK_RETURN, true},
    {GDK_KEY_KP_Space, VK_SPACE, false},
    {GDK_KEY_KP_Tab, VK_TAB, false},
    {GDK_KEY_KP_Equal, VK_OEM_PLUS, false},
    {GDK_KEY_KP_Home, VK_HOME, false},
    {GDK_KEY_KP_End, VK_END, false},
    {GDK_KEY_KP_Page_Up, VK_PRIOR, false},
    {GDK_KEY_KP_Page_Down, VK_NEXT, false},
    {GDK_KEY_KP_Left, VK_LEFT, false},
    {GDK_KEY_KP_Up, VK_UP, false},
    {GDK_KEY_KP_Right, VK_RIGHT, false},
    {GDK_KEY_KP_Down, VK_DOWN, false},
    {GDK_KEY_KP_Insert, VK_INSERT, false},
    {GDK_KEY_KP_Delete, VK_DELETE, false},
    {GDK_KEY_KP_Begin, VK_CLEAR, false},
    // Punctuation by its US key, either shift level
    {GDK_KEY_semicolon, VK_OEM_1, false},
    {GDK_KEY_colon, VK_OEM_1, false},
    {GDK_KEY_equal, VK_OEM_PLUS, false},
    {GDK_KEY_plus, VK_OEM_PLUS, false},
    {GDK_KEY_comma, VK_OEM_COMMA, false},
    {GDK_KEY_less, VK_OEM_COMMA, false},
    {GDK_KEY_minus, VK_OEM_MINUS, false},
    {GDK_KEY_underscore, VK_OEM_MINUS, false},
    {GDK_KEY_period, VK_OEM_PERIOD, false},
    {GDK_KEY_greater, VK_OEM_PERIOD, false},
    {GDK_KEY_slash, VK_OEM_2, false},
    {GDK_KEY_question, VK_OEM_2, false},
    {GDK_KEY_grave, VK_OEM_3, false},
    {GDK_KEY_asciitilde, VK_OEM_3, false},
    {GDK_KEY_bracketleft, VK_OEM_4, false},
    {GDK_KEY_braceleft, VK_OEM_4, false},
    {GDK_KEY_backslash, VK_OEM_5, false},
    {GDK_KEY_bar, VK_OEM_5, false},
    {GDK_KEY_bracketright, VK_OEM_6, false},
    {GDK_KEY_braceright, VK_OEM_6, false},
    {GDK_KEY_apostrophe, VK_OEM_7, false},
    {GDK_KEY_quotedbl, VK_OEM_7, false},
    // Shifted digits
    {GDK_KEY_parenright, '0', false},
    {GDK_KEY_exclam, '1', false},
    {GDK_KEY_at, '2', false},
    {GDK_KEY_numbersign, '3', false},
    {GDK_KEY_dollar, '4', false},
    {GDK_KEY_percent, '5', false},
    {GDK_KEY_asciicircum, '6', false},
    {GDK_KEY_ampersand, '7', false},
    {GDK_KEY_asterisk, '8', false},
    {GDK_KEY_parenleft, '9', false},
};

const std::unordered_map<unsigned, GtkKeyCode>& Table()
{
    static const auto* t = [] {
        auto* m = new std::unordered_map<unsigned, GtkKeyCode>;
        for (const Entry& e : kTable) (*m)[e.keyval] = GtkKeyCode{e.vk, e.extended};
        return m;
    }();
    return *t;
}

} // namespace

GtkKeyCode VkFromKeyval(unsigned keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return {'A' + (keyval - GDK_KEY_a), false};
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return {'A' + (keyval - GDK_KEY_A), false};
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return {'0' + (keyval - GDK_KEY_0), false};
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return {VK_F1 + (keyval - GDK_KEY_F1), false};
    auto it = Table().find(keyval);
    return it == Table().end() ? GtkKeyCode{} : it->second;
}

UINT ScanCodeFromKeycode(unsigned hardwareKeycode)
{
    // evdev codes 1..88 are the set-1 scan codes of the same keys (Esc = 1 ...
    // F12 = 88); above that the two numberings part.
    if (hardwareKeycode < 9 || hardwareKeycode > 8 + 88) return 0;
    return hardwareKeycode - 8;
}

char16_t DeadKeyChar(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_dead_grave: return u'`';
    case GDK_KEY_dead_acute: return u'\u00B4';
    case GDK_KEY_dead_circumflex: return u'^';
    case GDK_KEY_dead_tilde: return u'~';
    case GDK_KEY_dead_macron: return u'\u00AF';
    case GDK_KEY_dead_breve: return u'\u02D8';
    case GDK_KEY_dead_abovedot: return u'\u02D9';
    case GDK_KEY_dead_diaeresis: return u'\u00A8';
    case GDK_KEY_dead_abovering: return u'\u02DA';
    case GDK_KEY_dead_doubleacute: return u'\u02DD';
    case GDK_KEY_dead_caron: return u'\u02C7';
    case GDK_KEY_dead_cedilla: return u'\u00B8';
    case GDK_KEY_dead_ogonek: return u'\u02DB';
    default: return 0;
    }
}

} // namespace vesk::display
