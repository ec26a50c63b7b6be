// The script FTP object: a connection to any FTP server without a site
// definition. open (always passive), folder and file members on the
// object's connection, raw commands, and file transfers either at once or
// in the background on a thread of their own (FtpTransferJob), which
// report to the event script given at creation and end on Tools/Stop.
// Members of a closed object answer false, "", 0 or empty.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class CFTPInternetSession;
class CFtpConnection;

class CXftp : public CCmdTarget {
    DECLARE_DYNAMIC(CXftp)
public:
    // One reference, held by the creator.
    explicit CXftp(LPCTSTR eventScript = nullptr);
    ~CXftp() override;

    // Script members.
    BSTR GetType();
    VARIANT Close();
    VARIANT Open(LPCTSTR address, const VARIANT& user, const VARIANT& password, const VARIANT& port,
                 const VARIANT& proxyName, const VARIANT& proxyBypass, const VARIANT& unused);
    BOOL SetDirectory(LPCTSTR folder);
    BSTR GetDirectory();
    BOOL CreateDirectory(LPCTSTR folder);
    BOOL Rename(LPCTSTR existing, LPCTSTR newName);
    BOOL RemoveFile(LPCTSTR file);
    BOOL RemoveDirectory(LPCTSTR folder);
    VARIANT FindItems(LPCTSTR pattern);
    VARIANT GetLength(LPCTSTR pattern);
    BOOL GetFile(LPCTSTR remote, LPCTSTR local, const VARIANT& failIfExists, const VARIANT& binary,
                 const VARIANT& background);
    BOOL PutFile(LPCTSTR local, LPCTSTR remote, const VARIANT& binary, const VARIANT& background);
    BSTR Command(LPCTSTR command, const VARIANT& unused);
    DECLARE_DISPATCH_MAP()

private:
    void CloseConnection();
    void CloseSession();
    // The local path with named folders expanded.
    static CString LocalPath(LPCTSTR path);
    void StartTransfer(bool download, const CString& remote, const CString& local, bool failIfExists, bool binary);

    CString m_agent;
    CString m_proxyName;
    CString m_proxyBypass;
    CString m_address;
    unsigned short m_port = 0;
    CString m_user;
    CString m_password;
    CString m_eventScript;
    CFTPInternetSession* m_session = nullptr;
    CFtpConnection* m_connection = nullptr;
};
