// The script object that fetches mail from a POP3 mailbox over one
// connection: connect (greeting, USER, PASS), the message count, each next
// message fetched and removed from the server, then disconnect. A failure
// gives errorMessage the text of the step that failed.
#pragma once

#include "projects/mail/CMailConnection.h"

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <string>

class CXPOP3 : public CCmdTarget {
    DECLARE_DYNAMIC(CXPOP3)
public:
    // One reference, held by the creator.
    CXPOP3();

    static constexpr UINT kDefaultPort = 110;
    // The longest command line, its line break included.
    static constexpr std::size_t kMostCommand = 512;

    CMailConnection& Connection() { return m_connection; }

    // Script members.
    BSTR GetHost();
    void SetHost(LPCTSTR host);
    BSTR GetUser();
    void SetUser(LPCTSTR user);
    BSTR GetPassword();
    void SetPassword(LPCTSTR password);
    BSTR GetErrorMessage();
    BOOL Connect();
    BOOL Disconnect();
    long GetMessageCount();
    VARIANT GetNextMessage(const VARIANT& ignored);
    DECLARE_DISPATCH_MAP()

private:
    // Reads one status line; true unless it failed, begins with "-ERR" or
    // did not come. Otherwise errorMessage becomes `failure`.
    bool Status(const char* failure);
    // Sends a command and reads its status line; a command that would not
    // fit its line or holds a line break of its own is not sent.
    bool Command(const std::string& command, const char* failure);

    CMailConnection m_connection;
    CString m_host;
    CString m_user;
    CString m_password;
    std::string m_error;
    std::string m_status; // the last status line
    long m_count = 0;
    long m_size = 0;
    long m_next = 1;
};
