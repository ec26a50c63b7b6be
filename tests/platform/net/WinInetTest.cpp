// The layer's internet calls against a loopback server the test starts.
#include "platform/net/wininet.h"

#include "platform/base/utf.h"
#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

struct Handles {
    HINTERNET session = nullptr, connect = nullptr, request = nullptr;
    ~Handles() {
        if (request) InternetCloseHandle(request);
        if (connect) InternetCloseHandle(connect);
        if (session) InternetCloseHandle(session);
    }
};

void Open(Handles& h, int port, const char16_t* verb, const char16_t* object) {
    h.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(h.session, nullptr);
    h.connect = InternetConnect(h.session, u"127.0.0.1", INTERNET_PORT(port), nullptr, nullptr, INTERNET_SERVICE_HTTP,
                                0, 1);
    ASSERT_NE(h.connect, nullptr);
    h.request = HttpOpenRequest(h.connect, verb, object, nullptr, nullptr, nullptr, INTERNET_FLAG_RELOAD, 1);
    ASSERT_NE(h.request, nullptr);
}

DWORD Status(HINTERNET request) {
    DWORD status = 0, length = sizeof status;
    EXPECT_TRUE(HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
    return status;
}

std::string ReadAll(HINTERNET request, DWORD piece = 4096) {
    std::string all;
    std::string buffer(piece, '\0');
    DWORD read = 0;
    while (InternetReadFile(request, buffer.data(), piece, &read) && read > 0) all.append(buffer.data(), read);
    return all;
}

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char('a' + (i * 7 + i / 4096) % 26);
    return s;
}

} // namespace

// A POST whose body arrives in 1 MB of chunks comes back byte for byte, and
// the server sees the body, the verb and the added headers.
TEST(WinInet, PostReadsAChunkedAnswerToItsEnd) {
    const std::string big = Pattern(1 << 20);
    LoopbackRequest seen;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        seen = r;
        reply.StartChunked(200);
        for (size_t pos = 0; pos < big.size(); pos += 10000) reply.Chunk(big.substr(pos, 10000));
        reply.EndChunks();
    });
    Handles h;
    Open(h, server.Port(), u"POST", u"/post/here?x=1");
    ASSERT_TRUE(HttpAddRequestHeaders(h.request, u"X-One: 1\r\nX-Two: 2\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    ASSERT_TRUE(HttpAddRequestHeaders(h.request, u"X-One: again", DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    ASSERT_TRUE(HttpAddRequestHeaders(h.request, u"X-Two: replaced", DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE));
    std::string body = "name=value&\xc3\xa9";
    ASSERT_TRUE(HttpSendRequest(h.request, nullptr, 0, body.data(), DWORD(body.size())));
    EXPECT_EQ(Status(h.request), 200u);
    std::string got = ReadAll(h.request, 3000);
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/post/here?x=1");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.headers["x-one"], "1");
    EXPECT_EQ(seen.headers["x-two"], "replaced");
    EXPECT_EQ(seen.headers["user-agent"], "test");
    // Nothing the program did not ask for.
    EXPECT_EQ(seen.headers.count("content-type"), 0u);
    EXPECT_EQ(seen.headers.count("expect"), 0u);
}

// A 404 is an answer: the send succeeds and the status says it; a refused
// port is no answer: the send fails with the system's error.
TEST(WinInet, StatusAndConnectionErrors) {
    LoopbackHttpServer server([](const LoopbackRequest&, LoopbackReply& reply) { reply.Whole(404, "missing"); });
    {
        Handles h;
        Open(h, server.Port(), u"GET", u"/nothing");
        ASSERT_TRUE(HttpSendRequest(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(Status(h.request), 404u);
        EXPECT_EQ(ReadAll(h.request), "missing");
        // Query levels as text, a too small buffer, and a missing header.
        char16_t text[64];
        DWORD length = 2;
        EXPECT_FALSE(HttpQueryInfo(h.request, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(length, 2 * sizeof(char16_t));
        length = sizeof text;
        ASSERT_TRUE(HttpQueryInfo(h.request, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
        EXPECT_EQ(std::u16string(text), u"7");
        EXPECT_EQ(length, 1 * sizeof(char16_t));
        length = sizeof text;
        EXPECT_FALSE(HttpQueryInfo(h.request, HTTP_QUERY_CONTENT_TYPE, text, &length, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    }
    {
        Handles h;
        Open(h, LoopbackHttpServer::RefusedPort(), u"POST", u"/");
        EXPECT_FALSE(HttpSendRequest(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
        DWORD read = 1;
        char c;
        EXPECT_FALSE(InternetReadFile(h.request, &c, 1, &read));
        EXPECT_EQ(read, 0u);
    }
}

// The body of a slow answer arrives piece by piece: what is available at
// first is only the first piece, and a reader that goes on until 0 bytes
// gets it all.
TEST(WinInet, SlowChunksAreAvailableAsTheyArrive) {
    LoopbackGate firstRead;
    LoopbackHttpServer server([&](const LoopbackRequest&, LoopbackReply& reply) {
        reply.StartChunked(200);
        reply.Chunk("first piece;");
        firstRead.Wait();
        reply.Chunk("second piece;");
        reply.Chunk("third");
        reply.EndChunks();
    });
    Handles h;
    Open(h, server.Port(), u"POST", u"/slow");
    ASSERT_TRUE(HttpSendRequest(h.request, nullptr, 0, nullptr, 0));
    DWORD available = 0;
    ASSERT_TRUE(InternetQueryDataAvailable(h.request, &available, 0, 0));
    EXPECT_EQ(available, 12u);
    std::string first(available, '\0');
    DWORD read = 0;
    ASSERT_TRUE(InternetReadFile(h.request, first.data(), available, &read));
    EXPECT_EQ(first, "first piece;");
    firstRead.Open();
    EXPECT_EQ(ReadAll(h.request), "second piece;third");
}

// The body in pieces through HttpSendRequestEx reaches the server whole.
TEST(WinInet, SendRequestExWritesTheBodyInPieces) {
    LoopbackRequest seen;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        seen = r;
        reply.Whole(200, "ok:" + std::to_string(r.body.size()));
    });
    Handles h;
    Open(h, server.Port(), u"POST", u"/ex");
    INTERNET_BUFFERS in;
    in.dwBufferTotal = 10;
    ASSERT_TRUE(HttpSendRequestEx(h.request, &in, nullptr, HSR_INITIATE, 1));
    DWORD written = 0;
    ASSERT_TRUE(InternetWriteFile(h.request, "01234", 5, &written));
    ASSERT_TRUE(InternetWriteFile(h.request, "56789", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_TRUE(HttpEndRequest(h.request, nullptr, 0, 1));
    EXPECT_EQ(ReadAll(h.request), "ok:10");
    EXPECT_EQ(seen.body, "0123456789");
    // Writing after the end is refused.
    EXPECT_FALSE(InternetWriteFile(h.request, "x", 1, &written));
}

// Closing a request whose server stalls ends at once, not when the server
// gives up; bad handles are refused.
TEST(WinInet, CloseStopsAStalledTransferAndBadHandlesFail) {
    LoopbackGate release;
    LoopbackHttpServer server([&](const LoopbackRequest&, LoopbackReply& reply) {
        reply.StartChunked(200);
        reply.Chunk("begin");
        release.Wait(20);
    });
    Handles h;
    Open(h, server.Port(), u"GET", u"/stall");
    ASSERT_TRUE(HttpSendRequest(h.request, nullptr, 0, nullptr, 0));
    HINTERNET request = h.request;
    h.request = nullptr;
    auto closing = std::async(std::launch::async, [&] { return InternetCloseHandle(request); });
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    release.Open();

    DWORD read = 0;
    char c;
    EXPECT_FALSE(InternetReadFile(request, &c, 1, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(InternetCloseHandle(request));
    EXPECT_EQ(HttpOpenRequest(h.session, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(InternetConnect(h.session, u"", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
}

// A server that stops sending is given up after the receive time-out: before
// its answer the send fails, in the middle of the body the read does. The
// time-outs are the handle's own, taken from its parent when it was made.
TEST(WinInet, ReceiveTimeOutEndsAStalledAnswer) {
    LoopbackGate silentRelease, release;
    LoopbackHttpServer server([&](const LoopbackRequest& r, LoopbackReply& reply) {
        if (r.path == "/partway") {
            reply.StartChunked(200);
            reply.Chunk("some");
            release.Wait(20);
        } else {
            silentRelease.Wait(20);
        }
    });
    Handles h;
    h.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    DWORD timeout = 0, length = sizeof timeout;
    ASSERT_TRUE(InternetQueryOption(h.session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, &length));
    EXPECT_EQ(timeout, 30000u);
    timeout = 300;
    ASSERT_TRUE(InternetSetOption(h.session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
    EXPECT_FALSE(InternetSetOption(h.session, 9999, &timeout, sizeof timeout));
    h.connect = InternetConnect(h.session, u"127.0.0.1", INTERNET_PORT(server.Port()), nullptr, nullptr,
                                INTERNET_SERVICE_HTTP, 0, 1);
    const auto started = std::chrono::steady_clock::now();
    {
        HINTERNET request = HttpOpenRequest(h.connect, u"GET", u"/silent", nullptr, nullptr, nullptr, 0, 1);
        EXPECT_FALSE(HttpSendRequest(request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        InternetCloseHandle(request);
        silentRelease.Open();
    }
    {
        HINTERNET request = HttpOpenRequest(h.connect, u"GET", u"/partway", nullptr, nullptr, nullptr, 0, 1);
        ASSERT_TRUE(HttpSendRequest(request, nullptr, 0, nullptr, 0));
        char buffer[16];
        DWORD read = 0;
        ASSERT_TRUE(InternetReadFile(request, buffer, 4, &read));
        EXPECT_EQ(std::string(buffer, read), "some");
        EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        EXPECT_EQ(read, 0u);
        InternetCloseHandle(request);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    release.Open();
}
