#include "editor/lines/LinePools.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LargeMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

CLineData* g_pLineRecords = nullptr;
CLineSide* g_pLineSides = nullptr;

namespace {

// Where a pool's blocks come from: regions of 32 MB mapped at once, each
// block carved from the current region. Filling a
// million records then costs a few hundred page faults instead of tens of
// thousands. Everything goes back to the system together, with the pool.
struct BlockArena {
    static constexpr size_t kRegion = size_t(32) << 20;
    struct Region {
        Region* previous;
        size_t bytes;
    };
    Region* regions = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;

    void* Take(size_t bytes)
    {
        bytes = (bytes + 63) & ~size_t(63);
        if (!cursor || size_t(limit - cursor) < bytes) {
            const size_t size = bytes + 64 > kRegion ? bytes + 64 : kRegion;
            void* memory = MapLargeMemory(size);
            if (!memory) throw std::bad_alloc();
            regions = new (memory) Region{regions, size};
            cursor = static_cast<char*>(memory) + 64;
            limit = static_cast<char*>(memory) + size;
        }
        void* block = cursor;
        cursor += bytes;
        return block;
    }
    void Release()
    {
        while (regions) {
            Region* region = regions;
            regions = region->previous;
            UnmapLargeMemory(region, region->bytes);
        }
        cursor = limit = nullptr;
    }
};

// The line records: one range of address space reserved at first use, its
// pages made usable a region at a time as records are needed, so that a
// record is found from its 32-bit index (LineLink) by one addition. The side
// entries lie in a second range parallel to it. Records come from the free
// list first, then fresh from the end of the used part.
struct LinePool {
    static constexpr size_t kCommitStep = size_t(32) << 20;
    char* records = nullptr;
    char* sides = nullptr;
    size_t capacity = 0;  // records the reservation holds
    size_t committed = 0; // records whose memory is usable
    size_t used = 1;      // record 0 is never handed out
    CLineData* freeHead = nullptr;
    long freeCount = 0;
    long limit = 0; // records in use at once, 0 for no limit
    ~LinePool() { FreeLineDataBlocks(); }

    void Reserve()
    {
        static_assert((size_t(1) << 28) * sizeof(CLineData) / LineLink::kStep <= UINT32_MAX,
                      "a line link reaches every record");
        static_assert(sizeof(CLineData) % LineLink::kStep == 0, "records lie on a line link's steps");
        // As many records as the address space lets us reserve, from far more
        // than memory could hold down to a modest document.
        for (size_t count = size_t(1) << 28; count >= (size_t(1) << 20); count /= 2) {
            void* r = ::mmap(nullptr, count * sizeof(CLineData), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (r == MAP_FAILED) continue;
            void* d = ::mmap(nullptr, count * sizeof(CLineSide), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (d == MAP_FAILED) {
                ::munmap(r, count * sizeof(CLineData));
                continue;
            }
            records = static_cast<char*>(r);
            sides = static_cast<char*>(d);
            capacity = count;
            g_pLineRecords = reinterpret_cast<CLineData*>(records);
            g_pLineSides = reinterpret_cast<CLineSide*>(sides);
            return;
        }
        throw std::bad_alloc();
    }

    // Makes the memory of at least `count` records usable.
    void Commit(size_t count)
    {
        if (!records) Reserve();
        if (count > capacity) throw std::bad_alloc();
        const size_t recordStep = kCommitStep / sizeof(CLineData);
        size_t target = (count + recordStep - 1) / recordStep * recordStep;
        if (target > capacity) target = capacity;
        if (!MakeUsable(records, committed * sizeof(CLineData), target * sizeof(CLineData)) ||
            !MakeUsable(sides, committed * sizeof(CLineSide), target * sizeof(CLineSide)))
            throw std::bad_alloc();
        committed = target;
    }

    // Read-write from `from` to `to` bytes into a reserved range, in whole pages.
    static bool MakeUsable(char* base, size_t from, size_t to)
    {
        const size_t page = 4096;
        from = from / page * page;
        to = (to + page - 1) / page * page;
        if (to <= from) return true;
        if (::mprotect(base + from, to - from, PROT_READ | PROT_WRITE) != 0) return false;
#if defined(MADV_HUGEPAGE)
        // Only when asked for (LargeMemory.h): without huge pages the memory is as good.
        if (LargeMemoryHugePages()) ::madvise(base + from, to - from, MADV_HUGEPAGE);
#endif
        return true;
    }

    void Release()
    {
        if (records) {
            ::munmap(records, capacity * sizeof(CLineData));
            ::munmap(sides, capacity * sizeof(CLineSide));
        }
        records = sides = nullptr;
        g_pLineRecords = nullptr;
        g_pLineSides = nullptr;
        capacity = committed = 0;
        used = 1;
        freeHead = nullptr;
        freeCount = 0;
    }
};

struct RangePool {
    BlockArena blocks;
    ColorRange* freeHead = nullptr;
    long freeCount = 0;
    long made = 0;
    ~RangePool() { FreeColorRangeBlocks(); }
};

LinePool& Lines()
{
    static LinePool pool;
    return pool;
}

RangePool& Ranges()
{
    static RangePool pool;
    return pool;
}

// A zero-filled block of the pool's entries (mapped memory starts zeroed).
void* NewBlock(size_t bytes, BlockArena& arena)
{
    return arena.Take(bytes * kLinePoolBlockSize);
}

void FreeBlocks(BlockArena& arena)
{
    arena.Release();
}

} // namespace

void AllocLineDataBlock()
{
    LinePool& pool = Lines();
    pool.Commit(pool.used + kLinePoolBlockSize);
}

void AllocColorRangeBlock()
{
    RangePool& pool = Ranges();
    auto* nodes = static_cast<ColorRange*>(NewBlock(sizeof(ColorRange), pool.blocks));
    for (int i = kLinePoolBlockSize - 1; i >= 0; --i) {
        nodes[i].pNext = pool.freeHead;
        pool.freeHead = &nodes[i];
    }
    pool.freeCount += kLinePoolBlockSize;
    pool.made += kLinePoolBlockSize;
}

void SetLineRecordLimit(long records)
{
    Lines().limit = records > 0 ? records : 0;
}

void FreeLineDataBlocks()
{
    Lines().Release();
}

void FreeColorRangeBlocks()
{
    RangePool& pool = Ranges();
    FreeBlocks(pool.blocks);
    pool.freeHead = nullptr;
    pool.freeCount = 0;
    pool.made = 0;
}

CLineData* AllocLineData(LineOutlineInfo* outline)
{
    LinePool& pool = Lines();
    if (pool.limit > 0 && long(pool.used) - 1 - pool.freeCount >= pool.limit) throw std::bad_alloc();
    CLineData* record = pool.freeHead;
    if (record) {
        pool.freeHead = record->m_pNextSibling;
        --pool.freeCount;
        record->m_pNextSibling = nullptr;
    } else {
        if (pool.used >= pool.committed) pool.Commit(pool.used + 1);
        // Fresh memory is zero-filled already.
        record = reinterpret_cast<CLineData*>(pool.records) + pool.used++;
    }
    record->Init(outline);
    return record;
}

void FreeLineDataRecord(CLineData* record)
{
    LinePool& pool = Lines();
    std::memset(static_cast<void*>(record), 0, sizeof(CLineData));
    record->m_pNextSibling = pool.freeHead;
    pool.freeHead = record;
    ++pool.freeCount;
}

ColorRange* NewColorRange(ColorRange* previous, int length, CSyntaxColorItem* color)
{
    RangePool& pool = Ranges();
    if (!pool.freeHead) AllocColorRangeBlock();
    ColorRange* node = pool.freeHead;
    pool.freeHead = node->pNext;
    --pool.freeCount;
    node->pColor = color;
    node->nLength = length;
    node->pNext = nullptr;
    node->nIndent = 0;
    if (previous) previous->pNext = node;
    return node;
}

void FreeColorRange(ColorRange* node)
{
    if (!node) return;
    RangePool& pool = Ranges();
    node->pColor = nullptr;
    node->nLength = 0;
    node->nIndent = 0;
    node->pNext = pool.freeHead;
    pool.freeHead = node;
    ++pool.freeCount;
}

void FreeColorRangeList(ColorRange* first)
{
    while (first) {
        ColorRange* next = first->pNext;
        FreeColorRange(first);
        first = next;
    }
}

long CountFreeLineData() { return Lines().freeCount; }
long CountFreeColorRanges() { return Ranges().freeCount; }
long CountPooledLineData() { return long(Lines().used) - 1; }
long CountPooledColorRanges() { return Ranges().made; }
