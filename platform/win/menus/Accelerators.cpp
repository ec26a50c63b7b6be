// Keyboard accelerator tables and their translation into commands.
#include "platform/win/menus/Menu.h"

#include "platform/win/WinInternal.h"

#include <map>
#include <unordered_map>

using namespace vesk::win;
using namespace vesk::win::menus;

namespace {

// Stores keyboard accelerator tables and turns key messages into menu commands. Tables registered
// under a numeric id act as templates: LoadAccelerators copies one into a new live table with its
// own handle, as CreateAcceleratorTable does for a caller's array. TranslateAccelerator matches a
// message against a live table, looks the command up in the window's menus to learn whether it is
// disabled or a system command, and sends it. Both stores are guarded by the user mutex, which
// TranslateAccelerator releases before it sends messages.
struct AccelTables {
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    std::map<UINT, std::vector<ACCEL>> registered;
    // Next handle value, raised by 4 per table (0x20000, 0x20004...) and not lowered on
    // destruction, so a stale handle doesn't come to mean a newer table.
    uintptr_t next = 0x20000;
};

// Hold UserMutex while using the result. The object is allocated once and not deleted, so it stays
// usable while other statics are destroyed at exit.
AccelTables& Acc()
{
    static AccelTables* t = new AccelTables;
    return *t;
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Where the command sits in the window's menus: the bar first, then the system menu.
struct Found {
    HMENU top = nullptr;   // the bar or system menu
    HMENU popup = nullptr; // the pop-up holding the item (null when on the bar itself)
    int popupPos = -1;     // the pop-up's position in its parent
    bool system = false;
    bool disabled = false;
};

// Finds cmd in the items of top or below its pop-ups. On failure *out is left untouched, which
// lets the caller try a second menu with the same Found.
bool FindIn(HMENU top, UINT cmd, Found* out)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(top);
    if (!m) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        if (it.sub) {
            Menu* where = nullptr;
            Menu* s = FindMenu(it.sub);
            if (!s) continue;
            int k = ItemIndex(s, cmd, MF_BYCOMMAND, &where);
            if (k >= 0) {
                out->top = top;
                out->popup = it.sub;
                out->popupPos = static_cast<int>(i);
                // k indexes the menu returned in where, which need not be s; popup and popupPos
                // still describe the pop-up attached directly to top.
                out->disabled = (where->items[static_cast<size_t>(k)].state & MFS_GRAYED) != 0;
                return true;
            }
        } else if (it.id == cmd && !(it.type & MFT_SEPARATOR)) {
            out->top = top;
            out->disabled = (it.state & MFS_GRAYED) != 0;
            return true;
        }
    }
    return false;
}

} // namespace

HACCEL CreateAcceleratorTable(LPACCEL accels, int count)
{
    if (!accels || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UserLock g(UserMutex());
    HACCEL h = reinterpret_cast<HACCEL>(Acc().next);
    Acc().next += 4;
    Acc().tables[h] = std::vector<ACCEL>(accels, accels + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL accel)
{
    UserLock g(UserMutex());
    if (!Acc().tables.erase(accel)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// With a null out it returns the table's size, so callers can ask first and then allocate.
// Otherwise it returns the number copied: 3 for five entries and a count of 3, and 0 for a
// negative count.
int CopyAcceleratorTable(HACCEL accel, LPACCEL out, int count)
{
    UserLock g(UserMutex());
    auto it = Acc().tables.find(accel);
    if (it == Acc().tables.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    int n = static_cast<int>(it->second.size());
    if (!out) return n;
    n = std::min(n, count);
    std::copy_n(it->second.begin(), std::max(n, 0), out);
    return std::max(n, 0);
}

void RegisterAcceleratorTable(UINT id, std::vector<ACCEL> accels)
{
    UserLock g(UserMutex());
    Acc().registered[id] = std::move(accels);
}

// Only numeric ids are found; a string name fails as not found. Each successful call makes a
// separate table, to be destroyed on its own.
HACCEL LoadAccelerators(HINSTANCE, LPCWSTR name)
{
    std::vector<ACCEL> copy;
    {
        UserLock g(UserMutex());
        auto it = IS_INTRESOURCE(name) ? Acc().registered.find(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
                                       : Acc().registered.end();
        if (it == Acc().registered.end() || it->second.empty()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        copy = it->second;
    }
    return CreateAcceleratorTable(copy.data(), static_cast<int>(copy.size()));
}

// Returns nonzero when the key matched an entry, even if the command was not sent, so the caller
// should not process the message further.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A copy, because the handlers called below may destroy or change the table while hit still
    // points into it.
    std::vector<ACCEL> table;
    {
        UserLock g(UserMutex());
        auto it = Acc().tables.find(accel);
        if (it == Acc().tables.end()) {
            SetLastError(ERROR_INVALID_ACCEL_HANDLE);
            return 0;
        }
        table = it->second;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool virt = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!virt && !chr) return 0;
    BYTE mods = static_cast<BYTE>((Down(VK_SHIFT) ? FSHIFT : 0) | (Down(VK_CONTROL) ? FCONTROL : 0) |
                                  (Down(VK_MENU) ? FALT : 0));
    const ACCEL* hit = nullptr;
    for (const auto& a : table) {
        if (virt && (a.fVirt & FVIRTKEY)) {
            // Modifiers must match exactly: Ctrl+Shift+S doesn't trigger an entry for Ctrl+S.
            if (a.key == msg->wParam && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == mods) hit = &a;
        } else if (chr && !(a.fVirt & FVIRTKEY)) {
            // A character entry: Alt must match (WM_SYSCHAR carries it); Shift and Ctrl are in the character.
            bool alt = msg->message == WM_SYSCHAR;
            if (a.key == msg->wParam && ((a.fVirt & FALT) != 0) == alt) hit = &a;
        }
        if (hit) break;
    }
    if (!hit) return 0;
    ForgetMenuKeyAlone();
    UINT cmd = hit->cmd;
    Found f;
    // For a child window GetMenu gives the control id, not a menu.
    HMENU bar = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? nullptr : GetMenu(hwnd);
    if (!(bar && FindIn(bar, cmd, &f))) {
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        if (sys && FindIn(sys, cmd, &f)) f.system = true;
    }
    if (f.top && !(hit->fVirt & FNOINVERT)) {
        // As when the user opens the menu: the owner can update it first.
        SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(f.top), 0);
        if (f.popup)
            SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f.popup),
                        MAKELPARAM(f.popupPos, f.system ? 1 : 0));
        Found again;
        // Looked up again because the handlers may have just enabled or greyed the item. If they
        // removed it, the earlier state stands.
        if (FindIn(f.top, cmd, &again)) f.disabled = again.disabled;
    }
    // A command found in no menu has a null top and is sent even when the window is minimised.
    if (f.top && (f.disabled || IsIconic(hwnd))) return TRUE; // eaten, not invoked
    if (f.system)
        SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
    else
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return TRUE;
}

