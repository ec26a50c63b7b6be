// The download of one file of an FTP tab into the site's local directory,
// on a thread of its own with its own connection, with its lines in the
// output tab "FTP". The file lands at the same place below the local
// directory as below the site's root (missing folders made, an old copy
// replaced), then the download-complete script hears of it. Names come from
// the server and are not trusted: one that would leave the local directory
// or name another place there is refused.
#pragma once

#include "platform/base/CString.h"

struct FtpDownloadRequest {
    CString site;         // "@web" or "web"
    CString remoteFolder; // "/a/b"
    CString fileName;     // "c.txt"
};

// Starts the download on a new thread.
void StartFtpDownload(const FtpDownloadRequest& request);
// The download itself, on the calling thread.
void FtpDownloadThread(const FtpDownloadRequest& request);

// The local folder of a remote folder below `localDirectory`, ending in a
// separator; empty when a piece of the remote folder is "." or "..", or
// holds a '\' (a separator elsewhere).
CString LocalFolderForRemote(const CString& localDirectory, const CString& remoteFolder);
// Whether a server's file name may name a local file: not empty, no '/' or
// '\', not "." or "..".
bool IsSafeLocalName(const CString& name);
