// LoadImage's decoding of an image file's bytes (BMP, ICO, CUR or PNG) into
// a bitmap, icon or cursor handle, for bytes that are already in memory.
#pragma once

#include "platform/base/windef.h"

#include <vector>

namespace vesk::gdi {

// What LoadImage returns for a file of these bytes (without LR_SHARED);
// null with ERROR_INVALID_DATA when the bytes are no image it can read.
HANDLE LoadImageFromBytes(const std::vector<BYTE>& bytes, UINT type, int cx, int cy, UINT flags);

} // namespace vesk::gdi
