// Window procedures of the bar controls, for their registration.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::bars {
LRESULT CALLBACK ToolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HotKeyProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK AnimateProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK IPAddressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DateTimePickerProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MonthCalendarProc(HWND, UINT, WPARAM, LPARAM);
// The window a date-time picker drops its month calendar in.
inline constexpr char16_t kDateDropDownClass[] = u"VeskDateDropDown";
LRESULT CALLBACK DateDropDownProc(HWND, UINT, WPARAM, LPARAM);
} // namespace vesk::bars

namespace vesk::cc {
// Toolbar, tooltips, status bar, tab control, progress bar and the other bars.
void RegisterBarClasses();
}
