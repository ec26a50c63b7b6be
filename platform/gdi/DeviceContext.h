// A device context: the drawing state program code selects into and the
// target it paints (a bitmap, a window surface or a printed page).
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/BandRegion.h"
#include "platform/gdi/gdidefs.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vesk::gdi {

class Bitmap;
class Brush;
class Font;
class Pen;

struct DCState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_TOP | TA_LEFT | TA_NOUPDATECP;
    POINT current {0, 0};
    int mapMode = MM_TEXT;
    POINT viewportOrg {0, 0};
    POINT windowOrg {0, 0};
    SIZE viewportExt {1, 1};
    SIZE windowExt {1, 1};
    // The program's clip region in device coordinates, if any.
    std::optional<BandRegion> clip;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int graphicsMode = GM_COMPATIBLE;
    POINT brushOrg {0, 0};
    int charExtra = 0;
    int textJustExtra = 0;
    int textJustBreaks = 0;
    HPALETTE palette = nullptr;
};

class DeviceContext : public GdiObject {
public:
    enum class Kind { Memory, Surface, Printer, Info };

    DeviceContext(Kind kind);
    ~DeviceContext() override;
    DWORD ObjectType() const override { return kind == Kind::Memory ? OBJ_MEMDC : OBJ_DC; }

    // Target -----------------------------------------------------------------
    void SetTarget(cairo_surface_t* surface, POINT origin, const BandRegion* visible);
    cairo_surface_t* Target() const { return target_; }
    bool TargetIsImage() const;
    int TargetWidth() const;
    int TargetHeight() const;
    bool MonoTarget() const;
    // Size of the device area (bitmap, page, surface) in device pixels.
    SIZE DeviceSize() const;

    // Coordinates ------------------------------------------------------------
    POINT LpToDp(POINT p) const;
    POINT DpToLp(POINT p) const;
    RECT LpToDp(const RECT& r) const;
    RECT DpToLp(const RECT& r) const;
    // Logical unit -> device pixels (for widths).
    int ScaleX(int v) const;
    int ScaleY(int v) const;
    POINT SurfaceOrigin() const { return origin_; }
    // Device -> surface.
    POINT DpToSp(POINT p) const;
    RECT LpToSp(const RECT& r) const;

    // Clipping ---------------------------------------------------------------
    // The area drawing may touch, in surface coordinates.
    const BandRegion& EffectiveClip();
    void ClipChanged() { clipDirty_ = true; }
    // The clip box in device coordinates (whole device when unclipped).
    int ClipBoxDevice(RECT* box);

    // Drawing ----------------------------------------------------------------
    // A cairo context for the target, clipped, with the logical-to-surface
    // transform, inside a save/restore pair: call Begin/End around drawing.
    cairo_t* Begin();
    void End();
    // What cairo drew on (surface coordinates): on 32-bit DIB sections the
    // fourth byte of those pixels is cleared at End(), as GDI drawing leaves
    // it, so that image lists and icons made from the bitmap do not mistake
    // cairo's coverage for the program's alpha.
    void MarkDrawn(const RECT& surfaceBox);
    void MarkPath(cairo_t* cr, bool stroke);
    // The colour as it lands on the target (monochrome targets get black or
    // white).
    COLORREF MapColor(COLORREF c) const;
    COLORREF PenColor() const;
    COLORREF BrushColor(const Brush& b) const;
    // Sets the cairo source to the brush (solid, hatch or pattern anchored at
    // the brush origin). `shift` is where device (0,0) of `cr` lies on the
    // target surface when `cr` draws elsewhere (a scratch surface). False for
    // a null brush.
    bool SetBrushSource(cairo_t* cr, const Brush& b, POINT shift = POINT {0, 0});
    // Applies a raster operation with the brush as pattern to a rectangle of
    // the target (surface coordinates, clipped). PATCOPY with any brush and
    // every operation on image targets.
    void PatRect(const RECT& surfaceRect, DWORD rop, const Brush* brush);
    // The brush's pixels over a surface rectangle (row-major, RGB24).
    std::vector<uint32_t> BrushPixels(const Brush& b, const RECT& surfaceRect);
    // Pixels of an image target with the clip applied: calls fn(row, x0, x1,
    // y) for each visible run of the surface rectangle.
    void ForEachVisibleRun(const RECT& surfaceRect, const std::function<void(uint32_t* row, int x0, int x1, int y)>& fn);

    Kind kind;
    DCState st;
    std::vector<DCState> saved;
    // Printing
    bool inDoc = false;
    bool inPage = false;
    int pagesEnded = 0; // of the document being printed
    int pageWidth = 0;  // in device pixels (96 per inch)
    int pageHeight = 0;
    std::u16string printerName;
    std::string outputPath;

private:
    void Flush();
    cairo_surface_t* target_ = nullptr;
    POINT origin_ {0, 0};
    std::optional<BandRegion> visible_;
    BandRegion effective_;
    bool clipDirty_ = true;
    cairo_t* cr_ = nullptr;
    int depth_ = 0;
    RECT drawn_ {0, 0, 0, 0};
};

std::shared_ptr<DeviceContext> LookupDC(HDC dc);

// Pen, brush and font objects that a fresh DC starts with.
std::shared_ptr<Pen> DefaultPen();
std::shared_ptr<Brush> DefaultBrush();
std::shared_ptr<Font> DefaultFont();
std::shared_ptr<Bitmap> DefaultBitmap();

// The brush a handle names: a brush object, or (HBRUSH)(COLOR_x + 1).
std::shared_ptr<Brush> ResolveBrush(HBRUSH brush);
// A printer DC deleted in the middle of a document: the document is dropped,
// as AbortDoc drops it.
void AbandonDocument(DeviceContext& dc);

// The 8x8 checker of text and background colour (not registered).
std::shared_ptr<Brush> MakeHalftoneBrush();

} // namespace vesk::gdi
