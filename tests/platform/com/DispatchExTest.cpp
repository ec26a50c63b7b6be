// IDispatchEx: dynamic members, their DISPIDs, deletion and enumeration.
#include "tests/platform/com/ComFixtures.h"

#include <vector>

using namespace comtest;

namespace {

// A program object with two fixed members that also takes expandos.
class Bag : public Counted {
public:
    // The calling object that the last Call received, kept as a counted reference.
    CComPtr<IDispatch> lastThis;
    Bag()
    {
        // Lets fdexNameEnsure create members; the Fixed object further down leaves this out and is
        // refused.
        EnableExpandos(true);
        Table()
            .Property(u"Size", 1, VT_I4, [](DispCall& c) { c.Return(LONG{3}); })
            .Method(u"Call", 2, VT_EMPTY, {}, [this](DispCall& c) { lastThis = c.This(); });
    }
};

// Owns a fresh Bag for a test through ex_, while bag_ is an uncounted pointer to the same object
// for reaching its fields. The helpers wrap the IDispatchEx calls so that the tests can speak in
// names and values.
class DispatchExTest : public LeakCheck {
protected:
    void SetUp() override
    {
        LeakCheck::SetUp();
        bag_ = new Bag;
        ex_.Attach(bag_);
    }
    void TearDown() override
    {
        // The bag must be let go before the base class finishes its own teardown.
        ex_.Release();
        LeakCheck::TearDown();
    }

    // Finds the member or creates it, as fdexNameEnsure is added to whatever flags are given, and
    // returns its DISPID.
    DISPID Ensure(const char16_t* name, DWORD flags = fdexNameCaseSensitive)
    {
        CComBSTR n(name);
        DISPID id = 0;
        EXPECT_EQ(ex_->GetDispID(n, flags | fdexNameEnsure, &id), S_OK);
        return id;
    }
    HRESULT Lookup(const char16_t* name, DWORD flags, DISPID* id)
    {
        CComBSTR n(name);
        return ex_->GetDispID(n, flags, id);
    }
    HRESULT Put(DISPID id, const VARIANT& value)
    {
        VARIANT arg = value;
        // A property put passes its value as an argument named DISPID_PROPERTYPUT, so the one
        // argument counts both as an argument and as a named one.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&arg, &named, 1, 1};
        return ex_->InvokeEx(id, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    }
    CComVariant Get(DISPID id)
    {
        CComVariant out;
        DISPPARAMS dp{};
        EXPECT_EQ(ex_->InvokeEx(id, 0, DISPATCH_PROPERTYGET, &dp, &out, nullptr, nullptr), S_OK);
        return out;
    }
    // Walks the members by feeding the last DISPID back in, beginning with DISPID_STARTENUM, until
    // the call stops returning S_OK. The walk is expected to leave DISPID_STARTENUM in id at the
    // end.
    std::vector<std::u16string> Enumerate(DWORD flags)
    {
        std::vector<std::u16string> names;
        DISPID id = DISPID_STARTENUM;
        while (ex_->GetNextDispID(flags, id, &id) == S_OK) {
            BSTR name = nullptr;
            EXPECT_EQ(ex_->GetMemberName(id, &name), S_OK);
            names.push_back(Text(name));
            // The name is handed over as a new BSTR, which the caller frees after copying the
            // text.
            SysFreeString(name);
        }
        EXPECT_EQ(id, DISPID_STARTENUM);
        return names;
    }

    Bag* bag_ = nullptr;
    CComPtr<IDispatchEx> ex_;
};

TEST_F(DispatchExTest, ExpandosGetDispidsInCreationOrder)
{
    const DISPID first = Ensure(u"first");
    const DISPID second = Ensure(u"second");
    EXPECT_EQ(first, DispatchObject::kFirstExpandoId);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Ensure(u"first"), first) << "ensuring again finds the member";

    ASSERT_EQ(Put(first, I4(5)), S_OK);
    ASSERT_EQ(Put(second, Str(u"two")), S_OK);
    EXPECT_TRUE(SameVariant(Get(first), I4(5)));
    EXPECT_TRUE(SameVariant(Get(second), Str(u"two")));

    DISPID id;
    EXPECT_EQ(Lookup(u"FIRST", fdexNameCaseSensitive, &id), DISP_E_UNKNOWNNAME);
    // A failed lookup still writes the id, so no stale value is left behind.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    ASSERT_EQ(Lookup(u"FIRST", fdexNameCaseInsensitive, &id), S_OK);
    EXPECT_EQ(id, first);
    ASSERT_EQ(Lookup(u"size", fdexNameCaseInsensitive, &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Lookup(u"size", fdexNameCaseSensitive, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Lookup(u"third", 0, &id), DISP_E_UNKNOWNNAME) << "only Ensure creates";

    // GetIDsOfNames sees expandos too.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"second")};
    ASSERT_EQ(ex_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, second);
}

TEST_F(DispatchExTest, EnumerationListsLiveMembers)
{
    const DISPID a = Ensure(u"a");
    Ensure(u"b");
    Ensure(u"c");
    EXPECT_EQ(Enumerate(fdexEnumAll), (std::vector<std::u16string>{u"Size", u"Call", u"a", u"b", u"c"}));
    // The default enumeration leaves out the table members Size and Call and lists the expandos
    // alone.
    EXPECT_EQ(Enumerate(fdexEnumDefault), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    CComBSTR b(u"b");
    ASSERT_EQ(ex_->DeleteMemberByName(b, fdexNameCaseSensitive), S_OK);
    EXPECT_EQ(Enumerate(fdexEnumDefault), (std::vector<std::u16string>{u"a", u"c"}));
    // Enumeration that stood on the deleted member goes on from it.
    DISPID next = 0;
    // a + 1 is the DISPID of the deleted "b". It remains valid as a position, and the walk goes on
    // to "c" at a + 2; 777 never belonged to a member and is refused.
    ASSERT_EQ(ex_->GetNextDispID(fdexEnumDefault, a + 1, &next), S_OK);
    EXPECT_EQ(next, a + 2);
    EXPECT_EQ(ex_->GetNextDispID(fdexEnumDefault, 777, &next), E_INVALIDARG);

    // S_FALSE is a success code, so a caller testing only for failure does not notice that the
    // member stayed.
    EXPECT_EQ(ex_->DeleteMemberByDispID(1), S_FALSE) << "table members stay";
}

TEST_F(DispatchExTest, DeletedMembersKeepTheirDispidAndRevive)
{
    const DISPID x = Ensure(u"x");
    ASSERT_EQ(Put(x, I4(1)), S_OK);
    ASSERT_EQ(ex_->DeleteMemberByDispID(x), S_OK);
    EXPECT_TRUE(SameVariant(Get(x), Empty())) << "reads empty";
    DISPID id;
    EXPECT_EQ(Lookup(u"x", fdexNameCaseSensitive, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Ensure(u"x"), x) << "the same DISPID comes back";
    ASSERT_EQ(ex_->DeleteMemberByDispID(x), S_OK);
    // Writing through the old DISPID is enough to revive the member: the lookup by name below
    // succeeds again without an Ensure in between.
    ASSERT_EQ(Put(x, Str(u"again")), S_OK);
    EXPECT_TRUE(SameVariant(Get(x), Str(u"again")));
    ASSERT_EQ(Lookup(u"x", fdexNameCaseSensitive, &id), S_OK);
    EXPECT_EQ(id, x);
}

TEST_F(DispatchExTest, MemberPropertiesAndNames)
{
    DWORD props = 0;
    ASSERT_EQ(ex_->GetMemberProperties(1, grfdexPropAll, &props), S_OK);
    // Size has a getter, no setter, and is not a method. The mask keeps the other property bits
    // out of the comparison.
    EXPECT_EQ(props & (fdexPropCanGet | fdexPropCannotPut | fdexPropCannotCall),
              fdexPropCanGet | fdexPropCannotPut | fdexPropCannotCall);
    // Only the requested bit is reported, which is why props can be compared for equality.
    ASSERT_EQ(ex_->GetMemberProperties(2, fdexPropCanCall, &props), S_OK);
    EXPECT_EQ(props, fdexPropCanCall);
    EXPECT_EQ(ex_->GetMemberProperties(99, grfdexPropAll, &props), DISP_E_UNKNOWNNAME);
    BSTR name = nullptr;
    EXPECT_EQ(ex_->GetMemberName(99, &name), DISP_E_UNKNOWNNAME);
    // A non-null start value, never dereferenced, shows that the call clears the pointer even
    // though it fails.
    IUnknown* parent = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(ex_->GetNameSpaceParent(&parent), E_NOTIMPL);
    EXPECT_EQ(parent, nullptr);
}

TEST_F(DispatchExTest, StoredFunctionsAreCalledThroughTheirDefaultMember)
{
    // A "function" object as a script engine hands one over.
    class Function : public Counted {
    public:
        LONG calls = 0;
        Function()
        {
            // DISPID_VALUE makes this the default member, the one reached when the object itself
            // is called.
            Table().Method(u"", DISPID_VALUE, VT_I4, {Optional(VT_I4)}, [this](DispCall& c) {
                ++calls;
                c.Return(c.ArgI4(0, 0) * 2);
            });
        }
    };
    auto* fn = new Function;
    CComPtr<IDispatch> function;
    function.Attach(fn);
    const DISPID handler = Ensure(u"onclick");
    ASSERT_EQ(Put(handler, CComVariant(function.Get())), S_OK);

    CComVariant arg = I4(21);
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    CComVariant result;
    // The handler holds an object, so calling it runs that object's default member with the same
    // argument: 21 comes back as 42.
    ASSERT_EQ(ex_->InvokeEx(handler, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
    EXPECT_TRUE(SameVariant(result, I4(42)));
    EXPECT_EQ(fn->calls, 1);

    // DISPID_THIS reaches a table member as the calling object.
    CComVariant self(static_cast<IDispatch*>(ex_.Get()));
    DISPID thisId = DISPID_THIS;
    DISPPARAMS withThis{&self, &thisId, 1, 1};
    // Call declares no parameters and still accepts this argument, so DISPID_THIS is not counted
    // against the parameter list.
    ASSERT_EQ(ex_->InvokeEx(2, 0, DISPATCH_METHOD, &withThis, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(bag_->lastThis.Get(), static_cast<IDispatch*>(ex_.Get()));
    // The bag was passed as its own caller and now holds a reference to itself. Unless this is
    // dropped, its count could not reach zero.
    bag_->lastThis.Release();
    EXPECT_EQ(ex_->InvokeEx(1, 0, DISPATCH_CONSTRUCT, &dp, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(DispatchExFixedTest, ObjectsWithoutExpandosRefuseNewMembers)
{
    class Fixed : public Counted {
    public:
        Fixed() { Table().Method(u"Go", 1, VT_EMPTY, {}, [](DispCall&) {}); }
    };
    CComPtr<IDispatchEx> ex;
    ex.Attach(new Fixed);
    CComBSTR name(u"extra");
    DISPID id = 0;
    EXPECT_EQ(ex->GetDispID(name, fdexNameEnsure, &id), DISP_E_UNKNOWNNAME);
    CComBSTR go(u"GO");
    // With neither case flag given, the table decides how names compare.
    EXPECT_EQ(ex->GetDispID(go, 0, &id), S_OK) << "the table's own rule: case-insensitive";
    EXPECT_EQ(id, 1);
}

TEST(DispatchSharedTableTest, OneTableServesManyObjects)
{
    // A table shared by every instance reaches each through the target.
    class Shared : public DispatchObject {
    public:
        LONG x;
        Shared(std::shared_ptr<const DispatchTable> t, LONG v) : DispatchObject(std::move(t)), x(v) {}
    };
    auto table = std::make_shared<DispatchTable>();
    // The getter captures nothing, since it belongs to no single object. It finds the instance
    // through the call, so b reads 2 and a reads 1 from the same table.
    table->Property(u"X", 1, VT_I4, [](DispCall& c) { c.Return(DispatchObject::Self<Shared>(c)->x); });
    CComPtr<IDispatch> a, b;
    a.Attach(new Shared(table, 1));
    b.Attach(new Shared(table, 2));
    CComVariant r;
    DISPPARAMS none{};
    ASSERT_EQ(b->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_TRUE(SameVariant(r, I4(2)));
    ASSERT_EQ(a->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK);
    EXPECT_TRUE(SameVariant(r, I4(1)));
}

}  // namespace
