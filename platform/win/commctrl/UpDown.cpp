// The up-down control. The "up" arrow moves the position toward the upper
// limit of the range, which by default is below the lower one (100 to 0), as
// program code written for the classic control expects.
#include "platform/win/commctrl/updown.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace vesk::bars {
namespace {

// Implements a pair of arrows that step a number and can keep it in step with the text of a buddy
// window. UpDownProc owns one UpDownState per window and turns clicks, arrow keys and messages
// into calls to Step and SetPos. Each step reads the buddy's text first, asks the program with
// UDN_DELTAPOS, then stores the position, writes it back to the buddy and sends the parent a
// scroll message. With UDS_ARROWKEYS the buddy is subclassed through BuddyProc, and ReleaseBuddy
// undoes this before another buddy is set or when the control goes away.
struct UpDownState {
    int lower = 100, upper = 0; // as set: "lower" is the minimum, "upper" the maximum
    int pos = 0;
    HWND buddy = nullptr;
    int base = 10;
    // Holds the whole table the program set, but Step uses only the first entry's increment.
    std::vector<UDACCEL> accel{{0, 1}};
    int pressed = 0; // +1 up, -1 down, 0 none
};

UpDownState* State(HWND hwnd) { return ctl::StateOf<UpDownState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

std::u16string Format(HWND hwnd, UpDownState* s, int v)
{
    // Hexadecimal shows the raw 32 bits, so -1 becomes 0xFFFFFFFF, and takes no separators.
    if (s->base == 16) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
        return std::u16string(buf, buf + strlen(buf));
    }
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in
    // int.
    std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
    std::string out;
    bool groups = !(Style(hwnd) & UDS_NOTHOUSANDS);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5. The sign is added afterwards so that it does not count as a
        // digit.
        if (groups && i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    if (v < 0) out.insert(out.begin(), '-');
    return std::u16string(out.begin(), out.end());
}

// The buddy's text as a number; false when it is not one.
bool ParseBuddy(UpDownState* s, int* out)
{
    std::u16string t = ctl::ControlText(s->buddy);
    std::string a;
    // Drops the separators that Format puts in. A character outside ASCII becomes '?', which no
    // number contains, so the parse fails instead of skipping it.
    for (char16_t c : t)
        if (c != u',' && c != u' ') a += static_cast<char>(c < 128 ? c : '?');
    if (a.empty()) return false;
    char* end = nullptr;
    long v = strtol(a.c_str(), &end, s->base == 16 ? 16 : 10);
    // The whole text must be used up, so "12x" is refused and not read as 12. Empty text was
    // turned away earlier, as strtol would give 0 for it.
    if (!end || *end) return false;
    *out = static_cast<int>(v);
    return true;
}

// Takes over what the user typed, clamped to the range: "250" with limits 0 and 100 gives 100.
// Text that is no number leaves the position as it was and sets the error. The buddy's text is not
// rewritten here.
void SyncFromBuddy(HWND hwnd, UpDownState* s, bool* error)
{
    if (error) *error = false;
    if (!s->buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
    int v = 0;
    if (ParseBuddy(s, &v)) s->pos = std::clamp(v, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
    else if (error) *error = true;
}

void SetPos(HWND hwnd, UpDownState* s, int v)
{
    // The limits are sorted first because lower may be above upper, as in the default range, and
    // std::clamp needs them in order.
    s->pos = std::clamp(v, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
    if (s->buddy && (Style(hwnd) & UDS_SETBUDDYINT)) SetWindowText(s->buddy, Format(hwnd, s, s->pos).c_str());
}

// One step in `direction` (+1 toward the upper limit), with UDN_DELTAPOS first.
void Step(HWND hwnd, UpDownState* s, int direction)
{
    // The step starts from the number now in the buddy, not from the last one stored.
    SyncFromBuddy(hwnd, s, nullptr);
    int inc = static_cast<int>(s->accel.empty() ? 1 : s->accel[0].nInc);
    // Moving toward the upper limit means counting down when upper is below lower: with the
    // default 100 to 0, an up step from 50 gives 49.
    int delta = (s->upper >= s->lower ? 1 : -1) * direction * inc;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    nm.iDelta = delta;
    // A nonzero answer drops the step: the position stays and the parent gets no scroll message.
    // Otherwise the handler may have changed iDelta, which is why it is read back.
    if (SendNotify(hwnd, UDN_DELTAPOS, &nm.hdr)) return; // refused
    delta = nm.iDelta;
    int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
    // Added in 64 bits so that a large delta cannot overflow before the limits are applied.
    long long next = static_cast<long long>(s->pos) + delta;
    // Wrapping lands exactly on the other limit and does not carry the excess over: in 0 to 10, a
    // step of 3 from 9 gives 0.
    if (next > hi) next = (Style(hwnd) & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (Style(hwnd) & UDS_WRAP) ? hi : lo;
    SetPos(hwnd, s, static_cast<int>(next));
    // The scroll message carries only the low 16 bits of the position, so 70000 arrives as 4464;
    // UDM_GETPOS32 gives the full value.
    UINT msg = (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Tells the parent that a press or key has ended, with the same message and position format that
// Step uses.
void EndScroll(HWND hwnd, UpDownState* s)
{
    UINT msg = (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Arrow keys in the buddy (UDS_ARROWKEYS) step the control.
std::map<HWND, std::pair<WNDPROC, HWND>>& Buddies()
{
    // Maps each subclassed buddy to its former window procedure and the up-down control it serves.
    // BuddyProc is shared by all buddies and finds its data here by window handle.
    static std::map<HWND, std::pair<WNDPROC, HWND>> m;
    return m;
}

LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Buddies().find(hwnd);
    if (it == Buddies().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Copies both values, so old is still usable after the entry is erased below.
    auto [old, updown] = it->second;
    // The arrow keys are kept from the buddy's own procedure as long as the control exists; after
    // that they pass through as usual.
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
        if (UpDownState* s = State(updown)) Step(updown, s, wParam == VK_UP ? 1 : -1);
        return 0;
    }
    if (msg == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
        if (UpDownState* s = State(updown)) EndScroll(updown, s);
        return 0;
    }
    // The buddy is going away, so its procedure is put back and the entry dropped, but the message
    // still goes on to the old procedure.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        Buddies().erase(hwnd);
    }
    return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

// Searches by value, because the map is keyed by buddy. It returns straight after the erase, which
// makes the iterator invalid; a control has at most one entry, as SetBuddy releases the old one
// first.
void ReleaseBuddy(HWND updown)
{
    for (auto it = Buddies().begin(); it != Buddies().end(); ++it) {
        if (it->second.second != updown) continue;
        if (IsWindow(it->first)) SetWindowLongPtr(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.first));
        Buddies().erase(it);
        return;
    }
}

HWND SetBuddy(HWND hwnd, UpDownState* s, HWND buddy)
{
    HWND old = s->buddy;
    // Must come before the subclassing below, even when the same buddy is set again. Otherwise the
    // saved procedure would be BuddyProc itself, which would then call itself without end.
    ReleaseBuddy(hwnd);
    s->buddy = IsWindow(buddy) ? buddy : nullptr;
    if (!s->buddy) return old;
    DWORD style = Style(hwnd);
    if (style & UDS_ARROWKEYS) {
        auto prev = reinterpret_cast<WNDPROC>(SetWindowLongPtr(s->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc)));
        Buddies()[s->buddy] = {prev, hwnd};
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The arrows take the buddy's height and a slice of its width.
        RECT br;
        GetWindowRect(s->buddy, &br);
        // SetWindowPos takes coordinates in the parent's client area, so the screen rectangle is
        // converted, as two points. Placing the control by them relies on both windows having the
        // same parent.
        MapWindowPoints(nullptr, GetParent(s->buddy), reinterpret_cast<POINT*>(&br), 2);
        RECT me;
        GetWindowRect(hwnd, &me);
        // Keeps the control's own width, or 16 if it has none, but at most half of the buddy. With
        // a buddy 60 wide and no width of its own, the control gets 16 and the buddy keeps 44.
        int w = std::min<int>(me.right - me.left > 0 ? me.right - me.left : 16, (br.right - br.left) / 2);
        if (style & UDS_ALIGNRIGHT) {
            SetWindowPos(s->buddy, nullptr, 0, 0, br.right - br.left - w, br.bottom - br.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, br.right - w, br.top, w, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SetWindowPos(s->buddy, nullptr, br.left + w, br.top, br.right - br.left - w, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, br.left, br.top, w, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (style & UDS_SETBUDDYINT) SetWindowText(s->buddy, Format(hwnd, s, s->pos).c_str());
    return old;
}

// Which arrow a point is on: +1 the up (or right) one, -1 the other.
int ArrowAt(HWND hwnd, POINT pt)
{
    RECT c = ClientRect(hwnd);
    // Splits at the same midpoint as Paint, so the arrow that reacts is the one drawn under the
    // point.
    if (Style(hwnd) & UDS_HORZ) return pt.x >= c.right / 2 ? 1 : -1;
    return pt.y < c.bottom / 2 ? 1 : -1;
}

void Paint(HWND hwnd, UpDownState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    bool horz = Style(hwnd) & UDS_HORZ;
    RECT up = horz ? RECT{c.right / 2, 0, c.right, c.bottom} : RECT{0, 0, c.right, c.bottom / 2};
    RECT down = horz ? RECT{0, 0, c.right / 2, c.bottom} : RECT{0, c.bottom / 2, c.right, c.bottom};
    UINT upKind = horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP;
    UINT downKind = horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN;
    bool enabled = IsWindowEnabled(hwnd);
    DrawFrameControl(dc, &up, DFC_SCROLL, upKind | (s->pressed == 1 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    DrawFrameControl(dc, &down, DFC_SCROLL, downKind | (s->pressed == -1 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

} // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UpDownState* s = State(hwnd);
    // Messages can arrive before WM_NCCREATE has attached the state, and those get the default
    // handling.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new UpDownState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        // The automatic buddy is the window just before this one in the z-order, and it is looked
        // up only once, at creation.
        if (Style(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        ReleaseBuddy(hwnd);
        return 0;
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_ERASEBKGND:
        // Reports the background as erased, since the two arrows together cover the whole client
        // area.
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_LBUTTONDOWN:
    // In a window class that takes double clicks, the second of two quick clicks arrives as this
    // message, so it has to step as well.
    case WM_LBUTTONDBLCLK:
        if (s->buddy && GetFocus() != s->buddy) SetFocus(s->buddy);
        s->pressed = ArrowAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        Step(hwnd, s, s->pressed);
        return 0;
    case WM_LBUTTONUP:
        if (s->pressed) {
            // Cleared before the capture is released, because that sends WM_CAPTURECHANGED, which
            // would otherwise treat the release as a lost press.
            s->pressed = 0;
            if (GetCapture() == hwnd) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            EndScroll(hwnd, s);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window lets the arrow spring back, without an SB_ENDSCROLL
        // for the parent.
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->pressed) {
            s->pressed = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
            Step(hwnd, s, wParam == VK_UP ? 1 : -1);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case UDM_SETRANGE:
        // The low word is the upper limit and the high word the lower, both signed 16-bit. Setting
        // a range leaves the position alone; it is clamped the next time it is set or read from
        // the buddy.
        s->upper = static_cast<short>(LOWORD(lParam));
        s->lower = static_cast<short>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(wParam);
        s->upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
        return 0;
    case UDM_SETPOS: {
        int old = s->pos;
        // The word is read as signed, so 0xFFFF means -1. The old position goes back as its low 16
        // bits.
        SetPos(hwnd, s, static_cast<short>(LOWORD(lParam)));
        return static_cast<WORD>(old);
    }
    case UDM_SETPOS32: {
        int old = s->pos;
        SetPos(hwnd, s, static_cast<int>(lParam));
        return old;
    }
    case UDM_GETPOS: {
        bool error = false;
        SyncFromBuddy(hwnd, s, &error);
        // The high word is 1 when the buddy's text is not a number; the low word then holds the
        // last good position.
        return MAKELONG(static_cast<WORD>(s->pos), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
        bool error = false;
        SyncFromBuddy(hwnd, s, &error);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
        return s->pos;
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
        auto* a = reinterpret_cast<const UDACCEL*>(lParam);
        // An empty table is refused, so the stored one keeps at least one entry.
        if (!a || wParam == 0) return FALSE;
        s->accel.assign(a, a + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* a = reinterpret_cast<UDACCEL*>(lParam);
        if (a) {
            size_t n = std::min<size_t>(wParam, s->accel.size());
            std::copy_n(s->accel.begin(), n, a);
        }
        // Returns the full number of entries even when fewer were copied, so a caller can pass no
        // array to learn the size it needs.
        return static_cast<LRESULT>(s->accel.size());
    }
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        int old = s->base;
        s->base = static_cast<int>(wParam);
        // Shows the same position in the new base at once: 255 becomes 0xFF.
        if (s->buddy && (Style(hwnd) & UDS_SETBUDDYINT)) SetWindowText(s->buddy, Format(hwnd, s, s->pos).c_str());
        return old;
    }
    case UDM_GETBASE:
        return s->base;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
