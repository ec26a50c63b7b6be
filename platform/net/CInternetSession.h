// The framework's internet session over the layer's internet calls: it owns
// the session handle and makes the connections. Failures throw
// CInternetException.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/wininet.h"

class CHttpConnection;
class CFtpConnection;

constexpr DWORD PRE_CONFIG_INTERNET_ACCESS = INTERNET_OPEN_TYPE_PRECONFIG;

class CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)

    // A NULL agent names the program's executable.
    explicit CInternetSession(LPCTSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR pstrProxyName = nullptr,
                              LPCTSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    ~CInternetSession() override;

    // A new connection to an HTTP server, which the caller deletes.
    CHttpConnection* GetHttpConnection(LPCTSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr);
    CHttpConnection* GetHttpConnection(LPCTSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                       LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr);
    // A new logged-on connection to an FTP server, which the caller deletes;
    // throws CInternetException when it cannot be made.
    CFtpConnection* GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName = nullptr,
                                     LPCTSTR pstrPassword = nullptr, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                     BOOL bPassive = FALSE);
    // With the callback on, OnStatusCallback hears of the data of the
    // transfers of connections made afterwards.
    BOOL EnableStatusCallback(BOOL bEnable = TRUE);
    virtual void OnStatusCallback(DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                                  DWORD dwStatusInformationLength);
    virtual void Close();

    // Which session a connection's status reports go to.
    void AttachConnection(HINTERNET connection);
    void DetachConnection(HINTERNET connection);

    operator HINTERNET() const { return m_hSession; }
    DWORD_PTR GetContext() const { return m_dwContext; }

protected:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
};
