// VARIANT life cycle, VariantChangeType coercions, VarCmp and dates.
#include "tests/platform/com/ComFixtures.h"

#include "platform/base/locale.h"

#include <cmath>
#include <limits>

using namespace comtest;

namespace {

// ---------------------------------------------------------------------------
TEST(BstrTest, LengthsCountCharactersAndBytesIncludingEmbeddedNuls)
{
    // The array also holds a terminator, so the count of 5 is passed explicitly. A scan for NUL
    // would stop after the first letter.
    const char16_t text[] = u"a\0b\0c";
    BSTR b = SysAllocStringLen(text, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(SysStringByteLen(b), 10u);
    EXPECT_EQ(b[5], 0) << "always NUL-terminated";
    EXPECT_EQ(Text(b), std::u16string(text, 5));
    SysFreeString(b);

    // A byte string may have an odd length. SysStringLen counts whole characters only, so 3 bytes
    // give 1.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    EXPECT_EQ(reinterpret_cast<const char*>(odd)[3], 0);
    // Index 2 covers bytes 4 and 5, beyond the half-filled character, so code that reads the
    // string as UTF-16 still finds a terminator.
    EXPECT_EQ(odd[2], 0) << "a whole NUL character follows the bytes";
    SysFreeString(odd);

    // With no source text the call only reserves the given length, and the string still reports
    // all 4 characters.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], 0);
    SysFreeString(blank);
}

TEST(BstrTest, NullBstrIsTheEmptyString)
{
    // A null BSTR is a valid empty string, so the length, copy and free calls must all accept it.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    // Unlike a null BSTR this is a real allocation that has to be freed, yet the two must compare
    // as equal.
    BSTR empty = SysAllocString(u"");
    EXPECT_EQ(VarBstrCmp(nullptr, empty, 0, 0), VARCMP_EQ);
    SysFreeString(empty);
}

TEST(BstrTest, ReallocMayTakeTextFromTheOldString)
{
    BSTR b = SysAllocString(u"hello world");
    // The source points into the string being replaced, so the new text must be copied before the
    // old block is freed. Offset 6 skips "hello ".
    ASSERT_TRUE(SysReAllocString(&b, b + 6));
    EXPECT_EQ(Text(b), u"world");
    // Here the source is the start of the same string, and the explicit length cuts it to three
    // characters.
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
    EXPECT_EQ(Text(b), u"wor");
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    SysFreeString(b);
}

// ---------------------------------------------------------------------------
TEST(VariantTest, CopyIsDeepAndClearFreesWhatItOwns)
{
    CComVariant s = Str(u"text");
    VARIANT copy;
    // VariantCopy clears its destination first, so an uninitialised vt could make it free a
    // garbage pointer.
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &s), S_OK);
    // Two owners need two buffers; if the pointer were shared, clearing both variants would free
    // it twice.
    EXPECT_NE(copy.bstrVal, s.bstrVal);
    EXPECT_EQ(Text(copy.bstrVal), u"text");
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);

    // A raw VARIANT is used because it has no destructor that would try to clear the invalid type.
    // Only vt is set, so the calls must reject it before looking at the value.
    VARIANT bad;
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopy(&copy, &bad), DISP_E_BADVARTYPE);
}

TEST(VariantTest, CopyKeepsReferencesAndCopyIndFollowsThem)
{
    LONG target = 7;
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &target;
    // VariantCopy duplicates the pointer and not the LONG behind it, so the copy depends on target
    // staying alive.
    CComVariant shallow;
    ASSERT_EQ(VariantCopy(&shallow, &ref), S_OK);
    EXPECT_EQ(shallow.vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(shallow.plVal, &target);

    // VariantCopyInd reads through the pointer and drops VT_BYREF, which leaves a value
    // independent of target.
    CComVariant deep;
    ASSERT_EQ(VariantCopyInd(&deep, &ref), S_OK);
    EXPECT_TRUE(SameVariant(deep, I4(7)));

    CComVariant inner = Str(u"inside");
    VARIANT vref;
    vref.vt = VT_VARIANT | VT_BYREF;
    vref.pvarVal = &inner;
    CComVariant out;
    ASSERT_EQ(VariantCopyInd(&out, &vref), S_OK);
    EXPECT_TRUE(SameVariant(out, Str(u"inside")));
    // Following the reference must still yield a string of its own, since inner and out are both
    // cleared at the end of the test.
    EXPECT_NE(out.bstrVal, inner.bstrVal);

    BSTR text = SysAllocString(u"by ref");
    VARIANT bref;
    bref.vt = VT_BSTR | VT_BYREF;
    bref.pbstrVal = &text;
    // The output still holds "inside" from the previous call and must give that up for the new
    // text. text itself stays with the caller, which frees it below.
    ASSERT_EQ(VariantCopyInd(&out, &bref), S_OK);
    EXPECT_EQ(Text(out.bstrVal), u"by ref");
    SysFreeString(text);
}

// ---------------------------------------------------------------------------
struct Coercion {
    const char* what;
    CComVariant from;
    VARTYPE to;
    USHORT flags;
    HRESULT hr;
    // Compared only when the conversion succeeds, so failing rows leave it as {}.
    CComVariant expected;
};

TEST(VariantChangeTypeTest, FollowsTheAutomationRules)
{
    // Dates are day counts from 1899-12-30 with the time as a fraction of a day: 13:30 is 13.5 /
    // 24, or 0.5625.
    const DATE march5 = 45356;  // 2024-03-05
    // Some results need working out. &HFFFF fills all 16 bits of an I2 and so reads as -1, but in
    // an I4 it is 65535. "12.34565" scaled by 10,000 is 123456.5, a tie that goes to the even
    // 123456. Date(-1.25) is day -1, 12/29/1899, and its fraction still counts forward from
    // midnight, giving 6:00 AM. Reals print with up to 15 significant digits and R4 with 7, which
    // hides the binary error in 0.1f.
    const Coercion cases[] = {
        // Text to numbers
        {"blanks around", Str(u" 12 "), VT_I4, 0, S_OK, I4(12)},
        {"exponent", Str(u"1e3"), VT_I4, 0, S_OK, I4(1000)},
        {"hex", Str(u"&H10"), VT_I4, 0, S_OK, I4(16)},
        {"hex of the type's width wraps", Str(u"&HFFFF"), VT_I2, 0, S_OK, I2(-1)},
        {"hex in a wider type does not", Str(u"&HFFFF"), VT_I4, 0, S_OK, I4(65535)},
        {"octal", Str(u"&O17"), VT_I4, 0, S_OK, I4(15)},
        {"thousands", Str(u"1,000"), VT_I4, 0, S_OK, I4(1000)},
        {"half to even down", Str(u"2.5"), VT_I4, 0, S_OK, I4(2)},
        {"half to even up", Str(u"3.5"), VT_I4, 0, S_OK, I4(4)},
        {"negative half", Str(u"-2.5"), VT_I4, 0, S_OK, I4(-2)},
        {"not a number", Str(u"abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"trailing junk", Str(u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"empty text", Str(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"dangling exponent", Str(u"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
        {"too big for I2", Str(u"40000"), VT_I2, 0, DISP_E_OVERFLOW, {}},
        {"negative to unsigned", Str(u"-1"), VT_UI1, 0, DISP_E_OVERFLOW, {}},
        {"top of UI1", Str(u"255"), VT_UI1, 0, S_OK, UI1(255)},
        {"real", Str(u"1.5"), VT_R8, 0, S_OK, R8(1.5)},
        {"leading point", Str(u".25"), VT_R8, 0, S_OK, R8(0.25)},
        {"real overflow", Str(u"1e400"), VT_R8, 0, DISP_E_OVERFLOW, {}},
        {"R4 overflow", Str(u"1e39"), VT_R4, 0, DISP_E_OVERFLOW, {}},
        {"currency rounds to 4 places", Str(u"12.34565"), VT_CY, 0, S_OK, Cy(123456)},
        {"largest unsigned", Str(u"18446744073709551615"), VT_UI8, 0, S_OK, UI8(std::numeric_limits<ULONGLONG>::max())},
        {"past I8", Str(u"9223372036854775808"), VT_I8, 0, DISP_E_OVERFLOW, {}},
        {"smallest I8", Str(u"-9223372036854775808"), VT_I8, 0, S_OK, I8(std::numeric_limits<LONGLONG>::min())},
        {"decimal", Str(u"1.25"), VT_DECIMAL, 0, S_OK, Dec(u"1.25")},
        // Text to booleans and dates
        {"True", Str(u"True"), VT_BOOL, VARIANT_ALPHABOOL, S_OK, Bool(true)},
        {"false in any case", Str(u"fALSE"), VT_BOOL, VARIANT_ALPHABOOL, S_OK, Bool(false)},
        {"number as bool", Str(u"0"), VT_BOOL, 0, S_OK, Bool(false)},
        {"other words", Str(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, {}},
        {"date in locale order", Str(u"3/5/2024"), VT_DATE, 0, S_OK, Date(march5)},
        {"year first", Str(u"2024-03-05 13:30"), VT_DATE, 0, S_OK, Date(march5 + 0.5625)},
        {"month name", Str(u"March 5, 2024"), VT_DATE, 0, S_OK, Date(march5)},
        {"day month-name year", Str(u"5 Mar 2024 1:30:00 PM"), VT_DATE, 0, S_OK, Date(march5 + 0.5625)},
        {"time alone", Str(u"12:00:00 PM"), VT_DATE, 0, S_OK, Date(0.5)},
        {"no such day", Str(u"2/30/2024"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
        {"no such hour", Str(u"25:00"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
        // Numbers to numbers
        {"I4 into I2", I4(70000), VT_I2, 0, DISP_E_OVERFLOW, {}},
        {"real to integer rounds to even", R8(2.5), VT_I4, 0, S_OK, I4(2)},
        {"small negative rounds to zero", R8(-0.4), VT_UI4, 0, S_OK, UI4(0)},
        {"real too big", R8(1e10), VT_I4, 0, DISP_E_OVERFLOW, {}},
        {"not a number", R8(std::nan("")), VT_I4, 0, DISP_E_OVERFLOW, {}},
        {"real into R4 overflow", R8(1e39), VT_R4, 0, DISP_E_OVERFLOW, {}},
        {"I8 into I4", I8(1LL << 40), VT_I4, 0, DISP_E_OVERFLOW, {}},
        {"UI8 to real", UI8(1ULL << 63), VT_R8, 0, S_OK, R8(9223372036854775808.0)},
        {"currency to integer rounds to even", Cy(25000), VT_I4, 0, S_OK, I4(2)},
        {"currency to real", Cy(15000), VT_R8, 0, S_OK, R8(1.5)},
        {"decimal to integer rounds to even", Dec(u"3.5"), VT_I4, 0, S_OK, I4(4)},
        {"real to decimal", R8(0.1), VT_DECIMAL, 0, S_OK, Dec(u"0.1")},
        {"real to date", R8(1.5), VT_DATE, 0, S_OK, Date(1.5)},
        {"real past the last date", R8(1e7), VT_DATE, 0, DISP_E_OVERFLOW, {}},
        // Booleans and Empty
        {"true is -1", Bool(true), VT_I4, 0, S_OK, I4(-1)},
        {"true is all bits unsigned", Bool(true), VT_UI1, 0, S_OK, UI1(255)},
        {"true is -1 as a real", Bool(true), VT_R8, 0, S_OK, R8(-1)},
        {"zero is false", I4(0), VT_BOOL, 0, S_OK, Bool(false)},
        {"any nonzero is true", R8(0.1), VT_BOOL, 0, S_OK, Bool(true)},
        {"empty is 0", Empty(), VT_I4, 0, S_OK, I4(0)},
        {"empty is \"\"", Empty(), VT_BSTR, 0, S_OK, Str(u"")},
        {"empty is false", Empty(), VT_BOOL, 0, S_OK, Bool(false)},
        {"anything to empty", Str(u"x"), VT_EMPTY, 0, S_OK, Empty()},
        {"null to number", Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"null to text", Null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
        {"error to number", Error(DISP_E_PARAMNOTFOUND), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"number to object", I4(5), VT_DISPATCH, 0, DISP_E_TYPEMISMATCH, {}},
        {"to an array", Str(u"5"), VT_ARRAY | VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"to no known type", I4(5), 0x0FFF, 0, DISP_E_BADVARTYPE, {}},
        // To text
        {"bool as number text", Bool(true), VT_BSTR, 0, S_OK, Str(u"-1")},
        {"bool as word", Bool(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(u"True")},
        {"false as word", Bool(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(u"False")},
        {"negative integer", I4(-42), VT_BSTR, 0, S_OK, Str(u"-42")},
        {"tenth", R8(0.1), VT_BSTR, 0, S_OK, Str(u"0.1")},
        {"fifteen digits", R8(1.0 / 3), VT_BSTR, 0, S_OK, Str(u"0.333333333333333")},
        {"large integer in full", R8(123456789012345.0), VT_BSTR, 0, S_OK, Str(u"123456789012345")},
        {"exponent form", R8(1e20), VT_BSTR, 0, S_OK, Str(u"1E+20")},
        {"small exponent form", R8(-1.5e-7), VT_BSTR, 0, S_OK, Str(u"-1.5E-07")},
        {"R4 in seven digits", R4(0.1f), VT_BSTR, 0, S_OK, Str(u"0.1")},
        {"currency", Cy(15000), VT_BSTR, 0, S_OK, Str(u"1.5")},
        {"decimal", Dec(u"-12.50"), VT_BSTR, 0, S_OK, Str(u"-12.5")},
        {"date and time", Date(march5 + 0.5625), VT_BSTR, 0, S_OK, Str(u"3/5/2024 1:30:00 PM")},
        {"date at midnight", Date(march5), VT_BSTR, 0, S_OK, Str(u"3/5/2024")},
        {"time on day zero", Date(0.5), VT_BSTR, 0, S_OK, Str(u"12:00:00 PM")},
        {"zero date", Date(0), VT_BSTR, 0, S_OK, Str(u"12:00:00 AM")},
        {"before the epoch", Date(-1.25), VT_BSTR, 0, S_OK, Str(u"12/29/1899 6:00:00 AM")},
        {"UI8 text", UI8(18446744073709551615ULL), VT_BSTR, 0, S_OK, Str(u"18446744073709551615")},
    };
    for (const auto& c : cases) {
        CComVariant out;
        // The expected texts put the month first and use a decimal point, so the table relies on a
        // user locale that does the same.
        const HRESULT hr = VariantChangeTypeEx(&out, &c.from, LOCALE_USER_DEFAULT, c.flags, c.to);
        EXPECT_EQ(hr, c.hr) << c.what;
        // Both codes must be successes; a wrong code has already been reported above, and
        // comparing values as well would only add noise.
        if (SUCCEEDED(hr) && SUCCEEDED(c.hr)) {
            EXPECT_TRUE(SameVariant(out, c.expected)) << c.what;
        }
        // out starts empty for each row, so VT_EMPTY here shows that a failed conversion wrote
        // nothing to it.
        if (FAILED(hr)) {
            EXPECT_EQ(out.vt, VT_EMPTY) << c.what << ": the target stays as it was";
        }
    }
}

// Walks every ordered pair of types. The value is first brought into the source type, then
// converted to the target type, and finally read back as a real to show that nothing was lost on
// the way.
TEST(VariantChangeTypeTest, EveryNumericTypeReachesEveryOtherWithinRange)
{
    const VARTYPE types[] = {VT_I1, VT_UI1, VT_I2,  VT_UI2, VT_I4, VT_UI4,     VT_INT, VT_UINT,
                             VT_I8, VT_UI8, VT_R4, VT_R8,  VT_CY, VT_DECIMAL, VT_BSTR};
    auto isUnsigned = [](VARTYPE t) { return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UINT || t == VT_UI8; };
    auto isByte = [](VARTYPE t) { return t == VT_I1 || t == VT_UI1; };
    // 1 fits every type, -1 rules out the unsigned ones, 300 the one-byte ones, and 70000 the
    // two-byte ones as well. All four are exact in R4, so the final comparison needs no tolerance.
    for (const LONG value : {1, -1, 300, 70000}) {
        for (VARTYPE from : types) {
            CComVariant source;
            CComVariant seed = I4(value);
            const HRESULT made = VariantChangeType(&source, &seed, 0, from);
            // Works out independently whether the source type can hold the value. The byte test
            // uses >= 300 so that it covers 70000 too.
            const bool fitsFrom = !(value < 0 && isUnsigned(from)) && !(value >= 300 && isByte(from)) &&
                                  !(value == 70000 && (from == VT_I2 || from == VT_UI2));
            ASSERT_EQ(made, fitsFrom ? S_OK : DISP_E_OVERFLOW) << value << " into vt " << from;
            // With no source value there is nothing to convert onward, and the overflow itself has
            // just been checked.
            if (!fitsFrom) continue;
            for (VARTYPE to : types) {
                // The same range rule applied to the target. It holds for VT_BSTR sources too: the
                // text "70000" into an I2 must report an overflow, not a type mismatch.
                const bool fits = !(value < 0 && isUnsigned(to)) && !(value >= 300 && isByte(to)) &&
                                  !(value == 70000 && (to == VT_I2 || to == VT_UI2));
                CComVariant out;
                ASSERT_EQ(VariantChangeType(&out, &source, 0, to), fits ? S_OK : DISP_E_OVERFLOW)
                    << value << " from vt " << from << " to vt " << to;
                if (!fits) continue;
                CComVariant back;
                ASSERT_EQ(VariantChangeType(&back, &out, 0, VT_R8), S_OK);
                EXPECT_EQ(back.dblVal, value) << "from vt " << from << " to vt " << to;
            }
        }
    }
}

TEST(VariantChangeTypeTest, InPlaceReplacesTheValueAndFailureKeepsIt)
{
    CComVariant v = Str(u" 42 ");
    // Source and destination are the same variant, so the text has to be read completely before
    // the result replaces and frees it.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_TRUE(SameVariant(v, I4(42)));

    CComVariant keep = Str(u"not a number");
    // On failure the original string must survive, which means the old value may be cleared only
    // once the conversion has succeeded.
    EXPECT_EQ(VariantChangeType(&keep, &keep, 0, VT_R8), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(SameVariant(keep, Str(u"not a number")));

    // A reference is followed; the referenced value is left alone.
    SHORT target = 9;
    // Describes a SHORT owned by the test; the conversion reads 9 through the pointer and produces
    // text in out.
    VARIANT ref;
    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &target;
    CComVariant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(SameVariant(out, Str(u"9")));
}

TEST(VariantChangeTypeTest, ObjectsConvertThroughTheirValueProperty)
{
    // Exposes a default property, so a conversion can ask the object for its value and then coerce
    // the resulting I4 of 42 to the wanted type.
    class Valued : public Counted {
    public:
        Valued()
        {
            Table().Property(u"Value", DISPID_VALUE, VT_I4, [](DispCall& c) { c.Return(LONG{42}); });
        }
    };
    // Has a single method and nothing under DISPID_VALUE, so a conversion finds no value to read.
    class NoValue : public Counted {
    public:
        NoValue() { Table().Method(u"Other", 1, VT_EMPTY, {}, [](DispCall&) {}); }
    };
    // Taken as a baseline, so that the final check measures only the objects created in this test.
    const int live = LiveObjects();
    {
        CComPtr<IDispatch> valued;
        // Attach takes over the creator's reference without adding one, so no separate Release is
        // needed.
        valued.Attach(new Valued);
        CComVariant object(valued.Get());
        CComVariant out;
        ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_I4), S_OK);
        EXPECT_TRUE(SameVariant(out, I4(42)));
        ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_BSTR), S_OK);
        EXPECT_TRUE(SameVariant(out, Str(u"42")));
        // VARIANT_NOVALUEPROP forbids reading the default property, which leaves the object with
        // no way to become a number.
        EXPECT_EQ(VariantChangeType(&out, &object, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
        // Going to another interface type keeps the object itself instead of reading its value.
        // out then holds a reference too, which it drops at the end of the scope.
        ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(out.vt, VT_UNKNOWN);

        CComPtr<IDispatch> plain;
        plain.Attach(new NoValue);
        CComVariant other(plain.Get());
        EXPECT_EQ(VariantChangeType(&out, &other, 0, VT_I4), DISP_E_TYPEMISMATCH);
        // A null object pointer has no property to ask and must fail cleanly, not be dereferenced.
        CComVariant nothing(static_cast<IDispatch*>(nullptr));
        EXPECT_EQ(VariantChangeType(&out, &nothing, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(LiveObjects(), live);
}

TEST(VarFromStrTest, ConversionCallsShareTheCoercionRules)
{
    LONG l = 0;
    EXPECT_EQ(VarI4FromStr(u"&H7FFFFFFF", 0x400, 0, &l), S_OK);
    EXPECT_EQ(l, 0x7FFFFFFF);
    // One more than the largest LONG, 2147483647. The hex text above is that limit itself and
    // still fits.
    EXPECT_EQ(VarI4FromStr(u"2147483648", 0x400, 0, &l), DISP_E_OVERFLOW);
    double d = 0;
    EXPECT_EQ(VarR8FromStr(u"-1.5e-3", 0x400, 0, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, -0.0015);
    VARIANT_BOOL b = 0;
    EXPECT_EQ(VarBoolFromStr(u"TRUE", 0x400, 0, &b), S_OK);
    EXPECT_EQ(b, VARIANT_TRUE);
    BSTR text = nullptr;
    EXPECT_EQ(VarBstrFromBool(VARIANT_FALSE, 0x400, 0, &text), S_OK);
    EXPECT_EQ(Text(text), u"False");
    SysFreeString(text);
    // 1E+15 needs 16 digits, one more than is printed in full, so it switches to the exponent
    // form. The 15-digit 123456789012345 in the coercion table does not.
    EXPECT_EQ(VarBstrFromR8(1e15, 0x400, 0, &text), S_OK);
    EXPECT_EQ(Text(text), u"1E+15");
    SysFreeString(text);
    CY cy{};
    // Currency is a 64-bit integer scaled by 10,000, so it ends near 9.22E+14 and 1E+15 is already
    // outside.
    EXPECT_EQ(VarCyFromR8(1e15, &cy), DISP_E_OVERFLOW);
    DECIMAL dec{};
    EXPECT_EQ(VarDecFromR8(1e29, &dec), DISP_E_OVERFLOW);
    // This is 2^96 - 1, the largest DECIMAL, whose digits are held in 96 bits. The next integer
    // must overflow and not be rounded back into range.
    EXPECT_EQ(VarDecFromStr(u"79228162514264337593543950335", 0x400, 0, &dec), S_OK);
    EXPECT_EQ(VarDecFromStr(u"79228162514264337593543950336", 0x400, 0, &dec), DISP_E_OVERFLOW);
    // Rounding comes before the range check: the value lies just below the LONG minimum, yet
    // rounds to exactly -2147483648 and is accepted.
    EXPECT_EQ(VarI4FromR8(-2147483648.4, &l), S_OK);
    EXPECT_EQ(l, std::numeric_limits<LONG>::min());
}

TEST(VarFromStrTest, SeparatorsFollowTheLocale)
{
    // German writes 1.234,5
    double d = 0;
    // The point groups thousands here and the comma starts the fraction, the reverse of the
    // default-locale tests.
    ASSERT_EQ(VarR8FromStr(u"1.234,5", 0x0407, 0, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 1234.5);
    BSTR text = nullptr;
    // The locale governs output as well, so the text can be parsed back under the same locale.
    ASSERT_EQ(VarBstrFromR8(0.5, 0x0407, 0, &text), S_OK);
    EXPECT_EQ(Text(text), u"0,5");
    SysFreeString(text);
    DATE date = 0;
    // The day comes first in this locale, so the text means 5 March, the same serial day as
    // 3/5/2024 elsewhere in these tests.
    ASSERT_EQ(VarDateFromStr(u"5.3.2024", 0x0407, 0, &date), S_OK);
    EXPECT_EQ(date, 45356);
}

// ---------------------------------------------------------------------------
struct Comparison {
    const char* what;
    CComVariant left, right;
    ULONG flags;
    // VarCmp reports its ordering through the HRESULT, so this one field holds either a VARCMP_
    // result or an error code.
    HRESULT expected;
};

TEST(VarCmpTest, ComparesAcrossTypes)
{
    // A number sorts below any string without converting it, so 5 is less than "1". Empty adapts
    // to the other side: it is 0 against a number and "" against a string. The two largest I8
    // values differ by 1 and would look equal if compared as doubles, so integers must be compared
    // exactly. The same goes for UI8 2^63 against -1, where a plain cast would lose the sign. Null
    // gives VARCMP_NULL and no ordering.
    const Comparison cases[] = {
        {"integers", I4(1), I4(2), 0, VARCMP_LT},
        {"real equals integer", R8(2.0), I2(2), 0, VARCMP_EQ},
        {"real above integer", R8(2.5), I4(2), 0, VARCMP_GT},
        {"true is -1", Bool(true), I4(-1), 0, VARCMP_EQ},
        {"currency and real", Cy(15000), R8(1.5), 0, VARCMP_EQ},
        {"decimal and currency", Dec(u"0.1"), Cy(1000), 0, VARCMP_EQ},
        {"I8 exactly", I8(std::numeric_limits<LONGLONG>::max()), I8(std::numeric_limits<LONGLONG>::max() - 1), 0,
         VARCMP_GT},
        {"UI8 above negative", UI8(1ULL << 63), I8(-1), 0, VARCMP_GT},
        {"date and real", Date(45356.5), R8(45356.5), 0, VARCMP_EQ},
        {"strings linguistic", Str(u"a"), Str(u"B"), 0, VARCMP_LT},
        {"case matters", Str(u"abc"), Str(u"ABC"), 0, VARCMP_LT},
        {"case ignored", Str(u"abc"), Str(u"ABC"), NORM_IGNORECASE, VARCMP_EQ},
        {"embedded NULs count", Str(std::u16string_view(u"a\0b", 3)), Str(std::u16string_view(u"a\0c", 3)), 0,
         VARCMP_LT},
        {"number below any string", I4(5), Str(u"1"), 0, VARCMP_LT},
        {"string above any number", Str(u"1"), R8(1e300), 0, VARCMP_GT},
        {"empty is zero", Empty(), I4(0), 0, VARCMP_EQ},
        {"empty below positive", Empty(), R8(0.5), 0, VARCMP_LT},
        {"empty is the empty string", Empty(), Str(u""), 0, VARCMP_EQ},
        {"empty below text", Empty(), Str(u"a"), 0, VARCMP_LT},
        {"null left", Null(), I4(1), 0, VARCMP_NULL},
        {"null right", Str(u"x"), Null(), 0, VARCMP_NULL},
        {"errors do not compare", Error(DISP_E_PARAMNOTFOUND), I4(1), 0, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        // VarCmp takes non-const pointers, while the rows are only read from a const table.
        EXPECT_EQ(VarCmp(const_cast<CComVariant*>(&c.left), const_cast<CComVariant*>(&c.right), LOCALE_USER_DEFAULT,
                         c.flags),
                  c.expected)
            << c.what;
    }
}

// ---------------------------------------------------------------------------
TEST(VariantTimeTest, SystemTimesRoundTrip)
{
    // SYSTEMTIME lists year, month, day of week, day and then the time, so the third number is the
    // weekday, left at 0 in these rows. Before day zero the fraction still counts forward from
    // midnight: 6:00 on 12/29/1899 is day -1 with 0.25 attached, written -1.25 and not -0.75. The
    // first and last years in range, 100 and 9999, are covered, as is 29 February 1600, a leap day
    // because 1600 is divisible by 400.
    const struct {
        SYSTEMTIME st;
        double expected;
    } cases[] = {
        {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 0, 29, 6, 0, 0, 0}, -1.25},
        {{1900, 1, 0, 1, 0, 0, 0, 0}, 2.0},
        {{2024, 3, 0, 5, 13, 30, 0, 0}, 45356.5625},
        {{100, 1, 0, 1, 0, 0, 0, 0}, -657434.0},
        {{1600, 2, 0, 29, 12, 0, 0, 0}, -109512.5},
        {{9999, 12, 0, 31, 23, 59, 59, 0}, 2958465.0 + 86399.0 / 86400.0},
    };
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.st, &v)) << c.st.wYear;
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond, so an error of one
        // second would be caught.
        EXPECT_NEAR(v, c.expected, 1e-9) << c.st.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(VariantTimeToSystemTime(v, &back));
        // Fields are compared one by one because the weekday in the input is a placeholder, while
        // the conversion back computes the real one.
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        // Text round trip through the locale's formats.
        BSTR text = nullptr;
        ASSERT_EQ(VarBstrFromDate(v, LOCALE_USER_DEFAULT, 0, &text), S_OK);
        // No row expects -1, so a parse that succeeds without writing its result cannot pass by
        // accident.
        DATE parsed = -1;
        EXPECT_EQ(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &parsed), S_OK);
        EXPECT_NEAR(parsed, v, 1e-9);
        SysFreeString(text);
    }
    SYSTEMTIME tuesday{};
    ASSERT_TRUE(VariantTimeToSystemTime(45356, &tuesday));
    // Weekdays count from Sunday as 0, so Tuesday is 2; 5 March 2024 fell on a Tuesday.
    EXPECT_EQ(tuesday.wDayOfWeek, 2);
}

TEST(VariantTimeTest, InvalidTimesAreRefusedAndSecondsRound)
{
    // The rows break one rule each: 29 February in a common year, month 13, a year above 9999, a
    // year below 100, and hour 24.
    const SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {10000, 1, 0, 1, 0, 0, 0, 0},
        {99, 1, 0, 1, 0, 0, 0, 0},    {2024, 1, 0, 1, 24, 0, 0, 0},
    };
    double v;
    for (const auto& st : bad) EXPECT_FALSE(SystemTimeToVariantTime(&st, &v)) << st.wYear << "-" << st.wMonth;
    SYSTEMTIME st{};
    // One day past 31 December 9999, which is 2958465. The next line is one day before 1 January
    // 100, which is -657434.
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));

    // Milliseconds are ignored going in and rounded to the second coming out.
    SYSTEMTIME withMs{2024, 3, 0, 5, 10, 0, 0, 999};
    ASSERT_TRUE(SystemTimeToVariantTime(&withMs, &v));
    EXPECT_DOUBLE_EQ(v, 45356 + 10.0 / 24);
    // 86399.6 seconds round up to 86400, a full day, so the carry must run through minutes and
    // hours into the date and give midnight on the 6th.
    ASSERT_TRUE(VariantTimeToSystemTime(45356 + (86399.6 / 86400.0), &st));
    EXPECT_EQ(st.wDay, 6);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wSecond, 0);
}

TEST(VariantTimeTest, DateTextParts)
{
    DATE d = 0;
    // The flag keeps the whole-day part and drops 6:00 PM. The next call does the opposite and
    // leaves 18 / 24, or 0.75.
    ASSERT_EQ(VarDateFromStr(u"3/5/2024 6:00 PM", LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, &d), S_OK);
    EXPECT_EQ(d, 45356);
    ASSERT_EQ(VarDateFromStr(u"3/5/2024 6:00 PM", LOCALE_USER_DEFAULT, VAR_TIMEVALUEONLY, &d), S_OK);
    EXPECT_EQ(d, 0.75);
    // 13 cannot be a month, so the month-first reading gives way to 13 January instead of failing.
    ASSERT_EQ(VarDateFromStr(u"13/1/2024", LOCALE_USER_DEFAULT, 0, &d), S_OK) << "a day past 12 swaps the order";
    SYSTEMTIME st{};
    VariantTimeToSystemTime(d, &st);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 13);
    // Two-digit years are placed in a century: 99 becomes 1999, while 29 further down becomes
    // 2029.
    ASSERT_EQ(VarDateFromStr(u"1/2/99", LOCALE_USER_DEFAULT, 0, &d), S_OK);
    VariantTimeToSystemTime(d, &st);
    EXPECT_EQ(st.wYear, 1999);
    ASSERT_EQ(VarDateFromStr(u"1/2/29", LOCALE_USER_DEFAULT, 0, &d), S_OK);
    VariantTimeToSystemTime(d, &st);
    EXPECT_EQ(st.wYear, 2029);
    // A bare number in text is not taken as a day count, although the same number as a real
    // converts to a date.
    EXPECT_EQ(VarDateFromStr(u"45000", LOCALE_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VarDateFromStr(u"tomorrow", LOCALE_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH);
    BSTR text = nullptr;
    // Only the .75 is printed; the day part is left out of the text.
    ASSERT_EQ(VarBstrFromDate(45356.75, LOCALE_USER_DEFAULT, VAR_TIMEVALUEONLY, &text), S_OK);
    EXPECT_EQ(Text(text), u"6:00:00 PM");
    SysFreeString(text);
    // Far past the last day, 2958465. Formatting reports E_INVALIDARG, unlike converting an
    // oversized real to a date, which reports an overflow.
    EXPECT_EQ(VarBstrFromDate(1e9, LOCALE_USER_DEFAULT, 0, &text), E_INVALIDARG);
}

}  // namespace

namespace {

TEST(RaiiTest, WrappersOwnWhatTheyHold)
{
    class Thing : public Counted {};
    const int live = LiveObjects();
    {
        CComPtr<IDispatch> a;
        // The new object's first reference passes to a; copying it to b adds the second.
        a.Attach(new Thing);
        CComPtr<IDispatch> b = a;
        // AddRef is used to read the count: a and b hold two references, so the call returns 3,
        // and the Release after it undoes the probe.
        EXPECT_EQ(a->AddRef(), 3u);
        a->Release();
        CComPtr<IDispatchEx> ex;
        ASSERT_EQ(a.QueryInterface(&ex), S_OK);
        // ex already holds a reference from the previous line. Unless taking its address released
        // that one, the count would be one too high below.
        ASSERT_EQ(a->QueryInterface(IID_PPV_ARGS(&ex)), S_OK) << "taking the address again releases the old";
        b = nullptr;
        // With b reset, only a and ex remain, so the probe gives 3 again; a leaked reference from
        // the repeated query would make it 4.
        EXPECT_EQ(a->AddRef(), 3u);
        a->Release();
    }
    EXPECT_EQ(LiveObjects(), live);

    CComBSTR s(u"abc");
    CComBSTR t = s;
    // Copying a CComBSTR allocates a second string, so both wrappers can free what they hold.
    EXPECT_NE(static_cast<BSTR>(s), static_cast<BSTR>(t));
    EXPECT_EQ(t.View(), u"abc");
    ASSERT_EQ(VarBstrFromI4(5, 0, 0, &t), S_OK);
    EXPECT_EQ(t.View(), u"5");
    // Detach hands the string to the caller, which must now free it, and leaves s empty so that
    // its destructor does not free it again.
    BSTR raw = s.Detach();
    EXPECT_EQ(s.Length(), 0u);
    SysFreeString(raw);

    CComVariant v(u"12");
    ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
    EXPECT_TRUE(SameVariant(v, I4(12)));
    VARIANT out;
    // Detach writes into an existing variant, so out must start in a valid state.
    VariantInit(&out);
    // Ownership moves to out and v is left empty. out ends up with a plain integer, so it needs no
    // VariantClear.
    ASSERT_EQ(v.Detach(&out), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(out.lVal, 12);
}

}  // namespace
