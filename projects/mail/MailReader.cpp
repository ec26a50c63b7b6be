/*
 * Turns the blocks of a byte source into lines, and lines into SMTP replies or dot-ended data.
 * Fill alone reads from the source; AppendLine takes bytes up to a line feed and leaves the rest
 * of the block at at_ for the next call. The public readers build on AppendLine and pass its
 * failures on unchanged.
 */
#include "projects/mail/MailReader.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBlockSize = 64 * 1024;
// The most of the announced size a buffer is made for before data arrive.
constexpr unsigned long long kMostReserved = 8ull * 1024 * 1024;
// How far data may run past the announced size: servers count line breaks
// and stuffing dots differently, but not by this much.
constexpr unsigned long long kSlack = 1024 * 1024;
// The most lines an SMTP reply may have.
constexpr int kMostReplyLines = 100;

MailReader::Result FromEnd(MailByteSource::End end)
{
    switch (end) {
    case MailByteSource::End::Closed: return MailReader::Result::Closed;
    case MailByteSource::End::TimedOut: return MailReader::Result::TimedOut;
    case MailByteSource::End::Stopped: return MailReader::Result::Stopped;
    default: return MailReader::Result::Failed;
    }
}

} // namespace

bool MailReader::Fill(Result& result)
{
    if (at_ < block_.size()) return true;
    block_.resize(kBlockSize);
    at_ = 0;
    MailByteSource::End end = MailByteSource::End::Data;
    const int n = source_.Read(block_.data(), kBlockSize, end);
    if (n <= 0 || end != MailByteSource::End::Data) {
        // The empty block makes the next call ask the source again. A count of 0 that claims
        // End::Data is reported as Closed, so that no caller goes on waiting for a line.
        block_.clear();
        result = n <= 0 && end == MailByteSource::End::Data ? Result::Closed : FromEnd(end);
        return false;
    }
    block_.resize(static_cast<std::size_t>(n));
    return true;
}

MailReader::Result MailReader::AppendLine(std::string& out, std::size_t limit)
{
    const std::size_t start = out.size();
    bool tooLong = false;
    for (;;) {
        Result result = Result::Ok;
        if (!Fill(result)) return result;
        const auto begin = block_.begin() + static_cast<std::ptrdiff_t>(at_);
        const auto lf = std::find(begin, block_.end(), '\n');
        const bool ends = lf != block_.end();
        const auto stop = ends ? lf + 1 : block_.end();
        const std::size_t count = static_cast<std::size_t>(stop - begin);
        // The limit counts this line with its line break, not what out held before: with a limit
        // of 5, "abc\r\n" is kept and "abcd\r\n" is dropped. A dropped line is still read to its
        // end, so the next call starts on a fresh one.
        if (!tooLong && out.size() - start + count <= limit) {
            out.append(begin, stop);
        } else if (!tooLong) {
            tooLong = true;
            out.resize(start);
        }
        at_ += count;
        if (ends) return tooLong ? Result::TooLong : Result::Ok;
    }
}

MailReader::Result MailReader::ReadLine(std::string& line, std::size_t limit)
{
    line.clear();
    return AppendLine(line, limit);
}

MailReader::Result MailReader::ReadSmtpReply(std::string& reply, int& code)
{
    reply.clear();
    code = 0;
    for (int lines = 0;; ++lines) {
        std::string line;
        const Result result = ReadLine(line, kSmtpLineLimit + 2);
        if (result != Result::Ok) return result;
        // Counting starts at 0, so 100 lines are accepted and the 101st ends the reply.
        if (lines >= kMostReplyLines) return Result::TooLong;
        reply += line;
        // "250-SIZE" goes on, "250 OK" ends the reply with code 250, and so does a bare "250".
        if (line.size() > 3 && line[3] == '-') continue;
        code = std::atoi(line.substr(0, 3).c_str());
        return Result::Ok;
    }
}

MailReader::Result MailReader::ReadDotData(std::string& data, unsigned long long sizeHint)
{
    data.clear();
    data.reserve(static_cast<std::size_t>(std::min(sizeHint, kMostReserved)));
    // A hint of 1000 allows 1000 + 500 + 1048576 = 1050076 bytes.
    const unsigned long long most = sizeHint + sizeHint / 2 + kSlack;
    for (;;) {
        // Each line goes straight to the data; a line may be as long as the
        // whole message may be.
        const std::size_t start = data.size();
        // The 3 leaves room for the closing ".\r\n" after data that just fill the allowance. The
        // check at the end of the loop keeps start from passing most.
        const std::size_t room = static_cast<std::size_t>(std::min<unsigned long long>(most + 3 - start, SIZE_MAX));
        const Result result = AppendLine(data, room);
        if (result != Result::Ok) return result;
        const std::string_view line = std::string_view(data).substr(start);
        if (line == ".\r\n" || line == ".\n") {
            data.resize(start);
            return Result::Ok;
        }
        // A line read with Ok holds at least its line feed, so line[0] exists. "..a" becomes ".a";
        // the closing line was ruled out above.
        if (line[0] == '.') data.erase(start, 1);
        if (data.size() > most) return Result::TooLong;
    }
}
