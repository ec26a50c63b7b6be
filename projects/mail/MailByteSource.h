// Where the mail readers take their bytes from: the connection to a server,
// or a prepared text in tests.
#pragma once

class MailByteSource {
public:
    enum class End { Data, Closed, TimedOut, Stopped, Failed };

    virtual ~MailByteSource() = default;
    // Up to `length` bytes into `buffer`: the count (above 0) with End::Data,
    // else 0 and why nothing came.
    virtual int Read(char* buffer, int length, End& end) = 0;
};
