// Menus as objects: creation, items, states and the template loader.
#include "platform/win/menus/Menu.h"

#include "platform/base/wstring.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace vesk::win::menus {

namespace {

// Keeps menus in one table and offers the calls that create, fill, query and destroy them by
// handle. A typical call takes the user lock, turns the handle into a Menu with FindMenu, resolves
// an item to a menu and an index through ItemIndex, and then reads or edits that item. Edits to
// the item list go through Changed, which drops stored measurements. The table also holds
// registered templates, which LoadMenu copies and Build turns into nested menus through
// AppendMenu. Some calls take the user lock while already holding it, so it must be re-entrant.
struct Table {
    // Menus sit behind unique_ptr, so a Menu* from FindMenu survives the table growing or
    // rehashing and stays good until its own entry is erased.
    std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    // Counts up by 4 and is not wound back, so a destroyed menu's handle is not given to a later
    // one: 0x10000, then 0x10004, then 0x10008.
    uintptr_t next = 0x10000;
    std::map<UINT, std::vector<MenuTemplateItem>> templates;
};

Table& Tab()
{
    static Table* t = new Table;
    return *t;
}

void Fail(DWORD e) { SetLastError(e); }

} // namespace

HMENU NewMenu(bool popup)
{
    UserLock g(UserMutex());
    auto m = std::make_unique<Menu>();
    m->handle = reinterpret_cast<HMENU>(Tab().next);
    Tab().next += 4;
    m->popup = popup;
    HMENU h = m->handle;
    Tab().menus[h] = std::move(m);
    return h;
}

Menu* FindMenu(HMENU h)
{
    auto it = Tab().menus.find(h);
    if (it == Tab().menus.end()) {
        Fail(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

namespace {
int ItemIndexAt(Menu* m, UINT item, UINT flags, Menu** where, std::vector<Menu*>& seen);
} // namespace

// Starts the recursive search with an empty list of visited menus. Unlike FindItem it sets no
// error for a missing item, so a caller that wants one sets its own.
int ItemIndex(Menu* m, UINT item, UINT flags, Menu** where)
{
    std::vector<Menu*> seen;
    return ItemIndexAt(m, item, flags, where, seen);
}

namespace {
// The index of an item of `menu` or of one of its sub-menus (in *where), or
// -1 with the last error set for a bad menu or a missing item.
int FindItem(HMENU menu, UINT item, UINT flags, Menu** where)
{
    Menu* m = FindMenu(menu);
    if (!m) return -1;
    const int i = ItemIndex(m, item, flags, where);
    if (i < 0) Fail(ERROR_MENU_ITEM_NOT_FOUND);
    return i;
}
} // namespace

namespace {
// Sub-menus can be made to contain each other: each menu is searched once.
int ItemIndexAt(Menu* m, UINT item, UINT flags, Menu** where, std::vector<Menu*>& seen)
{
    if (std::find(seen.begin(), seen.end(), m) != seen.end()) return -1;
    seen.push_back(m);
    if (flags & MF_BYPOSITION) {
        *where = m;
        // A position counts in this menu alone and does not descend. *where is set even when the
        // position is out of range, so callers must test the index first.
        return item < m->items.size() ? static_cast<int>(item) : -1;
    }
    // By command: this menu first, then its sub-menus, depth first.
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        if (it.sub) {
            // The table is asked directly instead of through FindMenu, so a sub-menu that no
            // longer exists is passed over without setting the last error.
            auto s = Tab().menus.find(it.sub);
            if (s != Tab().menus.end()) {
                // A match deeper down wins over this item's own id and over later items of this
                // menu.
                int r = ItemIndexAt(s->second.get(), item, flags, where, seen);
                if (r >= 0) return r;
            }
            // A pop-up item can be named by its own id too.
            if (it.id == item) {
                *where = m;
                return static_cast<int>(i);
            }
        } else if (it.id == item && !(it.type & MFT_SEPARATOR)) {
            *where = m;
            // Separators are passed over by the test above: ItemFromFlags gives them id 0, and a
            // search for 0 would otherwise stop at the first one.
            return static_cast<int>(i);
        }
    }
    return -1;
}
} // namespace

// Splits at the first tab: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Without a tab the label is
// the whole text and accel is emptied. Either output pointer may be null.
void SplitText(const std::u16string& s, std::u16string* label, std::u16string* accel)
{
    auto tab = s.find(u'\t');
    if (label) *label = s.substr(0, tab);
    if (accel) *accel = tab == std::u16string::npos ? std::u16string() : s.substr(tab + 1);
}

// Looks for a single '&' before any tab and returns the character after it as written, so callers
// fold the case. In "Save && E&xit" the pair is skipped and 'x' is returned.
char16_t Mnemonic(const std::u16string& s)
{
    // Stopping one short of the end keeps s[i + 1] in range. A lone '&' at the very end marks
    // nothing, and an empty text does not enter the loop.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == u'\t') break;
        if (s[i] == u'&') {
            if (s[i + 1] == u'&') {
                ++i;
                continue;
            }
            return s[i + 1];
        }
    }
    return 0;
}

namespace {

// Fills an item from MF_ flags and the id/text pair of AppendMenu and friends.
bool ItemFromFlags(MenuItem& it, UINT flags, UINT_PTR idNew, LPCWSTR text)
{
    it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (it.state & (MF_GRAYED | MF_DISABLED)) it.state |= MFS_GRAYED;
    it.text.clear();
    it.bitmap = nullptr;
    it.data = 0;
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(idNew);
        if (!FindMenu(sub)) return false;
        it.sub = sub;
        // A pop-up's id is the low 32 bits of its handle, so the item for sub-menu 0x10004 can
        // also be found by command 0x10004.
        it.id = static_cast<UINT>(idNew);
    } else {
        it.sub = nullptr;
        it.id = static_cast<UINT>(idNew);
    }
    if (flags & MF_SEPARATOR) {
        it.id = 0;
    } else if (flags & MF_BITMAP) {
        it.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(text));
    } else if (flags & MF_OWNERDRAW) {
        it.data = reinterpret_cast<ULONG_PTR>(text);
    } else if (text) {
        it.text = text;
    }
    return true;
}

// Clears the item rectangles and the bar height, since both were measured for the old items. A bar
// height of 0 makes BarRectOnScreen lay the bar out again.
void Changed(Menu* m)
{
    for (auto& it : m->items) it.rect = RECT{};
    m->barHeight = 0;
}

} // namespace

} // namespace vesk::win::menus

using namespace vesk::win;
using namespace vesk::win::menus;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu)
{
    UserLock g(UserMutex());
    return Tab().menus.count(menu) ? TRUE : FALSE;
}

// Erases the menu first and then destroys the sub-menus it collected, recursively. With the parent
// already gone from the table, two menus that contain each other end the recursion instead of
// going round in it.
BOOL DestroyMenu(HMENU menu)
{
    std::vector<HMENU> subs;
    {
        UserLock g(UserMutex());
        Menu* m = FindMenu(menu);
        if (!m) return FALSE;
        for (auto& it : m->items)
            if (it.sub) subs.push_back(it.sub);
        Tab().menus.erase(menu);
    }
    for (HMENU s : subs) {
        UserLock g(UserMutex());
        if (Tab().menus.count(s)) DestroyMenu(s);
    }
    return TRUE;
}

// Inserts before the item named by position. By command that item may sit in a sub-menu, and the
// new one then goes there. If nothing matches, the item is appended to `menu` itself.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCWSTR text)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    MenuItem it;
    if (!ItemFromFlags(it, flags, idNew, text)) return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // With 3 items, position 1 inserts before the second, while 3, 7 and 0xFFFFFFFF append.
        if (position != 0xFFFFFFFFu && position < m->items.size()) at = position;
    } else {
        Menu* where = nullptr;
        int i = ItemIndex(m, position, flags, &where);
        if (i >= 0) {
            m = where;
            at = static_cast<size_t>(i);
        }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    Changed(m);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNew, LPCWSTR text)
{
    return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idNew, text);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCWSTR text)
{
    UserLock g(UserMutex());
    Menu* where = nullptr;
    const int i = FindItem(menu, position, flags, &where);
    if (i < 0) return FALSE;
    // Works on a copy, so a bad sub-menu handle in the new values leaves the old item whole. The
    // copy also carries over the check-mark bitmaps.
    MenuItem it = where->items[static_cast<size_t>(i)];
    HMENU oldSub = it.sub;
    if (!ItemFromFlags(it, flags, idNew, text)) return FALSE;
    where->items[static_cast<size_t>(i)] = std::move(it);
    if (oldSub && oldSub != where->items[static_cast<size_t>(i)].sub) DestroyMenu(oldSub);
    Changed(where);
    return TRUE;
}

namespace {
// Shared by RemoveMenu and DeleteMenu. Without destroy the sub-menu stays in the table, and the
// caller has to reuse or destroy it.
BOOL TakeOut(HMENU menu, UINT position, UINT flags, bool destroy)
{
    UserLock g(UserMutex());
    Menu* where = nullptr;
    const int i = FindItem(menu, position, flags, &where);
    if (i < 0) return FALSE;
    HMENU sub = where->items[static_cast<size_t>(i)].sub;
    where->items.erase(where->items.begin() + i);
    Changed(where);
    if (destroy && sub) DestroyMenu(sub);
    return TRUE;
}
} // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, true); }

namespace {

// Applies the fields chosen by fMask in a fixed order. The sub-menu check can fail after earlier
// fields were written, so callers pass a fresh item or a copy and store it only on success.
bool ApplyInfo(MenuItem& it, LPCMENUITEMINFO info)
{
    UINT mask = info->fMask;
    if (mask & MIIM_TYPE) {
        // The old form: type bits and the data that goes with them.
        it.type = info->fType;
        if (info->fType & MFT_BITMAP) {
            it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
            it.text.clear();
        } else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            it.text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
        }
    }
    // Takes the new type bits but keeps the present bitmap bit, whatever the caller passed for it;
    // here that bit changes through MIIM_TYPE alone.
    if (mask & MIIM_FTYPE) it.type = (it.type & MFT_BITMAP) | (info->fType & ~MFT_BITMAP);
    if (mask & MIIM_STRING) it.text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
    if (mask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
    if (mask & MIIM_STATE) it.state = info->fState;
    if (mask & MIIM_ID) it.id = info->wID;
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu && !FindMenu(info->hSubMenu)) return false;
        it.sub = info->hSubMenu;
    }
    if (mask & MIIM_CHECKMARKS) {
        it.checked = info->hbmpChecked;
        it.unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) it.data = info->dwItemData;
    return true;
}

bool InfoOk(LPCMENUITEMINFO info)
{
    if (!info || info->cbSize < sizeof(UINT) * 2 + sizeof(UINT) * 3 || info->cbSize > sizeof(MENUITEMINFO)) {
        Fail(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info)
{
    if (!InfoOk(info)) return FALSE;
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    MenuItem it;
    if (!ApplyInfo(it, info)) return FALSE;
    size_t at = m->items.size();
    if (byPosition) {
        if (item < m->items.size()) at = item;
    } else {
        Menu* where = nullptr;
        int i = ItemIndex(m, item, MF_BYCOMMAND, &where);
        if (i >= 0) {
            m = where;
            at = static_cast<size_t>(i);
        }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    Changed(m);
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info)
{
    if (!InfoOk(info)) return FALSE;
    UserLock g(UserMutex());
    Menu* where = nullptr;
    const int i = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &where);
    if (i < 0) return FALSE;
    MenuItem copy = where->items[static_cast<size_t>(i)];
    if (!ApplyInfo(copy, info)) return FALSE;
    where->items[static_cast<size_t>(i)] = std::move(copy);
    Changed(where);
    return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info)
{
    if (!InfoOk(info)) return FALSE;
    UserLock g(UserMutex());
    Menu* where = nullptr;
    const int i = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &where);
    if (i < 0) return FALSE;
    const MenuItem& it = where->items[static_cast<size_t>(i)];
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
    if (mask & MIIM_STATE) info->fState = it.state;
    if (mask & MIIM_ID) info->wID = it.id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it.sub;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it.checked;
        info->hbmpUnchecked = it.unchecked;
    }
    if (mask & MIIM_DATA) info->dwItemData = it.data;
    if (mask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
    bool wantsText = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
    if ((mask & MIIM_TYPE) && (it.type & MFT_BITMAP)) info->dwTypeData = reinterpret_cast<LPWSTR>(it.bitmap);
    if (wantsText) {
        // No buffer: only the length; a buffer: as much as fits, terminated.
        UINT len = static_cast<UINT>(it.text.size());
        // cch is the buffer size on the way in and the count copied, without the terminator, on
        // the way out. For "Open" and cch 3, two characters fit: "Op" is written and cch becomes
        // 2. Without a buffer it becomes 4.
        if (info->dwTypeData && info->cch) {
            UINT n = std::min(len, info->cch - 1);
            std::copy_n(it.text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = n;
        } else {
            info->cch = len;
        }
    }
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return 0xFFFFFFFFu;
    auto& it = m->items[static_cast<size_t>(pos)];
    return it.sub ? 0xFFFFFFFFu : it.id;
}

int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int max, UINT flags)
{
    UserLock g(UserMutex());
    Menu* where = nullptr;
    const int i = FindItem(menu, item, flags, &where);
    if (i < 0) return 0;
    const auto& text = where->items[static_cast<size_t>(i)].text;
    if (!buffer || max <= 0) return static_cast<int>(text.size());
    // One place is kept for the terminator: "&Open\tCtrl+O" has 12 characters, and with max 6 the
    // first five, "&Open", are copied.
    int n = std::min(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return 0xFFFFFFFFu;
    Menu* where = nullptr;
    int i = ItemIndex(m, item, flags, &where);
    if (i < 0) return 0xFFFFFFFFu;
    const auto& it = where->items[static_cast<size_t>(i)];
    UINT r = it.type | it.state;
    if (it.sub) {
        // A pop-up: its item count in the high byte of the low word.
        Menu* s = FindMenu(it.sub);
        // Three entries in the sub-menu give 0x0300, plus MF_POPUP and the low byte of the item's
        // own bits. A sub-menu that no longer exists counts as 0.
        r = (r & 0xFF) | MF_POPUP | ((s ? static_cast<UINT>(s->items.size()) : 0u) << 8);
    }
    return r;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return 0xFFFFFFFFu;
    Menu* where = nullptr;
    int i = ItemIndex(m, item, check, &where);
    if (i < 0) return 0xFFFFFFFFu;
    auto& it = where->items[static_cast<size_t>(i)];
    DWORD old = it.state & MF_CHECKED;
    it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// All three items are looked up first and must lie in the same menu, so a failed call changes
// nothing.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    Menu* where = nullptr;
    int a = ItemIndex(m, first, flags, &where);
    Menu* where2 = nullptr;
    int b = ItemIndex(m, last, flags, &where2);
    Menu* where3 = nullptr;
    int c = ItemIndex(m, check, flags, &where3);
    if (a < 0 || b < 0 || c < 0 || where != where2 || where != where3) {
        Fail(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if (a > b) std::swap(a, b);
    for (int i = a; i <= b; ++i) {
        auto& it = where->items[static_cast<size_t>(i)];
        if (it.type & MFT_SEPARATOR) continue;
        if (i == c) {
            it.state |= MFS_CHECKED;
            it.type |= MFT_RADIOCHECK;
        } else {
            it.state &= ~MFS_CHECKED;
        }
    }
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return -1;
    Menu* where = nullptr;
    int i = ItemIndex(m, item, enable, &where);
    if (i < 0) return -1;
    auto& it = where->items[static_cast<size_t>(i)];
    UINT old = it.state & (MF_GRAYED | MF_DISABLED);
    it.state = (it.state & ~MFS_GRAYED) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

HMENU GetSubMenu(HMENU menu, int pos)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(pos)].sub;
}

// Looks in this menu alone, not in its sub-menus. Item 0xFFFFFFFF leaves target at -1, which
// equals no index, so the last loop clears the mark from the whole menu.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    int target = -1;
    if (item != 0xFFFFFFFFu) {
        if (byPos) {
            if (item < m->items.size()) target = static_cast<int>(item);
        } else {
            for (size_t i = 0; i < m->items.size(); ++i)
                if (m->items[i].id == item) target = static_cast<int>(i);
        }
        if (target < 0) {
            Fail(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        it.state = static_cast<int>(i) == target ? (it.state | MFS_DEFAULT) : (it.state & ~MFS_DEFAULT);
    }
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT flags)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m) return 0xFFFFFFFFu;
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        if (!(it.state & MFS_DEFAULT)) continue;
        if ((it.state & MFS_GRAYED) && !(flags & GMDI_USEDISABLED)) return 0xFFFFFFFFu;
        if (it.sub && (flags & GMDI_GOINTOPOPUPS)) {
            // The default inside the sub-menu is preferred; if that has no usable one, this item
            // itself is the answer.
            UINT r = GetMenuDefaultItem(it.sub, byPos, flags);
            if (r != 0xFFFFFFFFu) return r;
        }
        return byPos ? static_cast<UINT>(i) : it.id;
    }
    // Having no default is not an error, so the last error is cleared to tell this result from a
    // bad handle, which FindMenu reports.
    SetLastError(ERROR_SUCCESS);
    return 0xFFFFFFFFu;
}

// --- Templates

namespace {
// Adds the template items to `menu` in order, filling a pop-up before attaching it. On false the
// items already added stay in `menu`, for the caller to destroy.
bool Build(HMENU menu, const std::vector<MenuTemplateItem>& items)
{
    for (const auto& t : items) {
        if (t.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!Build(sub, t.items) || !AppendMenu(menu, t.flags, reinterpret_cast<UINT_PTR>(sub), t.text)) {
                // Until AppendMenu succeeds no item refers to the new sub-menu, so destroying the
                // parent would not reach it.
                DestroyMenu(sub);
                return false;
            }
        } else if (!AppendMenu(menu, t.flags, t.id, t.text)) {
            return false;
        }
    }
    return true;
}
} // namespace

void RegisterMenuTemplate(UINT id, std::vector<MenuTemplateItem> items)
{
    UserLock g(UserMutex());
    Tab().templates[id] = std::move(items);
}

HMENU LoadMenuIndirect(const MenuTemplate* tmpl)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU m = CreateMenu();
    if (!Build(m, tmpl->items)) {
        DestroyMenu(m);
        return nullptr;
    }
    return m;
}

HMENU LoadMenu(HINSTANCE, LPCWSTR name)
{
    MenuTemplate t;
    {
        UserLock g(UserMutex());
        auto it = IS_INTRESOURCE(name) ? Tab().templates.find(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
                                       : Tab().templates.end();
        if (it == Tab().templates.end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Copied under the lock, so the build can run without holding it even if the id is
        // registered again meanwhile.
        t.items = it->second;
    }
    return LoadMenuIndirect(&t);
}

char16_t vesk::win::menus::UpperChar(char16_t c)
{
    char16_t buf[1] = {c};
    CharUpperBuff(buf, 1);
    return buf[0];
}
