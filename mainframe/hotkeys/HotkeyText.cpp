/*
 * Translates between hot key text such as Ctrl+A and modifier flags with a virtual key code.
 * Everything rests on one table of key names, filled from the system on first use and kept for the
 * rest of the run. NextHotkeyToken cuts the text into names, ModifierOf picks out the modifiers,
 * and KeyCodeFromName looks up the rest. ParseHotkeyText produces the values, while
 * IsValidHotkeyText decides whether a combination is acceptable.
 */
#include "mainframe/hotkeys/HotkeyText.h"

#include "controls/CAcceleratorEdit.h"
#include "platform/mfc/CException.h"
#include "platform/win/keyboard.h"

#include <array>
#include <unordered_map>

namespace {

std::array<std::u16string, 256> g_keyNames;
std::unordered_map<std::u16string, unsigned> g_keyCodesByName;
bool g_keyNamesBuilt = false;

// Codes that never get a name: mouse extra buttons, reserved and unassigned
// codes, IME keys, the system and application keys, sleep, the left and
// right modifiers, browser and media keys, the OEM-specific block and the
// IME process and packet keys.
bool IsUnnamedKey(unsigned code)
{
    // Both ends of a range are included. Code 226, which IsValidHotkeyText treats specially, lies
    // outside them all.
    static constexpr std::pair<unsigned, unsigned> kRanges[] = {
        {5, 7},     {10, 11},   {14, 15},   {21, 26},   {28, 31},   {58, 64},
        {91, 95},   {136, 143}, {146, 185}, {193, 218}, {229, 232},
    };
    for (const auto& [first, last] : kRanges)
        if (code >= first && code <= last) return true;
    return false;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Folds only the letters a to z; other characters must match exactly.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// 1 Alt, 2 Ctrl, 4 Shift for a modifier word, else 0.
int ModifierOf(std::u16string_view token)
{
    // The system's own names must match exactly, the English words in any case. The table has to
    // be built before this is called. Without the empty check, an empty token would match a
    // modifier whose table name is empty.
    if (token.empty()) return 0;
    if (token == g_keyNames[VK_CONTROL] || EqualsNoCase(token, u"Ctrl")) return 2;
    if (token == g_keyNames[VK_MENU] || EqualsNoCase(token, u"Alt")) return 1;
    if (token == g_keyNames[VK_SHIFT] || EqualsNoCase(token, u"Shift")) return 4;
    return 0;
}

// Ends the token loops at trailing blanks, which would otherwise yield an empty token and make
// ParseHotkeyText fail.
bool OnlySpaceFrom(std::u16string_view text, std::size_t pos)
{
    for (; pos < text.size(); ++pos)
        if (!IsSpace(text[pos])) return false;
    return true;
}

} // namespace

void BuildKeyNameTable()
{
    if (g_keyNamesBuilt) return;
    g_keyNamesBuilt = true;
    for (unsigned code = 0; code < 256; ++code) {
        g_keyNames[code].clear();
        if (IsUnnamedKey(code)) continue;
        const LONG scan = CAcceleratorEdit::GetScanCode(code);
        if (!scan) continue;
        WCHAR buffer[256] = {};
        const int length = ::GetKeyNameText(scan, buffer, 256);
        if (length <= 0) continue;
        g_keyNames[code].assign(buffer, static_cast<std::size_t>(length));
        // A key without a name cannot be typed in a text: an empty name
        // would otherwise make an empty token (a trailing '+') name a key.
        // Of two codes with one name the higher wins.
        g_keyCodesByName[g_keyNames[code]] = code;
    }
}

bool GetKeyName(int virtualKey, CString& name)
{
    // The range check guards the array index. A code in range but without a name gives false and
    // an empty text.
    if (virtualKey < 0 || virtualKey > 255) AfxThrowInvalidArgException();
    BuildKeyNameTable();
    name = CString(std::u16string_view(g_keyNames[static_cast<std::size_t>(virtualKey)]));
    return !name.IsEmpty();
}

unsigned KeyCodeFromName(std::u16string_view name)
{
    // The lookup is case-sensitive, and 0 stands for an unknown name.
    BuildKeyNameTable();
    const auto it = g_keyCodesByName.find(std::u16string(name));
    return it == g_keyCodesByName.end() ? 0 : it->second;
}

// Returns the position after the token. When pos is inside the text each call moves forward by at
// least one character, so the callers' loops end. In "Ctrl + Num Lock" the first call stops after
// Ctrl, because a plus follows the space; the second skips the plus and joins Num and Lock into
// one token.
std::size_t NextHotkeyToken(std::u16string_view text, std::size_t pos, std::u16string& token)
{
    token.clear();
    const std::size_t n = text.size();
    while (pos < n && IsSpace(text[pos])) ++pos;
    // Only one plus is skipped, so a doubled plus yields an empty token.
    if (pos < n && text[pos] == u'+') ++pos;
    while (pos < n && IsSpace(text[pos])) ++pos;
    auto takeRun = [&] {
        while (pos < n && !IsSpace(text[pos]) && text[pos] != u'+') token.push_back(text[pos++]);
    };
    takeRun();
    // One space, then more of the name: a two-word name.
    if (!token.empty() && pos + 1 < n && IsSpace(text[pos]) && !IsSpace(text[pos + 1]) && text[pos + 1] != u'+') {
        token.push_back(text[pos++]);
        takeRun();
    }
    return pos;
}

// Modifiers may come in any order, and of several keys the last one wins. The first unknown or
// empty token ends the parse with false and key 0, though modifiers already read stay set. Text
// with modifiers alone also gives false.
bool ParseHotkeyText(const CString& text, bool& alt, bool& ctrl, bool& shift, unsigned& virtualKey)
{
    BuildKeyNameTable();
    alt = ctrl = shift = false;
    virtualKey = 0;
    const std::u16string_view view = text.View();
    std::u16string token;
    for (std::size_t pos = 0; pos < view.size() && !OnlySpaceFrom(view, pos);) {
        pos = NextHotkeyToken(view, pos, token);
        switch (ModifierOf(token)) {
        case 1: alt = true; continue;
        case 2: ctrl = true; continue;
        case 4: shift = true; continue;
        default: break;
        }
        const unsigned key = token.empty() ? 0 : KeyCodeFromName(token);
        if (!key) {
            virtualKey = 0;
            return false;
        }
        virtualKey = key;
    }
    return virtualKey != 0;
}

bool IsValidHotkeyText(const CString& text, bool allowAllKeys)
{
    BuildKeyNameTable();
    bool alt = false, ctrl = false, shift = false;
    bool keyFound = false, acceptable = true, functionKey = false;
    const std::u16string_view view = text.View();
    // Holds words that have named nothing so far. NextHotkeyToken joins two words at most, so a
    // three-word name arrives as two tokens and is matched here once they are put together.
    std::u16string token, pending;
    for (std::size_t pos = 0; pos < view.size() && !OnlySpaceFrom(view, pos);) {
        pos = NextHotkeyToken(view, pos, token);
        // A token that named nothing may be the first word of a name the
        // next token ends.
        const std::u16string candidate = pending.empty() ? token : pending + u" " + token;
        if (const int modifier = ModifierOf(candidate)) {
            alt |= modifier == 1;
            ctrl |= modifier == 2;
            shift |= modifier == 4;
            pending.clear();
            continue;
        }
        const unsigned key = candidate.empty() ? 0 : KeyCodeFromName(candidate);
        if (!key) {
            pending = candidate;
            continue;
        }
        pending.clear();
        keyFound = true;
        // Starts afresh for each key, so the last key found decides whether the text is
        // acceptable.
        acceptable = true;
        if (key == VK_NUMLOCK || key == VK_SCROLL) acceptable = false;
        if (key == 226 && (shift || ctrl || alt)) acceptable = false;
        // The length check keeps the plain letter F from counting as a function key. F1 itself is
        // refused even with modifiers, while F10 passes.
        if (candidate.size() >= 2 && (candidate[0] == u'F' || candidate[0] == u'f') && candidate[1] >= u'0' &&
            candidate[1] <= u'9') {
            functionKey = true;
            if (candidate == u"F1" || candidate == u"f1") acceptable = false;
        }
    }
    if (!keyFound || !acceptable) return false;
    // Shift alone is not enough: Shift+A fails unless allowAllKeys is set, while Ctrl+A and F5
    // pass. The refusals above hold even with allowAllKeys.
    return allowAllKeys || functionKey || ctrl || alt;
}
