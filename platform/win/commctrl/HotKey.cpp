// The hot-key control: a key and its modifiers typed by the user, with rules
// replacing the modifiers of forbidden combinations.
#include "platform/win/commctrl/hotkey.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

namespace vesk::bars {
namespace {

// Keeps one hot key per window as a WORD and paints it as text such as "Ctrl + F5". A key press
// reaches HotKeyProc, which samples the modifiers, applies the rules set by HKM_SETRULES, stores
// the word, repaints and sends EN_CHANGE. HKM_SETHOTKEY stores its value as given, with neither
// rules nor EN_CHANGE. The state exists from WM_NCCREATE to WM_NCDESTROY, and messages that find
// none go to DefWindowProc.
struct HotKeyState {
    WORD key = 0;     // virtual key in the low byte, HOTKEYF_ modifiers in the high byte
    WPARAM invalid = 0;
    BYTE fallback = 0;
    HFONT font = nullptr;
    bool focused = false;
};

// A key that is down sets the top bit of GetKeyState's SHORT, which makes it negative; the toggle
// bit in the low end does not count.
BYTE CurrentModifiers()
{
    BYTE m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= HOTKEYF_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) m |= HOTKEYF_CONTROL;
    if (GetKeyState(VK_MENU) < 0) m |= HOTKEYF_ALT;
    return m;
}

// Gives each exact set of modifiers a bit of its own, so that rules can be tested with &. Ctrl and
// Shift together give HKCOMB_SC, which a rule against HKCOMB_C alone does not match.
WPARAM CombinationOf(BYTE mods)
{
    switch (mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
    }
}

std::u16string KeyName(UINT vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::u16string(1, static_cast<char16_t>(vk));
    if (vk >= VK_F1 && vk <= VK_F24) {
        // VK_F1 is 0x70, so VK_F5 (0x74) gives 4 + 1 and the name "F5".
        std::string n = "F" + std::to_string(vk - VK_F1 + 1);
        return std::u16string(n.begin(), n.end());
    }
    WCHAR buf[64] = {};
    UINT scan = MapVirtualKey(vk, MAPVK_VK_TO_VSC);
    // GetKeyNameText wants the scan code in bits 16 to 23, as in a key message's lParam. A key
    // without scan code or name falls through to its number, such as "Key 200".
    if (scan && GetKeyNameText(static_cast<LONG>(scan << 16), buf, 64) > 0) return buf;
    std::string n = "Key " + std::to_string(vk);
    return std::u16string(n.begin(), n.end());
}

std::u16string HotKeyText(WORD key)
{
    BYTE mods = HIBYTE(key);
    std::u16string t;
    if (mods & HOTKEYF_CONTROL) t += u"Ctrl + ";
    if (mods & HOTKEYF_SHIFT) t += u"Shift + ";
    if (mods & HOTKEYF_ALT) t += u"Alt + ";
    if (LOBYTE(key)) t += KeyName(LOBYTE(key));
    else if (t.empty()) t = u"None";
    return t;
}

bool IsModifierKey(WPARAM vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_LCONTROL ||
           vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

} // namespace

LRESULT CALLBACK HotKeyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = ctl::StateOf<HotKeyState>(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new HotKeyState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_GETDLGCODE:
        // Inside a dialog the arrow keys would otherwise move the focus instead of arriving here
        // as hot keys.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        BYTE mods = CurrentModifiers();
        // These keys clear the hot key only when pressed bare; Ctrl + Delete goes on and is stored
        // as a combination.
        if ((wParam == VK_BACK || wParam == VK_DELETE || wParam == VK_SPACE) && !mods) {
            s->key = 0;
        } else if (IsModifierKey(wParam)) {
            s->key = MAKEWORD(0, mods);
        } else {
            // The fallback replaces the typed modifiers and is not added to them. With HKCOMB_S
            // forbidden and Ctrl and Alt as fallback, Shift + K is stored as Ctrl + Alt + K.
            // HKCOMB_NONE subjects unmodified keys to the same rule.
            if (s->invalid & CombinationOf(mods)) mods = s->fallback;
            s->key = MAKEWORD(static_cast<BYTE>(wParam), mods);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        ctl::NotifyParent(hwnd, EN_CHANGE);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Kept from DefWindowProc, which would take Alt combinations for menu access.
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area itself, so erasing first would only flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT c = ClientRect(hwnd);
        FillRect(dc, &c, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
        DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
        HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        std::u16string t = HotKeyText(s->key);
        RECT tr{c.left + 4, c.top, c.right - 2, c.bottom};
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case HKM_SETHOTKEY:
        s->key = static_cast<WORD>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case HKM_GETHOTKEY:
        return s->key;
    case HKM_SETRULES:
        s->invalid = wParam;
        s->fallback = static_cast<BYTE>(LOWORD(lParam));
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
