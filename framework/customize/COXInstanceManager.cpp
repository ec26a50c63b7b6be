/*
 * Keeps a list of the running instances of a program in named shared memory and limits how many
 * may run. The constructor opens or creates the mapping and adds its own process; the destructor
 * removes it. Access to the list goes through WithMainArea, which takes the named mutex, maps the
 * area, drops ids of ended processes and only then runs the given operation. Instances learn of
 * each other by messages posted to their main windows. Work that closes or activates other
 * instances runs on a copy of the list, after the mutex is released.
 */
#include "framework/customize/COXInstanceManager.h"

#include "platform/base/filemapping.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/sysinfo.h"
#include "platform/base/thread.h"
#include "platform/win/winuser.h"

#include <cstring>

IMPLEMENT_DYNAMIC(COXInstanceManager, CObject)

namespace {

// The main area: the maximum, the count, then the ids oldest first.
constexpr int kMaxIndex = 0;
constexpr int kCountIndex = 1;
constexpr int kListIndex = 2;
// The layout is shared between processes, so each program using the same list name must agree on
// these indices and on kMaxListed.
constexpr DWORD kMainAreaBytes = (kListIndex + COXInstanceManager::kMaxListed) * sizeof(DWORD);

// Holds a named mutex for a scope.
class MutexHold {
public:
    explicit MutexHold(HANDLE mutex) : m_mutex(mutex)
    {
        const DWORD r = mutex ? ::WaitForSingleObject(mutex, INFINITE) : WAIT_FAILED;
        // An instance that died holding the mutex leaves the list as it was;
        // it is still taken (and its dead id pruned).
        m_held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
    }
    ~MutexHold()
    {
        if (m_held) ::ReleaseMutex(m_mutex);
    }
    // A copy would release the mutex a second time, so copying is ruled out.
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;
    bool Held() const { return m_held; }

private:
    HANDLE m_mutex;
    bool m_held = false;
};

// A process that cannot be opened counts as not running. One that can be opened may still have
// ended, since its object lives on while handles to it are open; hence the check of the exit code.
bool IsProcessRunning(DWORD dwProcessID)
{
    if (dwProcessID == ::GetCurrentProcessId()) return true;
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcessID);
    if (!h) return false;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    ::CloseHandle(h);
    return running;
}

// Trusts the stored count, so it must run inside WithMainArea, where pruning has just limited the
// count to kMaxListed.
void CopyList(const DWORD* area, CDWordArray& ids)
{
    const DWORD count = area[kCountIndex];
    ids.SetSize(static_cast<INT_PTR>(count));
    for (DWORD i = 0; i < count; ++i) ids[static_cast<INT_PTR>(i)] = area[kListIndex + i];
}

struct MainWindowSearch {
    DWORD pid;
    HWND found;
};

// Takes the first visible top-level window of the process that has no owner and is not a tool
// window. Returning TRUE continues the enumeration, FALSE ends it.
BOOL CALLBACK FindMainWindowProc(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<MainWindowSearch*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || ::GetWindow(hwnd, GW_OWNER) || (::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ||
        !::IsWindowVisible(hwnd))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

} // namespace

COXInstanceManager::COXInstanceManager(LPCTSTR lpszListName) : m_sListName(lpszListName)
{
    m_hMainMutex = ::CreateMutex(nullptr, FALSE, CString(u"COXInstanceManager_InstanceList_Mutex_") + m_sListName);
    m_hAdditionalMutex =
        ::CreateMutex(nullptr, FALSE, CString(u"COXInstanceManager_Additional_Mutex_") + m_sListName);
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    const DWORD granule = info.dwAllocationGranularity ? info.dwAllocationGranularity : 65536;
    // Rounded up to a whole number of granules, because the additional data starts at this offset
    // and a view may only begin at a multiple of the granularity. With 65536, a main area of 100
    // bytes takes 65536.
    m_nMainDataSize = (kMainAreaBytes + granule - 1) / granule * granule;
    m_nAdditionalDataSize = 0;
    {
        // Held while the mapping is made and filled in, so that no other
        // instance reads a list not yet initialised.
        MutexHold hold(m_hMainMutex);
        m_hMap = ::CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                     m_nMainDataSize + m_nAdditionalDataSize,
                                     CString(u"COXInstanceManager_FileMap_") + m_sListName);
        // Only the instance that created the mapping initialises it; a later one must not wipe the
        // list. InitializeSharedData takes the same mutex again, which a thread already owning it
        // may do.
        if (m_hMap && ::GetLastError() != ERROR_ALREADY_EXISTS) InitializeSharedData();
    }
    AddInstance(::GetCurrentProcessId());
}

COXInstanceManager::~COXInstanceManager()
{
    // Comes first, because removing the id still needs the mutex and the mapping.
    RemoveInstance(::GetCurrentProcessId());
    ReleaseAdditionalData();
    if (m_hMap) ::CloseHandle(m_hMap);
    if (m_hAdditionalMutex) ::CloseHandle(m_hAdditionalMutex);
    if (m_hMainMutex) ::CloseHandle(m_hMainMutex);
}

// Builds the name from the program's full path, so copies in different folders get separate lists.
// The separators are dropped because a backslash is not allowed within a kernel object name:
// "C:\Apps\Demo.exe" becomes "C:AppsDemo.exe".
CString COXInstanceManager::GetDefaultListName()
{
    WCHAR path[MAX_PATH + 1] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    CString name;
    for (const WCHAR* p = path; *p; ++p)
        if (*p != u'\\' && *p != u'/') name += *p;
    return name;
}

BOOL COXInstanceManager::MapMainArea()
{
    if (m_pMainData) return TRUE;
    if (!m_hMap) return FALSE;
    m_pMainData = static_cast<DWORD*>(::MapViewOfFile(m_hMap, FILE_MAP_ALL_ACCESS, 0, 0, m_nMainDataSize));
    return m_pMainData != nullptr;
}

void COXInstanceManager::UnmapMainArea()
{
    if (m_pMainData) ::UnmapViewOfFile(m_pMainData);
    m_pMainData = nullptr;
}

// Returns what fn returns, or FALSE without calling it when the mutex or the view cannot be had.
// fn must not call another method that uses WithMainArea: the inner call would reuse the view and
// unmap it, leaving fn with a dangling pointer. The pointer is likewise invalid once this returns.
template <class Fn>
BOOL COXInstanceManager::WithMainArea(Fn fn)
{
    MutexHold hold(m_hMainMutex);
    if (!hold.Held() || !MapMainArea()) return FALSE;
    PruneDeadInstances(m_pMainData);
    const BOOL result = fn(m_pMainData);
    UnmapMainArea();
    return result;
}

void COXInstanceManager::InitializeSharedData()
{
    MutexHold hold(m_hMainMutex);
    if (!MapMainArea()) return;
    std::memset(m_pMainData, 0, kMainAreaBytes);
    // A new list allows one instance until SetMaxAllowedInstances stores another number.
    m_pMainData[kMaxIndex] = 1;
    UnmapMainArea();
}

// Moves the living ids forward in their order, so the list stays oldest first, and zeroes the
// freed slots. If 20 has ended, 10, 20, 30 becomes 10, 30, 0 with a count of 2. The count is
// limited first, so the loop cannot leave the area.
void COXInstanceManager::PruneDeadInstances(DWORD* pArea)
{
    DWORD count = std::min<DWORD>(pArea[kCountIndex], kMaxListed);
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i)
        if (IsProcessRunning(pArea[kListIndex + i])) pArea[kListIndex + kept++] = pArea[kListIndex + i];
    for (DWORD i = kept; i < count; ++i) pArea[kListIndex + i] = 0;
    pArea[kCountIndex] = kept;
}

void COXInstanceManager::PostToInstance(DWORD dwProcessID, UINT message, LPARAM lParam)
{
    // An instance without a main window is not told: the message would land
    // in the poster's own queue.
    if (HWND hwnd = FindMainWindow(dwProcessID)) ::PostMessage(hwnd, message, 0, lParam);
}

BOOL COXInstanceManager::AddInstance(DWORD dwProcessID)
{
    return WithMainArea([&](DWORD* area) -> BOOL {
        const DWORD count = area[kCountIndex];
        if (count >= static_cast<DWORD>(kMaxListed)) return FALSE;
        // The others are told before the new id is stored, so the new instance gets no message
        // about itself. A full list is refused earlier, and nobody is told.
        for (DWORD i = 0; i < count; ++i)
            PostToInstance(area[kListIndex + i], WM_OX_INSTANCE_CREATED, static_cast<LPARAM>(dwProcessID));
        area[kListIndex + count] = dwProcessID;
        area[kCountIndex] = count + 1;
        return TRUE;
    });
}

BOOL COXInstanceManager::RemoveInstance(DWORD dwProcessID)
{
    return WithMainArea([&](DWORD* area) -> BOOL {
        const DWORD count = area[kCountIndex];
        DWORD* ids = area + kListIndex;
        DWORD* found = std::find(ids, ids + count, dwProcessID);
        if (found == ids + count) return FALSE;
        // Closes the gap and keeps the order: with 4 ids and the match at index 1, 4 - 1 - 1 = 2
        // ids move down.
        std::memmove(found, found + 1, static_cast<size_t>(ids + count - found - 1) * sizeof(DWORD));
        ids[count - 1] = 0;
        area[kCountIndex] = count - 1;
        // Runs over the count - 1 ids that remain, so the removed process is not told.
        for (DWORD i = 0; i + 1 < count; ++i)
            PostToInstance(ids[i], WM_OX_INSTANCE_DESTROYED, static_cast<LPARAM>(dwProcessID));
        return TRUE;
    });
}

// Counts living instances, this one included if it is listed; 0 also stands for a list that could
// not be read.
DWORD COXInstanceManager::GetInstanceCount()
{
    DWORD count = 0;
    WithMainArea([&](DWORD* area) -> BOOL {
        count = area[kCountIndex];
        return TRUE;
    });
    return count;
}

DWORD COXInstanceManager::GetMaxAllowedInstances()
{
    DWORD maximum = 0;
    WithMainArea([&](DWORD* area) -> BOOL {
        maximum = area[kMaxIndex];
        return TRUE;
    });
    return maximum;
}

BOOL COXInstanceManager::GetInstanceList(CDWordArray& arrInstances)
{
    return WithMainArea([&](DWORD* area) -> BOOL {
        CopyList(area, arrInstances);
        return TRUE;
    });
}

// Stores the limit, then asks surplus instances to close. The list is copied so that the closing
// happens without the mutex.
BOOL COXInstanceManager::SetMaxAllowedInstances(DWORD dwMaxAllowedInstances)
{
    CDWordArray ids;
    const BOOL stored = WithMainArea([&](DWORD* area) -> BOOL {
        area[kMaxIndex] = dwMaxAllowedInstances;
        CopyList(area, ids);
        return TRUE;
    });
    if (!stored) return FALSE;
    // The newest go first, the caller last of all.
    long long surplus = static_cast<long long>(ids.GetSize()) - dwMaxAllowedInstances;
    const DWORD self = ::GetCurrentProcessId();
    // Only instances that could be asked reduce the surplus; one without an enabled main window is
    // passed over and the next older one is tried.
    for (INT_PTR i = ids.GetSize() - 1; i >= 0 && surplus > 0; --i)
        if (ids[i] != self && CloseInstance(ids[i])) --surplus;
    if (surplus > 0) CloseInstance(self);
    return TRUE;
}

// TRUE when more instances are listed than allowed. The caller normally counts itself: under a
// limit of 1 the first instance gets FALSE and the second TRUE. A list that cannot be read also
// gives FALSE.
BOOL COXInstanceManager::CheckMaxAllowedInstances(BOOL bActivateOther)
{
    CDWordArray ids;
    DWORD maximum = 0;
    if (!WithMainArea([&](DWORD* area) -> BOOL {
            maximum = area[kMaxIndex];
            CopyList(area, ids);
            return TRUE;
        }))
        return FALSE;
    if (maximum >= static_cast<DWORD>(ids.GetSize())) return FALSE;
    if (bActivateOther) {
        const DWORD self = ::GetCurrentProcessId();
        DWORD other = 0;
        // Picks the oldest instance, or the second oldest when the caller is the oldest.
        if (ids.GetSize() > 0 && ids[0] != self) other = ids[0];
        else if (ids.GetSize() > 1) other = ids[1];
        if (HWND hwnd = other ? FindMainWindow(other) : nullptr) {
            ::SetForegroundWindow(hwnd);
            if (::IsIconic(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
        }
    }
    return TRUE;
}

// TRUE means the request was posted, not that the instance has ended; its window may still refuse.
// A disabled main window, as under a modal dialog, is not asked.
BOOL COXInstanceManager::CloseInstance(DWORD dwProcessID)
{
    HWND hwnd = FindMainWindow(dwProcessID);
    if (!hwnd || !::IsWindowEnabled(hwnd)) return FALSE;
    ::PostMessage(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

HWND COXInstanceManager::FindMainWindow(DWORD dwProcessID)
{
    MainWindowSearch search{dwProcessID, nullptr};
    ::EnumWindows(FindMainWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Maps the part behind the main area on the first call and returns the same pointer until
// ReleaseAdditionalData. Null while the additional size is 0 or when mapping fails. No mutex is
// taken here.
LPVOID COXInstanceManager::GetAdditionalData()
{
    if (!m_pAdditionalData && m_hMap && m_nAdditionalDataSize)
        m_pAdditionalData =
            ::MapViewOfFile(m_hMap, FILE_MAP_ALL_ACCESS, 0, m_nMainDataSize, m_nAdditionalDataSize);
    return m_pAdditionalData;
}

// Pointers obtained from GetAdditionalData are invalid after this; a repeated call does nothing.
void COXInstanceManager::ReleaseAdditionalData()
{
    if (m_pAdditionalData) ::UnmapViewOfFile(m_pAdditionalData);
    m_pAdditionalData = nullptr;
}
