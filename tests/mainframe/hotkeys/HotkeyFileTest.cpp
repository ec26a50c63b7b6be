// Hotkeys.bin byte for byte, read back, and what damaged or foreign files
// and failed saves leave behind.
#include "mainframe/hotkeys/HotkeyFile.h"
#include "platform/base/wstring.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes as the file holds them, written out by hand.
struct Bytes {
    std::string data;
    // Appends the value as four bytes, lowest first: 0x74 becomes 74 00 00 00. The parameter is
    // unsigned, so version -1 is passed as 0xFFFFFFFF.
    Bytes& Int(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes) data.push_back(static_cast<char>(b));
        return *this;
    }
    // A UTF-16 string of ASCII characters after its length bytes.
    Bytes& Chars(const std::string& text)
    {
        // The second byte is the high half of the UTF-16 unit. A fixed zero is right for ASCII
        // only, so other text must not be passed here.
        for (char c : text) Raw({c, 0});
        return *this;
    }
};

class HotkeyFileTest : public TempTree {
protected:
    // The same file in two spellings: the narrow one for reading the bytes back in the test, the
    // UTF-16 one for the functions under test.
    std::string File() const { return N("Hotkeys.bin"); }
    std::u16string Path() const { return P("Hotkeys.bin"); }
};

TEST_F(HotkeyFileTest, WritesTheArchiveByteForByteAndReadsItBack)
{
    const std::string longPath = "/" + std::string(299, 'p'); // 300 characters: a two-byte length
    // The first record sets all three numbers to values other than zero and the second has two
    // zeros, so a field written in the wrong place or left out shifts the bytes.
    const std::vector<HotkeyRecord> records = {
        {CString(vesk::Utf8ToUtf16(longPath)), u"Ctrl + Shift + F5", 6, 0x74, 1},
        {u"/s/a.script", u"Alt+X", 1, 'X', 0},
    };
    CString error;
    ASSERT_TRUE(WriteHotkeyFile(Path().c_str(), records, error)) << vesk::Utf16ToUtf8(error.View());

    Bytes expected;
    // The version number stands once at the start of the file, before the first record.
    expected.Int(1);
    // A string starts with FF FE FF and then its length in characters, not bytes. A length byte of
    // FF says that a 16-bit length follows: 300 is 0x012C, stored as 2C 01.
    expected.Raw({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}).Chars(longPath);
    // 17 characters fit the single length byte, so no longer length follows; the text itself takes
    // 34 bytes.
    expected.Raw({0xFF, 0xFE, 0xFF, 17}).Chars("Ctrl + Shift + F5");
    expected.Int(6).Int(0x74).Int(1);
    expected.Raw({0xFF, 0xFE, 0xFF, 11}).Chars("/s/a.script");
    expected.Raw({0xFF, 0xFE, 0xFF, 5}).Chars("Alt+X");
    expected.Int(1).Int('X').Int(0);
    // The end record has the shape of any other record: two empty strings and three zero numbers.
    expected.Raw({0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0}).Int(0).Int(0).Int(0);
    EXPECT_EQ(Read("Hotkeys.bin"), expected.data);
    // Nothing is left beside it.
    EXPECT_EQ(Listing(), "Hotkeys.bin");

    const std::vector<HotkeyRecord> back = ReadHotkeyFile(Path().c_str(), error);
    EXPECT_TRUE(error.IsEmpty());
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].path, records[i].path);
        EXPECT_EQ(back[i].keyText, records[i].keyText);
        EXPECT_EQ(back[i].modifiers, records[i].modifiers);
        EXPECT_EQ(back[i].virtualKey, records[i].virtualKey);
        EXPECT_EQ(back[i].runAsync, records[i].runAsync);
    }

    // With no hot keys only the version and the end record are written.
    ASSERT_TRUE(WriteHotkeyFile(Path().c_str(), {}, error));
    // This save replaces a longer file, so the comparison also shows that no bytes of the earlier
    // records remain.
    Bytes empty;
    empty.Int(1).Raw({0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0}).Int(0).Int(0).Int(0);
    EXPECT_EQ(Read("Hotkeys.bin"), empty.data);
}

TEST_F(HotkeyFileTest, DamagedAndForeignFilesKeepWhatWasValid)
{
    Bytes one;
    // Holds the version and one record but no end record, so rows can append a second record, a
    // damaged one or the end.
    one.Int(1).Raw({0xFF, 0xFE, 0xFF, 3}).Chars("/a1").Raw({0xFF, 0xFE, 0xFF, 2}).Chars("F5").Int(0).Int(0x74).Int(0);
    Bytes end;
    end.Raw({0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0}).Int(0).Int(0).Int(0);
    Bytes second;
    // Carries no version, so it can follow either the first record or a bare version number.
    second.Raw({0xFF, 0xFE, 0xFF, 3}).Chars("/b2").Raw({0xFF, 0xFE, 0xFF, 2}).Chars("F6").Int(0).Int(0x75).Int(0);
    // A foreign version yields no records but does not count as damage, while a file that stops
    // early does. The cut at 11 bytes falls just after the path "/b2" (4 + 6 bytes), and still the
    // whole record is dropped. The two bad lengths claim 0x7FFFFFF0 and 0x4000 characters where
    // almost nothing follows; the record before them survives.
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> paths;
        bool damaged;
    } rows[] = {
        {"whole", one.data + second.data + end.data, {"/a1", "/b2"}, false},
        {"version 0", Bytes().Int(0).data + second.data + end.data, {}, false},
        {"version 2", Bytes().Int(2).data + second.data + end.data, {}, false},
        {"version -1", Bytes().Int(0xFFFFFFFF).data + second.data + end.data, {}, false},
        {"cut in the second record", one.data + second.data.substr(0, 11), {"/a1"}, true},
        {"cut before the end record", one.data + second.data, {"/a1", "/b2"}, true},
        {"a length past the end", one.data + Bytes().Raw({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}).Int(0x7FFFFFF0).data,
         {"/a1"}, true},
        {"a 16-bit length past the end", one.data + Bytes().Raw({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x40}).Chars("xy").data,
         {"/a1"}, true},
        {"three bytes", "\x01\x00\x00", {}, true},
        {"empty", "", {}, true},
    };
    for (const Row& row : rows) {
        MakeFile("Hotkeys.bin", row.bytes);
        // Declared inside the loop so that the message of a damaged row cannot carry over into the
        // next one.
        CString error;
        const std::vector<HotkeyRecord> records = ReadHotkeyFile(Path().c_str(), error);
        std::vector<std::string> paths;
        for (const HotkeyRecord& r : records) paths.push_back(vesk::Utf16ToUtf8(r.path.View()));
        EXPECT_EQ(paths, row.paths) << row.what;
        // The error text is the only sign of damage, because the valid records are returned either
        // way.
        EXPECT_EQ(!error.IsEmpty(), row.damaged) << row.what << ": " << vesk::Utf16ToUtf8(error.View());
    }
    CString error;
    // A missing file is an ordinary state: no records and no error, unlike an empty file, which is
    // reported as damaged.
    EXPECT_TRUE(ReadHotkeyFile(P("missing.bin").c_str(), error).empty());
    EXPECT_TRUE(error.IsEmpty());
}

TEST_F(HotkeyFileTest, AFailedSaveLeavesThePreviousFileWhole)
{
    CString error;
    ASSERT_TRUE(WriteHotkeyFile(Path().c_str(), {{u"/s/a.script", u"F5", 0, 0x74, 0}}, error));
    const std::string before = Read("Hotkeys.bin");
    // The new file cannot be made beside it.
    MakeDir("Hotkeys.bin.new");
    // A directory now holds the name Hotkeys.bin.new, so the save fails before the old file is
    // replaced. An empty list is saved on purpose: had it got through, the record would be gone
    // and the comparison below would fail.
    EXPECT_FALSE(WriteHotkeyFile(Path().c_str(), {}, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(Read("Hotkeys.bin"), before);
    // Nor in a folder that is not there.
    EXPECT_FALSE(WriteHotkeyFile(P("gone/Hotkeys.bin").c_str(), {}, error));
    // A failed save must not create the folder it was missing.
    EXPECT_FALSE(Exists("gone"));
}

} // namespace
