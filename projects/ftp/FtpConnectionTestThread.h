// The connection test of the site dialog, on a thread of its own: it logs
// on to the site, reports the server's folder and whether the site's remote
// folder can be made current, all as lines of the output tab "FTP". It uses
// only its own request and the site table, so it may outlive the dialog.
#pragma once

#include "platform/base/CString.h"

struct FtpConnectionTestRequest {
    CString site;
    CString remoteDirectory; // as the dialog's box showed it; the test uses the site's own
};

// Starts the test on a thread of its own.
void StartFtpConnectionTest(const FtpConnectionTestRequest& request);
// The test itself, on the calling thread.
void FtpConnectionTestThread(const FtpConnectionTestRequest& request);
