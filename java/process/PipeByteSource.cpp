/*
 * Hands out bytes from one block and refills it only when all are used.
 */
#include "java/process/PipeByteSource.h"

#include "platform/base/file.h"

int PipeByteSource::Next()
{
    if (m_position < m_length) return m_block[m_position++];
    if (m_ended) return -1;
    DWORD got = 0;
    if (!::ReadFile(m_pipe, m_block, sizeof m_block, &got, nullptr) || got == 0) {
        m_ended = true;
        m_length = m_position = 0;
        return -1;
    }
    m_length = got;
    // Byte 0 is returned here, so Unread can step back to it.
    m_position = 1;
    return m_block[0];
}

void PipeByteSource::Unread()
{
    if (m_position > 0) --m_position;
}
