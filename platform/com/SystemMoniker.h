// What the layer's own monikers (the anti-moniker and the generic
// composite) have in common: reference counting, the interfaces they
// answer, reduction to themselves, composition into a generic composite,
// and the common prefix and relative path computed from their pieces.
#pragma once

#include "platform/com/objidl.h"

#include <atomic>

class SystemMoniker : public IMoniker {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Reduce(IBindCtx* context, DWORD howFar, IMoniker** left, IMoniker** reduced) override;
    HRESULT ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) override;
    HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
    HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) override;
    HRESULT RelativePathTo(IMoniker* other, IMoniker** relative) override;
    HRESULT ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker** result) override;

protected:
    SystemMoniker() = default;
    virtual ~SystemMoniker() = default;

private:
    std::atomic<ULONG> refs_{1};
};
