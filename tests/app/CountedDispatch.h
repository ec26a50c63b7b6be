// A dispatch object that only counts its references, for tests that check
// that a record holding a script value gives its reference back when freed.
#pragma once

#include "platform/com/oaidl.h"

#include <atomic>

class CountedDispatch : public IDispatch {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    std::atomic<int> refs{1};
};
