// Window classes and the atom table behind class names and registered
// message and clipboard format names.
#include "platform/win/WinInternal.h"

#include "platform/base/wstring.h"

#include <algorithm>
#include <cstring>

namespace vesk::win {

namespace {

// Both containers are guarded by mu. Nothing here removes an entry, so a name's position in the
// vector stays fixed and its atom keeps its meaning for as long as the process runs: the third
// name added sits at index 2 and has atom 0xC002.
struct AtomTable {
    std::mutex mu;
    std::vector<std::u16string> names;        // index = atom - 0xC000
    std::unordered_map<std::u16string, ATOM> byFolded;
};

AtomTable& Atoms()
{
    // Allocated once and not deleted, so the table can still be used while other static objects
    // are being destroyed at exit.
    static AtomTable* t = new AtomTable;
    return *t;
}

std::vector<std::shared_ptr<WndClass>>& Classes()
{
    // The list has no lock of its own; Register, FillClassInfo and UnregisterClass take UserMutex
    // before they walk or change it.
    static auto* v = new std::vector<std::shared_ptr<WndClass>>;
    return *v;
}

} // namespace

std::u16string FoldCase(std::u16string_view s)
{
    std::u16string out(s);
    if (!out.empty()) CharLowerBuff(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

// Gives one text form for both kinds of name, so the rest of the code compares strings only. Null
// gives an empty string. An integer that has no entry in the atom table becomes "#" and its
// decimal digits: 32770 is below 0xC000, so the look-up is empty and the result is "#32770".
std::u16string NameOf(LPCWSTR nameOrAtom)
{
    if (!nameOrAtom) return {};
    if (IS_INTRESOURCE(nameOrAtom)) {
        auto n = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
        std::u16string s = GlobalAtomName(static_cast<ATOM>(n));
        if (!s.empty()) return s;
        std::u16string out = u"#";
        for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
        return out;
    }
    return std::u16string(nameOrAtom);
}

// Names that differ only in case share one atom, and the spelling kept is that of the first
// caller. Returns 0 when the table is full.
ATOM AddGlobalAtom(std::u16string_view name)
{
    auto& t = Atoms();
    std::lock_guard g(t.mu);
    auto key = FoldCase(name);
    auto it = t.byFolded.find(key);
    if (it != t.byFolded.end()) return it->second;
    // The last atom given out is 0xC000 + 0x3FFE = 0xFFFE. Without this limit the sum would in the
    // end pass 16 bits and wrap.
    if (t.names.size() >= 0x3FFF) return 0;
    ATOM a = static_cast<ATOM>(0xC000 + t.names.size());
    t.names.emplace_back(name);
    t.byFolded.emplace(std::move(key), a);
    return a;
}

ATOM FindGlobalAtom(std::u16string_view name)
{
    auto& t = Atoms();
    std::lock_guard g(t.mu);
    auto it = t.byFolded.find(FoldCase(name));
    return it == t.byFolded.end() ? 0 : it->second;
}

std::u16string GlobalAtomName(ATOM atom)
{
    auto& t = Atoms();
    std::lock_guard g(t.mu);
    // The lower bound is tested first because the unsigned subtraction would wrap for smaller
    // values. With three names stored, 0xC002 is the last valid atom and 0xC003 gives an empty
    // string.
    if (atom < 0xC000 || atom - 0xC000u >= t.names.size()) return {};
    return t.names[atom - 0xC000];
}

// A class registered for the given instance wins; failing that, the first class of that name under
// another instance is returned. No lock is taken here, so the caller must hold UserMutex.
std::shared_ptr<WndClass> FindClass(LPCWSTR name, HINSTANCE instance)
{
    if (!name) return nullptr;
    // The standard controls and the dialog class exist before anyone asks,
    // as they do on Windows; registered on the first look-up of any class.
    static bool controlsRegistered = false;
    if (!controlsRegistered) {
        // Set before the call, so a look-up made during the registration does not start it again.
        controlsRegistered = true;
        RegisterControlClasses();
    }
    std::u16string n = NameOf(name);
    std::shared_ptr<WndClass> any;
    for (auto& c : Classes()) {
        if (!EqualNoCase(c->name, n)) continue;
        if (c->instance == instance) return c;
        if (!any) any = c;
    }
    return any;
}

namespace {

// The one place where a class is added; each public and system registration ends here. On failure
// it returns 0 with the last error set and leaves the list as it was.
ATOM Register(const WNDCLASSEX& wc)
{
    // The name may be an integer packed into the pointer, so IS_INTRESOURCE has to be tested
    // before the first character is read. Both extra sizes may run from 0 to 40000 inclusive.
    if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName) || wc.cbClsExtra < 0 ||
        wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserLock g(UserMutex());
    std::u16string name = NameOf(wc.lpszClassName);
    for (auto& c : Classes()) {
        // The same name may be registered by two instances as long as neither class is
        // CS_GLOBALCLASS. If either the old or the new one is global, the second registration
        // fails whatever its instance.
        if (EqualNoCase(c->name, name) && (c->instance == wc.hInstance || (wc.style & CS_GLOBALCLASS) ||
                                           (c->style & CS_GLOBALCLASS))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_shared<WndClass>();
    c->name = name;
    // The atom depends on the name alone, so classes of the same name in different instances share
    // it.
    c->atom = AddGlobalAtom(name);
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSm = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // A string menu name is copied and menuNameId points into that copy, so the caller's buffer
    // need not outlive the call. The pointer holds only while menuName is left unchanged. An
    // integer resource id is kept as it is.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuName = wc.lpszMenuName;
        c->menuNameId = c->menuName.c_str();
    } else {
        c->menuNameId = wc.lpszMenuName;
    }
    c->extra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    Classes().push_back(c);
    return c->atom;
}

bool FillClassInfo(HINSTANCE instance, LPCWSTR className, WNDCLASSEX* out)
{
    if (!className || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    UserLock g(UserMutex());
    auto c = FindClass(className, instance);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hIconSm = c->iconSm;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuNameId;
    // This is the caller's own pointer or atom, not the stored spelling, so it lives only as long
    // as what the caller passed in.
    out->lpszClassName = className;
    return true;
}

} // namespace

// Classes the layer itself provides (the desktop's, and message-only roots).
void RegisterSystemClass(LPCWSTR name, WNDPROC proc)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    if (Register(wc)) Classes().back()->system = true;
}

// Takes the style as given and does not add CS_GLOBALCLASS as RegisterSystemClass does. The system
// mark makes UnregisterClass refuse the class.
void RegisterSystemClassEx(const WNDCLASSEX& wc)
{
    if (Register(wc)) Classes().back()->system = true;
}

} // namespace vesk::win

using namespace vesk::win;

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Zero-initialised because WNDCLASS has no small icon: hIconSm stays null.
    WNDCLASSEX ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*wc);
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance)
{
    UserLock g(UserMutex());
    auto c = FindClass(className, instance);
    // A system class is reported as if it did not exist, so callers cannot remove it.
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& v = Classes();
    // This drops only the list's reference; the object itself lives on while another shared_ptr
    // holds it.
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCWSTR className, LPWNDCLASS wc)
{
    WNDCLASSEX ex{};
    // A null wc skips FillClassInfo, so the error must be set here; in the other cases
    // FillClassInfo has already set it.
    if (!wc || !FillClassInfo(instance, className, &ex)) {
        if (!wc) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    wc->style = ex.style;
    wc->lpfnWndProc = ex.lpfnWndProc;
    wc->cbClsExtra = ex.cbClsExtra;
    wc->cbWndExtra = ex.cbWndExtra;
    wc->hInstance = ex.hInstance;
    wc->hIcon = ex.hIcon;
    wc->hCursor = ex.hCursor;
    wc->hbrBackground = ex.hbrBackground;
    wc->lpszMenuName = ex.lpszMenuName;
    wc->lpszClassName = ex.lpszClassName;
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEX wc)
{
    if (!FillClassInfo(instance, className, wc)) return FALSE;
    wc->cbSize = sizeof(WNDCLASSEX);
    return TRUE;
}

int GetClassName(HWND hwnd, LPWSTR name, int maxCount)
{
    auto w = GetWnd(hwnd);
    if (!w) return 0;
    if (!name || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Another instance's window answers the class it has there.
    std::u16string remote;
    const bool standIn = IsRemoteWindow(hwnd) && RemoteClassName(hwnd, &remote);
    UserLock g(UserMutex());
    const auto& n = standIn ? remote : w->cls->name;
    // One place is reserved for the terminator. For "Button" with maxCount 4 this is min(6, 3) =
    // 3, so the buffer receives "But" and a zero, and 3 is returned.
    int count = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
    std::memcpy(name, n.data(), static_cast<std::size_t>(count) * sizeof(WCHAR));
    name[count] = 0;
    return count;
}

namespace {

// Common body of the class long and word functions. An index of zero or more is a byte offset into
// the class's extra bytes, where width counts; a negative one selects a field, where width is
// ignored. Writes go to the class record, which its windows share.
ULONG_PTR ClassLong(HWND hwnd, int index, bool set, LONG_PTR value, std::size_t width)
{
    auto w = GetWnd(hwnd);
    if (!w) return 0;
    UserLock g(UserMutex());
    WndClass& c = *w->cls;
    if (index >= 0) {
        // The whole value has to fit: with 8 extra bytes and a width of 8, index 0 passes, but
        // index 4 needs 12 and is refused.
        if (static_cast<std::size_t>(index) + width > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        // Starts at zero because a narrower copy fills only part of it.
        ULONG_PTR old = 0;
        std::memcpy(&old, c.extra.data() + index, width);
        if (set) std::memcpy(c.extra.data() + index, &value, width);
        SetLastError(ERROR_SUCCESS);
        return old;
    }
    // Returns the field's previous value and stores the new one only when set is true. Pointer and
    // integer fields need different casts, hence the compile-time branch.
    auto swap = [&](auto& field) -> ULONG_PTR {
        using T = std::remove_reference_t<decltype(field)>;
        ULONG_PTR old;
        if constexpr (std::is_pointer_v<T>) {
            old = reinterpret_cast<ULONG_PTR>(field);
            if (set) field = reinterpret_cast<T>(value);
        } else {
            old = static_cast<ULONG_PTR>(field);
            if (set) field = static_cast<T>(value);
        }
        return old;
    };
    // Cleared first, so that a returned 0 that is a real value can be told from a failure.
    SetLastError(ERROR_SUCCESS);
    switch (index) {
    case GCLP_HBRBACKGROUND: return swap(c.background);
    case GCLP_HCURSOR: return swap(c.cursor);
    case GCLP_HICON: return swap(c.icon);
    case GCLP_HICONSM: return swap(c.iconSm);
    case GCLP_HMODULE: return swap(c.instance);
    case GCLP_WNDPROC: return swap(c.proc);
    case GCL_STYLE: return swap(c.style);
    case GCL_CBWNDEXTRA:
        // These sizes and the atom are read-only; a write leaves the switch and ends as
        // ERROR_INVALID_INDEX.
        if (set) break;
        return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA:
        if (set) break;
        return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM:
        if (set) break;
        return c.atom;
    case GCL_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuNameId);
    default: break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

} // namespace

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return ClassLong(hwnd, index, false, 0, sizeof(LONG_PTR)); }
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    return ClassLong(hwnd, index, true, value, sizeof(LONG_PTR));
}
DWORD GetClassLong(HWND hwnd, int index)
{
    // The width matters for extra bytes only, where 4 are read. A field is read whole and then cut
    // to 32 bits.
    return static_cast<DWORD>(ClassLong(hwnd, index, false, 0, index >= 0 ? sizeof(LONG) : sizeof(LONG_PTR)));
}
DWORD SetClassLong(HWND hwnd, int index, LONG value)
{
    return static_cast<DWORD>(ClassLong(hwnd, index, true, value, index >= 0 ? sizeof(LONG) : sizeof(LONG_PTR)));
}
WORD GetClassWord(HWND hwnd, int index)
{
    return static_cast<WORD>(ClassLong(hwnd, index, false, 0, index >= 0 ? sizeof(WORD) : sizeof(LONG_PTR)));
}
