// The script object "Menu": a menu the program has (the main menu, a
// document type's menu, a popup a script made) seen by a script. It wraps a
// menu handle it never creates or destroys, with the label under which it
// stands in its parent and the command table ("file type": ".main" or a
// document type's) its items belong to.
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
    // Another Menu as a popup under its label (the popup joins this menu's
    // command table): appending answers the popup's item count, inserting
    // the position; -1 when either is no menu, or when the popup would come
    // to hold itself.
    long AppendMenuMember(const VARIANT& menu);
    long InsertMenuMember(const VARIANT& menu, long position);
    long InsertSeparator(long position);
    void DrawMenuBarMember();
    // Rebuilds the main window's menu bar from its menu, on the main window's
    // thread; nothing without a main window.
    static void DrawMainMenuBar();
    BSTR GetItemLabel(long position);
    long GetItemIndex(LPCTSTR text);
    // One item by position (past the end: the last) or by its whole text
    // (case-blind); a popup is emptied first. Whether an item went.
    BOOL Remove(const VARIANT& item);
    // The popup whose label begins with the name (".main": this menu), made
    // for a plain item; empty when there is none.
    VARIANT GetMenu(LPCTSTR name);
    // Enables or greys the item of a command id: 1 when it was enabled, 0
    // when greyed or disabled, -1 when there is no such item.
    long Enable(long commandId, BOOL enable);
    // Commands
    // Every item goes; a popup's items first.
    void RemoveAll();
    // The item's text; a tab gives the item's command (a built-in command
    // made for a program command id) the key after it. Always false.
    BOOL SetItemLabel(LPCTSTR text, long position);
    // An item running a script, a dialog script or a document through a
    // command of this menu's command table: the command id, or -1.
    long AppendItem(LPCTSTR text, LPCTSTR path, LPCTSTR description, const VARIANT& runAsync,
                    const VARIANT& parameter, const VARIANT& name, const VARIANT& update);
    long InsertItem(LPCTSTR text, LPCTSTR path, LPCTSTR description, const VARIANT& position,
                    const VARIANT& runAsync, const VARIANT& parameter, const VARIANT& name, const VARIANT& update);
    // Commands end
    DECLARE_DISPATCH_MAP()
};

// A menu text without its accelerator part (from the first tab) and its
// first '&'; a text of 260 characters or more stays as it is.
CString StripMenuItemText(const CString& text);
// The text of the item at a position (all of it, "&" and tab part included).
CString MenuItemText(HMENU menu, int position);
