// The messages of a failed FTP log-on, by the internet error code and the
// server's last reply. A refused password is never repeated: it shows as
// "********", since these lines go to the output panel and its log.
#pragma once

#include "platform/base/CString.h"

class FtpErrorText {
public:
    enum class Style {
        ScriptOpen,     // the script object's open: lines ending "\n"
        ScriptTransfer, // a background transfer's "OnError": lines ending "\n"
        Site,           // a defined site's connection: no line break
    };
    // code: the failure's internet error; responseCode/response: the
    // server's last reply (code 0 and "" when there was none); systemText:
    // the system's message for the code, used when nothing better is known.
    static CString ForConnection(Style style, DWORD code, const CString& user, DWORD responseCode,
                                 const CString& response, const CString& systemText);
    // ForConnection for a failure the layer has just reported on the calling
    // thread: its last reply and the system's text for the code.
    static CString ForLastFailure(Style style, DWORD code, const CString& user);
    // The system's text for an internet error number.
    static CString SystemText(DWORD code);
    // The reason of a call the layer has just failed on the calling thread:
    // the server's reply when it refused the request, else the system's text.
    static CString ForFailedCall(DWORD error);
    static constexpr const char16_t* kMaskedPassword = u"********";
    // Replies the program asks for with a buffer of 260 code units; a
    // longer one takes a second fetch.
    static constexpr int kFirstFetch = 260;
};
