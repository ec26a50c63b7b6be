/*
 * Covers loading and drawing of bitmaps, icons, cursors and image lists, and printing to PDF
 * files. Small writers build PNG, BMP and icon data byte by byte, and the tests pass it on through
 * a temporary directory or directly from memory. The results are then drawn and checked pixel by
 * pixel, or their size and hot spot are queried. Later tests alter single header fields to see
 * damaged data refused, with an intact picture made from the same pieces as a control. The
 * resource test hands its directory to the lookup function through a global.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include "platform/gdi/ImageDecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <vector>
#include <unistd.h>

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Owns a fresh directory for the length of a test and removes it with all its contents when it
// goes out of scope.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable array.
        char tmpl[] = "/tmp/vesk-gdi-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { (void)std::system(("rm -rf '" + path + "'").c_str()); }
    std::u16string File(const char* name) const
    {
        std::string p = path + "/" + name;
        // Widens each byte to one UTF-16 unit, which is right for the ASCII names used here.
        return std::u16string(p.begin(), p.end());
    }
    std::string path;
};

// 4x2 PNG: top row opaque red, bottom row transparent.
void WritePng(const std::string& path)
{
    // A new ARGB surface starts fully transparent, so only the top row has to be painted.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 4, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// 3x2 24-bit bottom-up BMP: bottom row blue, top row magenta.
void WriteBmp(const std::string& path)
{
    // Rows in a DIB are padded to a multiple of 4, so 3 * 3 = 9 bytes take up 12.
    int stride = 12; // 3*3 padded to 4
    // 0x4D42 is stored low byte first, as the letters BM. The headers take 14 + 40 = 54 bytes,
    // which is the pixel offset, and two rows bring the file to 78.
    BITMAPFILEHEADER fh {0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 2 * stride), 0, 0,
                         static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    // A positive height means that the bottom row is stored first.
    BITMAPINFOHEADER ih {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BYTE rows[24] = {};
    for (int x = 0; x < 3; ++x) {
        // The bytes of a pixel run blue, green, red, so setting offset 0 alone gives blue, and
        // offsets 0 and 2 give magenta.
        rows[x * 3 + 0] = 255; // bottom: blue
        rows[stride + x * 3 + 0] = 255; // top: magenta
        rows[stride + x * 3 + 2] = 255;
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
    f.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
    f.write(reinterpret_cast<const char*>(rows), sizeof(rows));
}

TEST(Images, LoadFromPngAndBmpFiles)
{
    TempDir dir;
    WritePng(dir.path + "/red.png");
    WriteBmp(dir.path + "/key.bmp");
    Canvas c(20, 20);
    // Sizes of 0 without LR_DEFAULTSIZE keep the picture's own 3 by 2 pixels.
    HBITMAP bmp = static_cast<HBITMAP>(LoadImage(nullptr, dir.File("key.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, bmp);
    BITMAP bm;
    GetObject(bmp, sizeof(bm), &bm);
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    HDC mem = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Magenta at the top and blue at the bottom show that the stored row order was turned over.
    EXPECT_EQ(kMagenta, GetPixel(mem, 0, 0));
    EXPECT_EQ(kBlue, GetPixel(mem, 2, 1));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);

    // A PNG as an icon keeps its transparency.
    HICON icon = static_cast<HICON>(LoadImage(nullptr, dir.File("red.png").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, icon);
    c.Clear(kWhite);
    ASSERT_TRUE(DrawIconEx(c.dc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Drawn at its own size from (2,2), the icon covers x 2 to 5 and y 2 to 3. Row 3 is its
    // transparent half, and (6,2) lies just outside.
    EXPECT_EQ(kRed, c.At(2, 2));
    EXPECT_EQ(kRed, c.At(5, 2));
    EXPECT_EQ(kWhite, c.At(2, 3));
    EXPECT_EQ(kWhite, c.At(6, 2));
    // Scaled to 8x4.
    c.Clear(kWhite);
    DrawIconEx(c.dc, 0, 0, icon, 8, 4, 0, nullptr, DI_NORMAL);
    // Doubled to 8 by 4, rows 0 and 1 are red and rows 2 and 3 are transparent.
    EXPECT_EQ(kRed, c.At(7, 0));
    EXPECT_EQ(kWhite, c.At(7, 3));
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAP mb;
    GetObject(ii.hbmMask, sizeof(mb), &mb);
    EXPECT_EQ(1, mb.bmBitsPixel);
    // The pieces make an equal icon again.
    HICON again = CreateIconIndirect(&ii);
    ASSERT_NE(nullptr, again);
    c.Clear(kWhite);
    DrawIconEx(c.dc, 2, 2, again, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(kRed, c.At(3, 2));
    EXPECT_EQ(kWhite, c.At(3, 3));
    // The bitmaps from GetIconInfo belong to the caller and are deleted apart from both icons.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    EXPECT_TRUE(DestroyIcon(again));
    EXPECT_TRUE(DestroyIcon(icon));
    // A second destruction must fail as an invalid handle, and drawing with the dead icon must
    // fail too.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));

    // Missing and broken files fail cleanly.
    EXPECT_EQ(nullptr, LoadImage(nullptr, dir.File("none.png").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    {
        // The inner block closes the stream, so the bytes are on disk before LoadImage reads them.
        std::ofstream f(dir.path + "/junk.png", std::ios::binary);
        // The signature is that of a real PNG, so the refusal has to come from what follows it.
        f << "\x89PNG\r\n\x1a\nnot really";
    }
    EXPECT_EQ(nullptr, LoadImage(nullptr, dir.File("junk.png").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
}

// Lookup receives no context of its own, so the test puts its directory here before loading
// through it.
std::string g_resourceDir;

// Knows one resource, bitmap number 101. The integer check comes first because a name may also be
// a pointer to text. Other requests get an empty path, and the test expects number 102 to fail as
// a name not found.
std::string Lookup(HINSTANCE, LPCWSTR name, UINT type)
{
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 101 && type == IMAGE_BITMAP)
        return g_resourceDir + "/key.bmp";
    return {};
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts from all ones and is inverted
// at the end.
uint32_t Crc32(const BYTE* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

// A 16x16 PNG with a "hotspot" text chunk, written by hand (cairo writes
// none): signature, IHDR, tEXt, then cairo's IDAT/IEND copied over.
std::vector<BYTE> PngWithHotspot(const std::string& tmp)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_surface_write_to_png(s, tmp.c_str());
    cairo_surface_destroy(s);
    std::ifstream f(tmp, std::ios::binary);
    std::vector<BYTE> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A zero byte separates the keyword from its value. The literal is split in two because \0
    // followed directly by 3 would be read as one octal escape. Without the final terminator it is
    // 7 + 1 + 3 = 11 bytes.
    const char text[] = "hotspot\0" "3,5";
    // The chunk length is stored high byte first; 11 fits in the last of the four bytes.
    std::vector<BYTE> chunk = {0, 0, 0, static_cast<BYTE>(sizeof(text) - 1), 't', 'E', 'X', 't'};
    chunk.insert(chunk.end(), text, text + sizeof(text) - 1);
    // The checksum covers the type and the data but not the length, so the first 4 bytes are
    // skipped.
    uint32_t crc = Crc32(chunk.data() + 4, chunk.size() - 4);
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<BYTE>(crc >> (8 * i)));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after signature (8) and IHDR (25)
    return png;
}

TEST(Images, PngCursorsTakeTheirHotSpot)
{
    TempDir dir;
    // The helper leaves cairo's own file at plain.png, without the text chunk; it serves below as
    // the cursor that names no hot spot.
    std::vector<BYTE> png = PngWithHotspot(dir.path + "/plain.png");
    {
        std::ofstream f(dir.path + "/split.png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    HCURSOR named = LoadCursorFromFile(dir.File("split.png").c_str());
    ASSERT_NE(nullptr, named);
    POINT hot;
    vesk::gdi::IconImage(named, &hot);
    // Loaded at the default 32x32, the 16x16 picture's (3,5) doubles.
    EXPECT_EQ(6, hot.x);
    EXPECT_EQ(10, hot.y);
    // Without LR_DEFAULTSIZE the picture stays 16 by 16, so its centre is at 16 / 2 = 8.
    HCURSOR plain = static_cast<HCURSOR>(LoadImage(nullptr, dir.File("plain.png").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, plain);
    vesk::gdi::IconImage(plain, &hot);
    EXPECT_EQ(8, hot.x); // the centre
    EXPECT_EQ(8, hot.y);
    DestroyCursor(named);
    DestroyCursor(plain);
}

TEST(Images, ResourcesThroughTheLookupAndStandardImages)
{
    TempDir dir;
    WriteBmp(dir.path + "/key.bmp");
    g_resourceDir = dir.path;
    // An arbitrary non-null module handle, which Lookup ignores.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
    EXPECT_EQ(nullptr, LoadBitmap(module, MAKEINTRESOURCE(101))); // no lookup yet
    vesk::gdi::SetImageResourceLookup(Lookup);
    HBITMAP b = LoadBitmap(module, MAKEINTRESOURCE(101));
    ASSERT_NE(nullptr, b);
    DeleteObject(b);
    EXPECT_EQ(nullptr, LoadBitmap(module, MAKEINTRESOURCE(102)));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    // The lookup is removed again because it points into a directory that disappears with this
    // test.
    vesk::gdi::SetImageResourceLookup(nullptr);

    // Standard icons and cursors are shared and know their ids.
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(nullptr, app);
    EXPECT_EQ(app, LoadIcon(nullptr, IDI_APPLICATION));
    EXPECT_TRUE(DestroyIcon(app)); // shared: stays usable
    EXPECT_EQ(32512, vesk::gdi::StandardIdOf(app));
    for (LPCWSTR id : {IDI_ERROR, IDI_WARNING, IDI_INFORMATION, IDI_QUESTION, IDI_WINLOGO})
        EXPECT_NE(nullptr, LoadIcon(nullptr, id));
    for (LPCWSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_NO, IDC_SIZEWE, IDC_SIZENS, IDC_HAND, IDC_CROSS}) {
        HCURSOR cur = LoadCursor(nullptr, id);
        ASSERT_NE(nullptr, cur);
        // Standard ids are small integers carried in a pointer, so they are cast back for the
        // comparison.
        EXPECT_EQ(static_cast<int>(reinterpret_cast<uintptr_t>(id)), vesk::gdi::StandardIdOf(cur));
    }
    POINT hot;
    EXPECT_NE(nullptr, vesk::gdi::IconImage(LoadCursor(nullptr, IDC_ARROW), &hot));
    EXPECT_EQ(1, hot.x);
    EXPECT_EQ(nullptr, LoadCursor(nullptr, MAKEINTRESOURCE(1)));
    // OBM_ bitmaps
    HBITMAP grip = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_SIZE));
    ASSERT_NE(nullptr, grip);
    DeleteObject(grip);
    HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    BITMAP bm;
    GetObject(boxes, sizeof(bm), &bm);
    EXPECT_EQ(52, bm.bmWidth);
    DeleteObject(boxes);
}

TEST(Images, ImageListsDrawMaskedImages)
{
    Canvas c(64, 32);
    // Two 8x8 images from one 16x8 bitmap with a magenta key.
    HBITMAP strip = CreateBitmap(16, 8, 1, 32, nullptr);
    {
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ o = SelectObject(m, strip);
        HBRUSH mag = CreateSolidBrush(kMagenta), red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        // The red and blue squares sit at the same place in their 8 by 8 cells: x 10 to 14 in the
        // strip is 2 to 6 in the second cell.
        RECT all {0, 0, 16, 8}, a {2, 2, 6, 6}, b {10, 2, 14, 6};
        FillRect(m, &all, mag);
        FillRect(m, &a, red);
        FillRect(m, &b, blue);
        // The strip leaves the DC before the image list takes it.
        SelectObject(m, o);
        DeleteDC(m);
        DeleteObject(mag);
        DeleteObject(red);
        DeleteObject(blue);
    }
    HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_NE(nullptr, il);
    // The answer is the index of the first image added. The 16 pixel strip makes 16 / 8 = 2
    // images.
    EXPECT_EQ(0, ImageList_AddMasked(il, strip, kMagenta));
    EXPECT_EQ(2, ImageList_GetImageCount(il));
    // The list keeps its own pixels, so the strip can go before anything is drawn.
    DeleteObject(strip);
    c.Clear(kWhite);
    ASSERT_TRUE(ImageList_Draw(il, 1, c.dc, 10, 10, ILD_TRANSPARENT));
    // Drawn at (10,10), the blue square covers 12 to 15 both ways.
    EXPECT_EQ(kBlue, c.At(13, 13));
    EXPECT_EQ(kWhite, c.At(10, 10)); // the key is transparent
    // ILD_NORMAL with a background colour fills the transparent parts.
    ImageList_SetBkColor(il, RGB(0, 255, 0));
    ImageList_Draw(il, 0, c.dc, 30, 10, ILD_NORMAL);
    EXPECT_EQ(RGB(0, 255, 0), c.At(30, 10));
    EXPECT_EQ(kRed, c.At(33, 13));
    // The mask alone.
    ImageList_Draw(il, 0, c.dc, 50, 10, ILD_MASK);
    // In the mask, transparent parts are white and opaque parts black.
    EXPECT_EQ(kWhite, c.At(50, 10));
    EXPECT_EQ(RGB(0, 0, 0), c.At(53, 13));
    // Selected: blended with the highlight colour.
    c.Clear(kWhite);
    ImageList_Draw(il, 0, c.dc, 0, 0, ILD_TRANSPARENT | ILD_SELECTED);
    EXPECT_NE(kRed, c.At(3, 3));
    // The highlight touches only the opaque pixels; the keyed-out corner still shows the canvas.
    EXPECT_EQ(kWhite, c.At(0, 0));

    IMAGEINFO info;
    ASSERT_TRUE(ImageList_GetImageInfo(il, 1, &info));
    EXPECT_EQ(8, info.rcImage.right - info.rcImage.left);
    EXPECT_NE(nullptr, info.hbmMask);
    HICON icon = ImageList_GetIcon(il, 1, ILD_NORMAL);
    ASSERT_NE(nullptr, icon);
    // An index of -1 appends, and the answer is the new image's index, 2.
    EXPECT_EQ(2, ImageList_ReplaceIcon(il, -1, icon));
    // Removing image 0 moves the others down: the blue image becomes 0 and the icon copy 1.
    EXPECT_TRUE(ImageList_Remove(il, 0));
    EXPECT_EQ(2, ImageList_GetImageCount(il));
    c.Clear(kWhite);
    ImageList_Draw(il, 1, c.dc, 0, 0, ILD_TRANSPARENT); // the icon copy of the blue image
    EXPECT_EQ(kBlue, c.At(3, 3));
    EXPECT_TRUE(ImageList_SetImageCount(il, 5));
    EXPECT_EQ(5, ImageList_GetImageCount(il));
    // The valid indices are now 0 to 4, so 7 is refused.
    EXPECT_FALSE(ImageList_Draw(il, 7, c.dc, 0, 0, ILD_NORMAL));
    // Drag state
    EXPECT_TRUE(ImageList_BeginDrag(il, 0, 2, 3));
    EXPECT_TRUE(ImageList_DragEnter(nullptr, 10, 20));
    EXPECT_TRUE(ImageList_DragMove(15, 25));
    POINT pt, hs;
    EXPECT_EQ(il, ImageList_GetDragImage(&pt, &hs));
    EXPECT_EQ(15, pt.x);
    EXPECT_EQ(3, hs.y);
    ImageList_EndDrag();
    EXPECT_EQ(nullptr, ImageList_GetDragImage(&pt, &hs));
    DestroyIcon(icon);
    EXPECT_TRUE(ImageList_Destroy(il));
    // From here on the handle is dead. Each call must answer with its own failure value: FALSE, 0
    // and -1.
    EXPECT_FALSE(ImageList_Destroy(il));
    EXPECT_EQ(0, ImageList_GetImageCount(il));
    EXPECT_EQ(-1, ImageList_Add(il, nullptr, nullptr));
}

TEST(Printing, PagesGoToAPdfFile)
{
    TempDir dir;
    HDC pdc = CreateDC(nullptr, u"PDF Printer", nullptr, nullptr);
    ASSERT_NE(nullptr, pdc);
    EXPECT_EQ(96, GetDeviceCaps(pdc, LOGPIXELSX));
    // The page is A4 at 96 dots per inch: 210 mm / 25.4 * 96 is about 793.7, rounded to 794, and
    // 297 mm gives 1123.
    EXPECT_EQ(794, GetDeviceCaps(pdc, HORZRES));
    EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(pdc, TECHNOLOGY));
    int query = GETPHYSPAGESIZE;
    // This escape asks whether another one is supported, and the number asked about is passed by
    // address.
    EXPECT_EQ(1, Escape(pdc, QUERYESCSUPPORT, sizeof(query), reinterpret_cast<LPCSTR>(&query), nullptr));
    query = 9999;
    EXPECT_EQ(0, Escape(pdc, QUERYESCSUPPORT, sizeof(query), reinterpret_cast<LPCSTR>(&query), nullptr));
    POINT page;
    EXPECT_EQ(1, Escape(pdc, GETPHYSPAGESIZE, 0, nullptr, &page));
    EXPECT_EQ(794, page.x);
    EXPECT_EQ(1123, page.y);
    std::u16string out = dir.File("out.pdf");
    DOCINFOW di {sizeof(DOCINFOW), u"Test document", out.c_str(), nullptr, 0};
    // A page can only start inside a document, so StartDoc must come first.
    EXPECT_EQ(SP_ERROR, StartPage(pdc)); // no document yet
    ASSERT_GT(StartDoc(pdc, &di), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(pdc), 0);
        TextOut(pdc, 100, 100, u"Printed page", 12);
        Rectangle(pdc, 50, 50, 300, 200);
        RECT r {60, 300, 400, 400};
        DrawText(pdc, u"A paragraph of text that wraps across lines on the page.", -1, &r, DT_WORDBREAK);
        ASSERT_GT(EndPage(pdc), 0);
    }
    ASSERT_GT(EndDoc(pdc), 0);
    EXPECT_TRUE(DeleteDC(pdc));
    // The file is read only after EndDoc has finished it.
    std::ifstream f(dir.path + "/out.pdf", std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(pdf.size(), 500u);
    EXPECT_EQ("%PDF", pdf.substr(0, 4));
    // The page tree of a PDF holds the number of pages, which must match the two turns of the
    // loop.
    EXPECT_NE(std::string::npos, pdf.find("/Count 2"));
    EXPECT_EQ(dir.path + "/out.pdf", vesk::gdi::LastPrintedFile());

    // An aborted document leaves no file.
    HDC p2 = CreateDC(nullptr, u"PDF Printer", nullptr, nullptr);
    std::u16string out2 = dir.File("aborted.pdf");
    DOCINFOW d2 {sizeof(DOCINFOW), u"Aborted", out2.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(p2, &d2), 0);
    StartPage(p2);
    EXPECT_GT(AbortDoc(p2), 0);
    // access answers 0 for a file that exists, so any other value means the aborted document is
    // not there.
    EXPECT_NE(0, access((dir.path + "/aborted.pdf").c_str(), F_OK));
    DeleteDC(p2);
    // A printer DC deleted in the middle of a document drops it too.
    HDC p3 = CreateDC(nullptr, u"PDF Printer", nullptr, nullptr);
    std::u16string out3 = dir.File("dropped.pdf");
    DOCINFOW d3 {sizeof(DOCINFOW), u"Dropped", out3.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(p3, &d3), 0);
    StartPage(p3);
    TextOut(p3, 10, 10, u"lost", 4);
    EXPECT_TRUE(DeleteDC(p3));
    EXPECT_NE(0, access((dir.path + "/dropped.pdf").c_str(), F_OK));
    // Printing calls on other DCs fail.
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SP_ERROR, StartDoc(mem, &di));
    DeleteDC(mem);
}

} // namespace

namespace {

// An icon resource image: a 4x4 24-bit DIB (double height) with its AND mask;
// all green, the top-left pixel masked out.
std::vector<BYTE> IconDib()
{
    std::vector<BYTE> d(sizeof(BITMAPINFOHEADER));
    // The header gives height 8 for a 4 pixel high icon because the 4 colour rows and the 4 mask
    // rows are counted together.
    BITMAPINFOHEADER ih {sizeof(BITMAPINFOHEADER), 4, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    memcpy(d.data(), &ih, sizeof(ih));
    // A row is 4 * 3 = 12 bytes, already a multiple of 4, so no padding is written.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            d.push_back(0);
            d.push_back(255);
            d.push_back(0);
        }
    // AND mask rows (bottom-up, 4 bytes each): the last row is the top one.
    for (int y = 0; y < 4; ++y) {
        // The highest bit stands for the leftmost pixel, so 0x80 in the last stored row masks the
        // top left corner.
        BYTE bits = y == 3 ? 0x80 : 0x00;
        d.push_back(bits);
        d.push_back(0);
        d.push_back(0);
        d.push_back(0);
    }
    return d;
}

TEST(Images, IconFilesAndResourceData)
{
    std::vector<BYTE> dib = IconDib();
    HICON fromRes = CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x30000, 0, 0, 0);
    ASSERT_NE(nullptr, fromRes);
    Canvas c(10, 10);
    DrawIconEx(c.dc, 0, 0, fromRes, 0, 0, 0, nullptr, DI_NORMAL);
    // The masked corner lets the white canvas through, while its neighbour is painted green.
    EXPECT_EQ(RGB(255, 255, 255), c.At(0, 0));
    EXPECT_EQ(RGB(0, 255, 0), c.At(1, 0));
    EXPECT_EQ(RGB(0, 255, 0), c.At(3, 3));
    DestroyIcon(fromRes);

    // The same image inside an .ico file.
    TempDir dir;
    // The 6 byte file header says icon, one image. The directory entry then begins with 4 by 4
    // pixels, one plane and 24 bits, and the two loops below complete it with the data size and
    // offset.
    std::vector<BYTE> ico = {0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 24, 0};
    // The image follows the 6 byte header and one 16 byte entry, hence offset 22.
    DWORD size = static_cast<DWORD>(dib.size()), offset = 22;
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<BYTE>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<BYTE>(offset >> (8 * i)));
    ico.insert(ico.end(), dib.begin(), dib.end());
    {
        std::ofstream f(dir.path + "/app.ico", std::ios::binary);
        f.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    }
    HICON icon = static_cast<HICON>(LoadImage(nullptr, dir.File("app.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, icon);
    c.Clear(RGB(255, 255, 255));
    DrawIconEx(c.dc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(RGB(255, 255, 255), c.At(2, 2));
    EXPECT_EQ(RGB(0, 255, 0), c.At(5, 5));
    // Only the mask: opaque parts black.
    c.Clear(RGB(255, 255, 255));
    DrawIconEx(c.dc, 2, 2, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(RGB(0, 0, 0), c.At(5, 5));
    EXPECT_EQ(RGB(255, 255, 255), c.At(2, 2));
    DestroyIcon(icon);
    // Truncated data is refused.
    EXPECT_EQ(nullptr, CreateIconFromResourceEx(dib.data(), 20, TRUE, 0x30000, 0, 0, 0));
    // The whole image is 40 + 48 + 16 = 104 bytes. Cut to 74, it keeps the header but ends within
    // the colour rows.
    EXPECT_EQ(nullptr, CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size() - 30), TRUE, 0x30000, 0, 0, 0));
}

} // namespace

namespace {

// Low byte first, as DIB, BMP and ICO fields are stored.
std::vector<BYTE> Le32(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
// High byte first, as PNG fields and the zlib checksum are stored.
std::vector<BYTE> Be32(uint32_t v) { return {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)}; }

std::vector<BYTE> Joined(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A PNG chunk with its length (or another declared one) and CRC.
std::vector<BYTE> PngChunk(const char* type, const std::vector<BYTE>& data, uint32_t declared)
{
    // The declared length is separate from the real one, so a test can make a chunk lie about its
    // size. The checksum is taken over the bytes really present.
    std::vector<BYTE> out = {BYTE(declared >> 24), BYTE(declared >> 16), BYTE(declared >> 8), BYTE(declared)};
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = Crc32(out.data() + 4, out.size() - 4);
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(crc >> (8 * i)));
    return out;
}
std::vector<BYTE> PngChunk(const char* type, const std::vector<BYTE>& data)
{
    return PngChunk(type, data, static_cast<uint32_t>(data.size()));
}

const std::vector<BYTE> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A w x h RGBA PNG header chunk.
std::vector<BYTE> Ihdr(uint32_t w, uint32_t h) { return PngChunk("IHDR", Joined({Be32(w), Be32(h), {8, 6, 0, 0, 0}})); }

// Rows of w x h opaque red RGBA pixels as IDAT data: one stored deflate block.
std::vector<BYTE> RedIdat(int w, int h)
{
    std::vector<BYTE> rows;
    for (int y = 0; y < h; ++y) {
        // Each PNG row begins with a filter byte, so one red pixel makes 5 bytes: 0, 255, 0, 0,
        // 255.
        rows.push_back(0); // no filter
        for (int x = 0; x < w; ++x) rows.insert(rows.end(), {0xFF, 0x00, 0x00, 0xFF});
    }
    // The Adler-32 checksum that ends a zlib stream, taken over the uncompressed rows. For one red
    // pixel a ends at 511 and b at 1280, giving 0x050001FF.
    uint32_t a = 1, b = 0;
    for (BYTE v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so the rows must not exceed 65535 bytes in all.
    const auto n = static_cast<uint16_t>(rows.size());
    // Two bytes of zlib header, a byte marking the final stored block, then the length and its
    // complement, low byte first.
    std::vector<BYTE> out = {0x78, 0x01, 0x01, BYTE(n), BYTE(n >> 8), BYTE(~n), BYTE(~n >> 8)};
    out.insert(out.end(), rows.begin(), rows.end());
    const std::vector<BYTE> adler = Be32((b << 16) | a);
    out.insert(out.end(), adler.begin(), adler.end());
    return out;
}
const std::vector<BYTE> kRedPixelIdat = RedIdat(1, 1);

// A 24-bit DIB header of one pixel wide and this height.
std::vector<BYTE> DibHeader(int32_t height)
{
    // A 40 byte header: width 1, the given height, one plane, 24 bits, and zero in the six
    // remaining fields.
    return Joined({Le32(40), Le32(1), Le32(static_cast<uint32_t>(height)), {1, 0, 24, 0}, Le32(0), Le32(0), Le32(0), Le32(0),
                   Le32(0), Le32(0)});
}

} // namespace

TEST(Images, DamagedFilesAreRefusedWithinTheirBytes)
{
    // INT32_MIN has no positive counterpart in 32 bits, so a decoder cannot simply negate it to
    // get a row count.
    const std::vector<BYTE> minHeightDib = Joined({DibHeader(INT32_MIN), std::vector<BYTE>(8, 0)});
    // The pixel offset is the usual 14 + 40 = 54. Only the height in this file is out of order.
    const std::vector<BYTE> bmp = Joined({{'B', 'M'}, Le32(14 + minHeightDib.size()), Le32(0), Le32(54), minHeightDib});
    const std::vector<BYTE> ico = Joined({{0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 24, 0}, Le32(minHeightDib.size()), Le32(22),
                                          minHeightDib});
    const std::vector<BYTE> iend = PngChunk("IEND", {});
    // An ancillary chunk declaring nearly 2 GB in a file of some dozen bytes.
    const std::vector<BYTE> hugeChunk = Joined({kPngSignature, Ihdr(1, 1), Be32(0x7FFFFFF0), {'z', 'T', 'X', 't'},
                                                std::vector<BYTE>(24, 0)});
    // This header promises 32767 * 32767 pixels, over a thousand million, while the data holds
    // one.
    const std::vector<BYTE> hugeSides = Joined({kPngSignature, Ihdr(32767, 32767), PngChunk("IDAT", kRedPixelIdat), iend});
    const std::vector<BYTE> tooWide = Joined({kPngSignature, Ihdr(40000, 1), PngChunk("IDAT", kRedPixelIdat), iend});
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        UINT type;
    } cases[] = {
        {"BMP of height INT_MIN", bmp, IMAGE_BITMAP},
        {"icon of height INT_MIN", ico, IMAGE_ICON},
        {"PNG chunk longer than the file", hugeChunk, IMAGE_BITMAP},
        {"PNG of more pixels than its data can hold", hugeSides, IMAGE_BITMAP},
        {"PNG wider than a bitmap can be", tooWide, IMAGE_BITMAP},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that an error left by the previous one cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_EQ(vesk::gdi::LoadImageFromBytes(c.bytes, c.type, 0, 0, 0), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    }

    // The same small picture whole reads as one red pixel.
    const std::vector<BYTE> sound = Joined({kPngSignature, Ihdr(1, 1), PngChunk("IDAT", kRedPixelIdat), iend});
    HANDLE image = vesk::gdi::LoadImageFromBytes(sound, IMAGE_BITMAP, 0, 0, 0);
    ASSERT_NE(image, nullptr);
    BITMAP bm {};
    GetObject(image, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(image);
}

TEST(Images, CursorHotSpotsStayOnThePictureWhateverTheFileNames)
{
    // The pixel data and end chunk are the same in each case; only the hot spot text varies.
    const std::vector<BYTE> idat = PngChunk("IDAT", RedIdat(2, 2)), iend = PngChunk("IEND", {});
    // Builds a whole cursor picture whose text chunk holds the keyword, a zero byte and the given
    // spot.
    auto cursor = [&](const std::string& spot) {
        std::vector<BYTE> text = {'h', 'o', 't', 's', 'p', 'o', 't', 0};
        text.insert(text.end(), spot.begin(), spot.end());
        return Joined({kPngSignature, Ihdr(2, 2), PngChunk("tEXt", text), idat, iend});
    };
    // The 2 x 2 cursor is loaded at the default 32 x 32.
    struct Case {
        const char* spot;
        POINT expected;
    } cases[] = {
        {"0,1", {0, 16}},
        {"1,0", {16, 0}},
        {"99999,99999", {31, 31}},          // beyond the picture: its last pixel
        {"2147483647,2147483647", {16, 16}}, // no such number: the centre
        {"-5,3", {16, 16}},
    };
    for (const Case& c : cases) {
        HANDLE image = vesk::gdi::LoadImageFromBytes(cursor(c.spot), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
        ASSERT_NE(image, nullptr) << c.spot;
        // Starts outside the picture, so a hot spot that was not written would fail the
        // comparison.
        POINT hot {-1, -1};
        vesk::gdi::IconImage(static_cast<HICON>(image), &hot);
        EXPECT_EQ(hot.x, c.expected.x) << c.spot;
        EXPECT_EQ(hot.y, c.expected.y) << c.spot;
        DestroyCursor(static_cast<HCURSOR>(image));
    }
}
