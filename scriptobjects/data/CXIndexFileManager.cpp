#include "scriptobjects/data/CXIndexFileManager.h"

#include <cstdlib>
#include <new>

CXIndexFileManager& CXIndexFileManager::Instance()
{
    // Never destroyed: index files the program keeps until its very end
    // (in caches destroyed at exit) still hold cells in it.
    static CXIndexFileManager* manager = new CXIndexFileManager;
    return *manager;
}

CXIndexFileManager::~CXIndexFileManager()
{
    for (char* block : m_blocks) std::free(block);
}

void* CXIndexFileManager::Allocate(size_t bytes)
{
    bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (bytes > kLargestRequest) throw std::bad_alloc();
    std::lock_guard lock(m_lock);
    if (m_used + bytes > kBlockSize) {
        char* block = static_cast<char*>(std::malloc(kBlockSize));
        if (!block) throw std::bad_alloc();
        m_blocks.push_back(block);
        m_used = 0;
    }
    void* result = m_blocks.back() + m_used;
    m_used += bytes;
    return result;
}

size_t CXIndexFileManager::BlockCount()
{
    std::lock_guard lock(m_lock);
    return m_blocks.size();
}
