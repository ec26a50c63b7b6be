// The generic composite: two or more monikers, none of them a composite, in
// order from left to right. It names what its last piece names with the
// pieces before it to its left. Built by CreateGenericComposite, which also
// gives the common prefix and relative path of any two monikers from their
// pieces.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/SystemMoniker.h"

#include <vector>

class GenericCompositeMoniker final : public SystemMoniker {
public:
    using Pieces = std::vector<CComPtr<IMoniker>>;

    // The pieces of a moniker: a composite's own, one anti-moniker for each
    // piece an anti-moniker takes away, else the moniker itself.
    static Pieces PiecesOf(IMoniker* moniker);
    // A moniker of the pieces as they are (none: null; one: that one; more:
    // a new composite), one reference the caller's.
    static IMoniker* Of(const Pieces& pieces);

    HRESULT GetClassID(CLSID* clsid) override;
    // A composite is not stored here: E_NOTIMPL.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** result) override;
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** result) override;
    HRESULT Enum(BOOL forward, IEnumMoniker** enumerator) override;
    HRESULT IsEqual(IMoniker* other) override;
    HRESULT Hash(DWORD* hash) override;
    HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return MK_E_UNAVAILABLE; }
    HRESULT Inverse(IMoniker** inverse) override;
    HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) override;
    HRESULT IsSystemMoniker(DWORD* kind) override;

private:
    explicit GenericCompositeMoniker(Pieces pieces) : pieces_(std::move(pieces)) {}
    // The last piece bound with the pieces before it (and `left`) to its left.
    template <class Bind>
    HRESULT BindLast(IMoniker* left, void** result, Bind bind);
    Pieces pieces_;
};
