// The drag data of a command or a menu: the records written, their sizes and
// markers, and what a reader rebuilds from them, damaged blocks included.
#include "framework/customize/CommandDragData.h"

#include "platform/base/globalmem.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Narrow(const CString& s)
{
    std::string out;
    for (LPCTSTR p = s; *p; ++p) out.push_back(static_cast<char>(*p));
    return out;
}

// The items as "text(id)[children]" for comparing whole trees.
std::string Shape(const std::vector<CommandDragItem>& items)
{
    std::string out;
    for (const CommandDragItem& item : items) {
        if (!out.empty()) out += ",";
        out += Narrow(item.record.strText) + "(" + std::to_string(item.record.nCommandId) + ")";
        if (!item.items.empty()) out += "[" + Shape(item.items) + "]";
    }
    return out;
}

// Every record of a block read one after another.
std::vector<CommandDragRecord> Records(const std::vector<BYTE>& block)
{
    std::vector<CommandDragRecord> out;
    std::size_t pos = 0;
    CommandDragRecord record;
    while (pos < block.size() && ReadCommandDragRecord(block.data(), block.size(), pos, record))
        out.push_back(record);
    EXPECT_EQ(pos, block.size()) << "the records fill the block exactly";
    return out;
}

struct MenuDeleter {
    void operator()(HMENU__* m) const { ::DestroyMenu(m); }
};
using Menu = std::unique_ptr<HMENU__, MenuDeleter>;

Menu MakeMenu() { return Menu(::CreatePopupMenu()); }

} // namespace

TEST(CommandDragDataTest, RecordsCarryMarkersSizesAndNesting)
{
    // A menu of two commands.
    Menu two = MakeMenu();
    ::AppendMenu(two.get(), MF_STRING, 101, u"Cut");
    ::AppendMenu(two.get(), MF_STRING, 102, u"Copy");
    // A menu whose second item is a popup with one command.
    Menu nested = MakeMenu();
    Menu inner = MakeMenu();
    ::AppendMenu(inner.get(), MF_STRING, 201, u"Deep");
    ::AppendMenu(nested.get(), MF_STRING, 200, u"Top");
    ::AppendMenu(nested.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(inner.release()), u"Sub");
    // A popup that is not the menu's last item: its items come before the next one.
    Menu middle = MakeMenu();
    Menu middleInner = MakeMenu();
    ::AppendMenu(middleInner.get(), MF_STRING, 301, u"A");
    ::AppendMenu(middleInner.get(), MF_STRING, 302, u"B");
    ::AppendMenu(middle.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(middleInner.release()), u"P");
    ::AppendMenu(middle.get(), MF_STRING, 303, u"C");

    struct Case {
        const char* what;
        LPCTSTR text;
        int image;
        int id;
        BYTE style;
        HMENU menu;
        std::vector<DWORD> markers;
        std::string shape;
    };
    const Case cases[] = {
        {"plain command", u"Open", 3, 57601, 0, nullptr, {0}, "Open(57601)"},
        {"separator", u"", -1, 0, 1, nullptr, {0}, "(0)"},
        {"menu of two", u"Edit", -1, -1, 24, two.get(), {2, 1, 0}, "Edit(-1)[Cut(101),Copy(102)]"},
        {"nested popup last", u"Tools", -1, -1, 24, nested.get(), {2, 1, 2, 0},
         "Tools(-1)[Top(200),Sub(-1)[Deep(201)]]"},
        {"nested popup first", u"Mixed", -1, -1, 24, middle.get(), {2, 1, 1, 2, 0},
         "Mixed(-1)[P(-1)[A(301),B(302)],C(303)]"},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> block = BuildCommandDragData(c.text, c.image, c.id, c.style, c.menu);
        const std::vector<CommandDragRecord> records = Records(block);
        std::vector<DWORD> markers;
        std::size_t expectedSize = 0;
        for (const CommandDragRecord& r : records) {
            markers.push_back(r.dwMarker);
            expectedSize += 15 + 2 * static_cast<std::size_t>(r.strText.GetLength());
        }
        EXPECT_EQ(markers, c.markers) << c.what;
        EXPECT_EQ(block.size(), expectedSize) << c.what;
        ASSERT_FALSE(records.empty()) << c.what;
        EXPECT_EQ(records[0].nImageIndex, c.image) << c.what;
        EXPECT_EQ(records[0].nStyle, c.style) << c.what;
        for (std::size_t i = 1; i < records.size(); ++i) {
            EXPECT_EQ(records[i].nImageIndex, -1) << c.what;
            EXPECT_EQ(records[i].nStyle, 0) << c.what;
        }
        std::vector<CommandDragItem> items;
        std::size_t pos = 0;
        EXPECT_TRUE(ReadCommandDragItems(block.data(), block.size(), pos, items)) << c.what;
        EXPECT_EQ(pos, block.size()) << c.what;
        EXPECT_EQ(Shape(items), c.shape) << c.what;
    }
    // The first record of a plain command, byte by byte.
    const std::vector<BYTE> block = BuildCommandDragData(u"Go", 7, 0x01020304, 5, nullptr);
    const std::vector<BYTE> expected = {0x04, 0x03, 0x02, 0x01, 'G', 0, 'o', 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 0};
    EXPECT_EQ(block, expected);
}

TEST(CommandDragDataTest, PopupsWithoutItemsDoNotSwallowTheirNeighbours)
{
    // A popup with no items and a string item of id -1, each followed by a
    // command: a reader must not take the command for their item.
    Menu menu = MakeMenu();
    Menu empty = MakeMenu();
    ::AppendMenu(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(empty.release()), u"Empty");
    ::AppendMenu(menu.get(), MF_STRING, 11, u"After");
    ::AppendMenu(menu.get(), MF_STRING, static_cast<UINT_PTR>(-1), u"Childless");
    ::AppendMenu(menu.get(), MF_STRING, 12, u"Last");
    const std::vector<BYTE> block = BuildCommandDragData(u"Menu", -1, -1, 24, menu.get());
    std::vector<CommandDragItem> items;
    std::size_t pos = 0;
    ASSERT_TRUE(ReadCommandDragItems(block.data(), block.size(), pos, items));
    EXPECT_EQ(Shape(items), "Menu(-1)[Empty(65535),After(11),Childless(65535),Last(12)]");
    EXPECT_EQ(pos, block.size());

    // A menu dragged with an empty popup stays a popup record with marker 0.
    Menu none = MakeMenu();
    const std::vector<BYTE> alone = BuildCommandDragData(u"New menu", -1, -1, 24, none.get());
    const std::vector<CommandDragRecord> records = Records(alone);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nCommandId, -1);
    EXPECT_EQ(records[0].dwMarker, COMMANDDRAG_END);
}

TEST(CommandDragDataTest, ReaderRefusesRecordsCrossingTheBlockEnd)
{
    Menu menu = MakeMenu();
    ::AppendMenu(menu.get(), MF_STRING, 101, u"Cut");
    ::AppendMenu(menu.get(), MF_STRING, 102, u"Copy");
    const std::vector<BYTE> block = BuildCommandDragData(u"Edit", -1, -1, 24, menu.get());
    // Every shorter block, each in memory of exactly its size (an overrun
    // is caught by the address checker).
    for (std::size_t size = 0; size < block.size(); ++size) {
        std::unique_ptr<BYTE[]> copy(new BYTE[size == 0 ? 1 : size]);
        if (size) std::memcpy(copy.get(), block.data(), size);
        std::vector<CommandDragItem> items;
        std::size_t pos = 0;
        EXPECT_FALSE(ReadCommandDragItems(copy.get(), size, pos, items)) << size;
        EXPECT_LE(pos, size) << size;
    }
    // A text with no terminator before the end; a position past the end.
    const BYTE unterminated[] = {1, 0, 0, 0, 'A', 0, 'B', 0};
    std::size_t pos = 0;
    CommandDragRecord record;
    EXPECT_FALSE(ReadCommandDragRecord(unterminated, sizeof unterminated, pos, record));
    EXPECT_EQ(pos, 0u);
    pos = block.size() + 4;
    EXPECT_FALSE(ReadCommandDragRecord(block.data(), block.size(), pos, record));
    // Popups nested without end are not a menu.
    std::vector<BYTE> deep;
    for (int i = 0; i < 200; ++i) {
        const std::vector<BYTE> r = BuildCommandDragData(u"P", -1, -1, 24, nullptr);
        deep.insert(deep.end(), r.begin(), r.end());
        deep[deep.size() - 4] = 2;
    }
    std::vector<CommandDragItem> items;
    pos = 0;
    EXPECT_FALSE(ReadCommandDragItems(deep.data(), deep.size(), pos, items));
}

TEST(CommandDragDataTest, DataSourceCarriesTheBlockUnderItsFormat)
{
    const CLIPFORMAT format = GetCommandButtonClipFormat();
    EXPECT_NE(format, 0);
    EXPECT_EQ(format, static_cast<CLIPFORMAT>(::RegisterClipboardFormat(u"UTB_Command_Button")));
    EXPECT_EQ(GetCommandButtonClipFormat(), format);

    Menu menu = MakeMenu();
    ::AppendMenu(menu.get(), MF_STRING, 101, u"Cut");
    std::unique_ptr<COleDataSource> source(CreateCommandDragSource(u"Edit", -1, -1, 24, menu.get()));
    ASSERT_TRUE(source);
    FORMATETC fmt{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(source->GetInterface()->GetData(&fmt, &medium), S_OK);
    const std::vector<BYTE> block = BuildCommandDragData(u"Edit", -1, -1, 24, menu.get());
    ASSERT_EQ(::GlobalSize(medium.hGlobal), block.size());
    const auto* bytes = static_cast<const BYTE*>(::GlobalLock(medium.hGlobal));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + block.size()), block);
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
}
