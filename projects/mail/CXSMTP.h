// The script object that sends mail to an SMTP server over one connection:
// connect (greeting and HELO), any number of send and validAddress calls,
// then disconnect. Every failure leaves its text in errorMessage: the
// server's reply, or what went wrong with the connection.
#pragma once

#include "projects/mail/CMailConnection.h"

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <string>

class CXSMTP : public CCmdTarget {
    DECLARE_DYNAMIC(CXSMTP)
public:
    // One reference, held by the creator.
    CXSMTP();

    static constexpr UINT kDefaultPort = 25;
    // The sender validAddress asks with: the null sender every server takes.
    static constexpr const char* kProbeSender = "";

    CMailConnection& Connection() { return m_connection; }

    // Script members.
    BSTR GetHost();
    void SetHost(LPCTSTR host);
    BSTR GetErrorMessage();
    BOOL Connect();
    BOOL Disconnect();
    BOOL Send(const VARIANT& message, LPCTSTR from, const VARIANT& recipients);
    VARIANT NewMessage(LPCTSTR subject, LPCTSTR from, LPCTSTR body);
    BOOL ValidAddress(LPCTSTR address);
    DECLARE_DISPATCH_MAP()

private:
    // Sends a command and reads the reply; true when its code is one of the
    // expected ones. Otherwise errorMessage holds the reply, or the
    // connection's failure.
    bool Command(const std::string& line, int expected, int alsoExpected = 0);
    bool Expect(int expected, int alsoExpected = 0);
    // RCPT for one address; true when the server took it.
    bool Recipient(const std::string& address);

    CMailConnection m_connection;
    CString m_host;
    std::string m_error;
};
