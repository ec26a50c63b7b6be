/*
 * Keeps the five identifier widths in separate atomics, so a width can be read on any thread
 * without a lock; a new set is checked in full before the first width is stored.
 */
#include "java/jdwp/JDWPIDSizes.h"

#include <atomic>

namespace {

std::atomic<int> g_sizes[5] = {8, 8, 8, 8, 8};

} // namespace

int JDWPIDSizes::Size(JDWPIDKind kind) { return g_sizes[int(kind)].load(std::memory_order_relaxed); }

bool JDWPIDSizes::Set(int field, int method, int object, int referenceType, int frame)
{
    const int sizes[5] = {field, method, object, referenceType, frame};
    for (int s : sizes)
        if (s < 1 || s > kMaxSize) return false;
    for (int i = 0; i < 5; ++i) g_sizes[i].store(sizes[i], std::memory_order_relaxed);
    return true;
}

void JDWPIDSizes::Reset()
{
    for (auto& s : g_sizes) s.store(8, std::memory_order_relaxed);
}
