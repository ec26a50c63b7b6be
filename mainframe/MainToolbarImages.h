// The pictures of the main toolbar's buttons and the status bar's pane
// glyph, drawn here rather than loaded: light grey (192, 192, 192) is
// transparent in both.
#pragma once

#include "platform/base/windef.h"


// A strip of 16 by 15 pictures, one for each non-zero id in order (0 is a
// separator and takes no picture); the caller deletes the bitmap.
HBITMAP CreateMainToolbarImages(const UINT* ids, int count);
