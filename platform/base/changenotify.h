// Folder change notifications over inotify.
//
// FindFirstChangeNotification answers a waitable handle that becomes
// signalled when something the filter names changes in the folder (or, with
// `watchSubtree`, anywhere below it). It stays signalled until
// FindNextChangeNotification re-arms it; a change that came after the signal
// and before the re-arm signals it again at once, so a caller that rescans
// between the two never misses one. The handle works in WaitForSingleObject,
// WaitForMultipleObjects and MsgWaitForMultipleObjects like every other.
//
// A subtree watch adds a kernel watch for every folder below the root when
// it is made, and for every folder that appears later (made or moved in).
// Symbolic links below the root are not followed. When the kernel drops
// events (its queue overflowed) or a later folder cannot be watched, the
// handle is signalled, so the caller rescans rather than missing a change.
//
// Failures set the last error: ERROR_PATH_NOT_FOUND or ERROR_FILE_NOT_FOUND
// for a missing folder, ERROR_DIRECTORY for a path that is no folder,
// ERROR_ACCESS_DENIED, ERROR_NOT_ENOUGH_QUOTA when the user's inotify watch
// limit is reached, ERROR_TOO_MANY_OPEN_FILES when no more inotify instances
// may be made, ERROR_INVALID_PARAMETER for an empty filter.
#pragma once

#include "platform/base/windef.h"

#include <cstddef>

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x001;
constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x002;
constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x004;
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x008;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x010;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x020;
constexpr DWORD FILE_NOTIFY_CHANGE_CREATION = 0x040;
constexpr DWORD FILE_NOTIFY_CHANGE_SECURITY = 0x100;

HANDLE FindFirstChangeNotification(LPCWSTR pathName, BOOL watchSubtree, DWORD notifyFilter);
BOOL FindNextChangeNotification(HANDLE changeHandle);
BOOL FindCloseChangeNotification(HANDLE changeHandle);

namespace vesk {
// The number of kernel watches a change handle holds (for tests).
std::size_t ChangeNotificationWatchCount(HANDLE changeHandle);
} // namespace vesk

namespace vesk {
// Caps the kernel watches all change handles of this process may hold
// together (0: only the kernel's per-user limit). Reaching the cap fails the
// way reaching the kernel's limit does, so a program can keep headroom for
// other watchers of the same user, and a test can reach the limit.
void SetChangeNotificationWatchLimit(std::size_t limit);
} // namespace vesk
