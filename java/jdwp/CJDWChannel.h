// The socket thread's side of one debug connection: one incoming and one
// outgoing packet at a time in buffers that grow when a packet does not fit
// and never shrink, received and sent in pieces without blocking. It frames
// the packets, hands replies to the commands that wait for them and
// composite events to their dispatch, and sends the session's commands.
#pragma once

#include "platform/base/CString.h"
#include "platform/net/winsock.h"

#include <cstdint>
#include <vector>

class CJPDASession;

class CJDWChannel {
public:
    static constexpr int kInitialCapacity = 5000;
    // The largest packet body accepted; anything larger is a framing fault.
    static constexpr int kMaxBody = 100000;

    CJDWChannel(CJPDASession* session = nullptr, SOCKET socket = INVALID_SOCKET);
    virtual ~CJDWChannel();

    // One send()/recv() on the connection; an error counts as 0 bytes.
    virtual int Send(const std::uint8_t* buffer, int count);
    virtual int Receive(std::uint8_t* buffer, int count);
    virtual void RaiseNamedEvent(const CString& name, const CString& text);

    // Pushes the current packet's bytes, then serves a wake-up record or
    // sends the next command.
    virtual void SendQueued();
    // Receives what is there of the current packet and handles it when it
    // is complete.
    virtual void ReceiveAndDispatch();

    // Makes room for an outgoing packet of `length` bytes and marks all of
    // them as still to send.
    std::uint8_t* StartSend(int length);

    void Write(const CString& text);

    // Ready for another nested wait: nothing received or left to send.
    void Reset(CJPDASession* session, SOCKET socket);
    // No packet begun on the receiving side.
    bool ReceiveIdle() const { return m_bytesReceived == 0 && m_bytesExpected == 0; }
    // Whether a received packet is being handled right now.
    bool Dispatching() const { return m_dispatching; }
    // Takes over the bytes of a packet `other` has begun to receive.
    void TakePartialPacket(CJDWChannel& other);
    // Sends what is left of the current packet, waiting for room as needed.
    void FlushSend();
    // Ends the connection (the socket thread leaves its loop).
    void EndConnection() { m_ended = true; }
    bool Ended() const { return m_ended; }

    CJPDASession* m_session;
    SOCKET m_socket;

    std::vector<std::uint8_t> m_receive; // capacity + 1 bytes
    int m_receiveCapacity = kInitialCapacity;
    int m_bytesExpected = 0;
    int m_bytesReceived = 0;
    bool m_packetComplete = false;

    std::vector<std::uint8_t> m_send; // capacity + 1 bytes
    int m_sendCapacity = kInitialCapacity;
    int m_bytesToSend = 0;
    int m_bytesSent = 0;

private:
    void DispatchPacket(int length);
    void HandleReplyPacket(const std::uint8_t* packet, int length, int packetId, int errorCode);

    bool m_ended = false;
    bool m_dispatching = false;
};
