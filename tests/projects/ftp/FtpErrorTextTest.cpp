// The log-on failure texts by code, in the three places that show them.
#include "projects/ftp/FtpErrorText.h"

#include "platform/net/wininet.h"

#include <gtest/gtest.h>

// Runs FtpErrorText::ForConnection for the user "bob" over a table of styles and error codes. The
// script styles end their text with a line feed and Site does not, and the same code can read
// differently by style: ERROR_FTP_DROPPED gives an error number for ScriptOpen but a "Result 0"
// line for ScriptTransfer.
TEST(FtpErrorText, EachCodeInEachStyle)
{
    using S = FtpErrorText::Style;
    // Used with the same code and number as the short "421 Too many" reply; at this length the
    // text changes to the "Result 421 - " form, with the reply kept whole.
    const CString longReply(u'x', 300);
    struct Case {
        S style;
        DWORD code;
        DWORD responseCode;
        CString response;
        CString expected;
    } cases[] = {
        {S::Site, ERROR_INTERNET_INCORRECT_USER_NAME, 530, u"530 no", u"\"bob\" is not a valid user name"},
        {S::ScriptOpen, ERROR_INTERNET_INCORRECT_USER_NAME, 530, u"530 no", u"\"bob\" is not a valid user name\n"},
        // The password is never shown.
        {S::Site, ERROR_INTERNET_INCORRECT_PASSWORD, 530, u"530 Login incorrect.",
         u"\"********\" is not a valid password for user bob"},
        {S::ScriptOpen, ERROR_INTERNET_INCORRECT_PASSWORD, 530, u"", u"\"********\" is not a valid password\n"},
        {S::ScriptTransfer, ERROR_INTERNET_CANNOT_CONNECT, 0, u"", u"Cannot connect\n"},
        {S::Site, ERROR_INTERNET_CANNOT_CONNECT, 0, u"", u"Cannot connect"},
        {S::Site, ERROR_INTERNET_EXTENDED_ERROR, 421, u"421 Too many", u"Cannot establish a connection - error 421 - 421 Too many"},
        {S::ScriptOpen, ERROR_FTP_DROPPED, 0, u"", u"Cannot establish a connection - error 12111\n"},
        {S::ScriptTransfer, ERROR_FTP_DROPPED, 0, u"", u"Result 0 - \n"},
        {S::Site, ERROR_INTERNET_NAME_NOT_RESOLVED, 0, u"", u"The name could not be resolved"},
        {S::Site, ERROR_INTERNET_EXTENDED_ERROR, 421, longReply, u"Result 421 - " + longReply},
    };
    for (const Case& c : cases) {
        // Every row passes this padded system message, but only the unresolved name shows it,
        // without the blanks and line end.
        EXPECT_EQ(FtpErrorText::ForConnection(c.style, c.code, u"bob", c.responseCode, c.response,
                                              u"  The name could not be resolved\r\n"),
                  c.expected)
            << c.code;
    }
}
