// The script object "Menu": a menu the program has (the main menu, a
// document type's menu, a popup a script made) seen by a script. It wraps a
// menu handle it never creates or destroys, with the label under which it
// stands in its parent and the command table ("file type": ".main" or a
// document type's) its items belong to.
//
// A least body so far: scripts read its item count, validity, file type and
// item texts, find an item by text, add separators and have the menu bar
// redrawn. Adding command items and popups comes with the script commands'
// menus.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXMenu : public CCmdTarget {
    DECLARE_DYNAMIC(CXMenu)
public:
    // One reference, held by the creator.
    CXMenu();
    CXMenu(LPCTSTR label, LPCTSTR fileType, HMENU menu);

    HMENU m_hMenu = nullptr;
    CString m_strLabel;
    CString m_strFileType;

    // Script members.
    long GetCount();
    BSTR GetType();
    BOOL GetValid();
    BSTR GetFileType();
    long AppendSeparator();
    long InsertSeparator(long position);
    void DrawMenuBarMember();
    BSTR GetItemLabel(long position);
    long GetItemIndex(LPCTSTR text);
    DECLARE_DISPATCH_MAP()
};

// A menu text without its accelerator part (from the first tab) and its
// first '&'; a text of 260 characters or more stays as it is.
CString StripMenuItemText(const CString& text);
// The text of the item at a position (all of it, "&" and tab part included).
CString MenuItemText(HMENU menu, int position);
