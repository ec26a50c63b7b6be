// The month calendar. Clicking a day selects it (MCN_SELCHANGE, then
// MCN_SELECT); arrows move the selection by days and weeks and Page Up/Down
// by months (MCN_SELCHANGE only), the shown month following the selection.
#include "platform/win/commctrl/monthcal.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <string>

namespace vesk::bars {
namespace {

// Draws one month as a grid and turns clicks and keys into a new selected date. The state is
// created in WM_NCCREATE. The month on view is not stored but read from sel, so changing sel is
// enough to turn the page. Input goes through Select, which stores, repaints and notifies, while
// MCM_SETCURSEL writes sel without a notification. Paint and the click handler must agree on the
// layout, so both take it from Grid.
struct CalState {
    SYSTEMTIME sel{};
    SYSTEMTIME today{};
    HFONT font = nullptr;
    bool focused = false;
};

CalState* State(HWND hwnd) { return ctl::StateOf<CalState>(hwnd); }

constexpr int kRows = 6;

// The grid: title row, weekday row, then six weeks.
struct Geometry {
    int cellW, cellH, top;
};
// The minimum sizes keep the click handler's divisions valid even for an empty client area. A
// client 210 wide and 160 high gives cells of 30 by 20, with the weeks starting at y = 40.
Geometry Grid(HWND hwnd)
{
    RECT c = ClientRect(hwnd);
    int cellH = std::max(12, static_cast<int>(c.bottom) / (kRows + 2));
    return Geometry{std::max(10, static_cast<int>(c.right) / 7), cellH, 2 * cellH};
}

// The time fields stay zero and the weekday is worked out from the date, so one supplied by a
// caller is ignored.
SYSTEMTIME DateOf(int y, int m, int d)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    t.wDayOfWeek = static_cast<WORD>(DayOfWeek(y, m, d));
    return t;
}

// Moves `t` by `days` (any sign).
SYSTEMTIME AddDays(SYSTEMTIME t, int days)
{
    // The day may leave its month and is then carried: 1 March 2024 less 7 days starts as day -6,
    // steps back to February and gains its 29 days, giving the 23rd.
    int y = t.wYear, m = t.wMonth, d = t.wDay + days;
    while (d < 1) {
        if (--m < 1) m = 12, --y;
        d += DaysIn(y, m);
    }
    while (d > DaysIn(y, m)) {
        d -= DaysIn(y, m);
        if (++m > 12) m = 1, ++y;
    }
    return DateOf(std::clamp(y, 1601, 30827), m, d);
}

SYSTEMTIME AddMonths(SYSTEMTIME t, int months)
{
    // Counting in whole months lets the division carry the year: January 2024 less one is 24287,
    // which is year 2023 with remainder 11, December.
    int index = t.wYear * 12 + (t.wMonth - 1) + months;
    int y = index / 12, m = index % 12 + 1;
    // The day is cut to the length of the target month: 31 March 2024 goes back to 29 February,
    // and Page Down from there gives 29 March.
    return DateOf(std::clamp(y, 1601, 30827), m, std::min<int>(t.wDay, DaysIn(y, m)));
}

// The date is stored before the notifications go out, so a handler that sends MCM_GETCURSEL gets
// the new one. The state is not used after the first notification.
void Select(HWND hwnd, CalState* s, const SYSTEMTIME& t, bool chosen)
{
    s->sel = t;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMSELCHANGE nm{};
    nm.stSelStart = nm.stSelEnd = t;
    SendNotify(hwnd, MCN_SELCHANGE, &nm.nmhdr);
    if (chosen) {
        NMSELECT sel{};
        sel.stSelStart = sel.stSelEnd = t;
        SendNotify(hwnd, MCN_SELECT, &sel.nmhdr);
    }
}

void Paint(HWND hwnd, CalState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    Geometry g = Grid(hwnd);
    static const char16_t* months[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
    RECT title{0, 0, c.right, g.cellH};
    FillRect(dc, &title, GetSysColorBrush(COLOR_ACTIVECAPTION));
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    std::string year = std::to_string(s->sel.wYear);
    std::u16string head = std::u16string(months[s->sel.wMonth - 1]) + u" " + std::u16string(year.begin(), year.end());
    DrawText(dc, head.c_str(), static_cast<int>(head.size()), &title, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    const char16_t* names[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int k = 0; k < 7; ++k) {
        RECT r{k * g.cellW, g.cellH, (k + 1) * g.cellW, 2 * g.cellH};
        DrawText(dc, names[k], 3, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    // Columns count from Sunday as 0, so this is also the number of blank cells before the 1st.
    // With the 1st on a Wednesday (3), day 15 is cell 17: row 2, column 3. The last possible cell
    // is 6 + 30 = 36, in row 5, so six rows hold any month.
    int first = DayOfWeek(s->sel.wYear, s->sel.wMonth, 1);
    int days = DaysIn(s->sel.wYear, s->sel.wMonth);
    for (int d = 1; d <= days; ++d) {
        int cell = first + d - 1;
        RECT r{(cell % 7) * g.cellW, g.top + (cell / 7) * g.cellH, (cell % 7 + 1) * g.cellW, g.top + (cell / 7 + 1) * g.cellH};
        bool selected = d == s->sel.wDay;
        if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::string n = std::to_string(d);
        std::u16string t(n.begin(), n.end());
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        bool today = !(GetWindowLong(hwnd, GWL_STYLE) & MCS_NOTODAYCIRCLE) && s->today.wYear == s->sel.wYear &&
                     s->today.wMonth == s->sel.wMonth && s->today.wDay == d;
        if (today) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
        if (selected && s->focused) DrawFocusRect(dc, &r);
    }
    SelectObject(dc, old);
}

} // namespace

LRESULT CALLBACK MonthCalendarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CalState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        s = new CalState;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        s->today = s->sel = DateOf(now.wYear, now.wMonth, now.wDay);
        ctl::SetStateOf(hwnd, s);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        // A calendar dropped from another control (in a window that takes
        // no activation) leaves the focus with that control.
        if (!(GetWindowLong(GetAncestor(hwnd, GA_ROOT), GWL_EXSTYLE) & WS_EX_NOACTIVATE)) SetFocus(hwnd);
        Geometry g = Grid(hwnd);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Division rounds toward zero, so a click just above the grid would otherwise count as the
        // first week.
        if (y < g.top) return 0;
        int cell = (y - g.top) / g.cellH * 7 + x / g.cellW;
        int d = cell - DayOfWeek(s->sel.wYear, s->sel.wMonth, 1) + 1;
        // Dividing the width by 7 can leave a strip at the right edge; without the column check a
        // click there would pick a day of the next week.
        if (x / g.cellW < 7 && d >= 1 && d <= DaysIn(s->sel.wYear, s->sel.wMonth)) Select(hwnd, s, DateOf(s->sel.wYear, s->sel.wMonth, d), true);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT: Select(hwnd, s, AddDays(s->sel, -1), false); return 0;
        case VK_RIGHT: Select(hwnd, s, AddDays(s->sel, 1), false); return 0;
        case VK_UP: Select(hwnd, s, AddDays(s->sel, -7), false); return 0;
        case VK_DOWN: Select(hwnd, s, AddDays(s->sel, 7), false); return 0;
        case VK_PRIOR: Select(hwnd, s, AddMonths(s->sel, -1), false); return 0;
        case VK_NEXT: Select(hwnd, s, AddMonths(s->sel, 1), false); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case MCM_GETCURSEL:
        if (!lParam) return FALSE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->sel;
        return TRUE;
    case MCM_SETCURSEL: {
        auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!t) return FALSE;
        SYSTEMTIME d = DateOf(t->wYear, t->wMonth, t->wDay);
        if (!ValidTime(d)) return FALSE;
        s->sel = d;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case MCM_SETTODAY:
        if (auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam); t && ValidTime(DateOf(t->wYear, t->wMonth, t->wDay)))
            s->today = DateOf(t->wYear, t->wMonth, t->wDay);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case MCM_GETTODAY:
        if (!lParam) return FALSE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->today;
        return TRUE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
