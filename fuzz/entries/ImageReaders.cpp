// The image decoders (BMP, ICO, CUR and PNG files) and the calls that take a
// DIB header from their caller.
#include "fuzz/FuzzEntries.h"

#include "platform/gdi/ImageDecode.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vesk::fuzz {

int ImageFile(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> bytes(data, data + size);
    // The kind a file is loaded as follows its signature, as the program's
    // callers ask for it; cursors exercise the hot spot and scaling too.
    UINT type = IMAGE_ICON;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') type = IMAGE_BITMAP;
    else if (size >= 8 && data[0] == 0x89 && data[1] == 'P') type = IMAGE_CURSOR;
    else if (size >= 3 && data[2] == 2) type = IMAGE_CURSOR;
    const UINT flags = type == IMAGE_BITMAP ? LR_CREATEDIBSECTION : LR_DEFAULTSIZE;
    HANDLE image = vesk::gdi::LoadImageFromBytes(bytes, type, 0, 0, flags);
    if (!image) return 0;
    if (type == IMAGE_BITMAP) DeleteObject(image);
    else if (type == IMAGE_ICON) DestroyIcon(static_cast<HICON>(image));
    else DestroyCursor(static_cast<HCURSOR>(image));
    return 0;
}

int DibCalls(const std::uint8_t* data, std::size_t size)
{
    // A header and colour table as the caller gives them; the bits are as
    // many as the header says, since no caller can pass fewer.
    std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    std::memcpy(storage.data(), data, std::min(size, storage.size()));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const long long width = h.biWidth;
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    const bool small = width > 0 && height > 0 && width <= (1 << 20) && height <= (1 << 20);
    const long long stride = small ? ((width * h.biBitCount + 31) / 32) * 4 : 0;
    if (!small || stride <= 0 || stride * height > (4 << 20) || width * height > (1 << 20)) {
        // Still asked, without bits: a header alone must not be trusted either.
        // A section of up to 32767 pixels a side is the caller's to ask for
        // (and may take gigabytes): only those beyond it, which must be
        // refused, and those of a few megabytes are asked for.
        const bool beyond = width <= 0 || height <= 0 || width > 32767 || height > 32767;
        if (!beyond && width * height > (1 << 22)) return 0;
        void* bits = nullptr;
        if (HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0)) DeleteObject(section);
        return 0;
    }
    std::vector<BYTE> bits(static_cast<std::size_t>(stride * height), 0);
    if (size > storage.size())
        std::memcpy(bits.data(), data + storage.size(), std::min(size - storage.size(), bits.size()));

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ old = SelectObject(dc, target);
    const int w = static_cast<int>(width), ht = static_cast<int>(height);
    void* sectionBits = nullptr;
    if (HBITMAP section = CreateDIBSection(dc, info, DIB_RGB_COLORS, &sectionBits, nullptr, 0)) DeleteObject(section);
    SetDIBits(dc, target, 0, static_cast<UINT>(ht), bits.data(), info, DIB_RGB_COLORS);
    StretchDIBits(dc, 0, 0, 16, 16, 0, 0, w, ht, bits.data(), info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(ht), 0, 0, 0, static_cast<UINT>(ht),
                      bits.data(), info, DIB_RGB_COLORS);
    if (HBITMAP made = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits.data(), info, DIB_RGB_COLORS))
        DeleteObject(made);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return 0;
}

} // namespace vesk::fuzz
