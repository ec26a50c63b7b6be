// Icons and cursors: a premultiplied ARGB image, a hot spot and, for the
// standard ones, the id they were loaded by.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesk::gdi {

class DeviceContext;

class IconObject : public GdiObject {
public:
    ~IconObject() override;
    DWORD ObjectType() const override { return 0; }

    // Takes over one reference of an ARGB32 surface.
    static HICON Create(cairo_surface_t* argb, bool isIcon, POINT hotspot, int standardId = 0);

    cairo_surface_t* image = nullptr;
    int width = 0;
    int height = 0;
    bool isIcon = true;
    POINT hotspot {0, 0};
    int standardId = 0;
    // Shared icons (LR_SHARED, standard ones) survive DestroyIcon.
    bool shared = false;
};

std::shared_ptr<IconObject> LookupIcon(HICON icon);
// Paints a premultiplied ARGB surface into a logical rectangle of the DC.
void PaintArgb(DeviceContext& dc, cairo_surface_t* argb, int x, int y, int w, int h);
// A premultiplied ARGB copy of a colour bitmap with an optional monochrome
// mask (1 = transparent); a 32-bit bitmap with any alpha keeps its alpha.
cairo_surface_t* ArgbFromBitmaps(HBITMAP color, HBITMAP mask, int width, int height, int srcX = 0, int srcY = 0);

} // namespace vesk::gdi
