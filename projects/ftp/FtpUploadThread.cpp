#include "projects/ftp/FtpUploadThread.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/FtpOutputTab.h"
#include "projects/ftp/OpenSiteConnection.h"
#include "projects/ftp/SiteTable.h"

#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/findfile.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"

#include <map>
#include <mutex>
#include <thread>

namespace {

// The uploads that run, by site and remote file, and whether a save came
// in meanwhile.
std::mutex g_uploadsLock;
std::map<std::u16string, bool> g_uploads;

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

} // namespace

void StartFtpUpload(const FtpUploadRequest& request)
{
    const std::u16string key = UploadKey(request);
    {
        std::lock_guard lock(g_uploadsLock);
        auto it = g_uploads.find(key);
        if (it != g_uploads.end()) {
            // One more upload of the file as it will then be, after this one.
            it->second = true;
            return;
        }
        g_uploads[key] = false;
    }
    std::thread([request, key] {
        for (;;) {
            FtpUploadThread(request);
            std::lock_guard lock(g_uploadsLock);
            auto it = g_uploads.find(key);
            if (it == g_uploads.end() || !it->second) {
                if (it != g_uploads.end()) g_uploads.erase(it);
                return;
            }
            it->second = false;
        }
    }).detach();
}

void FtpUploadThread(const FtpUploadRequest& request)
{
    COutputEdit* tab = FtpOutputTab();
    auto line = [tab](const CString& text) { WriteOutput(text, -2, tab); };
    CString text;
    text.Format(u"Opening FTP conection %s to upload %s to directory %s", request.site.GetString(),
                request.localPath.GetString(), request.remoteFolder.GetString());
    CFTPInternetSession* session = nullptr;
    CFtpConnection* connection = OpenSiteConnectionWithLines(session, request.site, text, line);
    if (!connection) return;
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
        bool done = false;
        // The layer opens the file once for a transfer and sends what it reads
        // from that handle; a file gone since the save fails here.
        if (connection->PutFile(local, temp, FTP_TRANSFER_TYPE_BINARY, 1)) {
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
                if (connection->PutFile(local, name, FTP_TRANSFER_TYPE_BINARY, 1)) done = true;
                else failed(ErrorText(GetLastError()));
            } else {
                failed(ErrorText(putError));
                connection->Remove(temp); // when the connection still allows it
            }
        }
        if (done) {
            if (mode >= 0) {
                CString chmod;
                chmod.Format(u"SITE CHMOD %o ", unsigned(mode));
                try {
                    connection->Command(chmod + name);
                } catch (CInternetException* e) {
                    e->Delete(); // a server without SITE CHMOD keeps its own bits
                }
            }
            line(u"Uploading " + request.localPath + u" completed");
        }
    }
    connection->Close();
    delete connection;
    delete session;
}
