/*
 * Opens one TCP connection to a mail server and moves bytes over it. Open parses the host text
 * with SplitHost, then creates and connects the socket; Send and Read refuse to work until that
 * has succeeded. Read is what the MailReader member calls for its blocks, so replies reach a
 * client through the reader while commands leave through Send.
 */
#include "projects/mail/CMailConnection.h"

#include <algorithm>
#include <climits>

bool CMailConnection::SplitHost(std::u16string_view host, UINT defaultPort, std::u16string& name, UINT& port)
{
    port = defaultPort;
    std::u16string_view portText;
    if (!host.empty() && host[0] == u'[') {
        const std::size_t close = host.find(u']');
        if (close == std::u16string_view::npos) return false;
        name = std::u16string(host.substr(1, close - 1));
        const std::u16string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != u':') return false;
            portText = rest.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        // Only a single colon marks a port: "mail:2525" gives "mail" and 2525, while "::1" has two
        // colons and is kept whole as an IPv6 address.
        const std::size_t colon = host.find(u':');
        if (colon != std::u16string_view::npos && host.find(u':', colon + 1) == std::u16string_view::npos) {
            name = std::u16string(host.substr(0, colon));
            portText = host.substr(colon + 1);
            if (portText.empty()) return false;
        } else {
            name = std::u16string(host);
        }
    }
    if (!portText.empty()) {
        unsigned long value = 0;
        for (char16_t c : portText) {
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + static_cast<unsigned long>(c - u'0');
            // Tested after each digit, so the value never gets past 655359 and cannot overflow,
            // however long the text is.
            if (value > 65535) return false;
        }
        if (value == 0) return false;
        port = static_cast<UINT>(value);
    }
    return !name.empty();
}

bool CMailConnection::Open(std::u16string_view host, UINT defaultPort)
{
    if (m_used) return false;
    // Set before any step that can fail, so a host that does not parse uses up the object's one
    // attempt too.
    m_used = true;
    std::u16string name;
    UINT port = 0;
    if (!SplitHost(host, defaultPort, name, port)) return false;
    if (!AfxSocketInit() || !m_socket.Create()) return false;
    m_socket.SetTimeouts(m_timeout, m_timeout);
    m_open = m_socket.Connect(name.c_str(), port) != FALSE;
    return m_open;
}

bool CMailConnection::Send(std::string_view bytes)
{
    if (!m_open) return false;
    while (!bytes.empty()) {
        // The socket takes an int length, so larger texts go out in several pieces.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX / 2));
        if (m_socket.Send(bytes.data(), chunk) != chunk) return false;
        bytes.remove_prefix(static_cast<std::size_t>(chunk));
    }
    return true;
}

int CMailConnection::Read(char* buffer, int length, End& end)
{
    if (!m_open) {
        end = End::Failed;
        return 0;
    }
    const int n = m_socket.Receive(buffer, length);
    if (n > 0) {
        end = End::Data;
        return n;
    }
    if (n == 0) {
        end = End::Closed;
        return 0;
    }
    const int error = WSAGetLastError();
    end = error == WSAETIMEDOUT ? End::TimedOut : error == WSAEINTR ? End::Stopped : End::Failed;
    return 0;
}
