// The worker of an FTP tab: it opens the site once, lists the remote folder
// into the tree, keeps the connection alive between rescans (a NOOP at
// every wake-up, a silent reconnection when the server dropped it), rescans
// the whole tree at the update interval and lists a folder when the user
// first expands it. The connection belongs to the worker's thread alone.
#pragma once

#include "projects/views/ProjectThreadData.h"

#include <cstdint>

class CFTPInternetSession;
class CFtpConnection;

class FTPThreadData : public ProjectThreadData {
public:
    explicit FTPThreadData(const CString& siteName);

    // Every name the server lists is shown.
    bool MatchesFilter(LPCTSTR) override { return true; }
    // Lists the current path below `parent` (the scan of one folder, then
    // of the loaded folders below it).
    void ScanFolder(HTREEITEM parent) override;

    // What a listed entry becomes.
    enum class EntryKind { Skip, Folder, File, Unknown };
    // By its name and attribute word: no name or the dots, nothing; a
    // folder; a file; attributes 0 (the server told nothing, as for links)
    // unknown until the worker has tried to enter it.
    static EntryKind KindOfEntry(const CString& name, DWORD attributes);
    // A remote item's path: the folder, a '/' unless it ends with a
    // separator, and the name.
    static CString ChildPath(const CString& folder, const CString& name);

    const CString m_siteName;

private:
    friend void FtpScanThread(ProjectThreadData* worker);
    // Opens the site; false (with the reason kept) when it cannot.
    bool Connect();
    void Disconnect();
    // A NOOP; when the server dropped the connection, a new one. False when
    // no connection could be had again.
    bool KeepAlive();
    void ScanDirectory(HTREEITEM parent);
    // Adds or stamps the items; a loaded folder goes on `recurse`.
    void AddFolderItem(const CString& name, std::vector<std::pair<CString, HTREEITEM>>& recurse, HTREEITEM parent,
                       bool link);
    void AddFileItem(const CString& name, HTREEITEM parent, const FILETIME& lastWrite, int64_t size);
    // A folder that could not be listed: its reason to the FTP error script.
    void ReportListingError(const CString& folder, DWORD error);
    void WriteLine(const CString& text);
    // The remote path of an item of the tree; empty without one.
    CString ItemPath(HTREEITEM item);

    CFTPInternetSession* m_session = nullptr;
    CFtpConnection* m_connection = nullptr;
    CString m_connectError;
    // A listing failed without the server's refusal: the next wake-up
    // connects again.
    bool m_connectionLost = false;
};

// The thread function of an FTP tab's worker (its argument an FTPThreadData).
void FtpScanThread(ProjectThreadData* worker);
