/*
 * Exercises CFileMap, a hash map from file paths to pointer-sized values, through its MFC-style
 * calls: keyed writes, lookup, removal and the POSITION walk. The first test fixes how keys
 * compare, with ASCII case ignored and the first spelling kept. The second fills and drains a map
 * to check that it returns to its empty state, and that the table size can change only while no
 * entry is held.
 */
#include "app/documents/CFileMap.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Copies the whole map into a sorted std::map, so checks don't depend on bucket order. A size
// equal to GetCount shows that the walk neither skips nor repeats a key.
std::map<std::u16string, INT_PTR> Contents(const CFileMap& map)
{
    std::map<std::u16string, INT_PTR> out;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        out[key.GetString()] = reinterpret_cast<INT_PTR>(value);
    }
    return out;
}

TEST(FileMap, KeysMatchInAnyAsciiCaseAndKeepTheirFirstSpelling)
{
    CFileMap map;
    map[u"C:/Work/Main.java"] = reinterpret_cast<void*>(1);
    map.ResetEntry(u"c:/work/MAIN.JAVA"); // same entry: value back to 0, spelling kept
    map.SetAt(u"C:/Work/Other.java", reinterpret_cast<void*>(2));
    map.ResetEntry(u"C:/Work/New.java");
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(Contents(map),
              (std::map<std::u16string, INT_PTR>{
                  {u"C:/Work/Main.java", 0}, {u"C:/Work/Other.java", 2}, {u"C:/Work/New.java", 0}}));
    void* value = nullptr;
    EXPECT_TRUE(map.Lookup(u"c:/WORK/other.JAVA", value));
    EXPECT_EQ(value, reinterpret_cast<void*>(2));
    // A stored key that merely starts with the text asked for is no match.
    EXPECT_FALSE(map.Lookup(u"C:/Work/Other.jav", value));
    EXPECT_FALSE(map.Lookup(nullptr, value));
    // Only ASCII letters fold, in the hash and the comparison alike.
    EXPECT_EQ(CFileMap::HashKey(u"ab"), 3299u); // 'b' + 33 * 'a'
    EXPECT_EQ(CFileMap::HashKey(u"AB"), 3299u);
    map.ResetEntry(u"\u00c9.txt");
    EXPECT_FALSE(map.Lookup(u"\u00e9.txt", value));
    // 99 can't be a bucket of the 17-slot table, so the check below proves that FindAssoc wrote
    // it.
    UINT bucket = 99;
    EXPECT_NE(map.FindAssoc(u"c:/work/new.java", bucket), nullptr);
    EXPECT_EQ(bucket, CFileMap::HashKey(u"C:/Work/New.java") % 17);
}

TEST(FileMap, RemovingTheLastKeyEmptiesTheMapForReuse)
{
    CFileMap map;
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    UINT bucket = 0;
    EXPECT_EQ(map.FindAssoc(u"x", bucket), nullptr); // no bucket array yet
    EXPECT_FALSE(map.RemoveKey(u"x"));
    // Enough keys for several node blocks, removed in another order and case.
    for (int i = 0; i < 95; ++i) map.ResetEntry((u"/p/File" + vesk::Utf8ToUtf16(std::to_string(i))).c_str());
    EXPECT_EQ(map.GetCount(), 95);
    EXPECT_EQ(Contents(map).size(), 95u);
    // The 48 even numbers go, 94 down to 0, leaving the 47 odd ones.
    for (int i = 94; i >= 0; i -= 2) EXPECT_TRUE(map.RemoveKey((u"/P/FILE" + vesk::Utf8ToUtf16(std::to_string(i))).c_str()));
    EXPECT_EQ(map.GetCount(), 47);
    void* value = nullptr;
    EXPECT_TRUE(map.Lookup(u"/p/file93", value));
    EXPECT_FALSE(map.Lookup(u"/p/file94", value));
    EXPECT_EQ(Contents(map).size(), 47u);
    for (int i = 1; i < 95; i += 2) EXPECT_TRUE(map.RemoveKey((u"/p/file" + vesk::Utf8ToUtf16(std::to_string(i))).c_str()));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    EXPECT_EQ(map.FindAssoc(u"/p/file1", bucket), nullptr);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    map.ResetEntry(u"again");
    EXPECT_EQ(Contents(map).size(), 1u);

    // A bigger table only while empty.
    CFileMap sized;
    sized.InitHashTable(101);
    sized.ResetEntry(u"a");
    sized.InitHashTable(7); // would lose the entry: ignored
    EXPECT_EQ(sized.GetHashTableSize(), 101u);
    EXPECT_TRUE(sized.Lookup(u"A", value));
}

} // namespace
