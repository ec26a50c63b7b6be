// The keyboard: one fixed US English table of keys (virtual key, scan code,
// characters, English name), key state, and TranslateMessage.
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vesk::win {

namespace {

// Turns virtual keys into scan codes, characters and key names and back, through one constant
// table searched from the top, so the order of its rows decides which of several matches wins. Key
// state is a 256-byte array indexed by virtual key, where 0x80 means down and 0x01 is the toggle.
// One such array sits in the current queue and another, g_async, is shared by the whole process;
// SetKeyDown holds the rules for changing an array. TranslateMessage runs a key-down message
// through ToUnicode with the queue's array and posts the resulting characters back to the window.
struct KeyInfo {
    UINT vk;
    // Not unique: 0x4B is both Num 4 and Left, and only the extended flag separates the two rows.
    UINT scan;
    bool extended;
    // 0 for a key that types nothing. Lookups must test for 0 before comparing, or a search for
    // character 0 would match such keys.
    char16_t normal;
    char16_t shifted;
    // Null for a key named after its character; GetKeyNameText then builds the name from the
    // unshifted one.
    const char16_t* name;
};

// Printable keys first; the name of a printable key is its unshifted
// character in upper case.
const KeyInfo kKeys[] = {
    {'A', 0x1E, false, u'a', u'A', nullptr}, {'B', 0x30, false, u'b', u'B', nullptr},
    {'C', 0x2E, false, u'c', u'C', nullptr}, {'D', 0x20, false, u'd', u'D', nullptr},
    {'E', 0x12, false, u'e', u'E', nullptr}, {'F', 0x21, false, u'f', u'F', nullptr},
    {'G', 0x22, false, u'g', u'G', nullptr}, {'H', 0x23, false, u'h', u'H', nullptr},
    {'I', 0x17, false, u'i', u'I', nullptr}, {'J', 0x24, false, u'j', u'J', nullptr},
    {'K', 0x25, false, u'k', u'K', nullptr}, {'L', 0x26, false, u'l', u'L', nullptr},
    {'M', 0x32, false, u'm', u'M', nullptr}, {'N', 0x31, false, u'n', u'N', nullptr},
    {'O', 0x18, false, u'o', u'O', nullptr}, {'P', 0x19, false, u'p', u'P', nullptr},
    {'Q', 0x10, false, u'q', u'Q', nullptr}, {'R', 0x13, false, u'r', u'R', nullptr},
    {'S', 0x1F, false, u's', u'S', nullptr}, {'T', 0x14, false, u't', u'T', nullptr},
    {'U', 0x16, false, u'u', u'U', nullptr}, {'V', 0x2F, false, u'v', u'V', nullptr},
    {'W', 0x11, false, u'w', u'W', nullptr}, {'X', 0x2D, false, u'x', u'X', nullptr},
    {'Y', 0x15, false, u'y', u'Y', nullptr}, {'Z', 0x2C, false, u'z', u'Z', nullptr},
    {'1', 0x02, false, u'1', u'!', nullptr}, {'2', 0x03, false, u'2', u'@', nullptr},
    {'3', 0x04, false, u'3', u'#', nullptr}, {'4', 0x05, false, u'4', u'$', nullptr},
    {'5', 0x06, false, u'5', u'%', nullptr}, {'6', 0x07, false, u'6', u'^', nullptr},
    {'7', 0x08, false, u'7', u'&', nullptr}, {'8', 0x09, false, u'8', u'*', nullptr},
    {'9', 0x0A, false, u'9', u'(', nullptr}, {'0', 0x0B, false, u'0', u')', nullptr},
    {VK_OEM_MINUS, 0x0C, false, u'-', u'_', nullptr}, {VK_OEM_PLUS, 0x0D, false, u'=', u'+', nullptr},
    {VK_OEM_4, 0x1A, false, u'[', u'{', nullptr}, {VK_OEM_6, 0x1B, false, u']', u'}', nullptr},
    {VK_OEM_1, 0x27, false, u';', u':', nullptr}, {VK_OEM_7, 0x28, false, u'\'', u'"', nullptr},
    {VK_OEM_3, 0x29, false, u'`', u'~', nullptr}, {VK_OEM_5, 0x2B, false, u'\\', u'|', nullptr},
    {VK_OEM_COMMA, 0x33, false, u',', u'<', nullptr}, {VK_OEM_PERIOD, 0x34, false, u'.', u'>', nullptr},
    {VK_OEM_2, 0x35, false, u'/', u'?', nullptr}, {VK_OEM_102, 0x56, false, u'\\', u'|', nullptr},
    {VK_SPACE, 0x39, false, u' ', u' ', u"Space"},
    {VK_ESCAPE, 0x01, false, 0x1B, 0x1B, u"Esc"},
    {VK_BACK, 0x0E, false, 0x08, 0x08, u"Backspace"},
    {VK_TAB, 0x0F, false, 0x09, 0x09, u"Tab"},
    {VK_RETURN, 0x1C, false, 0x0D, 0x0D, u"Enter"},
    // The keypad's Enter: the same key code, told apart by the extended bit.
    {VK_RETURN, 0x1C, true, 0x0D, 0x0D, u"Num Enter"},
    {VK_CONTROL, 0x1D, false, 0, 0, u"Ctrl"},
    {VK_LCONTROL, 0x1D, false, 0, 0, u"Ctrl"},
    {VK_RCONTROL, 0x1D, true, 0, 0, u"Right Ctrl"},
    {VK_SHIFT, 0x2A, false, 0, 0, u"Shift"},
    {VK_LSHIFT, 0x2A, false, 0, 0, u"Shift"},
    {VK_RSHIFT, 0x36, false, 0, 0, u"Right Shift"},
    {VK_MENU, 0x38, false, 0, 0, u"Alt"},
    {VK_LMENU, 0x38, false, 0, 0, u"Alt"},
    {VK_RMENU, 0x38, true, 0, 0, u"Right Alt"},
    {VK_CAPITAL, 0x3A, false, 0, 0, u"Caps Lock"},
    {VK_F1, 0x3B, false, 0, 0, u"F1"}, {VK_F2, 0x3C, false, 0, 0, u"F2"},
    {VK_F3, 0x3D, false, 0, 0, u"F3"}, {VK_F4, 0x3E, false, 0, 0, u"F4"},
    {VK_F5, 0x3F, false, 0, 0, u"F5"}, {VK_F6, 0x40, false, 0, 0, u"F6"},
    {VK_F7, 0x41, false, 0, 0, u"F7"}, {VK_F8, 0x42, false, 0, 0, u"F8"},
    {VK_F9, 0x43, false, 0, 0, u"F9"}, {VK_F10, 0x44, false, 0, 0, u"F10"},
    {VK_F11, 0x57, false, 0, 0, u"F11"}, {VK_F12, 0x58, false, 0, 0, u"F12"},
    {VK_NUMLOCK, 0x45, true, 0, 0, u"Num Lock"},
    {VK_SCROLL, 0x46, false, 0, 0, u"Scroll Lock"},
    {VK_PAUSE, 0x45, false, 0, 0, u"Pause"},
    {VK_NUMPAD7, 0x47, false, u'7', u'7', u"Num 7"}, {VK_NUMPAD8, 0x48, false, u'8', u'8', u"Num 8"},
    {VK_NUMPAD9, 0x49, false, u'9', u'9', u"Num 9"}, {VK_SUBTRACT, 0x4A, false, u'-', u'-', u"Num -"},
    {VK_NUMPAD4, 0x4B, false, u'4', u'4', u"Num 4"}, {VK_NUMPAD5, 0x4C, false, u'5', u'5', u"Num 5"},
    {VK_NUMPAD6, 0x4D, false, u'6', u'6', u"Num 6"}, {VK_ADD, 0x4E, false, u'+', u'+', u"Num +"},
    {VK_NUMPAD1, 0x4F, false, u'1', u'1', u"Num 1"}, {VK_NUMPAD2, 0x50, false, u'2', u'2', u"Num 2"},
    {VK_NUMPAD3, 0x51, false, u'3', u'3', u"Num 3"}, {VK_NUMPAD0, 0x52, false, u'0', u'0', u"Num 0"},
    {VK_DECIMAL, 0x53, false, u'.', u'.', u"Num Del"}, {VK_MULTIPLY, 0x37, false, u'*', u'*', u"Num *"},
    {VK_DIVIDE, 0x35, true, u'/', u'/', u"Num /"},
    {VK_HOME, 0x47, true, 0, 0, u"Home"}, {VK_UP, 0x48, true, 0, 0, u"Up"},
    {VK_PRIOR, 0x49, true, 0, 0, u"Page Up"}, {VK_LEFT, 0x4B, true, 0, 0, u"Left"},
    {VK_RIGHT, 0x4D, true, 0, 0, u"Right"}, {VK_END, 0x4F, true, 0, 0, u"End"},
    {VK_DOWN, 0x50, true, 0, 0, u"Down"}, {VK_NEXT, 0x51, true, 0, 0, u"Page Down"},
    {VK_INSERT, 0x52, true, 0, 0, u"Insert"}, {VK_DELETE, 0x53, true, 0, 0, u"Delete"},
    {VK_SNAPSHOT, 0x37, true, 0, 0, u"Prnt Scrn"},
    {VK_LWIN, 0x5B, true, 0, 0, u"Left Windows"}, {VK_RWIN, 0x5C, true, 0, 0, u"Right Windows"},
    {VK_APPS, 0x5D, true, 0, 0, u"Application"},
};

// The first row wins, so VK_RETURN gives the main Enter and not the extended keypad row. An
// unlisted key gives null, which callers must check.
const KeyInfo* ByVk(UINT vk)
{
    for (const auto& k : kKeys)
        if (k.vk == vk) return &k;
    return nullptr;
}

// An exact match on both values comes first, which is how 0x45 gives Pause when plain and Num Lock
// when extended. Only then is the flag ignored, so an extended 0x1E still finds A. Generic
// modifiers stand above their sided rows, so a plain 0x1D gives VK_CONTROL rather than
// VK_LCONTROL.
const KeyInfo* ByScan(UINT scan, bool extended)
{
    for (const auto& k : kKeys)
        if (k.scan == scan && k.extended == extended) return &k;
    // Keys that are the same with or without the extended bit (Num Lock...).
    for (const auto& k : kKeys)
        if (k.scan == scan) return &k;
    return nullptr;
}

// Same bits per key as a queue's state. Each byte is atomic by itself; the array as a whole is not
// read or written as one unit.
std::atomic<BYTE> g_async[256];

// The index is not masked here, so vk must lie within 0 to 255.
bool Down(const BYTE* s, int vk) { return (s[vk] & 0x80) != 0; }

} // namespace

// Applies one press or release to a 256-byte state array and then brings the related modifier
// entries into line. Both the queue form and the asynchronous form of the array use this layout.
void SetKeyDown(BYTE* state, UINT vk, bool down)
{
    vk &= 0xFF;
    if (down) {
        // Only the change from up to down flips the toggle, so auto-repeat leaves it alone. Caps
        // Lock starting at 0x00 goes to 0x81 on the press, stays 0x81 on repeats, becomes 0x01 on
        // release, then 0x80 and 0x00 on the next press and release.
        if (!(state[vk] & 0x80)) state[vk] ^= 0x01; // toggles on each press
        state[vk] |= 0x80;
    } else {
        // The toggle bit has to survive the release, since it is what keeps Caps Lock on.
        state[vk] &= static_cast<BYTE>(~0x80);
    }
    // Generic and sided modifiers move together.
    auto pair = [&](UINT generic, UINT left, UINT right) {
        // A generic press does not say which side was used, so it counts as the left one; a
        // generic release lifts both sides.
        if (vk == generic) {
            if (down) state[left] |= 0x80;
            else state[left] = static_cast<BYTE>(state[left] & ~0x80), state[right] = static_cast<BYTE>(state[right] & ~0x80);
        } else if (vk == left || vk == right) {
            // The entry of the sided key is already updated here. With both Shifts held, releasing
            // the left one leaves VK_SHIFT down because the right one still is. Only the down bit
            // of the generic entry changes.
            bool any = Down(state, static_cast<int>(left)) || Down(state, static_cast<int>(right));
            state[generic] = static_cast<BYTE>(any ? (state[generic] | 0x80) : (state[generic] & ~0x80));
        }
    };
    // At most one of these calls has any effect, as no key belongs to two groups.
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// SetKeyDown needs plain bytes, so the shared array is copied out, changed and stored back. All of
// it is written because one modifier event can change several entries, such as VK_LSHIFT together
// with VK_SHIFT.
void UpdateAsyncKey(UINT vk, bool down)
{
    BYTE s[256];
    for (int i = 0; i < 256; ++i) s[i] = g_async[i].load();
    SetKeyDown(s, vk, down);
    for (int i = 0; i < 256; ++i) g_async[i].store(s[i]);
}

bool AsyncKeyDown(int vk) { return (g_async[vk & 0xFF].load() & 0x80) != 0; }

// Builds the MK_ bits that mouse messages carry. Testing the generic Shift and Ctrl entries is
// enough, because SetKeyDown keeps them in step with the sided ones. The left button with Ctrl
// held gives 0x0001 | 0x0008 = 0x0009.
WPARAM MouseKeyFlags(const BYTE* s)
{
    WPARAM f = 0;
    if (Down(s, VK_LBUTTON)) f |= MK_LBUTTON;
    if (Down(s, VK_RBUTTON)) f |= MK_RBUTTON;
    if (Down(s, VK_MBUTTON)) f |= MK_MBUTTON;
    if (Down(s, VK_XBUTTON1)) f |= MK_XBUTTON1;
    if (Down(s, VK_XBUTTON2)) f |= MK_XBUTTON2;
    if (Down(s, VK_SHIFT)) f |= MK_SHIFT;
    if (Down(s, VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

// The extended pointer may be null. An unlisted key gives scan code 0 and an extended value of
// false.
UINT ScanCodeOf(UINT vk, bool* extended)
{
    const KeyInfo* k = ByVk(vk);
    if (extended) *extended = k && k->extended;
    return k ? k->scan : 0;
}

} // namespace vesk::win

using namespace vesk::win;

SHORT GetKeyState(int vk)
{
    const BYTE s = CurrentQueue().keyState[vk & 0xFF];
    // A held key gives 0xFF80, which is negative as a SHORT, so callers can test for a result
    // below zero. With the toggle set as well the result is 0xFF81.
    SHORT r = (s & 0x80) ? static_cast<SHORT>(0xFF80) : 0;
    if (s & 0x01) r |= 1;
    return r;
}

// Only the top bit is reported; the low bit is never set, not even for a toggled key.
SHORT GetAsyncKeyState(int vk) { return AsyncKeyDown(vk) ? static_cast<SHORT>(0x8000) : 0; }

// The caller's buffer must have room for 256 bytes.
BOOL GetKeyboardState(BYTE* state)
{
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(state, CurrentQueue().keyState, 256);
    return TRUE;
}

// Replaces the queue's whole array, toggles included, and leaves g_async as it was. Bytes are
// taken as given, so generic and sided modifiers agree only if the caller made them agree.
BOOL SetKeyboardState(BYTE* state)
{
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(CurrentQueue().keyState, state, 256);
    return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType)
{
    switch (mapType) {
    // The extended flag is not part of this answer: VK_LEFT and VK_NUMPAD4 both give 0x4B.
    // ScanCodeOf reports the flag too.
    case MAPVK_VK_TO_VSC: {
        const KeyInfo* k = ByVk(code);
        return k ? k->scan : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
        // An extended key is marked by a prefix in the second byte: 0xE04B gives VK_LEFT, while
        // plain 0x4B gives VK_NUMPAD4.
        bool ext = (code & 0xE000) == 0xE000;
        const KeyInfo* k = ByScan(code & 0xFF, ext);
        if (!k) return 0;
        UINT vk = k->vk;
        // The plain mapping never reports a side, so 0x36, which the table lists as VK_RSHIFT,
        // comes back as VK_SHIFT.
        if (mapType == MAPVK_VSC_TO_VK) {
            if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
            if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
            if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
            return vk;
        }
        // The lookup stops at the generic row for the left-hand keys, so the side is restored
        // here: 0x2A finds VK_SHIFT and becomes VK_LSHIFT.
        if (vk == VK_SHIFT) return (code & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        if (vk == VK_CONTROL) return ext ? VK_RCONTROL : VK_LCONTROL;
        if (vk == VK_MENU) return ext ? VK_RMENU : VK_LMENU;
        return vk;
    }
    case MAPVK_VK_TO_CHAR: {
        const KeyInfo* k = ByVk(code);
        if (!k || !k->normal) return 0;
        // Letters are answered in upper case although the table holds the unshifted lower case.
        if (k->normal >= u'a' && k->normal <= u'z') return k->normal - u'a' + u'A';
        return k->normal;
    }
    default: return 0;
    }
}

// The low byte of the result is the virtual key; 0x100 adds Shift and 0x200 adds Ctrl. For '!' the
// result is 0x100 | 0x31 = 0x131. A character that no key produces gives -1.
SHORT VkKeyScan(WCHAR ch)
{
    for (const auto& k : kKeys) {
        if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue; // the main block types these
        if (k.normal == ch && k.normal) return static_cast<SHORT>(k.vk);
        if (k.shifted == ch && k.shifted) return static_cast<SHORT>(0x100 | k.vk);
    }
    // Reached only by control characters that have no key of their own, since Tab, Backspace and
    // Enter match in the loop. Character 1 gives 0x200 | 0x41 = 0x241, which is Ctrl+A.
    if (ch >= 1 && ch <= 26) return static_cast<SHORT>(0x200 | ('A' + ch - 1));
    if (ch == 0x1B) return VK_ESCAPE;
    return -1;
}

// Moves the Shift bit to the high word and replaces the virtual key by its scan code, so '!' gives
// 0x00010002. The character is used as a UTF-16 unit, with no code page conversion.
DWORD OemKeyScan(WORD oemChar)
{
    SHORT r = VkKeyScan(static_cast<WCHAR>(oemChar));
    if (r == -1) return 0xFFFFFFFF;
    const KeyInfo* k = ByVk(r & 0xFF);
    DWORD shift = (r & 0x100) ? 1 : 0;
    return (shift << 16) | (k ? k->scan : 0);
}

// Reads the lParam of a key message: the scan code in bits 16 to 23, the extended flag in bit 24.
// 0x011D0000 gives "Right Ctrl", and with bit 25 added, 0x031D0000 gives "Ctrl". The arrow key
// "Right" keeps its name, having no space after the word. An unknown key leaves an empty string
// and returns 0.
int GetKeyNameText(LONG lParam, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    UINT scan = (static_cast<DWORD>(lParam) >> 16) & 0xFF;
    bool ext = (lParam & (1 << 24)) != 0;
    const KeyInfo* k = ByScan(scan, ext);
    std::u16string name;
    if (k) {
        if (k->name) {
            name = k->name;
            // Bit 25 asks not to tell left from right.
            if ((lParam & (1 << 25)) && name.rfind(u"Right ", 0) == 0) name = name.substr(6);
        } else if (k->normal) {
            char16_t c = k->normal;
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
            name.assign(1, c);
        }
    }
    // One unit is kept for the terminator, so a size of 4 cuts "Backspace" to "Bac" and returns 3.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

// Produces one UTF-16 unit or none, so the result is 1 or 0 and never the negative value that
// stands for a dead key. The scan code and flags are ignored.
int ToUnicode(UINT vk, UINT, const BYTE* state, LPWSTR buffer, int size, UINT)
{
    if (!buffer || size <= 0 || !state) return 0;
    const KeyInfo* k = ByVk(vk);
    if (!k || !k->normal) return 0;
    bool shift = (state[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (state[VK_CONTROL] & 0x80) != 0;
    bool alt = (state[VK_MENU] & 0x80) != 0;
    bool caps = (state[VK_CAPITAL] & 0x01) != 0;
    char16_t c;
    // Tested before Ctrl and Shift, so those do not alter keypad digits. With Num Lock off the
    // digit keys type nothing.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        if (!(state[VK_NUMLOCK] & 0x01)) return 0;
        c = k->normal;
    } else if (ctrl && alt) {
        return 0; // no AltGr characters on this layout
    } else if (ctrl) {
        // Ctrl+C gives 0x43 - 0x41 + 1 = 3. Shift and Caps Lock play no part in this branch, and a
        // key without a control character types nothing.
        if (vk >= 'A' && vk <= 'Z') c = static_cast<char16_t>(vk - 'A' + 1);
        else if (vk == VK_OEM_4) c = 0x1B;
        else if (vk == VK_OEM_5) c = 0x1C;
        else if (vk == VK_OEM_6) c = 0x1D;
        else if (vk == VK_RETURN) c = 0x0A;
        else if (vk == VK_BACK) c = 0x7F;
        else if (vk == VK_SPACE) c = u' ';
        else if (vk == VK_ESCAPE) c = 0x1B;
        else return 0;
    } else if (vk >= 'A' && vk <= 'Z') {
        // Shift and Caps Lock cancel each other, so both together give lower case.
        c = (shift != caps) ? k->shifted : k->normal;
    } else {
        // Caps Lock affects letters only. Alt alone also ends in these last branches and yields
        // the ordinary character, which TranslateMessage needs for WM_SYSCHAR.
        c = shift ? k->shifted : k->normal;
    }
    buffer[0] = c;
    if (size > 1) buffer[1] = 0;
    return 1;
}

// Returns TRUE for every key message, whether or not it types something. Characters are posted
// rather than sent, so they arrive later through the message loop, after the caller has gone on
// with the key message itself.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg) return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
    ThreadQueue& q = CurrentQueue();
    std::u16string text;
    bool dead = false;
    const MSG& last = q.lastKeyMsg;
    // When this is the very key message the queue last recorded, the text kept with it takes
    // precedence over the table. That text can be several units long or a dead key, neither of
    // which ToUnicode produces.
    if (last.message == m && last.hwnd == msg->hwnd && last.wParam == msg->wParam && last.lParam == msg->lParam &&
        !q.lastTyped.empty()) {
        text = q.lastTyped;
        dead = q.lastDead;
    } else {
        WCHAR buf[4];
        int n = ToUnicode(static_cast<UINT>(msg->wParam), (static_cast<DWORD>(msg->lParam) >> 16) & 0xFF, q.keyState,
                          buf, 4, 0);
        text.assign(buf, static_cast<std::size_t>(std::max(n, 0)));
    }
    bool sys = m == WM_SYSKEYDOWN;
    UINT out = dead ? (sys ? WM_SYSDEADCHAR : WM_DEADCHAR) : (sys ? WM_SYSCHAR : WM_CHAR);
    // One message goes out per UTF-16 unit, so a surrogate pair arrives as two, both with the
    // lParam of the key press.
    for (char16_t c : text) PostMessage(msg->hwnd, out, c, msg->lParam);
    return TRUE;
}
