// What the small controls use of the parts of the program above them: one
// slot each, filled by the owner when the program starts. Until filled, a
// control works without the service: system colours and fonts, no key
// check, no script call, no run to stop, no tab to activate.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/wingdi.h"

class CStopCommand;
class CWnd;
class CXScript;
class IEWrapper;

struct ControlServices {
    // The stop entry a script run holds while it runs, or null.
    CStopCommand* (*scriptStopEntry)(CXScript* run) = nullptr;
    // Stops every thread of the run's engine, telling the output so.
    HRESULT (*interruptScript)(CXScript* run) = nullptr;

    // The colour-scheme elements the edit part of a toolbar combo box
    // paints with; CLR_INVALID when the scheme has no such element.
    COLORREF (*plainTextColor)() = nullptr;
    COLORREF (*backgroundColor)() = nullptr;
    // The font of the "controls text" element, or null.
    HFONT (*controlsFont)() = nullptr;

    // Whether a key-combination text is a complete hot key (with Shift
    // and a key counting when `allowShift`).
    bool (*isValidHotkeyText)(const CString& text, bool allowShift) = nullptr;

    // Calls a function of a script file without arguments.
    bool (*callScriptFunction)(LPCTSTR path, LPCTSTR function) = nullptr;

    // Makes the project panel's tab at the index current.
    void (*activateProjectTab)(CWnd* panel, int index) = nullptr;

    // The browser the wrapper drives has let go of its event sink: the
    // wrapper releases the browser and forgets it. The sink holds no
    // reference of the wrapper, so nothing of the wrapper's is dropped.
    void (*releaseBrowserWrapper)(IEWrapper* wrapper) = nullptr;
};

// The program's services; a test fills in fakes and restores the old ones.
ControlServices& TheControlServices();

// The colour scheme's normal text and background colours, the system's
// window colours where the scheme has none.
COLORREF SchemeTextColor();
COLORREF SchemeBackgroundColor();
