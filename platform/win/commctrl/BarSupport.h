// Pieces the bar controls share: WM_NOTIFY to the parent, custom-draw
// stages and small geometry helpers.
#pragma once

#include "platform/base/wintime.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/controls/ControlSupport.h"

#include <string>

namespace vesk::bars {

// Fills the header of `nm` (the control, its id, `code`) and sends WM_NOTIFY
// to `to` (the parent when null); the parent's answer.
LRESULT SendNotify(HWND control, UINT code, NMHDR* nm, HWND to = nullptr);
// The text of a string pointer or a string resource of `instance`.
std::u16string TextOrResource(HINSTANCE instance, LPCWSTR text);
// Copies `text` into `buffer` of `cch` units, cut and terminated; the length copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int cch);
// The client rectangle of `hwnd`.
RECT ClientRect(HWND hwnd);
// A filled triangle pointing down (a drop-down arrow) centred in `r`.
void DrawDownArrow(HDC dc, const RECT& r, COLORREF color);
bool Contains(const RECT& r, POINT pt);

// WM_PAINT of a control: `paint` draws its state into the paint DC.
template <class S> LRESULT PaintWith(HWND hwnd, S* s, void (*paint)(HWND, S*, HDC))
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(hwnd, s, dc);
    EndPaint(hwnd, &ps);
    return 0;
}
// WM_NCDESTROY of a control: frees its state, then the default handling.
template <class S> LRESULT DestroyState(HWND hwnd, S* s, WPARAM wParam, LPARAM lParam)
{
    delete s;
    ctl::SetStateOf(hwnd, nullptr);
    return DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
}

// Calendar arithmetic of the Gregorian calendar for the date controls.
int DaysIn(int year, int month);
// 0 for Sunday.
int DayOfWeek(int year, int month, int day);
// A date and time SYSTEMTIME can hold (years 1601 to 30827).
bool ValidTime(const SYSTEMTIME& t);

} // namespace vesk::bars
