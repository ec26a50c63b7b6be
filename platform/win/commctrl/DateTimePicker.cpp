// The date-time picker. The format is a picture string ("yyyy-MM-dd HH:mm",
// quoted literals in single quotes); each picture element is a field the
// arrow keys select and Up/Down change, wrapping within its unit.
//
// The drop-down button drops a month calendar in a window of its own that
// takes no activation: the focus stays with the picker, which hands the
// calendar its arrow and page keys, and the window holds the mouse capture
// so that a click outside it closes it. A day clicked (or Enter) is a pick:
// the picker takes that date, keeping its time of day. Esc, a click outside,
// the button again or the picker losing the focus close it keeping the date.
#include "platform/win/commctrl/datetimepick.h"
#include "platform/win/commctrl/monthcal.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

namespace vesk::bars {
namespace {

// One run of a parsed picture: "d/M" becomes a field "d", a literal "/" and a field "M".
// Neighbouring literal characters are joined into one token, while a field holds a single letter
// repeated, and the count of letters picks the form FieldText writes.
struct Token {
    std::u16string text; // a literal, or the picture letters
    bool field = false;
};

// The state lives until WM_NCDESTROY, so code that has just notified the parent must check that
// the window still exists before touching it again. `time` keeps a full date even while `none` is
// set, so clearing `none` brings the old date back.
struct PickerState {
    SYSTEMTIME time{};
    bool none = false;
    bool hasMin = false, hasMax = false;
    SYSTEMTIME min{}, max{};
    std::u16string format;
    // Counts the field tokens only, literals left out. In "d/M/yyyy" the year is field 2, though
    // it is the fifth token.
    int field = 0;
    bool focused = false;
    // Borrowed from whoever sent WM_SETFONT; the picker does not delete it.
    HFONT font = nullptr;
    HWND host = nullptr;     // the drop-down window, made on the first drop
    HWND calendar = nullptr; // the month calendar inside it
    bool dropped = false;
    // Set while CloseCalendar runs, because hiding the window, releasing the capture and notifying
    // the parent can all lead back into it.
    bool closing = false;
};

PickerState* State(HWND hwnd) { return ctl::StateOf<PickerState>(hwnd); }

// Packs a time into one number that sorts by date and time. Each multiplier is larger than the
// greatest value of the unit added after it (12 months under 13, 31 days under 32), so a small
// unit cannot spill into a larger one: up to the day, 29 February 2024 gives 842077 and 1 March
// 842081. Milliseconds and the weekday take no part.
long long Key(const SYSTEMTIME& t)
{
    return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

std::u16string DefaultFormat(DWORD style)
{
    // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole value is
    // compared. A plain bit test would take a date picker with spin arrows for a time picker.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
    if (style & DTS_LONGDATEFORMAT) return u"dddd, MMMM d, yyyy";
    return u"M/d/yyyy";
}

// Splits a picture from left to right. A field ends where its letter changes, so "yyyyMM" gives
// two fields with no literal between them, and "m" and "M" stay apart because the match is
// case-sensitive.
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
            // An unclosed quote runs to the end of the picture; `i` then lands past the end and
            // the loop stops.
            if (end == std::u16string::npos) end = f.size();
            // Two quotes with nothing between them stand for one quote character.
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

// Pads with zeros up to `width` but never cuts: Num(7, 2) is "07" and Num(12, 1) is "12". The
// digits are ASCII, so widening them one by one gives correct UTF-16.
std::u16string Num(int v, size_t width)
{
    std::string s = std::to_string(v);
    while (s.size() < width) s.insert(s.begin(), '0');
    return std::u16string(s.begin(), s.end());
}

// Needs a valid date, since the month indexes a table directly. The time comes from the clock,
// from messages checked by ValidTime, or from steps that keep each unit in its range.
std::u16string FieldText(const Token& t, const SYSTEMTIME& st)
{
    static const char16_t* months[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
    static const char16_t* days[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    size_t n = t.text.size();
    switch (t.text[0]) {
    case u'd':
        if (n >= 3) {
            // The weekday is worked out from the date instead of being read from wDayOfWeek, so
            // the name drawn agrees with the day beside it.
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
        // One or two letters give the last two digits (2024 is "24", 2005 is "05"); three or more
        // give the year in four.
        return n <= 2 ? Num(st.wYear % 100, 2) : Num(st.wYear, 4);
    case u'h':
        // On the twelve-hour clock both midnight and noon read 12: hour 0 gives 12, hour 12 gives
        // 12 and hour 13 gives 1.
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

// The picture is parsed afresh on each call, and an empty format falls back to the one the current
// style asks for. Nothing is cached, so a new style or format needs no extra bookkeeping here.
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

// Jumps to the opposite end without carrying into the next unit: Wrap(13, 1, 12) is 1 and Wrap(0,
// 1, 12) is 12. How far the value overshot is lost, which suits steps of one.
int Wrap(int v, int lo, int hi) { return v < lo ? hi : v > hi ? lo : v; }

// A time outside the range becomes the whole bound, time of day included. With a minimum of 10
// March 08:00, 10 March 07:00 turns into 08:00 on that day.
void Clamp(PickerState* s)
{
    if (s->hasMin && Key(s->time) < Key(s->min)) s->time = s->min;
    if (s->hasMax && Key(s->time) > Key(s->max)) s->time = s->max;
}

// `st` carries the kept date even when the flag is GDT_NONE, so a receiver has to look at dwFlags
// first. The parent may destroy the picker while answering.
void Notify(HWND hwnd, PickerState* s)
{
    NMDATETIMECHANGE nm{};
    nm.dwFlags = s->none ? static_cast<DWORD>(GDT_NONE) : static_cast<DWORD>(GDT_VALID);
    nm.st = s->time;
    SendNotify(hwnd, DTN_DATETIMECHANGE, &nm.nmhdr);
}

// Changes the selected field by `delta`, then repairs the day, the weekday and the range before
// telling the parent. While the picker shows no date there is nothing to step, and the parent
// hears nothing.
void StepField(HWND hwnd, PickerState* s, int delta)
{
    std::vector<Token> f = Fields(s, hwnd);
    if (f.empty() || s->none) return;
    SYSTEMTIME& t = s->time;
    switch (f[static_cast<size_t>(std::clamp<int>(s->field, 0, static_cast<int>(f.size()) - 1))].text[0]) {
    case u'd': t.wDay = static_cast<WORD>(Wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth))); break;
    case u'M': t.wMonth = static_cast<WORD>(Wrap(t.wMonth + delta, 1, 12)); break;
    // The year stops at the limits of SYSTEMTIME instead of wrapping like the other units.
    case u'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 30827)); break;
    case u'h':
    // Both hour letters step through 0 to 23, so going up from 11 AM reaches 12 PM and the AM/PM
    // field follows by itself.
    case u'H': t.wHour = static_cast<WORD>(Wrap(t.wHour + delta, 0, 23)); break;
    case u'm': t.wMinute = static_cast<WORD>(Wrap(t.wMinute + delta, 0, 59)); break;
    case u's': t.wSecond = static_cast<WORD>(Wrap(t.wSecond + delta, 0, 59)); break;
    // Half a day forward and half a day back land on the same hour, so `delta` is not needed: 9
    // becomes 21, and 21 becomes 9.
    case u't': t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    default: break;
    }
    // A shorter month keeps the day inside it.
    t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
    // Must follow the cut of the day. Stepping the month up from 31 January 2024 gives 31 February
    // for a moment, then 29 February, and only that date has a weekday.
    t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
    Clamp(s);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Comes last because the parent may destroy the window, and `s` with it, in its answer.
    Notify(hwnd, s);
}

// Paint and the mouse handling both use this rectangle, so what is drawn is what can be pressed.
// The 2 pixels keep it inside the sunken edge.
RECT ButtonRect(HWND hwnd)
{
    RECT c = ClientRect(hwnd);
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{c.right - 2 - bw, c.top + 2, c.right - 2, c.bottom - 2};
}

bool HasDropDown(HWND hwnd) { return !(GetWindowLong(hwnd, GWL_STYLE) & DTS_UPDOWN); }

// Closes the dropped calendar; with `pick` the picker takes `day`'s date.
void CloseCalendar(HWND hwnd, PickerState* s, bool pick, const SYSTEMTIME& day = {})
{
    if (!s->dropped || s->closing) return;
    // Set before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the drop-down
    // window at once, and its handler would otherwise start a second close.
    s->closing = true;
    if (GetCapture() == s->host) ReleaseCapture();
    ShowWindow(s->host, SW_HIDE);
    // A day that fails ValidTime closes the calendar like a cancel: the date stays and no change
    // is sent.
    if (pick && ValidTime(day)) {
        s->time.wYear = day.wYear;
        s->time.wMonth = day.wMonth;
        s->time.wDay = day.wDay;
        s->time.wDayOfWeek = static_cast<WORD>(DayOfWeek(day.wYear, day.wMonth, day.wDay));
        s->none = false;
        Clamp(s);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, s);
        // The parent may have destroyed the picker in answer to the change, and `s` is then freed
        // memory.
        if (!IsWindow(hwnd)) return;
    }
    NMHDR nm{};
    SendNotify(hwnd, DTN_CLOSEUP, &nm);
    if (!IsWindow(hwnd)) return;
    // Cleared only after the parent has answered DTN_CLOSEUP, so DTM_GETMONTHCAL still returns the
    // calendar during that notification.
    s->dropped = false;
    s->closing = false;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void DropCalendar(HWND hwnd, PickerState* s)
{
    if (s->dropped || !HasDropDown(hwnd)) return;
    auto* instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
    if (!s->host) {
        // The picker is passed as the owner of the popup. The window starts hidden and with a
        // dummy size; each drop measures and places it again.
        s->host = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDateDropDownClass, u"",
                                 WS_POPUP | WS_BORDER, 0, 0, 10, 10, hwnd, nullptr, instance, nullptr);
        if (!s->host) return;
        // The link DateDropDownProc follows back to the picker. Messages sent while the window is
        // being created arrive before it is set and find no picker.
        SetWindowLongPtr(s->host, 0, reinterpret_cast<LONG_PTR>(hwnd));
        s->calendar = CreateWindowEx(0, MONTHCAL_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, s->host,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), instance, nullptr);
        if (!s->calendar) {
            // Undoes the half-made pair, so the next drop starts from nothing instead of showing
            // an empty window.
            DestroyWindow(s->host);
            s->host = nullptr;
            return;
        }
    }
    // Seven columns wide enough for a day name, a title row, a row of day
    // names and six weeks.
    int avg = 0;
    const int h = ctl::FontHeight(ctl::PaintFont(s->font), &avg);
    // With an average character 6 wide and a font height of 13, a cell is 30 by 19 and the
    // calendar 210 by 152 before the border. The lower limits keep cells usable with tiny fonts.
    const int cellW = std::max(24, 4 * avg + 6), cellH = std::max(16, h + 6);
    const int border = 2 * GetSystemMetrics(SM_CXBORDER);
    const int width = 7 * cellW + border, height = 8 * cellH + border;
    SendMessage(s->calendar, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    SYSTEMTIME day = s->time;
    // With no date chosen the calendar opens on today; the picker's own time stays as it was until
    // a day is picked.
    if (s->none) GetLocalTime(&day);
    SendMessage(s->calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    // Below the picker (above it when there is no room below), its left
    // edge on the picker's, or its right edge with DTS_RIGHTALIGN.
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = (GetWindowLong(hwnd, GWL_STYLE) & DTS_RIGHTALIGN) ? wr.right - width : wr.left;
    int y = wr.bottom;
    // On a screen 768 high, a picker from 676 to 700 and a calendar 154 high would reach 854, so
    // it goes above, at 522. If neither side has room it stays below.
    if (y + height > screenH && wr.top - height >= 0) y = wr.top - height;
    // std::clamp needs its upper limit not to be under the lower one, hence the inner max. A
    // calendar wider than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, screenW - width));
    SetWindowPos(s->host, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    RECT inside = ClientRect(s->host);
    MoveWindow(s->calendar, 0, 0, inside.right, inside.bottom, FALSE);
    s->dropped = true;
    // The calendar exists and DTM_GETMONTHCAL answers it while the parent
    // hears of the drop.
    NMHDR nm{};
    SendNotify(hwnd, DTN_DROPDOWN, &nm);
    // The order of the tests matters: the parent may have destroyed the picker, and then `s` must
    // not be read. It may also have closed the calendar already, which must not be shown again.
    if (!IsWindow(hwnd) || !s->dropped) return;
    SetWindowPos(s->host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // From here presses go to the drop-down window, even those on the picker's own button. That is
    // how a second press on the button closes the calendar.
    SetCapture(s->host);
    InvalidateRect(hwnd, nullptr, TRUE);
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
        // `fieldIndex` counts fields as StepField does, so the highlighted field is the one Up and
        // Down change. Without the focus or without a date nothing is highlighted.
        bool current = t.field && fieldIndex == s->field && s->focused && !s->none;
        if (current) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(current ? COLOR_HIGHLIGHTTEXT : (enabled && !s->none) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += sz.cx;
        if (t.field) ++fieldIndex;
    }
    // The drop-down button (pushed while the calendar is down) or the spin
    // arrows.
    RECT b = ButtonRect(hwnd);
    if (style & DTS_UPDOWN) {
        RECT up{b.left, b.top, b.right, (b.top + b.bottom) / 2}, down{b.left, (b.top + b.bottom) / 2, b.right, b.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED : 0));
    }
    SelectObject(dc, old);
}

} // namespace

LRESULT CALLBACK DateTimePickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PickerState* s = State(hwnd);
    // Some messages arrive before WM_NCCREATE has made the state, and they must not reach the code
    // below.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = new PickerState;
        GetLocalTime(&s->time);
        s->time.wMilliseconds = 0;
        ctl::SetStateOf(hwnd, s);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        if (s->host && IsWindow(s->host)) {
            // The link is cut first, so messages the drop-down window gets while losing the
            // capture and being destroyed no longer find this picker.
            SetWindowLongPtr(s->host, 0, 0);
            if (GetCapture() == s->host) ReleaseCapture();
            DestroyWindow(s->host);
        }
        s->host = s->calendar = nullptr;
        s->dropped = false;
        return 0;
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // While the calendar is down, Enter and Esc are the calendar's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text(s, hwnd).size());
    case WM_GETTEXT:
        return CopyOut(Text(s, hwnd), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (msg == WM_KILLFOCUS) CloseCalendar(hwnd, s, false);
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Selections reported while the calendar is not down are ignored, so setting its date
        // before a drop cannot count as a pick.
        if (nm && nm->hwndFrom == s->calendar && nm->code == MCN_SELECT && s->dropped)
            CloseCalendar(hwnd, s, true, reinterpret_cast<NMSELECT*>(nm)->stSelStart);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second press is a press all the same
        SetFocus(hwnd);
        if (HasDropDown(hwnd) && Contains(ButtonRect(hwnd), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            DropCalendar(hwnd, s);
            return 0;
        }
        // The check box spans x 4 to 17 at full size and the text starts at 21, so a press left of
        // 22 toggles it. `&` binds tighter than `&&`, so the style test is complete without
        // brackets.
        if (GetWindowLong(hwnd, GWL_STYLE) & DTS_SHOWNONE && GET_X_LPARAM(lParam) < 22) {
            s->none = !s->none;
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, s);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (s->dropped) CloseCalendar(hwnd, s, false);
            else DropCalendar(hwnd, s);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN: {
        if (s->dropped) {
            switch (wParam) {
            case VK_RETURN: {
                SYSTEMTIME day{};
                // If the calendar leaves `day` zeroed, its year 0 is not valid and CloseCalendar
                // treats Enter as a cancel.
                SendMessage(s->calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
                CloseCalendar(hwnd, s, true, day);
                return 0;
            }
            case VK_ESCAPE:
            case VK_F4: CloseCalendar(hwnd, s, false); return 0;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT: SendMessage(s->calendar, msg, wParam, lParam); return 0;
            // Other keys are swallowed, so Home or End cannot move the field selection behind the
            // open calendar.
            default: return 0;
            }
        }
        if (wParam == VK_F4) {
            DropCalendar(hwnd, s);
            return 0;
        }
        int n = static_cast<int>(Fields(s, hwnd).size());
        switch (wParam) {
        case VK_LEFT: s->field = std::max(0, s->field - 1); break;
        // With no fields `n` is 0, and the inner max keeps the index at 0 rather than -1.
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
        // Paint fills the whole client area itself, so erasing first would only add flicker.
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
            // Without the check box the user could not get back from "no date", so the request is
            // refused.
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
        // The caller gets TRUE even if the range moved the date. No notification goes out, as the
        // program made this change itself.
        Clamp(s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETRANGE: {
        auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // The pointer is needed only when a bound is given. A call with neither flag may pass
        // null, and it removes both bounds.
        if (((wParam & GDTR_MIN) || (wParam & GDTR_MAX)) && !t) return FALSE;
        if ((wParam & GDTR_MIN) && !ValidTime(t[0])) return FALSE;
        if ((wParam & GDTR_MAX) && !ValidTime(t[1])) return FALSE;
        // Nothing is stored until the bounds given have passed the checks, so a refused call
        // leaves the old range whole. A flag left out drops that bound.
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
        // Only bounds that are set get written; the other element keeps what the caller had there,
        // and the flags returned tell which to read.
        if (s->hasMin) t[0] = s->min;
        if (s->hasMax) t[1] = s->max;
        return (s->hasMin ? GDTR_MIN : 0) | (s->hasMax ? GDTR_MAX : 0);
    }
    case DTM_SETFORMATW:
        s->format = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        // The new picture may have fewer fields than the old one, so the selection returns to the
        // first.
        s->field = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case DTM_GETMONTHCAL:
        return s->dropped ? reinterpret_cast<LRESULT>(s->calendar) : 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The drop-down window: it passes the calendar's notifications to its
// picker, and holding the capture, sends the presses inside it to the
// calendar and closes on a press outside or the loss of the capture.
LRESULT CALLBACK DateDropDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND picker = reinterpret_cast<HWND>(GetWindowLongPtr(hwnd, 0));
    // `s` is null before the link is set and after the picker has cut it, so each case below has
    // to allow for that.
    PickerState* s = picker && IsWindow(picker) ? State(picker) : nullptr;
    switch (msg) {
    case WM_NOTIFY:
        return s ? SendMessage(picker, WM_NOTIFY, wParam, lParam) : 0;
    case WM_MOUSEACTIVATE:
        // Keeps the activation, and so the keyboard focus, with the picker when the calendar is
        // clicked.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        if (!s) return 0;
        // With the capture held the point can lie left of or above the window, so the coordinates
        // must be read as signed.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!Contains(ClientRect(hwnd), pt)) {
            CloseCalendar(picker, s, false);
            return 0;
        }
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
            MapWindowPoints(hwnd, s->calendar, &pt, 1);
            // The capture keeps presses from reaching the calendar directly, so they are mapped
            // and passed on by hand. A double click goes on as a plain press, and so still picks a
            // day.
            SendMessage(s->calendar, WM_LBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so clicks outside could no longer be seen. The
        // `closing` test skips the release CloseCalendar makes itself.
        if (s && s->dropped && !s->closing) CloseCalendar(picker, s, false);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
