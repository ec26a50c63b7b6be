/*
 * Google Test cases that pin down what callers can observe of the array, list and map collections:
 * contents, growth, iteration order and the handling of bad arguments. Small helpers flatten a
 * container into a std::vector, so one expectation compares both its contents and their order.
 * Each test builds its own collections and runs a sequence of calls in which later expectations
 * depend on the state left by earlier ones. Block reuse and growth are checked through the
 * addresses that GetData and the list positions expose.
 */
#include "platform/base/collections.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Converts to UTF-8 so that results compare against plain narrow literals and print readably when
// an expectation fails.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

template <class Array>
std::vector<INT_PTR> Values(const Array& a)
{
    std::vector<INT_PTR> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(static_cast<INT_PTR>(a[i]));
    return v;
}

// GetNext returns the element at pos and then advances pos, which becomes null after the tail and
// ends the loop.
template <class List>
std::vector<std::string> Strings(const List& list)
{
    std::vector<std::string> v;
    for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(U8(list.GetNext(pos)));
    return v;
}

// Key and Value appear in no parameter, so callers must spell out all three template arguments.
// GetNextAssoc fills both key and value and moves pos on; only the key is kept, because the tests
// care about visiting order.
template <class Map, class Key, class Value>
std::vector<Key> KeysInOrder(const Map& map)
{
    std::vector<Key> keys;
    Key key{};
    Value value{};
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

// Pairs with the short strings in the self-argument test, so that both ways of storing characters
// are covered when elements move.
const CString kLong(u"a string long enough to be kept outside the object itself");

} // namespace

// --- CArray -----------------------------------------------------------------

TEST(CArray, GrowthFollowsTheGrowBy)
{
    // Default grow-by: the first element gets a block of its own, then the
    // array grows by max(4, size / 8) elements.
    CDWordArray a;
    a.Add(1);
    const DWORD* first = a.GetData();
    a.Add(2);
    const DWORD* second = a.GetData();
    EXPECT_NE(first, second);
    // One slot plus a growth of max(4, 1 / 8) = 4 gives room for five, so adding 3, 4 and 5 must
    // leave the block where it is and the sixth element must move it.
    for (DWORD v = 3; v <= 5; ++v) a.Add(v);
    EXPECT_EQ(a.GetData(), second) << "room for five after the first growth";
    a.Add(6);
    EXPECT_NE(a.GetData(), second);

    CDWordArray b;
    // A size of zero adds no elements; the call is here only to set the grow-by to 10.
    b.SetSize(0, 10);
    b.Add(1);
    const DWORD* block = b.GetData();
    for (DWORD v = 2; v <= 10; ++v) b.Add(v);
    EXPECT_EQ(b.GetData(), block) << "grow-by 10 reserves ten at once";
    b.Add(11);
    EXPECT_NE(b.GetData(), block);
    b.FreeExtra();
    EXPECT_EQ(Values(b), (std::vector<INT_PTR>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(CArray, SizeIndexesAndNewElements)
{
    CUIntArray a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add(7), 0);
    EXPECT_EQ(a.Add(8), 1);
    // Writing index 4 of a two-element array makes the size 5 and leaves indexes 2 and 3 as
    // zero-filled gaps.
    a.SetAtGrow(4, 9);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{7, 8, 0, 0, 9})) << "grown elements read 0";
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.GetUpperBound(), 4);
    a.SetSize(2);
    a.SetSize(3);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{7, 8, 0})) << "re-grown elements are new";
    // ElementAt and the subscript hand out references that write through to the array, so they
    // must agree with SetAt.
    a.ElementAt(2) = 5;
    a[1] = 6;
    a.SetAt(0, 4);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{4, 6, 5}));
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    // RemoveAll also gives up the storage; it does not just set the count to zero.
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CArray, InsertAndRemove)
{
    CWordArray a;
    for (WORD v : {1, 2, 3, 4, 5}) a.Add(v);
    // The arguments are index, value and repeat count: two nines go in before the old element 1.
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{1, 9, 9, 2, 3, 4, 5}));
    // Here the arguments are index and count, so the second 9 and the values 2 and 3 go.
    a.RemoveAt(2, 3);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{1, 9, 4, 5}));
    // The size is 4, so inserting at 6 first fills indexes 4 and 5 with zeros and ends with size
    // 7.
    a.InsertAt(6, 8);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{1, 9, 4, 5, 0, 0, 8})) << "past the end the gap is default";
    a.RemoveAt(a.GetUpperBound());
    a.RemoveAt(0);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{9, 4, 5, 0, 0}));

    CWordArray other;
    other.Add(100);
    other.Add(200);
    a.InsertAt(1, &other);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{9, 100, 200, 4, 5, 0, 0}));
    // Append returns the index of the first element it added, which equals the old size of 7.
    EXPECT_EQ(a.Append(other), 7);
    EXPECT_EQ(a.GetSize(), 9);
    // Copy replaces the old contents: the two elements of other give way to the nine of a.
    other.Copy(a);
    EXPECT_EQ(Values(other), Values(a));
}

TEST(CArray, MisuseChangesNothing)
{
    CByteArray a;
    a.Add(1);
    a.Add(2);
    EXPECT_EQ(a.GetAt(5), 0);
    EXPECT_EQ(a[-1], 0);
    a.ElementAt(9) = 7; // written to a scratch element
    // The 7 written through the out-of-range reference must not show up in a later out-of-range
    // read.
    EXPECT_EQ(a.GetAt(9), 0);
    a.SetAt(2, 3);
    // Only one element follows index 0, so a count of 5 overruns the end. The whole call is
    // ignored rather than cut short, and the 2 stays.
    a.RemoveAt(1, 5);
    a.RemoveAt(-1);
    a.RemoveAt(0, -1);
    a.InsertAt(-1, 4);
    a.InsertAt(0, 4, 0);
    a.InsertAt(0, static_cast<CByteArray*>(nullptr));
    a.SetSize(-1);
    a.SetAtGrow(-2, 5);
    EXPECT_EQ(Values(a), (std::vector<INT_PTR>{1, 2}));
}

TEST(CArray, ArgumentsFromTheArrayItselfSurviveGrowth)
{
    CStringArray strings;
    strings.Add(kLong);
    strings.Add(u"short");
    // The argument refers to an element of the same array. When Add has to grow, the value must be
    // taken before the old storage goes, or the new element would be built from a dead one.
    for (int i = 0; i < 20; ++i) strings.Add(strings[i % 2]);
    // After 22 elements, three copies of "short" go in front, so the old element 0, kLong, moves
    // to index 3 and "short" is at index 4. SetAtGrow then reads that index 4 while extending the
    // array to 41.
    strings.InsertAt(0, strings[1], 3);
    strings.SetAtGrow(40, strings[4]);
    EXPECT_EQ(U8(strings[0]), "short");
    EXPECT_EQ(U8(strings[3]), U8(kLong));
    EXPECT_EQ(U8(strings[40]), "short");
    EXPECT_EQ(strings.GetSize(), 41);

    // With LPCTSTR as the argument type, Add receives a bare character pointer into an element's
    // own text, so growth must keep those characters alive until they are copied.
    CArray<CString, LPCTSTR> byPointer;
    byPointer.Add(u"tiny");
    for (int i = 0; i < 10; ++i) byPointer.Add(byPointer[0]);
    EXPECT_EQ(U8(byPointer[10]), "tiny");

    CStringArray self;
    self.Add(u"x");
    self.Add(u"y");
    self.Append(self);
    // Append has made x, y, x, y. Inserting those four at index 1 gives x, then x, y, x, y, then
    // the remaining y, x, y, so the source must be read as it was before the gap opened.
    self.InsertAt(1, &self);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < self.GetSize(); ++i) got.push_back(U8(self[i]));
    EXPECT_EQ(got, (std::vector<std::string>{"x", "x", "y", "x", "y", "y", "x", "y"}));
}

// --- CList ------------------------------------------------------------------

TEST(CList, Navigation)
{
    CStringList list;
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(u"b");
    list.AddHead(u"a");
    // A position stays valid while other nodes are inserted around it, so c serves as an anchor
    // for the rest of the test.
    POSITION c = list.AddTail(u"c");
    list.InsertBefore(c, u"b2");
    list.InsertAfter(c, u"d");
    // With a null position, InsertBefore adds at the head and InsertAfter adds at the tail.
    list.InsertBefore(nullptr, u"head");
    list.InsertAfter(nullptr, u"tail");
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"head", "a", "b", "b2", "c", "d", "tail"}));
    EXPECT_EQ(U8(list.GetHead()), "head");
    EXPECT_EQ(U8(list.GetTail()), "tail");

    std::vector<std::string> backwards;
    for (POSITION pos = list.GetTailPosition(); pos;) backwards.push_back(U8(list.GetPrev(pos)));
    EXPECT_EQ(backwards, (std::vector<std::string>{"tail", "d", "c", "b2", "b", "a", "head"}));

    EXPECT_EQ(list.Find(u"c"), c);
    // The search starts after the given position, so the only match, c itself, is not found again.
    EXPECT_EQ(list.Find(u"c", c), nullptr);
    EXPECT_EQ(list.Find(u"zz"), nullptr);
    EXPECT_EQ(list.FindIndex(4), c);
    EXPECT_EQ(list.FindIndex(7), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.SetAt(c, u"C");
    EXPECT_EQ(U8(list.GetAt(c)), "C");
    EXPECT_EQ(U8(list.RemoveHead()), "head");
    EXPECT_EQ(U8(list.RemoveTail()), "tail");
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(CList, RemovalWhileIterating)
{
    CPtrList list;
    for (INT_PTR v = 1; v <= 8; ++v) list.AddTail(reinterpret_cast<void*>(v));
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION current = pos;
        // GetNext moves pos on before the node is removed, so pos never refers to a freed node.
        // Dropping 1 and 8 also covers removal at the head and at the tail.
        const INT_PTR v = reinterpret_cast<INT_PTR>(list.GetNext(pos));
        if (v % 2 == 0 || v == 1) list.RemoveAt(current);
    }
    std::vector<INT_PTR> left;
    for (POSITION pos = list.GetHeadPosition(); pos;) left.push_back(reinterpret_cast<INT_PTR>(list.GetNext(pos)));
    EXPECT_EQ(left, (std::vector<INT_PTR>{3, 5, 7}));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(list.GetHead()), 3);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(list.GetTail()), 7);

    // Removing everything through RemoveAt leaves a usable, empty list.
    while (!list.IsEmpty()) list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddTail(reinterpret_cast<void*>(42));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(CList, NodesComeFromBlocksOfTen)
{
    CPtrList list;
    std::vector<const char*> positions;
    // The position is treated as the node's address, and the stored pointer is just a convenient
    // non-null payload. Nodes cut from one block lie at equal distances, which the loop below
    // checks for the first ten.
    for (int i = 0; i < 11; ++i) positions.push_back(reinterpret_cast<const char*>(list.AddTail(static_cast<void*>(&positions))));
    const std::ptrdiff_t step = positions[1] - positions[0];
    EXPECT_GT(step, 0);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(positions[static_cast<std::size_t>(i)] - positions[static_cast<std::size_t>(i - 1)], step);
    EXPECT_NE(positions[10] - positions[9], step) << "the eleventh node starts a new block";
    // A freed node is the next one used.
    const POSITION third = list.FindIndex(2);
    list.RemoveAt(third);
    // The new head gets the very address of the removed third node, so a position kept after
    // RemoveAt may later name a different element.
    EXPECT_EQ(list.AddHead(static_cast<void*>(&positions)), third);
}

TEST(CList, AddingLists)
{
    CStringList a, b;
    a.AddTail(u"1");
    a.AddTail(u"2");
    b.AddTail(u"x");
    b.AddTail(u"y");
    // The added list keeps its own order at the head: x, y come before 1, not y, x.
    a.AddHead(&b);
    a.AddTail(&b);
    EXPECT_EQ(Strings(a), (std::vector<std::string>{"x", "y", "1", "2", "x", "y"}));
    // Adding a list to itself must stop at the elements it had at the start, or the walk would
    // chase its own additions. The length goes from 2 to 4 and then to 8.
    b.AddTail(&b);
    b.AddHead(&b);
    EXPECT_EQ(Strings(b), (std::vector<std::string>{"x", "y", "x", "y", "x", "y", "x", "y"}));
}

TEST(CList, MisuseIsHarmless)
{
    CObList list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    POSITION pos = nullptr;
    EXPECT_EQ(list.GetNext(pos), nullptr);
    EXPECT_EQ(pos, nullptr);
    list.RemoveAt(nullptr);
    list.SetAt(nullptr, nullptr);
    // The cast selects the overload that appends a whole list; a null list adds nothing.
    list.AddTail(static_cast<CObList*>(nullptr));
    EXPECT_TRUE(list.IsEmpty());
}

// --- CMap -------------------------------------------------------------------

TEST(CMap, IterationFollowsBucketsAndChains)
{
    // Integer keys hash to key >> 4; 17 buckets; new keys go first in their chain.
    //   16 -> 1, 32 -> 2, 0 -> 0, 17 -> 1, 272 -> 17 % 17 = 0, 1 -> 0
    // bucket 0: 1, 272, 0   bucket 1: 17, 16   bucket 2: 32
    CMap<int, int, int, int> map;
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    for (int key : {16, 32, 0, 17, 272, 1}) map[key] = key * 10;
    EXPECT_EQ((KeysInOrder<decltype(map), int, int>(map)), (std::vector<int>{1, 272, 0, 17, 16, 32}));
    EXPECT_EQ(map.GetHashTableSize(), 17u);

    // With seven buckets: 272 -> 17 % 7 = 3.
    CMap<int, int, int, int> seven;
    // The table size has to be chosen while the map is empty; once it holds associations the call
    // is refused.
    seven.InitHashTable(7);
    for (int key : {16, 32, 0, 17, 272, 1}) seven.SetAt(key, key);
    EXPECT_EQ((KeysInOrder<decltype(seven), int, int>(seven)), (std::vector<int>{1, 0, 17, 16, 32, 272}));

    // Strings hash as h = h * 33 + ch: "a" 97 % 17 = 12, "b" 13, "ab" 3299 % 17 = 1,
    // "ba" 3331 % 17 = 16, "q" 113 % 17 = 11, "r" 114 % 17 = 12.
    CMapStringToPtr strings;
    // "a" and "r" share bucket 12, and "r" was added later, so it is visited first.
    for (const char16_t* key : {u"a", u"b", u"ab", u"ba", u"q", u"r"}) strings[key] = nullptr;
    std::vector<std::string> order;
    for (const CString& key : KeysInOrder<CMapStringToPtr, CString, void*>(strings)) order.push_back(U8(key));
    EXPECT_EQ(order, (std::vector<std::string>{"ab", "q", "r", "a", "b", "ba"}));
    // Both key forms must hash alike, or an entry stored under a CString could not be found
    // through a character pointer.
    EXPECT_EQ(HashKey<LPCTSTR>(u"ab"), 3299u);
    EXPECT_EQ(HashKey<const CString&>(CString(u"ab")), 3299u);

    // Pointers hash like integers.
    CMapPtrToPtr pointers;
    // Shifted right by 4 these give 16, 2 and 17, hence buckets 16, 2 and 0, so 0x110 is visited
    // first although it was added last.
    for (INT_PTR p : {0x100, 0x20, 0x110}) pointers[reinterpret_cast<void*>(p)] = nullptr;
    const auto keys = KeysInOrder<CMapPtrToPtr, void*, void*>(pointers);
    EXPECT_EQ(keys, (std::vector<void*>{reinterpret_cast<void*>(0x110), reinterpret_cast<void*>(0x20),
                                        reinterpret_cast<void*>(0x100)}));
}

TEST(CMap, LookupSetRemove)
{
    CMapStringToString map;
    CString value;
    EXPECT_FALSE(map.Lookup(u"missing", value));
    map.SetAt(u"key", u"one");
    map[u"other"] = u"two";
    // An equal key replaces the value in place, so the count stays at 2.
    map.SetAt(CString(u"key"), CString(u"uno"));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.Lookup(u"key", value));
    EXPECT_EQ(U8(value), "uno");
    EXPECT_EQ(map.Lookup(u"KEY", value), FALSE) << "keys are case-sensitive";
    auto* pair = map.PLookup(u"other");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(U8(pair->key), "other");
    // PLookup returns the stored pair itself, so assigning to its value changes the map.
    pair->value = u"deux";
    EXPECT_EQ(U8(map[u"other"]), "deux");
    EXPECT_EQ(map.PLookup(u"none"), nullptr);

    EXPECT_TRUE(map.RemoveKey(u"key"));
    EXPECT_FALSE(map.RemoveKey(u"key"));
    EXPECT_TRUE(map.RemoveKey(u"other"));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map[u"again"] = u"3";
    EXPECT_EQ(map.GetCount(), 1);

    CMapWordToPtr words;
    words[7] = &words;
    void* found = nullptr;
    EXPECT_TRUE(words.Lookup(7, found));
    EXPECT_EQ(found, &words);
    CMapPtrToWord ptrWords;
    // Reading through the subscript inserts the missing key, which is why the iteration below
    // finds exactly one pair.
    EXPECT_EQ(ptrWords[&words], 0) << "a new value starts at zero";
    const CMapPtrToWord& constWords = ptrWords;
    const auto* pairs = constWords.PGetFirstAssoc();
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(constWords.PGetNextAssoc(pairs), nullptr);
}

TEST(CMap, MisuseIsRefused)
{
    CMap<int, int, int, int> map;
    map[1] = 10;
    map.InitHashTable(31); // would drop the association
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    int value = 0;
    EXPECT_TRUE(map.Lookup(1, value));
    EXPECT_EQ(value, 10);
    map.RemoveAll();
    // Even on an empty map a size of zero is refused and the previous 17 stays.
    map.InitHashTable(0);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    map.InitHashTable(31, FALSE);
    EXPECT_EQ(map.GetHashTableSize(), 31u);

    POSITION pos = nullptr;
    // The -1 values are markers: a null position must leave key and value untouched.
    int key = -1;
    value = -1;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(pos, nullptr);
}
