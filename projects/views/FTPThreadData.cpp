/*
 * Runs an FTP tab's worker thread: connect, list, then wait and rescan until stopped or a
 * reconnection fails. FtpScanThread sets m_scanTime before each round, and ScanDirectory lists the
 * folder named by m_currentPath, descending by changing that field and restoring it. The Add
 * functions find an item by its remote path and stamp it with m_scanTime, or insert a new one, so
 * an item the server no longer lists keeps an older stamp. Listing failures set m_connectionLost,
 * which KeepAlive reads at the next wake-up, before anything else uses the connection.
 */
#include "projects/views/FTPThreadData.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/FtpOutputTab.h"
#include "projects/ftp/OpenSiteConnection.h"
#include "projects/views/FTPTreeData.h"
#include "projects/views/ItemImages.h"

#include "app/shared/EventScripts.h"
#include "app/shared/OutputLines.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/com/objbase.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"
#include "platform/net/CFtpFileFind.h"

#include <vector>

namespace {

bool EndsWithSeparator(const CString& path)
{
    return !path.IsEmpty() && (path.Right(1) == u"/" || path.Right(1) == u"\\");
}

int64_t SizeOf(const WIN32_FIND_DATA& found)
{
    return static_cast<int64_t>((uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
}

} // namespace

FTPThreadData::FTPThreadData(const CString& siteName) : m_siteName(siteName)
{
    // An expanded folder keeps its items: the listing stamps them again.
    m_reloadDeletesChildren = FALSE;
}

// The zero test comes before the folder test, so the dot names are skipped only when the server
// marks them as folders.
FTPThreadData::EntryKind FTPThreadData::KindOfEntry(const CString& name, DWORD attributes)
{
    if (name.IsEmpty()) return EntryKind::Skip;
    if (attributes == 0) return EntryKind::Unknown;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return name == u"." || name == u".." ? EntryKind::Skip : EntryKind::Folder;
    return EntryKind::File;
}

CString FTPThreadData::ChildPath(const CString& folder, const CString& name)
{
    // Both "/pub" and "/pub/" with "a" give "/pub/a"; an empty folder has no separator, so it
    // gives "/a".
    return EndsWithSeparator(folder) ? folder + name : folder + u"/" + name;
}

CString FTPThreadData::ItemPath(HTREEITEM item)
{
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!Running() || !::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)) || !tv.lParam) return {};
    return reinterpret_cast<ProjectTreeData*>(tv.lParam)->m_path;
}

void FTPThreadData::WriteLine(const CString& text) { WriteOutput(text, -2, FtpOutputTab()); }

bool FTPThreadData::Connect()
{
    CString remoteDirectory;
    m_connection = OpenSiteConnection(m_session, m_siteName, remoteDirectory, m_connectError);
    return m_connection != nullptr;
}

// The connection goes before the session it was opened on. Both pointers end null, so the thread's
// final call does no harm after a failed reconnection has already cleaned up.
void FTPThreadData::Disconnect()
{
    if (m_connection) {
        m_connection->Close();
        delete m_connection;
        m_connection = nullptr;
    }
    delete m_session;
    m_session = nullptr;
}

bool FTPThreadData::KeepAlive()
{
    // A listing that failed for want of an answer asks for a new connection
    // as a refused NOOP does.
    bool dropped = m_connectionLost;
    // Cleared before reconnecting, so one failed listing costs one reconnection and not one at
    // every wake-up.
    m_connectionLost = false;
    if (!dropped) {
        try {
            ::SetLastError(0);
            m_connection->Command(u"NOOP");
            // Only this error or an exception counts as a dropped connection; another refusal of
            // the NOOP leaves it in use.
            dropped = ::GetLastError() == ERROR_FTP_DROPPED;
        } catch (CInternetException* e) {
            e->Delete();
            dropped = true;
        }
    }
    if (!dropped) return true;
    // The old objects are freed first, because Connect overwrites m_connection.
    Disconnect();
    return Connect();
}

// Lists m_currentPath, not a path taken from `parent`, so the caller must have made the two agree.
void FTPThreadData::ScanFolder(HTREEITEM parent)
{
    if (m_connection) ScanDirectory(parent);
}

void FTPThreadData::ReportListingError(const CString& folder, DWORD error)
{
    // Anything but the server's refusal means the connection went bad.
    if (error != ERROR_INTERNET_EXTENDED_ERROR) m_connectionLost = true;
    // Who wants to hear of a folder that cannot be listed puts a script there.
    const CString script = GetToolsFolder() + u"/EventHandlers/Ftp/OnError.script";
    // Tested after the flag is set, so a lost connection is noticed even where no script exists.
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) return;
    CString text = folder + u": " + FtpErrorText::ForFailedCall(error);
    if (text.GetLength() > 1024) text = text.Left(1024);
    CFTPInternetSession::PostScriptEvent(script, u"OnError", text, false);
}

// Works in three passes: the listing itself, then the links it could not classify, then the loaded
// subfolders. `recurse` gathers folders from the first two passes for the third.
void FTPThreadData::ScanDirectory(HTREEITEM parent)
{
    if (!m_currentPath.IsEmpty() && !m_connection->SetCurrentDirectory(m_currentPath)) {
        ReportListingError(m_currentPath, ::GetLastError());
        return;
    }
    std::vector<std::pair<CString, HTREEITEM>> recurse;
    std::vector<CString> unknown;
    {
        // The block closes this search before the link tests and the recursion, since an FTP
        // connection allows one open listing at a time.
        CFtpFileFind find(m_connection);
        BOOL more = find.FindFile(u"*", INTERNET_FLAG_RELOAD);
        if (!more && ::GetLastError() != ERROR_NO_MORE_FILES) ReportListingError(m_currentPath, ::GetLastError());
        while (more && PumpMessages()) {
            // FindNextFile must run before the first entry can be read, and it returns FALSE on
            // the last entry, which is still valid. With two entries it gives TRUE then FALSE, and
            // both are handled because `more` is tested only at the next turn.
            more = find.FindNextFile();
            const CString name = find.GetFileName();
            // The layer gives a link no attributes at all.
            const DWORD attributes = !find.MatchesMask(~DWORD(0)) ? 0
                                     : find.IsDirectory()         ? FILE_ATTRIBUTE_DIRECTORY
                                                                  : FILE_ATTRIBUTE_NORMAL;
            switch (KindOfEntry(name, attributes)) {
            case EntryKind::Skip: break;
            // Kept for later, as trying to enter it would need the connection this search is
            // using.
            case EntryKind::Unknown: unknown.push_back(name); break;
            case EntryKind::Folder: AddFolderItem(name, recurse, parent, false); break;
            case EntryKind::File: {
                FILETIME written{};
                find.GetLastWriteTime(&written);
                AddFileItem(name, parent, written, static_cast<int64_t>(find.GetLength()));
                break;
            }
            }
        }
    }
    // Links: a folder when it can be entered, else a file when a search for
    // its name finds it, else nothing.
    for (const CString& name : unknown) {
        if (!Running()) break;
        const bool entered = m_connection->SetCurrentDirectory(ChildPath(m_currentPath, name));
        // The search below uses the bare name, so the server has to be back in the listed folder.
        if (!m_currentPath.IsEmpty()) m_connection->SetCurrentDirectory(m_currentPath);
        if (entered) {
            AddFolderItem(name, recurse, parent, true);
            continue;
        }
        CFtpFileFind find(m_connection);
        if (find.FindFile(name, INTERNET_FLAG_RELOAD)) {
            // Needed to make the match readable; its result is ignored because FALSE only says
            // that no further match follows.
            find.FindNextFile();
            FILETIME written{};
            find.GetLastWriteTime(&written);
            AddFileItem(name, parent, written, static_cast<int64_t>(find.GetLength()));
        }
    }
    // The loaded folders below, depth first, once this one is done.
    const CString saved = m_currentPath;
    for (auto& [path, item] : recurse) {
        if (!Running()) break;
        m_currentPath = path;
        ScanDirectory(item);
    }
    // Restored even when the loop stops early: the caller, and the next rescan from the root,
    // still rely on this path.
    m_currentPath = saved;
}

void FTPThreadData::AddFolderItem(const CString& name, std::vector<std::pair<CString, HTREEITEM>>& recurse,
                                  HTREEITEM parent, bool link)
{
    const CString path = ChildPath(m_currentPath, name);
    HTREEITEM item = LookupItem(path);
    ProjectTreeData* data = LookupItemData(path);
    if (data) {
        data->m_stamp = m_scanTime;
    } else {
        auto* folder = new FTPTreeData(name, path, m_scanTime);
        // Never expanded yet: listed at its first expansion.
        folder->m_notLoaded = TRUE;
        // The worker's own reference keeps the data alive through insertion and mapping, and is
        // released whether or not the insertion worked.
        folder->AddRef();
        item = InsertSorted(parent, folder, link ? 9 : 0);
        if (item) MapPath(folder, path, item);
        folder->Release();
        // Looked up again because the worker's reference has been given back.
        data = item ? LookupItemData(path) : nullptr;
    }
    // A folder just added is still marked not loaded, so only folders listed earlier are descended
    // into.
    if (item && data && !data->m_notLoaded) recurse.push_back({path, item});
}

void FTPThreadData::AddFileItem(const CString& name, HTREEITEM parent, const FILETIME& lastWrite, int64_t size)
{
    const CString path = ChildPath(m_currentPath, name);
    // A known file is updated in place; its label and picture stay as they were.
    if (auto* data = static_cast<FTPTreeData*>(LookupItemData(path))) {
        data->m_stamp = m_scanTime;
        data->m_lastWrite = lastWrite;
        data->m_size = size;
        return;
    }
    CString label;
    // The label comes from this call, while the path keeps the server's full name, so later
    // lookups do not depend on the label.
    const int image = ItemImageForFileName(name, label);
    auto* file = new FTPTreeData(label, path, m_scanTime, size, lastWrite);
    file->AddRef();
    if (HTREEITEM item = InsertSorted(parent, file, image)) MapPath(file, path, item);
    file->Release();
}

void FtpScanThread(ProjectThreadData* worker)
{
    auto* w = static_cast<FTPThreadData*>(worker);
    const bool ole = SUCCEEDED(::CoInitialize(nullptr));
    // Either event ends the wait; the Running test below tells a stop from a finished startup.
    if (g_startupDoneEvent) {
        HANDLE startup[2] = {w->m_stopEvent, g_startupDoneEvent};
        ::WaitForMultipleObjects(2, startup, FALSE, INFINITE);
    }
    if (w->Running() && !w->WaitUntilVisible()) {
        w->WriteLine(u"Opening FTP conection to " + w->m_siteName);
        if (w->Connect()) {
            w->m_scanTime = ProjectThreadData::Now();
            w->WriteLine(u"Scanning directory " + w->m_currentPath);
            w->ScanFolder(w->m_rootItem);
            w->RepaintIfChanged();
            w->m_firstScanDone = TRUE;
            ++w->m_roundsDone;
            // Signals for folders expanded while the first scan was running.
            if (w->HasExpandRequests()) ::SetEvent(w->m_expandEvent);
            while (w->WaitForWork(nullptr) && w->PumpMessages()) {
                if (!w->KeepAlive()) break;
                w->m_previousScanTime = w->m_scanTime;
                w->m_scanTime = ProjectThreadData::Now();
                w->ForgetSiblings();
                // Folders the user expanded are listed first; the whole tree
                // again when none is waiting.
                if (!w->HasExpandRequests()) {
                    w->WriteLine(u"Scanning directory " + w->m_currentPath);
                    w->ScanFolder(w->m_rootItem);
                    // Done only after a whole rescan: when just the expanded folders are listed,
                    // the others keep old stamps and would look stale.
                    w->RemoveStale(w->m_rootItem);
                }
                // Also takes requests that arrived during the rescan above.
                while (HTREEITEM item = w->TakeExpandRequest()) {
                    if (!w->Running()) break;
                    w->WriteLine(u"Scanning directory " + w->ItemPath(item));
                    w->LoadChildren(item);
                }
                w->ServePathRequest();
                w->RepaintIfChanged();
                ++w->m_roundsDone;
            }
        }
        w->WriteLine(u"Closing connection " + w->m_siteName);
        // The connection is null here when the first connection or a reconnection failed, so the
        // reason is written.
        if (!w->m_connection) w->WriteLine(w->m_connectError);
        w->Disconnect();
    }
    w->EndWorker();
    // Balances only a successful CoInitialize.
    if (ole) ::CoUninitialize();
}
