// The VM debugger's connection to a debugged JVM over the wire protocol:
// it listens on a free loopback port for the VM that the debugger starts,
// sends requests through the connection's socket thread and hands the VM's
// events to the user-interface thread. The program has one such connection
// at a time, shared with the other Java debugger.
//
// A call on the user-interface thread waits for its reply while it serves
// the thread's messages (so that what the socket thread sends meanwhile is
// handled); the end of the connection, or 5 s without a reply, fails it.
#pragma once

#include "java/msvm/MsvmBytes.h"
#include "java/msvm/MsvmEvent.h"

#include "platform/base/windef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CJPDASession;
class MsvmInbox;
class MsvmReply;

class MsvmConnection {
public:
    using EventSink = std::function<void(const MsvmEvent&)>;

    ~MsvmConnection();
    MsvmConnection(const MsvmConnection&) = delete;
    MsvmConnection& operator=(const MsvmConnection&) = delete;

    // Listens for a VM; null (with the message written to the current output
    // tab) when another Java debugging connection runs or no port could be
    // bound. Events go to `sink` on the user-interface thread: first
    // kStarted once the VM has answered, last kEnded.
    static std::shared_ptr<MsvmConnection> Listen(EventSink sink);
    // The connection of the running debug run, or null.
    static std::shared_ptr<MsvmConnection> Current();
    // Hands the waiting events to their sink (the main window's handler of
    // the posted notification).
    static void DeliverEvents();

    int Port() const { return m_port; }
    bool Ended() const;
    // Ends the connection (the socket thread closes it; kEnded follows).
    void End();

    // A request and its reply's data; nothing when the VM answered with an
    // error, the connection ended or the reply did not come in time.
    std::optional<std::vector<std::uint8_t>> Call(std::uint8_t commandSet, std::uint8_t command,
                                                  const MsvmBytes& data = {});
    // A request whose reply nobody waits for.
    void Send(std::uint8_t commandSet, std::uint8_t command, const MsvmBytes& data = {});
    // Sets an event request with `count` modifier records; its id, or -1.
    int SetEventRequest(std::uint8_t kind, std::uint8_t suspendPolicy, int count, const MsvmBytes& modifiers,
                        bool once = false);
    void ClearEventRequest(std::uint8_t kind, int requestId);

    // How long a call waits for its reply.
    static constexpr DWORD kReplyLimit = 5000;

private:
    MsvmConnection() = default;
    std::optional<std::vector<std::uint8_t>> Wait(const std::shared_ptr<MsvmReply>& reply) const;

    // The session while its socket thread runs; cut when the thread frees it.
    struct Link;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<MsvmInbox> m_inbox;
    EventSink m_sink;
    int m_port = 0;
};
