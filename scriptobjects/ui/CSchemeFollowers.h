// The windows outside the editor that paint with the colour scheme's
// colours and font: script tables, toolbar combo boxes and edit fields.
// When the user changes the scheme (or the system's colours change) each
// is sent the change, so that it repaints in the new look at once.
// User-interface thread only.
#pragma once

#include "platform/base/windef.h"

class CWnd;

class CSchemeFollowers {
public:
    static void Add(CWnd* window);
    static void Remove(CWnd* window);
    // Sends the message (WM_SYSCOLORCHANGE or WM_FONTCHANGE) to each of
    // them that has its window.
    static void Notify(UINT message);
};
