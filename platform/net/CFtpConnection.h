// A logged-on connection of a CInternetSession to one FTP server. The
// constructor connects and throws CInternetException when the server cannot
// be reached or refuses the log-on; the members return FALSE on failure,
// with the reason in GetLastError and the server's reply in
// InternetGetLastResponseInfo. Delete it before its session.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/wininet.h"

class CInternetSession;
class CInternetFile;

class CFtpConnection : public CObject {
    DECLARE_DYNAMIC(CFtpConnection)

    enum CmdResponseType { CmdRespNone = 0, CmdRespRead, CmdRespWrite };

    CFtpConnection(CInternetSession* pSession, LPCTSTR pstrServer, LPCTSTR pstrUserName = nullptr,
                   LPCTSTR pstrPassword = nullptr, DWORD_PTR dwContext = 0,
                   INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER, BOOL bPassive = FALSE);
    ~CFtpConnection() override;

    BOOL SetCurrentDirectory(LPCTSTR pstrDirName);
    BOOL GetCurrentDirectory(CString& strDirName) const;
    BOOL CreateDirectory(LPCTSTR pstrDirName);
    BOOL RemoveDirectory(LPCTSTR pstrDirName);
    BOOL Rename(LPCTSTR pstrExisting, LPCTSTR pstrNew);
    BOOL Remove(LPCTSTR pstrFileName);
    BOOL GetFile(LPCTSTR pstrRemoteFile, LPCTSTR pstrLocalFile, BOOL bFailIfExists = TRUE,
                 DWORD dwAttributes = 0x80, DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR dwContext = 1);
    BOOL PutFile(LPCTSTR pstrLocalFile, LPCTSTR pstrRemoteFile, DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY,
                 DWORD_PTR dwContext = 1);
    // Sends a command with no data answer; throws CInternetException when
    // the server refuses it. Commands with a data answer are not offered.
    CInternetFile* Command(LPCTSTR pCommand, CmdResponseType eResponse = CmdRespNone,
                           DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR dwContext = 1);
    virtual void Close();

    operator HINTERNET() const { return m_hConnection; }
    const CString& GetServerName() const { return m_strServerName; }
    INTERNET_PORT GetPort() const { return m_nPort; }
    CInternetSession* GetSession() const { return m_pSession; }

protected:
    CInternetSession* m_pSession;
    HINTERNET m_hConnection = nullptr;
    CString m_strServerName;
    INTERNET_PORT m_nPort;
    DWORD_PTR m_dwContext;
};
