// The cell arena of the index files: blocks of 400000 bytes from the heap,
// handed out in bump steps and given back only with the process. Index
// files are read on the information panel's worker while scripts use
// others, so every allocation takes the arena's lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class CXIndexFileManager {
public:
    static constexpr size_t kBlockSize = 400000;
    // The largest request: a cell.
    static constexpr size_t kLargestRequest = 32;

    static CXIndexFileManager& Instance();
    ~CXIndexFileManager();

    // `bytes` (at most kLargestRequest), aligned for any cell.
    void* Allocate(size_t bytes);
    size_t BlockCount();

private:
    CXIndexFileManager() = default;
    std::mutex m_lock;
    std::vector<char*> m_blocks;
    size_t m_used = kBlockSize; // of the current (last) block
};
