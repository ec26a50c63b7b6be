// Stream persistence for a program object that stores itself through the
// framework archive: loading and saving through IPersistStreamInit run the
// object's Serialize over the stream. The object always counts as changed,
// has no maximum size, and a new object needs no initialising. The owner
// answers for the interface from its GetInterfaceHook; the interface shares
// the owner's reference count.
#pragma once

#include "platform/com/objidl.h"

class CCmdTarget;

class ArchiveStreamPersist final : public IPersistStreamInit {
public:
    ArchiveStreamPersist(CCmdTarget& owner, const CLSID& clsid) : m_owner(owner), m_clsid(clsid) {}
    ArchiveStreamPersist(const ArchiveStreamPersist&) = delete;
    ArchiveStreamPersist& operator=(const ArchiveStreamPersist&) = delete;

    // This interface for IPersist and IPersistStreamInit, else null.
    IUnknown* Answer(const void* iid);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return S_OK; }
    // Reads from the stream's position; the stream is left after the object.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }

private:
    CCmdTarget& m_owner;
    CLSID m_clsid;
};
