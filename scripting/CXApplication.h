// The process-wide Application object of scripts. So far its type and the
// note balloon: the members come with the parts of the program they reach.
#pragma once

#include "platform/mfc/afxdisp.h"

// The program's private clipboard: a value that scripts set and read. It is
// emptied when the system clipboard no longer holds what the program put there.
extern VARIANT g_privateClipboard;

class CXApplication : public CCmdTarget {
    DECLARE_DYNAMIC(CXApplication)
public:
    CXApplication();
    BSTR GetType();
    // A note balloon with the text whose tip touches the Point `position`
    // (screen coordinates); the size and extra arguments have no effect.
    // Always empty.
    VARIANT ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT& size, const VARIANT& extra);
    DECLARE_DISPATCH_MAP()

public:
    // Notifications by name: OnNotify(name, value) of every script file
    // registered for the name (case-sensitive), in registration order, on
    // the calling thread. A script registered twice for a name runs once.
    static void RegisterNotificationScript(LPCTSTR name, LPCTSTR scriptPath);
    static void UnregisterNotificationScripts();
    static void DispatchNotification(LPCTSTR name, const VARIANT* value);
};
