// The block a dragged shortcut-bar item travels in, and the image bytes in
// it: what is written reads back the same, a damaged block (cut, counts or
// lengths past the end, odd text, too many records) is refused whole and a
// list given one inserts nothing; an image saved to bytes loads back pixel
// for pixel and cut or garbled image bytes are refused.
#include "ShortcutBarSample.h"

#include "controlpack/shortcutbar/ShortcutItemBlock.h"

using namespace shb_sample;

namespace {

// Least significant byte first, the order the block's numbers are stored in: U32(5) gives 05 00 00
// 00.
std::vector<BYTE> U32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
// Joins the parts in order, so a block can be spelled out field by field, independently of the
// writer.
std::vector<BYTE> Cat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Two bytes per character, low byte first, then a two-byte zero as terminator: six bytes, a length
// the offset arithmetic in the last test relies on.
const std::vector<BYTE> kText = {'A', 0, 'b', 0, 0, 0}; // "Ab"

TEST(ShortcutItemBlockTest, WhatIsWrittenReadsBackAndForeignRecordsAreSkipped)
{
    ShortcutItemBlock block;
    block.text = u"Toolbars";
    block.dwItemData = 0xDEADBEEF;
    block.images = {{0, {1, 2, 3}}, {1, {4}}};
    block.extra = {9, 8, 7};
    ShortcutItemBlock read;
    // The expected values come from the block that was written, so this checks that writer and
    // reader agree; the hand-built bytes further down pin the layout itself.
    const std::vector<BYTE> bytes = WriteShortcutItemBlock(block);
    ASSERT_TRUE(ReadShortcutItemBlock(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.text, block.text);
    EXPECT_EQ(read.dwItemData, block.dwItemData);
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(read.images[1].nListKind, 1);
    EXPECT_EQ(read.images[1].bytes, std::vector<BYTE>{4});
    EXPECT_EQ(read.extra, block.extra);
    // A record of another kind or list kind is skipped, its bytes stepped over.
    const std::vector<BYTE> foreign =
        Cat({kText, U32(5), U32(2), U32(7), U32(0), U32(1), {0xAA}, U32(0), U32(3), U32(1), {0xBB}, U32(0)});
    // Fields run: text, item data 5, record count 2, then per record a kind, a list kind, a length
    // and the bytes, and last the extra length. The first record has the unknown kind 7, the
    // second the unknown list kind 3. The reader reuses an object still holding two images, so the
    // empty list also shows that old contents are cleared.
    ASSERT_TRUE(ReadShortcutItemBlock(foreign.data(), foreign.size(), read));
    EXPECT_TRUE(read.images.empty());
    EXPECT_EQ(read.text, u"Ab");
}

TEST(ShortcutItemBlockTest, DamagedBlocksAreRefusedWhole)
{
    // 33 bytes: 6 of text, 4 of item data, 4 of record count, a 12-byte record header with 2 image
    // bytes, 4 of extra length and 1 extra byte.
    const std::vector<BYTE> good = Cat({kText, U32(7), U32(1), U32(0), U32(0), U32(2), {1, 2}, U32(1), {5}});
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    // Each entry breaks one rule. "three records" is complete in length, with nine zero fields for
    // three empty records and one for the extra length, so only its count can get it refused.
    // "record count past the data" promises two records but leaves 4 bytes where the second needs
    // a 12-byte header.
    std::vector<Case> cases = {
        {"empty", {}},
        {"text without terminator", {'A', 0, 'b', 0}},
        {"odd text length", {'A', 0, 'b'}},
        {"terminator off the character boundary", {'A', 0, 0, 'b', 0, 0}},
        {"no item data", kText},
        {"no record count", Cat({kText, U32(7)})},
        {"record count past the data", Cat({kText, U32(7), U32(2), U32(0), U32(0), U32(0), U32(0)})},
        {"three records", Cat({kText, U32(7), U32(3), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0),
                               U32(0), U32(0), U32(0)})},
        {"huge record count", Cat({kText, U32(7), U32(0xFFFFFFFF), U32(0)})},
        {"image length past the end", Cat({kText, U32(7), U32(1), U32(0), U32(0), U32(0x7FFFFFFF), {1}, U32(0)})},
        {"cut record header", Cat({kText, U32(7), U32(1), U32(0), U32(0)})},
        {"no extra length", Cat({kText, U32(7), U32(0)})},
        {"extra length past the end", Cat({kText, U32(7), U32(0), U32(5), {1, 2}})},
    };
    // Adds every proper prefix, from 0 to 32 bytes, so the cut falls inside each field in turn.
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"good block cut", std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(cut))});
    for (const Case& c : cases) {
        ShortcutItemBlock read;
        // Filled beforehand to show that a refused read empties the result rather than leaving
        // earlier contents in it.
        read.text = u"stale";
        EXPECT_FALSE(ReadShortcutItemBlock(c.bytes.data(), c.bytes.size(), read)) << c.name << " " << c.bytes.size();
        EXPECT_TRUE(read.text.empty() && read.images.empty() && read.extra.empty()) << c.name;
    }
    ShortcutItemBlock read;
    // The uncut block must read, otherwise the prefixes above might be failing for some other
    // reason.
    EXPECT_TRUE(ReadShortcutItemBlock(good.data(), good.size(), read));
    EXPECT_FALSE(ReadShortcutItemBlock(nullptr, 10, read));
}

class ShortcutImageBytesTest : public ShortcutBarSampleTest {};

TEST_F(ShortcutImageBytesTest, AnImageSavedToBytesLoadsBackPixelEqual)
{
    CImageList source;
    FillImages(source, 32, {RGB(10, 20, 30), RGB(200, 100, 50)});
    const std::vector<BYTE> bytes = COXShortcutBar::SaveImageToBuffer(1, &source);
    ASSERT_FALSE(bytes.empty());
    CImageList target;
    // The target has no image list yet, so the first load has to create one. The return value is
    // the index of the new image, or -1 when the bytes are refused.
    EXPECT_EQ(COXShortcutBar::LoadImageFromBuffer(bytes.data(), &target, bytes.size()), 0);
    EXPECT_EQ(COXShortcutBar::LoadImageFromBuffer(bytes.data(), &target, bytes.size()), 1) << "appended";
    int cx = 0, cy = 0;
    target.GetIconSize(cx, cy);
    EXPECT_EQ(CSize(cx, cy), CSize(32, 32));
    // Drawn side by side, every pixel is the same.
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, 64, 32);
    CBitmap* old = dc.SelectObject(&canvas);
    // On a white ground a pixel wrongly masked out would show as white and differ from its
    // counterpart.
    dc.FillSolidRect(0, 0, 64, 32, RGB(255, 255, 255));
    source.Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    target.Draw(&dc, 0, CPoint(32, 0), ILD_TRANSPARENT);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(dc.GetPixel(x, y), dc.GetPixel(x + 32, y)) << x << "," << y;
    // Two blank halves would also compare equal; this proves that the second source image was
    // really drawn.
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(200, 100, 50));
    // The bitmap is declared after the device context and so is destroyed first; it must not still
    // be selected then.
    dc.SelectObject(old);

    // Cut or garbled bytes are refused and leave the target as it was.
    const int before = target.GetImageCount();
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_EQ(COXShortcutBar::LoadImageFromBuffer(bytes.data(), &target, cut), -1) << "cut at " << cut;
    std::vector<BYTE> garbled = bytes;
    garbled[4] ^= 0xFF; // the list's form marker
    EXPECT_EQ(COXShortcutBar::LoadImageFromBuffer(garbled.data(), &target, garbled.size()), -1);
    garbled = bytes;
    garbled[8] = 0x7F; // width far past the pixels that follow
    EXPECT_EQ(COXShortcutBar::LoadImageFromBuffer(garbled.data(), &target, garbled.size()), -1);
    EXPECT_EQ(target.GetImageCount(), before);
    // The source holds images 0 and 1, so 2 is the first index past the end.
    EXPECT_TRUE(COXShortcutBar::SaveImageToBuffer(2, &source).empty()) << "no such image";
}

TEST_F(ShortcutImageBytesTest, AListGivenADamagedBlockInsertsNothing)
{
    const HSHBGROUP group = dialog.bar.AddGroup(u"Pages");
    COXSHBListCtrl* list = dialog.bar.GetGroupList(group);
    ASSERT_TRUE(list);
    // Image -1 means no picture, so this item gives the list no reason to own an image list before
    // the refused blocks arrive.
    dialog.bar.InsertGroupListItem(group, 0, u"Kept", -1, 0);
    CImageList source;
    FillImages(source, 32, {RGB(10, 20, 30)});
    ShortcutItemBlock block;
    block.text = u"New";
    block.images.push_back({0, COXShortcutBar::SaveImageToBuffer(0, &source)});
    std::vector<BYTE> good = WriteShortcutItemBlock(block);
    std::vector<BYTE> badImage = good;
    // The image bytes start at 6 + 4 + 4 + 12 = 26, so this alters byte 32, the image's byte 6.
    // All counts and lengths stay valid: the block itself still parses and only loading the image
    // can fail.
    badImage[kText.size() + 4 + 4 + 12 + 6] ^= 0x55; // inside the image's form marker
    // The block has no extra data, so it ends with a four-byte length; dropping one byte leaves
    // three and the block reader refuses it.
    const std::vector<BYTE> cut(good.begin(), good.end() - 1);
    for (const std::vector<BYTE>* bytes : std::vector<const std::vector<BYTE>*>{&badImage, &cut}) {
        EXPECT_FALSE(list->InsertFromBlock(bytes->data(), bytes->size(), 0, FALSE));
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetImageList(LVSIL_NORMAL), nullptr) << "no image list was made for it";
    }
    EXPECT_TRUE(list->InsertFromBlock(good.data(), good.size(), 0, FALSE));
    EXPECT_EQ(list->GetItemText(0, 0), CString(u"New"));
    // One notification for "Kept" and one for "New"; the two refused blocks must not have
    // announced an insertion.
    EXPECT_EQ(dialog.Count(SHB_NOTIFY_INSERT_ITEM), 2);
}

} // namespace
