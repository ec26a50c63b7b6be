// The expando object: numbering, case rules, delete and revive,
// enumeration, argument checks, the construct rule and calling a stored
// function with the object as `this`.
#include "templates/runtime/IDispatchExImpl.h"

#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

namespace {

// Owns one BSTR for the length of a scope. Keep it a local and do not copy it, since each copy
// would free the same string.
struct Bstr {
    explicit Bstr(const char16_t* text) : b(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(b); }
    BSTR b;
};

// Looks a name up, and creates it when `flags` holds fdexNameEnsure. The start value 12345 is no
// DISPID used here, so a lookup that left the id untouched would show.
DISPID Id(IDispatchEx* o, const char16_t* name, DWORD flags, HRESULT* hr = nullptr)
{
    Bstr n(name);
    DISPID id = 12345;
    const HRESULT r = o->GetDispID(n.b, flags, &id);
    if (hr) *hr = r;
    return id;
}

// A property put carries its value as an argument named DISPID_PROPERTYPUT, hence one argument
// that is also counted as named.
HRESULT Put(IDispatchEx* o, DISPID id, long value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{&v, &named, 1, 1};
    return o->InvokeEx(id, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
}

// A read takes no arguments. A caller passes `args` as 1 to send a surplus one and see it refused,
// and may pass a null `out` for the same purpose.
HRESULT Get(IDispatchEx* o, DISPID id, VARIANT* out, UINT args = 0)
{
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = 1;
    DISPPARAMS p{args ? &arg : nullptr, nullptr, args, 0};
    return o->InvokeEx(id, 0, DISPATCH_PROPERTYGET, &p, out, nullptr, nullptr);
}

// A function object that records the `this` and arguments it was called with.
class Recorder : public IDispatchEx {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IDispatchEx) {
            *ppv = static_cast<IDispatchEx*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is kept but nothing is deleted when it falls, because the test holds this object
    // on the stack and reads `refs` at the end.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT GetDispID(BSTR, DWORD, DISPID*) override { return E_NOTIMPL; }
    // Expects at least one argument, as the first slot is read without looking at the count.
    HRESULT InvokeEx(DISPID id, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, IServiceProvider*) override
    {
        calledId = id;
        count = p->cArgs;
        // Named arguments stand at the front of rgvarg, so `this` is in slot 0 when it is the one
        // named argument.
        namedThis = p->cNamedArgs == 1 && p->rgdispidNamedArgs[0] == DISPID_THIS;
        self = p->rgvarg[0].vt == VT_DISPATCH ? p->rgvarg[0].pdispVal : nullptr;
        // Positional arguments run right to left after the named one.
        if (p->cArgs == 3) order = p->rgvarg[1].lVal * 10 + p->rgvarg[2].lVal;
        // A caller that wants no result passes null.
        if (result) {
            result->vt = VT_I4;
            result->lVal = 7;
        }
        return S_OK;
    }
    HRESULT DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT DeleteMemberByDispID(DISPID) override { return E_NOTIMPL; }
    HRESULT GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetMemberName(DISPID, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNextDispID(DWORD, DISPID, DISPID*) override { return E_NOTIMPL; }
    HRESULT GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }
    ULONG refs = 1;
    // Starts at a value other than DISPID_VALUE, so a call that never came cannot pass for one.
    DISPID calledId = -99;
    UINT count = 0;
    bool namedThis = false;
    // Kept without a reference of its own, for comparing addresses while the object is alive.
    IDispatch* self = nullptr;
    long order = 0;
};

TEST(IDispatchExImplTest, MembersAreNumberedKeptAndRevivedInCreationOrder)
{
    auto* o = new IDispatchExImpl();
    EXPECT_EQ(Id(o, u"first", fdexNameEnsure | fdexNameCaseSensitive), 0);
    EXPECT_EQ(Id(o, u"second", fdexNameEnsure | fdexNameCaseSensitive), 1);
    HRESULT hr;
    // Case: a capital letter is another name when the lookup is case-sensitive.
    EXPECT_EQ(Id(o, u"First", fdexNameCaseSensitive, &hr), DISPID_UNKNOWN);
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Id(o, u"First", fdexNameCaseSensitive | fdexNameEnsure), 2);
    EXPECT_EQ(Id(o, u"FIRST", 0), 0); // a case-insensitive lookup finds the older one
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"SECOND"), const_cast<LPOLESTR>(u"none")};
    DISPID ids[2];
    // One unknown name makes the whole call fail, yet the ids of the known names are still filled
    // in.
    EXPECT_EQ(o->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    EXPECT_EQ(Put(o, 1, 42), S_OK);
    Bstr second(u"second");
    EXPECT_EQ(o->DeleteMemberByName(second.b, fdexNameCaseSensitive), S_OK);
    VARIANT v;
    VariantInit(&v);
    // The number of a deleted member stays valid: reading it succeeds and gives an empty value,
    // while asking for its name fails.
    EXPECT_EQ(Get(o, 1, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    BSTR name = nullptr;
    EXPECT_EQ(o->GetMemberName(1, &name), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Id(o, u"second", fdexNameCaseSensitive, &hr), DISPID_UNKNOWN);
    // Ensuring the name gives back its number but does not bring the member back. The enumeration
    // below still leaves out 1, and it takes the Put after it to revive the member.
    EXPECT_EQ(Id(o, u"second", fdexNameCaseSensitive | fdexNameEnsure), 1); // the old DISPID
    // Enumeration skips the deleted member, then ends with S_FALSE.
    std::vector<DISPID> seen;
    DISPID id = DISPID_STARTENUM;
    while (o->GetNextDispID(fdexEnumAll, id, &id) == S_OK) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<DISPID>{0, 2}));
    // The call that ends the enumeration sets the id to 0, which is also the number of a real
    // member. A loop has to go by the return value, not by the id.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Put(o, 1, 5), S_OK); // revived
    seen.clear();
    id = DISPID_STARTENUM;
    while (o->GetNextDispID(fdexEnumDefault, id, &id) == S_OK) seen.push_back(id);
    // The revived member is back in its old place between 0 and 2, not at the end.
    EXPECT_EQ(seen, (std::vector<DISPID>{0, 1, 2}));
    // From a DISPID that no member has, enumeration starts again.
    EXPECT_EQ(o->GetNextDispID(fdexEnumAll, 777, &id), S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(o->GetMemberName(1, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"second");
    SysFreeString(name);
    o->Release();
}

TEST(IDispatchExImplTest, BadRequestsFailWithTheirCodes)
{
    auto* o = new IDispatchExImpl();
    const DISPID a = Id(o, u"a", fdexNameEnsure);
    VARIANT v;
    VariantInit(&v);
    // The first construct request is refused, the next takes the ordinary way.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // These two calls are the same and differ in their answer because the object remembers the
    // first, so their order cannot be changed.
    EXPECT_EQ(o->InvokeEx(a, 0, DISPATCH_CONSTRUCT, &none, &v, nullptr, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(o->InvokeEx(a, 0, DISPATCH_CONSTRUCT, &none, &v, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(Get(o, a, &v, 1), E_INVALIDARG);
    EXPECT_EQ(Get(o, a, nullptr), E_INVALIDARG);
    EXPECT_EQ(Get(o, 99, &v), DISP_E_MEMBERNOTFOUND);
    VARIANT two[2];
    two[0].vt = two[1].vt = VT_I4;
    // Two values and no named one. A put wants a single value, so the count alone fails it and the
    // values need not be set.
    DISPPARAMS p{two, nullptr, 2, 0};
    EXPECT_EQ(o->InvokeEx(a, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Put(o, 99, 1), DISP_E_MEMBERNOTFOUND);
    DWORD props = 0;
    // Asking for the properties of an unknown member is no error and gives this fixed set of
    // flags.
    EXPECT_EQ(o->GetMemberProperties(99, 0, &props), S_OK);
    EXPECT_EQ(props, 0x1515u);
    EXPECT_EQ(o->GetMemberProperties(a, 0, nullptr), E_POINTER);
    // Deleting something that does not exist counts as done.
    EXPECT_EQ(o->DeleteMemberByDispID(99), S_OK);
    // Calling a member that holds no object fails without harm.
    EXPECT_EQ(Put(o, a, 3), S_OK);
    // The member holds the number 3. The exact code is left open here; with null parameters,
    // below, it is fixed.
    EXPECT_NE(o->InvokeEx(a, 0, DISPATCH_METHOD, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(o->InvokeEx(a, 0, DISPATCH_METHOD, nullptr, &v, nullptr, nullptr), DISP_E_TYPEMISMATCH);
    o->Release();
}

TEST(IDispatchExImplTest, AStoredFunctionRunsWithTheObjectAsThis)
{
    auto* o = new IDispatchExImpl();
    // On the stack with a count of 1, so it outlives `o`, which is released before the last check.
    Recorder function;
    const DISPID f = Id(o, u"f", fdexNameEnsure);
    VARIANT fv;
    fv.vt = VT_DISPATCH;
    fv.pdispVal = &function;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&fv, &named, 1, 1};
    // Stores the function in the member, which takes a reference for as long as it holds it.
    ASSERT_EQ(o->InvokeEx(f, 0, DISPATCH_PROPERTYPUTREF, &put, nullptr, nullptr, nullptr), S_OK);
    VARIANT args[2]; // right to left: 2 is the first argument
    args[0].vt = args[1].vt = VT_I4;
    args[0].lVal = 1;
    args[1].lVal = 2;
    DISPPARAMS call{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(o->InvokeEx(f, 0, DISPATCH_METHOD, &call, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 7);
    // A stored function is run through its default member, whatever number the member has in `o`.
    EXPECT_EQ(function.calledId, DISPID_VALUE);
    // The two arguments of the caller and the object as `this`.
    EXPECT_EQ(function.count, 3u);
    EXPECT_TRUE(function.namedThis);
    EXPECT_EQ(function.self, static_cast<IDispatch*>(o));
    // Slot 1 holds 1 and slot 2 holds 2, so 1 * 10 + 2 gives 12; swapped arguments would give 21.
    EXPECT_EQ(function.order, 12); // the caller's order is kept
    o->Release();
    EXPECT_EQ(function.refs, 1u); // every reference taken was given back
}

} // namespace
