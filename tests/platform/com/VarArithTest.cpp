// Variant operators: result types, overflow growth, Null and Empty rules.
#include "platform/com/vararith.h"

#include "tests/platform/com/ComFixtures.h"

#include <functional>

using namespace comtest;

namespace {

using Binary = HRESULT (*)(LPVARIANT, LPVARIANT, LPVARIANT);

// One row of the binary table. Failing rows expect VT_EMPTY in vt, so the type check also proves
// that a failed operator leaves the output as it was constructed.
struct BinaryCase {
    const char* name;
    Binary op;
    CComVariant left, right;
    HRESULT hr;
    VARTYPE vt;
    double value;  // numeric value of the result (ignored for Null)
};

// Converts to VT_R8 so that one double column can check every numeric type. True reads as -1 and a
// currency holding 25000 reads as 2.5. A failed conversion is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value.
double NumberOf(const VARIANT& v)
{
    CComVariant r;
    EXPECT_EQ(VariantChangeType(&r, &v, 0, VT_R8), S_OK);
    return r.dblVal;
}

TEST(VarArith, BinaryOperatorsPromoteAsAutomationDoes)
{
    // Cy takes the amount scaled by 10,000, so Cy(15000) is 1.5 and adding 1 gives 2.5. True is
    // -1, hence True + True is -2. Idiv and Mod round reals to even before dividing: 2.5 and 1.5
    // both become 2 and give 1, a divisor of 0.4 becomes 0 and fails, and 10.6 Mod 3 is 11 Mod 3,
    // or 2. The logical operators return a definite Bool when the known operand settles the
    // answer, and Null otherwise.
    const BinaryCase cases[] = {
        {"I2+I2", VarAdd, I2(1), I2(2), S_OK, VT_I2, 3},
        {"I2 overflow grows to I4", VarAdd, I2(32767), I2(1), S_OK, VT_I4, 32768},
        {"I4 overflow grows to R8", VarAdd, I4(0x7fffffff), I4(1), S_OK, VT_R8, 2147483648.0},
        {"UI1+UI1 stays UI1", VarAdd, UI1(200), UI1(55), S_OK, VT_UI1, 255},
        {"UI1 overflow grows to I2", VarAdd, UI1(200), UI1(56), S_OK, VT_I2, 256},
        {"Bool+Bool is I2", VarAdd, Bool(true), Bool(true), S_OK, VT_I2, -2},
        {"Empty+Empty is I2 0", VarAdd, Empty(), Empty(), S_OK, VT_I2, 0},
        {"string+number is R8", VarAdd, Str(u"1"), I2(1), S_OK, VT_R8, 2},
        {"bad string", VarAdd, Str(u"x"), I2(1), DISP_E_TYPEMISMATCH, VT_EMPTY, 0},
        {"Null propagates", VarAdd, Null(), I2(1), S_OK, VT_NULL, 0},
        {"R4+I4 is R8", VarAdd, R4(1.5f), I4(1), S_OK, VT_R8, 2.5},
        {"R4+I2 is R4", VarAdd, R4(1.5f), I2(1), S_OK, VT_R4, 2.5},
        {"Date+number is Date", VarAdd, Date(10), I2(1), S_OK, VT_DATE, 11},
        {"Date-Date is R8", VarSub, Date(10), Date(4), S_OK, VT_R8, 6},
        {"CY+I4 exact", VarAdd, Cy(15000), I4(1), S_OK, VT_CY, 2.5},
        {"I2*I2 overflow", VarMul, I2(300), I2(300), S_OK, VT_I4, 90000},
        {"Date*I2 is R8", VarMul, Date(2), I2(3), S_OK, VT_R8, 6},
        {"I2/I2 is R8", VarDiv, I2(7), I2(2), S_OK, VT_R8, 3.5},
        {"R4/I2 is R4", VarDiv, R4(3), I2(2), S_OK, VT_R4, 1.5},
        {"divide by zero", VarDiv, I2(1), I2(0), DISP_E_DIVBYZERO, VT_EMPTY, 0},
        {"zero by zero overflows", VarDiv, I2(0), Empty(), DISP_E_OVERFLOW, VT_EMPTY, 0},
        {"Idiv truncates", VarIdiv, I2(-7), I2(2), S_OK, VT_I2, -3},
        {"Idiv rounds reals half to even", VarIdiv, R8(2.5), R8(1.5), S_OK, VT_I4, 1},
        {"Idiv by zero", VarIdiv, I2(1), R8(0.4), DISP_E_DIVBYZERO, VT_EMPTY, 0},
        {"Idiv UI1", VarIdiv, UI1(9), UI1(2), S_OK, VT_UI1, 4},
        {"Mod sign of dividend", VarMod, I2(-7), I2(3), S_OK, VT_I2, -1},
        {"Mod of reals", VarMod, R8(10.6), I2(3), S_OK, VT_I4, 2},
        {"Mod of string", VarMod, Str(u"10"), I4(4), S_OK, VT_I4, 2},
        {"Mod Null", VarMod, Null(), I2(0), S_OK, VT_NULL, 0},
        {"Pow is R8", VarPow, I2(2), I2(10), S_OK, VT_R8, 1024},
        {"Pow of negative root", VarPow, I2(-8), R8(1.0 / 3), E_INVALIDARG, VT_EMPTY, 0},
        {"And of Bools", VarAnd, Bool(true), Bool(false), S_OK, VT_BOOL, 0},
        {"And of Bool and I2", VarAnd, Bool(true), I2(6), S_OK, VT_I2, 6},
        {"Or of I4", VarOr, I4(4), I4(1), S_OK, VT_I4, 5},
        {"Xor of UI1", VarXor, UI1(0xF0), UI1(0xFF), S_OK, VT_UI1, 0x0F},
        {"Eqv of Bools", VarEqv, Bool(false), Bool(false), S_OK, VT_BOOL, -1},
        {"Imp True False", VarImp, Bool(true), Bool(false), S_OK, VT_BOOL, 0},
        {"Imp False x", VarImp, Bool(false), Bool(false), S_OK, VT_BOOL, -1},
        {"Null And False is False", VarAnd, Null(), Bool(false), S_OK, VT_BOOL, 0},
        {"Null And True is Null", VarAnd, Null(), Bool(true), S_OK, VT_NULL, 0},
        {"Null Or True is True", VarOr, Bool(true), Null(), S_OK, VT_BOOL, -1},
        {"Null Or False is Null", VarOr, Bool(false), Null(), S_OK, VT_NULL, 0},
        {"False Imp Null is True", VarImp, Bool(false), Null(), S_OK, VT_BOOL, -1},
        {"Null Imp True is True", VarImp, Null(), Bool(true), S_OK, VT_BOOL, -1},
        {"Null Xor True is Null", VarXor, Null(), Bool(true), S_OK, VT_NULL, 0},
        {"And of reals rounds", VarAnd, R8(6.5), I2(7), S_OK, VT_I4, 6},
        {"And of bool text", VarAnd, Str(u"True"), Bool(true), S_OK, VT_BOOL, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operators take non-const pointers while the table is const, so they work on copies.
        // A fresh out per row keeps one row's result from satisfying the next.
        CComVariant l = c.left, r = c.right, out;
        EXPECT_EQ(c.op(&l, &r, &out), c.hr);
        EXPECT_EQ(out.vt, c.vt);
        // Null cannot be converted to a number, and a failed row has no result to read, so both
        // skip the value check.
        if (c.hr == S_OK && c.vt != VT_NULL) {
            EXPECT_DOUBLE_EQ(NumberOf(out), c.value);
        }
    }
}

// VarAdd joins only when both operands are strings; the table above shows "1" + 1 adding as
// numbers. VarCat turns both operands into text whatever their types.
TEST(VarArith, StringsJoin)
{
    CComVariant a = Str(u"ab"), b = Str(u"cd"), out;
    ASSERT_EQ(VarAdd(&a, &b, &out), S_OK);
    EXPECT_EQ(Text(out.bstrVal), u"abcd");

    // A single Null counts as empty text, and only Null with Null stays Null. A Bool joins as the
    // word True, not as -1.
    struct {
        CComVariant l, r;
        VARTYPE vt;
        const char16_t* text;
    } cases[] = {
        {Str(u"a"), I2(1), VT_BSTR, u"a1"},
        {Null(), Str(u"x"), VT_BSTR, u"x"},
        {Empty(), Bool(true), VT_BSTR, u"True"},
        {R8(1.5), Null(), VT_BSTR, u"1.5"},
        {Null(), Null(), VT_NULL, nullptr},
    };
    for (auto& c : cases) {
        CComVariant r;
        ASSERT_EQ(VarCat(&c.l, &c.r, &r), S_OK);
        // This must stop the test on a mismatch, because reading bstrVal is only valid when the
        // variant really holds a string.
        ASSERT_EQ(r.vt, c.vt);
        if (c.text) {
            EXPECT_EQ(Text(r.bstrVal), c.text);
        }
    }
}

TEST(VarArith, UnaryOperators)
{
    using Unary = HRESULT (*)(LPVARIANT, LPVARIANT);
    // There is no HRESULT column because all rows must succeed. Results widen only when the type
    // cannot hold them: -(-32768) is 32768, too big for I2, and -5 does not fit the unsigned UI1.
    // Not flips bits within the operand's width, so 0x0F becomes 0xF0 in a UI1, while 1.5 first
    // rounds to 2 and gives -3. Fix cuts towards zero (-2.7 to -2) and Int goes down (-2.2 to -3).
    struct {
        const char* name;
        Unary op;
        CComVariant in;
        VARTYPE vt;
        double value;
    } cases[] = {
        {"Neg I2 min grows", VarNeg, I2(-32768), VT_I4, 32768},
        {"Neg Empty", VarNeg, Empty(), VT_I2, 0},
        {"Neg Bool", VarNeg, Bool(true), VT_I2, 1},
        {"Neg UI1", VarNeg, UI1(5), VT_I2, -5},
        {"Neg string", VarNeg, Str(u"2.5"), VT_R8, -2.5},
        {"Neg Null", VarNeg, Null(), VT_NULL, 0},
        {"Not Bool", VarNot, Bool(true), VT_BOOL, 0},
        {"Not I2", VarNot, I2(0), VT_I2, -1},
        {"Not UI1", VarNot, UI1(0x0F), VT_UI1, 0xF0},
        {"Not Empty", VarNot, Empty(), VT_I2, -1},
        {"Not R8 rounds", VarNot, R8(1.5), VT_I4, -3},
        {"Abs I4", VarAbs, I4(-5), VT_I4, 5},
        {"Abs string", VarAbs, Str(u"-1.5"), VT_R8, 1.5},
        {"Fix", VarFix, R8(-2.7), VT_R8, -2},
        {"Int", VarInt, R8(-2.2), VT_R8, -3},
        {"Int CY", VarInt, Cy(-15000), VT_CY, -2},
        {"Fix Date", VarFix, Date(3.75), VT_DATE, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComVariant out;
        ASSERT_EQ(c.op(&c.in, &out), S_OK);
        EXPECT_EQ(out.vt, c.vt);
        if (c.vt != VT_NULL) {
            EXPECT_DOUBLE_EQ(NumberOf(out), c.value);
        }
    }
}

TEST(VarArith, RoundHalfToEven)
{
    // Ties go to the even neighbour: 2.5 to 2 but 3.5 to 4, and with one place 1.25 to 1.2 but
    // 1.35 to 1.4. 2.4 and 2.6 are not ties and go to the nearest integer.
    struct {
        double in;
        int places;
        double out;
    } cases[] = {{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {1.25, 1, 1.2}, {1.35, 1, 1.4},
                 {2.4, 0, 2}, {2.6, 0, 3}, {1.2345, 3, 1.234}, {0.125, 2, 0.12}};
    for (auto& c : cases) {
        CComVariant in = R8(c.in), out;
        ASSERT_EQ(VarRound(&in, c.places, &out), S_OK);
        EXPECT_EQ(out.vt, VT_R8);
        EXPECT_DOUBLE_EQ(out.dblVal, c.out) << c.in << " to " << c.places;
    }
    // An integer has no fraction to round, so it keeps both its value and its I2 type even when
    // places are asked for.
    CComVariant i = I2(7), out;
    ASSERT_EQ(VarRound(&i, 2, &out), S_OK);
    EXPECT_EQ(out.vt, VT_I2);
    CComVariant n = Null();
    ASSERT_EQ(VarRound(&n, 0, &out), S_OK);
    EXPECT_EQ(out.vt, VT_NULL);
    // A negative number of places is an error, not a request to round to tens.
    EXPECT_EQ(VarRound(&i, -1, &out), E_INVALIDARG);
}

TEST(VarArith, BstrAppendGrowsInPlace)
{
    // Appending to a null BSTR is allowed and allocates the string.
    BSTR s = nullptr;
    ASSERT_TRUE(BstrAppend(&s, u"ab", 2));
    // Kept only to compare addresses: ten one-character appends must fit in the room reserved by
    // the first call, without moving the string.
    BSTR first = s;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(BstrAppend(&s, u"c", 1));
    EXPECT_EQ(s, first) << "room reserved for further appends";
    EXPECT_EQ(Text(s), u"abcccccccccc");
    // Twelve characters of two bytes each; the spare room must not show in the reported length.
    EXPECT_EQ(SysStringByteLen(s), 24u);
    // A copy is an ordinary string and never shares the room.
    BSTR copy = SysAllocStringLen(s, SysStringLen(s));
    // Both strings are extended with different letters, so a shared buffer or a wrong belief about
    // spare room would show in the texts below.
    ASSERT_TRUE(BstrAppend(&copy, u"x", 1));
    ASSERT_TRUE(BstrAppend(&s, u"y", 1));
    EXPECT_EQ(Text(copy), u"abccccccccccx");
    EXPECT_EQ(Text(s), u"abccccccccccy");
    SysFreeString(copy);
    SysFreeString(s);
}

// An object takes part through its default property.
TEST(VarArith, ObjectsReadTheirDefaultProperty)
{
    // Answers DISPID_VALUE with a LONG, so in arithmetic the object counts as an I4 of 5, and
    // multiplying by an I2 of 2 gives an I4 of 10.
    class Five : public Counted {
    public:
        Five()
        {
            Table().Property(u"Value", DISPID_VALUE, VT_I4, [](DispCall& c) { c.Return(LONG(5)); });
        }
    };
    CoInitialize(nullptr);
    {
        // The variant takes its own reference, so releasing the creator's leaves obj as the sole
        // owner. The enclosing scope destroys obj before the live count is checked and COM is shut
        // down.
        auto* five = new Five;
        CComVariant obj(static_cast<IDispatch*>(five));
        five->Release();
        CComVariant two = I2(2), out;
        ASSERT_EQ(VarMul(&obj, &two, &out), S_OK);
        EXPECT_EQ(out.vt, VT_I4);
        EXPECT_EQ(out.lVal, 10);
        // A reference to a variant is followed.
        CComVariant ref;
        // A by-reference variant does not own its target, so two must outlive ref and is not
        // cleared with it.
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &two;
        ASSERT_EQ(VarAdd(&ref, &two, &out), S_OK);
        EXPECT_EQ(out.iVal, 4);
    }
    EXPECT_EQ(LiveObjects(), 0);
    CoUninitialize();
}

}  // namespace
