/*
 * Prepares text for an SMTP session, both addresses for command lines and the message for DATA. A
 * refused address comes back empty, so the result has to be tested before use.
 */
#include "projects/mail/SmtpText.h"

namespace mail {

// The explicit length 3 keeps the zero byte in the set; without it the literal would end there.
bool BreaksCommandLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

std::string SmtpAddress(std::string_view text)
{
    if (BreaksCommandLine(text)) return {};
    std::string_view address = text;
    const std::size_t open = text.find('<');
    if (open != std::string_view::npos) {
        const std::size_t close = text.find('>', open + 1);
        if (close != std::string_view::npos) address = text.substr(open + 1, close - open - 1);
    }
    if (address.size() > kMostAddress) return {};
    return std::string(address);
}

std::string SmtpData(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 64 + 8);
    // Line by line: the text of a line goes in one piece.
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '.') out += '.';
        const std::size_t brk = text.find_first_of("\r\n", at);
        if (brk == std::string_view::npos) {
            out.append(text.substr(at));
            out += "\r\n";
            break;
        }
        out.append(text.substr(at, brk - at));
        out += "\r\n";
        // CR LF is one break: in "a\r\nb" the next line starts at 3. A lone CR or LF advances by
        // one.
        at = brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
    }
    out += ".\r\n";
    return out;
}

} // namespace mail
