// The client side of the DDE management library without servers: the
// handles keep their data for as long as their instance lives, so a program
// that frees what it made, or ends its instance, leaks nothing.
#include "platform/win/ddeml.h"

#include "platform/base/globalmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Keeps DDE instances, string handles and data handles in one process-wide registry, and packs
// value pairs into global memory for DDE messages. The Dde functions that use the registry take
// its lock first, then look up the instance by id or, for data handles, by searching for the
// owner. Handles are map keys rather than addresses, so an unknown or freed one is simply not
// found. Erasing an instance drops its strings and data with it. The packing functions at the end
// use no registry and agree among themselves through IsPacked.
struct Instance {
    UINT lastError = DMLERR_NO_ERROR;
    std::map<HSZ, std::u16string> strings;
    std::map<HDDEDATA, std::vector<BYTE>> data;
};

// Find and OwnerOf do not lock: the caller must hold `lock` for the lookup and for as long as it
// uses the returned pointer. The mutex is not recursive, so code holding it must not call a public
// Dde function that locks.
struct Registry {
    std::mutex lock;
    DWORD nextInstance = 1;
    std::uintptr_t nextHandle = 1;
    std::map<DWORD, std::unique_ptr<Instance>> instances;

    Instance* Find(DWORD id)
    {
        auto it = instances.find(id);
        return it == instances.end() ? nullptr : it->second.get();
    }
    // The instance that owns a data handle, or null.
    Instance* OwnerOf(HDDEDATA handle)
    {
        // The data functions receive no instance id, so the owner has to be searched for.
        for (auto& [id, instance] : instances)
            if (instance->data.count(handle)) return instance.get();
        return nullptr;
    }
    // One counter serves both handle kinds and all instances, giving 16, 32, 48 and so on. It
    // starts at 1, so the first handle is not null.
    template <class H> H NewHandle() { return reinterpret_cast<H>(nextHandle++ * 16); }
};

Registry& Dde()
{
    static Registry registry;
    return registry;
}

} // namespace

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK, DWORD, DWORD)
{
    // A nonzero id on entry is refused, so an existing instance cannot be initialised again.
    if (!instance || *instance != 0) return DMLERR_INVALIDPARAMETER;
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    const DWORD id = r.nextInstance++;
    r.instances[id] = std::make_unique<Instance>();
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    return r.instances.erase(instance) ? TRUE : FALSE;
}

UINT DdeGetLastError(DWORD instance)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.Find(instance);
    if (!i) return DMLERR_DLL_NOT_INITIALIZED;
    const UINT error = i->lastError;
    // Reading resets the error, so a second call reports DMLERR_NO_ERROR until something fails
    // again.
    i->lastError = DMLERR_NO_ERROR;
    return error;
}

HSZ DdeCreateStringHandle(DWORD instance, LPCWSTR text, int)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.Find(instance);
    if (!i) return nullptr;
    if (!text) {
        i->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    // Equal texts get separate handles, each to be freed on its own.
    HSZ handle = r.NewHandle<HSZ>();
    i->strings[handle] = text;
    return handle;
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.Find(instance);
    return i && i->strings.erase(hsz) ? TRUE : FALSE;
}

DWORD DdeQueryString(DWORD instance, HSZ hsz, LPWSTR buffer, DWORD cch, int)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.Find(instance);
    if (!i) return 0;
    auto it = i->strings.find(hsz);
    if (it == i->strings.end()) return 0;
    const std::u16string& text = it->second;
    if (buffer && cch > 0) {
        // `cch` counts the closing zero: "topic" with a `cch` of 4 copies "top" and returns 3. A
        // null buffer or a `cch` of 0 returns the full length, 5.
        const size_t n = std::min<size_t>(text.size(), cch - 1);
        std::memcpy(buffer, text.data(), n * sizeof(char16_t));
        buffer[n] = 0;
        return static_cast<DWORD>(n);
    }
    return static_cast<DWORD>(text.size());
}

HCONV DdeConnect(DWORD instance, HSZ, HSZ, PCONVCONTEXT)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    if (Instance* i = r.Find(instance)) i->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
}

BOOL DdeDisconnect(HCONV) { return FALSE; }

HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD count, DWORD offset, HSZ, UINT, UINT)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.Find(instance);
    if (!i) return nullptr;
    // The vector starts zeroed, so the bytes before `offset` are 0, as is the whole block when
    // `source` is null. A count of 4 at offset 2 makes 6 bytes.
    std::vector<BYTE> bytes(static_cast<size_t>(count) + offset);
    if (source && count) std::memcpy(bytes.data() + offset, source, count);
    HDDEDATA handle = r.NewHandle<HDDEDATA>();
    i->data[handle] = std::move(bytes);
    return handle;
}

DWORD DdeGetData(HDDEDATA data, LPBYTE destination, DWORD max, DWORD offset)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.OwnerOf(data);
    if (!i) return 0;
    // OwnerOf has just found the key, so operator[] cannot insert a new entry here.
    const std::vector<BYTE>& bytes = i->data[data];
    // An offset equal to the size passes and yields 0 bytes; a larger one would make the
    // subtraction below wrap around.
    if (offset > bytes.size()) return 0;
    const size_t available = bytes.size() - offset;
    if (!destination) return static_cast<DWORD>(available);
    const size_t n = std::min<size_t>(available, max);
    std::memcpy(destination, bytes.data() + offset, n);
    return static_cast<DWORD>(n);
}

BOOL DdeFreeDataHandle(HDDEDATA data)
{
    Registry& r = Dde();
    std::lock_guard g(r.lock);
    Instance* i = r.OwnerOf(data);
    return i && i->data.erase(data) ? TRUE : FALSE;
}

HDDEDATA DdeClientTransaction(LPBYTE, DWORD, HCONV conv, HSZ, UINT, UINT, DWORD, LPDWORD result)
{
    if (result) *result = 0;
    // Every conversation would come from DdeConnect, which makes none.
    (void)conv;
    return nullptr;
}

// --- DDE message parameters -----------------------------------------------------

namespace {

// Packing, unpacking and freeing must all use this one test, or a plain value would be taken for a
// memory handle.
bool IsPacked(UINT msg)
{
    return msg == WM_DDE_ACK || msg == WM_DDE_ADVISE || msg == WM_DDE_DATA || msg == WM_DDE_POKE;
}

} // namespace

LPARAM PackDDElParam(UINT msg, UINT_PTR lo, UINT_PTR hi)
{
    // A single value may come in either half; `hi` wins if it is not zero. UnpackDDElParam returns
    // it in `hi` in both cases.
    if (!IsPacked(msg)) return static_cast<LPARAM>(hi ? hi : lo);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2 * sizeof(UINT_PTR));
    if (!mem) return 0;
    auto* pair = static_cast<UINT_PTR*>(GlobalLock(mem));
    pair[0] = lo;
    pair[1] = hi;
    GlobalUnlock(mem);
    // The block now belongs to whoever receives the message.
    return reinterpret_cast<LPARAM>(mem);
}

BOOL UnpackDDElParam(UINT msg, LPARAM lParam, UINT_PTR* lo, UINT_PTR* hi)
{
    if (!IsPacked(msg)) {
        if (lo) *lo = 0;
        if (hi) *hi = static_cast<UINT_PTR>(lParam);
        return TRUE;
    }
    // Cleared before the checks, so a failed unpack leaves zeros rather than old values.
    if (lo) *lo = 0;
    if (hi) *hi = 0;
    auto mem = reinterpret_cast<HGLOBAL>(lParam);
    if (!mem || GlobalSize(mem) < 2 * sizeof(UINT_PTR)) return FALSE;
    const auto* pair = static_cast<const UINT_PTR*>(GlobalLock(mem));
    if (!pair) return FALSE;
    if (lo) *lo = pair[0];
    if (hi) *hi = pair[1];
    // The values are copied out but the block lives on; it still needs FreeDDElParam.
    GlobalUnlock(mem);
    return TRUE;
}

BOOL FreeDDElParam(UINT msg, LPARAM lParam)
{
    if (!IsPacked(msg) || !lParam) return TRUE;
    // GlobalFree returns null on success.
    return GlobalFree(reinterpret_cast<HGLOBAL>(lParam)) == nullptr ? TRUE : FALSE;
}

LPARAM ReuseDDElParam(LPARAM lParam, UINT msgIn, UINT msgOut, UINT_PTR lo, UINT_PTR hi)
{
    // The old block is gone after this, so the caller must have unpacked what it needs; `lo` and
    // `hi` are plain values and unaffected.
    FreeDDElParam(msgIn, lParam);
    return PackDDElParam(msgOut, lo, hi);
}
