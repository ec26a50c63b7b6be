// The image list box in a small frame: its cell size from the image size,
// one item per image with the image's index as data, deletions keeping
// items and images in step, appending only images of the same size, the
// refusal of indexes outside the items, painting by pixels, icons from
// files, and the images going with the window.
#include "framework/customize/COXImageListBox.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ht = vesk::display::test;

namespace {

COLORREF Colour(int i)
{
    static const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 210), RGB(220, 200, 0), RGB(120, 0, 140),
                                       RGB(0, 150, 150)};
    return colours[i % 6];
}

// An image list of `count` solid squares of the given size, image i in
// Colour(i).
HIMAGELIST SolidImages(int size, int count)
{
    HIMAGELIST il = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, size, size);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT r{0, 0, size, size};
        HBRUSH b = ::CreateSolidBrush(Colour(i));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ImageList_AddMasked(il, bmp, RGB(255, 0, 255));
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
    return il;
}

// The colour of an image's centre, read by drawing it.
COLORREF ImageCentre(HIMAGELIST il, int index)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(il, &cx, &cy);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r{0, 0, cx, cy};
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(il, index, dc, 0, 0, ILD_TRANSPARENT);
    const COLORREF c = ::GetPixel(dc, cx / 2, cy / 2);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return c;
}

// A 16 x 16 32-bit icon file, all of it opaque red.
std::vector<uint8_t> RedIconFile()
{
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0};
    const uint32_t pixels = 16 * 16 * 4, mask = 16 * 4, size = 40 + pixels + mask;
    auto put16 = [&](uint16_t v) { ico.insert(ico.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { ico.insert(ico.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    ico.insert(ico.end(), {16, 16, 0, 0});
    put16(1);
    put16(32);
    put32(size);
    put32(22);
    put32(40);
    put32(16);
    put32(32);
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int i = 0; i < 256; ++i) ico.insert(ico.end(), {0, 0, 255, 255});
    ico.insert(ico.end(), mask, 0);
    return ico;
}

class ImageListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"ImageListBoxTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Images", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        for (HIMAGELIST il : lists) ImageList_Destroy(il);
        if (frame) frame->DestroyWindow();
        // Closing the main window posts WM_QUIT, which would end the next
        // test's modal loop at once.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    // A box of 16 x 16 images, created with the styles it must drop.
    void CreateBox(COXImageListBox& box, DWORD extra = LBS_MULTIPLESEL | LBS_OWNERDRAWVARIABLE)
    {
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | extra, CRect(10, 10, 310, 110),
                               frame, 100));
    }
    HIMAGELIST Images(int size, int count)
    {
        lists.push_back(SolidImages(size, count));
        return lists.back();
    }
    static std::vector<int> Data(const COXImageListBox& box)
    {
        std::vector<int> data;
        for (int i = 0; i < box.GetCount(); ++i) data.push_back(static_cast<int>(box.GetItemData(i)));
        return data;
    }
    static int CellWidth(const COXImageListBox& box)
    {
        CRect r;
        box.GetItemRect(0, &r);
        return r.Width();
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    std::vector<HIMAGELIST> lists;
};

TEST_F(ImageListBoxTest, CellsAreAQuarterLargerThanTheImages)
{
    COXImageListBox box(16, 16);
    CreateBox(box);
    const DWORD style = box.GetStyle();
    EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
    EXPECT_TRUE(style & LBS_MULTICOLUMN);
    EXPECT_FALSE(style & LBS_MULTIPLESEL);
    EXPECT_FALSE(style & LBS_OWNERDRAWVARIABLE);
    EXPECT_EQ(box.GetItemHeight(0), 20);

    CImageList* source = CImageList::FromHandle(Images(24, 3));
    EXPECT_EQ(box.SetImageList(source), 3);
    EXPECT_EQ(box.GetItemHeight(0), 30);
    EXPECT_EQ(CellWidth(box), 30);
    EXPECT_EQ(Data(box), (std::vector<int>{0, 1, 2}));
    // The box holds its own copy: the caller's list may go.
    EXPECT_EQ(box.GetImageList()->GetImageCount(), 3);
    EXPECT_NE(box.GetImageList()->GetSafeHandle(), source->GetSafeHandle());

    // Nothing to show empties the box and keeps the last cell size.
    EXPECT_EQ(box.SetImageList(nullptr), 0);
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.GetImageList()->GetImageCount(), 0);
    EXPECT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 0))), 0);
}

TEST_F(ImageListBoxTest, AnExistingControlIsSetUpWhenSubclassed)
{
    // A dialog's list box exists before the object takes it over.
    HWND list = ::CreateWindowEx(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN, 10, 10,
                                 200, 80, frame->m_hWnd, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_TRUE(list);
    COXImageListBox box(32, 32);
    ASSERT_TRUE(box.SubclassWindow(list));
    EXPECT_EQ(box.GetItemHeight(0), 40);
    box.DestroyWindow();
}

TEST_F(ImageListBoxTest, DeletingAnItemKeepsItemsAndImagesInStep)
{
    COXImageListBox box(16, 16);
    CreateBox(box);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 5))), 5);
    ASSERT_EQ(box.DeleteString(2), 4);
    EXPECT_EQ(Data(box), (std::vector<int>{0, 1, 2, 3}));
    HIMAGELIST own = box.GetImageList()->GetSafeHandle();
    ASSERT_EQ(ImageList_GetImageCount(own), 4);
    const int kept[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ImageCentre(own, i), Colour(kept[i])) << "image " << i;

    // A refused deletion removes no image.
    EXPECT_EQ(box.DeleteString(9), LB_ERR);
    EXPECT_EQ(ImageList_GetImageCount(own), 4);

    // Emptying the box empties its images too.
    box.ResetContent();
    EXPECT_EQ(box.GetImageList()->GetImageCount(), 0);
}

TEST_F(ImageListBoxTest, AppendingTakesOnlyImagesOfTheSameSize)
{
    COXImageListBox box(16, 16);
    CreateBox(box);
    // Nothing to append to.
    EXPECT_EQ(box.AppendImageList(CImageList::FromHandle(Images(16, 2))), -1);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 2))), 2);

    struct Case {
        const char* what;
        int size, count, result, itemsAfter;
    };
    const Case cases[] = {
        {"larger images", 32, 3, -1, 2},
        {"an empty list", 16, 0, -1, 2},
        {"same size", 16, 3, 2, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.AppendImageList(CImageList::FromHandle(Images(c.size, c.count))), c.result) << c.what;
        EXPECT_EQ(box.GetCount(), c.itemsAfter) << c.what;
        EXPECT_EQ(box.GetImageList()->GetImageCount(), c.itemsAfter) << c.what;
    }
    EXPECT_EQ(box.AppendImageList(nullptr), -1);
    EXPECT_EQ(Data(box), (std::vector<int>{0, 1, 2, 3, 4}));
    // The appended images follow the first ones, in their order.
    HIMAGELIST own = box.GetImageList()->GetSafeHandle();
    for (int i = 2; i < 5; ++i) EXPECT_EQ(ImageCentre(own, i), Colour(i - 2)) << "image " << i;
}

TEST_F(ImageListBoxTest, IndexesOutsideTheItemsAreRefused)
{
    COXImageListBox box(16, 16);
    CreateBox(box);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 3))), 3);
    HICON icon = ImageList_GetIcon(Images(16, 1), 0, 0);
    ASSERT_TRUE(icon);
    IMAGEINFO info{};
    for (int index : {-1, 3, 100}) {
        EXPECT_FALSE(box.ReplaceIcon(index, icon)) << index;
        EXPECT_FALSE(box.ReplaceBitmap(index, nullptr, nullptr)) << index;
        EXPECT_FALSE(box.GetImageInfo(index, &info)) << index;
        EXPECT_EQ(box.GetIcon(index), nullptr) << index;
    }
    EXPECT_EQ(box.GetImageList()->GetImageCount(), 3);
    EXPECT_EQ(box.GetSelectedIcon(), nullptr);

    // In range: image 2 becomes the icon's colour (that of image 0).
    EXPECT_TRUE(box.ReplaceIcon(2, icon));
    EXPECT_EQ(ImageCentre(box.GetImageList()->GetSafeHandle(), 2), Colour(0));
    ASSERT_TRUE(box.GetImageInfo(1, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    box.SetCurSel(1);
    HICON selected = box.GetSelectedIcon();
    EXPECT_NE(selected, nullptr);
    if (selected) ::DestroyIcon(selected);

    // An added icon's item carries the item count before it.
    EXPECT_EQ(box.AddIcon(icon), 3);
    EXPECT_EQ(box.GetItemData(3), 3u);
    ::DestroyIcon(icon);
}

TEST_F(ImageListBoxTest, PaintsImagesOnTheBackgroundAndTheSelectionInTheHighlight)
{
    COXImageListBox box(16, 16);
    CreateBox(box, 0);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 3))), 3);
    box.SetCurSel(1);
    box.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ht::PumpUntilIdle();

    CRect cell0, cell1, cell2;
    box.GetItemRect(0, &cell0);
    box.GetItemRect(1, &cell1);
    box.GetItemRect(2, &cell2);
    ASSERT_EQ(cell0.Width(), 20);
    // Image i sits a tenth of the cell in (2 pixels), so the cell's rim shows
    // the fill and its middle the image.
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell0.left + 10, cell0.top + 10), Colour(0));
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell0.left, cell0.top), box.GetBackgroundColor());
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell1.left + 10, cell1.top + 10), Colour(1));
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell1.left, cell1.top), box.GetHighlightColor());
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell2.left + 10, cell2.top + 10), Colour(2));
    // Beside and below the items: the background colour.
    CRect client;
    box.GetClientRect(&client);
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell2.right + 5, cell2.top + 5), box.GetBackgroundColor());
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell0.left + 5, client.bottom - 2), box.GetBackgroundColor());

    // A new background colour is painted at once.
    box.SetBackgroundColor(RGB(10, 90, 30));
    ht::PumpUntilIdle();
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell2.right + 5, cell2.top + 5), RGB(10, 90, 30));
    EXPECT_EQ(ht::PixelAt(box.m_hWnd, cell0.left, cell0.top), RGB(10, 90, 30));
}

TEST_F(ImageListBoxTest, LoadsTheIconsOfAnIconFile)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ilb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string icoPath = (dir / "one.ico").string();
    const std::string textPath = (dir / "plain.txt").string();
    {
        const std::vector<uint8_t> ico = RedIconFile();
        std::ofstream(icoPath, std::ios::binary).write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
        std::ofstream(textPath) << "no icons here\n";
    }
    auto path = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };

    COXImageListBox box(16, 16);
    CreateBox(box, 0);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 2))), 2);

    // A file that is not there fails; one without icons changes nothing.
    EXPECT_FALSE(box.LoadIconsFromFile(path((dir / "missing.ico").string()).c_str()));
    EXPECT_EQ(box.GetCount(), 2);
    EXPECT_TRUE(box.LoadIconsFromFile(path(textPath).c_str()));
    EXPECT_EQ(box.GetCount(), 2);
    // The program's own file holds no icons here either.
    EXPECT_TRUE(box.LoadIconsFromFile(nullptr));
    EXPECT_EQ(box.GetCount(), 2);

    EXPECT_TRUE(box.LoadIconsFromFile(path(icoPath).c_str(), TRUE));
    ASSERT_EQ(box.GetCount(), 1);
    EXPECT_EQ(ImageCentre(box.GetImageList()->GetSafeHandle(), 0), RGB(255, 0, 0));
    EXPECT_TRUE(box.LoadIconsFromFile(path(icoPath).c_str(), FALSE));
    int cx = 0, cy = 0;
    box.GetImageList()->GetIconSize(cx, cy);
    EXPECT_EQ(cx, ::GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(box.GetItemHeight(0), cy + cy / 4);
    std::filesystem::remove_all(dir);
}

TEST_F(ImageListBoxTest, AnIconFileCutShortLeavesTheBoxAsItWas)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ilb-cut-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "cut.ico").string();
    const std::u16string wide(path.begin(), path.end());
    const std::vector<uint8_t> ico = RedIconFile();

    COXImageListBox box(16, 16);
    CreateBox(box, 0);
    HIMAGELIST before = Images(16, 3);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(before)), 3);
    for (size_t cut = 0; cut < ico.size(); ++cut) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(cut));
        const BOOL loaded = box.LoadIconsFromFile(wide.c_str());
        // Without a whole directory the file holds no icon, which is no
        // error; with one but its image cut, the load fails.
        EXPECT_EQ(loaded, cut < 22 ? TRUE : FALSE) << "cut at " << cut;
        ASSERT_EQ(box.GetCount(), 3) << "cut at " << cut;
        ASSERT_EQ(box.GetImageList()->GetImageCount(), 3) << "cut at " << cut;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ImageCentre(box.GetImageList()->GetSafeHandle(), i), Colour(i));
    std::filesystem::remove_all(dir);
}

TEST_F(ImageListBoxTest, DestroyingTheWindowReleasesTheImages)
{
    COXImageListBox box(16, 16);
    CreateBox(box);
    ASSERT_EQ(box.SetImageList(CImageList::FromHandle(Images(16, 4))), 4);
    box.DestroyWindow();
    EXPECT_EQ(box.GetImageList()->GetImageCount(), 0);
}

} // namespace
