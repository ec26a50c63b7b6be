// One background transfer of the script FTP object, copied from the object
// so that the transfer owns everything it needs: it runs on a thread of its
// own with its own session and connection, and reports to the object's
// event script ("OnProgress", "OnCompleteTask", "OnError").
#pragma once

#include "platform/base/CString.h"
#include "platform/net/wininet.h"

#include <memory>

struct FtpTransferJob {
    CString address;
    CString user;
    CString password;
    INTERNET_PORT port = 0;
    CString agent;
    CString proxyName;
    CString proxyBypass;
    CString eventScript;
    BOOL download = FALSE;
    CString remoteName;
    CString localPath;
    BOOL failIfExists = FALSE;
    BOOL binary = TRUE;
    CString remoteFolder;
};

// Starts the transfer on a thread of its own, which frees the job.
void StartFtpScriptTransfer(std::unique_ptr<FtpTransferJob> job);
// The transfer itself, on the calling thread.
void FtpScriptTransferThread(FtpTransferJob& job);
