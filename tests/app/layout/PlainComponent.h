// A component for layout tests: an object with no interface but IUnknown,
// which counts its references.
#pragma once

#include "platform/com/oaidl.h"

class PlainComponent : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown ? this : nullptr;
        if (*ppv) AddRef();
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};
