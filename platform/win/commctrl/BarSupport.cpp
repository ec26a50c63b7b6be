/*
 * Stateless helpers shared by the bar controls: notifying a parent, resolving and copying text,
 * simple drawing and hit tests, and Gregorian date checks.
 */
#include "platform/win/commctrl/BarSupport.h"

#include "platform/base/stringtable.h"
#include "platform/gdi/wingdi.h"

namespace vesk::bars {

LRESULT SendNotify(HWND control, UINT code, NMHDR* nm, HWND to)
{
    nm->hwndFrom = control;
    nm->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    nm->code = code;
    // Without an explicit target the parent is told; with no parent either, the result is 0.
    if (!to) to = GetParent(control);
    if (!to) return 0;
    return SendMessage(to, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm));
}

std::u16string TextOrResource(HINSTANCE instance, LPCWSTR text)
{
    if (!text) return {};
    if (IS_INTRESOURCE(text)) {
        // Resource text is limited to 1023 characters plus the terminator; a failed load gives an
        // empty string.
        WCHAR buf[1024];
        int n = LoadString(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buf, 1024);
        return std::u16string(buf, static_cast<size_t>(n > 0 ? n : 0));
    }
    return text;
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int cch)
{
    if (!buffer || cch <= 0) return 0;
    // One place is kept for the terminator: "hello" with `cch` 4 becomes "hel" and returns 3.
    int n = static_cast<int>(text.size()) < cch - 1 ? static_cast<int>(text.size()) : cch - 1;
    text.copy(buffer, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

RECT ClientRect(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void DrawDownArrow(HDC dc, const RECT& r, COLORREF color)
{
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2 - 1;
    HBRUSH b = CreateSolidBrush(color);
    for (int i = 0; i < 3; ++i) {
        // The rows are 5, 3 and 1 pixels wide, centred on `cx`.
        RECT line{cx - 2 + i, cy + i, cx + 3 - i, cy + i + 1};
        FillRect(dc, &line, b);
    }
    DeleteObject(b);
}

bool Contains(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be at least 1, or the index goes negative.
    return m == 2 && Leap(y) ? 29 : days[(m - 1) % 12];
}
int DayOfWeek(int y, int m, int d)
{
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the previous year, putting the leap day last. Sunday is 0: 1
    // January 2000 gives 2484 % 7 = 6, Saturday.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool ValidTime(const SYSTEMTIME& t)
{
    // The month is checked before DaysIn uses it as an index. `wDayOfWeek` is not examined.
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= DaysIn(t.wYear, t.wMonth) &&
           t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

} // namespace vesk::bars
