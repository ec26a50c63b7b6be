#include "projects/mail/SmtpText.h"

namespace mail {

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
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '.') out += '.';
        lineStart = false;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lineStart = true;
        } else {
            out += c;
        }
    }
    if (!text.empty() && !lineStart) out += "\r\n";
    out += ".\r\n";
    return out;
}

} // namespace mail
