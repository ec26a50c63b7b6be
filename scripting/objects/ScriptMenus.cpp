/*
 * Finds and adds menu items by their visible text, and keeps the process-wide list of popups made
 * for scripts. FindOrAppendSubmenu ties the two together: a popup it creates enters the list, one
 * it merely finds does not. The list is touched only under its lock, while the menu searches run
 * outside it.
 */
#include "scripting/objects/ScriptMenus.h"

#include "platform/win/menus/menus.h"
#include "scriptobjects/ui/CXMenu.h"

#include <mutex>
#include <vector>

namespace {
std::mutex g_menuHandlesLock;
// The caller must hold g_menuHandlesLock for as long as it uses the returned reference.
std::vector<HMENU>& MenuHandles()
{
    static std::vector<HMENU> handles;
    return handles;
}
} // namespace

void AddScriptMenuHandle(HMENU menu)
{
    std::lock_guard lock(g_menuHandlesLock);
    MenuHandles().push_back(menu);
}

bool IsScriptMenuHandle(HMENU menu)
{
    std::lock_guard lock(g_menuHandlesLock);
    for (HMENU h : MenuHandles())
        if (h == menu) return true;
    return false;
}

size_t CountScriptMenuHandles()
{
    std::lock_guard lock(g_menuHandlesLock);
    return MenuHandles().size();
}

CString DottedMenuSet(const CString& set)
{
    if (set.IsEmpty() || set[0] == u'.') return set;
    return u"." + set;
}

int FindMenuAnchor(HMENU menu, const CString& after, bool cutAtTab)
{
    if (!::IsMenu(menu) || after.IsEmpty()) return -1;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        CString text = MenuItemText(menu, i);
        // The cut to 260 characters comes before the tab cut and both comparisons. With cutAtTab,
        // an item "Find", tab, "Ctrl+F" is compared as "Find".
        if (text.GetLength() > 260) text = text.Left(260);
        if (cutAtTab && text.Find(u'\t') >= 0) text = text.Left(text.Find(u'\t'));
        if (text.CompareNoCase(after) == 0 || StripMenuItemText(text).CompareNoCase(StripMenuItemText(after)) == 0)
            return i;
    }
    return -1;
}

HMENU FindOrAppendSubmenu(HMENU menu, const CString& name)
{
    if (!::IsMenu(menu)) return nullptr;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(menu, i);
        if (!sub) continue;
        const CString text = MenuItemText(menu, i);
        if (text.CompareNoCase(name) == 0 || StripMenuItemText(text).CompareNoCase(StripMenuItemText(name)) == 0)
            return sub;
    }
    HMENU created = ::CreatePopupMenu();
    if (!created) return nullptr;
    // Once appended, the popup belongs to the parent menu and is destroyed with it. Until then it
    // has no owner, so a failed append destroys it here and it never enters the list.
    if (!::AppendMenu(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(created), name.GetString())) {
        ::DestroyMenu(created);
        return nullptr;
    }
    AddScriptMenuHandle(created);
    return created;
}
