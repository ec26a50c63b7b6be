/*
 * Duplicates a global memory block by locking the source and the copy for their addresses; the
 * caller owns the new block, independent of the source.
 */
#include "platform/mfc/AfxGlobal.h"

#include <cstring>

namespace vesk::afx {

HGLOBAL CopyGlobal(HGLOBAL src)
{
    if (!src) return nullptr;
    const SIZE_T n = ::GlobalSize(src);
    HGLOBAL dst = ::GlobalAlloc(GMEM_MOVEABLE, n);
    if (!dst) return nullptr;
    const void* from = ::GlobalLock(src);
    void* to = ::GlobalLock(dst);
    if (from && to && n) std::memcpy(to, from, n);
    ::GlobalUnlock(dst);
    ::GlobalUnlock(src);
    return dst;
}

} // namespace vesk::afx
