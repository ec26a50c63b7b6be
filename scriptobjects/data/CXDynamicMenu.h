// The script object "DynamicMenu": a popup menu that a script fills. Each
// time the popup opens, the main window has the object call its handler
// script's OnUpdate with a Menu object for the popup and the object itself.
// The program keeps every dynamic menu in one table by popup handle for as
// long as the main window lives.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <atomic>

class CXDynamicMenu : public CCmdTarget {
    DECLARE_DYNAMIC(CXDynamicMenu)
public:
    // One reference, held by the creator.
    CXDynamicMenu(LPCTSTR name, LPCTSTR commandSet, HMENU popup, LPCTSTR handler, bool clearBeforeUpdate,
                  bool updateOnce, bool itemUpdate);

    // The popup is about to open: fills it through the handler's OnUpdate
    // (at the first opening only when updating once, emptied first when
    // asked). True when the framework's item update should run after it.
    bool OnInitMenuPopup();

    // The table of dynamic menus by popup handle; each entry holds one
    // reference. Entering a popup that is there already replaces its object.
    static void Register(CXDynamicMenu* menu);
    // The object of a popup with one reference added, or null.
    static CXDynamicMenu* Find(HMENU popup);
    // Lets go of every entry (the main window is going).
    static void ReleaseAll();
    // What the main window asks when a popup opens: 0 no dynamic menu, 1
    // filled without item update, 2 filled and its items to be updated.
    static int PreparePopup(HMENU popup);

    CString m_strName;
    CString m_strCommandSet;
    HMENU m_hPopup;
    CString m_strHandler;
    std::atomic<bool> m_bClearBeforeUpdate;
    bool m_bUpdateOnce;
    bool m_bItemUpdate;
    std::atomic<int> m_nUpdateCount{0};

    // Script members.
    BSTR GetType();
    void ForceUpdate();
    DECLARE_DISPATCH_MAP()
};
