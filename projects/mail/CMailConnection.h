// The one TCP connection of a mail client: made once per object (a second
// connect fails, as the socket stays open until the object goes), with a
// connect and receive time-out, and the reader of the server's replies.
#pragma once

#include "projects/mail/MailReader.h"

#include "platform/net/afxsock.h"

#include <atomic>
#include <string>
#include <string_view>

class CMailConnection : public MailByteSource {
public:
    // How long a connect or a reply may take.
    static constexpr DWORD kTimeoutMs = 60000;
    // The time-out of the connections made from now on (tests shorten it,
    // so that a server that fails them costs seconds, not minutes).
    static void SetDefaultTimeout(DWORD ms) { s_defaultTimeout = ms; }
    static DWORD DefaultTimeout() { return s_defaultTimeout; }

    CMailConnection() = default;
    CMailConnection(const CMailConnection&) = delete;
    CMailConnection& operator=(const CMailConnection&) = delete;

    // "name", "address", "name:port", "[IPv6 address]:port" or a bare IPv6
    // address; without a port the default one. False for a port that is not
    // a number from 1 to 65535.
    static bool SplitHost(std::u16string_view host, UINT defaultPort, std::u16string& name, UINT& port);

    // Connects to the host; false when it cannot, or when this object was
    // connected before.
    bool Open(std::u16string_view host, UINT defaultPort);
    bool IsOpen() const { return m_open; }
    // Sends every byte; false when the connection failed.
    bool Send(std::string_view bytes);
    MailReader& Reader() { return m_reader; }
    void SetTimeout(DWORD ms) { m_timeout = ms; }

    int Read(char* buffer, int length, End& end) override;

private:
    CSocket m_socket;
    MailReader m_reader{*this};
    static inline std::atomic<DWORD> s_defaultTimeout{kTimeoutMs};
    DWORD m_timeout = s_defaultTimeout;
    bool m_used = false;
    bool m_open = false;
};
