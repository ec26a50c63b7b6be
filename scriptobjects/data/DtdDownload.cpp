/*
 * Turns a DTD's URL into a flat file name and fetches the DTD over HTTP into a file. The body is
 * written to a temporary file, which is renamed onto the target only after the status, length,
 * time limit and final flush have all passed.
 */
#include "scriptobjects/data/DtdDownload.h"

#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/net/afxinet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

CString DtdLocalName(const CString& url)
{
    CString name = url;
    for (int i = 0; i < name.GetLength(); ++i) {
        const TCHAR c = name[i];
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'.' || c == u'-' || c == u'_';
        if (!kept) name.SetAt(i, u'_');
    }
    // A name made of dots alone would name a folder.
    CString dots = name;
    // An empty URL also ends up here and is named "_".
    if (dots.Trim(u'.').IsEmpty()) name = u"_";
    return name;
}

bool DownloadDtd(const CString& url, const CString& target, unsigned limitMs)
{
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url, service, server, object, port) || service != AFX_INET_SERVICE_HTTP) return false;
    std::string native;
    if (!vesk::ResolvePath(std::u16string(target.View()), native)) return false;
    // Being in the target's own folder keeps the rename within one file system, where it replaces
    // the target in a single step.
    std::string temporary = native + ".partXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // The time runs from before the connection is opened and is compared after each block that
    // arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool ok = false;
    try {
        CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS);
        std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(server, port));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, object, nullptr, 1,
                                                                nullptr, nullptr, INTERNET_FLAG_NO_CACHE_WRITE));
        const CString headers = u"Accept: text/*\r\nUser-Agent: Tarvex\r\nContent-type: text/plain\r\n";
        file->SendRequest(headers, static_cast<DWORD>(headers.GetLength()));
        DWORD status = 0;
        if (file->QueryInfoStatusCode(status) && status == 200) {
            CString lengthText;
            const bool lengthKnown = file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText) && !lengthText.IsEmpty();
            unsigned long long expected = 0;
            if (lengthKnown) expected = std::strtoull(vesk::Utf16ToUtf8(lengthText.View()).c_str(), nullptr, 10);
            unsigned long long total = 0;
            char block[4096];
            ok = true;
            // To the end of the body, not to the first short block.
            for (UINT n; (n = file->Read(block, sizeof block)) > 0;) {
                if (std::fwrite(block, 1, n, out) != n || std::chrono::steady_clock::now() > deadline) {
                    ok = false;
                    break;
                }
                total += n;
            }
            // With 5000 bytes announced and 4096 received the download fails; without an announced
            // length, the end of the body is accepted as it comes.
            if (lengthKnown && total != expected) ok = false;
        }
        file->Close();
        connection->Close();
        session.Close();
    } catch (CInternetException* e) {
        e->Delete();
        ok = false;
    }
    // The close comes first in the expression so that it runs even after a failure. It also
    // flushes buffered data, so a full disk may show only here.
    ok = std::fclose(out) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), native.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}
