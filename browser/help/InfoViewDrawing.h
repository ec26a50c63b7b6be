// What the information tab and its views make, draw and take from the
// keyboard alike.
#pragma once

#include "platform/base/windef.h"
#include "platform/win/winuser.h"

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
// The Tab key (Shift+Tab backwards) pressed in one of the view's controls:
// the view is posted UM_DIALOG_FOCUS_CONTROL with its next tab stop. True
// when the key was taken.
bool TakeTabKey(CWnd& view, const MSG* msg);
// UM_DIALOG_FOCUS_CONTROL: the focus to that control of the view (nothing
// for a window that is not one, or is disabled meanwhile).
void FocusControl(CWnd& view, HWND control);

} // namespace help
