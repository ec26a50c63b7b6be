// Image lists: rows of same-sized images with masks, drawn transparently.
#pragma once

#include "platform/gdi/gdidefs.h"

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
HIMAGELIST ImageList_Duplicate(HIMAGELIST list);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST list, int index);
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
#define ImageList_ExtractIcon(instance, list, index) ImageList_GetIcon(list, index, 0)
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
constexpr UINT ILCF_MOVE = 0;
constexpr UINT ILCF_SWAP = 1;
BOOL ImageList_Copy(HIMAGELIST dest, int destIndex, HIMAGELIST src, int srcIndex, UINT flags);
HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type,
                               UINT flags);
#define ImageList_LoadImageW ImageList_LoadImage
#define ImageList_LoadBitmap(instance, name, cx, grow, mask) \
    ImageList_LoadImage(instance, name, cx, grow, mask, IMAGE_BITMAP, 0)

// Drag images: the state of one drag at a time (the window layer shows it).
BOOL ImageList_BeginDrag(HIMAGELIST track, int index, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
BOOL ImageList_DragShowNolock(BOOL show);
void ImageList_EndDrag();
HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot);

namespace vesk::gdi {

// The drag in progress, for the window layer to draw: false when none.
struct DragImageState {
    HIMAGELIST list;
    int index;
    POINT hotspot;
    HWND lock;
    POINT position;
    bool visible;
};
bool CurrentDragImage(DragImageState* state);

} // namespace vesk::gdi

#include <vector>

namespace vesk::gdi {

// The whole list (size, flags and every image's pixels) in the layer's own
// archive form; empty for an unknown handle.
std::vector<BYTE> SaveImageList(HIMAGELIST list);
// A new list read back from SaveImageList's bytes; null when the bytes are
// cut, garbled or of another form.
HIMAGELIST LoadImageList(const BYTE* data, size_t size);

} // namespace vesk::gdi
