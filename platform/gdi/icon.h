// Icons, cursors and loading images from files and resources.
#pragma once

#include "platform/gdi/gdidefs.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

HICON CreateIconIndirect(const ICONINFO* info);
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits);
HICON CreateIconFromResourceEx(const BYTE* data, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags);
HICON CreateIconFromResource(const BYTE* data, DWORD size, BOOL icon, DWORD version);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL GetIconInfo(HICON icon, ICONINFO* info);

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_INFORMATION IDI_ASTERISK
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_SHIELD MAKEINTRESOURCE(32518)

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

constexpr int OBM_COMBO = 32738;
constexpr int OBM_MNARROW = 32739;
constexpr int OBM_LFARROW = 32750;
constexpr int OBM_RGARROW = 32751;
constexpr int OBM_DNARROW = 32752;
constexpr int OBM_UPARROW = 32753;
constexpr int OBM_CLOSE = 32754;
constexpr int OBM_CHECKBOXES = 32759;
constexpr int OBM_CHECK = 32760;
constexpr int OBM_SIZE = 32766;

// Standard icons and cursors come from the layer (hinst null); others from
// the module's resources through the registered lookup.
HICON LoadIcon(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorFromFile(LPCWSTR path);
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP answers an HBITMAP, IMAGE_ICON/IMAGE_CURSOR an HICON; from a
// PNG, BMP, ICO or CUR file with LR_LOADFROMFILE, else from a resource. A PNG
// cursor's hot spot is the "x,y" of a tEXt chunk named "hotspot", else its
// centre.
HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
#define LoadIconW LoadIcon
#define LoadCursorW LoadCursor
#define LoadBitmapW LoadBitmap
#define LoadImageW LoadImage

struct COLORMAP {
    COLORREF from;
    COLORREF to;
};
constexpr UINT CMB_MASKED = 0x02;
HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR id, UINT flags, const COLORMAP* colorMap, int mapSize);

namespace vesk::gdi {

// Where resource images come from: answers the file-system path (UTF-8) of
// the PNG, BMP or ICO file for a module's image resource (name is an integer id when IS_INTRESOURCE),
// or an empty string. The resource tables install one; until then only files
// and the standard images load.
using ImageResourceLookup = std::string (*)(HINSTANCE instance, LPCWSTR name, UINT type);
void SetImageResourceLookup(ImageResourceLookup lookup);

// For the display layer: the IDC_/IDI_ number a standard cursor or icon was
// loaded by (0 for others), and its pixels (no new reference) and hot spot.
int StandardIdOf(HICON icon);
cairo_surface_t* IconImage(HICON icon, POINT* hotspot);

} // namespace vesk::gdi
