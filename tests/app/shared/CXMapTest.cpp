// The script map: storing, defining, removing and looking up; walking it with
// positions that go invalid with their entry or their map; its stored form is
// the map file format; a wrapping map leaves the caller's map alone.
#include "app/shared/CXMap.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/CXList.h"
#include "tests/app/ArchiveBytes.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/app/shared/StoredValues.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using script_values::Call;
using script_values::I;
using script_values::TextOf;

TEST(CXMapTest, AddDefineRemoveAndLookup)
{
    auto* map = new CXMap;
    IDispatch* face = map->GetIDispatch(FALSE);
    EXPECT_EQ(Call(face, u"add", {CComVariant(u"a"), I(1)}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(face, u"setValue", {CComVariant(u"a"), I(2)}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(face, u"define", {CComVariant(u"a"), I(3)}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"define", {CComVariant(u"A"), I(4)}).value.boolVal, VARIANT_TRUE); // case counts
    EXPECT_EQ(Call(face, u"add", {CComVariant(u"none")}).value.boolVal, VARIANT_TRUE);                 // an empty value
    // The three keys are a, A and none; setValue replaced a in place, and the refused define added
    // nothing.
    EXPECT_EQ(Call(face, u"count").value.lVal, 3);
    EXPECT_EQ(Call(face, u"lookup", {CComVariant(u"a")}).value.lVal, 2);
    // The key exists with an empty value, so the fallback 7 is not used. It applies only to an
    // absent key, as two lines below.
    EXPECT_EQ(Call(face, u"lookup", {CComVariant(u"none"), I(7)}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(face, u"lookup", {CComVariant(u"absent")}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(face, u"lookup", {CComVariant(u"absent"), I(7)}).value.lVal, 7);
    EXPECT_EQ(Call(face, u"resolve", {CComVariant(u"a")}).value.lVal, 2); // no reference: the value
    EXPECT_EQ(Call(face, u"remove", {CComVariant(u"a")}).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(face, u"remove", {CComVariant(u"a")}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"removeAll").value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(face, u"count").value.lVal, 0);
    EXPECT_EQ(TextOf(Call(face, u"type").value), u"Map");
    map->ExternalRelease();
}

TEST(CXMapTest, PositionsWalkEveryEntryAndGoInvalidWithTheirEntryOrMap)
{
    auto* map = new CXMap;
    IDispatch* face = map->GetIDispatch(FALSE);
    // Even an empty map hands out a position object, one that is merely invalid, so scripts need
    // no null check.
    CComVariant none = Call(face, u"getHeadPosition").value;
    EXPECT_EQ(Call(none.pdispVal, u"valid").value.boolVal, VARIANT_FALSE); // an empty map
    // Each value equals its key, so the walk can check that the two belong together whatever order
    // they come in.
    for (const char16_t* key : {u"one", u"two", u"three"}) Call(face, u"add", {CComVariant(key), CComVariant(key)});
    std::set<std::u16string> seen;
    CComVariant position = Call(face, u"getHeadPosition").value;
    for (int i = 0; i < 3; ++i) {
        CComVariant entry = Call(face, u"getNext", {position}).value;
        ASSERT_EQ(entry.vt, VT_DISPATCH);
        const std::u16string key = TextOf(Call(entry.pdispVal, u"key").value);
        EXPECT_EQ(TextOf(Call(entry.pdispVal, u"value").value), key);
        seen.insert(key);
    }
    EXPECT_EQ(seen, (std::set<std::u16string>{u"one", u"two", u"three"}));
    // The third getNext moved the shared position object past the last entry, which makes it
    // invalid.
    EXPECT_EQ(Call(position.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"getNext", {position}).value.vt, VT_EMPTY);

    // The entry a position stands on is removed: invalid, empty answers.
    CComVariant again = Call(face, u"getHeadPosition").value;
    // Stepping a clone leaves `again` on the head entry while still returning that entry, so the
    // key removed next is the one `again` stands on.
    CComVariant first = Call(face, u"getNext", {Call(again.pdispVal, u"clone").value}).value;
    Call(face, u"remove", {Call(first.pdispVal, u"key").value});
    EXPECT_EQ(Call(again.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"getNext", {again}).value.vt, VT_EMPTY);
    // A list's position is no map position.
    auto* list = new CXList;
    list->AddString(u"x");
    CComVariant listPosition = Call(list->GetIDispatch(FALSE), u"getHeadPosition").value;
    // The position is valid in its own list, yet the map answers empty and does not read it as one
    // of its own.
    EXPECT_EQ(Call(face, u"getNext", {listPosition}).value.vt, VT_EMPTY);
    list->ExternalRelease();
    // The map goes: its positions stay, invalid.
    CComVariant last = Call(face, u"getHeadPosition").value;
    map->ExternalRelease();
    EXPECT_EQ(Call(last.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
}

TEST(CXMapTest, StoredFormIsTheMapFileFormat)
{
    using namespace archive_bytes;
    auto* map = new CXMap;
    Call(map->GetIDispatch(FALSE), u"add", {CComVariant(u"a"), I(5)});
    // In order: an empty name (FF FE FF 00), the key "a" with length 1 and 61 00, type 3 with the
    // value 5, and the empty key that ends the list.
    const Bytes example = S({0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x61, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00,
                             0x00, 0xFF, 0xFE, 0xFF, 0x00});
    // Stored as an object, the same bytes follow a class record: a new-class tag, schema 1, a name
    // length of 5 and the name.
    EXPECT_EQ(stored_values::BytesOf(map), S({0xFF, 0xFF, 1, 0, 5, 0}) + "CXMap" + example);
    auto* back = new CXMap;
    EXPECT_TRUE(stored_values::Load(*back, example));
    EXPECT_EQ(Call(back->GetIDispatch(FALSE), u"lookup", {CComVariant(u"a")}).value.lVal, 5);
    // Cut after the entry: the entry stays, the read fails.
    auto* cut = new CXMap;
    // Dropping four bytes removes exactly the closing empty key, so the entry is complete but the
    // list has no end.
    EXPECT_FALSE(stored_values::Load(*cut, example.substr(0, example.size() - 4)));
    EXPECT_EQ(cut->GetCount(), 1);
    cut->ExternalRelease();
    back->ExternalRelease();
    map->ExternalRelease();
}

TEST(CXMapTest, AWrappingMapLeavesTheCallersMapAlone)
{
    CMapStringToPtr own;
    // The map stores bare pointers, so each value must live on the heap for FreeValues to free it
    // at the end.
    auto* value = new VARIANT;
    VariantInit(value);
    value->vt = VT_I4;
    value->lVal = 9;
    own.SetAt(u"k", value);
    // Given a pointer, the map works directly on the caller's container and takes no copy, so
    // `own` must outlive it.
    auto* map = new CXMap(&own);
    EXPECT_EQ(Call(map->GetIDispatch(FALSE), u"lookup", {CComVariant(u"k")}).value.lVal, 9);
    Call(map->GetIDispatch(FALSE), u"add", {CComVariant(u"n"), I(1)});
    map->ExternalRelease();
    EXPECT_EQ(own.GetCount(), 2); // the caller's map, with the value added through it
    // Releasing the wrapper freed no values. This frees both the caller's own value and the one
    // added through the wrapper, so it must come after the release.
    CXMapFile::FreeValues(own);
}

} // namespace
