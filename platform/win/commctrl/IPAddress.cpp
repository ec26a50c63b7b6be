// The IP address control: four fields typed in place. Leaving a field (by
// '.', by filling its three digits, by arrows or by losing the focus) clamps
// it to its range and tells the parent with IPN_FIELDCHANGED, whose answer
// may replace the value.
#include "platform/win/commctrl/ipaddress.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>

namespace vesk::bars {
namespace {

struct IPState {
    int value[4] = {-1, -1, -1, -1}; // -1: blank
    BYTE low[4] = {0, 0, 0, 0};
    BYTE high[4] = {255, 255, 255, 255};
    int field = 0;
    int typed = 0; // digits typed into the current field since entering it
    bool focused = false;
    HFONT font = nullptr;
};

IPState* State(HWND hwnd) { return ctl::StateOf<IPState>(hwnd); }

void Changed(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    ctl::NotifyParent(hwnd, EN_CHANGE);
}

void CommitField(HWND hwnd, IPState* s, int f)
{
    if (s->value[f] < 0) return;
    int v = std::clamp(s->value[f], static_cast<int>(s->low[f]), static_cast<int>(s->high[f]));
    NMIPADDRESS nm{};
    nm.iField = f;
    nm.iValue = v;
    SendNotify(hwnd, IPN_FIELDCHANGED, &nm.hdr);
    v = std::clamp(nm.iValue, 0, 255);
    if (v != s->value[f]) {
        s->value[f] = v;
        Changed(hwnd);
    }
}

void MoveTo(HWND hwnd, IPState* s, int f)
{
    f = std::clamp(f, 0, 3);
    if (f == s->field) return;
    CommitField(hwnd, s, s->field);
    s->field = f;
    s->typed = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

RECT FieldRect(HWND hwnd, int f)
{
    RECT c = ClientRect(hwnd);
    int w = (c.right - 4) / 4;
    return RECT{2 + f * w, 2, 2 + (f + 1) * w - 4, c.bottom - 2};
}

void Paint(HWND hwnd, IPState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    FillRect(dc, &c, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int f = 0; f < 4; ++f) {
        RECT r = FieldRect(hwnd, f);
        if (s->value[f] >= 0) {
            std::string n = std::to_string(s->value[f]);
            std::u16string t(n.begin(), n.end());
            if (s->focused && f == s->field) {
                SIZE sz{};
                GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
                RECT hl{(r.left + r.right - sz.cx) / 2 - 1, r.top + 1, (r.left + r.right + sz.cx) / 2 + 1, r.bottom - 1};
                FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        if (f < 3) {
            RECT dot{r.right, r.top, r.right + 4, r.bottom};
            DrawText(dc, u".", 1, &dot, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
    }
    SelectObject(dc, old);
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
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        s->focused = true;
        s->typed = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        CommitField(hwnd, s, s->field);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int f = 0; f < 4; ++f) {
            RECT r = FieldRect(hwnd, f);
            r.right += 4;
            if (Contains(r, pt)) MoveTo(hwnd, s, f);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
            MoveTo(hwnd, s, s->field - 1);
            return 0;
        case VK_RIGHT:
            MoveTo(hwnd, s, s->field + 1);
            return 0;
        case VK_HOME:
            MoveTo(hwnd, s, 0);
            return 0;
        case VK_END:
            MoveTo(hwnd, s, 3);
            return 0;
        case VK_DELETE:
            s->value[s->field] = -1;
            s->typed = 0;
            Changed(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    case WM_CHAR: {
        char16_t ch = static_cast<char16_t>(wParam);
        if (ch >= u'0' && ch <= u'9') {
            int& v = s->value[s->field];
            v = s->typed == 0 ? ch - u'0' : v * 10 + (ch - u'0');
            ++s->typed;
            Changed(hwnd);
            if (s->typed >= 3 && s->field < 3) MoveTo(hwnd, s, s->field + 1);
        } else if ((ch == u'.' || ch == u' ') && s->typed > 0 && s->field < 3) {
            MoveTo(hwnd, s, s->field + 1);
        } else if (ch == u'\b') {
            int& v = s->value[s->field];
            if (v >= 10) v /= 10;
            else if (v >= 0) v = -1;
            else if (s->field > 0) MoveTo(hwnd, s, s->field - 1);
            s->typed = v >= 0 ? 1 : 0;
            Changed(hwnd);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case IPM_CLEARADDRESS:
        for (int& v : s->value) v = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case IPM_SETADDRESS: {
        auto a = static_cast<DWORD>(lParam);
        for (int f = 0; f < 4; ++f) s->value[f] = static_cast<int>((a >> (24 - 8 * f)) & 0xff);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case IPM_GETADDRESS: {
        DWORD a = 0;
        int filled = 0;
        for (int f = 0; f < 4; ++f) {
            if (s->value[f] >= 0) ++filled;
            a |= static_cast<DWORD>(std::max(s->value[f], 0) & 0xff) << (24 - 8 * f);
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
    case IPM_SETFOCUS:
        SetFocus(hwnd);
        MoveTo(hwnd, s, wParam > 3 ? 0 : static_cast<int>(wParam));
        return 0;
    case IPM_ISBLANK:
        return s->value[0] < 0 && s->value[1] < 0 && s->value[2] < 0 && s->value[3] < 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
