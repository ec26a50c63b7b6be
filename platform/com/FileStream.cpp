/*
 * Opens files as COM streams and serves the IStream calls through the file handle. Both
 * SHCreateStreamOnFile forms go to FileStream::Open, which turns the STGM bits into CreateFile
 * arguments and returns a stream holding one reference for the caller. The file position belongs
 * to the handle, so Read, Write and Seek move the same one, and SetSize puts it back. The stored
 * mode decides whether reading or writing is refused before the handle is touched. The last
 * Release deletes the object, and the destructor closes the handle.
 */
#include "platform/com/FileStream.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/com/objbase.h"

#include "platform/com/comutil.h"

#include <algorithm>

namespace {

HRESULT LastError()
{
    // Call this straight after the failing call, before another one replaces the last error. A
    // zero code becomes E_FAIL, since HRESULT_FROM_WIN32(0) is S_OK and would report the failure
    // as success.
    const DWORD e = GetLastError();
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

}  // namespace

HRESULT FileStream::Open(LPCWSTR path, DWORD mode, DWORD attributes, BOOL create, IStream** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!path || !*path) return E_INVALIDARG;
    DWORD access;
    // The access bits form a number and are not separate flags: 0, 1 and 2 are read, write and
    // read-write, and 3 is refused.
    switch (mode & 0x3) {
    case STGM_READ: access = GENERIC_READ; break;
    case STGM_WRITE: access = GENERIC_WRITE; break;
    case STGM_READWRITE: access = GENERIC_READ | GENERIC_WRITE; break;
    default: return E_INVALIDARG;
    }
    DWORD share;
    switch (mode & 0x70) {
    case STGM_SHARE_EXCLUSIVE: share = 0; break;
    case STGM_SHARE_DENY_WRITE: share = FILE_SHARE_READ; break;
    case STGM_SHARE_DENY_READ: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
    // STGM_CREATE replaces a file that is there and wins over create. With create alone an
    // existing file is an error, and with neither the file must already exist.
    const DWORD disposition = (mode & STGM_CREATE) ? CREATE_ALWAYS : create ? CREATE_NEW : OPEN_EXISTING;
    DWORD flags = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (mode & STGM_DELETEONRELEASE) flags |= FILE_FLAG_DELETE_ON_CLOSE;
    HANDLE file = CreateFile(path, access, share, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    std::u16string name(path);
    *out = new FileStream(file, std::move(name), mode);
    return S_OK;
}

FileStream::FileStream(HANDLE file, std::u16string path, DWORD mode) : file_(file), path_(std::move(path)), mode_(mode) {}

FileStream::~FileStream() { CloseHandle(file_); }

HRESULT FileStream::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FileStream::AddRef() { return ++refs_; }

ULONG FileStream::Release()
{
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT FileStream::Read(void* buffer, ULONG cb, ULONG* read)
{
    if (read) *read = 0;
    if (!buffer && cb) return STG_E_INVALIDPOINTER;
    if ((mode_ & 0x3) == STGM_WRITE) return STG_E_ACCESSDENIED;
    DWORD got = 0;
    // End of file is a success with fewer bytes: with 10 bytes left, a request for 64 gives S_OK
    // and 10 in *read, and the next one gives 0.
    if (!ReadFile(file_, buffer, cb, &got, nullptr)) return LastError();
    if (read) *read = got;
    return S_OK;
}

HRESULT FileStream::Write(const void* buffer, ULONG cb, ULONG* written)
{
    if (written) *written = 0;
    if (!buffer && cb) return STG_E_INVALIDPOINTER;
    if ((mode_ & 0x3) == STGM_READ) return STG_E_ACCESSDENIED;
    DWORD put = 0;
    if (!WriteFile(file_, buffer, cb, &put, nullptr)) return LastError();
    if (written) *written = put;
    return S_OK;
}

HRESULT FileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER now;
    // The STREAM_SEEK_ values equal FILE_BEGIN, FILE_CURRENT and FILE_END, so origin passes
    // through untranslated.
    if (!SetFilePointerEx(file_, move, &now, origin)) return STG_E_INVALIDFUNCTION;
    if (newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(now.QuadPart);
    return S_OK;
}

HRESULT FileStream::SetSize(ULARGE_INTEGER newSize)
{
    if ((mode_ & 0x3) == STGM_READ) return STG_E_ACCESSDENIED;
    LARGE_INTEGER zero{}, here, target;
    if (!SetFilePointerEx(file_, zero, &here, FILE_CURRENT)) return LastError();
    target.QuadPart = static_cast<LONGLONG>(newSize.QuadPart);
    HRESULT hr = S_OK;
    // SetEndOfFile cuts or extends at the file position, so the position is moved to the new size
    // first. The error is taken into hr before the restoring call below can replace it.
    if (!SetFilePointerEx(file_, target, nullptr, FILE_BEGIN) || !SetEndOfFile(file_)) hr = LastError();
    SetFilePointerEx(file_, here, nullptr, FILE_BEGIN);
    return hr;
}

HRESULT FileStream::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    return vesk::com::CopyStream(this, target, cb, read, written);
}

HRESULT FileStream::Commit(DWORD)
{
    // FlushFileBuffers needs write access, so a read-only stream skips it and succeeds.
    if ((mode_ & 0x3) != STGM_READ && !FlushFileBuffers(file_)) return LastError();
    return S_OK;
}

HRESULT FileStream::Revert() { return S_OK; }
HRESULT FileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT FileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT FileStream::Stat(STATSTG* stat, DWORD flags)
{
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) return LastError();
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    GetFileTime(file_, &stat->ctime, &stat->atime, &stat->mtime);
    stat->grfMode = mode_;
    if (!(flags & STATFLAG_NONAME)) {
        // The name without its folder, as stream names are.
        const auto slash = path_.find_last_of(u"/\\");
        const std::u16string leaf = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
        // The caller frees the name with CoTaskMemFree. For a path ending in data\a.bin the leaf
        // is a.bin, and the extra element is for the terminator.
        stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((leaf.size() + 1) * sizeof(OLECHAR)));
        if (!stat->pwcsName) return E_OUTOFMEMORY;
        std::copy(leaf.begin(), leaf.end(), stat->pwcsName);
        stat->pwcsName[leaf.size()] = 0;
    }
    return S_OK;
}

HRESULT FileStream::Clone(IStream** copy)
{
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD attributes, BOOL create, IStream* templ,
                               IStream** stream)
{
    if (templ) return E_INVALIDARG;
    return FileStream::Open(file, mode, attributes, create, stream);
}

HRESULT SHCreateStreamOnFile(LPCWSTR file, DWORD mode, IStream** stream)
{
    return FileStream::Open(file, mode, 0, FALSE, stream);
}
