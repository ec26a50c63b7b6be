// The bytes of a pipe one at a time, read from the pipe in blocks: a reader
// that takes what the pipe holds in one read and handles it byte by byte
// sees the same bytes in the same order as one that reads single bytes.
#pragma once

#include "platform/base/windef.h"

class PipeByteSource {
public:
    explicit PipeByteSource(HANDLE pipe) : m_pipe(pipe) {}

    // The next byte, or -1 once a read failed or returned nothing (and from
    // then on).
    int Next();
    // Gives back the byte Next returned last, so that Next returns it again.
    void Unread();

private:
    HANDLE m_pipe;
    unsigned char m_block[4096];
    DWORD m_length = 0;
    DWORD m_position = 0;
    bool m_ended = false;
};
