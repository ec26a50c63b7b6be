/*
 * Turns an internet error code and the server's last reply into one line for the user. Failed
 * log-ons go through ForLastFailure, which collects the reply and system text for ForConnection to
 * choose from; other failed calls use ForFailedCall.
 */
#include "projects/ftp/FtpErrorText.h"

#include "projects/ftp/CFTPInternetSession.h"

#include "platform/mfc/CInternetException.h"
#include "platform/net/wininet.h"

CString FtpErrorText::SystemText(DWORD code)
{
    CInternetException e(code);
    char16_t text[512] = {};
    // The limit is below the buffer's size and the buffer starts zeroed, so the text stays
    // terminated.
    e.GetErrorMessage(text, 500);
    return text;
}

CString FtpErrorText::ForFailedCall(DWORD error)
{
    // This code means that the server itself answered with an error, so its reply says more than
    // the system's text.
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        CString response;
        CFTPInternetSession::LastResponse(response);
        if (!response.IsEmpty()) return response;
    }
    return SystemText(error);
}

CString FtpErrorText::ForLastFailure(Style style, DWORD code, const CString& user)
{
    CString response;
    const DWORD responseCode = CFTPInternetSession::LastResponse(response);
    return ForConnection(style, code, user, responseCode, response, SystemText(code));
}

CString FtpErrorText::ForConnection(Style style, DWORD code, const CString& user, DWORD responseCode,
                                    const CString& response, const CString& systemText)
{
    const CString end = style == Style::Site ? u"" : u"\n";
    CString text;
    switch (code) {
    case ERROR_INTERNET_INCORRECT_USER_NAME: return u"\"" + user + u"\" is not a valid user name" + end;
    case ERROR_INTERNET_INCORRECT_PASSWORD:
        if (style == Style::Site)
            return CString(u"\"") + kMaskedPassword + u"\" is not a valid password for user " + user;
        return CString(u"\"") + kMaskedPassword + u"\" is not a valid password" + end;
    case ERROR_INTERNET_CANNOT_CONNECT: return u"Cannot connect" + end;
    default: break;
    }
    // A reply code of 530 with a short text gives "Cannot establish a connection - error 530 - "
    // and that text. Replies of 260 characters or more, or with code 0, go on to the cases below.
    const bool firstFetch = response.GetLength() < kFirstFetch;
    if (firstFetch && responseCode != 0) {
        text.Format(u"Cannot establish a connection - error %u - %s", unsigned(responseCode), response.GetString());
        return text + end;
    }
    if (style == Style::ScriptOpen) {
        text.Format(u"Cannot establish a connection - error %u", unsigned(code));
        return text + end;
    }
    if (style == Style::ScriptTransfer || !response.IsEmpty()) {
        text.Format(u"Result %u - %s", unsigned(responseCode), response.GetString());
        return text + end;
    }
    // Reached only in the Site style with an empty reply. The trim removes the line break that
    // system messages may end with.
    text = systemText;
    text.Trim();
    return text;
}
