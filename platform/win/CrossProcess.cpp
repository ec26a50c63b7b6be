// Finding windows of other instances and WM_COPYDATA to them (see CrossProcess.h).
#include "platform/win/CrossProcess.h"

#include "platform/win/WinInternal.h"

#include "platform/base/handle.h"
#include "platform/base/runtimedir.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace vesk::win {

void RegisterSystemClass(LPCWSTR name, WNDPROC proc);
Wnd* MessageRootWnd();

namespace {

constexpr uint32_t kMagic = 0x4E574B56; // "VKWN"
// Upper bound on a payload or reply, 64 MiB, checked against the peer's length field before memory
// is allocated for it.
constexpr uint32_t kMaxPayload = 64u << 20;
constexpr int kIoTimeoutMs = 10000;
// The receiver has this long to answer WM_COPYDATA (it waits as long for its window).
constexpr int kReplyTimeoutMs = 65000;

// These numbers, like the structs below, form the protocol between processes. Both ends copy them
// as raw memory, so any change to values, field order or size must reach every instance at once.
enum Op : uint32_t {
    OpFind = 1,
    OpCopyData = 2,
    OpActivate = 3,
    OpShow = 4,
    OpPing = 5,
    OpList = 6,
    OpPost = 7,
    OpPlace = 8,
};

// SetWindowPos on a served window: the payload of OpPlace.
struct Placement {
    int32_t x;
    int32_t y;
    int32_t cx;
    int32_t cy;
    uint32_t flags;
    uint32_t after; // an After value
    uint64_t below; // AfterServed: a window of the serving process; AfterForeign: a display id
};

enum After : uint32_t {
    AfterTop = 0,
    AfterBottom = 1,
    AfterTopmost = 2,
    AfterNoTopmost = 3,
    AfterServed = 4,  // behind another window of the serving process
    AfterForeign = 5, // behind a window of the asking process (its display id, 0 when it has none)
};

// One window of an OpList answer; its title (titleChars UTF-16 units) follows.
struct ListedWindow {
    uint64_t hwnd;
    uint32_t style;
    uint32_t exStyle;
    uint32_t titleChars;
    uint32_t classChars;
};

// Messages that carry no pointer, so their values mean the same in another
// process: the few system ones posted to other instances, and the
// application's own.
bool PostableAcross(UINT msg)
{
    return msg == WM_NULL || msg == WM_CLOSE || msg == WM_SYSCOMMAND || (msg >= WM_USER && msg <= 0xFFFF);
}

// Fixed header of a request, followed by length bytes of payload. The meaning of arg depends on
// op: a show command, a message number, or for OpFind whether a title was given.
struct Request {
    uint32_t magic;
    uint32_t op;
    uint64_t hwnd;
    uint64_t arg;
    uint32_t length;
    uint32_t reserved;
};

// Fixed header of an answer, followed by length bytes of UTF-16 text. A status of 0 is still a
// complete exchange; a refused or malformed request gets no answer at all, only a closed
// connection.
struct Reply {
    uint32_t magic;
    int32_t status; // 1: done, 0: no such window
    int64_t result;
    uint64_t hwnd;
    uint32_t pid;
    uint32_t length;
};

// Guards Published, Servers and Remotes. Where the user lock is needed as well, it is taken and
// released before this one, never requested while this one is held.
std::mutex& Mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

// Case-folded names of the classes the program has published. Names are only ever added.
std::set<std::u16string>& Published()
{
    static auto* s = new std::set<std::u16string>;
    return *s;
}

// Server and client must compute the same path from the class name alone, so the name is folded
// first and differences in case do not matter. An empty result means there is no runtime folder.
std::string SocketPath(std::u16string_view className)
{
    std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    std::string name = Utf16ToUtf8(FoldCase(className));
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    // Two hex digits per byte keep slashes and other special characters out of the file name: the
    // byte 0x6b becomes "6b".
    for (unsigned char c : name) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    std::string path = folder + "/wnd-" + hex + ".sock";
    // The address field also needs its terminating NUL. With a folder path of 20 characters, a
    // 39-byte name gives 20 + 5 + 78 + 5 = 108, which no longer fits the 108 bytes Linux provides.
    // The "h" in the other form is no hex digit, so the two kinds of name cannot collide.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        // A long class name: a hash of it names the socket instead.
        uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        path = folder + "/wnd-h" + buf + ".sock";
    }
    return path;
}

bool WaitFd(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        // A hang-up or error without the wanted event counts as failure, just like a timeout.
        return r > 0 && (p.revents & events);
    }
}

// Reads exactly n bytes or fails; a peer that closes early is a failure too. The timeout applies
// to each wait for more data, not to the whole transfer.
bool ReadAll(int fd, void* buf, size_t n, int timeoutMs = kIoTimeoutMs)
{
    auto* p = static_cast<char*>(buf);
    while (n) {
        if (!WaitFd(fd, POLLIN, timeoutMs)) return false;
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n)
{
    auto* p = static_cast<const char*>(buf);
    while (n) {
        if (!WaitFd(fd, POLLOUT, kIoTimeoutMs)) return false;
        // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE, which by
        // default ends the process.
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The peer is a process of this user; its process id.
bool PeerIsSameUser(int fd, pid_t* pid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (pid) *pid = cred.pid;
    return cred.uid == geteuid();
}

// --- Serving ------------------------------------------------------------------

struct Server {
    std::u16string className;
    std::string path;
    int listenFd = -1;
    int stopFd = -1;
    int windows = 0;
};

std::map<std::u16string, std::shared_ptr<Server>>& Servers()
{
    static auto* m = new std::map<std::u16string, std::shared_ptr<Server>>;
    return *m;
}

// Limits requests to top-level windows of the class this socket stands for. A handle may be stale
// or belong to a child or another class by the time the request arrives, so each operation on a
// window tests it first.
bool IsServedWindow(HWND hwnd, const std::u16string& folded)
{
    auto w = GetWndQuiet(hwnd);
    if (!w || !w->queue) return false;
    UserLock g(UserMutex());
    return IsTopLevel(w.get()) && w->parent == DesktopWnd() && FoldCase(w->cls->name) == folded;
}

// Handles one request per connection. Breaking out of the switch sends the reply as it stands,
// with status 0 unless a case has set it; returning sends nothing, and the caller's Exchange then
// fails.
void Serve(int fd, const std::u16string& folded)
{
    Request rq{};
    if (!ReadAll(fd, &rq, sizeof rq) || rq.magic != kMagic || rq.length > kMaxPayload) return;
    std::vector<BYTE> payload(rq.length);
    if (rq.length && !ReadAll(fd, payload.data(), payload.size())) return;
    Reply rp{kMagic, 0, 0, 0, static_cast<uint32_t>(getpid()), 0};
    std::u16string title;
    HWND target = reinterpret_cast<HWND>(static_cast<UINT_PTR>(rq.hwnd));
    switch (rq.op) {
    case OpFind: {
        std::u16string wanted(reinterpret_cast<const char16_t*>(payload.data()), payload.size() / 2);
        // An arg of 0 means any title. It is separate from an empty payload, which asks for a
        // window whose title is empty.
        bool anyName = rq.arg == 0;
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children) {
            if (!t->queue || FoldCase(t->cls->name) != folded) continue;
            if (!anyName && t->text != wanted) continue;
            rp.status = 1;
            rp.hwnd = reinterpret_cast<UINT_PTR>(t->hwnd);
            title = t->text;
            break;
        }
        break;
    }
    case OpCopyData: {
        if (!IsServedWindow(target, folded)) break;
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(rq.arg), rq.length, payload.empty() ? nullptr : payload.data()};
        DWORD_PTR result = 0;
        // Runs on the server thread, so the window's own thread has to take the message. If it
        // does not answer in time, status stays 0 and the sender sees 0 as the result.
        if (SendMessageTimeout(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 60000, &result)) {
            rp.status = 1;
            rp.result = static_cast<int64_t>(result);
        }
        break;
    }
    case OpActivate:
        if (!IsServedWindow(target, folded)) break;
        rp.status = SetForegroundWindow(target) ? 1 : 0;
        break;
    case OpShow:
        if (!IsServedWindow(target, folded)) break;
        // Reports that the window was found, not that it has been shown: the change runs on the
        // window's own thread.
        rp.status = 1;
        RunOnOwnerThread(target, [target, cmd = static_cast<int>(rq.arg)] { ShowWindow(target, cmd); });
        break;
    case OpPlace: {
        Placement p{};
        if (!IsServedWindow(target, folded) || payload.size() != sizeof p) break;
        std::memcpy(&p, payload.data(), sizeof p);
        HWND after = HWND_TOP;
        std::optional<uint64_t> foreign;
        switch (p.after) {
        case AfterBottom: after = HWND_BOTTOM; break;
        case AfterTopmost: after = HWND_TOPMOST; break;
        case AfterNoTopmost: after = HWND_NOTOPMOST; break;
        case AfterServed: after = reinterpret_cast<HWND>(static_cast<UINT_PTR>(p.below)); break;
        case AfterForeign:
            // The asking process's window is in none of this process's lists.
            // It is the one that asked (its user works in it), so it stands
            // over this process's windows: right below it is the top of this
            // list, and the display puts the window right below it.
            foreign = p.below;
            break;
        default: break;
        }
        const UINT flags = CallerPositionFlags(p.flags);
        // Shared with the queued call, which may run after the wait below has timed out; on this
        // stack frame it would be gone by then.
        struct Outcome {
            std::mutex mu;
            std::condition_variable cv;
            bool done = false;
            bool ok = false;
        };
        auto outcome = std::make_shared<Outcome>();
        const bool queued = RunOnOwnerThread(target, [target, after, p, flags, foreign, outcome] {
            const bool ok = SetWindowPosCore(target, after, p.x, p.y, p.cx, p.cy, flags, foreign);
            std::lock_guard g(outcome->mu);
            outcome->done = true;
            outcome->ok = ok;
            outcome->cv.notify_all();
        });
        if (!queued) break;
        if (flags & SWP_ASYNCWINDOWPOS) {
            // Queued for the window's thread; the caller does not wait for it.
            rp.status = 1;
            rp.result = TRUE;
            break;
        }
        std::unique_lock g(outcome->mu);
        // Waits 65000 - 5000 = 60000 ms, leaving time to send the answer. On a timeout status
        // stays 0, although the move may still take place later.
        if (outcome->cv.wait_for(g, std::chrono::milliseconds(kReplyTimeoutMs - 5000), [&] { return outcome->done; })) {
            rp.status = 1;
            rp.result = outcome->ok ? TRUE : FALSE;
        }
        break;
    }
    case OpPing: rp.status = IsServedWindow(target, folded) ? 1 : 0; break;
    case OpPost: {
        const auto msg = static_cast<UINT>(rq.arg);
        uint64_t params[2] = {0, 0};
        // The payload must be exactly two 64-bit values, wParam and then lParam, whatever the
        // width of these types in either process.
        if (!IsServedWindow(target, folded) || !PostableAcross(msg) || payload.size() != sizeof params) break;
        std::memcpy(params, payload.data(), sizeof params);
        rp.status = PostMessage(target, msg, static_cast<WPARAM>(params[0]), static_cast<LPARAM>(params[1])) ? 1 : 0;
        break;
    }
    case OpList: {
        // The unowned top-level windows of the class, in z-order, packed in
        // the title's place.
        std::vector<char16_t> packed;
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children) {
            if (!t->queue || t->owner || FoldCase(t->cls->name) != folded) continue;
            // The title, then the class name as the window's class spells it.
            ListedWindow lw{reinterpret_cast<UINT_PTR>(t->hwnd), t->style, t->exStyle,
                            static_cast<uint32_t>(t->text.size()), static_cast<uint32_t>(t->cls->name.size())};
            // The header is appended as 12 UTF-16 units, followed by title and class name without
            // terminators; the counts in the header are the only way to find the next entry.
            const auto* raw = reinterpret_cast<const char16_t*>(&lw);
            packed.insert(packed.end(), raw, raw + sizeof lw / sizeof(char16_t));
            packed.insert(packed.end(), t->text.begin(), t->text.end());
            packed.insert(packed.end(), t->cls->name.begin(), t->cls->name.end());
        }
        rp.status = 1;
        title.assign(packed.begin(), packed.end());
        break;
    }
    default: return;
    }
    rp.length = static_cast<uint32_t>(title.size() * sizeof(char16_t));
    if (WriteAll(fd, &rp, sizeof rp) && rp.length) WriteAll(fd, title.data(), rp.length);
}

// Serves one connection after another, so a slow window procedure holds up later callers of the
// same class, who wait in the listen queue.
void ServerLoop(std::shared_ptr<Server> s)
{
    const std::u16string folded = FoldCase(s->className);
    for (;;) {
        pollfd fds[2] = {{s->listenFd, POLLIN, 0}, {s->stopFd, POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // The stop signal is tested before a new connection is accepted. It is noticed only
        // between requests, never in the middle of one.
        if (r < 0 || fds[1].revents) break;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (PeerIsSameUser(fd, nullptr)) Serve(fd, folded);
        close(fd);
    }
    // The descriptors are closed only here, by the thread that polls them, so their numbers cannot
    // be reused while it still waits on them.
    close(s->listenFd);
    close(s->stopFd);
}

bool Connect(const std::string& path, int* out, pid_t* pid);

// Binds the class's socket and starts its thread. False means no folder, a socket error, or
// another live instance already serving the class.
bool StartServer(const std::shared_ptr<Server>& s)
{
    s->path = SocketPath(s->className);
    if (s->path.empty()) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, s->path.c_str(), sizeof addr.sun_path - 1);
    mode_t old = umask(0077); // 0600: the folder is private too, this is belt and braces
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc != 0 && errno == EADDRINUSE) {
        // Another instance serves the class, or one that died left its socket.
        int probe;
        if (Connect(s->path, &probe, nullptr)) {
            close(probe);
            umask(old);
            close(fd);
            return false;
        }
        // Nobody accepted the probe, so the file is a leftover that would make every bind fail; it
        // is removed and bind is tried once more.
        unlink(s->path.c_str());
        rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    umask(old);
    if (rc != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    s->listenFd = fd;
    s->stopFd = eventfd(0, EFD_CLOEXEC);
    // The thread holds its own reference to the server and is never joined; CrossProcessWindowGone
    // ends it through stopFd.
    std::thread(ServerLoop, s).detach();
    return true;
}

// --- The other side ----------------------------------------------------------------

bool Connect(const std::string& path, int* out, pid_t* pid)
{
    if (path.empty()) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd, pid)) {
        close(fd);
        return false;
    }
    *out = fd;
    return true;
}

// One request and its answer over a fresh connection. True means only that a well-formed answer
// arrived; the caller must still look at rp->status. The title, if wanted, is set only when the
// answer carries text.
bool Exchange(const std::string& path, Request rq, const void* payload, Reply* rp, std::u16string* title, pid_t* pid,
              int replyTimeoutMs = kIoTimeoutMs)
{
    int fd;
    if (!Connect(path, &fd, pid)) return false;
    rq.magic = kMagic;
    bool ok = WriteAll(fd, &rq, sizeof rq) && (!rq.length || WriteAll(fd, payload, rq.length)) &&
              ReadAll(fd, rp, sizeof *rp, replyTimeoutMs) && rp->magic == kMagic && rp->length <= kMaxPayload;
    if (ok && rp->length) {
        std::u16string t(rp->length / 2, u'\0');
        // An odd length is rounded down to whole units: 5 bytes give room for 2 units and 4 bytes
        // are read.
        ok = ReadAll(fd, t.data(), rp->length & ~1u);
        if (title) *title = std::move(t);
    }
    close(fd);
    return ok;
}

struct Remote {
    std::string path;
    uint64_t hwnd = 0;
    DWORD pid = 0;
    std::u16string cls; // the class of the window in the other process
};

std::atomic<bool> g_anyRemoteWindow{false};

std::map<HWND, Remote>& Remotes()
{
    static auto* m = new std::map<HWND, Remote>;
    return *m;
}

// Copies the entry out, so that no lock is held during the exchange that usually follows, which
// can take seconds.
bool RemoteOf(HWND hwnd, Remote* out)
{
    std::lock_guard g(Mutex());
    auto it = Remotes().find(hwnd);
    if (it == Remotes().end()) return false;
    *out = it->second;
    return true;
}

// An exchange whose answer waits for the other instance's window procedure:
// it runs beside this thread, which meanwhile serves what is sent to its own
// windows (the other instance may send back while it handles the request).
bool ExchangeServingMessages(const std::string& path, const Request& rq, const void* payload, Reply* rp)
{
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!done) return false;
    bool ok = false;
    // The thread works on this function's variables by reference, so it must be joined before the
    // function returns, on every path.
    std::thread io([&] {
        ok = Exchange(path, rq, payload, rp, nullptr, nullptr, kReplyTimeoutMs);
        SetEvent(done);
    });
    // The wake mask is 0, so queued input does not end the wait, and any other return simply waits
    // again. The loop has no limit of its own: it ends because each wait inside Exchange has one.
    while (MsgWaitForMultipleObjectsEx(1, &done, INFINITE, 0, 0) != WAIT_OBJECT_0) {
    }
    io.join();
    CloseHandle(done);
    return ok;
}

LRESULT CALLBACK RemoteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Remote r;
    // While StandIn is still building the window, or after it has gone, there is no entry to
    // forward to.
    if (!RemoteOf(hwnd, &r)) return DefWindowProc(hwnd, msg, wParam, lParam);
    Request rq{};
    rq.hwnd = r.hwnd;
    Reply rp{};
    switch (msg) {
    case WM_COPYDATA: {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Refused here because the server would drop a payload above the limit without an answer,
        // and a size without data has nothing to send.
        if (!cds || cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) return 0;
        rq.op = OpCopyData;
        rq.arg = cds->dwData;
        rq.length = cds->cbData;
        const bool ok = ExchangeServingMessages(r.path, rq, cds->lpData, &rp);
        return ok && rp.status ? static_cast<LRESULT>(rp.result) : 0;
    }
    case WM_NULL:
        rq.op = OpPing;
        Exchange(r.path, rq, nullptr, &rp, nullptr, nullptr);
        return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_CREATE:
    case WM_NCDESTROY:
    case WM_DESTROY:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default: return 0;
    }
}

} // namespace

// Called as windows come and go: a published class is served while this
// process has a top-level window of it.
void CrossProcessWindowCreated(Wnd* w)
{
    {
        UserLock g(UserMutex());
        if (w->parent != DesktopWnd()) return;
    }
    std::u16string folded = FoldCase(w->cls->name);
    std::lock_guard g(Mutex());
    // Only published classes get a socket; the rest remain invisible to other instances.
    if (!Published().count(folded)) return;
    auto& s = Servers()[folded];
    if (!s) {
        s = std::make_shared<Server>();
        s->className = w->cls->name;
        if (!StartServer(s)) {
            // The entry is removed so that the next window of the class tries again, by which time
            // the other instance may have gone. Until then this window is not served.
            Servers().erase(folded);
            return;
        }
    }
    ++s->windows;
    // Marks that this window was counted, so that CrossProcessWindowGone lowers the count only for
    // windows that raised it.
    w->crossServed = true;
}

void CrossProcessWindowGone(Wnd* w)
{
    std::lock_guard g(Mutex());
    Remotes().erase(w->hwnd);
    if (!w->cls) return;
    std::u16string folded = FoldCase(w->cls->name);
    if (!w->crossServed) return;
    w->crossServed = false;
    auto it = Servers().find(folded);
    if (it == Servers().end() || --it->second->windows > 0) return;
    // The socket goes at once, so that another instance may take the name.
    unlink(it->second->path.c_str());
    uint64_t one = 1;
    // Wakes the poll in ServerLoop, which then closes both descriptors. Its own reference keeps
    // the Server alive after the erase.
    [[maybe_unused]] ssize_t n = write(it->second->stopFd, &one, sizeof one);
    Servers().erase(it);
}

bool IsRemoteWindow(HWND hwnd)
{
    // Asked on every visibility test: a process that never met another
    // instance's window pays no lock for it.
    if (!g_anyRemoteWindow.load(std::memory_order_acquire)) return false;
    std::lock_guard g(Mutex());
    return Remotes().count(hwnd) != 0;
}

DWORD RemoteProcessId(HWND hwnd)
{
    std::lock_guard g(Mutex());
    auto it = Remotes().find(hwnd);
    return it == Remotes().end() ? 0 : it->second.pid;
}

bool RemoteClassName(HWND hwnd, std::u16string* out)
{
    Remote r;
    if (!RemoteOf(hwnd, &r) || r.cls.empty()) return false;
    *out = r.cls;
    return true;
}

bool RemoteActivate(HWND hwnd)
{
    Remote r;
    if (!RemoteOf(hwnd, &r)) return false;
    Request rq{};
    rq.op = OpActivate;
    rq.hwnd = r.hwnd;
    Reply rp{};
    return Exchange(r.path, rq, nullptr, &rp, nullptr, nullptr) && rp.status;
}

bool RemoteShow(HWND hwnd, int cmd)
{
    Remote r;
    if (!RemoteOf(hwnd, &r)) return false;
    Request rq{};
    rq.op = OpShow;
    rq.hwnd = r.hwnd;
    // A negative command is sign-extended to 64 bits here, and the cast back to int on the other
    // side restores it.
    rq.arg = static_cast<uint64_t>(cmd);
    Reply rp{};
    return Exchange(r.path, rq, nullptr, &rp, nullptr, nullptr) && rp.status;
}

// Window handles mean nothing in another process, so insertAfter is translated into an After
// value, plus an id where one is needed. Handles that cannot be translated leave AfterTop in
// place.
bool RemoteSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Remote r;
    if (!RemoteOf(hwnd, &r)) return false;
    Placement p{x, y, cx, cy, flags, AfterTop, 0};
    Remote other;
    if (insertAfter == HWND_TOP) {
        p.after = AfterTop;
    } else if (insertAfter == HWND_BOTTOM) {
        p.after = AfterBottom;
    } else if (insertAfter == HWND_TOPMOST) {
        p.after = AfterTopmost;
    } else if (insertAfter == HWND_NOTOPMOST) {
        p.after = AfterNoTopmost;
    } else if (RemoteOf(insertAfter, &other)) {
        // Behind another window of the same instance, that instance places it
        // among its own; a third instance's window it cannot name: the window
        // goes to the top of its list.
        if (other.path == r.path && other.pid == r.pid) {
            p.after = AfterServed;
            p.below = other.hwnd;
        }
    } else if (HWND root = GetAncestor(insertAfter, GA_ROOT)) {
        p.after = AfterForeign;
        // The root window is used because only a top-level window has a place in the display's
        // stacking order.
        p.below = CurrentDisplayBackend()->TopLevelNativeId(root);
    }
    Request rq{};
    rq.op = OpPlace;
    rq.hwnd = r.hwnd;
    rq.length = sizeof p;
    Reply rp{};
    // An asynchronous request is answered at once, so the short timeout is enough. Otherwise the
    // answer waits for the other window's thread, which may send messages back here in the
    // meantime.
    const bool ok = (flags & SWP_ASYNCWINDOWPOS) ? Exchange(r.path, rq, &p, &rp, nullptr, nullptr)
                                                 : ExchangeServingMessages(r.path, rq, &p, &rp);
    // A status of 0 means the window was not found or did not answer in time, and sets an error; a
    // status of 1 passes on the outcome of the move itself.
    if (ok && rp.status) return rp.result != 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

namespace {

// The stand-in of another process's window (made on first sight, then kept).
// A later process serving the same class may hand out the same handle
// values: its windows are other windows.
HWND StandIn(const std::string& path, uint64_t remote, DWORD pid, const std::u16string& title,
             const std::u16string& cls)
{
    std::vector<HWND> known;
    {
        std::lock_guard g(Mutex());
        for (auto& [h, r] : Remotes())
            if (r.path == path && r.hwnd == remote && r.pid == pid) known.push_back(h);
    }
    // Checked outside our lock: the user lock is always taken first.
    for (HWND h : known)
        if (IsWindow(h)) return h;
    // A static initializer runs once even if several threads arrive together, so the class is
    // registered a single time.
    static bool registered = [] {
        RegisterSystemClass(u"#RemoteWindow", RemoteProc);
        return true;
    }();
    (void)registered;
    auto w = std::make_shared<Wnd>();
    {
        UserLock g(UserMutex());
        w->cls = FindClass(u"#RemoteWindow", nullptr);
        ++w->cls->windows;
        w->proc = RemoteProc;
        w->style = WS_POPUP;
        w->text = title;
        w->parent = MessageRootWnd();
        NewHandle(w);
        w->parent->children.push_back(w.get());
    }
    {
        std::lock_guard g(Mutex());
        Remotes()[w->hwnd] = Remote{path, remote, pid, cls};
        g_anyRemoteWindow.store(true, std::memory_order_release);
    }
    return w->hwnd;
}

} // namespace

bool RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Tested before the window is looked up, so a message that could carry a pointer fails with
    // its own error and nothing is sent.
    if (!PostableAcross(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    Remote r;
    if (!RemoteOf(hwnd, &r)) return false;
    Request rq{};
    rq.op = OpPost;
    rq.hwnd = r.hwnd;
    rq.arg = msg;
    const uint64_t params[2] = {static_cast<uint64_t>(wParam), static_cast<uint64_t>(lParam)};
    rq.length = sizeof params;
    Reply rp{};
    if (Exchange(r.path, rq, params, &rp, nullptr, nullptr) && rp.status) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

void AppendRemoteTopLevelWindows(std::vector<HWND>& out)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return;
    // The paths are copied so that the lock is not held while files are listed and other processes
    // are asked.
    std::set<std::string> own;
    {
        std::lock_guard g(Mutex());
        for (auto& [name, server] : Servers()) own.insert(server->path);
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> sockets;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // "wnd-" and ".sock" take 9 characters together, so a longer name has something between
        // them.
        if (name.rfind("wnd-", 0) == 0 && name.size() > 9 && name.compare(name.size() - 5, 5, ".sock") == 0 &&
            !own.count(folder + "/" + name))
            sockets.push_back(folder + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : sockets) {
        Request rq{};
        rq.op = OpList;
        Reply rp{};
        std::u16string packed;
        pid_t pid = 0;
        if (!Exchange(path, rq, nullptr, &rp, &packed, &pid) || !rp.status) continue;
        if (static_cast<DWORD>(pid) == GetCurrentProcessId()) continue;
        constexpr size_t kHead = sizeof(ListedWindow) / sizeof(char16_t);
        for (size_t at = 0; at + kHead <= packed.size();) {
            ListedWindow lw;
            std::memcpy(&lw, packed.data() + at, sizeof lw);
            at += kHead;
            // The counts come from another process. They are compared with what is left by
            // subtraction, which cannot overflow, and the second test is reached only if the title
            // fits. A bad entry ends this list, but entries already read are kept.
            if (lw.titleChars > packed.size() - at || lw.classChars > packed.size() - at - lw.titleChars) break;
            std::u16string title(packed, at, lw.titleChars);
            at += lw.titleChars;
            std::u16string cls(packed, at, lw.classChars);
            at += lw.classChars;
            HWND h = StandIn(path, lw.hwnd, static_cast<DWORD>(pid), title, cls);
            auto w = h ? GetWndQuiet(h) : nullptr;
            if (!w) continue;
            {
                // What the other instance showed when asked.
                UserLock g(UserMutex());
                w->style = lw.style;
                w->exStyle = lw.exStyle;
                w->text = std::move(title);
            }
            out.push_back(h);
        }
    }
}

// Finds one window by class and optional title. A null title matches any window, an empty one only
// windows without a title, and arg carries the difference.
bool FindRemoteWindow(LPCWSTR className, LPCWSTR windowName, HWND* out)
{
    if (!className) return false;
    std::u16string cls = NameOf(className);
    std::string path = SocketPath(cls);
    Request rq{};
    rq.op = OpFind;
    std::u16string name = windowName ? windowName : u"";
    rq.arg = windowName ? 1 : 0;
    rq.length = static_cast<uint32_t>(name.size() * sizeof(char16_t));
    Reply rp{};
    std::u16string title;
    pid_t pid = 0;
    if (!Exchange(path, rq, name.data(), &rp, &title, &pid) || !rp.status) return false;
    if (static_cast<DWORD>(pid) == GetCurrentProcessId()) return false; // our own windows are found directly
    *out = StandIn(path, rp.hwnd, static_cast<DWORD>(pid), title, cls);
    return *out != nullptr;
}

} // namespace vesk::win

namespace vesk {

// Lets other instances find this process's windows of the class. Publishing a class again succeeds
// and changes nothing, so its windows are not counted twice.
BOOL PublishWindowClass(LPCWSTR className)
{
    if (!className || (!IS_INTRESOURCE(className) && !*className)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string folded = win::FoldCase(win::NameOf(className));
    std::vector<win::WndPtr> existing;
    {
        std::lock_guard g(win::Mutex());
        if (!win::Published().insert(folded).second) return TRUE;
    }
    // Windows made before publishing are served too.
    for (auto& w : win::AllWindows()) {
        bool match;
        {
            win::UserLock g(win::UserMutex());
            match = win::IsTopLevel(w.get()) && w->parent == win::DesktopWnd() && win::FoldCase(w->cls->name) == folded;
        }
        // Called after the user lock is released, because it takes that lock itself and then the
        // one guarding the server map.
        if (match) win::CrossProcessWindowCreated(w.get());
    }
    return TRUE;
}

} // namespace vesk
