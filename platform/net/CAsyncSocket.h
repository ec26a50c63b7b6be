// A socket of the framework: a stream socket whose network events are
// recorded on an event of its own (WSAEventSelect), so that a wait can watch
// it beside other handles and the thread's queue. The calls never block: a
// call that would wait fails with WSAEWOULDBLOCK.
//
// Connect takes a host name or an address (IPv4 or IPv6, with or without
// brackets) and resolves it through getaddrinfo; when the address found is
// of another family than the socket, the socket is made again in that family
// before anything was sent on it.
#pragma once

#include "platform/base/CObject.h"
#include "platform/net/winsock.h"

#include <string>
#include <vector>

class CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    CAsyncSocket() = default;
    ~CAsyncSocket() override;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A stream socket (only SOCK_STREAM is made) selected for `events`.
    BOOL Create(UINT port = 0, int socketType = SOCK_STREAM,
                long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                LPCTSTR address = nullptr);
    // Starts the connection to the first address of the host: TRUE when it
    // is made at once, else FALSE with WSAEWOULDBLOCK while it goes on, or
    // the error.
    virtual BOOL Connect(LPCTSTR hostAddress, UINT port);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual void Close();
    BOOL ShutDown(int how = SD_SEND);

    static int GetLastError() { return WSAGetLastError(); }
    WSAEVENT Event() const { return m_event; }

    SOCKET m_hSocket = INVALID_SOCKET;

protected:
    // The addresses of a host and port, in the resolver's order; false with
    // the Windows code set when the name is not known.
    static bool Resolve(const std::u16string& host, UINT port, std::vector<sockaddr_storage>& out,
                        std::vector<int>& lengths);
    // Makes the socket again in another address family, keeping its events.
    bool Remake(int family, bool always = false);

    WSAEVENT m_event = WSA_INVALID_EVENT;
    long m_events = 0;
    int m_family = AF_INET;
};
