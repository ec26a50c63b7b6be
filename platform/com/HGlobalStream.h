// IStream over a global memory block (CreateStreamOnHGlobal). Clones share
// the block and have their own position.
#pragma once

#include "platform/com/objidl.h"

#include <atomic>
#include <memory>

class HGlobalStream final : public IStream {
public:
    static HRESULT Create(HGLOBAL global, BOOL deleteOnRelease, IStream** out);
    // The block under a stream made here, or null for other streams.
    static HGLOBAL BlockOf(IStream* stream);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    HRESULT Clone(IStream** copy) override;

private:
    struct Block;
    explicit HGlobalStream(std::shared_ptr<Block> block, ULONGLONG position = 0);
    ~HGlobalStream() override;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Block> block_;
    ULONGLONG position_;
};
