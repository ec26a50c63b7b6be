// The socket calls on loopback: errors as Windows codes, and network events
// that waits see beside other handles and the thread's queue.
#include "platform/net/winsock.h"

#include "platform/base/handle.h"
#include "platform/base/sysinfo.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

class Winsock : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override
    {
        for (SOCKET s : sockets) closesocket(s);
        for (WSAEVENT e : events) WSACloseEvent(e);
        WSACleanup();
    }

    SOCKET Socket()
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_NE(s, INVALID_SOCKET);
        sockets.push_back(s);
        return s;
    }
    WSAEVENT Event()
    {
        WSAEVENT e = WSACreateEvent();
        EXPECT_NE(e, WSA_INVALID_EVENT);
        events.push_back(e);
        return e;
    }
    // A listening socket on a loopback port the system picks.
    SOCKET Listener(sockaddr_in& address)
    {
        SOCKET s = Socket();
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), int(sizeof address)), 0);
        int size = sizeof address;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&address), &size), 0);
        EXPECT_EQ(listen(s, 1), 0);
        return s;
    }
    // A blocking connection on loopback: the client's end and the server's.
    void Connected(SOCKET& client, SOCKET& server)
    {
        sockaddr_in address;
        SOCKET listener = Listener(address);
        client = Socket();
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), int(sizeof address)), 0);
        server = accept(listener, nullptr, nullptr);
        ASSERT_NE(server, INVALID_SOCKET);
        sockets.push_back(server);
    }
    // Waits for the event and returns what was recorded for the socket.
    long WaitFor(SOCKET s, WSAEVENT e, WSANETWORKEVENTS& what)
    {
        EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_OBJECT_0);
        EXPECT_EQ(WSAEnumNetworkEvents(s, e, &what), 0);
        return what.lNetworkEvents;
    }

    std::vector<SOCKET> sockets;
    std::vector<WSAEVENT> events;
};

TEST(WinsockStart, VersionsAndCallsBeforeStart)
{
    SOCKET early = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(early, INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    struct Case {
        WORD asked;
        int result;
        WORD version;
    } cases[] = {
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
    };
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.asked, &data), c.result) << std::hex << c.asked;
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, c.version);
            EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
}

TEST_F(Winsock, ErrorsAreWindowsCodesWithTexts)
{
    char buffer[4];
    EXPECT_EQ(recv(SOCKET(987654), buffer, 4, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    // Nobody listens on a port just freed: refused at once.
    sockaddr_in address;
    SOCKET gone = Listener(address);
    closesocket(gone);
    sockets.clear();
    SOCKET s = Socket();
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), int(sizeof address)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    SOCKET unconnected = Socket();
    EXPECT_EQ(send(unconnected, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);

    // The texts a connection error is reported with.
    for (int code : {WSAECONNREFUSED, WSAETIMEDOUT, WSAENETUNREACH, WSAEWOULDBLOCK, WSAECONNRESET}) {
        char16_t text[512] = {};
        DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0,
                                reinterpret_cast<LPWSTR>(text), 512, nullptr);
        EXPECT_GT(n, 10u) << code;
    }
    char16_t text[512] = {};
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, WSAECONNREFUSED, 0, reinterpret_cast<LPWSTR>(text), 512, nullptr);
    EXPECT_EQ(std::u16string(text),
              u"No connection could be made because the target machine actively refused it.\r\n");
}

TEST_F(Winsock, HostNames)
{
    for (const char* name : {"127.0.0.1", "localhost"}) {
        hostent* host = gethostbyname(name);
        ASSERT_NE(host, nullptr) << name;
        ASSERT_NE(host->h_addr_list[0], nullptr);
        EXPECT_EQ(host->h_addrtype, AF_INET);
        EXPECT_EQ(reinterpret_cast<in_addr*>(host->h_addr_list[0])->s_addr, htonl(INADDR_LOOPBACK)) << name;
    }
    EXPECT_EQ(gethostbyname(nullptr), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

// The whole life of a connection as event-selected sockets see it: accept,
// connect, data (armed again by recv while data is left), close.
TEST_F(Winsock, ConnectionEventsFromAcceptToClose)
{
    sockaddr_in address;
    SOCKET listener = Listener(address);
    WSAEVENT listenEvent = Event();
    ASSERT_EQ(WSAEventSelect(listener, listenEvent, FD_ACCEPT), 0);

    SOCKET client = Socket();
    WSAEVENT clientEvent = Event();
    ASSERT_EQ(WSAEventSelect(client, clientEvent, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    // Selected sockets do not block: the connection completes later.
    int rc = connect(client, reinterpret_cast<sockaddr*>(&address), int(sizeof address));
    if (rc == SOCKET_ERROR) EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    WSANETWORKEVENTS what;
    EXPECT_EQ(WaitFor(listener, listenEvent, what), FD_ACCEPT);
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    sockets.push_back(server);
    // Nothing else waits: accept armed it again, and the event was reset.
    EXPECT_EQ(WaitForSingleObject(listenEvent, 0), WAIT_TIMEOUT);
    SOCKET none = accept(listener, nullptr, nullptr);
    EXPECT_EQ(none, INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    long seen = 0;
    while ((seen & (FD_CONNECT | FD_WRITE)) != (FD_CONNECT | FD_WRITE)) {
        seen |= WaitFor(client, clientEvent, what);
        if (seen & FD_CONNECT) EXPECT_EQ(what.iErrorCode[FD_CONNECT_BIT], 0);
    }

    ASSERT_EQ(send(server, "hello", 5, 0), 5);
    EXPECT_EQ(WaitFor(client, clientEvent, what), FD_READ);
    char buffer[16] = {};
    EXPECT_EQ(recv(client, buffer, 2, 0), 2);
    // Data is left: recv armed FD_READ again and it is recorded at once.
    EXPECT_EQ(WaitFor(client, clientEvent, what), FD_READ);
    EXPECT_EQ(recv(client, buffer + 2, 10, 0), 3);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(recv(client, buffer, 10, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(WaitForSingleObject(clientEvent, 0), WAIT_TIMEOUT);

    closesocket(server);
    sockets.pop_back();
    EXPECT_TRUE(WaitFor(client, clientEvent, what) & FD_CLOSE);
    EXPECT_EQ(what.iErrorCode[FD_CLOSE_BIT], 0);
    EXPECT_EQ(recv(client, buffer, 10, 0), 0);
    // FD_CLOSE comes once.
    EXPECT_EQ(WaitForSingleObject(clientEvent, 50), WAIT_TIMEOUT);
}

TEST_F(Winsock, RefusedConnectIsReportedWithTheEvent)
{
    sockaddr_in address;
    SOCKET gone = Listener(address);
    closesocket(gone);
    sockets.clear();
    SOCKET client = Socket();
    WSAEVENT e = Event();
    ASSERT_EQ(WSAEventSelect(client, e, FD_CONNECT | FD_CLOSE), 0);
    int rc = connect(client, reinterpret_cast<sockaddr*>(&address), int(sizeof address));
    ASSERT_EQ(rc, SOCKET_ERROR);
    if (WSAGetLastError() == WSAECONNREFUSED) return; // refused before it could be in progress
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    WSANETWORKEVENTS what;
    EXPECT_TRUE(WaitFor(client, e, what) & FD_CONNECT);
    EXPECT_EQ(what.iErrorCode[FD_CONNECT_BIT], WSAECONNREFUSED);
}

// FD_WRITE comes again after a send that would block, once the peer reads.
TEST_F(Winsock, WriteIsArmedAgainByABlockedSend)
{
    SOCKET client, server;
    ASSERT_NO_FATAL_FAILURE(Connected(client, server));

    WSAEVENT e = Event();
    ASSERT_EQ(WSAEventSelect(client, e, FD_WRITE), 0);
    WSANETWORKEVENTS what;
    EXPECT_EQ(WaitFor(client, e, what), FD_WRITE);
    std::string block(65536, 'x');
    long total = 0;
    for (;;) {
        int n = send(client, block.data(), int(block.size()), 0);
        if (n == SOCKET_ERROR) break;
        total += n;
    }
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    std::thread reader([&] {
        char buffer[65536];
        long got = 0;
        while (got < total) {
            int n = recv(server, buffer, int(sizeof buffer), 0);
            if (n <= 0) break;
            got += n;
        }
    });
    EXPECT_EQ(WaitFor(client, e, what), FD_WRITE);
    reader.join();
}

// An event taken by a second socket belongs to it alone: the first socket's
// close leaves the event watching the second, and what happens on the first
// no longer sets it.
TEST_F(Winsock, AnEventTakenByAnotherSocketStaysWithIt)
{
    SOCKET firstClient, firstServer, secondClient, secondServer;
    ASSERT_NO_FATAL_FAILURE(Connected(firstClient, firstServer));
    ASSERT_NO_FATAL_FAILURE(Connected(secondClient, secondServer));
    WSAEVENT e = Event();
    ASSERT_EQ(WSAEventSelect(firstClient, e, FD_READ | FD_CLOSE), 0);
    ASSERT_EQ(WSAEventSelect(secondClient, e, FD_READ | FD_CLOSE), 0);

    // Loopback data is there once send returns; a byte is left after recv.
    ASSERT_EQ(send(firstServer, "xz", 2, 0), 2);
    char c;
    ASSERT_EQ(recv(firstClient, &c, 1, 0), 1);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);

    closesocket(firstClient);
    sockets.erase(std::find(sockets.begin(), sockets.end(), firstClient));
    ASSERT_EQ(send(secondServer, "y", 1, 0), 1);
    WSANETWORKEVENTS what;
    EXPECT_EQ(WaitFor(secondClient, e, what), FD_READ);
    EXPECT_EQ(recv(secondClient, &c, 1, 0), 1);
    EXPECT_EQ(c, 'y');
}

// A message wait watches the socket beside another event and the queue.
TEST_F(Winsock, MessageWaitSeesTheSocketBesideOtherHandlesAndTheQueue)
{
    SOCKET client, server;
    ASSERT_NO_FATAL_FAILURE(Connected(client, server));

    HANDLE other = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    WSAEVENT e = Event();
    ASSERT_EQ(WSAEventSelect(client, e, FD_READ | FD_CLOSE), 0);
    HANDLE handles[2] = {other, e};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    const DWORD me = GetCurrentThreadId();
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread has a queue
    std::thread poster([me] { PostThreadMessage(me, WM_USER + 5, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    poster.join();
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 5));

    std::thread writer([server] { send(server, "abc", 3, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    writer.join();
    WSANETWORKEVENTS what;
    EXPECT_EQ(WSAEnumNetworkEvents(client, e, &what), 0);
    EXPECT_EQ(what.lNetworkEvents, FD_READ);

    // A closed socket leaves its event to a plain event's life.
    closesocket(client);
    sockets.erase(std::find(sockets.begin(), sockets.end(), client));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(WSASetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    CloseHandle(other);
}

} // namespace
