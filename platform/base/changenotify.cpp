#include "platform/base/changenotify.h"

#include "platform/base/Waitable.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {
namespace {

std::atomic<std::size_t> g_watchLimit{0};
std::atomic<std::size_t> g_watchesHeld{0};

// Events every watched folder reports: names coming and going (a subtree
// watch follows new folders through them) and the folder itself going away.
constexpr uint32_t kBaseMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

uint32_t MaskForFilter(DWORD filter)
{
    uint32_t mask = kBaseMask;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) mask |= IN_ACCESS;
    return mask;
}

// Whether one kernel event is a change the caller asked about.
bool EventMatches(uint32_t mask, DWORD filter)
{
    const bool dir = (mask & IN_ISDIR) != 0;
    DWORD wanted = 0;
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        wanted |= dir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
    if (mask & IN_CREATE) wanted |= FILE_NOTIFY_CHANGE_CREATION;
    if (mask & IN_ATTRIB)
        wanted |= FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_LAST_WRITE;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) wanted |= FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
    if (mask & IN_ACCESS) wanted |= FILE_NOTIFY_CHANGE_LAST_ACCESS;
    return (wanted & filter) != 0;
}

DWORD AddWatchError(int err)
{
    switch (err) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_DIRECTORY;
    case ENOSPC: return ERROR_NOT_ENOUGH_QUOTA;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ErrnoToWin32(err);
    }
}

class ChangeObject final : public KernelObject, public Waitable {
public:
    ChangeObject(int fd, bool subtree, DWORD filter) : fd_(fd), subtree_(subtree), filter_(filter), mask_(MaskForFilter(filter)) {}

    ~ChangeObject() override
    {
        close(fd_); // drops every watch with it
        g_watchesHeld -= watches_.size();
    }

    Waitable* AsWaitable() override { return this; }

    // Watches `root` (and, for a subtree, every folder below). 0 or the
    // error of the root; a folder below that cannot be watched is skipped
    // unless the watch limit stopped it.
    DWORD WatchTree(const std::string& root, bool isRoot)
    {
        std::lock_guard<std::mutex> g(lock_);
        return WatchTreeLocked(root, isRoot);
    }

    bool IsSignalled(DWORD) override { return signalled_; }
    int PollDescriptor() override { return fd_; }
    void OnDescriptorReady() override { ReadEvents(); }

    BOOL Rearm()
    {
        ReadEvents();
        WaitCoreGuard g;
        signalled_ = again_;
        again_ = false;
        if (signalled_) WakeWaitersLocked();
        return TRUE;
    }

    std::size_t WatchCount()
    {
        std::lock_guard<std::mutex> g(lock_);
        return watches_.size();
    }

private:
    DWORD WatchTreeLocked(const std::string& root, bool isRoot)
    {
        std::vector<std::string> pending{root};
        bool first = isRoot;
        while (!pending.empty()) {
            std::string dir = std::move(pending.back());
            pending.pop_back();
            const DWORD err = AddWatch(dir, first);
            const bool wasRoot = first;
            first = false;
            if (err == ERROR_NOT_ENOUGH_QUOTA) return err;
            if (err != 0) {
                if (wasRoot) return err;
                continue;
            }
            if (!subtree_) continue;
            DIR* d = opendir(dir.c_str());
            if (!d) continue;
            while (dirent* e = readdir(d)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
                std::string child = dir + "/" + e->d_name;
                bool isDir = e->d_type == DT_DIR;
                if (e->d_type == DT_UNKNOWN) {
                    struct stat st;
                    isDir = lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                }
                if (isDir) pending.push_back(std::move(child));
            }
            closedir(d);
        }
        return 0;
    }

    // Called with lock_ held.
    DWORD AddWatch(const std::string& dir, bool isRoot)
    {
        const std::size_t limit = g_watchLimit.load();
        if (limit && g_watchesHeld.load() >= limit) return ERROR_NOT_ENOUGH_QUOTA;
        // Below the root a link is a name, not a folder to walk into.
        const int wd = inotify_add_watch(fd_, dir.c_str(), mask_ | (isRoot ? 0 : IN_DONT_FOLLOW));
        if (wd < 0) return AddWatchError(errno);
        // A folder moved within the tree keeps its watch: the path is the new one.
        if (watches_.insert_or_assign(wd, dir).second) ++g_watchesHeld;
        if (isRoot) rootWd_ = wd;
        return 0;
    }

    void ReadEvents()
    {
        bool changed = false;
        {
            std::lock_guard<std::mutex> g(lock_);
            alignas(inotify_event) char buf[16384];
            for (;;) {
                const ssize_t n = read(fd_, buf, sizeof buf);
                if (n <= 0) break;
                for (ssize_t off = 0; off < n;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                    off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                    changed |= HandleEvent(*ev);
                }
            }
        }
        if (!changed) return;
        WaitCoreGuard g;
        if (signalled_) again_ = true;
        signalled_ = true;
        WakeWaitersLocked();
    }

    // Called with lock_ held; true when the event is news for the caller.
    bool HandleEvent(const inotify_event& ev)
    {
        if (ev.mask & IN_Q_OVERFLOW) return true; // events were lost: the caller must look
        if (ev.mask & IN_IGNORED) {
            if (watches_.erase(ev.wd)) --g_watchesHeld;
            return ev.wd == rootWd_;
        }
        if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return ev.wd == rootWd_;
        bool news = EventMatches(ev.mask, filter_);
        if (subtree_ && (ev.mask & IN_ISDIR) && (ev.mask & (IN_CREATE | IN_MOVED_TO)) && ev.len) {
            auto it = watches_.find(ev.wd);
            if (it != watches_.end()) {
                // Names may have appeared in the new folder before its watch
                // did; and without a watch a change there would go unseen.
                // Either way the caller should look now.
                if (WatchTreeLocked(it->second + "/" + ev.name, false) != 0 ||
                    (filter_ & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)))
                    news = true;
            }
        }
        return news;
    }

    const int fd_;
    const bool subtree_;
    const DWORD filter_;
    const uint32_t mask_;
    std::mutex lock_;
    std::unordered_map<int, std::string> watches_; // lock_
    int rootWd_ = -1;                              // lock_
    // core lock:
    bool signalled_ = false;
    bool again_ = false; // a change came after the handle was signalled
};

} // namespace

void SetChangeNotificationWatchLimit(std::size_t limit) { g_watchLimit = limit; }

std::size_t ChangeNotificationWatchCount(HANDLE changeHandle)
{
    auto obj = LookupHandleAs<ChangeObject>(changeHandle);
    return obj ? obj->WatchCount() : 0;
}

} // namespace vesk

HANDLE FindFirstChangeNotification(LPCWSTR pathName, BOOL watchSubtree, DWORD notifyFilter)
{
    using namespace vesk;
    if (notifyFilter == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native;
    if (!ResolvePath(pathName, native)) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        SetLastError(AddWatchError(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto obj = std::make_shared<ChangeObject>(fd, watchSubtree != FALSE, notifyFilter);
    if (const DWORD err = obj->WatchTree(native, true)) {
        obj.reset();
        SetLastError(err);
        return INVALID_HANDLE_VALUE;
    }
    return RegisterHandle(std::move(obj));
}

BOOL FindNextChangeNotification(HANDLE changeHandle)
{
    auto obj = vesk::LookupHandleAs<vesk::ChangeObject>(changeHandle);
    return obj ? obj->Rearm() : FALSE;
}

BOOL FindCloseChangeNotification(HANDLE changeHandle)
{
    if (!vesk::LookupHandleAs<vesk::ChangeObject>(changeHandle)) return FALSE;
    return CloseHandle(changeHandle);
}
