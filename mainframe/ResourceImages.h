// The program's image resources by id (LoadBitmap, LoadCursor, LoadImage
// with the resource module): the PNG files of the install folder's Images.
#pragma once

#include "platform/base/windef.h"

// The status bar's drop-down arrow, a 13 by 11 downward triangle on white.
constexpr UINT IDB_PANE_ARROW = 399;
// The class view's pictures, a strip of 16-pixel images on white (clear):
// packages, groups, and classes, members and other types by kind, access
// and whether they are static. Popup lists of members show them too.
constexpr UINT IDB_CLASS_VIEW_IMAGES = 166;

// Makes the resource ids above, and the editor's glyph and cursor ids, load
// from the Images folder.
void InstallResourceImages();
