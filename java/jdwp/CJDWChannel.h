// The buffers of one debug connection: one incoming packet and one outgoing
// packet at a time, each grown when a packet does not fit and never shrunk,
// received and sent in pieces.
#pragma once

#include <cstdint>
#include <vector>

class CJDWChannel {
public:
    static constexpr int kInitialCapacity = 5000;

    CJDWChannel();
    virtual ~CJDWChannel();

    // Makes room for an outgoing packet of `length` bytes and marks all of
    // them as still to send.
    std::uint8_t* StartSend(int length);

    std::vector<std::uint8_t> m_receive; // capacity + 1 bytes
    int m_receiveCapacity = kInitialCapacity;
    int m_bytesExpected = 0;
    int m_bytesReceived = 0;
    bool m_packetComplete = false;

    std::vector<std::uint8_t> m_send; // capacity + 1 bytes
    int m_sendCapacity = kInitialCapacity;
    int m_bytesToSend = 0;
    int m_bytesSent = 0;
};
