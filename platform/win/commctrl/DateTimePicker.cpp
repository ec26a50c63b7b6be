// The date-time picker. The format is a picture string ("yyyy-MM-dd HH:mm",
// quoted literals in single quotes); each picture element is a field the
// arrow keys select and Up/Down change, wrapping within its unit.
#include "platform/win/commctrl/datetimepick.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

namespace vesk::bars {
namespace {

struct Token {
    std::u16string text; // a literal, or the picture letters
    bool field = false;
};

struct PickerState {
    SYSTEMTIME time{};
    bool none = false;
    bool hasMin = false, hasMax = false;
    SYSTEMTIME min{}, max{};
    std::u16string format;
    int field = 0;
    bool focused = false;
    HFONT font = nullptr;
};

PickerState* State(HWND hwnd) { return ctl::StateOf<PickerState>(hwnd); }

long long Key(const SYSTEMTIME& t)
{
    return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

std::u16string DefaultFormat(DWORD style)
{
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
    if (style & DTS_LONGDATEFORMAT) return u"dddd, MMMM d, yyyy";
    return u"M/d/yyyy";
}

std::vector<Token> Parse(const std::u16string& f)
{
    std::vector<Token> out;
    auto literal = [&](char16_t c) {
        if (out.empty() || out.back().field) out.push_back(Token{});
        out.back().text += c;
    };
    for (size_t i = 0; i < f.size();) {
        char16_t c = f[i];
        if (c == u'\'') {
            size_t end = f.find(u'\'', i + 1);
            if (end == std::u16string::npos) end = f.size();
            if (end == i + 1) literal(u'\'');
            for (size_t k = i + 1; k < end; ++k) literal(f[k]);
            i = end + 1;
        } else if (std::u16string_view(u"dMyhHmst").find(c) != std::u16string_view::npos) {
            size_t j = i;
            while (j < f.size() && f[j] == c) ++j;
            out.push_back(Token{f.substr(i, j - i), true});
            i = j;
        } else {
            literal(c);
            ++i;
        }
    }
    return out;
}

std::u16string Num(int v, size_t width)
{
    std::string s = std::to_string(v);
    while (s.size() < width) s.insert(s.begin(), '0');
    return std::u16string(s.begin(), s.end());
}

std::u16string FieldText(const Token& t, const SYSTEMTIME& st)
{
    static const char16_t* months[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
    static const char16_t* days[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    size_t n = t.text.size();
    switch (t.text[0]) {
    case u'd':
        if (n >= 3) {
            std::u16string d = days[DayOfWeek(st.wYear, st.wMonth, st.wDay)];
            return n == 3 ? d.substr(0, 3) : d;
        }
        return Num(st.wDay, n);
    case u'M':
        if (n >= 3) {
            std::u16string m = months[st.wMonth - 1];
            return n == 3 ? m.substr(0, 3) : m;
        }
        return Num(st.wMonth, n);
    case u'y':
        return n <= 2 ? Num(st.wYear % 100, 2) : Num(st.wYear, 4);
    case u'h':
        return Num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, std::min<size_t>(n, 2));
    case u'H':
        return Num(st.wHour, std::min<size_t>(n, 2));
    case u'm':
        return Num(st.wMinute, std::min<size_t>(n, 2));
    case u's':
        return Num(st.wSecond, std::min<size_t>(n, 2));
    case u't': {
        const char16_t* ap = st.wHour < 12 ? u"AM" : u"PM";
        return std::u16string(ap, n == 1 ? 1 : 2);
    }
    default:
        return t.text;
    }
}

std::u16string Text(PickerState* s, HWND hwnd)
{
    std::u16string out;
    for (const Token& t : Parse(s->format.empty() ? DefaultFormat(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE))) : s->format))
        out += t.field ? FieldText(t, s->time) : t.text;
    return out;
}

std::vector<Token> Fields(PickerState* s, HWND hwnd)
{
    std::vector<Token> f;
    for (const Token& t : Parse(s->format.empty() ? DefaultFormat(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE))) : s->format))
        if (t.field) f.push_back(t);
    return f;
}

int Wrap(int v, int lo, int hi) { return v < lo ? hi : v > hi ? lo : v; }

void Clamp(PickerState* s)
{
    if (s->hasMin && Key(s->time) < Key(s->min)) s->time = s->min;
    if (s->hasMax && Key(s->time) > Key(s->max)) s->time = s->max;
}

void Notify(HWND hwnd, PickerState* s)
{
    NMDATETIMECHANGE nm{};
    nm.dwFlags = s->none ? static_cast<DWORD>(GDT_NONE) : static_cast<DWORD>(GDT_VALID);
    nm.st = s->time;
    SendNotify(hwnd, DTN_DATETIMECHANGE, &nm.nmhdr);
}

void StepField(HWND hwnd, PickerState* s, int delta)
{
    std::vector<Token> f = Fields(s, hwnd);
    if (f.empty() || s->none) return;
    SYSTEMTIME& t = s->time;
    switch (f[static_cast<size_t>(std::clamp<int>(s->field, 0, static_cast<int>(f.size()) - 1))].text[0]) {
    case u'd': t.wDay = static_cast<WORD>(Wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth))); break;
    case u'M': t.wMonth = static_cast<WORD>(Wrap(t.wMonth + delta, 1, 12)); break;
    case u'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 30827)); break;
    case u'h':
    case u'H': t.wHour = static_cast<WORD>(Wrap(t.wHour + delta, 0, 23)); break;
    case u'm': t.wMinute = static_cast<WORD>(Wrap(t.wMinute + delta, 0, 59)); break;
    case u's': t.wSecond = static_cast<WORD>(Wrap(t.wSecond + delta, 0, 59)); break;
    case u't': t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    default: break;
    }
    // A shorter month keeps the day inside it.
    t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
    t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
    Clamp(s);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, s);
}

void Paint(HWND hwnd, PickerState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    FillRect(dc, &c, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    int x = c.left + 4;
    if (style & DTS_SHOWNONE) {
        int size = std::min<int>(13, c.bottom - 4);
        RECT box{x, (c.bottom - size) / 2, x + size, (c.bottom - size) / 2 + size};
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (s->none ? 0 : DFCS_CHECKED));
        x += size + 4;
    }
    int fieldIndex = 0;
    for (const Token& t : Parse(s->format.empty() ? DefaultFormat(style) : s->format)) {
        std::u16string text = t.field ? FieldText(t, s->time) : t.text;
        SIZE sz{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        RECT r{x, c.top + 2, x + sz.cx, c.bottom - 2};
        bool current = t.field && fieldIndex == s->field && s->focused && !s->none;
        if (current) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(current ? COLOR_HIGHLIGHTTEXT : (enabled && !s->none) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += sz.cx;
        if (t.field) ++fieldIndex;
    }
    // The drop-down button (no calendar opens from it here) or the spin arrows.
    int bw = GetSystemMetrics(SM_CXVSCROLL);
    RECT b{c.right - 2 - bw, c.top + 2, c.right - 2, c.bottom - 2};
    if (style & DTS_UPDOWN) {
        RECT up{b.left, b.top, b.right, (b.top + b.bottom) / 2}, down{b.left, (b.top + b.bottom) / 2, b.right, b.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    }
    SelectObject(dc, old);
}

} // namespace

LRESULT CALLBACK DateTimePickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PickerState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = new PickerState;
        GetLocalTime(&s->time);
        s->time.wMilliseconds = 0;
        ctl::SetStateOf(hwnd, s);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text(s, hwnd).size());
    case WM_GETTEXT:
        return CopyOut(Text(s, hwnd), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (GetWindowLong(hwnd, GWL_STYLE) & DTS_SHOWNONE && GET_X_LPARAM(lParam) < 22) {
            s->none = !s->none;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, s);
        }
        return 0;
    case WM_KEYDOWN: {
        int n = static_cast<int>(Fields(s, hwnd).size());
        switch (wParam) {
        case VK_LEFT: s->field = std::max(0, s->field - 1); break;
        case VK_RIGHT: s->field = std::min(std::max(n - 1, 0), s->field + 1); break;
        case VK_HOME: s->field = 0; break;
        case VK_END: s->field = std::max(n - 1, 0); break;
        case VK_UP: StepField(hwnd, s, 1); return 0;
        case VK_DOWN: StepField(hwnd, s, -1); return 0;
        case VK_PRIOR: StepField(hwnd, s, 1); return 0;
        case VK_NEXT: StepField(hwnd, s, -1); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case DTM_GETSYSTEMTIME:
        if (!lParam) return GDT_ERROR;
        if (s->none) return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->time;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (static_cast<LRESULT>(wParam) == GDT_NONE) {
            if (!(GetWindowLong(hwnd, GWL_STYLE) & DTS_SHOWNONE)) return FALSE;
            s->none = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (static_cast<LRESULT>(wParam) != GDT_VALID || !t || !ValidTime(*t)) return FALSE;
        s->time = *t;
        s->time.wDayOfWeek = static_cast<WORD>(DayOfWeek(t->wYear, t->wMonth, t->wDay));
        s->none = false;
        Clamp(s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETRANGE: {
        auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (((wParam & GDTR_MIN) || (wParam & GDTR_MAX)) && !t) return FALSE;
        if ((wParam & GDTR_MIN) && !ValidTime(t[0])) return FALSE;
        if ((wParam & GDTR_MAX) && !ValidTime(t[1])) return FALSE;
        s->hasMin = wParam & GDTR_MIN;
        s->hasMax = wParam & GDTR_MAX;
        if (s->hasMin) s->min = t[0];
        if (s->hasMax) s->max = t[1];
        Clamp(s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_GETRANGE: {
        auto* t = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!t) return 0;
        if (s->hasMin) t[0] = s->min;
        if (s->hasMax) t[1] = s->max;
        return (s->hasMin ? GDTR_MIN : 0) | (s->hasMax ? GDTR_MAX : 0);
    }
    case DTM_SETFORMATW:
        s->format = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        s->field = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case DTM_GETMONTHCAL:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
