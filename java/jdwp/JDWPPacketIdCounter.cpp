/*
 * Hands out ids from one atomic counter, so concurrent Next calls get distinct numbers.
 */
#include "java/jdwp/JDWPPacketIdCounter.h"

#include <atomic>

namespace {

std::atomic<int> g_next{JDWPPacketIdCounter::kFirst};

} // namespace

int JDWPPacketIdCounter::Next() { return g_next.fetch_add(1); }

void JDWPPacketIdCounter::Reset() { g_next.store(kFirst); }
