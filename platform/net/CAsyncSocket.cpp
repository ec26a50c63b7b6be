/*
 * Wraps a Winsock TCP stream socket and the event object that signals its network activity. Create
 * opens an IPv4 socket; Connect resolves the host and swaps in a socket of another family if the
 * first address calls for one, carrying the same event and event mask over. Failures show in the
 * return value, with the reason left in WSAGetLastError. AfxSocketInit has to succeed before
 * sockets are used.
 */
#include "platform/net/afxsock.h"

#include "platform/base/utf.h"

#include <cstring>
#include <mutex>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

BOOL AfxSocketInit(WSADATA* data)
{
    static std::once_flag once;
    static int result = 0;
    static WSADATA started{};
    // Startup runs once even if several threads call together; later calls report the stored
    // result, so a failed start isn't retried.
    std::call_once(once, [] { result = WSAStartup(MAKEWORD(2, 2), &started); });
    if (data) *data = started;
    return result == 0;
}

CAsyncSocket::~CAsyncSocket() { CAsyncSocket::Close(); }

BOOL CAsyncSocket::Create(UINT port, int socketType, long events, LPCTSTR address)
{
    if (m_hSocket != INVALID_SOCKET || socketType != SOCK_STREAM) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_events = events;
    m_family = AF_INET;
    m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_hSocket == INVALID_SOCKET) return FALSE;
    m_event = WSACreateEvent();
    if (m_event == WSA_INVALID_EVENT || (events && WSAEventSelect(m_hSocket, m_event, events) != 0)) {
        // The error is saved first because Close makes Winsock calls that can replace it.
        const int error = m_event == WSA_INVALID_EVENT ? WSAENOBUFS : WSAGetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    // With neither port nor address the socket stays unbound here. An address alone binds with
    // port 0, which lets the system choose the port.
    if (port || (address && *address)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(port));
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (address && *address && inet_pton(AF_INET, vesk::Utf16ToUtf8(address).c_str(), &local.sin_addr) != 1) {
            Close();
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            const int error = WSAGetLastError();
            Close();
            WSASetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

bool CAsyncSocket::Resolve(const std::u16string& host, UINT port, std::vector<sockaddr_storage>& out,
                           std::vector<int>& lengths)
{
    std::string name = vesk::Utf16ToUtf8(host);
    // An IPv6 literal may come in brackets: "[::1]" becomes "::1".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    // An embedded NUL would make c_str() end early and look up a different, shorter name.
    if (name.empty() || name.find('\0') != std::string::npos) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        WSASetLastError(rc == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND);
        return false;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, a->ai_addrlen);
        out.push_back(s);
        lengths.push_back(static_cast<int>(a->ai_addrlen));
    }
    freeaddrinfo(found);
    // Tests the whole vector, so callers pass both vectors in empty; entry i of lengths belongs to
    // entry i of out.
    if (out.empty()) {
        WSASetLastError(WSANO_DATA);
        return false;
    }
    return true;
}

bool CAsyncSocket::Remake(int family, bool always)
{
    if (!always && family == m_family && m_hSocket != INVALID_SOCKET) return true;
    const SOCKET made = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (made == INVALID_SOCKET) return false;
    // The new socket is set up before the old one is closed, so a failure leaves the current
    // socket in place.
    if (m_events && WSAEventSelect(made, m_event, m_events) != 0) {
        const int error = WSAGetLastError();
        closesocket(made);
        WSASetLastError(error);
        return false;
    }
    if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
    m_hSocket = made;
    m_family = family;
    return true;
}

BOOL CAsyncSocket::Connect(LPCTSTR hostAddress, UINT port)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    std::vector<sockaddr_storage> addresses;
    std::vector<int> lengths;
    if (!Resolve(hostAddress ? hostAddress : u"", port, addresses, lengths)) return FALSE;
    if (!Remake(addresses[0].ss_family)) return FALSE;
    // Only the first resolved address is tried. Selecting events makes the socket non-blocking, so
    // FALSE with WSAEWOULDBLOCK then means the connection is still under way.
    return connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addresses[0]), lengths[0]) == 0;
}

int CAsyncSocket::Send(const void* buffer, int length, int flags)
{
    return send(m_hSocket, static_cast<const char*>(buffer), length, flags);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags)
{
    return recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

BOOL CAsyncSocket::ShutDown(int how) { return shutdown(m_hSocket, how) == 0; }

// Resetting each handle makes a repeated call do nothing, so the destructor can run it after a
// failed Create or an earlier Close.
void CAsyncSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_event != WSA_INVALID_EVENT) {
        WSACloseEvent(m_event);
        m_event = WSA_INVALID_EVENT;
    }
}
