// Splitting a URL the way the framework's internet classes want it.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/wininet.h"

constexpr DWORD AFX_INET_SERVICE_FTP = INTERNET_SERVICE_FTP;
constexpr DWORD AFX_INET_SERVICE_GOPHER = INTERNET_SERVICE_GOPHER;
constexpr DWORD AFX_INET_SERVICE_HTTP = INTERNET_SERVICE_HTTP;
constexpr DWORD AFX_INET_SERVICE_UNK = 0x1000;
constexpr DWORD AFX_INET_SERVICE_FILE = AFX_INET_SERVICE_UNK + 1;
constexpr DWORD AFX_INET_SERVICE_HTTPS = AFX_INET_SERVICE_UNK + 2;

// "scheme://[user[:password]@]server[:port][/object]": the service of the
// scheme, the server, the object ("/" when the URL names none; query and
// fragment stay on it) and the port (the scheme's default when none is
// given). FALSE, with AFX_INET_SERVICE_UNK, for a URL without "://", an
// unknown scheme, no server or a port that is not a number up to 65535.
BOOL AFXAPI AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                        INTERNET_PORT& nPort);
