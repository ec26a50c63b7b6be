#include "java/jdwp/CJDWChannel.h"

CJDWChannel::CJDWChannel()
    : m_receive(std::size_t(kInitialCapacity) + 1, 0), m_send(std::size_t(kInitialCapacity) + 1, 0)
{
}

CJDWChannel::~CJDWChannel() = default;

std::uint8_t* CJDWChannel::StartSend(int length)
{
    if (m_sendCapacity < length) {
        m_send.assign(std::size_t(length) + 1, 0);
        m_sendCapacity = length;
    }
    m_bytesToSend = length;
    m_bytesSent = 0;
    return m_send.data();
}
