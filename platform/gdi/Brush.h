// Brushes: solid, hatched, pattern (a copy of the bitmap's pixels) and null.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace vesk::gdi {

class Brush : public GdiObject {
public:
    ~Brush() override;
    DWORD ObjectType() const override { return OBJ_BRUSH; }
    bool Null() const { return style == BS_NULL; }

    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // Pattern brushes: an RGB24 copy of the bitmap; monochrome patterns take
    // the DC's text colour for black and its background colour for white.
    cairo_surface_t* pattern = nullptr;
    bool monoPattern = false;
    // DC_BRUSH: the colour comes from the DC.
    bool dcBrush = false;
    // (HBRUSH)(COLOR_x + 1) passed where a brush is expected.
    int sysColorIndex = -1;
};

} // namespace vesk::gdi
