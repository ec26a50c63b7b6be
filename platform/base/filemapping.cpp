/*
 * Shares memory between processes by mapping files with mmap, using file locks to tell whether a
 * name is still in use. CreateFileMapping and OpenFileMapping fill a MappingObject and register it
 * as a handle; MapViewOfFile maps its descriptor and records the view in a table keyed by start
 * address. Handle and views hold the object through shared_ptr, so its destructor, which may take
 * the name away, runs once the last of them lets go. The view table is read and changed under
 * ViewsLock.
 */
#include "platform/base/filemapping.h"

#include "platform/base/handle.h"
#include "platform/base/runtimedir.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vesk {
namespace {

constexpr uint64_t kGranularity = 65536;

// The memory of one mapping: a file in the runtime folder for a named one,
// an anonymous memory file otherwise. Every process that has a named mapping
// open holds a shared lock on byte 0 of its file; whoever can lock it
// exclusively is alone with it.
class MappingObject final : public KernelObject {
public:
    // The exclusive lock is tried without waiting: while another holder has its shared lock it
    // fails, and the file stays. The unlink comes before close, with the lock still held, so an
    // opener that was waiting finds through SameFile that its file has lost the name, and tries
    // again.
    ~MappingObject() override
    {
        if (fd_ < 0) return;
        // The last holder anywhere takes the name away, as the object goes.
        if (!path_.empty() && LockFileByte(fd_, F_WRLCK, 0, false) && SameFile(fd_, path_)) unlink(path_.c_str());
        close(fd_);
    }

    // Tells whether the path still leads to the file behind the descriptor. Between open and lock,
    // the name may have been removed or given to a new file.
    static bool SameFile(int fd, const std::string& path)
    {
        struct stat a {}, b {};
        return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Opens (or, with `create`, creates) the named mapping's file.
    bool OpenNamed(const std::string& path, bool create, uint64_t size, bool& existed)
    {
        // A file just taken away by its last holder is found again by name.
        for (int attempt = 0; attempt < 16; ++attempt) {
            int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
            if (fd < 0) return FailFromErrno(errno);
            if (LockFileByte(fd, F_WRLCK, 0, false)) {
                // Nobody holds it: whatever is there is left from the past.
                if (!SameFile(fd, path)) {
                    close(fd);
                    continue;
                }
                if (!create) {
                    unlink(path.c_str());
                    close(fd);
                    SetLastError(ERROR_FILE_NOT_FOUND);
                    return false;
                }
                // Cutting to 0 first drops what earlier holders left, so the file grows back as
                // zeros; going straight to `size` would keep old bytes.
                if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
                    const int err = errno;
                    close(fd);
                    return FailFromErrno(err);
                }
                LockFileByte(fd, F_RDLCK, 0, true); // converts: never unlocked in between
                existed = false;
            } else {
                // Waits while a creator still fills it in.
                if (!LockFileByte(fd, F_RDLCK, 0, true) || !SameFile(fd, path)) {
                    close(fd);
                    continue;
                }
                existed = true;
            }
            struct stat st {};
            fstat(fd, &st);
            fd_ = fd;
            path_ = path;
            size_ = static_cast<uint64_t>(st.st_size);
            return true;
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }

    bool OpenAnonymous(uint64_t size)
    {
        // fd_ is set before ftruncate can fail, so the destructor closes it; path_ stays empty, so
        // nothing is unlinked.
        fd_ = memfd_create("vesk-mapping", MFD_CLOEXEC);
        if (fd_ < 0) return FailFromErrno(errno);
        if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return FailFromErrno(errno);
        size_ = size;
        return true;
    }

    int fd_ = -1;
    std::string path_;
    uint64_t size_ = 0;
    bool writable_ = true;
};

// A mapped range, stored under its start address. The pointer keeps the object, and with it the
// shared lock on a named file, for as long as the view is mapped.
struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping;
};

// Allocated once and not deleted, like the table below, so both stay usable by code that runs
// while the process exits.
std::mutex& ViewsLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<uintptr_t, View>& Views()
{
    static auto* v = new std::map<uintptr_t, View>;
    return *v;
}

std::string PathOf(LPCWSTR name)
{
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + RuntimeObjectFileName("mapping", name);
}

} // namespace
} // namespace vesk

using namespace vesk;

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, LPCWSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    // Drops the section flags: SEC_COMMIT | PAGE_READWRITE is 0x8000004, which leaves 0x04.
    const DWORD page = protect & 0xFF;
    const uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if ((page != PAGE_READONLY && page != PAGE_READWRITE) || size == 0 || size > (uint64_t{1} << 40)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_shared<MappingObject>();
    obj->writable_ = page == PAGE_READWRITE;
    bool existed = false;
    if (name && *name) {
        const std::string path = PathOf(name);
        if (path.empty() || !obj->OpenNamed(path, true, size, existed)) return nullptr;
    } else if (!obj->OpenAnonymous(size)) {
        return nullptr;
    }
    HANDLE h = RegisterHandle(obj);
    // Set after RegisterHandle, so that the caller sees this value: a valid handle with
    // ERROR_ALREADY_EXISTS means the name was in use.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMapping(DWORD desiredAccess, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = PathOf(name);
    if (path.empty()) return nullptr;
    auto obj = std::make_shared<MappingObject>();
    obj->writable_ = (desiredAccess & FILE_MAP_WRITE) != 0;
    bool existed = false;
    if (!obj->OpenNamed(path, false, 0, existed)) {
        if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_PATH_NOT_FOUND)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return RegisterHandle(obj);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto obj = LookupHandleAs<MappingObject>(mapping);
    if (!obj) return nullptr;
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // FILE_MAP_COPY alone is a copy-on-write view; its bit is also part of
    // FILE_MAP_ALL_ACCESS, which is a shared one.
    const bool copy = desiredAccess == FILE_MAP_COPY;
    const bool write = copy || (desiredAccess & FILE_MAP_WRITE) != 0;
    // The offset is tested before the length, so size_ - offset cannot wrap below zero.
    // FILE_MAP_COPY lacks the write bit, so a private view of a read-only mapping passes.
    if (((desiredAccess & FILE_MAP_WRITE) && !obj->writable_) || offset >= obj->size_ || (bytes && bytes > obj->size_ - offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = bytes ? bytes : static_cast<size_t>(obj->size_ - offset);
    void* p = mmap(nullptr, length, PROT_READ | (write ? PROT_WRITE : 0), copy ? MAP_PRIVATE : MAP_SHARED, obj->fd_,
                   static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        FailFromErrno(errno);
        return nullptr;
    }
    std::lock_guard g(ViewsLock());
    Views()[reinterpret_cast<uintptr_t>(p)] = View{length, std::move(obj)};
    return p;
}

BOOL UnmapViewOfFile(LPCVOID address)
{
    std::shared_ptr<MappingObject> keep; // released after the lock
    std::lock_guard g(ViewsLock());
    const auto a = reinterpret_cast<uintptr_t>(address);
    // upper_bound finds the first view that starts after the address, which leaves the one before
    // it as the candidate. With a view of 0x3000 bytes at 0x10000, address 0x11000 finds it and
    // 0x13000 does not.
    auto it = Views().upper_bound(a);
    if (!address || it == Views().begin() || a >= std::prev(it)->first + std::prev(it)->second.length) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    --it;
    // The memory and its table entry go under one hold of the lock. Another thread may be given
    // this address as soon as munmap returns; its insert then waits until the old entry is erased.
    munmap(reinterpret_cast<void*>(it->first), it->second.length);
    keep = std::move(it->second.mapping);
    Views().erase(it);
    return TRUE;
}
