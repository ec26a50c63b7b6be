/*
 * Fixes the byte format of an archived VARIANT: a two-byte type tag, low byte first, then a value
 * whose length depends on the type. Store and Load run WriteVariant and ReadVariant over a memory
 * file, so the tests can compare against hand-written bytes and feed in damaged ones. The later
 * tests assemble object records by hand and check what happens when an archive refers to an object
 * it has already read. Reads that belong together share one archive and one ObjectsReadMap.
 */
#include "app/shared/VariantArchive.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"

#include "platform/com/DispatchObject.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Store(const VARIANT& v)
{
    CMemFile file;
    {
        // The archive buffers its output, so it is closed, and leaves scope, before the file's
        // length is taken.
        CArchive ar(&file, CArchive::store);
        WriteVariant(v, ar);
        ar.Close();
    }
    Bytes out(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Reads one VARIANT; returns false when the archive raised its exception.
bool Load(Bytes bytes, VARIANT& out, int* cause = nullptr)
{
    // The file works directly on this buffer. Taking `bytes` by value gives it a writable copy
    // that lives as long as the file and the archive.
    CMemFile file(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // A fresh map for each call, so an object read in one Load is unknown to the next.
    ObjectsReadMap objects;
    try {
        ReadVariant(ar, out, objects);
    } catch (CArchiveException* e) {
        // The cause is read before Delete frees the exception, which is thrown as a pointer. Other
        // exception types are not caught and fail the test.
        if (cause)
            *cause = e->m_cause;
        e->Delete();
        return false;
    }
    return true;
}

VARIANT Make(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    return v;
}

TEST(VariantArchive, EveryStoredTypeIsByteExactAndRoundTrips)
{
    struct Case {
        const char* name;
        VARIANT value;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", Make(VT_EMPTY), {0, 0}});
    cases.push_back({"null", Make(VT_NULL), {1, 0}});
    VARIANT v = Make(VT_I2); v.iVal = -2;
    // The tag 2 is followed by -2 as a 16-bit value, 0xFFFE, low byte first.
    cases.push_back({"i2", v, {2, 0, 0xfe, 0xff}});
    v = Make(VT_I4); v.lVal = 5;
    cases.push_back({"i4", v, {3, 0, 5, 0, 0, 0}});
    v = Make(VT_ERROR); v.lVal = static_cast<LONG>(0x80020004);
    cases.push_back({"error", v, {10, 0, 4, 0, 2, 0x80}});
    v = Make(VT_R4); v.fltVal = 1.0f;
    cases.push_back({"r4", v, {4, 0, 0, 0, 0x80, 0x3f}});
    v = Make(VT_R8); v.dblVal = 1.0;
    cases.push_back({"r8", v, {5, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}});
    v = Make(VT_DATE); v.dblVal = 2.0;
    cases.push_back({"date", v, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}});
    v = Make(VT_CY); v.cyVal.int64 = 0x0000000100000002LL;
    // The 64-bit amount goes out as one little-endian number: the low half, 2, comes before the
    // high half, 1.
    cases.push_back({"cy", v, {6, 0, 2, 0, 0, 0, 1, 0, 0, 0}});
    v = Make(VT_BOOL); v.boolVal = VARIANT_TRUE;
    cases.push_back({"bool", v, {11, 0, 0xff, 0xff}});
    v = Make(VT_UI1); v.bVal = 0xab;
    cases.push_back({"ui1", v, {17, 0, 0xab}});
    v = Make(VT_BSTR); v.bstrVal = SysAllocString(u"ab");
    // The length counts bytes and not characters: two UTF-16 units make 4, and no terminator is
    // stored.
    cases.push_back({"bstr", v, {8, 0, 4, 0, 0, 0, 0x61, 0, 0x62, 0}});

    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(c.value), c.bytes);
        VARIANT back;
        VariantInit(&back);
        ASSERT_TRUE(Load(c.bytes, back));
        EXPECT_EQ(V_VT(&back), V_VT(&c.value));
        // Storing the value again and comparing bytes checks the content of every type without a
        // comparison per field.
        EXPECT_EQ(Store(back), c.bytes);
        VariantClear(&back);
        // The table entries are bitwise copies of `v`, so the string is freed here, once, and
        // never through `v`.
        VariantClear(&c.value);
    }
}

TEST(VariantArchive, EmptyStringReadsBackAsNullBstr)
{
    VARIANT v = Make(VT_BSTR);
    v.bstrVal = SysAllocString(u"");
    EXPECT_EQ(Store(v), (Bytes{8, 0, 0, 0, 0, 0}));
    VARIANT back;
    VariantInit(&back);
    ASSERT_TRUE(Load({8, 0, 0, 0, 0, 0}, back));
    EXPECT_EQ(V_VT(&back), VT_BSTR);
    // A stored length of 0 comes back without an allocation. Automation treats a null BSTR as the
    // empty string, so the meaning is kept.
    EXPECT_EQ(back.bstrVal, nullptr);
    VariantClear(&v);
}

// Writing the by-reference tag without a value, or the pointer itself, would make the reader take
// the next value's bytes for this one. The referenced integer is written instead, so the boolean
// after it is still found.
TEST(VariantArchive, ByReferenceVariantIsWrittenDereferencedSoTheNextValueStaysInStep)
{
    VARIANT inner = Make(VT_I4);
    inner.lVal = 7;
    VARIANT ref = Make(VT_VARIANT | VT_BYREF);
    ref.pvarVal = &inner;
    VARIANT next = Make(VT_BOOL);
    next.boolVal = VARIANT_TRUE;

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteVariant(ref, ar);
        WriteVariant(next, ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    ObjectsReadMap objects;
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    ReadVariant(ar, a, objects);
    ReadVariant(ar, b, objects);
    EXPECT_EQ(V_VT(&a), VT_I4);
    EXPECT_EQ(a.lVal, 7);
    EXPECT_EQ(V_VT(&b), VT_BOOL);
    EXPECT_EQ(b.boolVal, VARIANT_TRUE);
}

TEST(VariantArchive, ArraysAndForeignDispatchesStoreNoValueAndReadBackEmpty)
{
    SAFEARRAYBOUND bound{2, 0};
    VARIANT arr = Make(VT_ARRAY | VT_VARIANT);
    arr.parray = SafeArrayCreate(VT_VARIANT, 1, &bound);
    // The tag is 0x200C, VT_ARRAY (0x2000) combined with VT_VARIANT (0x0C), and none of the
    // elements follow it.
    EXPECT_EQ(Store(arr), (Bytes{0x0c, 0x20}));
    VARIANT back;
    VariantInit(&back);
    ASSERT_TRUE(Load({0x0c, 0x20}, back));
    EXPECT_EQ(V_VT(&back), VT_EMPTY);
    VariantClear(&arr);

    auto* foreign = new DispatchObject();
    VARIANT d = Make(VT_DISPATCH);
    d.pdispVal = foreign;
    // After the tag 9 comes a four-byte flag, here 0 because this dispatch stands for no program
    // object. NewObject below writes 1 there, followed by the object.
    EXPECT_EQ(Store(d), (Bytes{9, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(Load({9, 0, 0, 0, 0, 0}, back));
    EXPECT_EQ(V_VT(&back), VT_EMPTY);
    // Releases the one reference `new` gave, so `foreign` needs no Release of its own.
    VariantClear(&d);
}

TEST(VariantArchive, TruncatedOrDamagedInputRaisesTheArchiveException)
{
    // Each entry breaks off or contradicts itself at a different point. The one with length
    // 0x7FFFFFFF has just two bytes behind it, so the length cannot be taken at its word.
    const std::vector<Bytes> bad = {
        {3},                         // type cut
        {3, 0, 5, 0},                // integer cut
        {5, 0, 0, 0, 0},             // double cut
        {8, 0, 4, 0, 0, 0, 0x61, 0}, // string shorter than its length
        {8, 0, 3, 0, 0, 0, 0x61, 0, 0x62}, // odd byte length
        {8, 0, 0xff, 0xff, 0xff, 0x7f, 0x61, 0}, // length far past the data
        {9, 0, 1, 0},                // object flag cut
    };
    for (const auto& bytes : bad) {
        VARIANT out;
        VariantInit(&out);
        EXPECT_FALSE(Load(bytes, out)) << bytes.size();
        // A failed read must not leave a partly filled string behind in the output.
        EXPECT_EQ(V_VT(&out) == VT_BSTR && out.bstrVal, false);
        VariantClear(&out);
    }
}

} // namespace

namespace {

// A dispatch record holding a new object of the class.
Bytes NewObject(const std::string& className, int schema, const Bytes& body)
{
    // Layout: tag 9, the four-byte object flag 1, FF FF for a class not seen before, then schema
    // and name length in two bytes each, followed by the name and the body. Only the low byte of
    // schema and length is filled in, so both must stay below 256.
    Bytes out = {9, 0, 1, 0, 0, 0, 0xFF, 0xFF, static_cast<unsigned char>(schema), 0,
                 static_cast<unsigned char>(className.size()), 0};
    out.insert(out.end(), className.begin(), className.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// A dispatch record referring back to the first object of the archive.
const Bytes kFirstObjectAgain = {9, 0, 1, 0, 0, 0, 2, 0};
// An empty map file: no path, no name, no entries.
const Bytes kEmptyMapFile = {0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFE, 0xFF, 0};

Bytes Then(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VariantArchive, AnObjectReadEarlierIsAliveWhenTheArchiveRefersToItAgain)
{
    // A script object whose first value is let go before the reference is
    // read (as a map file does with a map file value): the reference reads
    // the same, living object.
    const Bytes twice = Then(NewObject("CXMapFile", 1, kEmptyMapFile), kFirstObjectAgain);
    // The constructor wants a writable pointer, hence the cast; the archive only loads, so the
    // constant bytes are not changed.
    CMemFile file(const_cast<unsigned char*>(twice.data()), static_cast<UINT>(twice.size()));
    CArchive ar(&file, CArchive::load);
    {
        ObjectsReadMap objects;
        VARIANT first, second;
        VariantInit(&first);
        VariantInit(&second);
        ReadVariant(ar, first, objects);
        ASSERT_EQ(V_VT(&first), VT_DISPATCH);
        // Kept only to compare addresses later; it holds no reference.
        IDispatch* object = first.pdispVal;
        // Gives up the reference this test got from the first read. Unless another one is held,
        // the object dies here and the second record would lead to freed memory.
        VariantClear(&first);
        // The second record carries the index 2. The archive numbers classes and objects in one
        // sequence, so the new class took 1 and its object 2.
        ReadVariant(ar, second, objects);
        ASSERT_EQ(V_VT(&second), VT_DISPATCH);
        EXPECT_EQ(second.pdispVal, object);
        CObject* held = DispatchToObject(second.pdispVal);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->IsKindOf(RUNTIME_CLASS(CXMapFile)));
        VariantClear(&second);
    }

    // An object no script can hold, referred to again: the archive is not one
    // the program wrote, and the read fails without touching freed memory.
    const Bytes byteArray = Then(NewObject("CByteArray", 0, {2, 0, 0xAA, 0xBB}), kFirstObjectAgain);
    VARIANT out;
    VariantInit(&out);
    // Starts at a value that differs from the expected cause, so a Load that never sets it is
    // noticed.
    int cause = -1;
    EXPECT_FALSE(Load(byteArray, out, &cause));
    EXPECT_EQ(cause, CArchiveException::badClass);
    EXPECT_EQ(V_VT(&out), VT_EMPTY);
}

} // namespace
