// The script array: growing slots, its merge sort with the tie exchange, and
// its stored form (a later version is read no further).
#include "app/shared/CXArray.h"

#include "app/shared/CXAssociation.h"
#include "tests/app/ArchiveBytes.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/app/shared/StoredValues.h"

#include <gtest/gtest.h>

namespace {

using script_values::Call;
using script_values::I;
using script_values::TextOf;

// A slot's value as the array hands it out.
CComVariant Slot(CXArray* array, int index)
{
    // GetAt hands out a value that the caller must clear. The copy in out holds its own string or
    // reference, so clearing v leaves it intact.
    VARIANT v = array->GetAt(index);
    CComVariant out(v);
    VariantClear(&v);
    return out;
}

TEST(CXArrayTest, SlotsGrowEmptyAndNegativeIndexesAreRefused)
{
    auto* array = new CXArray;
    // FALSE asks for the interface without an added reference, so face is valid only until
    // ExternalRelease.
    IDispatch* face = array->GetIDispatch(FALSE);
    EXPECT_EQ(TextOf(Call(face, u"type").value), u"Array");
    // Writing slot 5 of an empty array grows it to six slots, and slots 0 to 4 stay empty.
    EXPECT_EQ(Call(face, u"setAt", {I(5), CComVariant(u"six")}).hr, S_OK);
    EXPECT_EQ(Call(face, u"size").value.lVal, 6);
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(Call(face, u"getAt", {I(i)}).value.vt, VT_EMPTY) << i;
        VARIANT v;
        // GetItem tells an empty slot by returning FALSE, where the script's getAt just gives an
        // empty value.
        EXPECT_FALSE(array->GetItem(static_cast<int>(i), v)) << i;
    }
    EXPECT_EQ(TextOf(Call(face, u"getAt", {I(5)}).value), u"six");
    EXPECT_EQ(Call(face, u"getAt", {I(6)}).value.vt, VT_EMPTY);
    // Reading index 6 past the end did not grow the array, so the appended value gets that index.
    EXPECT_EQ(Call(face, u"append", {CComVariant(u"seven")}).value.lVal, 6);
    EXPECT_TRUE(FAILED(Call(face, u"setAt", {I(-1), CComVariant(u"x")}).hr));
    EXPECT_EQ(Call(face, u"size").value.lVal, 7);
    // Setting the size property cuts the array from seven slots to two.
    Call(face, u"size", {I(2)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(array->GetSize(), 2);
    Call(face, u"removeAll");
    EXPECT_EQ(array->GetSize(), 0);
    array->ExternalRelease();
}

TEST(CXArrayTest, SortOrdersStringsAndAssociationsAndExchangesTies)
{
    struct Case {
        std::vector<const char16_t*> items;
        std::vector<std::u16string> sorted;
    } cases[] = {
        {{u"a", u"A"}, {u"A", u"a"}}, // equal without case: exchanged
        {{u"c", u"B", u"a"}, {u"a", u"B", u"c"}},
        {{u"x"}, {u"x"}},
    };
    for (const Case& c : cases) {
        auto* array = new CXArray;
        for (const char16_t* item : c.items) array->Append(CComVariant(item));
        Call(array->GetIDispatch(FALSE), u"sort");
        std::vector<std::u16string> got;
        for (int i = 0; i < array->GetSize(); ++i) got.push_back(TextOf(Slot(array, i)));
        EXPECT_EQ(got, c.sorted);
        array->ExternalRelease();
    }
    // Associations by key; numbers are all equal to each other.
    auto* array = new CXArray;
    for (const char16_t* key : {u"b", u"a"}) {
        auto* pair = new CXAssociation;
        pair->SetStrings(key, key);
        CComVariant item(pair->GetIDispatch(FALSE));
        // The variant holds its own reference to the pair, so the creator's can go before the
        // array takes the item.
        pair->ExternalRelease();
        array->Append(item);
    }
    array->Sort(CComVariant());
    EXPECT_EQ(TextOf(Call(Slot(array, 0).pdispVal, u"key").value), u"a");
    array->ExternalRelease();
}

TEST(CXArrayTest, StoredFormAndALaterVersion)
{
    using namespace archive_bytes;
    auto* array = new CXArray;
    // Slot 0 is left empty on purpose, so the stored form shows an empty slot too.
    array->SetAt(1, I(7));
    // After the class tag come version 1, count 2, the empty slot as a bare two-byte type, and
    // then the number 7.
    const Bytes expected = S({0xFF, 0xFF, 1, 0, 7, 0}) + "CXArray" + I32(1) + I32(2) + S({0, 0}) + I4Value(7);
    EXPECT_EQ(stored_values::BytesOf(array), expected);
    // Read from the bytes written out above, so reading is checked apart from writing.
    auto* back = static_cast<CXArray*>(stored_values::ObjectOf(expected));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 2);
    EXPECT_EQ(Slot(back, 1).lVal, 7);
    back->ExternalRelease();

    // Version 2: nothing after the version is read.
    auto* later = new CXArray;
    ULONGLONG left = 0;
    EXPECT_TRUE(stored_values::Load(*later, I32(2) + I32(1) + I4Value(9), &left));
    EXPECT_EQ(later->GetSize(), 0);
    // The unread rest is the four-byte count and one number of six bytes, two for its type and
    // four for its value.
    EXPECT_EQ(left, 10u);
    // Damaged: a count far past the data ends at the data's end.
    EXPECT_FALSE(stored_values::Load(*later, I32(1) + I32(0x7FFFFFFF) + I4Value(1) + I4Value(2)));
    // The load reports failure, yet the two values read before the data ended stay in the array.
    EXPECT_EQ(later->GetSize(), 2);
    later->ExternalRelease();
    array->ExternalRelease();
}

} // namespace
