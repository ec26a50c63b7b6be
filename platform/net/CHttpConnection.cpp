/*
 * Connects to an HTTP server and opens requests on the connection. Both constructors end in the
 * one that calls InternetConnect, and both OpenRequest forms end in the one that takes the verb as
 * text. Each request handle passes to a new CHttpFile, which closes it and keeps a pointer to this
 * connection.
 */
#include "platform/net/CHttpConnection.h"

#include "platform/net/CHttpFile.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CInternetSession.h"

IMPLEMENT_DYNAMIC(CHttpConnection, CObject)

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, INTERNET_PORT nPort,
                                 LPCTSTR pstrUserName, LPCTSTR pstrPassword, DWORD_PTR dwContext)
    : CHttpConnection(pSession, pstrServer, 0, nPort, pstrUserName, pstrPassword, dwContext) {}

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                 LPCTSTR pstrUserName, LPCTSTR pstrPassword, DWORD_PTR dwContext)
    : m_strServerName(pstrServer ? pstrServer : u""), m_nPort(nPort), m_dwContext(dwContext) {
    m_hConnection = InternetConnect(*pSession, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_HTTP,
                                    dwFlags, dwContext);
    // The destructor does not run after this throw, and there is no handle to close.
    if (!m_hConnection) AfxThrowInternetException(dwContext);
}

CHttpConnection::~CHttpConnection() { Close(); }

void CHttpConnection::Close() {
    if (m_hConnection) InternetCloseHandle(m_hConnection);
    // Clearing the handle lets the destructor call Close again after the caller did.
    m_hConnection = nullptr;
}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR pstrVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCTSTR* ppstrAcceptTypes, LPCTSTR pstrVersion,
                                        DWORD dwFlags) {
    HINTERNET request = HttpOpenRequest(m_hConnection, pstrVerb, pstrObjectName, pstrVersion, pstrReferer,
                                        ppstrAcceptTypes, dwFlags, dwContext);
    if (!request) AfxThrowInternetException(dwContext);
    // A null verb makes HttpOpenRequest use GET, so the file records that name.
    return new CHttpFile(request, pstrVerb ? pstrVerb : u"GET", pstrObjectName, this, dwContext);
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCTSTR* ppstrAcceptTypes, LPCTSTR pstrVersion, DWORD dwFlags) {
    // Indexed by the HTTP_VERB values, so the order must match the enum: HTTP_VERB_PUT is 3 and
    // picks "PUT".
    static const char16_t* const verbs[] = {u"POST", u"GET", u"HEAD", u"PUT", u"LINK", u"DELETE", u"UNLINK"};
    // Keeps the index within the table: 0 to 6 pass, while -1 and 7 raise ERROR_INVALID_PARAMETER.
    if (nVerb < HTTP_VERB_MIN || nVerb > HTTP_VERB_MAX) AfxThrowInternetException(dwContext, ERROR_INVALID_PARAMETER);
    return OpenRequest(verbs[nVerb], pstrObjectName, pstrReferer, dwContext, ppstrAcceptTypes, pstrVersion, dwFlags);
}
