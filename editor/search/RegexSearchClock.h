// The clock that bounds a regular-expression search of a document: a search
// that has read for longer than kRegexSearchLimitMs is abandoned.
#pragma once

#include "platform/base/windef.h"

constexpr DWORD kRegexSearchLimitMs = 10000;
// The clock is read once per this many characters read.
constexpr int kRegexClockInterval = 1000;

// Milliseconds of the system tick count, or of the clock set below.
DWORD RegexSearchTicks();
// Replaces the clock (tests drive time with it); null restores the tick count.
void SetRegexSearchClock(DWORD (*clock)());
