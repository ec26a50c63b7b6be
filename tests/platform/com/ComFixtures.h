// Shared pieces of the object-layer tests: owned variants for tables, and a
// counter of live test objects so that every test can check it leaked none.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"

#include <gtest/gtest.h>

#include <string>

namespace comtest {

// Live instances of the test objects below.
inline int& LiveObjects()
{
    // A static inside an inline function is a single variable for the whole program, so every test
    // file shares this count. It is a plain int, so test objects must not be created or destroyed
    // on several threads at once.
    static int n = 0;
    return n;
}

// A DispatchObject that counts itself.
class Counted : public DispatchObject {
public:
    Counted() { ++LiveObjects(); }

protected:
    // Being protected, it keeps a plain Counted from being a local variable or deleted directly;
    // its life ends through Release.
    ~Counted() override { --LiveObjects(); }
};

// A null BSTR counts as empty text. The stored length is used, so embedded null characters are
// kept.
inline std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Variants for tables: each owns its value.
inline CComVariant Empty() { return CComVariant(); }
inline CComVariant Null()
{
    CComVariant v;
    v.vt = VT_NULL;
    return v;
}
// These helpers set the type tag and the matching union member directly, without conversion, so
// the two must always agree.
inline CComVariant I1(CHAR x) { CComVariant v; v.vt = VT_I1; v.cVal = x; return v; }
inline CComVariant UI1(BYTE x) { CComVariant v; v.vt = VT_UI1; v.bVal = x; return v; }
inline CComVariant I2(SHORT x) { CComVariant v; v.vt = VT_I2; v.iVal = x; return v; }
inline CComVariant UI2(USHORT x) { CComVariant v; v.vt = VT_UI2; v.uiVal = x; return v; }
inline CComVariant I4(LONG x) { CComVariant v; v.vt = VT_I4; v.lVal = x; return v; }
inline CComVariant UI4(ULONG x) { CComVariant v; v.vt = VT_UI4; v.ulVal = x; return v; }
inline CComVariant Int(INT x) { CComVariant v; v.vt = VT_INT; v.intVal = x; return v; }
inline CComVariant I8(LONGLONG x) { CComVariant v; v.vt = VT_I8; v.llVal = x; return v; }
inline CComVariant UI8(ULONGLONG x) { CComVariant v; v.vt = VT_UI8; v.ullVal = x; return v; }
inline CComVariant R4(FLOAT x) { CComVariant v; v.vt = VT_R4; v.fltVal = x; return v; }
inline CComVariant R8(DOUBLE x) { CComVariant v; v.vt = VT_R8; v.dblVal = x; return v; }
// Takes the raw currency value, counted in ten-thousandths: 15000 stands for 1.5.
inline CComVariant Cy(LONGLONG scaled) { CComVariant v; v.vt = VT_CY; v.cyVal.int64 = scaled; return v; }
inline CComVariant Date(DATE x) { CComVariant v; v.vt = VT_DATE; v.date = x; return v; }
// VARIANT_TRUE is -1, not 1, so a bool cannot simply be assigned.
inline CComVariant Bool(bool x) { CComVariant v; v.vt = VT_BOOL; v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
inline CComVariant Error(SCODE x) { CComVariant v; v.vt = VT_ERROR; v.scode = x; return v; }
inline CComVariant Str(std::u16string_view s) { return CComVariant(s); }
inline CComVariant Dec(const char16_t* text)
{
    CComVariant v;
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(text, LOCALE_USER_DEFAULT, 0, &d), S_OK) << "decimal fixture";
    v.decVal = d;
    // The decimal overlays the whole variant, type tag included, so the tag must be set after the
    // value or the copy would overwrite it.
    v.vt = VT_DECIMAL;
    return v;
}

// Same type and same value (text, numbers bit for bit, decimals by value).
inline ::testing::AssertionResult SameVariant(const VARIANT& a, const VARIANT& b)
{
    // No conversion is tried: an I2 of 5 and an I4 of 5 differ.
    if (a.vt != b.vt) return ::testing::AssertionFailure() << "vt " << a.vt << " vs " << b.vt;
    bool same;
    switch (a.vt) {
    case VT_EMPTY: case VT_NULL: same = true; break;
    case VT_BSTR: same = Text(a.bstrVal) == Text(b.bstrVal); break;
    case VT_I1: case VT_UI1: same = a.bVal == b.bVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: same = a.uiVal == b.uiVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: same = a.ulVal == b.ulVal; break;
    // Floating-point values are compared with ==, so a NaN matches nothing and 0.0 matches -0.0.
    case VT_R4: same = a.fltVal == b.fltVal; break;
    case VT_R8: case VT_DATE: same = a.dblVal == b.dblVal; break;
    // Comparing by value lets 1.0 equal 1.00, whose stored digits and scale differ.
    case VT_DECIMAL: same = VarCmp(const_cast<VARIANT*>(&a), const_cast<VARIANT*>(&b), 0, 0) == VARCMP_EQ; break;
    // Compares all eight bytes of the union, which suits 64-bit integers and currency; object
    // pointers are equal only if they are the same address.
    default: same = a.ullVal == b.ullVal; break;
    }
    if (same) return ::testing::AssertionSuccess();
    // Only a mismatch gets here. Both values are turned into text for the message, and each
    // character is narrowed to a char, which keeps ASCII intact.
    CComVariant ta, tb;
    VariantChangeType(&ta, &a, VARIANT_ALPHABOOL, VT_BSTR);
    VariantChangeType(&tb, &b, VARIANT_ALPHABOOL, VT_BSTR);
    std::string sa, sb;
    for (char16_t c : Text(ta.bstrVal)) sa += static_cast<char>(c);
    for (char16_t c : Text(tb.bstrVal)) sb += static_cast<char>(c);
    return ::testing::AssertionFailure() << "value " << sa << " vs " << sb;
}

// Checks, at the end of a test, that every test object has been released.
class LeakCheck : public ::testing::Test {
protected:
    // Comparing with the count at the start, not with zero, keeps one test's leak from failing the
    // tests after it. A derived fixture must call both methods.
    void SetUp() override { baseline_ = LiveObjects(); }
    void TearDown() override { EXPECT_EQ(LiveObjects(), baseline_) << "test objects leaked"; }

private:
    int baseline_ = 0;
};

}  // namespace comtest
