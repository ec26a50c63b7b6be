/*
 * Carries out one background transfer for a script: session, stop entry, connection, remote
 * folder, size, transfer, then clean-up. The script learns the outcome through OnCompleteTask or
 * OnError. The session's handle is shared with the stop entry, so the last steps settle which side
 * deletes the entry and closes the handle. A failure before the entry exists returns at once,
 * while later ones run on to that settlement.
 */
#include "projects/ftp/FtpTransferJob.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/CStopFtpCommand.h"
#include "projects/ftp/FtpErrorText.h"

#include "platform/base/file.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"
#include "platform/net/CFtpFileFind.h"

#include <sys/stat.h>
#include <thread>

#include "platform/base/utf.h"

namespace {

// "<what> NOT <verb> - error ..." by the server's last reply.
CString FailureText(const CString& remote, const char16_t* verb, DWORD error, bool download)
{
    // A short reply with code 550 gives "a.txt NOT downloaded - error 550 - " and the reply.
    // Otherwise the number is the local error, followed by the server's reply for a download or
    // the system's text for an upload.
    CString response;
    const DWORD code = CFTPInternetSession::LastResponse(response);
    CString text;
    if (code != 0 && response.GetLength() < FtpErrorText::kFirstFetch) {
        text.Format(u"%s NOT %s - error %u - %s\n", remote.GetString(), verb, unsigned(code), response.GetString());
    } else {
        text.Format(u"%s NOT %s - error %u: %s\n", remote.GetString(), verb, unsigned(error),
                    (download ? response : FtpErrorText::SystemText(error)).GetString());
    }
    return text;
}

// The script hears why the session or the connection could not be made;
// the exception is spent.
void PostConnectionError(const FtpTransferJob& job, CInternetException* e)
{
    CFTPInternetSession::PostScriptEvent(
        job.eventScript, u"OnError",
        FtpErrorText::ForLastFailure(FtpErrorText::Style::ScriptTransfer, e->m_dwError, job.user));
    e->Delete();
}

} // namespace

void StartFtpScriptTransfer(std::unique_ptr<FtpTransferJob> job)
{
    // The job moves into the thread's function object and is freed with it. The lambda is mutable
    // because the thread function takes the job by non-const reference.
    std::thread([job = std::move(job)]() mutable { FtpScriptTransferThread(*job); }).detach();
}

void FtpScriptTransferThread(FtpTransferJob& job)
{
    CFTPInternetSession* session = nullptr;
    try {
        session = new CFTPInternetSession(job.agent, 1, INTERNET_OPEN_TYPE_PRECONFIG, job.proxyName,
                                          job.proxyBypass, 0);
    } catch (CInternetException* e) {
        PostConnectionError(job, e);
        // Nothing has been registered yet and the session was not made, so there is nothing to
        // clean up.
        return;
    }
    // The script and the direction are set before the status callback is turned on, so the first
    // notification already finds them.
    session->m_strProgressScript = job.eventScript;
    session->m_bCountsSentData = !job.download;
    // Once listed, the entry may be stopped and deleted by another thread
    // at any moment: only its address is used afterwards.
    auto* stop = new CStopFtpCommand(job.address, *session);
    const bool listed = stop->Register();
    session->EnableStatusCallback(TRUE);

    CFtpConnection* connection = nullptr;
    try {
        connection = session->GetFtpConnection(job.address, job.user, job.password, job.port, TRUE);
    } catch (CInternetException* e) {
        // No return here: the stop entry and the session still have to be ended below.
        PostConnectionError(job, e);
    }
    if (connection) {
        if (!job.remoteFolder.IsEmpty()) connection->SetCurrentDirectory(job.remoteFolder);
        if (job.download) {
            {
                // The inner block destroys the finder before GetFile starts, because an FTP
                // connection in WinINet handles one operation at a time and an open listing would
                // block the download.
                CFtpFileFind find(connection);
                for (BOOL more = find.FindFile(job.remoteName); more;) {
                    more = find.FindNextFile();
                    // Sums all matches of the remote name, so the total is known before the first
                    // data arrives. It stays unchanged when the listing finds nothing, and the
                    // download is tried all the same.
                    session->m_totalSize += find.GetLength();
                }
            }
            if (connection->GetFile(job.remoteName, job.localPath, job.failIfExists, FILE_ATTRIBUTE_NORMAL,
                                    job.binary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII, 1)) {
                CFTPInternetSession::PostScriptEvent(job.eventScript, u"OnCompleteTask",
                                                     job.remoteName + u" downloaded to " + job.localPath + u"\n");
            } else {
                // Read before anything else is called, since the reply lookup and the event
                // posting could change the thread's last error.
                const DWORD error = GetLastError();
                CFTPInternetSession::PostScriptEvent(job.eventScript, u"OnError",
                                                     FailureText(job.remoteName, u"downloaded", error, true));
            }
        } else {
            struct stat st {};
            // stat takes a byte string, so the UTF-16 path is converted to UTF-8 first.
            const std::string local = vesk::Utf16ToUtf8(std::u16string(job.localPath.View()));
            if (::stat(local.c_str(), &st) != 0) {
                // A script waiting for its transfer hears that it cannot start.
                CString text;
                text.Format(u"%s NOT uploaded - error %u: %s\n", job.remoteName.GetString(),
                            unsigned(ERROR_FILE_NOT_FOUND), FtpErrorText::SystemText(ERROR_FILE_NOT_FOUND).GetString());
                CFTPInternetSession::PostScriptEvent(job.eventScript, u"OnError", text);
            } else {
                session->m_totalSize = uint64_t(st.st_size);
                if (connection->PutFile(job.localPath, job.remoteName,
                                        job.binary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII, 1)) {
                    CFTPInternetSession::PostScriptEvent(job.eventScript, u"OnCompleteTask",
                                                         job.localPath + u" uploaded to " + job.remoteName);
                } else {
                    const DWORD error = GetLastError();
                    CFTPInternetSession::PostScriptEvent(job.eventScript, u"OnError",
                                                         FailureText(job.remoteName, u"uploaded", error, false));
                }
            }
        }
        connection->Close();
        delete connection;
    }
    // Exactly one side ends the entry: this thread while the entry is still
    // listed, else the Stop that took it over, which also closes the handle.
    if (!listed || CStopCommand::Withdraw(stop)) {
        delete stop;
    } else {
        // The session gives up the handle before it is deleted, so that it is not closed a second
        // time after Stop.
        session->ForgetHandle();
    }
    // Must come after the settlement above: while the entry is listed, a Stop could still close
    // the handle that this session owns.
    delete session;
}
