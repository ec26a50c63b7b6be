// The member-table IDispatch: name lookup, argument passing, properties,
// default member, enumeration, exceptions and type information.
#include "tests/platform/com/ComFixtures.h"

#include "platform/com/EnumVariant.h"
#include "platform/com/TableTypeInfo.h"

#include <cstring>
#include <vector>

using namespace comtest;

namespace {

// Exercises the table-driven IDispatch through Collection, an object whose members cover methods,
// properties, a default item, an enumerator and handlers that throw. The tests fill a Call with
// arguments in reading order; its Run lays them out as DISPPARAMS and invokes the object, which
// matches them to parameters, coerces them and runs the handler, and the result, EXCEPINFO and
// argument position are then checked. Further tests use a bare DispatchTable without an object,
// fill in an EXCEPINFO directly, and read the type information derived from the tables.
constexpr DISPID kName = 1, kAdd = 2, kCount = 3, kFail = 4, kChild = 5, kCrash = 6, kWhy = 7, kSelf = 8;

// A small collection as program objects look: a name, an Add with an
// optional named parameter, a default indexed Item, _NewEnum, a read-only
// Count, an object property set by reference, and members that raise.
class Collection : public Counted {
public:
    std::u16string name = u"none";
    // The starting values are relied on below: Item(1) is 20, Item(2) is 30 and Count is 3.
    std::vector<LONG> items{10, 20, 30};
    CComPtr<IDispatch> child;

    Collection()
    {
        // Many of these handlers capture this, so the table fits this one object and must not be
        // shared with another Collection.
        Table()
            .SetSource(u"Test.Collection")
            .Property(u"Name", kName, VT_BSTR, [this](DispCall& c) { c.Return(name); },
                      [this](DispCall& c) { name = c.ArgStr(0); })
            .Method(u"Add", kAdd, VT_I4, {DispParam{VT_I4, false, u"a"}, Optional(VT_I4, u"b")},
                    [](DispCall& c) { c.Return(c.ArgI4(0) + c.ArgI4(1, 1)); })
            .Property(u"Item", DISPID_VALUE, VT_VARIANT,
                      [this](DispCall& c) {
                          const LONG i = c.ArgI4(0);
                          // The error carries the argument position beside the HRESULT; the caller
                          // gets both, here DISP_E_BADINDEX with argErr 0.
                          if (i < 0 || i >= static_cast<LONG>(items.size())) throw DispatchError{DISP_E_BADINDEX, 0};
                          c.Return(items[i]);
                      },
                      [this](DispCall& c) { items.at(c.ArgI4(0)) = c.ArgI4(1); }, {DispParam{VT_I4, false, u"index"}})
            .Property(u"Self", kSelf, VT_DISPATCH, [this](DispCall& c) { c.Return(static_cast<IDispatch*>(this)); })
            .Property(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN,
                      [this](DispCall& c) {
                          // The enumerator gets its own copy of the values, so later changes to
                          // items do not show up in an enumeration already begun.
                          std::vector<VARIANT> all;
                          for (LONG i : items) {
                              VARIANT v;
                              v.vt = VT_I4;
                              v.lVal = i;
                              all.push_back(v);
                          }
                          IEnumVARIANT* e = nullptr;
                          CreateEnumVariant(std::move(all), &e);
                          c.Return(static_cast<IUnknown*>(e));
                          // Gives up the reference from creation. The one held by the call's
                          // result keeps the enumerator alive for the caller.
                          e->Release();
                      })
            .Property(u"Count", kCount, VT_I4, [this](DispCall& c) { c.Return(static_cast<LONG>(items.size())); })
            .Method(u"Fail", kFail, VT_EMPTY, {Optional(VT_BOOL)},
                    [](DispCall& c) {
                        // The parameter is optional and reads as false when left out, so a plain
                        // Fail() takes the second throw, with an error number, and Fail(True) the
                        // first, with an SCODE and its own source.
                        if (c.ArgBool(0)) throw DispatchException::FromSCode(E_ACCESSDENIED, u"Denied", u"Custom");
                        throw DispatchException(1001, u"Bad thing");
                    })
            .PropertyRef(u"Child", kChild, VT_DISPATCH, [this](DispCall& c) { c.Return(child.Get()); },
                         [this](DispCall& c) { child = c.ArgDispatch(0); })
            .Method(u"Crash", kCrash, VT_EMPTY, {}, [](DispCall&) { throw std::runtime_error("broken"); })
            .Method(u"Why", kWhy, VT_BSTR, {DispParam{VT_VARIANT}},
                    [](DispCall& c) { c.Return(c.IsMissing(0) ? u"missing" : u"given"); });
    }
};

// Invoke with arguments given left to right, as a caller thinks of them.
struct Call {
    std::vector<CComVariant> args;  // left to right
    // Pairs of DISPID and value. For an ordinary parameter the DISPID is its position, for a
    // property's new value it is DISPID_PROPERTYPUT.
    std::vector<std::pair<DISPID, CComVariant>> named;
    CComVariant result;
    EXCEPINFO excep{};
    // Run does not reset this, so after a call that reports no position it may still show an
    // earlier one.
    UINT argErr = 0xFFFF;

    // Builds rgvarg in the order Invoke requires: named arguments first, then the positional ones
    // from last to first. Add(1, b:=100) becomes {100, 1} with one named DISPID, and args {5, "7"}
    // becomes {"7", 5}.
    HRESULT Run(IDispatch* d, DISPID id, WORD flags)
    {
        // These are plain copies of the variants in args and named, which go on owning any strings
        // and objects; clearing the copies as well would free them twice.
        std::vector<VARIANT> rg;
        std::vector<DISPID> ids;
        for (auto& [nid, v] : named) {
            rg.push_back(v);
            ids.push_back(nid);
        }
        for (auto it = args.rbegin(); it != args.rend(); ++it) rg.push_back(*it);
        DISPPARAMS dp{rg.empty() ? nullptr : rg.data(), ids.empty() ? nullptr : ids.data(), static_cast<UINT>(rg.size()),
                      static_cast<UINT>(ids.size())};
        // A Call is reused for several invocations, so whatever the last one left in result and
        // excep is freed before being overwritten.
        result.Clear();
        ExcepInfoClear(&excep);
        return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, &result, &excep, &argErr);
    }
    // Frees the strings of the last EXCEPINFO, which has no destructor of its own; the variants
    // clean up after themselves.
    ~Call() { ExcepInfoClear(&excep); }
};

// Holds a fresh Collection for a test. The counted reference is disp_, and object_ points to the
// same object for looking at its fields directly.
class DispatchTest : public LeakCheck {
protected:
    void SetUp() override
    {
        LeakCheck::SetUp();
        object_ = new Collection;
        disp_.Attach(object_);
    }
    void TearDown() override
    {
        disp_.Release();
        LeakCheck::TearDown();
    }
    DISPID Id(const char16_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // A value no member uses, so a lookup that wrote nothing would not pass for a result.
        DISPID id = 12345;
        disp_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }

    Collection* object_ = nullptr;
    CComPtr<IDispatch> disp_;
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(Id(u"Add"), kAdd);
    EXPECT_EQ(Id(u"aDD"), kAdd);
    EXPECT_EQ(Id(u"ITEM"), DISPID_VALUE);
    EXPECT_EQ(Id(u"_newenum"), DISPID_NEWENUM);
    EXPECT_EQ(Id(u"Missing"), DISPID_UNKNOWN);

    // The first name is the member and the rest are its parameters. One unknown name fails the
    // whole call, yet the ids of the others are still filled in.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"add"), const_cast<LPOLESTR>(u"B"), const_cast<LPOLESTR>(u"zz")};
    DISPID ids[3];
    EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], kAdd);
    EXPECT_EQ(ids[1], 1) << "a parameter's id is its position";
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    // The riid argument is reserved and must be IID_NULL.
    EXPECT_EQ(disp_->GetIDsOfNames(IID_IDispatch, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, ExactCaseTablesMatchExactly)
{
    DispatchTable table;
    table.SetCaseSensitive(true).Method(u"Run", 32768, VT_EMPTY, {}, [](DispCall&) {});
    LPOLESTR exact[] = {const_cast<LPOLESTR>(u"Run")};
    LPOLESTR other[] = {const_cast<LPOLESTR>(u"run")};
    DISPID id;
    EXPECT_EQ(table.GetIDsOfNames(exact, 1, &id), S_OK);
    EXPECT_EQ(id, 32768);
    EXPECT_EQ(table.GetIDsOfNames(other, 1, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, ArgumentsArriveRightToLeftAndAreCoerced)
{
    Call call;
    // Both arguments are brought to VT_I4 before the handler runs, so the text "7" adds up with 5
    // to 12.
    call.args = {I4(5), Str(u"7")};
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(12)));

    call.args = {R8(2.5)};  // b missing: the optional parameter reads as its fallback
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    // 2.5 becomes 2 as a VT_I4, and the handler's fallback of 1 for b makes 3.
    EXPECT_TRUE(SameVariant(call.result, I4(3)));

    // A VT_ERROR variant holding DISP_E_PARAMNOTFOUND stands for an argument left out, so b reads
    // as 1 and the sum is 2.
    call.args = {I4(1), Error(DISP_E_PARAMNOTFOUND)};  // explicitly missing
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(2)));

    call.args = {I4(1)};
    call.named = {{1, I4(100)}};  // Add(1, b:=100)
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(101)));

    call.args = {};
    call.named = {{1, I4(5)}, {0, I4(6)}};  // all by name, in any order
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(11)));

    // A reference argument is followed.
    LONG target = 40;
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    // The variant only points at target, which therefore has to outlive the call; 40 is read
    // through the pointer and 2 added.
    ref.plVal = &target;
    call.named = {};
    call.args = {CComVariant(ref), I4(2)};
    ASSERT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(42)));

    call.args = {};
    ASSERT_EQ(call.Run(disp_, kWhy, DISPATCH_METHOD), DISP_E_BADPARAMCOUNT);
    // Here the count is right but the required argument is marked as left out, which gives a
    // different error from passing too few.
    call.args = {Error(DISP_E_PARAMNOTFOUND)};
    EXPECT_EQ(call.Run(disp_, kWhy, DISPATCH_METHOD), DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(DispatchTest, BadArgumentsAreReportedWithTheirPosition)
{
    Call call;
    call.args = {I4(1), I4(2), I4(3)};
    EXPECT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), DISP_E_BADPARAMCOUNT);
    call.args = {};
    EXPECT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), DISP_E_BADPARAMCOUNT) << "a is required";
    call.args = {Str(u"five"), I4(1)};
    EXPECT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), DISP_E_TYPEMISMATCH);
    // Positions count within the reversed array: rgvarg is {1, "five"}, so the first argument sits
    // at index 1. In the next case 1e20 is the last argument and sits at 0.
    EXPECT_EQ(call.argErr, 1u) << "rgvarg index of the first argument";
    call.args = {I4(1), R8(1e20)};
    EXPECT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), DISP_E_OVERFLOW);
    EXPECT_EQ(call.argErr, 0u);
    call.args = {I4(1)};
    // Add has parameters 0 and 1 only, so an argument named 7 matches nothing.
    call.named = {{7, I4(1)}};
    EXPECT_EQ(call.Run(disp_, kAdd, DISPATCH_METHOD), DISP_E_PARAMNOTFOUND);
    call.named = {};
    call.args = {};
    EXPECT_EQ(call.Run(disp_, 999, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
    // DISPATCH_METHOD alone does not reach a property; callers that cannot tell the two apart add
    // DISPATCH_PROPERTYGET.
    EXPECT_EQ(call.Run(disp_, kCount, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND) << "a property is not a method";
    EXPECT_EQ(disp_->Invoke(kCount, IID_IDispatch, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// Arguments that already have the declared type reach the member as given,
// bit for bit; a VT_VARIANT parameter takes any type as it is; more
// parameters than most members have work the same; a type no VARIANT can
// have is refused with its position, before the member runs.
TEST_F(DispatchTest, ArgumentsOfTheDeclaredTypeArriveAsGiven)
{
    // Pairs a parameter's declared type with the value passed for it. The last two rows declare
    // VT_VARIANT and pass some other type.
    struct Row {
        VARTYPE declared;
        CComVariant given;
    };
    DECIMAL dec{};
    dec.scale = 2;
    dec.Lo64 = 12345;
    CComVariant decimal;
    decimal.decVal = dec;
    // A DECIMAL covers the whole VARIANT, including vt, so the type has to be set after the value
    // or it would be overwritten.
    decimal.vt = VT_DECIMAL;
    const std::vector<Row> rows = {
        {VT_I2, I2(-7)},          {VT_I4, I4(123456)},         {VT_R8, R8(2.5)},        {VT_BOOL, Bool(true)},
        {VT_CY, Cy(987654321)},   {VT_DATE, Date(45000.25)},   {VT_BSTR, Str(u"text")}, {VT_VARIANT, decimal},
        {VT_VARIANT, UI8(1ull << 40)},
    };
    std::vector<DispParam> params;
    for (const auto& r : rows) params.push_back(DispParam{r.declared});
    std::vector<CComVariant> seen;
    int calls = 0;
    DispatchTable table;
    // The handler captures locals by reference and asks for no target object, which is why the
    // table can be invoked with a null one below.
    table.Method(u"Many", 1, VT_EMPTY, params, [&](DispCall& c) {
        ++calls;
        for (UINT i = 0; i < c.ArgCount(); ++i) seen.emplace_back(c.Arg(i));
    });
    std::vector<VARIANT> rg;
    // Filled from the last row to the first, so rg[0] is the VT_UI8 value and rg[1] the decimal.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) rg.push_back(it->given);
    DISPPARAMS dp{rg.data(), nullptr, static_cast<UINT>(rg.size()), 0};
    UINT argErr = 0xFFFF;
    ASSERT_EQ(table.Invoke(nullptr, 1, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, &argErr, nullptr), S_OK);
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].vt, rows[i].given.vt);
        // The copy in seen has its own string, so the pointers differ and the text is compared;
        // the other types must match byte for byte.
        if (rows[i].given.vt == VT_BSTR) EXPECT_EQ(Text(seen[i].bstrVal), Text(rows[i].given.bstrVal));
        else EXPECT_EQ(std::memcmp(&seen[i], &rows[i].given, sizeof(VARIANT)), 0) << "changed on the way";
    }

    // Damages the decimal, whose parameter is a VT_VARIANT: even a parameter open to different
    // types refuses an unknown one. The original is kept and put back afterwards.
    VARIANT bad = rg[1];
    rg[1].vt = 0x7F;  // no such type
    EXPECT_EQ(table.Invoke(nullptr, 1, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, &argErr, nullptr),
              DISP_E_BADVARTYPE);
    EXPECT_EQ(argErr, 1u);
    // The one call counted is the earlier successful Invoke.
    EXPECT_EQ(calls, 1) << "the member ran with a bad argument";
    rg[1] = bad;
}

TEST_F(DispatchTest, PropertiesTakeTheirValueFromThePutArgument)
{
    Call call;
    // The setter sees the named value as its argument 0, since Name takes no index.
    call.named = {{DISPID_PROPERTYPUT, I4(77)}};
    ASSERT_EQ(call.Run(disp_, kName, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(object_->name, u"77") << "coerced to the property's type";
    call.named = {};
    ASSERT_EQ(call.Run(disp_, kName, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_TRUE(SameVariant(call.result, Str(u"77")));

    // A positional argument is not taken for the new value, even with DISPATCH_PROPERTYPUT, so the
    // value counts as missing.
    call.args = {Str(u"no name")};
    EXPECT_EQ(call.Run(disp_, kName, DISPATCH_PROPERTYPUT), DISP_E_PARAMNOTOPTIONAL) << "the value must be named";
    call.args = {};
    call.named = {{DISPID_PROPERTYPUT, I4(1)}};
    EXPECT_EQ(call.Run(disp_, kCount, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND) << "read-only";

    // Set x.Child = obj keeps a reference; a put falls back on putref.
    {
        class Other : public Counted {};
        CComPtr<IDispatch> other;
        other.Attach(new Other);
        call.named = {{DISPID_PROPERTYPUT, CComVariant(other.Get())}};
        ASSERT_EQ(call.Run(disp_, kChild, DISPATCH_PROPERTYPUTREF), S_OK);
        EXPECT_EQ(object_->child.Get(), other.Get());
        // An empty value reads as a null object, which makes this put clear the child.
        call.named = {{DISPID_PROPERTYPUT, Empty()}};
        ASSERT_EQ(call.Run(disp_, kChild, DISPATCH_PROPERTYPUT), S_OK);
        EXPECT_EQ(object_->child.Get(), nullptr);
        call.named = {{DISPID_PROPERTYPUT, CComVariant(other.Get())}};
        ASSERT_EQ(call.Run(disp_, kChild, DISPATCH_PROPERTYPUTREF), S_OK);
        call.named = {};
        ASSERT_EQ(call.Run(disp_, kChild, DISPATCH_PROPERTYGET), S_OK);
        EXPECT_EQ(call.result.vt, VT_DISPATCH);
        EXPECT_EQ(call.result.pdispVal, other.Get());
    }
    // The block's own pointer is gone and named was emptied, so the result and the child hold the
    // last references to the other object; dropping both ends it here.
    call.result.Clear();
    object_->child.Release();
}

TEST_F(DispatchTest, DefaultMemberAnswersDispidValue)
{
    Call call;
    call.args = {I4(1)};
    // Combining both flags lets the default property be read with call syntax.
    ASSERT_EQ(call.Run(disp_, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_TRUE(SameVariant(call.result, I4(20)));
    call.args = {I4(9)};
    EXPECT_EQ(call.Run(disp_, DISPID_VALUE, DISPATCH_PROPERTYGET), DISP_E_BADINDEX);
    // The position comes from the DispatchError thrown in Item's getter.
    EXPECT_EQ(call.argErr, 0u);
}

TEST_F(DispatchTest, ArgumentsToAPropertyWithoutParametersGoToItsValue)
{
    Call call;
    call.args = {I4(2)};
    // Self declares no parameters but returns an object, so the argument is passed on to that
    // object's default member, and index 2 gives 30.
    ASSERT_EQ(call.Run(disp_, kSelf, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK) << "Self(2) is Self.Item(2)";
    EXPECT_TRUE(SameVariant(call.result, I4(30)));
    call.args = {I4(0)};
    call.named = {{DISPID_PROPERTYPUT, I4(99)}};
    // For a put, Self is first read to get the object and Item is then set on it. The setter
    // receives the index 0 as its first argument and the value 99 as its second.
    ASSERT_EQ(call.Run(disp_, kSelf, DISPATCH_PROPERTYPUT), S_OK) << "Self(0) = 99";
    EXPECT_EQ(object_->items[0], 99);
    call.named = {};
    call.args = {I4(1)};
    // Count yields a number, which has no default member to pass the argument on to.
    EXPECT_EQ(call.Run(disp_, kCount, DISPATCH_PROPERTYGET), DISP_E_BADPARAMCOUNT) << "Count returns no object";
}

TEST_F(DispatchTest, NewEnumHandsOutAVariantEnumerator)
{
    Call call;
    ASSERT_EQ(call.Run(disp_, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    // The member returns a plain IUnknown, so the caller has to query it for IEnumVARIANT.
    ASSERT_EQ(call.result.vt, VT_UNKNOWN);
    CComPtr<IEnumVARIANT> e;
    ASSERT_EQ(call.result.punkVal->QueryInterface(IID_PPV_ARGS(&e)), S_OK);
    VARIANT got[3];
    ULONG fetched = 0;
    ASSERT_EQ(e->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_TRUE(SameVariant(got[0], I4(10)));
    EXPECT_TRUE(SameVariant(got[1], I4(20)));
    CComPtr<IEnumVARIANT> clone;
    // Cloned after two items were read, so the clone stands at 30 and stays there while the
    // original runs to its end.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // One item is left of the three asked for: it is delivered, and S_FALSE says the request was
    // not met in full.
    EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_TRUE(SameVariant(got[0], I4(30)));
    // The count pointer may be null when a single item is requested.
    EXPECT_EQ(e->Next(1, got, nullptr), S_FALSE);
    ASSERT_EQ(clone->Next(1, got, nullptr), S_OK) << "a clone keeps its own place";
    EXPECT_TRUE(SameVariant(got[0], I4(30)));
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(2), S_OK);
    // Only one item is left after skipping two, so this runs off the end and the Next below finds
    // nothing.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(DispatchTest, ThrownExceptionsFillExcepInfo)
{
    Call call;
    ASSERT_EQ(call.Run(disp_, kFail, DISPATCH_METHOD), DISP_E_EXCEPTION);
    // wCode and scode are alternatives: an error number leaves scode at zero, and in the second
    // case below the SCODE leaves wCode at zero.
    EXPECT_EQ(call.excep.wCode, 1001);
    EXPECT_EQ(call.excep.scode, 0);
    // The exception named no source, so the one set on the table is used.
    EXPECT_EQ(Text(call.excep.bstrSource), u"Test.Collection");
    EXPECT_EQ(Text(call.excep.bstrDescription), u"Bad thing");
    // An error number is folded into an HRESULT with the base 0x800A0000; 1001 is 0x3E9, giving
    // 0x800A03E9.
    EXPECT_EQ(ExcepInfoResult(call.excep), static_cast<HRESULT>(0x800A03E9));

    call.args = {Bool(true)};
    ASSERT_EQ(call.Run(disp_, kFail, DISPATCH_METHOD), DISP_E_EXCEPTION);
    EXPECT_EQ(call.excep.wCode, 0);
    EXPECT_EQ(call.excep.scode, E_ACCESSDENIED);
    EXPECT_EQ(Text(call.excep.bstrSource), u"Custom");
    EXPECT_EQ(ExcepInfoResult(call.excep), E_ACCESSDENIED);

    call.args = {};
    ASSERT_EQ(call.Run(disp_, kCrash, DISPATCH_METHOD), DISP_E_EXCEPTION);
    // An ordinary C++ exception does not escape through Invoke: it is reported as E_FAIL with its
    // what() text as description.
    EXPECT_EQ(call.excep.scode, E_FAIL);
    EXPECT_EQ(Text(call.excep.bstrDescription), u"broken");

    // Without an EXCEPINFO the call still fails the same way.
    DISPPARAMS none{};
    EXPECT_EQ(disp_->Invoke(kFail, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

TEST(ExcepInfoTest, DeferredFillRunsOnce)
{
    // Static so that the lambda needs no capture, without which it could not become the plain
    // function pointer that EXCEPINFO holds.
    static int fills = 0;
    EXCEPINFO info{};
    info.pfnDeferredFillIn = [](EXCEPINFO* e) -> HRESULT {
        ++fills;
        e->wCode = 1000;
        e->bstrDescription = SysAllocString(u"late");
        return S_OK;
    };
    ExcepInfoFill(&info);
    // The first call set pfnDeferredFillIn to null, so there is nothing left to run and the
    // strings are not allocated twice.
    ExcepInfoFill(&info);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(info.pfnDeferredFillIn, nullptr);
    EXPECT_EQ(Text(info.bstrDescription), u"late");
    EXPECT_EQ(ExcepInfoResult(info), static_cast<HRESULT>(0x800A03E8));
    ExcepInfoClear(&info);
    EXPECT_EQ(info.bstrDescription, nullptr);
}

TEST_F(DispatchTest, TypeInfoDescribesTheMembers)
{
    UINT count = 0;
    ASSERT_EQ(disp_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(disp_->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_EQ(attr->cFuncs, object_->GetTable().Members().size());
    // The attributes belong to the type information and go back to the ITypeInfo that gave them
    // out.
    info->ReleaseTypeAttr(attr);

    // There is room for four names, but Add has three: its own, followed by its parameters in
    // order.
    BSTR names[4] = {};
    UINT got = 0;
    ASSERT_EQ(info->GetNames(kAdd, names, 4, &got), S_OK);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(Text(names[0]), u"Add");
    EXPECT_EQ(Text(names[1]), u"a");
    EXPECT_EQ(Text(names[2]), u"b");
    for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);

    bool sawAdd = false;
    // Function descriptions are fetched by index, not by DISPID, so the loop searches for Add by
    // its memid.
    for (UINT i = 0; i < object_->GetTable().Members().size(); ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
        if (f->memid == kAdd) {
            sawAdd = true;
            EXPECT_EQ(f->invkind, INVOKE_FUNC);
            EXPECT_EQ(f->cParams, 2);
            // Both parameters are counted here, and the optional b is counted again in cParamsOpt.
            EXPECT_EQ(f->cParamsOpt, 1);
            EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_I4);
            EXPECT_EQ(f->lprgelemdescParam[1].paramdesc.wParamFlags & PARAMFLAG_FOPT, PARAMFLAG_FOPT);
        }
        info->ReleaseFuncDesc(f);
    }
    EXPECT_TRUE(sawAdd);
    FUNCDESC* none = nullptr;
    EXPECT_EQ(info->GetFuncDesc(100, &none), TYPE_E_ELEMENTNOTFOUND);

    // Invoke through the type information reaches the object.
    CComVariant result;
    DISPPARAMS dp{};
    ASSERT_EQ(info->Invoke(disp_.Get(), kCount, DISPATCH_PROPERTYGET, &dp, &result, nullptr, nullptr), S_OK);
    EXPECT_TRUE(SameVariant(result, I4(3)));
}

TEST_F(DispatchTest, ClassInfoNamesTheEventInterface)
{
    static const CLSID clsid = {0x1234, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    static const IID events = {0x5678, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    DispatchTable eventTable;
    // The handler is empty because this table only describes the events; the sinks are the ones
    // that carry them out.
    eventTable.Method(u"OnChange", 1, VT_EMPTY, {DispParam{VT_BSTR, false, u"what"}}, {});
    CComPtr<IProvideClassInfo> provider;
    EXPECT_EQ(disp_->QueryInterface(IID_PPV_ARGS(&provider)), E_NOINTERFACE) << "only once class info is set";
    object_->SetClassInfo(clsid, u"Collection", &eventTable, events);
    ASSERT_EQ(disp_->QueryInterface(IID_PPV_ARGS(&provider)), S_OK);
    CComPtr<ITypeInfo> cls;
    ASSERT_EQ(provider->GetClassInfo(&cls), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(cls->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->guid, clsid);
    // The class lists two interfaces, with the event interface at index 1.
    EXPECT_EQ(attr->cImplTypes, 2);
    cls->ReleaseTypeAttr(attr);
    INT flags = 0;
    // The source flag marks an interface that the object calls rather than implements, and the
    // default flag marks it as the one to connect to.
    ASSERT_EQ(cls->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    HREFTYPE ref = 0;
    // Reaching the described interface takes two steps: the index gives a reference handle, and
    // GetRefTypeInfo turns the handle into type information.
    ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
    CComPtr<ITypeInfo> source;
    ASSERT_EQ(cls->GetRefTypeInfo(ref, &source), S_OK);
    ASSERT_EQ(source->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, events);
    source->ReleaseTypeAttr(attr);
    BSTR name = nullptr;
    ASSERT_EQ(source->GetDocumentation(1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), u"OnChange");
    SysFreeString(name);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"onchange"), const_cast<LPOLESTR>(u"WHAT")};
    MEMBERID ids[2];
    // As with the object itself, case is ignored, the first id is the member's DISPID and the
    // second the position of its parameter.
    ASSERT_EQ(source->GetIDsOfNames(names, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 0);
}

TEST_F(DispatchTest, ReferenceCountsBalance)
{
    // The test's own pointer is the single reference at this point, so the counts returned are
    // exact.
    EXPECT_EQ(disp_->AddRef(), 2u);
    EXPECT_EQ(disp_->Release(), 1u);
    CComPtr<IDispatchEx> ex;
    ASSERT_EQ(disp_.QueryInterface(&ex), S_OK);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(disp_.QueryInterface(&unknown), S_OK);
    // COM compares objects by their IUnknown pointer, so the same one must come back whichever
    // interface was asked.
    EXPECT_EQ(static_cast<IUnknown*>(ex.Get()), unknown.Get()) << "one identity";
    CComPtr<IStream> nope;
    EXPECT_EQ(disp_.QueryInterface(&nope), E_NOINTERFACE);
    // A failed query must leave a null pointer, since a caller may release whatever it finds
    // there.
    EXPECT_EQ(nope.Get(), nullptr);
    EXPECT_EQ(disp_->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

}  // namespace
