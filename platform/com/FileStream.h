// IStream over a file handle (SHCreateStreamOnFile(Ex)).
#pragma once

#include "platform/com/objidl.h"

#include <atomic>
#include <string>

// One open file behind a reference count. The destructor is private, so the object must live on
// the heap and end through Release.
class FileStream final : public IStream {
public:
    static HRESULT Open(LPCWSTR path, DWORD mode, DWORD attributes, BOOL create, IStream** out);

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
    // Not supported by file streams (E_NOTIMPL), as elsewhere.
    HRESULT Clone(IStream** copy) override;

private:
    // Takes over the handle, which the destructor closes; the count already stands at one for the
    // caller of Open.
    FileStream(HANDLE file, std::u16string path, DWORD mode);
    ~FileStream() override;

    std::atomic<ULONG> refs_{1};
    HANDLE file_;
    // The path as given to Open; Stat takes the stream's name from it.
    std::u16string path_;
    // The STGM bits from Open, checked on reading and writing and handed back by Stat.
    DWORD mode_;
};
