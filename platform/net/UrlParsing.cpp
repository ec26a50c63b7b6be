/*
 * Splits a URL into service, server, object and port by plain text search, without decoding
 * escapes or contacting anything. The scheme decides the service and the default port; then the
 * server part is cut off and loses its user data, and an explicit port replaces the default.
 */
#include "platform/net/UrlParsing.h"

#include <string>

BOOL AFXAPI AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                        INTERNET_PORT& nPort) {
    // The outputs are set before the first return, so even a null URL leaves defined values.
    dwServiceType = AFX_INET_SERVICE_UNK;
    strServer.Empty();
    strObject.Empty();
    nPort = INTERNET_INVALID_PORT_NUMBER;
    if (!pstrURL) return FALSE;
    std::u16string url(pstrURL);
    while (!url.empty() && (url.front() == u' ' || url.front() == u'\t')) url.erase(0, 1);
    auto mark = url.find(u"://");
    if (mark == std::u16string::npos || mark == 0) return FALSE;
    std::u16string scheme = url.substr(0, mark);
    for (auto& c : scheme)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    INTERNET_PORT defaultPort = 0;
    if (scheme == u"http") {
        dwServiceType = AFX_INET_SERVICE_HTTP;
        defaultPort = INTERNET_DEFAULT_HTTP_PORT;
    } else if (scheme == u"https") {
        dwServiceType = AFX_INET_SERVICE_HTTPS;
        defaultPort = INTERNET_DEFAULT_HTTPS_PORT;
    } else if (scheme == u"ftp") {
        dwServiceType = AFX_INET_SERVICE_FTP;
        defaultPort = 21;
    } else if (scheme == u"gopher") {
        dwServiceType = AFX_INET_SERVICE_GOPHER;
        defaultPort = 70;
    } else if (scheme == u"file") {
        dwServiceType = AFX_INET_SERVICE_FILE;
    } else {
        return FALSE;
    }
    std::u16string rest = url.substr(mark + 3);
    auto end = rest.find_first_of(u"/?#");
    std::u16string authority = rest.substr(0, end);
    std::u16string object = end == std::u16string::npos ? std::u16string(u"/") : rest.substr(end);
    if (!object.empty() && object.front() != u'/') object.insert(0, u"/");
    // The last '@' counts, so a password may contain one.
    auto at = authority.rfind(u'@');
    if (at != std::u16string::npos) authority.erase(0, at + 1);
    std::u16string server = authority;
    std::u16string port;
    // "[::1]:8080" gives "::1" and 8080; searching for the last colon alone would cut into an
    // address without a port.
    if (!authority.empty() && authority.front() == u'[') {
        auto close = authority.find(u']');
        if (close == std::u16string::npos) {
            dwServiceType = AFX_INET_SERVICE_UNK;
            return FALSE;
        }
        server = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == u':') port = authority.substr(close + 2);
    } else if (auto colon = authority.rfind(u':'); colon != std::u16string::npos) {
        server = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Stays in force for "host:", where the port text is empty.
    nPort = defaultPort;
    if (!port.empty()) {
        unsigned long value = 0;
        for (char16_t c : port) {
            // Testing value before each new digit keeps it at 655359 or less, so a long run of
            // digits cannot overflow it.
            if (c < u'0' || c > u'9' || value > 65535) {
                dwServiceType = AFX_INET_SERVICE_UNK;
                nPort = INTERNET_INVALID_PORT_NUMBER;
                return FALSE;
            }
            value = value * 10 + (c - u'0');
        }
        if (value == 0 || value > 65535) {
            dwServiceType = AFX_INET_SERVICE_UNK;
            nPort = INTERNET_INVALID_PORT_NUMBER;
            return FALSE;
        }
        nPort = INTERNET_PORT(value);
    }
    strObject = CString(object.c_str());
    strServer = CString(server.c_str());
    if (server.empty() && dwServiceType != AFX_INET_SERVICE_FILE) return FALSE;
    return TRUE;
}
