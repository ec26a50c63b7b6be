/*
 * Reads the search clock through an atomic function pointer, so it can be replaced while another
 * thread is reading ticks.
 */
#include "editor/search/RegexSearchClock.h"

#include "platform/base/wintime.h"

#include <atomic>

namespace {
std::atomic<DWORD (*)()> g_clock{nullptr};
}

DWORD RegexSearchTicks()
{
    DWORD (*clock)() = g_clock.load(std::memory_order_relaxed);
    return clock ? clock() : ::GetTickCount();
}

void SetRegexSearchClock(DWORD (*clock)()) { g_clock.store(clock, std::memory_order_relaxed); }
