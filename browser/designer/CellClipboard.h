// Table cells selected on a designer's page (clicked at their left edges)
// go to the clipboard as the program's views put what they copy: the cells'
// text (CF_UNICODETEXT, which the clipboard also answers as CF_TEXT) with a
// tab between the cells of a row and a line break between rows, and the
// cells as a table of their rows ("HTML Format").
#pragma once

#include "platform/base/windef.h"

namespace vesk::html {
class WebBrowserControl;
}

class CellClipboard {
public:
    // False, with the clipboard as it was, when no cell is selected or the
    // clipboard cannot be had.
    static bool CopySelected(vesk::html::WebBrowserControl& control, HWND owner);
};
