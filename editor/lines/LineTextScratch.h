#pragma once

#include "platform/base/windef.h"

#include <cstddef>

class CLineData;

// While one is alive on a thread, a narrow line read as a TCHAR pointer is
// lent a wide copy from a reusable scratch instead of being widened into a
// buffer of its own for good; when the scratch that lent it ends, the line
// is narrow again. For the readers that go over lines without changing them
// (colouring, drawing, measuring), so that a file of narrow text stays narrow
// however much of it is coloured and shown: only an edited line keeps a wide
// buffer. A pointer read under a scratch is not kept past it. Scratches nest;
// each gives back the lines it lent. A line changed or freed while its copy
// is lent takes the copy as its own or forgets it.
class LineTextScratch {
public:
    LineTextScratch();
    ~LineTextScratch();
    LineTextScratch(const LineTextScratch&) = delete;
    LineTextScratch& operator=(const LineTextScratch&) = delete;

    // Lines longer than this are widened for good even under a scratch: a
    // copy of them per read would cost more than the line's wide text.
    static constexpr int kLentUpTo = 65536;

    // A wide copy lent to a narrow line, set as its text; null when no
    // scratch is alive or the line is too long to lend.
    static TCHAR* Lend(CLineData* line);
    // The line is about to be changed: a copy lent to it becomes its own.
    static void Keep(CLineData* line);
    // The line is being freed: a copy lent to it is forgotten.
    static void Forget(CLineData* line);

private:
    size_t m_firstLoan;
};
