// The IP address control: four child edits of up to three digits each,
// separated by painted dots. The control rides on its edits: a field that
// fills up reports EN_MAXTEXT to the control and the focus moves on to the
// next field; '.' moves on from a field that holds something, Backspace or
// Left at a field's start moves back, Right at its end moves on. Leaving a
// field clamps it to its range and tells the parent with IPN_FIELDCHANGED,
// whose answer may replace the value. The parent hears EN_SETFOCUS and
// EN_KILLFOCUS when the focus enters or leaves the control as a whole (not
// when it moves between fields), and EN_CHANGE when the user changes a field.
#include "platform/win/commctrl/ipaddress.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vesk::bars {
namespace {

constexpr int kFieldChars = 3;

struct IPState {
    HWND edit[4] = {};
    WNDPROC editProc[4] = {};
    BYTE low[4] = {0, 0, 0, 0};
    BYTE high[4] = {255, 255, 255, 255};
    int field = 0;             // the field that had the focus last
    bool focused = false;      // the focus is in one of the fields
    bool setting = false;      // the control itself writes a field
    HWND focusGoingTo = nullptr; // recorded from a field's WM_KILLFOCUS
    HFONT font = nullptr;
};

IPState* State(HWND hwnd) { return ctl::StateOf<IPState>(hwnd); }

int FieldOf(const IPState* s, HWND edit)
{
    for (int f = 0; f < 4; ++f)
        if (s->edit[f] && s->edit[f] == edit) return f;
    return -1;
}

std::u16string FieldText(const IPState* s, int f) { return ctl::ControlText(s->edit[f]); }

// The field's number, or -1 when it is blank.
int FieldValue(const IPState* s, int f)
{
    std::u16string t = FieldText(s, f);
    if (t.empty()) return -1;
    int v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return -1;
        v = std::min(v * 10 + (c - u'0'), 999);
    }
    return v;
}

void SetField(IPState* s, int f, int value)
{
    std::u16string t;
    if (value >= 0) {
        std::string n = std::to_string(value);
        t.assign(n.begin(), n.end());
    }
    s->setting = true;
    SetWindowText(s->edit[f], t.c_str());
    s->setting = false;
}

void CommitField(HWND hwnd, IPState* s, int f)
{
    int v = FieldValue(s, f);
    if (v < 0) return;
    int clamped = std::clamp(v, static_cast<int>(s->low[f]), static_cast<int>(s->high[f]));
    NMIPADDRESS nm{};
    nm.iField = f;
    nm.iValue = clamped;
    SendNotify(hwnd, IPN_FIELDCHANGED, &nm.hdr);
    if (!IsWindow(hwnd)) return;
    clamped = std::clamp(nm.iValue, 0, 255);
    if (clamped != v) {
        SetField(s, f, clamped);
        ctl::NotifyParent(hwnd, EN_CHANGE);
    }
}

// Puts the focus into field `f` with the caret at its start, its end, or
// the whole field selected.
enum class Caret { Start, End, All };
void MoveTo(IPState* s, int f, Caret caret)
{
    if (f < 0 || f > 3) return;
    HWND edit = s->edit[f];
    SetFocus(edit);
    const int n = static_cast<int>(FieldText(s, f).size());
    switch (caret) {
    case Caret::Start: SendMessage(edit, EM_SETSEL, 0, 0); break;
    case Caret::End: SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(n), n); break;
    case Caret::All: SendMessage(edit, EM_SETSEL, 0, -1); break;
    }
}

void Layout(HWND hwnd, IPState* s)
{
    RECT c = ClientRect(hwnd);
    const int w = std::max(4, static_cast<int>(c.right - 4) / 4);
    for (int f = 0; f < 4; ++f)
        if (s->edit[f]) MoveWindow(s->edit[f], 2 + f * w, 2, std::max(1, w - 4), std::max(1, static_cast<int>(c.bottom) - 4), TRUE);
}

void Paint(HWND hwnd, IPState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    FillRect(dc, &c, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const int w = std::max(4, static_cast<int>(c.right - 4) / 4);
    for (int f = 0; f < 3; ++f) {
        RECT dot{2 + (f + 1) * w - 4, 2, 2 + (f + 1) * w, c.bottom - 2};
        DrawText(dc, u".", 1, &dot, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    }
    SelectObject(dc, old);
}

// The fields' own procedure: the moves between fields, then the edit's.
LRESULT CALLBACK FieldProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetParent(edit);
    IPState* s = control ? State(control) : nullptr;
    const int f = s ? FieldOf(s, edit) : -1;
    if (f < 0) return CallWindowProc(ctl::EditProc, edit, msg, wParam, lParam);
    WNDPROC next = s->editProc[f] ? s->editProc[f] : ctl::EditProc;
    int selStart = 0, selEnd = 0, length = 0;
    if (msg == WM_CHAR || msg == WM_KEYDOWN) {
        const DWORD sel = static_cast<DWORD>(CallWindowProc(next, edit, EM_GETSEL, 0, 0));
        selStart = LOWORD(sel);
        selEnd = HIWORD(sel);
        length = static_cast<int>(CallWindowProc(next, edit, WM_GETTEXTLENGTH, 0, 0));
    }
    switch (msg) {
    case WM_CHAR: {
        const char16_t ch = static_cast<char16_t>(wParam);
        if (ch >= u'0' && ch <= u'9') {
            if (length >= kFieldChars && selStart == selEnd && f < 3) {
                // A digit typed into a full field starts the next one: the
                // edit refuses it (EN_MAXTEXT moves the focus on) and the
                // field now holding the focus takes it.
                CallWindowProc(next, edit, msg, wParam, lParam);
                HWND now = GetFocus();
                if (now != edit && IsWindow(now) && FieldOf(s, now) > f) SendMessage(now, WM_CHAR, wParam, lParam);
                return 0;
            }
            LRESULT r = CallWindowProc(next, edit, msg, wParam, lParam);
            // Filled by this digit: the field is complete.
            if (length < kFieldChars && IsWindow(edit) && GetFocus() == edit &&
                CallWindowProc(next, edit, WM_GETTEXTLENGTH, 0, 0) >= kFieldChars &&
                LOWORD(CallWindowProc(next, edit, EM_GETSEL, 0, 0)) >= kFieldChars)
                SendMessage(control, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_MAXTEXT), reinterpret_cast<LPARAM>(edit));
            return r;
        }
        if (ch == u'.' || ch == u' ') {
            if (length > 0 && f < 3) MoveTo(s, f + 1, Caret::All);
            return 0;
        }
        if (ch == u'\b' && selStart == 0 && selEnd == 0 && f > 0) {
            MoveTo(s, f - 1, Caret::End);
            return 0;
        }
        // Control characters (Backspace, the clipboard keys) are the
        // edit's; other printable characters have no place in a field.
        if (ch < 0x20) return CallWindowProc(next, edit, msg, wParam, lParam);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT && selStart == 0 && selEnd == 0 && f > 0) {
            MoveTo(s, f - 1, Caret::End);
            return 0;
        }
        if (wParam == VK_RIGHT && selStart == length && selEnd == length && f < 3) {
            MoveTo(s, f + 1, Caret::Start);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        s->focusGoingTo = reinterpret_cast<HWND>(wParam);
        break;
    default:
        break;
    }
    return CallWindowProc(next, edit, msg, wParam, lParam);
}

void FieldCommand(HWND hwnd, IPState* s, int f, WORD code)
{
    switch (code) {
    case EN_SETFOCUS:
        s->field = f;
        if (!s->focused) {
            s->focused = true;
            ctl::NotifyParent(hwnd, EN_SETFOCUS);
        }
        break;
    case EN_KILLFOCUS: {
        HWND to = std::exchange(s->focusGoingTo, nullptr);
        CommitField(hwnd, s, f);
        if (!IsWindow(hwnd)) return;
        if (FieldOf(s, to) < 0 && to != hwnd && s->focused) {
            s->focused = false;
            ctl::NotifyParent(hwnd, EN_KILLFOCUS);
        }
        break;
    }
    case EN_CHANGE:
        if (!s->setting) ctl::NotifyParent(hwnd, EN_CHANGE);
        break;
    case EN_MAXTEXT:
        if (f < 3) MoveTo(s, f + 1, Caret::All);
        break;
    default:
        break;
    }
}

} // namespace

LRESULT CALLBACK IPAddressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    IPState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new IPState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const DWORD enabled = (cs->style & WS_DISABLED) ? WS_DISABLED : 0;
        for (int f = 0; f < 4; ++f) {
            s->edit[f] = CreateWindowEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_CENTER | ES_NUMBER | enabled, 0, 0, 10, 10,
                                        hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(f + 1)), cs->hInstance, nullptr);
            if (!s->edit[f]) return -1;
            SendMessage(s->edit[f], EM_LIMITTEXT, kFieldChars, 0);
            s->editProc[f] =
                reinterpret_cast<WNDPROC>(SetWindowLongPtr(s->edit[f], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        }
        Layout(hwnd, s);
        return 0;
    }
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SIZE:
        Layout(hwnd, s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        for (HWND e : s->edit)
            if (e) SendMessage(e, WM_SETFONT, wParam, lParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        for (HWND e : s->edit)
            if (e) EnableWindow(e, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // The control itself holds no caret: its field does.
        MoveTo(s, s->field, Caret::All);
        return 0;
    case WM_LBUTTONDOWN:
        // A press on a dot or the border goes to the nearest field.
        {
            RECT c = ClientRect(hwnd);
            const int w = std::max(4, static_cast<int>(c.right - 4) / 4);
            MoveTo(s, std::clamp((GET_X_LPARAM(lParam) - 2) / w, 0, 3), Caret::End);
        }
        return 0;
    case WM_COMMAND: {
        const int f = FieldOf(s, reinterpret_cast<HWND>(lParam));
        if (f >= 0) FieldCommand(hwnd, s, f, HIWORD(wParam));
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case IPM_CLEARADDRESS:
        for (int f = 0; f < 4; ++f) SetField(s, f, -1);
        return 0;
    case IPM_SETADDRESS: {
        auto a = static_cast<DWORD>(lParam);
        for (int f = 0; f < 4; ++f) SetField(s, f, static_cast<int>((a >> (24 - 8 * f)) & 0xff));
        return TRUE;
    }
    case IPM_GETADDRESS: {
        DWORD a = 0;
        int filled = 0;
        for (int f = 0; f < 4; ++f) {
            const int v = FieldValue(s, f);
            if (v >= 0) ++filled;
            a |= static_cast<DWORD>(std::clamp(v, 0, 255)) << (24 - 8 * f);
        }
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = a;
        return filled;
    }
    case IPM_SETRANGE: {
        if (wParam > 3) return FALSE;
        BYTE lo = LOBYTE(LOWORD(lParam)), hi = HIBYTE(LOWORD(lParam));
        if (lo > hi) return FALSE;
        s->low[wParam] = lo;
        s->high[wParam] = hi;
        return TRUE;
    }
    case IPM_SETFOCUS: {
        // Beyond the last field: the first blank one, else the first.
        int f = static_cast<int>(wParam);
        if (wParam > 3) {
            f = 0;
            for (int k = 0; k < 4; ++k)
                if (FieldValue(s, k) < 0) {
                    f = k;
                    break;
                }
        }
        MoveTo(s, f, Caret::All);
        return 0;
    }
    case IPM_ISBLANK:
        for (int f = 0; f < 4; ++f)
            if (!FieldText(s, f).empty()) return FALSE;
        return TRUE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
