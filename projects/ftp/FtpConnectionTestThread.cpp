/*
 * Tries a defined site's log-on and remote folder and writes each step to the output tab. The
 * starter returns at once, and the test then runs from its opening line to its closing line
 * whether or not the connection succeeds.
 */
#include "projects/ftp/FtpConnectionTestThread.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpOutputTab.h"
#include "projects/ftp/OpenSiteConnection.h"

#include "app/shared/OutputLines.h"
#include "platform/net/CFtpConnection.h"

#include <thread>

void StartFtpConnectionTest(const FtpConnectionTestRequest& request)
{
    // The request is captured by value, because the caller's object may be gone before the
    // detached thread reads it.
    std::thread([request] { FtpConnectionTestThread(request); }).detach();
}

void FtpConnectionTestThread(const FtpConnectionTestRequest& request)
{
    COutputEdit* tab = BringFtpOutputTabForward();
    auto write = [tab](const CString& text) { WriteOutput(text, -1, tab); };
    CString text;
    text.Format(u"//////Starting Connection Test to %s\r\n", request.site.GetString());
    write(text);
    CFTPInternetSession* session = nullptr;
    CString remoteDirectory, error;
    // On failure the reason is in the error text, which the else branch writes.
    if (CFtpConnection* connection = OpenSiteConnection(session, request.site, remoteDirectory, error)) {
        CString folder;
        connection->GetCurrentDirectory(folder);
        text.Format(u"Connected to %s at directory %s\r\n", request.site.GetString(), folder.GetString());
        write(text);
        if (!remoteDirectory.IsEmpty()) {
            text.Format(connection->SetCurrentDirectory(remoteDirectory) ? u"Directory set to %s\r\n"
                                                                         : u"Directory could not be set to %s\r\n",
                        remoteDirectory.GetString());
            write(text);
        }
        write(u"Closing connection\r\n");
        connection->Close();
        delete connection;
    } else {
        WriteOutput(error, -2, tab);
    }
    write(u"Finished Connection Test\r\n\r\n");
    // Deleted after the connection that was made from it. Deleting a null pointer does nothing, so
    // this line serves both branches.
    delete session;
}
