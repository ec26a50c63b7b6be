// GUID text, per-thread initialisation, the class table and active objects.
#include "tests/platform/com/ComFixtures.h"

#include <set>
#include <thread>

using namespace comtest;

namespace {

// The two identifiers differ only in the last digit of the first field. The fixture registers
// kThing and leaves kUnknownClass out, so it serves as the unregistered class.
const CLSID kThing = {0x8A1F0001, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};
const CLSID kUnknownClass = {0x8A1F0002, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};

// Its one property, Kind with dispatch id 1, returns "thing", which lets a test confirm that the
// object it was given really is a Thing.
class Thing : public Counted {
public:
    Thing() { Table().Property(u"Kind", 1, VT_BSTR, [](DispCall& c) { c.Return(u"thing"); }); }
};

// The creation function placed in the class table. The new object starts with one reference and
// QueryInterface adds the caller's; releasing the first leaves the caller as sole owner, or
// destroys the object if the interface was not found.
HRESULT CreateThing(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* t = new Thing;
    const HRESULT hr = t->QueryInterface(riid, ppv);
    t->Release();
    return hr;
}

// Each test runs initialised, with Thing registered as "Vesk.TestThing.1".
class ClassTableTest : public LeakCheck {
protected:
    // The baseline is taken before anything is registered, so whatever the class table might keep
    // alive counts as a leak.
    void SetUp() override
    {
        LeakCheck::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(ComRegisterClass(kThing, u"Vesk.TestThing.1", CreateThing, &cookie_), S_OK);
    }
    // Undoes SetUp in reverse: the class is revoked while the thread is still initialised, and the
    // leak check runs last, when everything should be gone.
    void TearDown() override
    {
        EXPECT_EQ(ComRevokeClass(cookie_), S_OK);
        CoUninitialize();
        LeakCheck::TearDown();
    }
    // Identifies the registration; TearDown needs it to revoke the class.
    DWORD cookie_ = 0;
};

TEST(GuidTest, TextForms)
{
    // The text form is 38 characters with its braces, plus the terminator. A buffer of 39 just
    // fits and the returned length includes the terminator; with 38 the call returns 0.
    OLECHAR text[39];
    EXPECT_EQ(StringFromGUID2(IID_IDispatch, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringFromGUID2(IID_IDispatch, text, 38), 0);
    IID back{};
    // Lowercase digits are accepted, while missing braces, trailing text and a non-hex digit are
    // each refused below.
    ASSERT_EQ(IIDFromString(u"{a6ef9860-c720-11d0-9337-00a0c90dcaa9}", &back), S_OK);
    EXPECT_TRUE(IsEqualIID(back, IID_IDispatchEx));
    EXPECT_EQ(IIDFromString(u"a6ef9860-c720-11d0-9337-00a0c90dcaa9", &back), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(u"{a6ef9860-c720-11d0-9337-00a0c90dcaa9}x", &back), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(u"{g6ef9860-c720-11d0-9337-00a0c90dcaa9}", &back), E_INVALIDARG);
    // StringFromCLSID allocates the text, and the caller must free it with CoTaskMemFree.
    LPOLESTR owned = nullptr;
    ASSERT_EQ(StringFromCLSID(kThing, &owned), S_OK);
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(owned, &parsed), S_OK);
    EXPECT_EQ(parsed, kThing);
    CoTaskMemFree(owned);
    // Malformed text gives a class-string error here, where IIDFromString reports an invalid
    // argument.
    EXPECT_EQ(CLSIDFromString(u"{8A1F0001-1234", &parsed), CO_E_CLASSSTRING);

    std::set<std::u16string> seen;
    for (int i = 0; i < 50; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The version is held in the top four bits of Data3 and the variant in the top two bits of
        // Data4[0], which must be binary 10.
        EXPECT_EQ(g.Data3 >> 12, 4) << "version 4";
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
        StringFromGUID2(g, text, 39);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(CoInitializeTest, CountsPerThreadAndGuardsCreation)
{
    // Initialisation is counted per thread, so a new thread starts uninitialised whatever the test
    // runner's thread has done. Joining it ensures every check has run before the test ends.
    std::thread([] {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // S_FALSE still counts as an initialisation and needs its own CoUninitialize. The refused
        // change of model below does not count, so two calls bring the thread back to zero.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "fully uninitialised, any model again";
        CoUninitialize();
        CoUninitialize();  // one too many is harmless
    }).join();
}

TEST_F(ClassTableTest, CreatesByClsidAndProgId)
{
    CComPtr<IDispatch> d;
    ASSERT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&d)), S_OK);
    CComVariant kind;
    DISPPARAMS none{};
    ASSERT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &kind, nullptr, nullptr), S_OK);
    EXPECT_TRUE(SameVariant(kind, Str(u"thing")));
    d.Release();

    CLSID clsid{};
    // ProgIDs are matched without regard to case, and the version suffix may be left off. A name
    // cut short anywhere else, such as Vesk.TestThin, is no match.
    ASSERT_EQ(CLSIDFromProgID(u"vesk.testthing.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kThing);
    ASSERT_EQ(CLSIDFromProgID(u"Vesk.TestThing", &clsid), S_OK) << "version-independent";
    EXPECT_EQ(clsid, kThing);
    // CLSIDFromString takes a ProgID as well as the braced form.
    ASSERT_EQ(CLSIDFromString(u"VESK.TESTTHING", &clsid), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"Vesk.TestThin", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"Vesk.Nothing", &clsid), CO_E_CLASSSTRING);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kThing, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Vesk.TestThing.1");
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(kUnknownClass, &progId), REGDB_E_CLASSNOTREG);

    CComPtr<IDispatch> again;
    // Looks at the result of the failed Vesk.Nothing lookup above, so no other successful lookup
    // may come between the two.
    EXPECT_EQ(clsid, CLSID_NULL) << "a failed lookup clears the CLSID";
    ASSERT_EQ(again.CoCreateInstance(kThing), S_OK);
}

TEST_F(ClassTableTest, FailuresAreClean)
{
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    // A registered class is still reported as missing when only a local server is asked for, since
    // the table serves in-process creation.
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    // CreateThing does build an object here before the interface is refused; if it were not
    // released, the leak check in TearDown would notice.
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_ALL, IID_IStream, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    class Outer : public Counted {};
    CComPtr<IUnknown> outer;
    outer.Attach(static_cast<IDispatch*>(new Outer));
    // An outer object may only ask for IUnknown. That request gets the refusal CreateThing gives,
    // while asking for IDispatch is an invalid argument.
    EXPECT_EQ(CoCreateInstance(kThing, outer, CLSCTX_ALL, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kThing, outer, CLSCTX_ALL, IID_IDispatch, &p), E_INVALIDARG);
    DWORD cookie = 0;
    EXPECT_EQ(ComRegisterClass(kThing, u"Other.Name", CreateThing, &cookie), E_INVALIDARG) << "CLSID taken";
    // The new CLSID is free, but the name matches the fixture's ProgID when case is ignored.
    EXPECT_EQ(ComRegisterClass(kUnknownClass, u"vesk.testthing.1", CreateThing, &cookie), E_INVALIDARG)
        << "ProgID taken";
    EXPECT_EQ(ComRevokeClass(12345), E_INVALIDARG);
}

TEST_F(ClassTableTest, ClassObjectsAndFactories)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(kThing, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
    CComPtr<IDispatch> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&made)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);

    // A class object registered for another class serves CoCreateInstance.
    DWORD cookie = 0;
    // This puts the factory of kThing under kUnknownClass, so creating through the alias goes from
    // ProgID to CLSID to this factory and yields a Thing.
    ASSERT_EQ(CoRegisterClassObject(kUnknownClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    ASSERT_EQ(ComRegisterProgID(u"Vesk.Alias", kUnknownClass), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"vesk.alias", &clsid), S_OK);
    CComPtr<IDispatch> viaObject;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&viaObject)), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    void* p = nullptr;
    // The alias does not make the class creatable by itself: once the class object is revoked, the
    // CLSID has nothing behind it.
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassTableTest, ActiveObjects)
{
    CComPtr<IDispatch> running;
    ASSERT_EQ(running.CoCreateInstance(kThing), S_OK);
    IUnknown* found = nullptr;
    // Creating an object does not make it the active one; it has to be registered first.
    EXPECT_EQ(GetActiveObject(kThing, nullptr, &found), MK_E_UNAVAILABLE);
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(running, kThing, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    ASSERT_EQ(GetActiveObject(kThing, nullptr, &found), S_OK);
    // The very same object must come back, not a new instance, and it carries a reference that the
    // caller releases.
    EXPECT_EQ(found, static_cast<IUnknown*>(running.Get()));
    found->Release();
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    // A cookie is good for one revoke only.
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetActiveObject(kThing, nullptr, &found), MK_E_UNAVAILABLE);
}

}  // namespace
