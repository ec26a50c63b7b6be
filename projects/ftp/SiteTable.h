// The program's FTP sites by name (g_sites), read from Sites.bin in the
// data folder at start-up and written back at exit. Names compare exactly;
// every lookup ignores one leading '@', so "@web" and "web" are one site.
// The dialog changes the table on the user-interface thread while workers
// look sites up: every access takes the table's lock, and a worker gets a
// copy of its site.
#pragma once

#include "projects/ftp/SiteSessionData.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SiteTable {
public:
    // Reads the file's records into the table (a later record of a name
    // replaces an earlier one). A damaged or truncated file keeps the sites
    // read before the damage. False when the file could not be opened.
    bool Load(const CString& path);
    // Writes the file version, every site's record and the end record,
    // owner-readable only, through a temporary file renamed over the old
    // one. False (the old file kept) when it could not be written.
    bool Save(const CString& path) const;

    bool Find(const CString& name, SiteSessionData& copy) const;
    bool Contains(const CString& name) const;
    // Stores a copy; a site without a name is not stored.
    void Put(const SiteSessionData& site);
    void Remove(const CString& name);
    void Clear();
    std::vector<SiteSessionData> Sites() const;
    void Replace(const std::vector<SiteSessionData>& sites);

    // The name without its one leading '@'.
    static CString Key(const CString& name);

private:
    mutable std::mutex m_lock;
    std::map<std::u16string, std::unique_ptr<SiteSessionData>> m_sites;
};

extern SiteTable g_sites;
// While the site dialog is open: every site as it was when it opened, which
// Cancel puts back.
extern SiteTable g_sitesBackup;

// The table and Sites.bin in the data folder: read at start-up, written
// (and the table emptied) at exit; a failure to write is logged.
void LoadSites();
void SaveSites();
