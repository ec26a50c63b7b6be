#include "projects/ftp/FtpUploadThread.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/FtpOutputTab.h"
#include "projects/ftp/OpenSiteConnection.h"
#include "projects/ftp/SiteTable.h"

#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "platform/base/findfile.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace {

// An upload that runs: whether a save came in meanwhile, and the session
// whose handle the program's exit closes when it abandons the upload.
struct RunningUpload {
    FtpUploadRequest request;
    bool again = false;
    bool abandoned = false;
    HINTERNET session = nullptr;
};

// The uploads that run, by site and remote file. Never destroyed: an
// upload abandoned at exit may still be winding down while the process ends.
std::mutex& g_uploadsLock = *new std::mutex;
std::map<std::u16string, RunningUpload>& g_uploads = *new std::map<std::u16string, RunningUpload>;

// How long threads of abandoned uploads get to wind down.
constexpr DWORD kAbandonedEndMs = 1000;

std::u16string UploadKey(const FtpUploadRequest& request)
{
    CString name;
    GetFileNamePart(request.localPath, name);
    return std::u16string((SiteTable::Key(request.site) + u"\n" + request.remoteFolder + name).View());
}

CString ErrorText(DWORD error) { return FtpErrorText::ForFailedCall(error); }

// The permission bits the layer found for a file, -1 when none.
int RemoteMode(CFtpConnection& connection, const CString& name)
{
    WIN32_FIND_DATA data{};
    HINTERNET find = FtpFindFirstFile(connection, name, &data, INTERNET_FLAG_RELOAD, 1);
    if (!find) return -1;
    InternetCloseHandle(find);
    return (data.dwReserved0 & FTP_FIND_MODE_KNOWN) ? int(data.dwReserved0 & 07777) : -1;
}

// Deletes the temporary file of a failed upload where the server still
// lets us: on the upload's own connection (which logs on again after a
// drop), or, when the program's exit abandoned the upload and so ended that
// connection, on a fresh one. A server that is gone keeps it until the
// next upload of the file replaces it.
void RemoveTemporaryFile(CFtpConnection& connection, const FtpUploadRequest& request, const CString& temp)
{
    if (connection.Remove(temp) || GetLastError() != ERROR_INTERNET_OPERATION_CANCELLED) return;
    CFTPInternetSession* session = nullptr;
    CString remoteDirectory, error;
    if (CFtpConnection* fresh = OpenSiteConnection(session, request.site, remoteDirectory, error)) {
        fresh->Remove(request.remoteFolder + temp);
        fresh->Close();
        delete fresh;
        delete session;
    }
}

// The upload, on the calling thread; with a key, the session is published
// in the upload's record so that the program's exit can end it.
void UploadOnce(const FtpUploadRequest& request, const std::u16string& key)
{
    COutputEdit* tab = FtpOutputTab();
    auto line = [tab](const CString& text) { WriteOutput(text, -2, tab); };
    CString text;
    text.Format(u"Opening FTP conection %s to upload %s to directory %s", request.site.GetString(),
                request.localPath.GetString(), request.remoteFolder.GetString());
    CFTPInternetSession* session = nullptr;
    CFtpConnection* connection = OpenSiteConnectionWithLines(session, request.site, text, line);
    if (!connection) return;
    bool abandoned = false;
    if (!key.empty()) {
        std::lock_guard lock(g_uploadsLock);
        auto it = g_uploads.find(key);
        if (it != g_uploads.end()) {
            abandoned = it->second.abandoned;
            if (!abandoned) it->second.session = *session;
        }
    }
    if (abandoned) {
        connection->Close();
        delete connection;
        delete session;
        return;
    }
    line(u"Uploading " + request.localPath);
    const CString local = ExpandNamedPath(request.localPath, 0);
    CString name;
    GetFileNamePart(local, name);
    const CString temp = u"." + name + u".part";
    auto failed = [&](const CString& reason) {
        line(u"Uploading " + request.localPath + u" FAILED");
        line(reason);
    };
    if (!connection->SetCurrentDirectory(request.remoteFolder)) {
        failed(ErrorText(GetLastError()));
    } else {
        const int mode = RemoteMode(*connection, name);
        // The site file's mode goes to the file that takes its place before
        // it does, so the new file never shows with the server's own bits.
        auto keepMode = [&](const CString& target) {
            if (mode < 0) return;
            CString chmod;
            chmod.Format(u"SITE CHMOD %o ", unsigned(mode));
            try {
                connection->Command(chmod + target);
            } catch (CInternetException* e) {
                e->Delete(); // a server without SITE CHMOD keeps its own bits
            }
        };
        bool done = false;
        // The layer opens the file once for a transfer and sends what it reads
        // from that handle; a file gone since the save fails here.
        if (connection->PutFile(local, temp, FTP_TRANSFER_TYPE_BINARY, 1)) {
            keepMode(temp);
            if (connection->Rename(temp, name)) {
                done = true;
            } else if (connection->Remove(name) && connection->Rename(temp, name)) {
                done = true;
            } else {
                failed(ErrorText(GetLastError()) + u" - the complete upload is in " + request.remoteFolder + temp);
            }
        } else {
            const DWORD putError = GetLastError();
            if (putError == ERROR_INTERNET_EXTENDED_ERROR) {
                // The server refused the temporary name itself: in place.
                line(u"Warning: the server refused the temporary file " + temp + u"; uploading in place");
                if (connection->PutFile(local, name, FTP_TRANSFER_TYPE_BINARY, 1)) {
                    keepMode(name);
                    done = true;
                } else {
                    failed(ErrorText(GetLastError()));
                }
            } else {
                failed(ErrorText(putError));
                RemoveTemporaryFile(*connection, request, temp);
            }
        }
        if (done) line(u"Uploading " + request.localPath + u" completed");
    }
    if (!key.empty()) {
        // The exit that abandoned the upload has closed the session handle.
        std::lock_guard lock(g_uploadsLock);
        auto it = g_uploads.find(key);
        if (it != g_uploads.end() && it->second.session) it->second.session = nullptr;
        else if (it != g_uploads.end() && it->second.abandoned) session->ForgetHandle();
    }
    connection->Close();
    delete connection;
    delete session;
}

} // namespace

void StartFtpUpload(const FtpUploadRequest& request)
{
    const std::u16string key = UploadKey(request);
    {
        std::lock_guard lock(g_uploadsLock);
        auto it = g_uploads.find(key);
        if (it != g_uploads.end()) {
            // One more upload of the file as it will then be, after this one.
            if (!it->second.abandoned) it->second.again = true;
            return;
        }
        g_uploads[key].request = request;
    }
    std::thread([request, key] {
        for (;;) {
            UploadOnce(request, key);
            std::lock_guard lock(g_uploadsLock);
            auto it = g_uploads.find(key);
            if (it == g_uploads.end() || !it->second.again || it->second.abandoned) {
                if (it != g_uploads.end()) g_uploads.erase(it);
                return;
            }
            it->second.again = false;
        }
    }).detach();
}

void FtpUploadThread(const FtpUploadRequest& request) { UploadOnce(request, {}); }

bool WaitForFtpUploads(DWORD milliseconds)
{
    // The uploads may send to this thread (their output tab): served here.
    const auto waitWhile = [](bool abandonedToo, DWORD limit) {
        const DWORD until = ::GetTickCount() + limit;
        for (;;) {
            {
                std::lock_guard lock(g_uploadsLock);
                if (std::none_of(g_uploads.begin(), g_uploads.end(),
                                 [&](const auto& u) { return abandonedToo || !u.second.abandoned; }))
                    return;
            }
            if (LONG(until - ::GetTickCount()) <= 0) return;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        }
    };
    waitWhile(false, milliseconds);
    bool none = true;
    {
        std::lock_guard lock(g_uploadsLock);
        for (auto& [key, upload] : g_uploads) {
            if (upload.abandoned) continue;
            none = false;
            upload.abandoned = true;
            // Its transfer ends at once; the site keeps its file, since the
            // upload only renames a complete one over it.
            if (upload.session) InternetCloseHandle(upload.session);
            upload.session = nullptr;
            AppendToLogFile(u"Exit: abandoned the FTP upload of " + upload.request.localPath + u" to " +
                            upload.request.site + upload.request.remoteFolder + u"\n");
        }
    }
    // The ended transfers let their threads go: a moment for them to finish.
    if (!none) waitWhile(true, kAbandonedEndMs);
    return none;
}
