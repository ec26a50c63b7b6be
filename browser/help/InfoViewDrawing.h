// What the information tab and its views draw alike.
#pragma once

#include "platform/base/windef.h"

class CDC;
class CWnd;

namespace help {

// The height of the font's text on the window's display; `otherwise` when
// it cannot be measured.
int FontTextHeight(HWND window, HFONT font, int otherwise = 12);
// Fills the part of the device context being drawn with the button face.
void FillButtonFace(CDC* dc);

} // namespace help
