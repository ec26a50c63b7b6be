/*
 * Keeps the site definitions in a map keyed by name and moves them to and from a file. Load parses
 * the file into a map of its own and takes the lock only to merge it; Save serializes into memory
 * under the lock and writes to disk after releasing it, so lookups do not wait for the disk. The
 * lock is not recursive: a method that holds it must not call another that takes it.
 */
#include "projects/ftp/SiteTable.h"

#include "app/shared/SharedUtilities.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

SiteTable g_sites;
SiteTable g_sitesBackup;

namespace {
std::string Utf8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string(s.View())); }
} // namespace

// "@web" gives "web", "@@web" gives "@web", and an empty name stays empty.
CString SiteTable::Key(const CString& name)
{
    return !name.IsEmpty() && name[0] == u'@' ? name.Mid(1) : name;
}

bool SiteTable::Load(const CString& path)
{
    std::ifstream in(Utf8(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    // The memory file works on the bytes of `data` in place, so `data` has to outlive the file and
    // the archive.
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(data.data())), UINT(data.size()));
    CArchive ar(&file, CArchive::load, 4096);
    std::map<std::u16string, std::unique_ptr<SiteSessionData>> read;
    try {
        unsigned fileVersion = 0;
        // Read only to step past it: each record carries its own version, which decides its
        // layout.
        ar >> fileVersion;
        for (;;) {
            auto site = std::make_unique<SiteSessionData>();
            site->Serialize(ar);
            // The nameless record that Save puts last ends the list.
            if (site->m_strName.IsEmpty()) break;
            const std::u16string key(Key(site->m_strName).View());
            read[key] = std::move(site);
        }
    } catch (CException* e) {
        // A damaged or cut file: the sites read so far stay defined.
        e->Delete();
    }
    // Sites already in the table stay unless the file has one of the same key.
    std::lock_guard lock(m_lock);
    for (auto& [key, site] : read) m_sites[key] = std::move(site);
    return true;
}

bool SiteTable::Save(const CString& path) const
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar << unsigned(SiteSessionData::kRecordVersion);
        {
            std::lock_guard lock(m_lock);
            for (const auto& [key, site] : m_sites) site->Serialize(ar);
        }
        SiteSessionData end;
        end.Serialize(ar);
        ar.Close();
    }
    const ULONGLONG length = file.GetLength();
    BYTE* bytes = file.Detach();
    const std::string target = Utf8(path);
    const std::string temp = target + ".tmp";
    bool ok = false;
    // The mode given to open counts only when the file is created; fchmod sets the same bits on a
    // leftover one.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd, bytes + done, size_t(length - done));
            if (n <= 0) break;
            done += size_t(n);
        }
        // Synced before the rename, so that the old file is replaced only by data already on disk.
        ok = done == length && ::fsync(fd) == 0;
        // close stands first so that the descriptor is closed even when `ok` is already false.
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
    }
    std::free(bytes);
    return ok;
}

bool SiteTable::Find(const CString& name, SiteSessionData& copy) const
{
    std::lock_guard lock(m_lock);
    auto it = m_sites.find(std::u16string(Key(name).View()));
    if (it == m_sites.end()) return false;
    copy = *it->second;
    return true;
}

bool SiteTable::Contains(const CString& name) const
{
    std::lock_guard lock(m_lock);
    return m_sites.count(std::u16string(Key(name).View())) != 0;
}

void SiteTable::Put(const SiteSessionData& site)
{
    if (site.m_strName.IsEmpty()) return;
    std::lock_guard lock(m_lock);
    m_sites[std::u16string(Key(site.m_strName).View())] = std::make_unique<SiteSessionData>(site);
}

void SiteTable::Remove(const CString& name)
{
    std::lock_guard lock(m_lock);
    m_sites.erase(std::u16string(Key(name).View()));
}

void SiteTable::Clear()
{
    std::lock_guard lock(m_lock);
    m_sites.clear();
}

std::vector<SiteSessionData> SiteTable::Sites() const
{
    std::lock_guard lock(m_lock);
    std::vector<SiteSessionData> out;
    for (const auto& [key, site] : m_sites) out.push_back(*site);
    return out;
}

// Clearing and filling under one lock keeps a worker from finding the table empty in between.
void SiteTable::Replace(const std::vector<SiteSessionData>& sites)
{
    std::lock_guard lock(m_lock);
    m_sites.clear();
    for (const SiteSessionData& site : sites)
        if (!site.m_strName.IsEmpty())
            m_sites[std::u16string(Key(site.m_strName).View())] = std::make_unique<SiteSessionData>(site);
}

void LoadSites() { g_sites.Load(g_dataPath + u"/Sites.bin"); }

void SaveSites()
{
    if (!g_sites.Save(g_dataPath + u"/Sites.bin"))
        AppendToLogFile(CString(u"Could not write the FTP sites to ") + g_dataPath + u"/Sites.bin");
    // Cleared only after the save: an emptied table would write a file with no sites.
    g_sites.Clear();
}
