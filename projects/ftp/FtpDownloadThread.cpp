/*
 * Fetches one file of a site over a connection made for that purpose and mirrors its remote folder
 * below the site's local directory. The thread looks up the site, connects, works out the local
 * folder, checks the names, and only then creates folders and downloads. Progress and errors
 * become lines of the output tab, and a finished download is announced to the event script if that
 * exists.
 */
#include "projects/ftp/FtpDownloadThread.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/FtpOutputTab.h"
#include "projects/ftp/OpenSiteConnection.h"
#include "projects/ftp/SiteTable.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/com/objbase.h"
#include "platform/net/CFtpConnection.h"

#include <thread>

bool IsSafeLocalName(const CString& name)
{
    return !name.IsEmpty() && name != u"." && name != u".." && name.Find(u'/') < 0 && name.Find(u'\\') < 0;
}

// Appends the remote folder piece by piece: "C:/w" and "/a//b" give "C:/w/a/b/", and "/" gives
// "C:/w/". An empty result means refused or no local directory, so callers must test for it before
// adding a file name.
CString LocalFolderForRemote(const CString& localDirectory, const CString& remoteFolder)
{
    CString folder = localDirectory;
    if (folder.IsEmpty()) return {};
    if (folder.Right(1) != u"/") folder += u'/';
    int start = 0;
    while (start <= remoteFolder.GetLength()) {
        int end = remoteFolder.Find(u'/', start);
        if (end < 0) end = remoteFolder.GetLength();
        const CString piece = remoteFolder.Mid(start, end - start);
        start = end + 1;
        // "/a//b" is "/a/b" on the server too.
        if (piece.IsEmpty()) continue;
        if (!IsSafeLocalName(piece)) return {};
        folder += piece + u"/";
    }
    return folder;
}

void StartFtpDownload(const FtpDownloadRequest& request)
{
    std::thread([request] { FtpDownloadThread(request); }).detach();
}

void FtpDownloadThread(const FtpDownloadRequest& request)
{
    // COM is set up per thread, and only a successful call may be paired with CoUninitialize at
    // the end.
    const bool ole = SUCCEEDED(::CoInitialize(nullptr));
    // A download may be requested while the program is still starting, so the thread waits for
    // that to finish before it reads the site table.
    if (g_startupDoneEvent) ::WaitForSingleObject(g_startupDoneEvent, INFINITE);
    SiteSessionData site;
    const bool known = g_sites.Find(request.site, site);
    COutputEdit* tab = FtpOutputTab();
    auto line = [tab](const CString& text) { WriteOutput(text, -2, tab); };
    CString text;
    text.Format(u"Opening FTP conection to %s to download %s from %s", request.site.GetString(),
                request.fileName.GetString(), request.remoteFolder.GetString());
    CFTPInternetSession* session = nullptr;
    if (CFtpConnection* connection = OpenSiteConnectionWithLines(session, request.site, text, line)) {
        // The file is later requested by its bare name, which the server resolves against this
        // folder.
        connection->SetCurrentDirectory(request.remoteFolder);
        // Without a local directory the site's named folder takes the files.
        CString localDirectory = known ? site.m_strLocalDirectory : CString();
        if (localDirectory.IsEmpty()) {
            const CString named = ExpandNamedPath(u"@" + SiteTable::Key(request.site), 0);
            // A result that still begins with "@" was not expanded, so the site has no named
            // folder and the directory stays empty, which is reported below.
            if (!named.IsEmpty() && named[0] != u'@') localDirectory = named;
        }
        const CString folder = LocalFolderForRemote(localDirectory, request.remoteFolder);
        if (localDirectory.IsEmpty()) {
            text.Format(u"Error: site %s has no local directory", request.site.GetString());
            line(text);
        } else if (folder.IsEmpty() || !IsSafeLocalName(request.fileName)) {
            // Avoids a doubled slash in the message when the remote folder is the root "/".
            const CString slash = request.remoteFolder.Right(1) == u"/" ? u"" : u"/";
            line(u"Error: " + request.remoteFolder + slash + request.fileName +
                 u" cannot be stored as a local file: its name would lead out of " + localDirectory);
        } else {
            const CString local = folder + request.fileName;
            if (::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryPath(folder);
            text.Format(u"Downloading %s to %s", request.fileName.GetString(), ToNamedPath(local).GetString());
            line(text);
            // FALSE lets the download replace an existing local file.
            if (connection->GetFile(request.fileName, local, FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1)) {
                text.Format(u"Downloading %s complete", request.fileName.GetString());
                line(text);
                const CString script = GetToolsFolder() + u"/EventHandlers/Ftp/OnDownloadComplete.script";
                // The script is optional, and no event is posted once the program is shutting
                // down.
                if (!g_bShuttingDown && ::GetFileAttributes(script) != INVALID_FILE_ATTRIBUTES)
                    CFTPInternetSession::PostScriptEvent(script, u"OnNotify", local);
            } else {
                // The error number must be read straight after the failed call, before another
                // call can change it.
                line(FtpErrorText::ForFailedCall(::GetLastError()));
            }
        }
        connection->Close();
        delete connection;
    }
    delete session;
    if (ole) ::CoUninitialize();
}
