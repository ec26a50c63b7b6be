/*
 * Wraps file descriptors as handle objects, so that pipe ends and the process's standard streams
 * share one set of read, write and flush calls. CreatePipe registers two streams that own their
 * descriptors; GetStdHandle registers a borrowing one on first request and keeps its handle in a
 * locked table that SetStdHandle can overwrite. Peeking needs a stream that is a pipe, while the
 * handle-flag calls and HandleDescriptor work on whatever is DescriptorBacked.
 */
#include "platform/base/pipe.h"

#include "platform/base/handle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>

namespace vesk {
namespace {

// Writes with SIGPIPE held back on this thread: a write to a pipe nobody reads
// must fail, not end the process.
ssize_t WriteNoSignal(int fd, const void* data, std::size_t size)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t n;
    do {
        n = write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    // The failed write left a SIGPIPE pending on this thread. It has to be consumed before the old
    // mask returns, or it would be delivered at that moment. A caller that already had it blocked
    // keeps it pending.
    if (n < 0 && errno == EPIPE) {
        const int saved = errno;
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) && !sigismember(&old, SIGPIPE)) {
            const timespec zero{0, 0};
            sigtimedwait(&pipeSet, nullptr, &zero);
        }
        errno = saved;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return n;
}

// A byte stream over a descriptor: a pipe end (owning its descriptor) or one
// of the process's standard streams (not owning it).
class FdStream final : public KernelObject, public DescriptorBacked {
public:
    FdStream(int fd, bool owned) : fd_(fd), owned_(owned)
    {
        struct stat st;
        // Decides what a zero-byte read means later. A standard stream can be a pipe too, when it
        // was redirected; a failed fstat counts as no pipe.
        pipe_ = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    }
    ~FdStream() override
    {
        if (owned_) close(fd_);
    }

    int Descriptor() const override { return fd_; }

    BOOL Read(void* buffer, DWORD bytes, DWORD* done) override
    {
        if (done) *done = 0;
        // Must come before the read: a result of 0 would be taken for a closed pipe below.
        if (bytes == 0) return TRUE;
        ssize_t n;
        do {
            n = read(fd_, buffer, bytes);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return FailFromErrno(errno);
        // On a pipe, 0 means that no write end is left; on a file or terminal it is plain end of
        // input, a success with no bytes.
        if (n == 0 && pipe_) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
        if (done) *done = static_cast<DWORD>(n);
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD bytes, DWORD* done) override
    {
        if (done) *done = 0;
        const char* p = static_cast<const char*>(buffer);
        DWORD written = 0;
        // One write may take only part of the data: of 100 bytes the first may take 60, and the
        // next starts at offset 60 with 40 left. On failure `done` still tells how much went out.
        while (written < bytes) {
            ssize_t n = WriteNoSignal(fd_, p + written, bytes - written);
            if (n < 0) {
                if (done) *done = written;
                return FailFromErrno(errno);
            }
            written += static_cast<DWORD>(n);
        }
        if (done) *done = written;
        return TRUE;
    }

    BOOL Flush() override
    {
        if (pipe_) return TRUE;
        // EINVAL and EROFS mean that the descriptor cannot be synced, as with a terminal, so there
        // is nothing to flush.
        if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return FailFromErrno(errno);
        return TRUE;
    }

    bool IsPipe() const { return pipe_; }

private:
    int fd_;
    bool owned_;
    bool pipe_;
};

struct StdHandles {
    std::mutex lock;
    HANDLE handles[3] = {nullptr, nullptr, nullptr};
};
StdHandles& Std()
{
    // Never destroyed, so code running during process exit can still use it.
    static StdHandles* s = new StdHandles;
    return *s;
}

// The index is also the stream's descriptor number, which GetStdHandle relies on.
int StdIndex(DWORD which)
{
    switch (which) {
    case STD_INPUT_HANDLE: return 0;
    case STD_OUTPUT_HANDLE: return 1;
    case STD_ERROR_HANDLE: return 2;
    default: return -1;
    }
}

} // namespace

int HandleDescriptor(HANDLE h)
{
    // The object keeps ownership, so the number is good only while something keeps that object
    // alive.
    auto d = std::dynamic_pointer_cast<DescriptorBacked>(LookupHandle(h));
    return d ? d->Descriptor() : -1;
}

} // namespace vesk

using namespace vesk;

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD)
{
    if (!readPipe || !writePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int fds[2];
    // Close-on-exec keeps stray copies out of child processes; a leaked write end would stop the
    // reader from ever seeing the end of the pipe.
    if (pipe2(fds, O_CLOEXEC) != 0) return FailFromErrno(errno);
    auto r = std::make_shared<FdStream>(fds[0], true);
    auto w = std::make_shared<FdStream>(fds[1], true);
    if (attributes && attributes->bInheritHandle) r->handleFlags = w->handleFlags = HANDLE_FLAG_INHERIT;
    *readPipe = RegisterHandle(r);
    *writePipe = RegisterHandle(w);
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, LPDWORD totalBytesAvail,
                   LPDWORD bytesLeftThisMessage)
{
    auto s = LookupHandleAs<FdStream>(pipe);
    if (!s) return FALSE;
    if (!s->IsPipe()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int fd = s->Descriptor();
    int avail = 0;
    if (ioctl(fd, FIONREAD, &avail) != 0) return FailFromErrno(errno);
    // An empty pipe is either quiet or finished, and only the hang-up flag tells which. While data
    // remains, peeking succeeds even with the writers gone.
    if (avail == 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
    }
    DWORD copied = 0;
    if (buffer && bufferSize && avail > 0) {
        // tee() duplicates the pipe's content into a scratch pipe without
        // consuming it; the copy is read from there.
        int scratch[2];
        if (pipe2(scratch, O_CLOEXEC | O_NONBLOCK) != 0) return FailFromErrno(errno);
        const std::size_t want = std::min<std::size_t>(bufferSize, static_cast<std::size_t>(avail));
        ssize_t n = tee(fd, scratch[1], want, SPLICE_F_NONBLOCK);
        if (n > 0) {
            ssize_t got = read(scratch[0], buffer, static_cast<std::size_t>(n));
            if (got > 0) copied = static_cast<DWORD>(got);
        }
        close(scratch[0]);
        close(scratch[1]);
    }
    if (bytesRead) *bytesRead = copied;
    if (totalBytesAvail) *totalBytesAvail = static_cast<DWORD>(avail);
    if (bytesLeftThisMessage) *bytesLeftThisMessage = 0;
    return TRUE;
}

BOOL SetHandleInformation(HANDLE object, DWORD mask, DWORD flags)
{
    auto obj = LookupHandle(object);
    if (!obj) return FALSE;
    // Only bits in `mask` change: flags 0x3 with mask 0x1 and new value 0 become 0x2. Objects
    // without a descriptor accept the call and store nothing.
    if (auto d = std::dynamic_pointer_cast<DescriptorBacked>(obj))
        d->handleFlags = (d->handleFlags & ~mask) | (flags & mask);
    return TRUE;
}

BOOL GetHandleInformation(HANDLE object, LPDWORD flags)
{
    auto obj = LookupHandle(object);
    if (!obj) return FALSE;
    if (!flags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto d = std::dynamic_pointer_cast<DescriptorBacked>(obj);
    *flags = d ? d->handleFlags : 0;
    return TRUE;
}

HANDLE GetStdHandle(DWORD which)
{
    const int i = StdIndex(which);
    if (i < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    auto& s = Std();
    std::lock_guard<std::mutex> g(s.lock);
    // Check and creation share one lock, so two threads asking at once get the same handle.
    if (!s.handles[i]) s.handles[i] = RegisterHandle(std::make_shared<FdStream>(i, false));
    return s.handles[i];
}

BOOL SetStdHandle(DWORD which, HANDLE handle)
{
    const int i = StdIndex(which);
    if (i < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& s = Std();
    std::lock_guard<std::mutex> g(s.lock);
    // Stored unchecked, and the previous handle is not closed. Storing null makes the next
    // GetStdHandle register a new stream.
    s.handles[i] = handle;
    return TRUE;
}
