// The reply readers on prepared byte streams: SMTP replies of one and of
// many lines, over-long lines, POP3 data with stuffed dots, zero bytes,
// closes and time-outs mid-reply, sizes that lie.
#include "projects/mail/MailReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Hands out its text in pieces of a fixed size, then ends as told.
class TextSource : public MailByteSource {
public:
    // The default piece of seven bytes is shorter than the lines tested. "250 OK\r\n" has eight,
    // so its LF arrives with the second read and the reader has to join the pieces.
    TextSource(std::string text, End end = End::Closed, std::size_t piece = 7)
        : text_(std::move(text)), end_(end), piece_(piece)
    {
    }
    // Returns the smallest of the piece size, the rest of the text and the room in the buffer.
    // Once the text is used up, each further call returns 0 with the same end, so a closed or
    // silent source stays that way.
    int Read(char* buffer, int length, End& end) override
    {
        if (at_ >= text_.size()) {
            end = end_;
            return 0;
        }
        const std::size_t n = std::min({piece_, text_.size() - at_, static_cast<std::size_t>(length)});
        std::copy_n(text_.data() + at_, n, buffer);
        at_ += n;
        end = End::Data;
        return static_cast<int>(n);
    }

private:
    std::string text_;
    End end_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

using R = MailReader::Result;

TEST(MailReader, SmtpReplies)
{
    // "250 " and 994 letters make 998 characters without the line end, the longest line accepted.
    // One letter more is too long.
    const std::string line998 = "250 " + std::string(994, 'x') + "\r\n";
    const std::string line999 = "250 " + std::string(995, 'x') + "\r\n";
    // A hyphen after the code means that more lines follow, and a space marks the last line, whose
    // code counts: 220 followed by 554 gives 554. The code and reply fields have a meaning only
    // for results that are Ok.
    struct Case {
        const char* what;
        std::string stream;
        MailByteSource::End end;
        R result;
        int code;
        std::string reply;
    } cases[] = {
        {"single line", "250 OK\r\nnext", MailByteSource::End::Closed, R::Ok, 250, "250 OK\r\n"},
        {"multi-line up to the last line", "250-first\r\n250-second\r\n250 last\r\n354 x\r\n",
         MailByteSource::End::Closed, R::Ok, 250, "250-first\r\n250-second\r\n250 last\r\n"},
        {"the last line's code", "220-hello\r\n554 go away\r\n", MailByteSource::End::Closed, R::Ok, 554,
         "220-hello\r\n554 go away\r\n"},
        {"998 characters", line998, MailByteSource::End::Closed, R::Ok, 250, line998},
        {"999 characters", line999 + "250 OK\r\n", MailByteSource::End::Closed, R::TooLong, 0, ""},
        {"closed mid-line", "250 O", MailByteSource::End::Closed, R::Closed, 0, ""},
        {"closed mid-reply", "250-first\r\n", MailByteSource::End::Closed, R::Closed, 0, ""},
        {"silent server", "", MailByteSource::End::TimedOut, R::TimedOut, 0, ""},
        {"no digits", "hello\r\n", MailByteSource::End::Closed, R::Ok, 0, "hello\r\n"},
    };
    for (const Case& c : cases) {
        TextSource source(c.stream, c.end);
        MailReader reader(source);
        std::string reply;
        // Starts at a value no reply has, so the case without digits proves that the reader stores
        // 0 itself.
        int code = -1;
        EXPECT_EQ(reader.ReadSmtpReply(reply, code), c.result) << c.what;
        if (c.result == R::Ok) {
            EXPECT_EQ(code, c.code) << c.what;
            EXPECT_EQ(reply, c.reply) << c.what;
        }
    }
    // After an over-long line the next reply is read from its start.
    TextSource source(line999 + "251 next\r\n");
    MailReader reader(source);
    std::string reply;
    int code = 0;
    // The rest of the over-long line has to be read and dropped as well, or the second call would
    // take the remaining letters for a reply.
    EXPECT_EQ(reader.ReadSmtpReply(reply, code), R::TooLong);
    EXPECT_EQ(reader.ReadSmtpReply(reply, code), R::Ok);
    EXPECT_EQ(code, 251);
}

TEST(MailReader, StatusLines)
{
    // The long line has 102406 bytes. At 4096 a read, the 26th piece starts at byte 102400 and
    // holds the last six of them together with both short lines, so the reader must keep what
    // follows a line end for the next calls.
    const std::string huge = "+OK " + std::string(100 * 1024, 'x') + "\r\n";
    TextSource source(huge + "+OK fine\r\n-ERR no\r\n", MailByteSource::End::Closed, 4096);
    MailReader reader(source);
    std::string line;
    EXPECT_EQ(reader.ReadLine(line, MailReader::kStatusLineLimit), R::TooLong);
    // The caller gets no part of a line that is too long, so it cannot mistake its "+OK" start for
    // a good answer.
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(reader.ReadLine(line, MailReader::kStatusLineLimit), R::Ok);
    // The line end stays in the text handed back.
    EXPECT_EQ(line, "+OK fine\r\n");
    EXPECT_EQ(reader.ReadLine(line, MailReader::kStatusLineLimit), R::Ok);
    EXPECT_EQ(line, "-ERR no\r\n");
    // With all lines read, a close at a line boundary is reported as Closed, not as an empty line.
    EXPECT_EQ(reader.ReadLine(line, MailReader::kStatusLineLimit), R::Closed);
}

TEST(MailReader, DotData)
{
    const std::string longLine(200 * 1024, 'L');
    // The size is what the server claimed and only a hint: data past it are accepted, as with 200
    // KB against a size of 10, but not without limit, as 3 MB against a size of 100 shows. The
    // data end at the line with a lone dot, which is not part of them.
    struct Case {
        const char* what;
        std::string stream;
        unsigned long long size;
        R result;
        std::string data;
    } cases[] = {
        {"stuffed dots taken away", "a\r\n..\r\n..x\r\n...y\r\nb.c\r\n.\r\n+OK next\r\n", 20, R::Ok,
         "a\r\n.\r\n.x\r\n..y\r\nb.c\r\n"},
        {"size smaller than the data", "line one\r\nline two\r\n.\r\n", 3, R::Ok, "line one\r\nline two\r\n"},
        {"size of 4 GB", "small\r\n.\r\n", 4ull << 30, R::Ok, "small\r\n"},
        {"line longer than a block", longLine + "\r\n.\r\n", 10, R::Ok, longLine + "\r\n"},
        {"zero bytes kept for the caller", std::string("a\0b\r\n.\r\n", 8), 5, R::Ok, std::string("a\0b\r\n", 5)},
        {"empty message", ".\r\n", 0, R::Ok, ""},
        {"closed mid-message", "a\r\nb", 10, R::Closed, ""},
        {"far past the size", std::string(3 << 20, 'x') + "\r\n.\r\n", 100, R::TooLong, ""},
    };
    for (const Case& c : cases) {
        // Pieces of 1000 bytes split the long lines many times, while the short cases arrive in
        // one read together with their end line.
        TextSource source(c.stream, MailByteSource::End::Closed, 1000);
        MailReader reader(source);
        std::string data;
        EXPECT_EQ(reader.ReadDotData(data, c.size), c.result) << c.what;
        // What data holds after a failure is not laid down here, so callers should look at it only
        // when the result is Ok.
        if (c.result == R::Ok) {
            // Compared as a truth value, so a failure does not print both texts, which can be 200
            // KB long.
            EXPECT_TRUE(data == c.data) << c.what;
        }
    }
}

} // namespace
