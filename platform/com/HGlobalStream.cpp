/*
 * Keeps a stream's bytes in a movable global block that grows as it is written. The handle, the
 * size and a lock sit in a Block held through a shared_ptr, so a clone sees the same bytes and
 * size, while each stream has its own position. Read and Write take the lock and pin the memory
 * with GlobalLock only for the copy. Growing can replace the handle, so the one in the Block is
 * the one to use. GetHGlobalFromStream gives out that handle without passing on ownership.
 */
#include "platform/com/HGlobalStream.h"

#include "platform/base/globalmem.h"

#include "platform/com/comutil.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

// State shared by a stream and its clones. It goes with the last of them, and the global block is
// freed then only if deleteOnRelease is set.
struct HGlobalStream::Block {
    HGLOBAL global = nullptr;
    bool deleteOnRelease = false;
    ULONGLONG size = 0;  // the stream's size; the block is at least this big
    std::mutex lock;
    ~Block()
    {
        if (deleteOnRelease && global) GlobalFree(global);
    }
};

HRESULT HGlobalStream::Create(HGLOBAL global, BOOL deleteOnRelease, IStream** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    auto block = std::make_shared<Block>();
    if (global) {
        if (GlobalFlags(global) == GMEM_INVALID_HANDLE) return E_INVALIDARG;
        block->global = global;
        // A given block's whole allocated size becomes the stream size, which can be more than was
        // asked of GlobalAlloc, since that may round up.
        block->size = GlobalSize(global);
    } else {
        block->global = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
        if (!block->global) return E_OUTOFMEMORY;
    }
    // Set only once the handle is accepted, so a refused call does not free the caller's block.
    block->deleteOnRelease = deleteOnRelease != FALSE;
    *out = new HGlobalStream(std::move(block));
    return S_OK;
}

HGLOBAL HGlobalStream::BlockOf(IStream* stream)
{
    auto* self = dynamic_cast<HGlobalStream*>(stream);
    return self ? self->block_->global : nullptr;
}

HGlobalStream::HGlobalStream(std::shared_ptr<Block> block, ULONGLONG position)
    : block_(std::move(block)), position_(position)
{
}

HGlobalStream::~HGlobalStream() = default;

HRESULT HGlobalStream::QueryInterface(REFIID riid, void** ppv)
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

ULONG HGlobalStream::AddRef() { return ++refs_; }

ULONG HGlobalStream::Release()
{
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

namespace {

// Grows or shrinks the block to `size` bytes, zeroing what is new.
bool Resize(HGLOBAL& global, ULONGLONG oldSize, ULONGLONG size)
{
    if (size > std::numeric_limits<SIZE_T>::max() / 2) return false;
    if (GlobalSize(global) != size) {
        HGLOBAL grown = GlobalReAlloc(global, static_cast<SIZE_T>(size), GMEM_MOVEABLE);
        if (!grown) return false;
        // Reallocation may return another handle; global refers to the Block's field, so the
        // clones see the new one too.
        global = grown;
    }
    // GlobalReAlloc without GMEM_ZEROINIT leaves added bytes undefined, hence the clearing.
    if (size > oldSize) {
        auto* p = static_cast<unsigned char*>(GlobalLock(global));
        if (!p) return false;
        std::memset(p + oldSize, 0, static_cast<std::size_t>(size - oldSize));
        GlobalUnlock(global);
    }
    return true;
}

}  // namespace

HRESULT HGlobalStream::Read(void* buffer, ULONG cb, ULONG* read)
{
    if (!buffer && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard guard(block_->lock);
    // A position at or past the end gives 0 available, which also keeps the unsigned subtraction
    // from wrapping. With size 10, position 8 and cb 5, n is 2.
    const ULONGLONG available = position_ < block_->size ? block_->size - position_ : 0;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, available));
    if (n) {
        auto* p = static_cast<unsigned char*>(GlobalLock(block_->global));
        if (!p) return E_HANDLE;
        std::memcpy(buffer, p + position_, n);
        GlobalUnlock(block_->global);
        position_ += n;
    }
    if (read) *read = n;
    return S_OK;
}

HRESULT HGlobalStream::Write(const void* buffer, ULONG cb, ULONG* written)
{
    if (written) *written = 0;
    if (!buffer && cb) return STG_E_INVALIDPOINTER;
    if (!cb) return S_OK;
    std::lock_guard guard(block_->lock);
    const ULONGLONG end = position_ + cb;
    // Writing past the end fills the gap with zeros: with size 4, position 10 and cb 3, end is 13,
    // bytes 4 to 12 are cleared and 10 to 12 are then overwritten.
    if (end > block_->size) {
        if (!Resize(block_->global, block_->size, end)) return E_OUTOFMEMORY;
        block_->size = end;
    }
    auto* p = static_cast<unsigned char*>(GlobalLock(block_->global));
    if (!p) return E_HANDLE;
    std::memcpy(p + position_, buffer, cb);
    GlobalUnlock(block_->global);
    position_ = end;
    if (written) *written = cb;
    return S_OK;
}

HRESULT HGlobalStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    std::lock_guard guard(block_->lock);
    long long base;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<long long>(position_); break;
    case STREAM_SEEK_END: base = static_cast<long long>(block_->size); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    const long long target = base + move.QuadPart;
    if (target < 0 || (move.QuadPart > 0 && target < base)) return STG_E_INVALIDFUNCTION;
    // The position may lie past the end; the block does not grow until a Write there.
    position_ = static_cast<ULONGLONG>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
}

HRESULT HGlobalStream::SetSize(ULARGE_INTEGER newSize)
{
    std::lock_guard guard(block_->lock);
    if (!Resize(block_->global, block_->size, newSize.QuadPart)) return E_OUTOFMEMORY;
    // position_ stays put, even if the stream now ends before it.
    block_->size = newSize.QuadPart;
    return S_OK;
}

HRESULT HGlobalStream::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    // The lock is not held here, because Read takes it itself and a std::mutex must not be locked
    // twice by one thread.
    return vesk::com::CopyStream(this, target, cb, read, written);
}

HRESULT HGlobalStream::Commit(DWORD) { return S_OK; }
HRESULT HGlobalStream::Revert() { return S_OK; }
HRESULT HGlobalStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT HGlobalStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT HGlobalStream::Stat(STATSTG* stat, DWORD)
{
    if (!stat) return STG_E_INVALIDPOINTER;
    std::lock_guard guard(block_->lock);
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = block_->size;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

HRESULT HGlobalStream::Clone(IStream** copy)
{
    if (!copy) return STG_E_INVALIDPOINTER;
    *copy = new HGlobalStream(block_, position_);
    return S_OK;
}

// ---------------------------------------------------------------------------
HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, IStream** stream)
{
    return HGlobalStream::Create(global, deleteOnRelease, stream);
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* global)
{
    if (!global) return E_INVALIDARG;
    *global = stream ? HGlobalStream::BlockOf(stream) : nullptr;
    return *global ? S_OK : E_INVALIDARG;
}
