/*
 * Turns a site name into a logged-on connection: the definition is copied out of g_sites, a
 * session is built from its proxy settings, and the connection is opened from that session. An
 * unknown site or a CInternetException ends in null with a text in `error`. The session comes back
 * null then too, so the caller has something to free only when it got a connection.
 */
#include "projects/ftp/OpenSiteConnection.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/SiteTable.h"

#include "app/shell/GlobalObjects.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"

namespace {
CString ConnectionError(CInternetException* e, const CString& user)
{
    return FtpErrorText::ForLastFailure(FtpErrorText::Style::Site, e->m_dwError, user);
}
} // namespace

CFtpConnection* OpenSiteConnection(CFTPInternetSession*& session, const CString& siteName, CString& remoteDirectory,
                                   CString& error)
{
    session = nullptr;
    SiteSessionData site;
    if (!g_sites.Find(siteName, site)) {
        error = u"Site not defined";
        return nullptr;
    }
    try {
        session = new CFTPInternetSession(kAppName, 1, INTERNET_OPEN_TYPE_PRECONFIG, site.m_strProxyName,
                                          site.m_strProxyBypass, 0);
    } catch (CInternetException* e) {
        // The constructor threw before the assignment, so `session` is still null and nothing
        // needs deleting.
        error = ConnectionError(e, site.m_strUserName);
        e->Delete();
        return nullptr;
    }
    session->m_bCountsSentData = false;
    session->EnableStatusCallback(TRUE);
    remoteDirectory = site.m_strRemoteDirectory;
    try {
        return session->GetFtpConnection(site.m_strAddress, site.m_strUserName, site.m_strPassword, site.m_nPort,
                                         site.m_bPassive);
    } catch (CInternetException* e) {
        // The text is made first, since it reads the error code from the exception that Delete
        // then frees.
        error = ConnectionError(e, site.m_strUserName);
        e->Delete();
        delete session;
        session = nullptr;
        return nullptr;
    }
}

CFtpConnection* OpenSiteConnectionWithLines(CFTPInternetSession*& session, const CString& siteName,
                                            const CString& opening, const std::function<void(const CString&)>& write)
{
    write(opening);
    CString remoteDirectory, error;
    CFtpConnection* connection = OpenSiteConnection(session, siteName, remoteDirectory, error);
    if (!connection) write(error);
    return connection;
}
