// Asynchronous monikers: what a document that loads itself from a moniker
// answers.
#pragma once

#include "platform/com/objidl.h"

constexpr IID IID_IPersistMoniker = {0x79EAC9C9, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

struct IPersistMoniker : IUnknown {
    static constexpr const IID& kIID = IID_IPersistMoniker;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    // Binds the moniker and shows what it names: its display name is the
    // document's address, its storage the document's bytes.
    virtual HRESULT Load(BOOL fullyAvailable, IMoniker* moniker, IBindCtx* context, DWORD mode) = 0;
    virtual HRESULT Save(IMoniker* moniker, IBindCtx* context, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(IMoniker* moniker, IBindCtx* context) = 0;
    virtual HRESULT GetCurMoniker(IMoniker** moniker) = 0;
};
