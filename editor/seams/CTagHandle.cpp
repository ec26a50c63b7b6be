#include "editor/seams/CTagHandle.h"

#include "editor/seams/CTag.h"
#include "platform/base/collections.h"

#include <atomic>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VESK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VESK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VESK_POISON(p, n) ((void)(p), (void)(n))
#define VESK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

CTagHandle* g_pTagHandles = nullptr;

namespace {

static_assert(sizeof(void*) != 8 || sizeof(CTagHandle) == 16, "a handle slot grew");

// The handles: one range of address space reserved at first use, its pages
// made usable a step at a time as handles are needed; freed slots wait on a
// free list for the next handle. The range is kept to the end of the
// process (a link may be read while the process ends). Freed slots are
// poisoned for the address sanitizer, so that a handle used after it went
// is still reported.
struct HandlePool {
    static constexpr size_t kCommitBytes = size_t(1) << 20;
    char* base = nullptr;
    size_t capacity = 0;  // slots the reservation holds
    size_t committed = 0; // slots whose memory is usable
    size_t used = 1;      // slot 0 is never handed out
    void* freeHead = nullptr;
    long live = 0;
    std::atomic_flag busy = ATOMIC_FLAG_INIT;

    void Reserve()
    {
        for (size_t count = size_t(1) << 27; count >= (size_t(1) << 16); count /= 2) {
            void* r = ::mmap(nullptr, count * sizeof(CTagHandle), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (r == MAP_FAILED) continue;
            base = static_cast<char*>(r);
            capacity = count;
            g_pTagHandles = reinterpret_cast<CTagHandle*>(base);
            return;
        }
        throw std::bad_alloc();
    }

    void* Take()
    {
        if (void* slot = freeHead) {
            VESK_UNPOISON(slot, sizeof(CTagHandle));
            freeHead = *static_cast<void**>(slot);
            return slot;
        }
        if (used >= committed) {
            if (!base) Reserve();
            const size_t step = kCommitBytes / sizeof(CTagHandle);
            if (committed + step > capacity) throw std::bad_alloc();
            if (::mprotect(base + committed * sizeof(CTagHandle), kCommitBytes, PROT_READ | PROT_WRITE) != 0)
                throw std::bad_alloc();
            committed += step;
        }
        return base + used++ * sizeof(CTagHandle);
    }

    void Give(void* slot)
    {
        *static_cast<void**>(slot) = freeHead;
        freeHead = slot;
        VESK_POISON(slot, sizeof(CTagHandle));
    }
};

HandlePool& Handles()
{
    // Never destroyed: handles may go while the process ends.
    static HandlePool* pool = new HandlePool;
    return *pool;
}

// Handles are made on whichever thread colours a document.
class PoolLock {
public:
    explicit PoolLock(HandlePool& pool) : m_pool(pool)
    {
        while (m_pool.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~PoolLock() { m_pool.busy.clear(std::memory_order_release); }

private:
    HandlePool& m_pool;
};

} // namespace

CTagHandle::~CTagHandle()
{
    if (m_pTag && m_pTag->m_pHandle == this) m_pTag->m_pHandle = nullptr;
}

void* CTagHandle::operator new(size_t)
{
    HandlePool& pool = Handles();
    PoolLock lock(pool);
    ++pool.live;
    return pool.Take();
}

void CTagHandle::operator delete(void* block, size_t)
{
    if (!block) return;
    HandlePool& pool = Handles();
    PoolLock lock(pool);
    --pool.live;
    pool.Give(block);
}

long CountTagHandles()
{
    HandlePool& pool = Handles();
    PoolLock lock(pool);
    return pool.live;
}

void CTagHandle::Release()
{
    if (--m_nRefs <= 0) delete this;
}

void ReleaseTagHandleList(CPtrList* list)
{
    if (!list) return;
    while (!list->IsEmpty()) static_cast<CTagHandle*>(list->RemoveHead())->Release();
}
