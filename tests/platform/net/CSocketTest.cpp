// The framework's blocking socket on loopback: connect by name or address,
// whole sends, receives that end on data, close, time-out or cancel, and
// the thread's messages served while a call waits.
#include "platform/net/afxsock.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

// A blocking listener on a loopback port the system picks, in IPv4 or IPv6.
class Listener {
public:
    // Any failure leaves s_ at INVALID_SOCKET, which Ok() reports. Winsock must already be
    // started, so listeners are made in test bodies, after SetUp.
    explicit Listener(int family = AF_INET)
    {
        s_ = socket(family, SOCK_STREAM, IPPROTO_TCP);
        if (s_ == INVALID_SOCKET) return;
        // Large enough for either family. The zeroed port asks the system to pick a free one.
        sockaddr_storage address{};
        int size = 0;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            size = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *a;
        }
        // The backlog lets a client connect before Accept is called. The receive test needs this:
        // its last two connections are made while the peer thread is still waiting.
        if (bind(s_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(s_, 4) != 0) {
            closesocket(s_);
            s_ = INVALID_SOCKET;
            return;
        }
        // The chosen port is known only after bind, and comes back in network byte order.
        getsockname(s_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    ~Listener()
    {
        if (s_ != INVALID_SOCKET) closesocket(s_);
    }
    bool Ok() const { return s_ != INVALID_SOCKET; }
    UINT Port() const { return port_; }
    // Blocks until a client connects; the caller must close the returned socket.
    SOCKET Accept() { return accept(s_, nullptr, nullptr); }
    // Frees the port: nobody listens there any more.
    void Close()
    {
        closesocket(s_);
        // Keeps the destructor from closing the same handle again.
        s_ = INVALID_SOCKET;
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    UINT port_ = 0;
};

class CSocketBlocking : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override
    {
        // The check is static and applies to the whole process, so it is removed lest it end calls
        // in a later test.
        CSocket::SetCancelCheck(nullptr);
        WSACleanup();
    }
};

// Widens char by char, which is right for ASCII text only.
std::u16string Text(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

TEST_F(CSocketBlocking, ConnectsByNameOrAddressAndEchoes)
{
    // The family is the one the listener uses. "localhost" must therefore reach the IPv4 listener,
    // even where the name also has an IPv6 address. The last case is the bracketed form of the
    // address.
    struct Case {
        int family;
        const char* host;
    } cases[] = {{AF_INET, "127.0.0.1"}, {AF_INET, "localhost"}, {AF_INET6, "::1"}, {AF_INET6, "[::1]"}};
    for (const Case& c : cases) {
        Listener listener(c.family);
        if (!listener.Ok()) continue; // no IPv6 on this machine
        std::thread peer([&] {
            SOCKET s = listener.Accept();
            char buffer[64];
            // One receive is enough for the five bytes. Closing after the echo is what ends the
            // client's receive loop.
            const int n = recv(s, buffer, int(sizeof buffer), 0);
            if (n > 0) send(s, buffer, n, 0);
            closesocket(s);
        });
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(Text(c.host).c_str(), listener.Port())) << c.host << " " << WSAGetLastError();
        EXPECT_EQ(socket.Send("hello", 5), 5);
        std::string got;
        char buffer[16];
        for (int n; (n = socket.Receive(buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        EXPECT_EQ(got, "hello") << c.host;
        // The thread uses listener by reference, so it must end before this round's objects go.
        peer.join();
    }
}

TEST_F(CSocketBlocking, ErrorsOfConnect)
{
    // Opened and closed again only to get a port on which nobody listens, so that the connect is
    // refused.
    Listener gone;
    const UINT port = gone.Port();
    gone.Close();
    CSocket refused;
    ASSERT_TRUE(refused.Create());
    EXPECT_FALSE(refused.Connect(u"127.0.0.1", port));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    CSocket noName;
    ASSERT_TRUE(noName.Create());
    EXPECT_FALSE(noName.Connect(u"", port));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    // Create is not called, so there is no socket handle to connect with.
    CSocket unmade;
    EXPECT_FALSE(unmade.Connect(u"127.0.0.1", port));
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(CSocketBlocking, LargeSendArrivesWhole)
{
    Listener listener;
    std::string received;
    std::thread peer([&] {
        SOCKET s = listener.Accept();
        char buffer[8192];
        for (int n; (n = recv(s, buffer, int(sizeof buffer), 0)) > 0;) received.append(buffer, n);
        closesocket(s);
    });
    // 8 MiB, meant to exceed what the socket buffers take at once, so Send has to go on until the
    // peer has drained enough and must still return the full count.
    std::string data(8 << 20, 'x');
    // A letter every 997 bytes makes lost or shifted blocks visible: index 0 gets 'a', index 997
    // gets 'j', since 997 % 26 = 9.
    for (std::size_t i = 0; i < data.size(); i += 997) data[i] = static_cast<char>('a' + i % 26);
    {
        // The end of this scope closes the socket. Without that the peer's receive loop would not
        // end and the join below would hang.
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(u"127.0.0.1", listener.Port()));
        EXPECT_EQ(socket.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    }
    peer.join();
    // Read only after the join, as the peer thread writes it. EXPECT_TRUE keeps a failure from
    // printing both strings.
    EXPECT_TRUE(received == data);
}

// Receives end on a close, a time-out, a cancel from another thread and the
// process-wide check; each wait serves what other threads send, and leaves
// posted messages queued.
std::atomic<bool> g_stopAll{false};
bool StopAll() { return g_stopAll.load(); }

TEST_F(CSocketBlocking, ReceiveEndsOnCloseTimeOutAndCancel)
{
    Listener listener;
    // Keeps the later connections open and silent until the end, so that their receives cannot end
    // through a close by the peer.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread peer([&] {
        for (int i = 0; i < 4; ++i) {
            SOCKET s = listener.Accept();
            if (i == 0) {
                closesocket(s); // the first connection is closed at once
                continue;
            }
            released.wait();
            closesocket(s);
        }
    });
    char buffer[8];
    {
        CSocket closed;
        ASSERT_TRUE(closed.Create());
        ASSERT_TRUE(closed.Connect(u"127.0.0.1", listener.Port()));
        // An orderly close by the peer gives 0, unlike the SOCKET_ERROR of the cases below.
        EXPECT_EQ(closed.Receive(buffer, sizeof buffer), 0);
    }
    {
        CSocket silent;
        ASSERT_TRUE(silent.Create());
        // The second value limits the receive to 150 ms; the first stays unlimited.
        silent.SetTimeouts(INFINITE, 150);
        ASSERT_TRUE(silent.Connect(u"127.0.0.1", listener.Port()));
        const DWORD start = GetTickCount();
        EXPECT_EQ(silent.Receive(buffer, sizeof buffer), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
        // Unsigned subtraction stays right even if the tick count wraps between the two readings.
        const DWORD took = GetTickCount() - start;
        // 10 ms less than the time-out, because the tick count moves in coarse steps. The upper
        // limit is wide, to allow for a slow machine.
        EXPECT_GE(took, 140u);
        EXPECT_LT(took, 5000u);
    }
    {
        // While the call waits, a message another thread sends to this
        // thread's window is served; one posted to the thread waits for the
        // call to end.
        static std::atomic<int> served{0};
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        // A lambda used as a window procedure cannot capture, which is why the counter is static.
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 8) return ++served;
            return DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = u"SocketWaitProbe";
        RegisterClassEx(&wc);
        HWND probe = CreateWindowEx(0, u"SocketWaitProbe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                    nullptr);
        ASSERT_NE(probe, nullptr);
        CSocket waiting;
        ASSERT_TRUE(waiting.Create());
        ASSERT_TRUE(waiting.Connect(u"127.0.0.1", listener.Port()));
        const DWORD me = GetCurrentThreadId();
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // this thread's queue is made
        std::thread canceller([&] {
            // Posted before the cancel, so it is in the queue while the receive is still running.
            // It needs the queue made by the PeekMessage above.
            PostThreadMessage(me, WM_USER + 7, 0, 0);
            while (!waiting.IsBlocking()) std::this_thread::yield();
            // Answered only when the waiting call serves it (bounded, so
            // that a fault fails instead of hanging).
            DWORD_PTR answer = 0;
            // The window belongs to the thread blocked in Receive, so the answer comes only if
            // that call dispatches sent messages. The cancel follows afterwards, which makes the
            // count of 1 below certain to be in place.
            SendMessageTimeout(probe, WM_USER + 8, 0, 0, SMTO_NORMAL, 5000, &answer);
            waiting.CancelBlockingCall();
        });
        EXPECT_EQ(waiting.Receive(buffer, sizeof buffer), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
        // The thread uses waiting and probe, so it must end before they go.
        canceller.join();
        EXPECT_EQ(served.load(), 1);
        // The filter admits just this message: it must still be queued, not swallowed by the
        // waiting call.
        EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE));
        DestroyWindow(probe);
    }
    {
        CSocket stopped;
        ASSERT_TRUE(stopped.Create());
        ASSERT_TRUE(stopped.Connect(u"127.0.0.1", listener.Port()));
        // Installed while the flag is still false. The other thread raises it only once the call
        // blocks, so the receive is ended during its wait and not before it.
        CSocket::SetCancelCheck(&StopAll);
        std::thread stopper([&] {
            while (!stopped.IsBlocking()) std::this_thread::yield();
            g_stopAll = true;
        });
        EXPECT_EQ(stopped.Receive(buffer, sizeof buffer), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
        stopper.join();
        // Reset so that a repeated run starts with the check answering false.
        g_stopAll = false;
    }
    // Lets the peer close the second connection, then accept and close the two still in the
    // backlog. Its loop ends after four, and the join returns.
    release.set_value();
    peer.join();
}

} // namespace
