/*
 * Turns the non-blocking calls of CAsyncSocket into calls that wait. Send and Receive try the call
 * first and go to WaitFor only on WSAEWOULDBLOCK, then try again; Connect does the same for each
 * address of the host. WaitFor watches the socket's event, the cancel event and the thread's paint
 * and sent messages together, so windows keep painting meanwhile. It fails with WSAEINTR when
 * cancelled and WSAETIMEDOUT when time runs out.
 */
#include "platform/net/CSocket.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)

namespace {

std::atomic<CSocket::CancelCheck> g_cancelCheck{nullptr};

// How often a wait asks the cancel check.
constexpr DWORD kCheckSliceMs = 50;

bool CheckCancel()
{
    // One load serves both the test and the call, so a check cleared by another thread in between
    // cannot lead to a null call.
    const CSocket::CancelCheck check = g_cancelCheck.load();
    return check && check();
}

// Marks the socket as blocking for the length of one call.
class BlockingScope {
public:
    explicit BlockingScope(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~BlockingScope() { flag_ = false; }
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

private:
    std::atomic<bool>& flag_;
};

} // namespace

// An auto-reset event, not set at first: the wait that it wakes also resets it.
CSocket::CSocket() : m_cancel(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

CSocket::~CSocket()
{
    Close();
    if (m_cancel) CloseHandle(m_cancel);
}

void CSocket::SetCancelCheck(CancelCheck check) { g_cancelCheck = check; }

// Each limit holds for a single wait, not for a whole call; INFINITE turns it off.
void CSocket::SetTimeouts(DWORD connectMs, DWORD receiveMs)
{
    m_connectTimeout = connectMs;
    m_receiveTimeout = receiveMs;
}

void CSocket::CancelBlockingCall()
{
    // The flag is set before the event, so a wait woken by the event finds it. With no wait
    // running, the flag stays until the next one takes it.
    m_cancelled = true;
    if (m_cancel) SetEvent(m_cancel);
}

BOOL CSocket::Create(UINT port, int socketType, LPCTSTR address)
{
    return CAsyncSocket::Create(port, socketType, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, address);
}

BOOL CSocket::OnMessagePending()
{
    // The peek serves what other threads send; windows are painted. Input,
    // commands and posted messages wait for the call to end, so that nothing
    // the caller stands on (a script, its window) is closed under it.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);
    return TRUE;
}

bool CSocket::WaitFor(long events, DWORD timeoutMs, WSANETWORKEVENTS& what)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // The exchange uses the cancel up, so it ends one wait and not the one after.
        if (m_cancelled.exchange(false) || CheckCancel()) {
            WSASetLastError(WSAEINTR);
            return false;
        }
        DWORD slice = INFINITE;
        if (timeoutMs != INFINITE) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // gives 32 ms.
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) {
                WSASetLastError(WSAETIMEDOUT);
                return false;
            }
            slice = timeoutMs - elapsed;
        }
        // With a check set, the wait wakes at least every 50 ms to ask it: 10000 ms left gives a
        // slice of 50, and 20 left stays 20.
        if (g_cancelCheck.load()) slice = std::min(slice, kCheckSliceMs);
        HANDLE handles[2] = {m_event, m_cancel};
        // Result 0 is the socket, 1 the cancel event and 2 a message. A cancel or an elapsed slice
        // matches no branch below and goes round to the tests at the top.
        const DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, slice, QS_PAINT | QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) {
            what = WSANETWORKEVENTS{};
            if (WSAEnumNetworkEvents(m_hSocket, m_event, &what) != 0) return false;
            // Reading the events also clears their record and resets the event. A close ends any
            // wait, since the event waited for may no longer come.
            if (what.lNetworkEvents & (events | FD_CLOSE)) return true;
        } else if (r == WAIT_OBJECT_0 + 2) {
            if (!OnMessagePending()) {
                WSASetLastError(WSAEINTR);
                return false;
            }
        } else if (r == WAIT_FAILED) {
            WSASetLastError(WSAEINVAL);
            return false;
        }
    }
}

BOOL CSocket::Connect(LPCTSTR hostAddress, UINT port)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    BlockingScope scope(m_blocking);
    std::vector<sockaddr_storage> addresses;
    std::vector<int> lengths;
    if (!Resolve(hostAddress ? hostAddress : u"", port, addresses, lengths)) return FALSE;
    // Reported if the resolver gives no address at all.
    int error = WSAECONNREFUSED;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // A socket whose connection failed is not used for the next address.
        if (!Remake(addresses[i].ss_family, i > 0)) return FALSE;
        if (connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addresses[i]), lengths[i]) == 0) return TRUE;
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            // These errors concern the state of the socket, not the address, so another address is
            // not tried.
            if (error == WSAEISCONN || error == WSAEALREADY || error == WSAEINVAL) break;
            continue;
        }
        WSANETWORKEVENTS what{};
        if (!WaitFor(FD_CONNECT, m_connectTimeout, what)) {
            error = WSAGetLastError();
            // A cancel ends the whole call, while a timeout moves on to the next address: three
            // silent addresses at 5000 ms each take about 15 seconds.
            if (error == WSAEINTR) break;
            continue;
        }
        // A close without a connect event counts as a refusal.
        error = (what.lNetworkEvents & FD_CONNECT) ? what.iErrorCode[FD_CONNECT_BIT] : WSAECONNREFUSED;
        if (error == 0) return TRUE;
    }
    WSASetLastError(error);
    return FALSE;
}

int CSocket::Send(const void* buffer, int length, int flags)
{
    if (length < 0 || (length > 0 && !buffer)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    BlockingScope scope(m_blocking);
    const char* bytes = static_cast<const char*>(buffer);
    int sent = 0;
    while (sent < length) {
        // Continues after what was taken: if 600 of 1000 bytes went out, the next call offers 400
        // from offset 600. A failure later on gives SOCKET_ERROR, not the part already sent.
        const int n = CAsyncSocket::Send(bytes + sent, length - sent, flags);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
        // A peer that reads nothing for as long as a reply may take has stopped.
        WSANETWORKEVENTS what{};
        if (!WaitFor(FD_WRITE, m_receiveTimeout, what)) return SOCKET_ERROR;
    }
    return sent;
}

int CSocket::Receive(void* buffer, int length, int flags)
{
    if (length < 0 || (length > 0 && !buffer)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    BlockingScope scope(m_blocking);
    for (;;) {
        // Tried before any wait, because data may be there whose event an earlier wait has already
        // cleared.
        const int n = CAsyncSocket::Receive(buffer, length, flags);
        // Returns the first piece that arrives, which may be shorter than length; 0 means the peer
        // has closed its side.
        if (n >= 0) return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
        WSANETWORKEVENTS what{};
        // A close ends this wait too; the next Receive then gives the data left over, or 0.
        if (!WaitFor(FD_READ, m_receiveTimeout, what)) return SOCKET_ERROR;
    }
}
