/*
 * Logs on to an FTP server and carries out folder, file and command requests on that one
 * connection. The constructor gets the handle from InternetConnect and enters it in the session's
 * owner table, by which status reports find the session; Close undoes both, so the session must
 * outlive the connection. Failures in the constructor and in a sent Command throw, while the other
 * requests hand back the BOOL of the call.
 */
#include "platform/net/CFtpConnection.h"

#include "platform/mfc/CInternetException.h"
#include "platform/net/CInternetSession.h"

IMPLEMENT_DYNAMIC(CFtpConnection, CObject)

namespace {
// The exception of a failed call; a refusal carries the server's reply.
[[noreturn]] void ThrowFtpError(DWORD_PTR context)
{
    // Read first, since the calls that follow could replace the thread's last error.
    const DWORD error = GetLastError();
    auto* e = new CInternetException(error);
    e->m_dwContext = context;
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0, length = 0;
        // Asks only for the length of the reply; the second call fetches the text. A missing reply
        // leaves the string empty.
        InternetGetLastResponseInfo(&code, nullptr, &length);
        CString reply;
        if (length && InternetGetLastResponseInfo(&code, reply.GetBuffer(int(length)), &length))
            reply.ReleaseBuffer(int(length));
        else
            reply.ReleaseBuffer(0);
        e->m_strServerReply = reply;
    }
    throw e;
}
} // namespace

CFtpConnection::CFtpConnection(CInternetSession* pSession, LPCTSTR pstrServer, LPCTSTR pstrUserName,
                               LPCTSTR pstrPassword, DWORD_PTR dwContext, INTERNET_PORT nPort, BOOL bPassive)
    : m_pSession(pSession), m_strServerName(pstrServer ? pstrServer : u""), m_nPort(nPort), m_dwContext(dwContext)
{
    m_hConnection = InternetConnect(*pSession, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_FTP,
                                    bPassive ? INTERNET_FLAG_PASSIVE : 0, dwContext);
    // A throw here leaves nothing to release: no handle was made, and the destructor does not run
    // for an unfinished object.
    if (!m_hConnection) ThrowFtpError(dwContext);
    pSession->AttachConnection(m_hConnection);
}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Close()
{
    if (!m_hConnection) return;
    // Leaves the owner table while the handle is still open, so the entry never names a closed
    // handle. This waits for a status report in progress.
    m_pSession->DetachConnection(m_hConnection);
    InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

BOOL CFtpConnection::SetCurrentDirectory(LPCTSTR pstrDirName)
{
    return FtpSetCurrentDirectory(m_hConnection, pstrDirName);
}

BOOL CFtpConnection::GetCurrentDirectory(CString& strDirName) const
{
    DWORD length = 0;
    // With no buffer the call yields the length needed, so its return value is not looked at. A
    // length of 0 means failure and leaves strDirName untouched; a failure of the second call
    // empties it.
    FtpGetCurrentDirectory(m_hConnection, nullptr, &length);
    if (length == 0) return FALSE;
    const BOOL ok = FtpGetCurrentDirectory(m_hConnection, strDirName.GetBuffer(int(length)), &length);
    strDirName.ReleaseBuffer(ok ? int(length) : 0);
    return ok;
}

BOOL CFtpConnection::CreateDirectory(LPCTSTR pstrDirName) { return FtpCreateDirectory(m_hConnection, pstrDirName); }
BOOL CFtpConnection::RemoveDirectory(LPCTSTR pstrDirName) { return FtpRemoveDirectory(m_hConnection, pstrDirName); }
BOOL CFtpConnection::Rename(LPCTSTR pstrExisting, LPCTSTR pstrNew)
{
    return FtpRenameFile(m_hConnection, pstrExisting, pstrNew);
}
BOOL CFtpConnection::Remove(LPCTSTR pstrFileName) { return FtpDeleteFile(m_hConnection, pstrFileName); }

BOOL CFtpConnection::GetFile(LPCTSTR pstrRemoteFile, LPCTSTR pstrLocalFile, BOOL bFailIfExists, DWORD dwAttributes,
                             DWORD dwFlags, DWORD_PTR dwContext)
{
    return FtpGetFile(m_hConnection, pstrRemoteFile, pstrLocalFile, bFailIfExists, dwAttributes, dwFlags, dwContext);
}

// The local name comes first here, the remote name first in GetFile.
BOOL CFtpConnection::PutFile(LPCTSTR pstrLocalFile, LPCTSTR pstrRemoteFile, DWORD dwFlags, DWORD_PTR dwContext)
{
    return FtpPutFile(m_hConnection, pstrLocalFile, pstrRemoteFile, dwFlags, dwContext);
}

CInternetFile* CFtpConnection::Command(LPCTSTR pCommand, CmdResponseType eResponse, DWORD dwFlags,
                                       DWORD_PTR dwContext)
{
    // A command with a data answer is turned down before anything is sent. For the others the
    // result is null even on success, so callers must not test it.
    if (eResponse != CmdRespNone) AfxThrowInternetException(dwContext, ERROR_INVALID_PARAMETER);
    if (!FtpCommand(m_hConnection, FALSE, dwFlags, pCommand, dwContext, nullptr)) ThrowFtpError(dwContext);
    return nullptr;
}
