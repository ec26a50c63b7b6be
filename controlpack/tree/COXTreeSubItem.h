// The record of one further column (1 and up) of a tree item: its text,
// image, font, colour and in-place editing choices.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CGdiObject.h"

class COXTreeSubItem {
public:
    enum : UINT { kImage = 1, kFont = 2, kColor = 4, kText = 8 };

    explicit COXTreeSubItem(int column = 0);

    // A copy of the font's description becomes the column's own font; null
    // takes the own font away. FALSE when the copy cannot be made.
    BOOL SetFont(CFont* font);

    CString text;
    int column = 0;
    UINT flags = 0;
    int image = 0;
    UINT textFormat;
    CStringArray comboStrings;
    int editMode = 0;
    CFont font;
    COLORREF textColor;
};
