// What an SMTP client makes of script values before they go on the wire.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The longest address sent.
constexpr std::size_t kMostAddress = 63;

// The address of a recipient or sender text: what stands between '<' and a
// later '>', else the whole text; "" when that is longer than 63 bytes, or
// when the text holds a CR, LF or zero byte anywhere (it would smuggle a
// command in, or name another address than the one meant).
std::string SmtpAddress(std::string_view text);

// True when the text holds a CR, LF or zero byte.
bool BreaksCommandLine(std::string_view text);

// The message text as DATA sends it, the end-of-data line included: every
// line break as CR LF, each line that begins with '.' given one more '.', a
// line break added when the text lacks a final one.
std::string SmtpData(std::string_view text);

} // namespace mail
