/*
 * Opens the internet session, makes HTTP and FTP connections from it and passes status reports to
 * the session they belong to. Reports arrive at a plain function, which looks up the connection's
 * handle in a table shared by all sessions and calls OnStatusCallback on the owner. Connections
 * enter and leave that table through AttachConnection and DetachConnection, under one mutex.
 */
#include "platform/net/CInternetSession.h"

#include "platform/net/CHttpConnection.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"

#include <map>
#include <mutex>

namespace {
// Guards g_owners. It is not recursive, so an OnStatusCallback override, which runs with it held,
// must not attach or detach a connection or destroy a session.
std::mutex g_ownersMutex;
std::map<HINTERNET, CInternetSession*> g_owners; // connection -> its session

void CALLBACK StatusTrampoline(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
{
    // Reports come on the transfer's own thread; the owner table's lock is
    // held while the session hears them, so a session never goes away
    // under its own report.
    std::lock_guard lock(g_ownersMutex);
    auto it = g_owners.find(handle);
    // Reports for a handle that is not in the table are dropped.
    if (it != g_owners.end()) it->second->OnStatusCallback(context, status, information, length);
}
} // namespace

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCTSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCTSTR pstrProxyName,
                                   LPCTSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext) {
    // An empty agent counts as missing, just as a null one does.
    m_hSession = InternetOpen(pstrAgent && *pstrAgent ? pstrAgent : u"veskpro", dwAccessType, pstrProxyName,
                              pstrProxyBypass, dwFlags);
    if (!m_hSession) AfxThrowInternetException(m_dwContext);
}

CInternetSession::~CInternetSession()
{
    Close();
    std::lock_guard lock(g_ownersMutex);
    // Close leaves the table alone, so entries of connections still attached are removed here;
    // otherwise a later report would be sent to a destroyed session.
    std::erase_if(g_owners, [this](const auto& entry) { return entry.second == this; });
}

void CInternetSession::Close() {
    if (m_hSession) InternetCloseHandle(m_hSession);
    m_hSession = nullptr;
}

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName, LPCTSTR pstrPassword,
                                                   INTERNET_PORT nPort, BOOL bPassive)
{
    // The session's context goes along, so the connection's exceptions carry it.
    return new CFtpConnection(this, pstrServer, pstrUserName, pstrPassword, m_dwContext, nPort, bPassive);
}

BOOL CInternetSession::EnableStatusCallback(BOOL bEnable)
{
    if (!m_hSession) return FALSE;
    // The call returns the callback set before, which may well be null; only the special invalid
    // value means failure.
    return InternetSetStatusCallback(m_hSession, bEnable ? &StatusTrampoline : nullptr) !=
           INTERNET_INVALID_STATUS_CALLBACK;
}

void CInternetSession::OnStatusCallback(DWORD_PTR, DWORD, LPVOID, DWORD) {}

void CInternetSession::AttachConnection(HINTERNET connection)
{
    std::lock_guard lock(g_ownersMutex);
    // Assignment replaces an older entry if the same handle value comes round again.
    g_owners[connection] = this;
}

void CInternetSession::DetachConnection(HINTERNET connection)
{
    std::lock_guard lock(g_ownersMutex);
    // A handle that is not in the table is no error.
    g_owners.erase(connection);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR pstrServer, INTERNET_PORT nPort, LPCTSTR pstrUserName,
                                                     LPCTSTR pstrPassword) {
    return new CHttpConnection(this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                                     LPCTSTR pstrUserName, LPCTSTR pstrPassword) {
    return new CHttpConnection(this, pstrServer, dwFlags, nPort, pstrUserName, pstrPassword, m_dwContext);
}
