// A command target's IDispatch answers QueryInterface for the further
// interfaces the object names through GetInterfaceHook, with the object's
// own reference count; other interfaces stay unknown.
#include "platform/com/objidl.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/afxdisp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class Persisting;

// IPersist of the object, counted on the object.
class PersistPart final : public IPersist {
public:
    explicit PersistPart(CCmdTarget& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return m_owner.GetIDispatch(FALSE)->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_owner.ExternalAddRef(); }
    ULONG Release() override { return m_owner.ExternalRelease(); }
    HRESULT GetClassID(CLSID* clsid) override
    {
        *clsid = CLSID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        return S_OK;
    }

private:
    CCmdTarget& m_owner;
};

class Persisting : public CCmdTarget {
public:
    Persisting(bool& gone) : m_gone(gone) { EnableAutomation(); }
    ~Persisting() override { m_gone = true; }
    IUnknown* GetInterfaceHook(const void* iid) override
    {
        return *static_cast<const IID*>(iid) == IID_IPersist ? static_cast<IPersist*>(&m_part) : nullptr;
    }
    DECLARE_DISPATCH_MAP()

private:
    bool& m_gone;
    PersistPart m_part{*this};
};

BEGIN_DISPATCH_MAP(Persisting, CCmdTarget)
END_DISPATCH_MAP()

TEST(CCmdTargetTest, FurtherInterfacesComeFromTheInterfaceHookAndShareTheCount)
{
    bool gone = false;
    auto* object = new Persisting(gone);
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    IPersist* persist = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_NE(persist, nullptr);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid.Data1, 0x12345678u);
    // Back to the dispatch through the further interface.
    IDispatch* again = nullptr;
    EXPECT_EQ(persist->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, dispatch);
    again->Release();
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(dispatch->QueryInterface(IID_IPersistStreamInit, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The creator's reference goes; the interface still holds the object.
    object->ExternalRelease();
    EXPECT_FALSE(gone);
    persist->Release();
    EXPECT_TRUE(gone);

    // A plain command target answers for none.
    auto* plain = new CCmdTarget;
    EXPECT_EQ(plain->GetInterfaceHook(&IID_IPersist), nullptr);
    plain->ExternalRelease();
}

} // namespace

namespace {

// A dispatch-enabled base whose constructor turns automation on, and a class
// derived from it that adds a member and declares one of the base's again.
class ScriptBase : public CCmdTarget {
public:
    ScriptBase() { EnableAutomation(); }
    BSTR Name() { return SysAllocString(u"base"); }
    long GetCount() { return 3; }
    DECLARE_DISPATCH_MAP()
};

BEGIN_DISPATCH_MAP(ScriptBase, CCmdTarget)
    DISP_FUNCTION(ScriptBase, "Name", Name, VT_BSTR, VTS_NONE)
    DISP_PROPERTY_EX(ScriptBase, "Count", GetCount, SetNotSupported, VT_I4)
END_DISPATCH_MAP()

class ScriptDerived : public ScriptBase {
public:
    BSTR DerivedName() { return SysAllocString(u"derived"); }
    long Extra() { return 7; }
    DECLARE_DISPATCH_MAP()
};

BEGIN_DISPATCH_MAP(ScriptDerived, ScriptBase)
    DISP_FUNCTION(ScriptDerived, "Extra", Extra, VT_I4, VTS_NONE)
    DISP_FUNCTION(ScriptDerived, "Name", DerivedName, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

// Calls a member without arguments by name; the result as text ("" and the
// HRESULT when the call fails).
std::pair<HRESULT, std::u16string> CallByName(IDispatch* dispatch, const char16_t* name, WORD flags)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(name))};
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return {hr, u""};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    hr = dispatch->Invoke(id, IID_NULL, 0, flags, &none, &result, nullptr, nullptr);
    std::u16string text;
    if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&result, &result, 0, VT_BSTR)))
        text = reinterpret_cast<const char16_t*>(result.bstrVal);
    VariantClear(&result);
    return {hr, text};
}

TEST(CCmdTargetTest, TheMostDerivedDispatchMapServesTheObject)
{
    struct Case {
        bool derived;
        const char16_t* name;
        WORD flags;
        HRESULT hr;
        std::u16string text;
    };
    const Case cases[] = {
        {false, u"Name", DISPATCH_METHOD, S_OK, u"base"},
        {false, u"Count", DISPATCH_PROPERTYGET, S_OK, u"3"},
        {false, u"Extra", DISPATCH_METHOD, DISP_E_UNKNOWNNAME, u""},
        // The derived class's own member, its replacement of the base's,
        // and the base's member it keeps.
        {true, u"Extra", DISPATCH_METHOD, S_OK, u"7"},
        {true, u"name", DISPATCH_METHOD, S_OK, u"derived"},
        {true, u"Count", DISPATCH_PROPERTYGET, S_OK, u"3"},
    };
    for (const Case& c : cases) {
        CCmdTarget* object = c.derived ? static_cast<CCmdTarget*>(new ScriptDerived) : new ScriptBase;
        IDispatch* dispatch = object->GetIDispatch(FALSE);
        ASSERT_NE(dispatch, nullptr);
        const auto [hr, text] = CallByName(dispatch, c.name, c.flags);
        EXPECT_EQ(hr, c.hr) << (c.derived ? "derived " : "base ") << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_TRUE(text == c.text) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        object->ExternalRelease();
    }

    // The replacement keeps the base member's DISPID, so a caller that
    // looked the name up once reaches the derived member.
    auto* derived = new ScriptDerived;
    DISPID baseId = DISPID_UNKNOWN, derivedId = DISPID_UNKNOWN;
    EXPECT_EQ(ScriptBase::GetThisDispatchTable().IdOfName(u"Name", false, &baseId), S_OK);
    EXPECT_EQ(ScriptDerived::GetThisDispatchTable().IdOfName(u"Name", false, &derivedId), S_OK);
    EXPECT_EQ(baseId, derivedId);
    EXPECT_EQ(ScriptDerived::GetThisDispatchTable().Ids().size(), 3u);
    EXPECT_EQ(CCmdTarget::FromIDispatch(derived->GetIDispatch(FALSE)), derived);
    derived->ExternalRelease();
}

TEST(CCmdTargetTest, ThreadsAskingForTheDispatchAtOnceGetTheSameOne)
{
    auto* object = new ScriptDerived;
    IDispatch* seen[4] = {};
    {
        std::vector<std::jthread> threads;
        for (IDispatch*& slot : seen) threads.emplace_back([&slot, object] { slot = object->GetIDispatch(TRUE); });
    }
    for (IDispatch* d : seen) {
        EXPECT_EQ(d, seen[0]);
        d->Release();
    }
    // Before EnableAutomation there is none.
    auto* plain = new CCmdTarget;
    EXPECT_EQ(plain->GetIDispatch(FALSE), nullptr);
    plain->ExternalRelease();
    object->ExternalRelease();
}

} // namespace
