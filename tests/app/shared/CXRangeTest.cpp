// Ranges compare by where they end and start, are empty when both ends meet,
// clone, and store as four integers; rectangles take points by the window
// rule (left and top inside, right and bottom outside).
#include "app/shared/CXRange.h"

#include "app/shared/CXPoint.h"
#include "app/shared/CXRect.h"
#include "tests/app/ArchiveBytes.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/app/shared/StoredValues.h"

#include <gtest/gtest.h>

namespace {

using script_values::Call;
using script_values::I;
using script_values::TextOf;

// In compare, 0 means that the two ranges touch or overlap, -1 that this one ends before the other
// starts, and 1 the reverse. The four numbers of a case are start line, start character, end line
// and end character.
TEST(CXRangeTest, CompareEmptyAndClone)
{
    struct Case {
        int a[4];
        int b[4];
        // The expected answers of a.compare(b) and b.compare(a). They are checked separately
        // because swapping the sides must flip the sign, while 0 stays 0.
        long ab, ba;
    } cases[] = {
        {{0, 0, 0, 5}, {0, 5, 0, 9}, 0, 0},   // touching on one line
        {{0, 0, 2, 1}, {3, 0, 3, 4}, -1, 1},  // line 2 ends before line 3 starts
        {{1, 0, 1, 4}, {1, 5, 1, 8}, -1, 1},  // same line, a gap of one
        {{0, 0, 5, 0}, {2, 0, 3, 0}, 0, 0},   // one inside the other
    };
    for (const Case& c : cases) {
        auto* a = new CXRange(c.a[0], c.a[1], c.a[2], c.a[3]);
        auto* b = new CXRange(c.b[0], c.b[1], c.b[2], c.b[3]);
        // GetIDispatch(FALSE) hands out the interface without adding a reference, and CComVariant
        // takes and drops its own. The creator's reference is then the one left for
        // ExternalRelease.
        EXPECT_EQ(Call(a->GetIDispatch(FALSE), u"compare", {CComVariant(b->GetIDispatch(FALSE))}).value.lVal, c.ab);
        EXPECT_EQ(Call(b->GetIDispatch(FALSE), u"compare", {CComVariant(a->GetIDispatch(FALSE))}).value.lVal, c.ba);
        a->ExternalRelease();
        b->ExternalRelease();
    }
    // Four times -1 puts both ends at the same place, so the range counts as empty. Moving only
    // the end character to 4 is enough to end that, since the start character stays at -1.
    auto* range = new CXRange(-1, -1, -1, -1);
    IDispatch* face = range->GetIDispatch(FALSE);
    EXPECT_EQ(Call(face, u"empty").value.boolVal, VARIANT_TRUE);
    const auto wrong = Call(face, u"compare", {I(3)});
    EXPECT_TRUE(FAILED(wrong.hr));
    EXPECT_EQ(wrong.error, u"Invalid parameter 1 in call to Range.compare(). Expected Range object.");
    Call(face, u"endCharIndex", {I(4)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Call(face, u"empty").value.boolVal, VARIANT_FALSE);
    CComVariant copy = Call(face, u"clone").value;
    ASSERT_EQ(copy.vt, VT_DISPATCH);
    // The clone must be a separate object that carries over the changed end character 4, not a
    // second reference to the same range.
    EXPECT_NE(copy.pdispVal, face);
    EXPECT_EQ(Call(copy.pdispVal, u"endCharIndex").value.lVal, 4);
    EXPECT_EQ(TextOf(Call(copy.pdispVal, u"type").value), u"Range");
    range->ExternalRelease();
}

TEST(CXRangeTest, StoredAsFourIntegersInTheirOrder)
{
    using namespace archive_bytes;
    auto* range = new CXRange(1, 2, 3, 4);
    // The record opens with little-endian words: the 0xFFFF mark for a class not yet seen in the
    // archive, schema 1, and the name length 7 for "CXRange". The name and the four integers
    // follow.
    const Bytes expected = S({0xFF, 0xFF, 1, 0, 7, 0}) + "CXRange" + I32(1) + I32(2) + I32(3) + I32(4);
    EXPECT_EQ(stored_values::BytesOf(range), expected);
    auto* back = static_cast<CXRange*>(stored_values::ObjectOf(expected));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nStartLine, 1);
    EXPECT_EQ(back->m_nStartChar, 2);
    EXPECT_EQ(back->m_nEndLine, 3);
    EXPECT_EQ(back->m_nEndChar, 4);
    back->ExternalRelease();
    // Cut short: the archive's error, no range.
    bool failed = false;
    // Dropping two bytes leaves half of the last integer, so the failure comes after the class and
    // three integers have already been read.
    EXPECT_EQ(stored_values::ObjectOf(expected.substr(0, expected.size() - 2), &failed), nullptr);
    EXPECT_TRUE(failed);
    range->ExternalRelease();
}

TEST(CXRangeTest, PointsInRectanglesByTheWindowRule)
{
    auto* rect = new CXRect(RECT{10, 20, 30, 40});
    IDispatch* face = rect->GetIDispatch(FALSE);
    struct Case {
        // With the rectangle 10,20 to 30,40 the last point inside is 29,39. The point 30,25 lies
        // on the right edge and 15,40 on the bottom edge, so both are outside.
        long x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const Case& c : cases) {
        auto* point = new CXPoint(c.x, c.y);
        EXPECT_EQ(Call(face, u"isPointInRect", {CComVariant(point->GetIDispatch(FALSE))}).value.boolVal,
                  c.inside ? VARIANT_TRUE : VARIANT_FALSE)
            << c.x << "," << c.y;
        point->ExternalRelease();
    }
    // Text is not a point object, even when it spells out a point that lies inside, so the answer
    // is false.
    EXPECT_EQ(Call(face, u"isPointInRect", {CComVariant(u"10,20")}).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"width").value.lVal, 20);
    EXPECT_EQ(Call(face, u"height").value.lVal, 20);
    // The corner is the stored right and bottom, 30 and 40, although isPointInRect would call that
    // point outside.
    CComVariant corner = Call(face, u"bottomRight").value;
    EXPECT_EQ(Call(corner.pdispVal, u"getX").value.lVal, 30);
    EXPECT_EQ(Call(corner.pdispVal, u"getY").value.lVal, 40);
    // Setting left past right does not swap or clamp the edges: the width becomes 30 - 50 = -20,
    // and ToRect still gives left as 50.
    Call(face, u"left", {I(50)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Call(face, u"width").value.lVal, -20); // crossed edges
    EXPECT_EQ(rect->ToRect().left, 50);
    rect->ExternalRelease();
}

} // namespace
