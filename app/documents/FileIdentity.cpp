#include "app/documents/FileIdentity.h"

#include "app/shared/NamedFolders.h"

#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/wstring.h"

#include <mutex>

namespace {

std::mutex g_lock;

// Normalised path -> identity as last computed (possibly empty).
CMapStringToString& Cache()
{
    static CMapStringToString* cache = [] {
        auto* map = new CMapStringToString(50);
        map->InitHashTable(199);
        return map;
    }();
    return *cache;
}

bool HasNoIdentity(LPCTSTR path) { return !path || !*path || path[0] == u'.'; }

// The cache key: the named folder expanded and one separator. Letter case
// is kept: on this file system "a.txt" and "A.txt" can be two files, and the
// layer finds a file by another case only when the exact name is absent.
CString CacheKey(LPCTSTR path)
{
    CString key = path[0] == u'@' ? ExpandNamedPath(path, 0) : CString(path);
    key.Replace(u'\\', u'/');
    return key;
}

// False when the file does not open (nothing is cached then).
bool ComputeIdentity(const CString& path, CString& identity)
{
    HANDLE file = ::CreateFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) && info.nFileIndexLow != 0 && info.dwVolumeSerialNumber != 0)
        identity.Format(u"%08X-%08X%08X", info.dwVolumeSerialNumber, info.nFileIndexLow, info.nFileIndexHigh);
    ::CloseHandle(file);
    return true;
}

} // namespace

bool GetFileIdentity(LPCTSTR path, CString& identity)
{
    identity.Empty();
    if (HasNoIdentity(path)) return false;
    const CString key = CacheKey(path);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (Cache().Lookup(key, identity) && !identity.IsEmpty()) return true;
    }
    if (!ComputeIdentity(key, identity)) return false;
    std::lock_guard<std::mutex> lock(g_lock);
    Cache().SetAt(key, identity);
    return !identity.IsEmpty();
}

bool GetCurrentFileIdentity(LPCTSTR path, CString& identity)
{
    identity.Empty();
    if (HasNoIdentity(path)) return false;
    const CString key = CacheKey(path);
    if (!ComputeIdentity(key, identity)) {
        std::lock_guard<std::mutex> lock(g_lock);
        Cache().RemoveKey(key);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    Cache().SetAt(key, identity);
    return !identity.IsEmpty();
}

void ForgetFileIdentity(LPCTSTR path)
{
    if (HasNoIdentity(path)) return;
    const CString key = CacheKey(path);
    std::lock_guard<std::mutex> lock(g_lock);
    CStringList gone;
    for (POSITION pos = Cache().GetStartPosition(); pos;) {
        CString cached, identity;
        Cache().GetNextAssoc(pos, cached, identity);
        if (cached.CompareNoCase(key) == 0) gone.AddTail(cached);
    }
    for (POSITION pos = gone.GetHeadPosition(); pos;) Cache().RemoveKey(gone.GetNext(pos));
}
