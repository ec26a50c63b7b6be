// A connection of a CInternetSession to one HTTP server; it opens the
// requests (CHttpFile) and must be deleted before its session closes.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/wininet.h"

class CInternetSession;
class CHttpFile;

// Holds one connection handle from construction until Close. Requests are opened on that handle,
// so OpenRequest belongs between the two.
class CHttpConnection : public CObject {
    DECLARE_DYNAMIC(CHttpConnection)

    enum { HTTP_VERB_MIN = 0, HTTP_VERB_POST = 0, HTTP_VERB_GET, HTTP_VERB_HEAD, HTTP_VERB_PUT, HTTP_VERB_LINK,
           // HTTP_VERB_MAX must stay equal to the last verb, as it bounds the table in
           // OpenRequest; a new verb needs its word there at the same position.
           HTTP_VERB_DELETE, HTTP_VERB_UNLINK, HTTP_VERB_MAX = HTTP_VERB_UNLINK };

    CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                    LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr, DWORD_PTR dwContext = 1);
    // The flags stand before the port here; the other constructor passes 0 for them.
    CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                    LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr, DWORD_PTR dwContext = 1);
    ~CHttpConnection() override;

    // A new request for the object, which the caller deletes.
    CHttpFile* OpenRequest(LPCTSTR pstrVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCTSTR* ppstrAcceptTypes = nullptr, LPCTSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
    // A literal 0 as the verb picks this form and means POST, while nullptr picks the text form
    // and means GET.
    CHttpFile* OpenRequest(int nVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer = nullptr, DWORD_PTR dwContext = 1,
                           LPCTSTR* ppstrAcceptTypes = nullptr, LPCTSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
    virtual void Close();

    // Lends the handle without giving it up; it is null after Close.
    operator HINTERNET() const { return m_hConnection; }
    const CString& GetServerName() const { return m_strServerName; }

protected:
    HINTERNET m_hConnection = nullptr;
    CString m_strServerName;
    INTERNET_PORT m_nPort;
    DWORD_PTR m_dwContext;
};
