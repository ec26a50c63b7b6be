#include "editor/lines/LinePools.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LargeMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Where a pool's blocks come from: regions of 32 MB mapped at once (huge
// pages where offered), each block carved from the current region. Filling a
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

struct LinePool {
    BlockArena blocks;
    CLineData* freeHead = nullptr;
    long freeCount = 0;
    long made = 0;
    ~LinePool() { FreeLineDataBlocks(); }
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
    auto* records = static_cast<CLineData*>(NewBlock(sizeof(CLineData), pool.blocks));
    for (int i = kLinePoolBlockSize - 1; i >= 0; --i) {
        records[i].m_pNextSibling = pool.freeHead;
        pool.freeHead = &records[i];
    }
    pool.freeCount += kLinePoolBlockSize;
    pool.made += kLinePoolBlockSize;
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

void FreeLineDataBlocks()
{
    LinePool& pool = Lines();
    FreeBlocks(pool.blocks);
    pool.freeHead = nullptr;
    pool.freeCount = 0;
    pool.made = 0;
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
    if (!pool.freeHead) AllocLineDataBlock();
    CLineData* record = pool.freeHead;
    pool.freeHead = record->m_pNextSibling;
    --pool.freeCount;
    record->m_pNextSibling = nullptr;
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
long CountPooledLineData() { return Lines().made; }
long CountPooledColorRanges() { return Ranges().made; }
