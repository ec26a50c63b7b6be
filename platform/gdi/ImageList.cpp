// Image lists. Each image is kept as premultiplied ARGB (colour plus the
// transparency its mask or alpha gave it); the image and mask bitmaps that
// ImageList_GetImageInfo hands out are built from those on demand.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/IconObject.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace vesk::gdi {

namespace {

// Keeps image lists as vectors of cairo surfaces and implements the ImageList_ calls on top of
// them. Each call resolves its handle through LookupList, works on the surfaces and, after
// changing pixels, count or cell size, calls Changed so that the combined bitmaps are rebuilt by
// the next ImageList_GetImageInfo. Bitmaps enter through Cut and icons through FitIcon;
// ImageList_DrawEx paints a cell back into a DC. Drag calls share one process-wide state behind a
// mutex, which CurrentDragImage reads. SaveImageList and LoadImageList turn a list into bytes and
// back.
class ImageList : public GdiObject {
public:
    // The vector holds raw pointers, so each surface's reference is given up by hand. The sheet
    // bitmaps are registered objects and would outlive the list if they were not unregistered
    // here.
    ~ImageList() override
    {
        for (cairo_surface_t* s : images) cairo_surface_destroy(s);
        DropBitmaps();
    }
    DWORD ObjectType() const override { return 0; }

    // Cairo clears a new image surface to zero, so the cell starts fully transparent. The caller
    // owns the reference.
    cairo_surface_t* Blank() const
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
        return s;
    }
    // Ends the life of the handles ImageList_GetImageInfo gave out, so a program must not keep
    // them across a change to the list. Null handles are skipped, which makes repeated calls
    // harmless.
    void DropBitmaps()
    {
        if (imageBitmap) UnregisterObject(imageBitmap);
        if (maskBitmap) UnregisterObject(maskBitmap);
        imageBitmap = nullptr;
        maskBitmap = nullptr;
    }
    // Must follow each change to images, cx or cy; otherwise ImageList_GetImageInfo would go on
    // returning the sheet of the old contents.
    void Changed() { DropBitmaps(); }
    static constexpr int kColumns = 4;
    // Place of image i in the combined sheet, filled row by row. With 16 x 16 cells, i = 5 gives
    // column 1, row 1 and so {16, 16, 32, 32}.
    RECT Cell(int i) const
    {
        int col = i % kColumns, row = i / kColumns;
        return RECT {col * cx, row * cy, col * cx + cx, row * cy + cy};
    }

    int cx = 16, cy = 16;
    UINT flags = 0;
    // Stored and passed on by ImageList_Duplicate; the vector grows by its own rules.
    int grow = 4;
    // CLR_NONE means no background fill when drawing.
    COLORREF bk = CLR_NONE;
    // Owned references, each surface cx by cy pixels. The pixel loops run to cx and cy without
    // asking the surface for its size, so a surface of another size must not be put here.
    std::vector<cairo_surface_t*> images;
    // Image index per overlay number, -1 for none. The braces fill it with 0, which is a valid
    // image index, so ImageList_Create has to overwrite it.
    std::array<int, 16> overlays {};
    // Null means the sheet has to be built. This and maskBitmap are made and dropped together, so
    // testing this one is enough.
    HBITMAP imageBitmap = nullptr;
    HBITMAP maskBitmap = nullptr;
};

// The returned shared_ptr keeps the list alive for the rest of the call, even if its handle is
// unregistered meanwhile.
std::shared_ptr<ImageList> LookupList(HIMAGELIST h)
{
    return Lookup<ImageList>(h);
}

bool Masked(const ImageList& l)
{
    return (l.flags & ILC_MASK) != 0;
}

// Images cut from a bitmap, `count` cells wide.
std::vector<cairo_surface_t*> Cut(ImageList& l, HBITMAP image, HBITMAP mask, int count)
{
    // Cell i starts at x = i * cx in the source. A cell that cannot be converted is left out, so
    // the result may be shorter than count; the caller takes over the surfaces. The mask is
    // ignored for a list without ILC_MASK.
    std::vector<cairo_surface_t*> out;
    for (int i = 0; i < count; ++i) {
        cairo_surface_t* s = ArgbFromBitmaps(image, Masked(l) ? mask : nullptr, l.cx, l.cy, i * l.cx, 0);
        if (s) out.push_back(s);
    }
    return out;
}

// Whole cells in the bitmap's width: 40 pixels with cx = 16 give 2, and the last 8 pixels are
// ignored. Returns -1 for a handle that is no bitmap, to tell it from 0 for one that is too
// narrow.
int CellsIn(HBITMAP image, int cx)
{
    auto b = Lookup<Bitmap>(image);
    if (!b) return -1;
    return cx > 0 ? b->width / cx : 0;
}

// A copy with its own pixels, owned by the caller. The SOURCE operator writes the pixels, alpha
// included, in place of blending them.
cairo_surface_t* Copy(cairo_surface_t* s)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// Stretches the icon to the cell, each axis on its own, so a 48 x 48 icon in a 16 x 16 list is
// drawn at a third of its size. The target starts transparent, so the default OVER operator keeps
// the icon's alpha. Null if the handle is no icon.
cairo_surface_t* FitIcon(const ImageList& l, HICON icon)
{
    auto i = LookupIcon(icon);
    if (!i) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l.cx, l.cy);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, double(l.cx) / i->width, double(l.cy) / i->height);
    cairo_set_source_surface(cr, i->image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// One drag at a time for the whole process. Both fields are read and written under lock.
struct DragState {
    std::mutex lock;
    bool active = false;
    DragImageState state {};
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
DragState& drag()
{
    static DragState d;
    return d;
}

} // namespace

// Hands out a copy taken under the lock, so the caller can paint from it while another thread
// moves the image. Without a drag the target is left untouched; passing null just asks whether one
// is active.
bool CurrentDragImage(DragImageState* state)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return false;
    if (state) *state = d.state;
    return true;
}

} // namespace vesk::gdi

using namespace vesk::gdi;

// The initial count is ignored: a list starts empty. Sizes outside 1 to 4096 fail, the same range
// LoadImageList accepts.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto l = std::make_shared<ImageList>();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = std::max(grow, 1);
    // Image 0 is a real image, so unset overlays need -1.
    l->overlays.fill(-1);
    return static_cast<HIMAGELIST>(RegisterObject(l));
}

// Removes the handle; the surfaces go with the last shared_ptr, which may still be held by a call
// in progress.
BOOL ImageList_Destroy(HIMAGELIST list)
{
    auto l = LookupList(list);
    if (!l) return FALSE;
    UnregisterObject(list);
    return TRUE;
}

// The surfaces are copied and not shared, because each list destroys its own and may replace them
// later. The sheet bitmaps are not carried over; the new list builds its own on request.
HIMAGELIST ImageList_Duplicate(HIMAGELIST list)
{
    auto l = LookupList(list);
    if (!l) return nullptr;
    HIMAGELIST h = ImageList_Create(l->cx, l->cy, l->flags, 0, l->grow);
    auto n = LookupList(h);
    for (cairo_surface_t* s : l->images) n->images.push_back(Copy(s));
    n->bk = l->bk;
    n->overlays = l->overlays;
    return h;
}

// Returns the index of the first image added. A bitmap narrower than one cell adds nothing and
// gives -1, as does a bad handle.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    auto l = LookupList(list);
    if (!l) return -1;
    int cells = CellsIn(image, l->cx);
    if (cells < 0) return -1;
    int first = static_cast<int>(l->images.size());
    for (cairo_surface_t* s : Cut(*l, image, mask, cells)) l->images.push_back(s);
    l->Changed();
    return cells > 0 ? first : -1;
}

// Appends the cells of a bitmap whose transparent pixels are marked by a key colour. In a masked
// list this changes the caller's bitmap: the key pixels become black. Without ILC_MASK neither
// mask nor source is altered and the cells are added as they are.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key)
{
    auto l = LookupList(list);
    if (!l) return -1;
    auto bmp = Lookup<Bitmap>(image);
    if (!bmp) return -1;
    int cells = l->cx > 0 ? bmp->width / l->cx : 0;
    if (cells <= 0) return -1;
    // The mask marks the key colour; those pixels of the source turn black,
    // as programs drawing the bitmap with SRCINVERT/SRCPAINT expect.
    bmp->PullFromBits();
    // A temporary mask of the same size, so that x and y address the same pixel in both bitmaps.
    HBITMAP mask = CreateBitmap(bmp->width, bmp->height, 1, 1, nullptr);
    auto m = Lookup<Bitmap>(mask);
    cairo_surface_flush(bmp->surface);
    cairo_surface_flush(m->surface);
    uint32_t k = ToPixel(key);
    if (Masked(*l)) {
        for (int y = 0; y < bmp->height; ++y) {
            uint32_t* row = bmp->Row(y);
            uint32_t* mrow = m->Row(y);
            for (int x = 0; x < bmp->width; ++x) {
                // The top byte is not part of the colour and is left out of the comparison. With a
                // magenta key a pixel 0xFF00FF gets the mask value 0xFFFFFF, transparent, and
                // turns black in the source; other pixels get mask 0.
                bool transparent = (row[x] & 0xFFFFFF) == k;
                mrow[x] = transparent ? 0xFFFFFF : 0;
                if (transparent) row[x] &= 0xFF000000u;
            }
        }
    }
    cairo_surface_mark_dirty(bmp->surface);
    cairo_surface_mark_dirty(m->surface);
    // Writes back what PullFromBits fetched, now with the key pixels blackened; it has to come
    // before Cut reads the bitmap by its handle.
    bmp->PushToBits();
    int first = static_cast<int>(l->images.size());
    for (cairo_surface_t* s : Cut(*l, image, mask, cells)) l->images.push_back(s);
    // The cut surfaces hold the transparency in their alpha, so the mask is no longer needed.
    DeleteObject(mask);
    l->Changed();
    return first;
}

// Index -1 appends; any other index must name an existing image. Returns the index used, or -1 on
// failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    auto l = LookupList(list);
    if (!l) return -1;
    if (index < -1 || index >= static_cast<int>(l->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Made before the old image is destroyed, so a bad icon handle leaves the list as it was.
    cairo_surface_t* s = FitIcon(*l, icon);
    if (!s) return -1;
    if (index == -1) {
        l->images.push_back(s);
        index = static_cast<int>(l->images.size()) - 1;
    } else {
        cairo_surface_destroy(l->images[index]);
        l->images[index] = s;
    }
    l->Changed();
    return index;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    auto l = LookupList(list);
    if (!l) return FALSE;
    if (index < 0 || index >= static_cast<int>(l->images.size()) || !Lookup<Bitmap>(image)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Takes the leftmost cell of the bitmap. As with icons, the replacement exists before the old
    // surface is released.
    std::vector<cairo_surface_t*> cut = Cut(*l, image, mask, 1);
    if (cut.empty()) return FALSE;
    cairo_surface_destroy(l->images[index]);
    l->images[index] = cut[0];
    l->Changed();
    return TRUE;
}

// Index -1 empties the list. Removing a single image moves the ones behind it down by one, so
// indices a program has stored for those no longer fit.
BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    auto l = LookupList(list);
    if (!l) return FALSE;
    if (index == -1) {
        for (cairo_surface_t* s : l->images) cairo_surface_destroy(s);
        l->images.clear();
    } else {
        if (index < 0 || index >= static_cast<int>(l->images.size())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        cairo_surface_destroy(l->images[index]);
        l->images.erase(l->images.begin() + index);
    }
    l->Changed();
    return TRUE;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count)
{
    auto l = LookupList(list);
    if (!l) return FALSE;
    // Bounds the memory one call can claim, since each added image is a full surface.
    if (count > 100000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Shrinking drops images from the end; growing appends transparent ones for the program to
    // replace.
    while (l->images.size() > count) {
        cairo_surface_destroy(l->images.back());
        l->images.pop_back();
    }
    while (l->images.size() < count) l->images.push_back(l->Blank());
    l->Changed();
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto l = LookupList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    auto l = LookupList(list);
    if (!l || !cx || !cy) return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    auto l = LookupList(list);
    if (!l || cx <= 0 || cy <= 0) return FALSE;
    // A new size empties the list.
    for (cairo_surface_t* s : l->images) cairo_surface_destroy(s);
    l->images.clear();
    l->cx = cx;
    l->cy = cy;
    l->Changed();
    return TRUE;
}

// Builds the sheet on the first request after a change and then reuses it. The handles belong to
// the list and stay valid until the next Changed.
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    auto l = LookupList(list);
    if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    if (!l->imageBitmap) {
        int n = static_cast<int>(l->images.size());
        // Six images give 4 columns and (6 + 3) / 4 = 2 rows; three images give a sheet of 3
        // columns and 1 row.
        int cols = std::min(n, ImageList::kColumns), rows = (n + ImageList::kColumns - 1) / ImageList::kColumns;
        auto img = Bitmap::Create(cols * l->cx, rows * l->cy, false);
        auto mask = Bitmap::Create(cols * l->cx, rows * l->cy, true);
        cairo_surface_flush(img->surface);
        cairo_surface_flush(mask->surface);
        for (int i = 0; i < n; ++i) {
            RECT c = l->Cell(i);
            cairo_surface_t* s = l->images[i];
            cairo_surface_flush(s);
            const auto* data = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < l->cy; ++y) {
                const auto* in = reinterpret_cast<const uint32_t*>(data + y * stride);
                uint32_t* out = img->Row(c.top + y) + c.left;
                uint32_t* m = mask->Row(c.top + y) + c.left;
                for (int x = 0; x < l->cx; ++x) {
                    out[x] = in[x] & 0xFFFFFF;
                    // A mask bit has no in-between: alpha 0 becomes white (transparent), and even
                    // alpha 1 counts as image and becomes black.
                    m[x] = (in[x] >> 24) ? 0 : 0xFFFFFF;
                }
            }
        }
        cairo_surface_mark_dirty(img->surface);
        cairo_surface_mark_dirty(mask->surface);
        // The list owns these: DeleteObject from the program leaves them be.
        img->stock = true;
        mask->stock = true;
        l->imageBitmap = static_cast<HBITMAP>(RegisterObject(img));
        l->maskBitmap = static_cast<HBITMAP>(RegisterObject(mask));
    }
    info->hbmImage = l->imageBitmap;
    // The mask is built in either case, but handed out just for lists created with ILC_MASK.
    info->hbmMask = Masked(*l) ? l->maskBitmap : nullptr;
    info->Unused1 = info->Unused2 = 0;
    info->rcImage = l->Cell(index);
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    auto l = LookupList(list);
    if (!l) return nullptr;
    if (index < 0 || index >= static_cast<int>(l->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // IconObject::Create takes over a reference, so it gets a copy and the list keeps its own. The
    // hot spot is the centre, (16, 16) for a 32 x 32 cell.
    return IconObject::Create(Copy(l->images[index]), true, POINT {l->cx / 2, l->cy / 2});
}

// Returns the previous colour. CLR_NONE can mean either a bad handle or that no colour was set.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    auto l = LookupList(list);
    if (!l) return CLR_NONE;
    return std::exchange(l->bk, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    auto l = LookupList(list);
    return l ? l->bk : CLR_NONE;
}

// Overlay numbers run from 1 to 15, because 0 in the draw style means no overlay. The image index
// is stored unchecked; ImageList_DrawEx tests it when drawing, so it may be set before the image
// exists.
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay)
{
    auto l = LookupList(list);
    if (!l || overlay < 1 || overlay > 15) return FALSE;
    l->overlays[overlay] = image;
    return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style)
{
    auto l = LookupList(list);
    if (!l) return FALSE;
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (index < 0 || index >= static_cast<int>(l->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // dx and dy can crop the cell but not enlarge it; zero or less means the full size.
    int w = dx > 0 ? std::min(dx, l->cx) : l->cx, h = dy > 0 ? std::min(dy, l->cy) : l->cy;
    if (bk == CLR_DEFAULT) bk = l->bk;
    // The background is filled just for a masked list with a real colour and no ILD_TRANSPARENT.
    bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE || !Masked(*l);
    cairo_surface_t* src = l->images[index];
    // Holds a temporary picture when the style asks for one; src then points to it, and the list's
    // own surface stays unchanged.
    cairo_surface_t* work = nullptr;
    if (style & ILD_MASK) {
        // The mask alone: black where the image is, white elsewhere.
        work = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l->cx, l->cy);
        cairo_surface_flush(src);
        cairo_surface_flush(work);
        const auto* in = cairo_image_surface_get_data(src);
        auto* out = cairo_image_surface_get_data(work);
        int ss = cairo_image_surface_get_stride(src), ws = cairo_image_surface_get_stride(work);
        for (int yy = 0; yy < l->cy; ++yy)
            for (int xx = 0; xx < l->cx; ++xx) {
                uint32_t a = reinterpret_cast<const uint32_t*>(in + yy * ss)[xx] >> 24;
                reinterpret_cast<uint32_t*>(out + yy * ws)[xx] = a ? 0xFF000000u : 0xFFFFFFFFu;
            }
        cairo_surface_mark_dirty(work);
        src = work;
        transparent = true;
    } else if (style & (ILD_BLEND25 | ILD_BLEND50)) {
        // Selected or focused: the image blended with the highlight colour.
        COLORREF c = fg == CLR_DEFAULT || fg == CLR_NONE ? SysColor(COLOR_HIGHLIGHT) : fg;
        double amount = (style & ILD_BLEND50) ? 0.5 : 0.25;
        work = Copy(src);
        cairo_t* cr = cairo_create(work);
        cairo_set_source_rgba(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, amount);
        // ATOP keeps the image's alpha, so the tint stays within its shape. At ILD_BLEND50 an
        // opaque red of 0 under a highlight red of 200 becomes about 100.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_paint(cr);
        cairo_destroy(cr);
        src = work;
    }
    if (!transparent) {
        RECT r = RectOf(x, y, w, h);
        HBRUSH b = CreateSolidBrush(bk);
        FillRect(hdc, &r, b);
        DeleteObject(b);
    }
    // Draw the cell's visible part through a clip of w x h.
    bool visible = !RectEmpty(IntersectRects(dc->LpToSp(RectOf(x, y, w, h)), dc->EffectiveClip().Box()));
    // Nothing is drawn if the cell lies outside the clip. End is called just when Begin gave a
    // context, so the two stay paired.
    cairo_t* cr = visible ? dc->Begin() : nullptr;
    if (cr) {
        cairo_rectangle(cr, x, y, w, h);
        dc->MarkPath(cr, false);
        cairo_clip(cr);
        cairo_set_source_surface(cr, src, x, y);
        cairo_paint(cr);
        // The overlay number sits in bits 8 to 11 of the style: 0x200 selects overlays[2]. A
        // stored index that is -1 or past the end draws nothing.
        int overlay = (style & ILD_OVERLAYMASK) >> 8;
        if (overlay && !(style & ILD_MASK) && l->overlays[overlay] >= 0 &&
            l->overlays[overlay] < static_cast<int>(l->images.size())) {
            cairo_set_source_surface(cr, l->images[l->overlays[overlay]], x, y);
            cairo_paint(cr);
        }
        dc->End();
    }
    if (work) cairo_surface_destroy(work);
    return TRUE;
}

// Zero extents mean the whole cell, and CLR_DEFAULT picks the list's background and the system
// highlight colour.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_Copy(HIMAGELIST dest, int destIndex, HIMAGELIST src, int srcIndex, UINT flags)
{
    auto d = LookupList(dest);
    auto s = LookupList(src);
    if (!d || !s) return FALSE;
    if (destIndex < 0 || srcIndex < 0 || destIndex >= static_cast<int>(d->images.size()) ||
        srcIndex >= static_cast<int>(s->images.size()) || d->cx != s->cx || d->cy != s->cy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Swapping exchanges the pointers, and ownership moves with them. The other branch skips
    // copying an image onto itself, because the target is destroyed before the source is read.
    if (flags & ILCF_SWAP) std::swap(d->images[destIndex], s->images[srcIndex]);
    else if (d != s || destIndex != srcIndex) {
        cairo_surface_destroy(d->images[destIndex]);
        d->images[destIndex] = Copy(s->images[srcIndex]);
    }
    // A swap changes both lists, so both sheets are dropped.
    d->Changed();
    s->Changed();
    return TRUE;
}

HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags)
{
    if (type != IMAGE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // LR_SHARED is removed because this bitmap is private: ImageList_AddMasked recolours it and it
    // is deleted below.
    HBITMAP bmp = static_cast<HBITMAP>(LoadImage(instance, name, IMAGE_BITMAP, 0, 0, flags & ~LR_SHARED));
    if (!bmp) return nullptr;
    BITMAP bm;
    GetObject(bmp, sizeof(bm), &bm);
    // Without a width the cells are square: a 64 x 16 strip gives four 16 x 16 images.
    if (cx <= 0) cx = bm.bmHeight;
    UINT ilc = (mask != CLR_NONE ? ILC_MASK : 0) | ILC_COLOR32;
    HIMAGELIST list = ImageList_Create(cx, bm.bmHeight, ilc, bm.bmWidth / std::max(cx, 1), grow);
    if (list) {
        if (mask != CLR_NONE) ImageList_AddMasked(list, bmp, mask);
        else ImageList_Add(list, bmp, nullptr);
    }
    DeleteObject(bmp);
    return list;
}

// Replaces a drag already running. The image starts hidden, and ImageList_DragEnter gives it a
// window and position and shows it.
BOOL ImageList_BeginDrag(HIMAGELIST track, int index, int dxHotspot, int dyHotspot)
{
    auto l = LookupList(track);
    if (!l) return FALSE;
    if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    d.active = true;
    d.state = DragImageState {track, index, POINT {dxHotspot, dyHotspot}, nullptr, POINT {0, 0}, false};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return FALSE;
    d.state.lock = lock;
    d.state.position = POINT {x, y};
    d.state.visible = true;
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return FALSE;
    d.state.position = POINT {x, y};
    return TRUE;
}

// Hides the image and forgets the window, but the drag stays active, so ImageList_DragEnter can
// show it again.
BOOL ImageList_DragLeave(HWND)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return FALSE;
    d.state.visible = false;
    d.state.lock = nullptr;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return FALSE;
    d.state.visible = show != FALSE;
    return TRUE;
}

void ImageList_EndDrag()
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    d.active = false;
    d.state = DragImageState {};
}

// Returns the handle passed to ImageList_BeginDrag, not a new list, so the caller gains nothing to
// destroy. Null when no drag is active.
HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot)
{
    DragState& d = drag();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.active) return nullptr;
    if (pt) *pt = d.state.position;
    if (hotspot) *hotspot = d.state.hotspot;
    return d.state.list;
}

// Image list archive form: "VIL1", cx, cy, flags, count (32-bit little-endian
// each), then per image cx * cy premultiplied ARGB pixels, row by row.
namespace vesk::gdi {

namespace {
constexpr uint32_t kImageListMagic = 0x314C4956; // "VIL1"
// Low byte first whatever the machine's byte order; the magic number therefore comes out as the
// letters V, I, L, 1.
void PutU32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
uint32_t GetU32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

// The result is 20 + count * cx * cy * 4 bytes, so 1044 for one 16 x 16 image, or empty for a bad
// handle. Overlays and background colour are not stored.
std::vector<BYTE> SaveImageList(HIMAGELIST list)
{
    std::vector<BYTE> out;
    auto l = LookupList(list);
    if (!l) return out;
    PutU32(out, kImageListMagic);
    PutU32(out, static_cast<uint32_t>(l->cx));
    PutU32(out, static_cast<uint32_t>(l->cy));
    PutU32(out, l->flags);
    PutU32(out, static_cast<uint32_t>(l->images.size()));
    for (cairo_surface_t* s : l->images) {
        cairo_surface_flush(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x) {
                uint32_t px = 0;
                std::memcpy(&px, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
                PutU32(out, px);
            }
    }
    return out;
}

HIMAGELIST LoadImageList(const BYTE* data, size_t size)
{
    if (!data || size < 20 || GetU32(data) != kImageListMagic) return nullptr;
    const uint32_t cx = GetU32(data + 4), cy = GetU32(data + 8), flags = GetU32(data + 12), count = GetU32(data + 16);
    if (cx == 0 || cy == 0 || cx > 4096 || cy > 4096) return nullptr;
    const uint64_t perImage = uint64_t(cx) * cy * 4;
    // The size must match exactly, with no bytes left over. In 64 bits the product cannot
    // overflow: count is below 2^32 and an image takes at most 2^26 bytes.
    if (uint64_t(count) * perImage != size - 20) return nullptr;
    HIMAGELIST h = ImageList_Create(static_cast<int>(cx), static_cast<int>(cy), flags, 0, 1);
    auto l = LookupList(h);
    if (!l) return nullptr;
    const BYTE* p = data + 20;
    for (uint32_t i = 0; i < count; ++i) {
        cairo_surface_t* s = l->Blank();
        cairo_surface_flush(s);
        const int stride = cairo_image_surface_get_stride(s);
        unsigned char* out = cairo_image_surface_get_data(s);
        for (uint32_t y = 0; y < cy; ++y) {
            // Copied row by row, since the surface's stride may be larger than the packed cx * 4
            // bytes of the archive.
            std::memcpy(out + static_cast<size_t>(y) * stride, p, size_t(cx) * 4);
            p += size_t(cx) * 4;
        }
        cairo_surface_mark_dirty(s);
        l->images.push_back(s);
    }
    return h;
}

} // namespace vesk::gdi
