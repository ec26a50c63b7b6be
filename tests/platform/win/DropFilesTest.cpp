// The HDROP block: building it and reading it back the way a program does.
#include "platform/base/globalmem.h"
#include "platform/win/shellapi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DropFiles, NamesCountLengthsAndCutsAsDocumented)
{
    // The empty middle name is skipped, so the third name is found at index 1. The last argument
    // says whether the point lies on the window's frame.
    HDROP d = vesk::MakeDropFiles({u"/a/first.txt", u"", u"/b/\u00e9\U0001F600"}, POINT{7, 9}, false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DragQueryFile(d, 0xFFFFFFFF, nullptr, 0), 2u) << "empty names are dropped";
    // Lengths leave out the terminator.
    EXPECT_EQ(DragQueryFile(d, 0, nullptr, 0), 12u);
    // Three characters for /b/, one for the accented letter and two for the surrogate pair.
    EXPECT_EQ(DragQueryFile(d, 1, nullptr, 0), 6u) << "a surrogate pair counts two";
    WCHAR buf[8];
    // Room for 5 means 4 characters and the terminator; the result counts only the characters.
    EXPECT_EQ(DragQueryFile(d, 0, buf, 5), 4u);
    EXPECT_EQ(std::u16string(buf), u"/a/f");
    EXPECT_EQ(DragQueryFile(d, 0, buf, 0), 0u);
    EXPECT_EQ(DragQueryFile(d, 2, buf, 8), 0u) << "past the last file";
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(d, &pt));
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, 9);
    DragFinish(d);

    HDROP nc = vesk::MakeDropFiles({u"x"}, POINT{-3, 4}, true);
    EXPECT_FALSE(DragQueryPoint(nc, &pt)) << "dropped on the frame";
    DragFinish(nc);
    EXPECT_EQ(vesk::MakeDropFiles({}, POINT{}, false), nullptr);
}

TEST(DropFiles, BlocksFromElsewhereAndBadBlocks)
{
    // A narrow block as an older program puts it on the clipboard.
    const char names[] = "C:/x.txt\0y\0";
    // sizeof names includes the zero the compiler adds to the literal, which gives the list its
    // closing second zero.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + sizeof names);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    // The names start right behind the header, and the last FALSE marks them as narrow.
    DROPFILES head{sizeof(DROPFILES), POINT{1, 2}, FALSE, FALSE};
    std::memcpy(p, &head, sizeof head);
    std::memcpy(p + sizeof head, names, sizeof names);
    GlobalUnlock(h);
    HDROP d = reinterpret_cast<HDROP>(h);
    EXPECT_EQ(DragQueryFile(d, 0xFFFFFFFF, nullptr, 0), 2u);
    WCHAR buf[16];
    EXPECT_EQ(DragQueryFile(d, 0, buf, 16), 8u);
    EXPECT_EQ(std::u16string(buf), u"C:/x.txt");
    // Frees the block, so no GlobalFree follows here.
    DragFinish(d);

    // A header pointing past the block, a block too small, no block.
    HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES));
    // The block holds nothing but the header, so an offset of 4096 lies outside it and no file may
    // be counted.
    DROPFILES wrong{4096, POINT{}, FALSE, TRUE};
    std::memcpy(GlobalLock(bad), &wrong, sizeof wrong);
    GlobalUnlock(bad);
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(bad), 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(bad);
    // Four bytes cannot hold the header, so neither the names nor the point may be read.
    HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(tiny), 0xFFFFFFFF, nullptr, 0), 0u);
    POINT pt{};
    EXPECT_FALSE(DragQueryPoint(reinterpret_cast<HDROP>(tiny), &pt));
    GlobalFree(tiny);
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

} // namespace
