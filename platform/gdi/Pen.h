// Pens, as CreatePen and ExtCreatePen make them.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

#include <vector>

namespace vesk::gdi {

class Pen : public GdiObject {
public:
    DWORD ObjectType() const override { return extended ? OBJ_EXTPEN : OBJ_PEN; }
    int Style() const { return style & PS_STYLE_MASK; }
    bool Null() const { return Style() == PS_NULL; }

    DWORD style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool extended = false;
    UINT brushStyle = BS_SOLID;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> userStyle;
    // DC_PEN: the colour comes from the DC.
    bool dcPen = false;
};

} // namespace vesk::gdi
