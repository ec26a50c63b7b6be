// The upload of a saved file to its FTP site, on a thread of its own, with
// its lines in the output tab "FTP". The file goes up under a temporary
// name beside its place (".name.part") and is renamed over the real name
// only once the server confirmed the whole transfer, so a dropped
// connection never leaves a truncated file on the site, and the temporary
// file of a failed or abandoned upload is deleted where the server still
// lets us; the old file's
// permission bits are set on the new one. Uploads of one site file never
// overlap: a save while its upload runs queues exactly one more upload of
// the file as it then is. At exit the uploads get a short wait; one still
// running after it is abandoned and named in the log.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

struct FtpUploadRequest {
    CString site;         // "@web" or "web"
    CString remoteFolder; // "/docs/"
    CString localPath;    // possibly in named form
};

// Hands the request to its file's upload thread (started when none runs).
void StartFtpUpload(const FtpUploadRequest& request);
// The upload itself, on the calling thread.
void FtpUploadThread(const FtpUploadRequest& request);
// Waits up to the given time for the running uploads to end, serving the
// messages they send to the calling thread meanwhile; then ends the
// transfers of those still running, names each in the log and answers
// false (true when none was left). For the program's exit.
bool WaitForFtpUploads(DWORD milliseconds);
