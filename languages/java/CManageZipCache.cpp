/*
 * Keeps one open reader for each native path and hands out plain pointers to it. A request first
 * reads the file's write time and size: if they equal the stored ones the reader at hand is
 * returned, otherwise a new one is opened. One lock guards the map and the list of replaced
 * readers, and is held during the open too.
 */
#include "languages/java/CManageZipCache.h"

#include "languages/java/Zip.h"
#include "platform/base/path.h"

#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

struct CachedArchive {
    std::unique_ptr<Zip> zip;
    long long seconds = 0;
    long long nanoseconds = 0;
    long long size = 0;
};

std::mutex g_cacheLock;
std::map<std::string, CachedArchive> g_archives; // by native path
std::vector<std::unique_ptr<Zip>> g_retired;

} // namespace

Zip* CManageZipCache::GetArchive(const CString& path)
{
    std::string native;
    if (path.IsEmpty() || !vesk::ResolvePath(std::u16string(path.View()), native)) return nullptr;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    std::lock_guard lock(g_cacheLock);
    // Makes an empty entry for a new path. If the open then fails, the entry keeps its old state
    // and the next call tries again.
    CachedArchive& cached = g_archives[native];
    if (cached.zip && cached.seconds == st.st_mtim.tv_sec && cached.nanoseconds == st.st_mtim.tv_nsec &&
        cached.size == st.st_size)
        return cached.zip.get();
    std::unique_ptr<Zip> fresh = Zip::Open(path);
    if (!fresh) return nullptr;
    // Done only after the new reader exists; moving the old one here keeps pointers held by
    // callers valid.
    if (cached.zip) g_retired.push_back(std::move(cached.zip));
    cached.zip = std::move(fresh);
    // These values were read before the open, so a file changed in between differs at the next
    // call and is opened again.
    cached.seconds = st.st_mtim.tv_sec;
    cached.nanoseconds = st.st_mtim.tv_nsec;
    cached.size = st.st_size;
    return cached.zip.get();
}

// Pointers handed out earlier are dangling after this.
void CManageZipCache::Clear()
{
    std::lock_guard lock(g_cacheLock);
    g_archives.clear();
    g_retired.clear();
}
