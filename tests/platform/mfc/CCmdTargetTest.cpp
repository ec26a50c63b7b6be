// A command target's IDispatch answers QueryInterface for the further
// interfaces the object names through GetInterfaceHook, with the object's
// own reference count; other interfaces stay unknown.
#include "platform/com/objidl.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/afxdisp.h"

#include <gtest/gtest.h>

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
