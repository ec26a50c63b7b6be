// A command target answers further interfaces through its IDispatch: the
// interface a class hands out shares the object's one reference count, and
// an interface it does not know is refused without touching the count.
#include "platform/com/objidl.h"
#include "platform/mfc/afxdisp.h"

#include <gtest/gtest.h>

namespace {

class CPersisting : public CCmdTarget {
public:
    explicit CPersisting(bool* gone) : m_gone(gone) { EnableAutomation(); }
    ~CPersisting() override { *m_gone = true; }
    IUnknown* GetInterfaceHook(const void* iid) override
    {
        return *static_cast<const IID*>(iid) == IID_IPersistStreamInit ? &m_persist : nullptr;
    }

    struct Persist final : IPersistStreamInit {
        CPersisting* owner = nullptr;
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return owner->GetIDispatch(FALSE)->QueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return owner->ExternalAddRef(); }
        ULONG Release() override { return owner->ExternalRelease(); }
        HRESULT GetClassID(CLSID*) override { return S_OK; }
        HRESULT IsDirty() override { return S_FALSE; }
        HRESULT Load(IStream*) override { return S_OK; }
        HRESULT Save(IStream*, BOOL) override { return S_OK; }
        HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT InitNew() override { return S_OK; }
    } m_persist;

    bool* m_gone;
};

TEST(CmdTargetInterfaces, FurtherInterfacesShareTheObjectsCount)
{
    bool gone = false;
    auto* object = new CPersisting(&gone);
    object->m_persist.owner = object;
    IDispatch* d = object->GetIDispatch(FALSE); // takes over the first reference

    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(persist, &object->m_persist);
    EXPECT_EQ(object->m_dwRef, 2);
    // Back from the further interface to the dispatch: the same object.
    IDispatch* again = nullptr;
    ASSERT_EQ(persist->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, d);
    again->Release();

    IPersistStream* unknown = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(object->m_dwRef, 2);

    d->Release();
    EXPECT_FALSE(gone);
    persist->Release(); // the last reference, through the further interface
    EXPECT_TRUE(gone);
}

} // namespace
