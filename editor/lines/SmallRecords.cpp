#include "editor/lines/SmallRecords.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

// Free lists by size in 8-byte steps (the alignment of the records); larger
// records go to the heap.
constexpr size_t kStep = 8;
constexpr size_t kClasses = 48;
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* t_freeLists[kClasses] = {};

// New records are cut from large slabs: colouring a big file makes hundreds
// of thousands of them, and one heap allocation each was most of the time of
// a first colouring (and a heap header on each). Like the free lists, slabs
// stay with the thread for reuse.
constexpr size_t kSlabBytes = 2 * 1024 * 1024;
thread_local char* t_slabNext = nullptr;
thread_local char* t_slabEnd = nullptr;

// A slab is one huge page where the system offers them: touching a new
// small page costs a fault each, and a first colouring touches thousands.
void* NewSlab()
{
    void* slab = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!slab) throw std::bad_alloc();
    ::madvise(slab, kSlabBytes, MADV_HUGEPAGE);
    return slab;
}

void* CutFromSlab(size_t bytes)
{
    if (static_cast<size_t>(t_slabEnd - t_slabNext) < bytes) {
        // The rest of a used-up slab goes to the free lists in blocks of the
        // largest class that fits, so that no memory is lost.
        while (t_slabNext && static_cast<size_t>(t_slabEnd - t_slabNext) >= kStep) {
            size_t index = static_cast<size_t>(t_slabEnd - t_slabNext) / kStep;
            if (index >= kClasses) index = kClasses - 1;
            auto* free = reinterpret_cast<FreeBlock*>(t_slabNext);
            free->next = t_freeLists[index];
            t_freeLists[index] = free;
            t_slabNext += index * kStep;
        }
        t_slabNext = static_cast<char*>(NewSlab());
        t_slabEnd = t_slabNext + kSlabBytes;
    }
    void* block = t_slabNext;
    t_slabNext += bytes;
    return block;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every record is its own heap block, so that a
// record used after it went is reported.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

} // namespace

void* TakeSmallRecord(size_t size)
{
    if (!kPooled) return ::operator new(size);
    const size_t index = (size + kStep - 1) / kStep;
    if (index >= kClasses) return ::operator new(size);
    if (FreeBlock* block = t_freeLists[index]) {
        t_freeLists[index] = block->next;
        return block;
    }
    return CutFromSlab(index * kStep);
}

void GiveSmallRecord(void* block, size_t size)
{
    if (!block) return;
    if (!kPooled) {
        ::operator delete(block);
        return;
    }
    const size_t index = (size + kStep - 1) / kStep;
    if (index >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = t_freeLists[index];
    t_freeLists[index] = free;
}
