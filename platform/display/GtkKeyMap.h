// GDK key values to the virtual-key codes the window layer works with.
#pragma once

#include "platform/base/windef.h"

namespace vesk::display {

struct GtkKeyCode {
    UINT vk = 0;          // 0: no virtual key for this key value
    bool extended = false; // the key sits in the extended block (arrows, right Ctrl...)
};

// The virtual key of a GDK key value (GDK_KEY_*). Letters and digits map
// whatever their case or shift level; keypad values keep the Num Lock meaning
// they arrived with (KP_7 is VK_NUMPAD7, KP_Home is VK_HOME outside the
// extended block).
GtkKeyCode VkFromKeyval(unsigned keyval);

// The set-1 scan code of an X key code under the evdev driver (key codes are
// evdev codes plus 8; the low evdev codes are the set-1 scan codes). 0 when
// the key has no simple set-1 code, in which case the layer's own table
// decides from the virtual key.
UINT ScanCodeFromKeycode(unsigned hardwareKeycode);

// The spacing character of a dead key value (dead_acute: U+00B4), 0 if the
// value is not a dead key.
char16_t DeadKeyChar(unsigned keyval);

} // namespace vesk::display
