#include "platform/base/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace {

constexpr DWORD kErrorDiscarded = 157;  // ERROR_DISCARDED
constexpr UINT kKnownFlags = GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_ZEROINIT | GMEM_MODIFY
                             | GMEM_DISCARDABLE | LMEM_DISCARDABLE | GMEM_NOT_BANKED | GMEM_SHARE | GMEM_NOTIFY;
constexpr UINT kMaxLocks = 0xFF;

struct Block {
    void* data = nullptr;  // null for a moveable block of size 0 (a discarded block)
    SIZE_T size = 0;
    bool moveable = false;
    bool discardable = false;
    UINT locks = 0;
};

// Moveable handles are 8 modulo 16: malloc hands out 16-byte aligned
// addresses, so a token never equals the address of a fixed block.
class Registry {
public:
    std::mutex mutex;
    std::unordered_map<void*, Block> blocks;       // by handle
    std::unordered_map<void*, void*> handleOfData;  // moveable data -> handle

    void* NewToken()
    {
        next_ += 16;
        return reinterpret_cast<void*>(next_);
    }

    Block* Find(void* h)
    {
        const auto it = blocks.find(h);
        return it == blocks.end() ? nullptr : &it->second;
    }

private:
    std::uintptr_t next_ = 0x10000008;
};

Registry& Blocks()
{
    static Registry* r = new Registry;  // outlives static destructors that may still free blocks
    return *r;
}

void* AllocateData(SIZE_T bytes, bool zero)
{
    // Never size 0: every fixed block needs an address of its own.
    void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    return p;
}

template <class T>
T FailWith(DWORD error, T value)
{
    SetLastError(error);
    return value;
}

// Grows or shrinks a block's data; in place only when the block may not move.
bool Resize(Block& b, SIZE_T bytes, bool zero, bool mayMove)
{
    const SIZE_T old = b.size;
    if (!b.data) {
        if (bytes == 0 && b.moveable) return true;
        b.data = AllocateData(bytes, zero);
        if (!b.data) return false;
    } else if (bytes <= malloc_usable_size(b.data)) {
        // fits where it is
    } else if (!mayMove) {
        return false;
    } else {
        void* p = std::realloc(b.data, bytes);
        if (!p) return false;
        b.data = p;
    }
    if (zero && bytes > old) std::memset(static_cast<char*>(b.data) + old, 0, bytes - old);
    b.size = bytes;
    return true;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~kKnownFlags & ~GMEM_MODIFY) return FailWith<HGLOBAL>(ERROR_INVALID_PARAMETER, nullptr);
    if (flags & GMEM_MODIFY) return FailWith<HGLOBAL>(ERROR_INVALID_PARAMETER, nullptr);
    Block b;
    b.moveable = (flags & GMEM_MOVEABLE) != 0;
    b.discardable = (flags & (GMEM_DISCARDABLE | LMEM_DISCARDABLE)) != 0;
    b.size = bytes;
    if (!(b.moveable && bytes == 0)) {
        b.data = AllocateData(bytes, (flags & GMEM_ZEROINIT) != 0);
        if (!b.data) return FailWith<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    void* h = b.moveable ? r.NewToken() : b.data;
    if (b.moveable && b.data) r.handleOfData[b.data] = h;
    r.blocks.emplace(h, b);
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    if (flags & ~kKnownFlags) return FailWith<HGLOBAL>(ERROR_INVALID_PARAMETER, nullptr);
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    Block* b = r.Find(mem);
    if (!b) return FailWith<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
    if (flags & GMEM_MODIFY) {
        // Only the discardable attribute changes; the contents stay.
        if (b->moveable) b->discardable = (flags & (GMEM_DISCARDABLE | LMEM_DISCARDABLE)) != 0;
        return mem;
    }
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (!b->moveable) {
        // A fixed block moves only when the caller allows it; its handle is its address.
        Block copy = *b;
        if (!Resize(copy, bytes, zero, (flags & GMEM_MOVEABLE) != 0))
            return FailWith<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
        if (copy.data != mem) {
            r.blocks.erase(mem);
            r.blocks.emplace(copy.data, copy);
        } else {
            *b = copy;
        }
        return copy.data;
    }
    void* const oldData = b->data;
    if (bytes == 0 && b->locks == 0) {
        // An unlocked moveable block shrunk to nothing is discarded, its handle kept.
        if (oldData) {
            r.handleOfData.erase(oldData);
            std::free(oldData);
        }
        b->data = nullptr;
        b->size = 0;
        return mem;
    }
    // A locked block stays where its callers' pointers are, unless they said it may move.
    if (!Resize(*b, bytes, zero, b->locks == 0 || (flags & GMEM_MOVEABLE) != 0))
        return FailWith<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    if (b->data != oldData) {
        if (oldData) r.handleOfData.erase(oldData);
        r.handleOfData[b->data] = mem;
    }
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (!mem) return nullptr;
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    Block* b = r.Find(mem);
    if (!b) return FailWith<HGLOBAL>(ERROR_INVALID_HANDLE, mem);
    if (b->moveable && b->data) r.handleOfData.erase(b->data);
    std::free(b->data);
    r.blocks.erase(mem);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    Block* b = r.Find(mem);
    if (!b) return FailWith<LPVOID>(ERROR_INVALID_HANDLE, nullptr);
    if (!b->moveable) return b->data;
    if (!b->data) return FailWith<LPVOID>(kErrorDiscarded, nullptr);
    if (b->locks < kMaxLocks) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    Block* b = r.Find(mem);
    if (!b) return FailWith<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    // A fixed block has no lock count: it is never left locked.
    if (!b->moveable) return FailWith<BOOL>(NO_ERROR, FALSE);
    if (b->locks == 0) return FailWith<BOOL>(ERROR_NOT_LOCKED, FALSE);
    if (--b->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    const Block* b = r.Find(mem);
    if (!b) return FailWith<SIZE_T>(ERROR_INVALID_HANDLE, 0);
    return b->size;
}

HGLOBAL GlobalHandle(LPCVOID address)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    void* p = const_cast<void*>(address);
    if (const auto it = r.handleOfData.find(p); it != r.handleOfData.end()) return it->second;
    if (const Block* b = r.Find(p); b && !b->moveable) return p;
    return FailWith<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
}

UINT GlobalFlags(HGLOBAL mem)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    const Block* b = r.Find(mem);
    if (!b) return FailWith<UINT>(ERROR_INVALID_HANDLE, GMEM_INVALID_HANDLE);
    UINT flags = b->locks & GMEM_LOCKCOUNT;
    if (b->discardable) flags |= GMEM_DISCARDABLE;
    if (b->moveable && !b->data) flags |= GMEM_DISCARDED;
    return flags;
}

// Local and global blocks are one kind of memory here, as in any 32-bit or
// 64-bit process.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return GlobalReAlloc(mem, bytes, flags); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }
HLOCAL LocalHandle(LPCVOID address) { return GlobalHandle(address); }
UINT LocalFlags(HLOCAL mem) { return GlobalFlags(mem); }
