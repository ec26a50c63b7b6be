// The mail readers: the MIME reader on a message text, and the SMTP and
// POP3 reply readers on what a server sends.
#include "fuzz/FuzzEntries.h"

#include "projects/mail/MailReader.h"
#include "projects/mail/MimeReading.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vesk::fuzz {

namespace {

// Hands out the bytes in pieces whose sizes the bytes pick, then closes.
class BytesSource : public MailByteSource {
public:
    BytesSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece ? piece : 1) {}
    int Read(char* buffer, int length, End& end) override
    {
        if (bytes_.empty()) {
            end = End::Closed;
            return 0;
        }
        const std::size_t n = std::min({piece_, bytes_.size(), static_cast<std::size_t>(length)});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        end = End::Data;
        return static_cast<int>(n);
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

} // namespace

int MailText(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the piece size of the stream; up to the first
    // line break the name and type to look for, the rest is the message.
    if (size < 1) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lf = all.find('\n');
    const std::string_view name = lf == std::string_view::npos ? std::string_view() : all.substr(0, lf);
    const std::string_view text = lf == std::string_view::npos ? all : all.substr(lf + 1);
    mail::FindHeader(text, name);
    mail::FindBody(text, name);
    mail::FindBody(text, "");

    const std::size_t piece = static_cast<std::size_t>(data[0]) * 37 + 1;
    {
        BytesSource source(text, piece);
        MailReader reader(source);
        std::string reply;
        int code = 0;
        while (reader.ReadSmtpReply(reply, code) != MailReader::Result::Closed) {}
    }
    {
        BytesSource source(text, piece);
        MailReader reader(source);
        std::string line;
        std::string body;
        while (reader.ReadLine(line, MailReader::kStatusLineLimit) != MailReader::Result::Closed &&
               reader.ReadDotData(body, data[0] * 1000ull) != MailReader::Result::Closed) {}
    }
    return 0;
}

} // namespace vesk::fuzz
