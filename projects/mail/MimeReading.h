// The small MIME reader of mail messages, on the message's 8-bit text.
//
// The header block runs from the start to the first empty line; a line that
// begins with a blank or tab continues the header before it.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The longest boundary taken; a longer one makes the message read as a
// single body.
constexpr std::size_t kMostBoundary = 63;

// The first header whose line begins with `name` (ignoring case; a prefix is
// enough), from the start of its line to the end of its last line,
// continuation lines with their inner line breaks; "" when none does.
std::string FindHeader(std::string_view text, std::string_view name);

// The body: without a boundary everything after the empty line; in a
// multipart message the body of the first part (followed by another
// boundary line) whose header lines contain `contentType` (case-sensitive;
// empty means "text"), Base64-decoded up to the first zero byte when its
// transfer encoding is base64 ("" when that does not decode). "" when
// nothing is found.
std::string FindBody(std::string_view text, std::string_view contentType);

// The boundary a Content-Type header of the header block names: quoted or
// bare; "" when there is none or it is too long.
std::string FindBoundary(std::string_view text);

} // namespace mail
