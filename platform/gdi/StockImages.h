// The images the layer supplies itself: standard icons and cursors (IDI_,
// IDC_) and the OBM_ bitmaps, drawn as vectors.
#pragma once

#include "platform/gdi/gdidefs.h"

namespace vesk::gdi {

// A shared icon or cursor for a standard id, null (ERROR_RESOURCE_NAME_NOT_FOUND)
// for an unknown one.
HICON StockIcon(int id, bool cursor);
// A new bitmap for an OBM_ id, null for an unknown one.
HBITMAP StockBitmap(int id);

} // namespace vesk::gdi
