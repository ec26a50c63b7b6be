/*
 * Shows the keys being held as text. Each key press rebuilds the whole text from the keyboard
 * state: BuildKeyText walks fixed key ranges and gets each name through GetScanCode. Alt
 * combinations arrive as system key messages and are sent again as plain ones, so they take the
 * same path.
 */
#include "controls/CAcceleratorEdit.h"

#include "controls/ControlServices.h"
#include "platform/win/keyboard.h"

IMPLEMENT_DYNAMIC(CAcceleratorEdit, CEdit)

LONG CAcceleratorEdit::GetScanCode(unsigned virtualKey)
{
    if (virtualKey < 1 || virtualKey > 255) return 0;
    UINT scan = ::MapVirtualKey(virtualKey, MAPVK_VK_TO_VSC);
    // A key without a direct scan code is tried through the character it produces.
    if (scan == 0) {
        const UINT character = ::MapVirtualKey(virtualKey, MAPVK_VK_TO_CHAR);
        if (character == 0) return 0;
        const DWORD oem = ::OemKeyScan(static_cast<WORD>(character));
        if (oem == 0xFFFFFFFF) return 0;
        scan = oem & 0xFF;
        if (scan == 0) return 0;
    }
    const bool extended = (virtualKey >= 1 && virtualKey <= 4) || virtualKey == static_cast<unsigned>(VK_CLEAR) ||
                          (virtualKey >= 0x21 && virtualKey <= 0x2F) || virtualKey == static_cast<unsigned>(VK_DIVIDE);
    // Bit 8 becomes bit 24 after the shift, where GetKeyNameText expects the extended-key flag.
    // VK_DIVIDE with scan code 0x35 gives 0x135 and then 0x01350000.
    if (extended) scan |= 0x100;
    return static_cast<LONG>(scan << 16);
}

CString CAcceleratorEdit::BuildKeyText(const BYTE state[256])
{
    CString text;
    auto add = [&](unsigned vk, bool asGiven) {
        // The high bit means the key is down; the low bit is only the toggle state.
        if (!(state[vk] & 0x80)) return;
        LONG scan = GetScanCode(vk);
        if (!asGiven) scan &= ~(1L << 24);
        if (!scan) return;
        WCHAR name[256] = {};
        if (::GetKeyNameText(scan, name, 256) <= 0) return;
        if (!text.IsEmpty()) text += u" + ";
        text += name;
    };
    // Modifiers come first, so the text reads the same in whatever order the keys were pressed.
    add(VK_MENU, true);
    add(VK_CONTROL, true);
    add(VK_SHIFT, true);
    for (unsigned vk = '0'; vk <= '9'; ++vk) add(vk, true);
    for (unsigned vk = 'A'; vk <= 'Z'; ++vk) add(vk, false);
    for (unsigned vk = 0x20; vk <= 0x2F; ++vk) add(vk, true);
    for (unsigned vk = 0x70; vk <= 0x87; ++vk) add(vk, false);
    for (unsigned vk = 0xBA; vk <= 0xC0; ++vk) add(vk, false);
    for (unsigned vk = 0xDB; vk <= 0xDF; ++vk) add(vk, false);
    return text;
}

void CAcceleratorEdit::ShowHeldKeys()
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    SetWindowText(BuildKeyText(state));
}

BOOL CAcceleratorEdit::PreTranslateMessage(MSG*)
{
    // Every key, dialog keys included, belongs to the box.
    return FALSE;
}

LRESULT CAcceleratorEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The base class is not called, so keys such as Delete or the arrows do not edit the text.
    case WM_KEYDOWN: ShowHeldKeys(); return 0;
    case WM_KEYUP: {
        CString text;
        GetWindowText(text);
        // Without a key check every text counts as complete.
        const auto valid = TheControlServices().isValidHotkeyText;
        if (valid && !valid(text, m_bAllowAllKeys)) ShowHeldKeys();
        return 0;
    }
    // Default handling of these messages could open a menu. The key-down branch ignores wParam, so
    // a character code from WM_SYSCHAR does no harm there.
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR: return SendMessage(WM_KEYDOWN, wParam, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
    case WM_SYSKEYUP: return SendMessage(WM_KEYUP, wParam, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
    case WM_CHAR: return 0;
    // Reporting help as handled lets F1 be entered like other keys.
    case WM_HELP: return TRUE;
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
