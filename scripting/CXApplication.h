// The Application object of scripts and pages: its members are rows of one
// table (scripting/objects/ApplicationMemberTable.h), family by family. One
// object serves every script; a page's external object makes its own,
// restricted one, which refuses the members that start processes, run
// script code, inject keys or write settings.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXHost;

// The program's private clipboard: a value that scripts set and read. It is
// emptied when the system clipboard no longer holds what the program put there.
extern VARIANT g_privateClipboard;
// Empties it, safely against scripts that read or set it on their threads.
void ClearPrivateClipboard();

class CXApplication : public CCmdTarget {
    DECLARE_DYNAMIC(CXApplication)
public:
    explicit CXApplication(bool restricted = false);
    ~CXApplication() override;
    bool Restricted() const { return m_restricted; }
    // What the member rows' calls read their arguments through.
    CXHost& Context() { return *m_context; }

    // A note balloon with the text whose tip touches the Point `position`
    // (screen coordinates); the size and extra arguments have no effect.
    // Always empty.
    VARIANT ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT& size, const VARIANT& extra);

    DECLARE_DISPATCH_MAP()

public:
    // Notifications by name: OnNotify(name, value) of every script file
    // registered for the name (case-sensitive), in registration order, on
    // the calling thread. RegisterNotificationScript adds a script once;
    // the registerNotify member adds it as often as it is called.
    static void RegisterNotificationScript(LPCTSTR name, LPCTSTR scriptPath);
    static void UnregisterNotificationScripts();
    static void DispatchNotification(LPCTSTR name, const VARIANT* value);

private:
    bool m_restricted;
    CXHost* m_context;
};
