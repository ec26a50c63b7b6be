#include "editor/lines/LinePools.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A pool's list of its blocks: each node holds the previous node and the block.
struct BlockNode {
    BlockNode* previous;
    void* block;
};

struct LinePool {
    BlockNode* blocks = nullptr;
    CLineData* freeHead = nullptr;
    long freeCount = 0;
    long made = 0;
    ~LinePool() { FreeLineDataBlocks(); }
};

struct RangePool {
    BlockNode* blocks = nullptr;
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

void* NewBlock(size_t bytes, BlockNode*& list)
{
    void* block = std::calloc(kLinePoolBlockSize, bytes);
    if (!block) throw std::bad_alloc();
    list = new BlockNode{list, block};
    return block;
}

void FreeBlocks(BlockNode*& list)
{
    while (list) {
        BlockNode* node = list;
        list = node->previous;
        std::free(node->block);
        delete node;
    }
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
