/*
 * Holds the single table of service slots through which the controls reach the rest of the
 * program, and chooses between scheme and system colours. The table is built on first use, and
 * callers change it through the returned reference.
 */
#include "controls/ControlServices.h"

#include "app/shared/EventScripts.h"
#include "platform/win/winuser.h"

namespace {

COLORREF SchemeOr(COLORREF (*element)(), int systemColor)
{
    // An unfilled slot is treated like a scheme without the element.
    const COLORREF c = element ? element() : CLR_INVALID;
    return c == CLR_INVALID ? ::GetSysColor(systemColor) : c;
}

bool CallFunction(LPCTSTR path, LPCTSTR function)
{
    return CallScriptFunctionChecked(path, nullptr, function, nullptr, nullptr);
}

} // namespace

ControlServices& TheControlServices()
{
    static ControlServices services = [] {
        ControlServices s;
        // The event-script runner lives below the controls: ready at once.
        s.callScriptFunction = &CallFunction;
        return s;
    }();
    return services;
}

COLORREF SchemeTextColor() { return SchemeOr(TheControlServices().plainTextColor, COLOR_WINDOWTEXT); }

COLORREF SchemeBackgroundColor() { return SchemeOr(TheControlServices().backgroundColor, COLOR_WINDOW); }
