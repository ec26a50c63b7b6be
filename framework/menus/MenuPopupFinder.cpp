/*
 * Walks a menu's items in order and compares the start of each label with the wanted name; the
 * first match decides, and a plain item that matches becomes an empty popup in place.
 */
#include "framework/menus/MenuPopupFinder.h"

#include "platform/base/CString.h"
#include "platform/win/menus/menus.h"

HMENU FindOrCreateMenuPopup(HMENU menu, LPCTSTR name)
{
    if (!menu || !::IsMenu(menu) || !name) return nullptr;
    const CString wanted(name);
    if (wanted.CompareNoCase(u".main") == 0) return menu;
    const int length = wanted.GetLength();
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        WCHAR text[261] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 261, MF_BYPOSITION);
        const CString label(text);
        // The mnemonic mark counts as text: "File" matches "Files" but not "&File". An empty name
        // matches the first item.
        if (label.GetLength() < length || label.Left(length).CompareNoCase(wanted) != 0) continue;
        if (HMENU popup = ::GetSubMenu(menu, i)) return popup;
        // The item becomes a popup under the same label.
        HMENU popup = ::CreatePopupMenu();
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_SUBMENU;
        info.hSubMenu = popup;
        // Until this succeeds the menu does not own the new popup, so a failure has to destroy it.
        if (!::SetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &info)) {
            ::DestroyMenu(popup);
            return nullptr;
        }
        return popup;
    }
    return nullptr;
}
