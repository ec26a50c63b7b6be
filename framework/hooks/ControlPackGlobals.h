// The process-wide objects of the control pack: a registered clipboard
// format, values taken from the system once, and maps that tie windows to the
// objects serving them. Each is made on its first use and lives until the
// process ends.
#pragma once

#include "platform/base/CMap.h"
#include "platform/base/collections.h"
#include "platform/base/windef.h"

class COXLayoutManager;

// The clipboard format of an item dragged out of the shortcut bar's list,
// "Shortcut bar child window item".
UINT OXShortcutBarItemFormat();

// The button-face colour as the system gave it; the image button refreshes
// it when the system colours change.
COLORREF OXButtonFaceColor();
void OXRefreshButtonFaceColor();

// Whether the system counts as Windows NT 4 or later (it always does here:
// the list box with images draws as it does there).
BOOL OXIsWindowsNT4OrLater();

// Container window to its layout manager.
using COXLayoutManagerMap = CMap<HWND, HWND, COXLayoutManager*, COXLayoutManager*>;
COXLayoutManagerMap& OXLayoutManagerMap();

// Texts the calendar control gathers from the system's calendar information
// (day and month names), empty until it fills them.
CStringArray& OXCalendarDayNames();
CStringArray& OXCalendarMonthNames();
