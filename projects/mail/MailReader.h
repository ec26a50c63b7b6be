// Reads the replies of mail servers from a byte source: reply lines, whole
// SMTP replies (multi-line ones up to their last line) and the dot-ended
// data of a POP3 reply. Bytes are taken from the source in blocks and kept
// between calls, so one reader belongs to one connection.
//
// Every read is bounded: a line past its limit, a body far past the size
// the server announced, a close or a time-out end it with a result that
// says so, and the caller's buffers grow with what arrives, never with what
// a server announces.
#pragma once

#include "projects/mail/MailByteSource.h"

#include <cstddef>
#include <string>

class MailReader {
public:
    enum class Result { Ok, Closed, TimedOut, Stopped, Failed, TooLong };

    // The longest SMTP reply line, its line break not counted.
    static constexpr std::size_t kSmtpLineLimit = 998;
    // The longest POP3 status line we take, its line break counted.
    static constexpr std::size_t kStatusLineLimit = 8192;

    explicit MailReader(MailByteSource& source) : source_(source) {}

    // One line with its line break ("\r\n" or a bare "\n") kept. A line longer
    // than `limit` bytes is read to its end and dropped: TooLong.
    Result ReadLine(std::string& line, std::size_t limit);
    // An SMTP reply: its lines up to the one whose fourth character is not
    // '-'; `reply` holds them all, `code` the number of the last one's
    // leading digits (0 when there are none).
    Result ReadSmtpReply(std::string& reply, int& code);
    // The data of a POP3 multi-line reply, after its status line: the lines
    // up to the one that is only ".", with the added leading dot of each
    // line taken away. `sizeHint` (the LIST size) only sizes the first
    // buffer; data running more than the hint plus a margin past it is
    // TooLong.
    Result ReadDotData(std::string& data, unsigned long long sizeHint);

private:
    // Appends one line, its line break kept, to `out`; a line longer than
    // `limit` is read to its end and not kept: TooLong.
    Result AppendLine(std::string& out, std::size_t limit);
    // Refills the block when it is used up; false with `result` set at the end.
    bool Fill(Result& result);

    MailByteSource& source_;
    std::string block_;
    std::size_t at_ = 0;
};
