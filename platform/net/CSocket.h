// The framework's blocking socket: connect, send and receive wait until
// they are done, serving the calling thread's painting and what other
// threads send to it meanwhile; its input and posted messages wait for the
// call to end.
//
// Waits end early on three things: the time-out of the call (connect and
// receive; none by default, as the framework has), CancelBlockingCall from
// any thread, and the process-wide cancel check, which the program sets to
// end the calls of a stopped script. A timed-out call fails with
// WSAETIMEDOUT, a cancelled one with WSAEINTR.
#pragma once

#include "platform/net/CAsyncSocket.h"

#include <atomic>

class CSocket : public CAsyncSocket {
    DECLARE_DYNAMIC(CSocket)
public:
    CSocket();
    ~CSocket() override;

    BOOL Create(UINT port = 0, int socketType = SOCK_STREAM, LPCTSTR address = nullptr);
    // Tries each address of the host in turn; FALSE with the last error.
    BOOL Connect(LPCTSTR hostAddress, UINT port) override;
    // Sends every byte: the length, or SOCKET_ERROR.
    int Send(const void* buffer, int length, int flags = 0) override;
    // What arrived (at least one byte), 0 when the peer closed, or SOCKET_ERROR.
    int Receive(void* buffer, int length, int flags = 0) override;

    // Milliseconds; INFINITE waits for ever.
    void SetTimeouts(DWORD connectMs, DWORD receiveMs);
    BOOL IsBlocking() const { return m_blocking.load(); }
    // From any thread: the waiting call (or the next) fails with WSAEINTR.
    void CancelBlockingCall();

    // Answers true when the calls of the current thread are to end; called
    // between the slices of every wait of every blocking socket.
    using CancelCheck = bool (*)();
    static void SetCancelCheck(CancelCheck check);

protected:
    // Serves the painting and sent messages waiting for this thread; FALSE
    // ends the call.
    virtual BOOL OnMessagePending();

private:
    // Waits until one of `events` is recorded or its error is; false with
    // the Windows code set on time-out, cancel or error.
    bool WaitFor(long events, DWORD timeoutMs, WSANETWORKEVENTS& what);

    HANDLE m_cancel = nullptr;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_blocking{false};
    DWORD m_connectTimeout = INFINITE;
    DWORD m_receiveTimeout = INFINITE;
};
