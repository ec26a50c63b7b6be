/*
 * Holds shared values in function-local statics, so each is ready whenever it is first asked for.
 */
#include "framework/hooks/ControlPackGlobals.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/winuser.h"

namespace {

// Returns a reference so that OXRefreshButtonFaceColor can overwrite the cached colour.
COLORREF& ButtonFace()
{
    static COLORREF colour = ::GetSysColor(COLOR_BTNFACE);
    return colour;
}

} // namespace

UINT OXShortcutBarItemFormat()
{
    static const UINT format = ::RegisterClipboardFormat(u"Shortcut bar child window item");
    return format;
}

COLORREF OXButtonFaceColor() { return ButtonFace(); }

void OXRefreshButtonFaceColor() { ButtonFace() = ::GetSysColor(COLOR_BTNFACE); }

BOOL OXIsWindowsNT4OrLater() { return TRUE; }

COXLayoutManagerMap& OXLayoutManagerMap()
{
    // The 10 is the map's allocation block size, not a limit on its entries.
    static COXLayoutManagerMap map(10);
    return map;
}

CStringArray& OXCalendarDayNames()
{
    static CStringArray names;
    return names;
}

CStringArray& OXCalendarMonthNames()
{
    static CStringArray names;
    return names;
}
