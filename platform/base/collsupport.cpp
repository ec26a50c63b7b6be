/*
 * Hashes CString keys by their text and supplies raw node storage for collections. The pool cuts
 * blocks into equal slots on one free list: Allocate pops a slot, adding a block when the list is
 * empty, and Release pushes it back. Only FreeAll returns memory to the heap.
 */
#include "platform/base/collsupport.h"

#include "platform/base/CString.h"

#include <cstdio>
#include <new>

template <>
UINT AFXAPI HashKey<const CString&>(const CString& key)
{
    return HashKey<LPCWSTR>(key.GetString());
}

template <>
UINT AFXAPI HashKey<CString>(CString key)
{
    return HashKey<LPCWSTR>(key.GetString());
}

namespace vesk {

void ReportCollectionFault(const char* what, LONG_PTR index, LONG_PTR size)
{
#ifndef NDEBUG
    std::fprintf(stderr, "collection misuse: %s (index %ld, size %ld)\n", what, static_cast<long>(index),
                 static_cast<long>(size));
#else
    (void)what;
    (void)index;
    (void)size;
#endif
}

namespace detail {

struct NodePool::Block {
    Block* next;
};

// A free slot holds its own link, so size and alignment are raised to at least FreeNode's. A
// blockSize of zero or less becomes 10.
NodePool::NodePool(std::size_t nodeSize, std::size_t nodeAlign, LONG_PTR blockSize)
    : nodeSize_(nodeSize < sizeof(FreeNode) ? sizeof(FreeNode) : nodeSize),
      nodeAlign_(nodeAlign < alignof(FreeNode) ? alignof(FreeNode) : nodeAlign),
      blockSize_(blockSize > 0 ? static_cast<std::size_t>(blockSize) : 10)
{
    // Keep every node of a block aligned.
    nodeSize_ = (nodeSize_ + nodeAlign_ - 1) / nodeAlign_ * nodeAlign_;
}

void* NodePool::Allocate()
{
    if (!free_) {
        // Padded so the first node is aligned too: an 8-byte Block with 16-byte alignment takes
        // 16.
        const std::size_t header = (sizeof(Block) + nodeAlign_ - 1) / nodeAlign_ * nodeAlign_;
        void* raw = ::operator new(header + nodeSize_ * blockSize_, std::align_val_t(nodeAlign_));
        Block* block = static_cast<Block*>(raw);
        block->next = blocks_;
        blocks_ = block;
        unsigned char* first = static_cast<unsigned char*>(raw) + header;
        // Chain from the last node back so that the first is handed out first.
        for (std::size_t i = blockSize_; i-- > 0;) {
            FreeNode* node = ::new (first + i * nodeSize_) FreeNode{free_};
            free_ = node;
        }
    }
    FreeNode* node = free_;
    free_ = node->next;
    return node;
}

void NodePool::Release(void* node)
{
    // Overwrites the slot's first bytes, so its object must already be destroyed.
    free_ = ::new (node) FreeNode{free_};
}

// Runs no destructors and invalidates every node handed out; Allocate then starts afresh.
void NodePool::FreeAll()
{
    while (blocks_) {
        Block* next = blocks_->next;
        ::operator delete(blocks_, std::align_val_t(nodeAlign_));
        blocks_ = next;
    }
    free_ = nullptr;
}

} // namespace detail
} // namespace vesk
