// Window data: text, window longs and subclassing, properties, enabled and
// visible state.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"

#include <algorithm>
#include <cstring>

using namespace vesk::win;

// The text travels as a message, so the window procedure and its subclasses decide what is stored
// and whether the call succeeds.
BOOL SetWindowText(HWND hwnd, LPCWSTR text)
{
    if (!GetWnd(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!GetWnd(hwnd)) return 0;
    if (!buffer || maxCount <= 0) return 0;
    // Leaves an empty string behind if the window procedure does not fill the buffer.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!GetWnd(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Reads the stored text directly under the lock and sends no message, so no window procedure runs.
// A text of 10 characters with maxCount 5 gives 4 characters and a zero.
int InternalGetWindowText(HWND hwnd, LPWSTR buffer, int maxCount)
{
    auto w = GetWnd(hwnd);
    if (!w || !buffer || maxCount <= 0) return 0;
    UserLock g(UserMutex());
    int n = std::min<int>(static_cast<int>(w->text.size()), maxCount - 1);
    std::memcpy(buffer, w->text.data(), static_cast<std::size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

// --- Window longs ------------------------------------------------------------

namespace {

// Works in steps so that the user lock is not held while messages are sent. Their handlers may
// destroy the window, which is why it is looked up again after WM_STYLECHANGING instead of being
// kept from the first step.
LONG_PTR ChangeStyle(HWND hwnd, int index, DWORD value)
{
    DWORD old;
    {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        old = index == GWL_STYLE ? w->style : w->exStyle;
    }
    // The handler of WM_STYLECHANGING can edit styleNew through the pointer, so from here on
    // ss.styleNew counts and not value.
    STYLESTRUCT ss{old, value};
    SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        if (index == GWL_STYLE) {
            // A child stays a child and a top-level stays one: the tree does not change here.
            DWORD keep = w->style & WS_CHILD;
            // WS_CHILD is taken from the present style. For a child window, a request of
            // 0x10000000 is stored as 0x50000000, because its 0x40000000 bit is kept.
            w->style = (ss.styleNew & ~WS_CHILD) | keep;
        } else {
            w->exStyle = ss.styleNew;
        }
        // Read back so that WM_STYLECHANGED reports what was really stored, including the WS_CHILD
        // bit that was kept.
        ss.styleNew = index == GWL_STYLE ? w->style : w->exStyle;
    }
    {
        auto w = GetWndQuiet(hwnd);
        bool displayed = false;
        DWORD style = 0, ex = 0;
        HWND owner = nullptr;
        if (w) {
            UserLock g(UserMutex());
            displayed = IsDisplayed(w.get());
            style = w->style;
            ex = w->exStyle;
            owner = w->owner ? w->owner->hwnd : nullptr;
        }
        // The values were copied under the lock, and the backend is called after it is released.
        if (displayed) CurrentDisplayBackend()->TopLevelStyleChanged(hwnd, style, ex, owner);
    }
    SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    // The handlers may have left an error behind; clearing it lets the caller tell an old style of
    // 0 from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<LONG_PTR>(old);
}

// procChain holds the procedures from the original at the front to the current one at the back.
// From [A, B, C], putting back A means that B leaves: the chain becomes [A, C], removedProcs
// records B -> A, and C stays current. CallWindowProc uses that record when C still calls B. The
// caller must hold the user lock.
WNDPROC SetProc(Wnd& w, WNDPROC p)
{
    WNDPROC old = w.proc;
    if (w.procChain.empty()) w.procChain.push_back(w.proc);
    // Null or the current procedure changes nothing but still returns the current one.
    if (!p || p == w.proc) return old;
    auto& chain = w.procChain;
    // A procedure that already left stands for the one it handed messages to.
    WNDPROC target = p;
    // Continuing the example, C later puts back B, which has left; the record B -> A turns the
    // target into A, so C is the one taken out and [A] remains. The limit of 64 steps ends the
    // search if the records form a loop.
    for (int guard = 0; guard < 64 && std::find(chain.begin(), chain.end(), target) == chain.end(); ++guard) {
        auto it = std::find_if(w.removedProcs.begin(), w.removedProcs.end(), [&](auto& e) { return e.first == target; });
        if (it == w.removedProcs.end()) break;
        target = it->second;
    }
    auto it = std::find(chain.begin(), chain.end(), target);
    if (it != chain.end() && it + 1 != chain.end()) {
        // Putting back the procedure a subclass replaced: that subclass leaves
        // the chain wherever it is in it.
        WNDPROC leaving = *(it + 1);
        chain.erase(it + 1);
        w.removedProcs.emplace_back(leaving, target);
    } else {
        auto& rem = w.removedProcs;
        // p goes on top as a new subclass. An old record for it has to go, or CallWindowProc would
        // skip p and call the procedure below it. This also covers a subclass that left and is
        // installed again.
        rem.erase(std::remove_if(rem.begin(), rem.end(), [&](auto& e) { return e.first == p; }), rem.end());
        chain.push_back(p);
    }
    w.proc = chain.back();
    return old;
}

// GWLP_HWNDPARENT set on a top-level window changes its owner (children
// change parents with SetParent only).
LONG_PTR SetOwner(const WndPtr& w, HWND newOwner)
{
    HWND old = nullptr, owner = nullptr;
    DWORD style = 0, ex = 0;
    bool displayed;
    {
        UserLock g(UserMutex());
        // A child window is left untouched and 0 is returned.
        if (!IsTopLevel(w.get())) return 0;
        old = w->owner ? w->owner->hwnd : nullptr;
        auto o = GetWndQuiet(newOwner);
        // An owner is always a top-level window, so a child passed in stands for the top-level
        // window it belongs to. If no window is found, the owner is cleared.
        Wnd* candidate = o ? TopLevelOf(o.get()) : nullptr;
        // An owner chain never comes back to the window itself.
        for (Wnd* c = candidate; c; c = c->owner)
            if (c == w.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
        w->owner = candidate;
        owner = w->owner ? w->owner->hwnd : nullptr;
        style = w->style;
        ex = w->exStyle;
        displayed = IsDisplayed(w.get());
    }
    // Called after the lock is released, with the values read while it was held.
    if (displayed) CurrentDisplayBackend()->TopLevelStyleChanged(w->hwnd, style, ex, owner);
    return reinterpret_cast<LONG_PTR>(old);
}

// Common body of the window long and word functions. An index of zero or more is a byte offset
// into the window's extra bytes; a negative one selects a field, and width then plays no part.
LONG_PTR WindowLong(HWND hwnd, int index, bool set, LONG_PTR value, std::size_t width)
{
    auto w = GetWnd(hwnd);
    if (!w) return 0;
    // Style and owner changes branch off before the lock is taken, because they send messages or
    // call the display backend and do their own locking.
    if (set && (index == GWL_STYLE || index == GWL_EXSTYLE))
        return ChangeStyle(hwnd, index, static_cast<DWORD>(value));
    if (set && index == GWLP_HWNDPARENT) return SetOwner(w, reinterpret_cast<HWND>(value));
    UserLock g(UserMutex());
    SetLastError(ERROR_SUCCESS);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + width > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR old = 0;
        if (width == sizeof(LONG)) {
            // Read through a LONG so that the sign is carried over: four bytes of 0xFF give -1,
            // where copying them into the wider zeroed value would give 4294967295. WORD below is
            // unsigned and widens with zeros.
            LONG v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            old = v;
        } else if (width == sizeof(WORD)) {
            WORD v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            old = v;
        } else {
            std::memcpy(&old, w->extra.data() + index, width);
        }
        if (set) {
            if (width == sizeof(LONG)) {
                LONG v = static_cast<LONG>(value);
                std::memcpy(w->extra.data() + index, &v, sizeof v);
            } else {
                std::memcpy(w->extra.data() + index, &value, width);
            }
        }
        return old;
    }
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: {
        LONG_PTR old = w->userData;
        if (set) w->userData = value;
        return old;
    }
    case GWLP_ID: {
        LONG_PTR old = w->id;
        if (set) w->id = value;
        return old;
    }
    case GWLP_HINSTANCE: {
        LONG_PTR old = reinterpret_cast<LONG_PTR>(w->instance);
        if (set) w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    }
    // Only reads arrive here, since writes went to SetOwner. A top-level window answers its owner,
    // a child its parent.
    case GWLP_HWNDPARENT:
        if (IsTopLevel(w.get())) return reinterpret_cast<LONG_PTR>(w->owner ? w->owner->hwnd : nullptr);
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->hwnd : nullptr);
    case GWLP_WNDPROC:
        if (set) {
            // The procedure can be replaced only from the window's own thread; reading it is open
            // to other threads.
            if (w->tid != GetCurrentThreadId()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            return reinterpret_cast<LONG_PTR>(SetProc(*w, reinterpret_cast<WNDPROC>(value)));
        }
        return reinterpret_cast<LONG_PTR>(w->proc);
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

} // namespace

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return WindowLong(hwnd, index, false, 0, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    return WindowLong(hwnd, index, true, value, sizeof(LONG_PTR));
}
LONG GetWindowLong(HWND hwnd, int index)
{
    // Fields are cut to 32 bits, so a pointer-sized value needs GetWindowLongPtr.
    return static_cast<LONG>(WindowLong(hwnd, index, false, 0, sizeof(LONG)));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(WindowLong(hwnd, index, true, value, sizeof(LONG)));
}
WORD GetWindowWord(HWND hwnd, int index)
{
    return static_cast<WORD>(WindowLong(hwnd, index, false, 0, sizeof(WORD)));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc) return 0;
    // A subclass that left the chain out of order passes on to the one below it.
    if (auto w = GetWndQuiet(hwnd)) {
        // The lock covers only the search through removedProcs and is released before the
        // procedure runs.
        UserLock g(UserMutex());
        // Follows the records that SetProc left: with C -> B and B -> A, a call to C ends at A.
        // The step limit stops a loop of records.
        for (int guard = 0; guard < 64; ++guard) {
            auto it = std::find_if(w->removedProcs.begin(), w->removedProcs.end(),
                                   [&](auto& e) { return e.first == proc; });
            if (it == w->removedProcs.end()) break;
            proc = it->second;
        }
    }
    return proc(hwnd, msg, wParam, lParam);
}

// --- Properties ---------------------------------------------------------------

BOOL SetProp(HWND hwnd, LPCWSTR name, HANDLE data)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Atoms and strings are brought to the same lower-case key, so a property set under the atom
    // of "Foo" is also found as "FOO". GetProp and RemoveProp must build the key in the same way.
    std::u16string key = FoldCase(NameOf(name));
    UserLock g(UserMutex());
    for (auto& p : w->props)
        if (p.first == key) {
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(std::move(key), data);
    return TRUE;
}

// A null result may mean a missing window, a missing property or a stored null.
HANDLE GetProp(HWND hwnd, LPCWSTR name)
{
    auto w = GetWnd(hwnd);
    if (!w || !name) return nullptr;
    std::u16string key = FoldCase(NameOf(name));
    UserLock g(UserMutex());
    for (auto& p : w->props)
        if (p.first == key) return p.second;
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCWSTR name)
{
    auto w = GetWnd(hwnd);
    if (!w || !name) return nullptr;
    std::u16string key = FoldCase(NameOf(name));
    UserLock g(UserMutex());
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key) {
            // Only the entry is dropped; the handle is not closed but goes back to the caller.
            HANDLE h = it->second;
            w->props.erase(it);
            return h;
        }
    return nullptr;
}

namespace {

template <class F>
int EnumPropsCore(HWND hwnd, F call)
{
    // The callbacks run on this copy without the lock, so they may add or remove properties
    // without disturbing the loop.
    std::vector<std::pair<std::u16string, HANDLE>> copy;
    {
        auto w = GetWnd(hwnd);
        if (!w) return -1;
        UserLock g(UserMutex());
        copy = w->props;
    }
    // Stays -1 when there are no properties. Otherwise the result is that of the last callback
    // run, and a 0 from it ends the enumeration.
    int result = -1;
    // Newest first, as the property list is searched.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        result = call(*it);
        if (!result) break;
    }
    return result;
}

} // namespace

int EnumProps(HWND hwnd, PROPENUMPROC proc)
{
    if (!proc) return -1;
    // The callback sees the stored key, which is in lower case whatever spelling SetProp was
    // given.
    return EnumPropsCore(hwnd, [&](auto& p) { return proc(hwnd, p.first.c_str(), p.second); });
}

int EnumPropsEx(HWND hwnd, PROPENUMPROCEX proc, LPARAM lParam)
{
    if (!proc) return -1;
    return EnumPropsCore(hwnd, [&](auto& p) {
        // This callback type takes a writable string, so it gets a copy of its own, valid only
        // during the call.
        std::u16string name = p.first;
        return proc(hwnd, name.data(), p.second, static_cast<ULONG_PTR>(lParam));
    });
}

// --- State ----------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    {
        auto w = GetWnd(hwnd);
        if (!w) return FALSE;
        UserLock g(UserMutex());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Only enabling changes the style at this point; the disabled bit is set further down,
        // after WM_CANCELMODE.
        if (enable && wasDisabled) w->style &= ~WS_DISABLED;
    }
    if (enable) {
        if (wasDisabled) SendMessage(hwnd, WM_ENABLE, TRUE, 0);
        // The window was passed over for activation only because it was
        // disabled (a modal dialog ending): with no other window active it
        // takes the activation now.
        ThreadQueue& q = CurrentQueue();
        if (wasDisabled && q.activateWhenEnabled == hwnd) {
            // Cleared before activating, so the pending request is used only once.
            q.activateWhenEnabled = nullptr;
            HWND active = q.active;
            if (!active || !IsWindowVisible(active)) ActivateWindow(hwnd, WA_ACTIVE, true);
        }
        return wasDisabled ? TRUE : FALSE;
    }
    // Already disabled: no message is sent, and TRUE reports the earlier state.
    if (wasDisabled) return TRUE;
    // Sent while the window still counts as enabled, so it can end what it is doing. The handler
    // may destroy the window, hence the new look-up below.
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    {
        auto w = GetWnd(hwnd);
        if (!w) return FALSE;
        UserLock g(UserMutex());
        w->style |= WS_DISABLED;
    }
    HWND focus = GetFocus();
    // Focus is also taken from a descendant of the disabled window, while capture is released only
    // if this window itself holds it.
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    UserLock g(UserMutex());
    // Only the window's own bit counts; a disabled parent is not considered.
    return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    const bool remote = IsRemoteWindow(hwnd); // asked before the user lock is taken
    UserLock g(UserMutex());
    // Another instance's window: as that instance last showed it.
    if (remote) return (w->style & WS_VISIBLE) ? TRUE : FALSE;
    return IsVisibleChain(w.get()) ? TRUE : FALSE;
}
