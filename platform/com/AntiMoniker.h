// The anti-moniker: the inverse of a simple moniker. Composed to the right
// of a moniker it takes that moniker's last piece away; a moniker of n of
// them (as a stored one may be) takes n pieces. Its display name is "\.."
// for each; its stored form is the count.
#pragma once

#include "platform/com/SystemMoniker.h"

class AntiMoniker final : public SystemMoniker {
public:
    // One reference, the caller's.
    static AntiMoniker* Create(DWORD count = 1);
    // The count of an anti-moniker; 0 for another moniker.
    static DWORD CountOf(IMoniker* moniker);

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void** result) override;
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** result) override;
    HRESULT Enum(BOOL forward, IEnumMoniker** enumerator) override;
    HRESULT IsEqual(IMoniker* other) override;
    HRESULT Hash(DWORD* hash) override;
    HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    HRESULT Inverse(IMoniker** inverse) override;
    HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) override;
    HRESULT IsSystemMoniker(DWORD* kind) override;

private:
    explicit AntiMoniker(DWORD count) : count_(count) {}
    DWORD count_;
};
