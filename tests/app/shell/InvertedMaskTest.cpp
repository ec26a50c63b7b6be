// The mask of a bitmap: bits set exactly where the source is not black, the
// source itself left as it was.
#include "app/shell/InvertedMask.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

#include <gtest/gtest.h>

namespace {

TEST(InvertedMaskTest, BitsAreSetWhereTheSourceIsNotBlack)
{
    const COLORREF row[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(1, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
    const int width = static_cast<int>(std::size(row));
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap source;
    ASSERT_TRUE(source.CreateCompatibleBitmap(&screen, width, 2));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&source);
    for (int x = 0; x < width; ++x) {
        dc.SetPixel(x, 0, row[x]);
        dc.SetPixel(x, 1, row[width - 1 - x]);
    }
    dc.SelectObject(old);

    CBitmap mask;
    ASSERT_TRUE(CreateInvertedMask(mask, source));
    BITMAP info{};
    mask.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, width);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);

    old = dc.SelectObject(&mask);
    for (int x = 0; x < width; ++x) {
        const COLORREF set = RGB(255, 255, 255), clear = RGB(0, 0, 0);
        EXPECT_EQ(dc.GetPixel(x, 0), row[x] ? set : clear) << x;
        EXPECT_EQ(dc.GetPixel(x, 1), row[width - 1 - x] ? set : clear) << x;
    }
    dc.SelectObject(&source);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 0, 0)); // the source is untouched
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());

    // A bitmap object without a bitmap gives no mask.
    CBitmap empty, none;
    EXPECT_FALSE(CreateInvertedMask(none, empty));
}

} // namespace
