// The framework's internet classes: URL parsing, a GET and a POST through a
// session, a connection and a request, and the exception of a failure.
#include "platform/net/afxinet.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(HttpFile, ParseUrlTable) {
    struct Case {
        const char16_t* url;
        BOOL ok;
        DWORD service;
        const char16_t* server;
        const char16_t* object;
        INTERNET_PORT port;
    } cases[] = {
        {u"http://example.org", TRUE, AFX_INET_SERVICE_HTTP, u"example.org", u"/", 80},
        {u"HTTP://example.org:8080/a/b.xml?q=1#f", TRUE, AFX_INET_SERVICE_HTTP, u"example.org", u"/a/b.xml?q=1#f", 8080},
        {u"https://user:pw@host/x", TRUE, AFX_INET_SERVICE_HTTPS, u"host", u"/x", 443},
        {u"http://[::1]:81/", TRUE, AFX_INET_SERVICE_HTTP, u"::1", u"/", 81},
        {u"http://host?q", TRUE, AFX_INET_SERVICE_HTTP, u"host", u"/?q", 80},
        {u"ftp://files.example/pub", TRUE, AFX_INET_SERVICE_FTP, u"files.example", u"/pub", 21},
        {u"http://host:99999/", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
        {u"http://host:8x/", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
        {u"http:///path", FALSE, AFX_INET_SERVICE_HTTP, u"", u"/path", 80},
        {u"example.org/path", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
        {u"mailto://someone", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.url));
        DWORD service = 12345;
        CString server = u"old", object = u"old";
        INTERNET_PORT port = 7;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok);
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(server, CString(c.server));
        EXPECT_EQ(object, CString(c.object));
        EXPECT_EQ(port, c.port);
    }
}

TEST(HttpFile, GetAndPostThroughTheClasses) {
    // Declared before the server, so it outlives the thread whose handler writes to it. The
    // handler stores the request before it answers, so it is complete once the client has read the
    // reply.
    LoopbackRequest seen;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        seen = r;
        if (r.path == "/doc.dtd") reply.Whole(200, "<!ELEMENT a (#PCDATA)>");
        else reply.Whole(200, "posted " + r.body);
    });
    CInternetSession session(u"agent");
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(u"127.0.0.1", INTERNET_PORT(server.Port())));
    {
        // The block ends the file object before the second request starts. The server handles one
        // connection at a time, and the framework leaves the returned object to the caller, hence
        // the unique_ptr.
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, u"/doc.dtd"));
        file->SendRequest();
        DWORD status = 0;
        ASSERT_TRUE(file->QueryInfoStatusCode(status));
        EXPECT_EQ(status, 200u);
        char buffer[100] = {};
        UINT n = file->Read(buffer, sizeof buffer - 1);
        EXPECT_EQ(std::string(buffer, n), "<!ELEMENT a (#PCDATA)>");
        // A read of 0 bytes marks the end of the body.
        EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
        EXPECT_EQ(seen.method, "GET");
    }
    {
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_POST, u"/p"));
        file->AddRequestHeaders(u"Content-Type: text/plain\r\n");
        // Announces the length of the body, so the writes before EndRequest must add up to exactly
        // 3 bytes. Only after EndRequest is there an answer to query.
        file->SendRequestEx(3);
        file->Write("abc", 3);
        file->EndRequest();
        CString headers;
        ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, headers));
        EXPECT_EQ(headers.Left(15), CString(u"HTTP/1.1 200 OK"));
        // The answer is "posted " with 7 characters and "abc" with 3, hence 10. The position is
        // above 0 because the status line comes first.
        EXPECT_GT(headers.Find(u"Content-Length: 10\r\n"), 0);
        char buffer[100] = {};
        UINT n = file->Read(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, n), "posted abc");
        // The server stores header names in lower case, so the lookup must use that form.
        EXPECT_EQ(seen.headers["content-type"], "text/plain");
    }
}

TEST(HttpFile, RefusedConnectionThrowsTheInternetException) {
    CInternetSession session;
    // Making the connection object does not contact the server yet, so the refusal only shows in
    // SendRequest, inside the try block.
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(u"127.0.0.1", INTERNET_PORT(LoopbackHttpServer::RefusedPort())));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, u"/"));
    DWORD error = 0;
    CString text;
    try {
        file->SendRequest();
    } catch (CInternetException* e) {
        error = e->m_dwError;
        TCHAR message[256];
        // The text is copied out because the buffer ends with the handler.
        if (e->GetErrorMessage(message, 256)) text = message;
        // MFC exceptions are caught by pointer and freed with Delete, so the code and message have
        // to be read before this.
        e->Delete();
    }
    // If nothing was thrown, the error is still 0 and this check fails.
    EXPECT_EQ(error, ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_EQ(text, CString(u"A connection with the server could not be established"));
}
