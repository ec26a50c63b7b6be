// An image list written to an archive and read back: the same size and
// images pixel for pixel; data cut at any byte, or of another form, leaves
// the list being read into as it was.
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Makes small image lists, passes them through an archive in memory and compares what comes back.
// AddSquare paints one image with a corner in the mask colour, Store turns a list into bytes, and
// Load reads bytes into a list and returns Read's verdict. One test compares a round trip with
// ExpectSamePixels; the other spoils Store's bytes and expects the target's handle to stay the
// same.
void AddSquare(CImageList& list, int size, COLORREF colour, COLORREF corner)
{
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, size, size);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, size, size, colour);
    dc.FillSolidRect(0, 0, 3, 3, corner); // the mask colour: transparent there
    // A bitmap can be selected into only one device context at a time, so it is released before
    // the list gets it.
    dc.SelectObject(old);
    list.Add(&bitmap, corner);
}

std::vector<BYTE> Store(CImageList& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(list.Write(&ar));
        // Closing flushes the archive's buffer into the file; a length taken earlier could miss
        // the tail.
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    // Detach hands the block to the caller, so the length is taken first and the block is freed
    // here after the copy.
    BYTE* bytes = file.Detach();
    std::vector<BYTE> out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The bytes come by value because the file works directly on the vector's buffer, and the caller's
// data must stay as it is.
BOOL Load(CImageList& list, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    return list.Read(&ar);
}

// Every image of both lists drawn over white gives the same pixels.
void ExpectSamePixels(CImageList& a, CImageList& b, int size)
{
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap canvas;
    // Twice the width, for one list on each side: at size 20, pixel 5 is compared with pixel 25.
    canvas.CreateCompatibleBitmap(&screen, size * 2, size);
    CBitmap* old = dc.SelectObject(&canvas);
    for (int i = 0; i < a.GetImageCount(); ++i) {
        // Repainted for each image, or the previous one would show through the transparent corner.
        dc.FillSolidRect(0, 0, size * 2, size, RGB(255, 255, 255));
        a.Draw(&dc, i, CPoint(0, 0), ILD_TRANSPARENT);
        b.Draw(&dc, i, CPoint(size, 0), ILD_TRANSPARENT);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(dc.GetPixel(x, y), dc.GetPixel(x + size, y)) << "image " << i << " at " << x << "," << y;
        // Comparing the halves would also pass if both lists had lost their mask, so one pixel
        // inside the corner is checked against the background.
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255)) << "the masked corner stays transparent";
    }
    dc.SelectObject(old);
}

TEST(CImageListArchiveTest, AListWrittenReadsBackWithTheSameImages)
{
    CImageList list;
    ASSERT_TRUE(list.Create(20, 20, ILC_COLOR32 | ILC_MASK, 0, 4));
    AddSquare(list, 20, RGB(200, 30, 30), RGB(255, 0, 255));
    AddSquare(list, 20, RGB(30, 30, 200), RGB(255, 0, 255));
    AddSquare(list, 20, RGB(0, 0, 0), RGB(255, 0, 255));
    const std::vector<BYTE> bytes = Store(list);
    CImageList read;
    ASSERT_TRUE(Load(read, bytes));
    EXPECT_EQ(read.GetImageCount(), 3);
    int cx = 0, cy = 0;
    read.GetIconSize(cx, cy);
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 20);
    ExpectSamePixels(list, read, 20);
    CImageList empty;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_FALSE(empty.Write(&ar)) << "a list without a handle writes nothing";
    ar.Close();
}

TEST(CImageListArchiveTest, CutOrForeignDataLeavesTheListAsItWas)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 4));
    AddSquare(list, 8, RGB(10, 200, 10), RGB(255, 0, 255));
    const std::vector<BYTE> bytes = Store(list);
    CImageList kept;
    ASSERT_TRUE(kept.Create(16, 16, ILC_COLOR32, 0, 1));
    AddSquare(kept, 16, RGB(1, 2, 3), RGB(255, 0, 255));
    const HIMAGELIST before = kept.m_hImageList;
    // Stops one byte short of the full data, which would load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(Load(kept, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
            << "cut at " << cut;
        ASSERT_EQ(kept.m_hImageList, before);
    }
    // Each case changes one byte of good data. The width is 8, so 0x10 in its second byte makes it
    // 0x1008, or 4104, far more than the stored pixels cover.
    struct Case {
        const char* name;
        size_t offset;
        BYTE value;
    } cases[] = {{"length prefix too large", 3, 0x7F}, {"another form", 4, 'X'}, {"width zero", 8, 0},
                 {"width past the pixels", 9, 0x10}, {"count past the pixels", 20, 2}};
    for (const Case& c : cases) {
        std::vector<BYTE> spoiled = bytes;
        ASSERT_LT(c.offset, spoiled.size());
        spoiled[c.offset] = c.value;
        EXPECT_FALSE(Load(kept, spoiled)) << c.name;
        EXPECT_EQ(kept.m_hImageList, before) << c.name;
        EXPECT_EQ(kept.GetImageCount(), 1) << c.name;
    }
}

} // namespace
