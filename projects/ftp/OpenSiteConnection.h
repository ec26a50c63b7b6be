// The one way the program connects to a defined FTP site, so that every
// user of a site (the save upload, the connection test, the FTP tab) shows
// the same error texts.
#pragma once

#include "platform/base/CString.h"

#include <functional>

class CFTPInternetSession;
class CFtpConnection;

// A logged-on connection to the site (one leading '@' of the name ignored),
// or null with the reason in `error`. On success `session` holds the new
// session and `remoteDirectory` the site's remote folder; the caller closes
// and deletes the connection, then the session.
CFtpConnection* OpenSiteConnection(CFTPInternetSession*& session, const CString& siteName, CString& remoteDirectory,
                                   CString& error);

// The same for a worker that reports in lines: `opening` goes through
// `write` first, and on failure the reason after it.
CFtpConnection* OpenSiteConnectionWithLines(CFTPInternetSession*& session, const CString& siteName,
                                            const CString& opening, const std::function<void(const CString&)>& write);
