// SAFEARRAY bounds, element access, locks, redim and copy ownership.
#include "tests/platform/com/ComFixtures.h"

using namespace comtest;

namespace {

// Takes arrays through creation, element access, locking, resizing, copying and destruction, and
// checks both the results and who owns what. Each test builds its own arrays and disposes of them
// before it ends, by SafeArrayDestroy or by clearing the variant that holds the array. Elements
// are addressed by one LONG per dimension, leftmost first, counted from that dimension's lower
// bound. Strings, variants and objects put in or taken out belong to the receiver separately, so
// the tests release their own side each time. A lock must be undone before an array can be resized
// or destroyed.
class SafeArrayTest : public LeakCheck {};

TEST_F(SafeArrayTest, MultiDimensionalBoundsAndLayout)
{
    // Dimension 1 runs 1..3, dimension 2 runs -1..1.
    const SAFEARRAYBOUND bounds[] = {{3, 1}, {3, -1}};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 2u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
    LONG lo, hi;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
    // The upper bound is the lower bound plus the count minus one: 1 + 3 - 1 = 3 here, and -1 + 3
    // - 1 = 1 for dimension 2.
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 2, &hi), S_OK);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 1);
    // Dimensions are numbered from 1, so 0 and 3 both fall outside a two-dimensional array.
    EXPECT_EQ(SafeArrayGetLBound(psa, 0, &lo), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 3, &hi), DISP_E_BADINDEX);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);

    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = -1; j <= 1; ++j) {
            LONG index[] = {i, j};
            // The value encodes its own index, for example 2 * 10 - 1 = 19 at [2,-1], so a
            // misplaced element shows up below.
            LONG value = i * 10 + j;
            ASSERT_EQ(SafeArrayPutElement(psa, index, &value), S_OK);
        }
    // One past the upper bound of dimension 1; the other bad index is one under the lower bound of
    // dimension 2.
    LONG outside[] = {4, 0};
    LONG value = 0;
    EXPECT_EQ(SafeArrayPutElement(psa, outside, &value), DISP_E_BADINDEX);
    LONG below[] = {1, -2};
    EXPECT_EQ(SafeArrayGetElement(psa, below, &value), DISP_E_BADINDEX);

    // The leftmost index varies fastest in memory.
    LONG* data = nullptr;
    // Access takes a lock along with the pointer, so it must be paired with SafeArrayUnaccessData
    // or the destroy at the end would be refused.
    ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 10 - 1);  // [1,-1]
    EXPECT_EQ(data[1], 20 - 1);  // [2,-1]
    // The offset is (i - 1) + 3 * (j + 1): [1,0] gives 0 + 3 = 3, and [3,1] gives 2 + 6 = 8.
    EXPECT_EQ(data[3], 10 + 0);  // [1,0]
    EXPECT_EQ(data[8], 30 + 1);  // [3,1]
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    LONG index[] = {2, 1};
    EXPECT_EQ(SafeArrayGetElement(psa, index, &value), S_OK);
    EXPECT_EQ(value, 21);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST_F(SafeArrayTest, LocksBlockDestroyAndRedim)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 0, 4);
    ASSERT_NE(psa, nullptr);
    // No lock is held yet, so there is nothing to undo.
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    SAFEARRAYBOUND bigger{8, 0};
    EXPECT_EQ(SafeArrayRedim(psa, &bigger), DISP_E_ARRAYISLOCKED);
    // A plain VARIANT without a destructor, so the array is released only by the explicit
    // VariantClear calls.
    VARIANT holder;
    holder.vt = VT_ARRAY | VT_I2;
    holder.parray = psa;
    EXPECT_EQ(VariantClear(&holder), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    // Exactly one lock: the earlier one was undone, and SafeArrayAccessData took its own.
    EXPECT_EQ(psa->cLocks, 1u);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    // The tag is set again so that the second clear treats the content as an array whatever the
    // refused one left there. That clear destroys psa, which must not be used or destroyed
    // afterwards.
    holder.vt = VT_ARRAY | VT_I2;
    EXPECT_EQ(VariantClear(&holder), S_OK) << "the variant owns and destroys its array";
}

TEST_F(SafeArrayTest, StringElementsAreCopiedInAndOut)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetElemsize(psa), sizeof(BSTR));
    BSTR mine = SysAllocString(u"first");
    LONG one = 1;
    // For strings the put takes the BSTR itself, not its address, while the get takes the address
    // of a BSTR to fill.
    ASSERT_EQ(SafeArrayPutElement(psa, &one, mine), S_OK);
    SysFreeString(mine);  // the array has its own copy
    // The temporary CComBSTR lives until the end of the statement and then frees its string, which
    // the element does not depend on.
    ASSERT_EQ(SafeArrayPutElement(psa, &one, CComBSTR(u"replaced").operator BSTR()), S_OK);  // the old copy is freed
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(psa, &one, &out), S_OK);
    EXPECT_EQ(Text(out), u"replaced");
    SysFreeString(out);  // ours to free

    LONG three = 3;
    ASSERT_EQ(SafeArrayPutElement(psa, &three, CComBSTR(u"last").operator BSTR()), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    ASSERT_EQ(SafeArrayPutElement(psa, &one, CComBSTR(u"changed").operator BSTR()), S_OK);
    ASSERT_EQ(SafeArrayGetElement(copy, &one, &out), S_OK);
    EXPECT_EQ(Text(out), u"replaced") << "the copy is deep";
    SysFreeString(out);

    // Shrinking frees the strings cut off (ASan would report them otherwise).
    SAFEARRAYBOUND smaller{1, 1};
    // One element starting at 1 leaves only index 1, so "last" at index 3 is dropped and the next
    // get is out of range.
    ASSERT_EQ(SafeArrayRedim(psa, &smaller), S_OK);
    EXPECT_EQ(SafeArrayGetElement(psa, &three, &out), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST_F(SafeArrayTest, VariantAndObjectElementsHoldReferences)
{
    class Item : public Counted {};
    IDispatch* object = new Item;
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(SafeArrayGetElemsize(variants), sizeof(VARIANT));
    LONG zero = 0, one = 1;
    CComVariant held(object);
    ASSERT_EQ(SafeArrayPutElement(variants, &zero, &held), S_OK);
    CComVariant text = Str(u"two");
    ASSERT_EQ(SafeArrayPutElement(variants, &one, &text), S_OK);
    // As with strings, an object element is passed as the interface pointer itself, and the array
    // adds its own reference.
    ASSERT_EQ(SafeArrayPutElement(objects, &zero, object), S_OK);
    IDispatch* got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &zero, &got), S_OK);
    EXPECT_EQ(got, object);
    got->Release();

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(variants, &copy), S_OK);
    // There are five references before this call: the one from new, held, variants[0], objects[0]
    // and copy[0]. Giving up the first leaves 4.
    EXPECT_EQ(object->Release(), 4u) << "held by the variant, both arrays' elements and the copy";
    EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
    EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
    CComVariant out;
    // The source array is already destroyed, so reading the string shows that the copy owns its
    // elements.
    ASSERT_EQ(SafeArrayGetElement(copy, &one, &out), S_OK);
    EXPECT_TRUE(SameVariant(out, Str(u"two")));
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    held.Clear();
    EXPECT_EQ(LiveObjects(), 0) << "the last reference went with the arrays";
}

TEST_F(SafeArrayTest, RedimKeepsDataAndChangesTheRightmostDimension)
{
    const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
    SAFEARRAY* psa = SafeArrayCreate(VT_R8, 2, bounds);
    ASSERT_NE(psa, nullptr);
    double v = 1;
    // Filled in memory order, leftmost index fastest: 1 at [0,0], 2 at [1,0], 3 at [0,1] and 4 at
    // [1,1].
    for (LONG j = 0; j < 2; ++j)
        for (LONG i = 0; i < 2; ++i) {
            LONG index[] = {i, j};
            ASSERT_EQ(SafeArrayPutElement(psa, index, &v), S_OK);
            v += 1;
        }
    // Three elements from 5, so the last dimension now runs 5..7 with both its length and its
    // lower bound changed.
    SAFEARRAYBOUND grown{3, 5};
    ASSERT_EQ(SafeArrayRedim(psa, &grown), S_OK);
    LONG lo, hi;
    SafeArrayGetLBound(psa, 2, &lo);
    SafeArrayGetUBound(psa, 2, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 7);
    SafeArrayGetUBound(psa, 1, &hi);
    EXPECT_EQ(hi, 1) << "the leftmost dimension is untouched";
    // Data keeps its place in memory, not its index: what was [1,1] is now [1,6], at offset 1 + 2
    // * 1 = 3, and still holds 4.
    LONG kept[] = {1, 6};
    double out = 0;
    ASSERT_EQ(SafeArrayGetElement(psa, kept, &out), S_OK);
    EXPECT_EQ(out, 4.0);
    // Offset 0 + 2 * 2 = 4, the first element past the four old ones.
    LONG fresh[] = {0, 7};
    ASSERT_EQ(SafeArrayGetElement(psa, fresh, &out), S_OK);
    EXPECT_EQ(out, 0.0) << "new elements start zeroed";
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST_F(SafeArrayTest, RefusesWhatItCannotHold)
{
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, nullptr), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    // No elements is still a valid array. Its upper bound is 0 + 0 - 1 = -1, so a loop from lower
    // to upper bound runs zero times.
    SAFEARRAY* empty = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(empty, nullptr);
    LONG ub = 0;
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &ub), S_OK);
    EXPECT_EQ(ub, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

}  // namespace
