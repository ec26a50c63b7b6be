// What every moniker of the program has in common: the display name cached
// in task-allocator memory, and from it the persistent form (tag 16, the
// name's byte length, the UTF-16 name), the hash, the comparison data,
// equality and marshalling by value. A moniker class gives its class id,
// its display name and its parsing of display names.
#pragma once

#include "platform/com/objidl.h"

class CComMonikerRootBase : public IMoniker, public IParseDisplayName, public IROTData, public IMarshal {
public:
    // The tag the persistent form begins with.
    static constexpr DWORD kPersistTag = 16;
    // Comparison data read from each moniker by IsEqual, at most.
    static constexpr ULONG kMaxComparisonData = 2048;

    // One identity for all the interfaces: the moniker class's.
    HRESULT QueryInterface(REFIID riid, void** ppv) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // IPersist / IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IMoniker, the members that do not depend on what the moniker names
    HRESULT Reduce(IBindCtx* context, DWORD howFar, IMoniker** left, IMoniker** reduced) override;
    HRESULT ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) override;
    HRESULT Enum(BOOL forward, IEnumMoniker** enumerator) override;
    HRESULT IsEqual(IMoniker* other) override;
    HRESULT Hash(DWORD* hash) override;
    HRESULT IsRunning(IBindCtx* context, IMoniker* left, IMoniker* newlyRunning) override;
    HRESULT GetTimeOfLastChange(IBindCtx* context, IMoniker* left, FILETIME* time) override;
    HRESULT Inverse(IMoniker** inverse) override;
    HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) override;
    HRESULT RelativePathTo(IMoniker* other, IMoniker** relative) override;
    HRESULT IsSystemMoniker(DWORD* kind) override;

    // IParseDisplayName: the moniker's own parsing with nothing to its left.
    HRESULT ParseDisplayName(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** result) override;
    using IMoniker::ParseDisplayName;

    // IROTData: the cached name's UTF-16 form, without its terminating zero
    // (capped at the buffer's size).
    HRESULT GetComparisonData(BYTE* data, ULONG size, ULONG* length) override;

    // IMarshal: by value, as the persistent form.
    HRESULT GetUnmarshalClass(REFIID riid, void* object, DWORD destContext, void* reserved, DWORD flags,
                              CLSID* clsid) override;
    HRESULT GetMarshalSizeMax(REFIID riid, void* object, DWORD destContext, void* reserved, DWORD flags,
                              DWORD* size) override;
    HRESULT MarshalInterface(IStream* stream, REFIID riid, void* object, DWORD destContext, void* reserved,
                             DWORD flags) override;
    HRESULT UnmarshalInterface(IStream* stream, REFIID riid, void** result) override;
    HRESULT ReleaseMarshalData(IStream* stream) override;
    HRESULT DisconnectObject(DWORD reserved) override;

    // The cached display name (null until first needed or loaded).
    LPCOLESTR GetCachedDisplayName() const { return m_pszDisplayName; }

protected:
    CComMonikerRootBase() = default;
    virtual ~CComMonikerRootBase();
    CComMonikerRootBase(const CComMonikerRootBase&) = delete;
    CComMonikerRootBase& operator=(const CComMonikerRootBase&) = delete;

    virtual const CLSID& GetMonikerClassID() const = 0;
    // Fills the cache from the moniker's own GetDisplayName when it is empty.
    HRESULT CacheDisplayName();

    LPOLESTR m_pszDisplayName = nullptr; // task allocator memory
};
