// Key names and the text form of key combinations ("Ctrl + Shift + F5"):
// modifier words and one key name joined by plus signs. The names come from
// the layer's fixed keyboard table, so stored hot keys read the same on
// every desktop.
#pragma once

#include "platform/base/CString.h"

#include <string>
#include <string_view>

// Fills the table of key names by virtual-key code once per process.
void BuildKeyNameTable();
// The name of a virtual key into `name`; true when it is not empty. A code
// outside 0-255 throws the framework's invalid-argument exception.
bool GetKeyName(int virtualKey, CString& name);
// The virtual key of a key name (compared with case), or 0.
unsigned KeyCodeFromName(std::u16string_view name);
// One token of a key-combination text from `pos` on: white space, one '+'
// and white space are skipped, then characters up to white space or '+'
// are taken; a single white-space character followed by more of the name
// joins the name's second word (Page Up, Num Lock). The position after it.
std::size_t NextHotkeyToken(std::u16string_view text, std::size_t pos, std::u16string& token);
// The modifiers and the key of a text; true when it names a key.
bool ParseHotkeyText(const CString& text, bool& alt, bool& ctrl, bool& shift, unsigned& virtualKey);
// Whether the text is a key combination a hot key may use: a key must be
// given, Num Lock, Scroll Lock and F1 never are, and unless every key is
// allowed it takes a function key, Ctrl or Alt.
bool IsValidHotkeyText(const CString& text, bool allowAllKeys);
