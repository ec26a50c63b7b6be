/*
 * Puts the Windows socket calls on top of the system's descriptors and translates each errno into
 * a Windows code stored as the last error. Calls that take a socket pass through Enter, which
 * checks the startup count and finds or creates the shared SocketState in g_sockets.
 * WSAEventSelect ties such a state to an event through a SocketEventSource. From then on Update
 * polls the descriptor without waiting, records the kinds that are armed and sets the event, and
 * WSAEnumNetworkEvents hands the record out and clears it. The start lock, the table lock and a
 * socket's own lock are taken one at a time, never nested.
 */
#include "platform/net/winsock.h"

#include "platform/base/EventSource.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The system's calls, under the names the macros of the header took.
#undef socket
#undef gethostbyname

namespace vesk {
namespace {

// The system's calls, picked by their exact types among the overloads.
ssize_t (*const SysRecv)(int, void*, size_t, int) = ::recv;
ssize_t (*const SysSend)(int, const void*, size_t, int) = ::send;
int (*const SysSetSockOpt)(int, int, int, const void*, socklen_t) = ::setsockopt;

// Guards g_startCount, which WSAStartup raises and WSACleanup lowers; the layer counts as started
// while it is above zero.
std::mutex g_startLock;
int g_startCount = 0;

bool Started()
{
    std::lock_guard<std::mutex> g(g_startLock);
    return g_startCount > 0;
}

// Returns SOCKET_ERROR so that a failing call can store its code and leave in one statement.
// Functions that return a SOCKET or a pointer ignore the result and return their own failure
// value.
int Fail(int code)
{
    SetLastError(static_cast<DWORD>(code));
    return SOCKET_ERROR;
}

// Reads errno at the moment of the call, so nothing that may change errno can stand between the
// failed system call and this one.
int FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

// Turns a single FD_ flag into its index in the error array by counting shifts: FD_CONNECT is 0x10
// and takes four shifts to reach 1, giving 4, which is FD_CONNECT_BIT. FD_READ is already 1 and
// gives 0.
int BitOf(long event)
{
    int bit = 0;
    while (event > 1) {
        event >>= 1;
        ++bit;
    }
    return bit;
}

// What the layer knows of one socket beyond its descriptor.
struct SocketState {
    explicit SocketState(int f) : fd(f) {}
    std::mutex lock;
    const int fd;
    HANDLE event = nullptr;
    long selected = 0; // the kinds asked for
    long armed = 0;    // the kinds that may be recorded now
    // Kinds pile up here until WSAEnumNetworkEvents or a new WSAEventSelect clears them.
    long recorded = 0;
    // Indexed by BitOf(kind); a slot means something only while the same kind is set in recorded.
    int errors[FD_MAX_EVENTS] = {};
    bool listening = false;
    bool connecting = false;
    bool connected = false;
    // Once the stream has ended, poll would report the descriptor readable on every pass, so this
    // flag keeps POLLIN out of the wanted events even if recv arms FD_READ again.
    bool endOfStream = false;
    // Lets send tell a shutdown made on this side from a connection lost to the peer, as both
    // arrive as EPIPE.
    bool sendShut = false;
    // Set before the descriptor is closed. Whoever still holds this state then stops watching a
    // number that the system may already have given to another socket.
    bool closed = false;

    // Clearing the armed bit is what makes a kind come once: it is not recorded again until Rearm,
    // listen, connect or WSAEventSelect sets the bit. The caller holds the lock and passes one
    // single flag as kind.
    void Record(long kind, int error, bool& signal)
    {
        recorded |= kind;
        errors[BitOf(kind)] = error;
        armed &= ~kind;
        signal = true;
    }

    // Translates the armed kinds into poll events for the socket's present phase; 0 means there is
    // nothing to watch. The caller holds the lock. For example, a connected socket with FD_READ
    // and FD_CLOSE armed gives POLLIN | POLLRDHUP, and once endOfStream is set only POLLRDHUP.
    short WantedLocked() const
    {
        if (closed) return 0;
        if (listening) return armed & FD_ACCEPT ? POLLIN : 0;
        // A connect under way is finished, well or badly, when the descriptor becomes writable, so
        // both kinds wait on POLLOUT.
        if (connecting) return armed & (FD_CONNECT | FD_WRITE) ? POLLOUT : 0;
        // An unconnected socket polls as hung up: nothing to watch yet.
        if (!connected) return 0;
        short want = 0;
        if ((armed & FD_READ) && !endOfStream) want |= POLLIN;
        if (armed & FD_CLOSE) want |= POLLRDHUP;
        if (armed & FD_WRITE) want |= POLLOUT;
        return want;
    }

    // Looks at the descriptor without waiting and records what happened.
    // Returns the event to set, or null.
    HANDLE UpdateLocked()
    {
        const short want = WantedLocked();
        if (!want) return nullptr;
        pollfd p{fd, want, 0};
        // A timeout of 0 makes this a mere look, which is why it can run with the lock held.
        if (poll(&p, 1, 0) != 1) return nullptr;
        bool signal = false;
        if (listening) {
            if (p.revents & POLLIN) Record(FD_ACCEPT, 0, signal);
        } else if (connecting) {
            if (p.revents & (POLLOUT | POLLERR | POLLHUP)) {
                int error = 0;
                socklen_t size = sizeof error;
                // Reading SO_ERROR also clears it, so the outcome of the connect is taken here
                // once and kept in connected and in the error slot. A refused connect gives
                // ECONNREFUSED, recorded as WSAECONNREFUSED in slot 4, and connected stays false.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
                connecting = false;
                connected = error == 0;
                if (armed & FD_CONNECT) Record(FD_CONNECT, error ? WsaErrorFromErrno(error) : 0, signal);
                if (connected && (armed & FD_WRITE)) Record(FD_WRITE, 0, signal);
            }
        } else {
            int closeError = 0;
            // poll reports POLLHUP and POLLERR even when they were not asked for, so they are
            // tested whatever the wanted events were.
            bool closing = (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            if (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
                char c;
                // Readable may mean data or the end of the stream. Peeking at one byte tells them
                // apart and leaves that byte for the caller's recv.
                ssize_t n = SysRecv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0) {
                    if (armed & FD_READ) Record(FD_READ, 0, signal);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    closing = true;
                    endOfStream = true;
                    if (n < 0) closeError = WsaErrorFromErrno(errno);
                    armed &= ~FD_READ;
                }
            }
            if (closing && (armed & FD_CLOSE)) {
                if (!closeError && (p.revents & POLLERR)) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
                    // The peek may have returned data although poll flagged an error. If SO_ERROR
                    // holds no code either, the close is reported as a reset rather than as an
                    // orderly one.
                    closeError = error ? WsaErrorFromErrno(error) : WSAECONNRESET;
                }
                Record(FD_CLOSE, closeError, signal);
            }
            if ((p.revents & POLLOUT) && (armed & FD_WRITE)) Record(FD_WRITE, 0, signal);
        }
        // Null also when something was recorded but the socket has no event, so callers need only
        // test the result.
        return signal ? event : nullptr;
    }
};

std::mutex g_socketsLock;
std::unordered_map<int, std::shared_ptr<SocketState>> g_sockets;

// Finds the state of a descriptor. With create set, a socket that was not made by this layer gets
// a state on first use, provided that the system answers SO_TYPE for it, which it does only for
// sockets. Null means it is no socket, or is unknown and create is false.
std::shared_ptr<SocketState> StateOf(SOCKET s, bool create)
{
    // The range is checked before the cast to int, since a wider value would be cut down to the
    // number of some other descriptor.
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT32_MAX)) return nullptr;
    const int fd = static_cast<int>(s);
    std::lock_guard<std::mutex> g(g_socketsLock);
    auto it = g_sockets.find(fd);
    if (it != g_sockets.end()) return it->second;
    if (!create) return nullptr;
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return nullptr;
    auto state = std::make_shared<SocketState>(fd);
    g_sockets.emplace(fd, state);
    return state;
}

// Every call that takes a socket starts here: the layer started, a socket.
std::shared_ptr<SocketState> Enter(SOCKET s)
{
    // The last error is set on both failure paths, so callers just return their own failure value
    // when they get null.
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    auto state = StateOf(s, true);
    if (!state) Fail(WSAENOTSOCK);
    return state;
}

// Sets the socket's event when something was recorded (outside its lock).
void Update(const std::shared_ptr<SocketState>& state)
{
    HANDLE event;
    {
        std::lock_guard<std::mutex> g(state->lock);
        event = state->UpdateLocked();
    }
    // The methods of the event's source take the socket's lock, which is not recursive, so the
    // event code is called only after the lock is released.
    if (event) SetEvent(event);
}

// Arms a kind again after the call that consumes it, and looks at once, so
// that what is still there is recorded again (as Windows does).
void Rearm(const std::shared_ptr<SocketState>& state, long kind)
{
    {
        std::lock_guard<std::mutex> g(state->lock);
        // A kind nobody selected is left unarmed, and for a socket tied to no event this makes the
        // whole call a cheap no-op.
        if (!(state->selected & kind)) return;
        state->armed |= kind;
    }
    Update(state);
}

// The link from an event back to its socket, installed by WSAEventSelect. It holds the state
// weakly, so the event does not keep a closed socket's state alive; once the state is gone it
// reports descriptor -1 and no events.
class SocketEventSource final : public EventSource {
public:
    explicit SocketEventSource(std::weak_ptr<SocketState> state) : state_(std::move(state)) {}
    int PollDescriptor() override
    {
        auto state = state_.lock();
        if (!state) return -1;
        std::lock_guard<std::mutex> g(state->lock);
        return state->WantedLocked() ? state->fd : -1;
    }
    short PollEvents() override
    {
        auto state = state_.lock();
        if (!state) return 0;
        std::lock_guard<std::mutex> g(state->lock);
        return state->WantedLocked();
    }
    void OnDescriptorReady() override
    {
        if (auto state = state_.lock()) Update(state);
    }

private:
    std::weak_ptr<SocketState> state_;
};

// One socket per event: the sockets that had the event before `owner` took
// it no longer set it, and their close leaves it to `owner`.
void ReleaseEventFromOthers(HANDLE event, const std::shared_ptr<SocketState>& owner)
{
    std::vector<std::shared_ptr<SocketState>> others;
    {
        // The states are copied out first so that the table lock is free again before any socket's
        // lock is taken.
        std::lock_guard<std::mutex> g(g_socketsLock);
        for (const auto& [fd, state] : g_sockets)
            if (state != owner) others.push_back(state);
    }
    for (const auto& state : others) {
        std::lock_guard<std::mutex> g(state->lock);
        if (state->event != event) continue;
        state->event = nullptr;
        state->selected = state->armed = state->recorded = 0;
    }
}

// Reads the flags and writes them back with only O_NONBLOCK changed, so the descriptor's other
// status flags survive. On failure errno is left for the caller's FailErrno.
bool SetBlocking(int fd, bool blocking)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

// Codes without a case of their own come out as WSAEINVAL. The result goes both to the last error
// and into the error slots of recorded network events.
int WsaErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // On Linux EWOULDBLOCK is the same number as EAGAIN and needs no label. EINPROGRESS joins them
    // because a Windows caller expects WSAEWOULDBLOCK from a non-blocking connect that is still
    // under way.
    case EAGAIN:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Target of the header's socket macro. SOCK_CLOEXEC keeps the descriptor from leaking into
// programs started with exec.
SOCKET WsaSocket(int af, int type, int protocol)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    {
        // A descriptor number the system hands out again is a new socket.
        std::lock_guard<std::mutex> g(g_socketsLock);
        g_sockets[fd] = std::make_shared<SocketState>(fd);
    }
    SetLastError(0);
    return static_cast<SOCKET>(fd);
}

hostent* WsaGetHostByName(const char* name)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    // One result per thread, valid until the thread's next call, as on Windows.
    struct Result {
        hostent entry{};
        std::string name;
        std::vector<in_addr> addresses;
        std::vector<char*> addressList;
        char* aliases[1] = {nullptr};
    };
    thread_local Result result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo lists each address once per type, so a single type is
    // asked for.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0) {
        Fail(rc == EAI_NONAME ? WSAHOST_NOT_FOUND
             : rc == EAI_AGAIN ? WSATRY_AGAIN
#ifdef EAI_NODATA
             : rc == EAI_NODATA ? WSANO_DATA
#endif
                                : WSANO_RECOVERY);
        return nullptr;
    }
    result.name = list->ai_canonname ? list->ai_canonname : name;
    result.addresses.clear();
    for (addrinfo* a = list; a; a = a->ai_next) {
        // The hints ask for AF_INET only, so each entry's address is a sockaddr_in.
        in_addr address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
        bool seen = false;
        for (const in_addr& known : result.addresses) seen = seen || known.s_addr == address.s_addr;
        if (!seen) result.addresses.push_back(address);
    }
    freeaddrinfo(list);
    result.addressList.clear();
    // Pointers into addresses are taken only after the vector is complete, as growing it could
    // move its elements. The list ends with a null pointer, as readers of h_addr_list expect.
    for (in_addr& a : result.addresses) result.addressList.push_back(reinterpret_cast<char*>(&a));
    result.addressList.push_back(nullptr);
    result.entry.h_name = result.name.data();
    result.entry.h_aliases = result.aliases;
    result.entry.h_addrtype = AF_INET;
    result.entry.h_length = sizeof(in_addr);
    result.entry.h_addr_list = result.addressList.data();
    SetLastError(0);
    return &result.entry;
}

} // namespace vesk

using namespace vesk;

// Returns its error codes directly instead of through the last error. The major version is in the
// low byte: a request for 1.1 is granted as 1.1, while 2.3 or 3.0 is answered with 2.2. Each
// success adds one to the count and needs its own WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    if (!data) return WSAEFAULT;
    if (LOBYTE(versionRequested) < 1) return WSAVERNOTSUPPORTED;
    *data = WSADATA{};
    // Versions above 2.2 get 2.2, as on Windows.
    const bool above = LOBYTE(versionRequested) > 2 || (LOBYTE(versionRequested) == 2 && HIBYTE(versionRequested) > 2);
    data->wVersion = above ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "Sockets on BSD sockets");
    std::strcpy(data->szSystemStatus, "Running");
    std::lock_guard<std::mutex> g(g_startLock);
    ++g_startCount;
    return 0;
}

// Undoes one WSAStartup. After two startups the first cleanup leaves the layer usable; after the
// second, calls fail with WSANOTINITIALISED. Sockets still in the table are not closed here.
int WSACleanup()
{
    std::lock_guard<std::mutex> g(g_startLock);
    if (g_startCount == 0) return Fail(WSANOTINITIALISED);
    --g_startCount;
    return 0;
}

// Socket errors share the thread's Win32 last error, so the code must be read before another call
// overwrites it.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }

void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

int bind(SOCKET s, const sockaddr* address, int length)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    // A negative length is refused before the cast, since -1 would become 4294967295 as an
    // unsigned socklen_t.
    if (!address || length < 0) return Fail(WSAEFAULT);
    if (::bind(state->fd, address, static_cast<socklen_t>(length)) != 0) return FailErrno();
    return 0;
}

int listen(SOCKET s, int backlog)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (::listen(state->fd, backlog) != 0) return FailErrno();
    {
        std::lock_guard<std::mutex> g(state->lock);
        state->listening = true;
        // FD_ACCEPT may have been selected before listen; it is armed here, and the Update below
        // catches connections that are already queued.
        state->armed |= state->selected & FD_ACCEPT;
    }
    Update(state);
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length)
{
    auto state = Enter(s);
    if (!state) return INVALID_SOCKET;
    socklen_t size = length ? static_cast<socklen_t>(*length) : 0;
    const int fd = ::accept4(state->fd, address, length ? &size : nullptr, SOCK_CLOEXEC);
    // Rearm polls and may change errno, so the value is saved first. Arming follows a failed
    // accept too, so that later connections are still recorded.
    const int error = errno;
    Rearm(state, FD_ACCEPT);
    if (fd < 0) {
        Fail(WsaErrorFromErrno(error));
        return INVALID_SOCKET;
    }
    if (length) *length = static_cast<int>(size);
    auto accepted = std::make_shared<SocketState>(fd);
    accepted->connected = true;
    {
        std::lock_guard<std::mutex> g(g_socketsLock);
        g_sockets[fd] = accepted;
    }
    bool nonBlocking;
    {
        std::lock_guard<std::mutex> g(state->lock);
        nonBlocking = state->selected != 0;
    }
    // On Linux an accepted descriptor does not inherit O_NONBLOCK, so it is set here when the
    // listening socket is selected on an event.
    if (nonBlocking) SetBlocking(fd, false);
    SetLastError(0);
    return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (!address || length < 0) return Fail(WSAEFAULT);
    int rc;
    do rc = ::connect(state->fd, address, static_cast<socklen_t>(length));
    while (rc != 0 && errno == EINTR && !state->selected);
    if (rc == 0) {
        HANDLE event = nullptr;
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->connected = true;
            bool signal = false;
            // A connect that succeeds at once never passes through the connecting phase in
            // UpdateLocked, so FD_CONNECT is recorded here by hand.
            if (state->selected & FD_CONNECT) state->Record(FD_CONNECT, 0, signal);
            state->armed |= state->selected & (FD_READ | FD_WRITE | FD_CLOSE);
            if (signal) event = state->event;
        }
        if (event) SetEvent(event);
        Update(state);
        return 0;
    }
    const int error = errno;
    if (error == EINPROGRESS) {
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->connecting = true;
            // FD_READ and FD_CLOSE are armed already but stay unwatched until the connect
            // completes, because WantedLocked looks only at FD_CONNECT and FD_WRITE while
            // connecting is set.
            state->armed |= state->selected & (FD_CONNECT | FD_WRITE | FD_READ | FD_CLOSE);
        }
        Update(state);
    }
    return Fail(WsaErrorFromErrno(error));
}

int send(SOCKET s, const char* buffer, int length, int flags)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
    // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error instead of a SIGPIPE,
    // which would end the process by default.
    ssize_t n = SysSend(state->fd, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    const int error = errno;
    // Only a send that would block arms FD_WRITE again, so the event fires once when room appears
    // and not after every successful send.
    if (error == EAGAIN || error == EWOULDBLOCK) Rearm(state, FD_WRITE);
    if (error == EPIPE) {
        std::lock_guard<std::mutex> g(state->lock);
        if (state->sendShut) return Fail(WSAESHUTDOWN);
        if (!state->connected) return Fail(WSAENOTCONN);
    }
    return Fail(WsaErrorFromErrno(error));
}

int recv(SOCKET s, char* buffer, int length, int flags)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
    ssize_t n = SysRecv(state->fd, buffer, static_cast<size_t>(length), flags);
    const int error = errno;
    // A read of length 0 also returns 0 without saying anything about the stream, hence the test
    // on length.
    if (n == 0 && length > 0) {
        std::lock_guard<std::mutex> g(state->lock);
        state->endOfStream = true;
    }
    Rearm(state, FD_READ);
    if (n >= 0) return static_cast<int>(n);
    return Fail(WsaErrorFromErrno(error));
}

int shutdown(SOCKET s, int how)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    // SD_RECEIVE, SD_SEND and SD_BOTH are 0, 1 and 2, the same numbers as SHUT_RD, SHUT_WR and
    // SHUT_RDWR, so how is passed on unchanged once it is in range.
    if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
    if (::shutdown(state->fd, how) != 0) return FailErrno();
    if (how != SD_RECEIVE) {
        std::lock_guard<std::mutex> g(state->lock);
        state->sendShut = true;
    }
    return 0;
}

// The order matters: the state is marked closed, then taken off its event and out of the table,
// and only then is the descriptor closed. If close came first, another thread could be given the
// same number and find the old state under it.
int closesocket(SOCKET s)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    HANDLE event;
    {
        std::lock_guard<std::mutex> g(state->lock);
        state->closed = true;
        event = state->event;
        state->event = nullptr;
    }
    if (event) SetEventSource(event, nullptr);
    {
        std::lock_guard<std::mutex> g(g_socketsLock);
        auto it = g_sockets.find(state->fd);
        if (it != g_sockets.end() && it->second == state) g_sockets.erase(it);
    }
    // On Linux the descriptor is gone even when close reports EINTR, so that case counts as
    // success and must not be retried.
    if (::close(state->fd) != 0 && errno != EINTR) return FailErrno();
    return 0;
}

int getsockname(SOCKET s, sockaddr* address, int* length)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (!address || !length || *length < 0) return Fail(WSAEFAULT);
    socklen_t size = static_cast<socklen_t>(*length);
    if (::getsockname(state->fd, address, &size) != 0) return FailErrno();
    *length = static_cast<int>(size);
    return 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (length < 0 || (length > 0 && !value)) return Fail(WSAEFAULT);
    if (SysSetSockOpt(state->fd, level, name, value, static_cast<socklen_t>(length)) != 0) return FailErrno();
    return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (!argument) return Fail(WSAEFAULT);
    if (static_cast<unsigned long>(command) == static_cast<unsigned long>(FIONBIO)) {
        {
            std::lock_guard<std::mutex> g(state->lock);
            // Only the change to blocking is refused; asking for non-blocking on a selected socket
            // is harmless. Selecting 0 network events first lifts the refusal.
            if (!*argument && state->selected) return Fail(WSAEINVAL);
        }
        if (!SetBlocking(state->fd, *argument == 0)) return FailErrno();
        return 0;
    }
    if (static_cast<unsigned long>(command) == static_cast<unsigned long>(FIONREAD)) {
        // The system writes an int, while u_long may have another size, so the count goes through
        // a local.
        int waiting = 0;
        if (::ioctl(state->fd, FIONREAD, &waiting) != 0) return FailErrno();
        *argument = static_cast<u_long>(waiting);
        return 0;
    }
    return Fail(WSAEINVAL);
}

// Manual reset and initially unset: the event stays set through any number of waits until
// WSAResetEvent or WSAEnumNetworkEvents resets it.
WSAEVENT WSACreateEvent() { return CreateEvent(nullptr, TRUE, FALSE, nullptr); }

BOOL WSACloseEvent(WSAEVENT event) { return CloseHandle(event); }

BOOL WSASetEvent(WSAEVENT event) { return SetEvent(event); }

BOOL WSAResetEvent(WSAEVENT event) { return ResetEvent(event); }

// Replaces the whole selection: earlier records and errors are dropped and the kinds are armed
// afresh. With networkEvents 0 the socket is untied from its event but stays non-blocking.
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (networkEvents && !event) return Fail(WSAEINVAL);
    if (networkEvents && !SetBlocking(state->fd, false)) return FailErrno();
    HANDLE previous;
    {
        std::lock_guard<std::mutex> g(state->lock);
        previous = state->event;
        state->event = networkEvents ? event : nullptr;
        state->selected = networkEvents;
        state->recorded = 0;
        std::memset(state->errors, 0, sizeof state->errors);
        // Find out whether a socket made elsewhere is connected or listening.
        int value = 0;
        socklen_t size = sizeof value;
        if (!state->listening && getsockopt(state->fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &size) == 0 && value)
            state->listening = true;
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        if (!state->connected && !state->connecting &&
            getpeername(state->fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            state->connected = true;
        long armed = networkEvents & (FD_ACCEPT | FD_READ | FD_CLOSE);
        // FD_WRITE and FD_CONNECT are armed only if a connection exists or is under way; otherwise
        // connect arms or records them later from selected.
        if (state->connected || state->connecting) armed |= networkEvents & FD_WRITE;
        if (state->connecting) armed |= networkEvents & FD_CONNECT;
        state->armed = armed;
    }
    // The old event loses its source only if it is a different one; for the same event the new
    // source is set below.
    if (previous && previous != event) SetEventSource(previous, nullptr);
    if (networkEvents) ReleaseEventFromOthers(event, state);
    if (networkEvents && !SetEventSource(event, std::make_shared<SocketEventSource>(state))) {
        std::lock_guard<std::mutex> g(state->lock);
        state->event = nullptr;
        // If the event does not take the source, the selection is undone, so the state does not
        // claim an event that will never watch it.
        state->selected = state->armed = 0;
        return Fail(WSAEINVAL);
    }
    // Data or a close that was already there before the selection sets the event right away.
    Update(state);
    return 0;
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS events)
{
    auto state = Enter(s);
    if (!state) return SOCKET_ERROR;
    if (!events) return Fail(WSAEFAULT);
    {
        std::lock_guard<std::mutex> g(state->lock);
        // A last look picks up what happened since the previous one. The returned event is ignored
        // because the record is handed out right here.
        state->UpdateLocked();
        events->lNetworkEvents = state->recorded;
        std::memcpy(events->iErrorCode, state->errors, sizeof events->iErrorCode);
        state->recorded = 0;
        std::memset(state->errors, 0, sizeof state->errors);
    }
    if (event) ResetEvent(event);
    return 0;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable)
{
    return WaitForMultipleObjectsEx(count, events, waitAll, timeout, alertable);
}
