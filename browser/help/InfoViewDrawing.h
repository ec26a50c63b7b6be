// What the information tab and its views make and draw alike.
#pragma once

#include "platform/base/windef.h"

class CDC;
class CWnd;

namespace help {

// The height of the font's text on the window's display; `otherwise` when
// it cannot be measured.
int FontTextHeight(HWND window, HFONT font, int otherwise = 12);
// Makes one of the tab's views: a child window on the button face that
// takes double clicks, clipping its siblings and children.
BOOL CreateTabView(CWnd& view, CWnd* parent, UINT id, LPCTSTR name);
// Fills the part of the device context being drawn with the button face.
void FillButtonFace(CDC* dc);

} // namespace help
