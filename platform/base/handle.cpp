/*
 * Keeps the process's handles as numbers mapped to shared object references, with one mutex around
 * the map. A lookup copies the reference out while the lock is held, so another thread closing the
 * handle cannot destroy an object still in use. Closing detaches the entry first and notifies the
 * object afterwards, and duplicating gives the same object a second number.
 */
#include "platform/base/handle.h"

#include <mutex>
#include <unordered_map>

namespace vesk {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> entries;
    std::uintptr_t next = 0x1000;
};

HandleTable& Table()
{
    // Never destroyed: handles may be closed from static destructors.
    static HandleTable* table = new HandleTable;
    return *table;
}

// Pseudo handles of GetCurrentProcess/GetCurrentThread, as on Windows.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

} // namespace

// Zeroes the count before failing, so a caller that ignores the result does not act on a leftover
// value.
BOOL KernelObject::Read(void*, DWORD, DWORD* done)
{
    if (done) *done = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL KernelObject::Write(const void*, DWORD, DWORD* done)
{
    if (done) *done = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL KernelObject::Flush()
{
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    const std::uintptr_t value = t.next;
    // Values run 0x1000, 0x1004, 0x1008 and closed ones are not handed out again, so a stale
    // handle does not come to name a newer object.
    t.next += 4;
    t.entries.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h)
{
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool UnregisterHandle(HANDLE h)
{
    std::shared_ptr<KernelObject> obj;
    {
        auto& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(h));
        if (it == t.entries.end()) return false;
        // Taking the reference over keeps the object alive past the erase. If it was the last one,
        // the destructor runs on return, when the mutex is free, so clean-up may close other
        // handles without deadlocking.
        obj = std::move(it->second);
        t.entries.erase(it);
    }
    // Outside the lock: closing may run arbitrary clean-up.
    obj->OnHandleClosed();
    return true;
}

std::size_t OpenHandleCount()
{
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.entries.size();
}

} // namespace vesk

BOOL CloseHandle(HANDLE h)
{
    if (!vesk::UnregisterHandle(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE GetCurrentProcess() { return vesk::kCurrentProcess; }

HANDLE GetCurrentThread() { return vesk::kCurrentThread; }

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD options)
{
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto obj = vesk::LookupHandle(source);
    if (!obj) return FALSE;
    *target = vesk::RegisterHandle(obj);
    // The copy is registered before the source goes, so the object stays in the table throughout.
    if (options & DUPLICATE_CLOSE_SOURCE) vesk::UnregisterHandle(source);
    return TRUE;
}
