// The clipboard: the layer's own store of formats, each a global memory
// block the clipboard owns once set. CF_TEXT and CF_UNICODETEXT are made
// from each other on request. A display back end that shares the clipboard
// with other programs hears of changes and offers foreign formats through
// its ClipboardSeam.
#include "platform/win/WinInternal.h"

#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/base/thread.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vesk::win {

namespace {

// One format in the store. Entries flagged synthesized were converted from another text format or
// read from another program, so they are never counted as the program's own data.
struct Entry {
    UINT format = 0;
    HGLOBAL mem = nullptr; // null: rendered on request (WM_RENDERFORMAT)
    bool synthesized = false;
};

// Shared by all threads and guarded by mu. openTid is 0 while the clipboard is closed; openWnd can
// be null even while it is open. EmptyClipboard sets owner from openWnd, and changed collects
// edits until CloseClipboard announces them.
struct ClipboardState {
    std::recursive_mutex mu;
    DWORD openTid = 0;
    HWND openWnd = nullptr;
    HWND owner = nullptr;
    bool changed = false;
    bool foreignChanged = false; // another program changed it while open
    std::vector<Entry> entries;
};

// Allocated once and never deleted, so the store can still be used while static objects are
// destroyed at exit.
ClipboardState& Clip()
{
    static auto* s = new ClipboardState;
    return *s;
}

bool OpenedByMe(ClipboardState& c) { return c.openTid == GetCurrentThreadId(); }

Entry* Find(ClipboardState& c, UINT format)
{
    for (auto& e : c.entries)
        if (e.format == format) return &e;
    return nullptr;
}

// Copies data into a new movable block that the caller must free or hand to the store. Empty input
// still gets a one-byte block, so the handle has memory to lock.
HGLOBAL BlockOf(const void* data, std::size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (size) std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

// Copies the whole block as GlobalSize reports it, which can be more than the text in it; Convert
// therefore cuts at the first NUL. A null handle gives an empty vector.
std::vector<BYTE> BytesOf(HGLOBAL h)
{
    std::vector<BYTE> v;
    if (!h) return v;
    SIZE_T n = GlobalSize(h);
    const void* p = GlobalLock(h);
    if (p) v.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    GlobalUnlock(h);
    return v;
}

// CF_TEXT from CF_UNICODETEXT and back, up to the first NUL of the source.
HGLOBAL Convert(HGLOBAL src, UINT to)
{
    std::vector<BYTE> bytes = BytesOf(src);
    // Each conversion is called twice, first to measure and then to fill. The length is passed
    // explicitly, so n leaves out the terminator and the block adds it: u"Hi" gives n = 2 and a
    // block of 3 bytes.
    if (to == CF_TEXT || to == CF_OEMTEXT) {
        std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        text = text.substr(0, text.find(u'\0'));
        int n = WideCharToMultiByte(to == CF_OEMTEXT ? CP_OEMCP : CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
        if (n > 0)
            WideCharToMultiByte(to == CF_OEMTEXT ? CP_OEMCP : CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                out.data(), n, nullptr, nullptr);
        return BlockOf(out.c_str(), out.size() + 1);
    }
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0'));
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    // The size is in bytes, terminator included: two characters need (2 + 1) * 2 = 6. An empty
    // text still yields a block holding one NUL.
    return BlockOf(out.c_str(), (out.size() + 1) * sizeof(char16_t));
}

bool IsText(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

void FreeAll(ClipboardState& c)
{
    for (auto& e : c.entries)
        if (e.mem) GlobalFree(e.mem);
    c.entries.clear();
}

ClipboardSeam* Seam() { return CurrentDisplayBackend()->Clipboard(); }

} // namespace

} // namespace vesk::win

namespace vesk {

// Leaves out synthesized entries, so an empty result means the program itself has put nothing
// there. AvailableFormats relies on this to decide whether to ask the back end.
std::vector<UINT> LocalClipboardFormats()
{
    auto& c = win::Clip();
    std::lock_guard g(c.mu);
    std::vector<UINT> v;
    for (auto& e : c.entries)
        if (!e.synthesized) v.push_back(e.format);
    return v;
}

namespace {

// Drops the store for a new foreign owner (lock held); the owner to tell.
HWND DropForForeign(win::ClipboardState& c)
{
    // The owner is told only if it loses data of its own; a store holding nothing but cached
    // foreign reads is dropped silently.
    bool ours = std::any_of(c.entries.begin(), c.entries.end(), [](const win::Entry& e) { return !e.synthesized; });
    HWND oldOwner = ours ? c.owner : nullptr;
    win::FreeAll(c);
    c.owner = nullptr;
    c.foreignChanged = false;
    return oldOwner;
}

} // namespace

// While some thread has the clipboard open, its handles must stay valid, so the change is only
// noted here and CloseClipboard acts on it.
void ForeignClipboardChanged()
{
    HWND oldOwner = nullptr;
    {
        auto& c = win::Clip();
        std::lock_guard g(c.mu);
        if (c.openTid) {
            c.foreignChanged = true;
            return;
        }
        oldOwner = DropForForeign(c);
    }
    // Sent after the lock is released, and without waiting for a window of another thread to
    // handle it.
    if (oldOwner && IsWindow(oldOwner)) SendNotifyMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
}

// Hands out a copy, so the caller holds no handle of the store. Data may be null to test for
// presence only. A format still waiting for delayed rendering counts as absent.
bool ReadLocalClipboard(UINT format, std::vector<BYTE>* data)
{
    auto& c = win::Clip();
    std::lock_guard g(c.mu);
    auto* e = win::Find(c, format);
    if (!e || !e->mem) return false;
    if (data) *data = win::BytesOf(e->mem);
    return true;
}

} // namespace vesk

using namespace vesk::win;

// The thread that already has it open may open it again. This is not counted: the last window
// replaces the earlier one and a single CloseClipboard closes it.
BOOL OpenClipboard(HWND owner)
{
    if (owner && !GetWnd(owner)) return FALSE;
    auto& c = Clip();
    std::lock_guard g(c.mu);
    if (c.openTid && !OpenedByMe(c)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.openTid = GetCurrentThreadId();
    c.openWnd = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    bool changed;
    HWND oldOwner = nullptr;
    {
        auto& c = Clip();
        std::lock_guard g(c.mu);
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        c.openTid = 0;
        c.openWnd = nullptr;
        // The flags are taken over and reset under the lock, and the messages and the seam call
        // follow outside it, so whoever is called can use the store.
        changed = c.changed;
        c.changed = false;
        // What this thread put there is newer than the foreign change; a
        // reader's view of the old foreign contents is not.
        if (c.foreignChanged && !changed) oldOwner = vesk::DropForForeign(c);
        c.foreignChanged = false;
    }
    if (oldOwner && IsWindow(oldOwner)) SendNotifyMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    if (changed) {
        if (auto* seam = Seam()) seam->LocalClipboardChanged();
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    HWND oldOwner;
    {
        auto& c = Clip();
        std::lock_guard g(c.mu);
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        oldOwner = c.owner;
    }
    // The old owner hears of it while its data is still in the store. The lock is not held, since
    // the owner's window procedure may call clipboard functions from another thread.
    if (oldOwner && IsWindow(oldOwner)) SendMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    auto& c = Clip();
    std::lock_guard g(c.mu);
    FreeAll(c);
    // Ownership passes to the window given to OpenClipboard; if that was null, the clipboard has
    // no owner and nobody can be asked to render later.
    c.owner = c.openWnd;
    c.changed = true;
    return TRUE;
}

// On success the store owns mem and frees it when it is replaced or emptied. A null mem promises
// the format for later, to be rendered by the owner on WM_RENDERFORMAT.
HANDLE SetClipboardData(UINT format, HANDLE mem)
{
    if (!format) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& c = Clip();
    std::lock_guard g(c.mu);
    if (!OpenedByMe(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (mem && GlobalSize(mem) == 0 && GetLastError() == ERROR_INVALID_HANDLE) return nullptr;
    if (Entry* e = Find(c, format)) {
        // Setting the same handle again must not free it, as the entry goes on using it.
        if (e->mem && e->mem != mem) GlobalFree(e->mem);
        e->mem = mem;
        e->synthesized = false;
    } else {
        c.entries.push_back(Entry{format, mem, false});
    }
    // A text format set by the program replaces one made from the other.
    if (IsText(format)) {
        for (auto it = c.entries.begin(); it != c.entries.end();) {
            if (it->synthesized && IsText(it->format)) {
                if (it->mem) GlobalFree(it->mem);
                it = c.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    c.changed = true;
    // Null means failure to the caller, so a promise of delayed data returns a non-null dummy
    // value that is no real handle.
    return mem ? mem : reinterpret_cast<HANDLE>(1);
}

// Tries in turn a stored block, delayed rendering by the owner, the back end's foreign data, and
// conversion from another text format. The returned handle stays the store's: the caller must not
// free it.
HANDLE GetClipboardData(UINT format)
{
    HWND renderOwner = nullptr;
    {
        auto& c = Clip();
        std::lock_guard g(c.mu);
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        Entry* e = Find(c, format);
        if (e && e->mem) return e->mem;
        if (e && !e->mem) renderOwner = c.owner;
    }
    if (renderOwner && IsWindow(renderOwner)) {
        // Delayed rendering: the owner sets the data now.
        SendMessage(renderOwner, WM_RENDERFORMAT, format, 0);
        auto& c = Clip();
        std::lock_guard g(c.mu);
        // Looked up again because the owner's SetClipboardData may have changed the entries, which
        // makes earlier pointers into the vector invalid.
        Entry* e = Find(c, format);
        return e ? e->mem : nullptr;
    }
    auto& c = Clip();
    std::unique_lock g(c.mu);
    // Nothing of the program's own (only what was read before from another
    // program): another program's clipboard, through the back end.
    bool foreign = std::none_of(c.entries.begin(), c.entries.end(), [](const Entry& e) { return !e.synthesized; });
    if (foreign) {
        if (auto* seam = Seam()) {
            // The read waits for the display's thread, which may want the
            // store meanwhile (to ask what is available): it is not held.
            // Only this thread, which has the clipboard open, changes it.
            g.unlock();
            std::vector<BYTE> data;
            UINT from = format;
            bool got = seam->ForeignData(format, &data);
            // If CF_TEXT is wanted but not offered, CF_UNICODETEXT is read and converted; for
            // CF_UNICODETEXT it is the other way round.
            if (!got && IsText(format)) {
                from = format == CF_UNICODETEXT ? CF_TEXT : CF_UNICODETEXT;
                got = seam->ForeignData(from, &data);
            }
            if (!got) {
                SetLastError(ERROR_NOT_FOUND);
                return nullptr;
            }
            HGLOBAL h = BlockOf(data.data(), data.size());
            if (from != format) {
                HGLOBAL conv = Convert(h, format);
                GlobalFree(h);
                h = conv;
            }
            g.lock();
            // Kept so that the store frees the block and the next request finds it. The
            // synthesized flag keeps the store counted as foreign for other formats.
            c.entries.push_back(Entry{format, h, true});
            return h;
        }
    }
    if (IsText(format)) {
        for (UINT from : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
            Entry* src = Find(c, from);
            // Only text the program set itself serves as a source, never the result of an earlier
            // conversion or a promise without data.
            if (!src || !src->mem || from == format || src->synthesized) continue;
            HGLOBAL h = Convert(src->mem, format);
            if (!h) return nullptr;
            c.entries.push_back(Entry{format, h, true});
            return h;
        }
    }
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
}

namespace {

std::vector<UINT> AvailableFormats()
{
    std::vector<UINT> v = vesk::LocalClipboardFormats();
    // Asked without holding the store: another program's answer comes
    // through the display's thread, which may be reading the store itself.
    if (v.empty())
        if (auto* seam = Seam()) v = seam->ForeignFormats();
    bool text = std::any_of(v.begin(), v.end(), IsText);
    if (text) {
        // Lists what GetClipboardData can convert: a program that set only CF_TEXT is shown with
        // CF_TEXT followed by CF_UNICODETEXT.
        for (UINT f : {CF_UNICODETEXT, CF_TEXT})
            if (std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
    }
    return v;
}

} // namespace

BOOL IsClipboardFormatAvailable(UINT format)
{
    auto v = AvailableFormats();
    return std::find(v.begin(), v.end(), format) != v.end() ? TRUE : FALSE;
}

// Passing 0 gives the first format and passing a format gives the one after it. The list is built
// anew on each call, and a format no longer in it ends the enumeration.
UINT EnumClipboardFormats(UINT format)
{
    {
        auto& c = Clip();
        std::lock_guard g(c.mu);
        if (!OpenedByMe(c)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return 0;
        }
    }
    auto v = AvailableFormats();
    // Cleared after the list is built, so a return of 0 at the end of the list can be told from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    if (format == 0) return v.empty() ? 0 : v.front();
    auto it = std::find(v.begin(), v.end(), format);
    if (it == v.end() || ++it == v.end()) return 0;
    return *it;
}

int CountClipboardFormats() { return static_cast<int>(AvailableFormats().size()); }

UINT RegisterClipboardFormat(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The atom itself is the format number, so registering the same name again gives the same
    // format.
    return AddGlobalAtom(name);
}

int GetClipboardFormatName(UINT format, LPWSTR name, int maxCount)
{
    if (!name || maxCount <= 0) return 0;
    // Only numbers from 0xC000 up are atoms with a name; predefined formats such as CF_TEXT fail
    // here.
    std::u16string n = format >= 0xC000 ? GlobalAtomName(static_cast<ATOM>(format)) : std::u16string();
    if (n.empty()) {
        name[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Room is kept for the terminator: a name of 10 characters with maxCount 5 is cut to 4, and 4
    // is returned.
    int count = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
    std::memcpy(name, n.data(), static_cast<std::size_t>(count) * sizeof(WCHAR));
    name[count] = 0;
    return count;
}

HWND GetClipboardOwner()
{
    auto& c = Clip();
    std::lock_guard g(c.mu);
    return IsWindow(c.owner) ? c.owner : nullptr;
}

// Null means either that the clipboard is closed or that it was opened without a window.
HWND GetOpenClipboardWindow()
{
    auto& c = Clip();
    std::lock_guard g(c.mu);
    return c.openTid ? c.openWnd : nullptr;
}
