/*
 * Finds headers, the multipart boundary and body parts in the raw text of a mail message.
 * SplitHeaders cuts a text at its first empty line, and Headers groups the lines before it into
 * whole headers. FindBody uses both on the message and again on the parts between boundary lines.
 * The line and header helpers return offsets or views into the caller's text, which must outlive
 * them; the public functions return copies.
 */
#include "projects/mail/MimeReading.h"

#include "app/shared/Base64Coder.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace mail {
namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    // The casts matter for 8-bit text: std::tolower is undefined for a negative char.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view what)
{
    if (what.empty()) return 0;
    // Written as a sum because text.size() - what.size() would wrap around for a text shorter than
    // what is sought.
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (StartsNoCase(text.substr(i), what)) return i;
    return std::string_view::npos;
}

// One line of a text: where it starts, where its content ends and where the
// next line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// In "ab\r\ncd" the line at 0 has end 2 and next 4. A last line without a line feed has both at
// the text's size. For any start inside the text, next lies beyond it, so loops that step by next
// come to an end.
Line LineAt(std::string_view text, std::size_t at)
{
    const std::size_t lf = text.find('\n', at);
    const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (end > at && text[end - 1] == '\r') --end;
    return {at, end, next};
}

// The header block of a text (the headers without the empty line) and where
// the body starts; npos for the body when no empty line ends the block.
struct HeaderBlock {
    std::string_view headers;
    std::size_t body = std::string_view::npos;
};

HeaderBlock SplitHeaders(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Line line = LineAt(text, at);
        // The empty line belongs to neither side. A text that begins with one has an empty header
        // block and its body right after.
        if (line.end == line.begin) return {text.substr(0, at), line.next};
        at = line.next;
    }
    return {text, std::string_view::npos};
}

// The headers of a block, each with its continuation lines, without the last
// line break.
std::vector<std::string_view> Headers(std::string_view block)
{
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    std::size_t lastEnd = 0;
    for (std::size_t at = 0; at < block.size();) {
        const Line line = LineAt(block, at);
        const bool continues = line.end > line.begin && (block[at] == ' ' || block[at] == '\t');
        // A line that starts with a blank or tab only moves lastEnd, which lengthens the current
        // header. At the very start of a block there is no header to lengthen, and such lines are
        // left out.
        if (!continues) {
            if (start != std::string_view::npos) out.push_back(block.substr(start, lastEnd - start));
            start = at;
        }
        lastEnd = line.end;
        at = line.next;
    }
    if (start != std::string_view::npos) out.push_back(block.substr(start, lastEnd - start));
    return out;
}

std::string BoundaryOf(std::string_view header)
{
    if (!StartsNoCase(header, "Content-Type:")) return {};
    const std::size_t key = FindNoCase(header, "boundary=");
    if (key == std::string_view::npos) return {};
    // Skips the 9 characters of "boundary=". A quoted value may hold blanks, so "a b" is taken
    // whole; an unquoted ab; ends at the semicolon and gives ab.
    std::string_view value = header.substr(key + 9);
    std::string boundary;
    if (!value.empty() && value[0] == '"') {
        const std::size_t close = value.find('"', 1);
        if (close == std::string_view::npos) return {};
        boundary = std::string(value.substr(1, close - 1));
    } else {
        const std::size_t stop = value.find_first_of("\r\n;\t ");
        boundary = std::string(value.substr(0, stop));
    }
    // A boundary over the limit counts as none, and FindBody then returns the body undivided.
    if (boundary.size() > kMostBoundary) return {};
    return boundary;
}

std::string DecodeBase64(std::string_view body)
{
    Base64Coder coder;
    if (!coder.Decode(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()))) return {};
    const char* bytes = reinterpret_cast<const char*>(coder.DecodedMessage());
    const std::size_t length = coder.DecodedLength();
    // The decoded text ends at its first zero byte, or at the decoded length when it has none.
    return std::string(bytes, std::find(bytes, bytes + length, '\0'));
}

} // namespace

std::string FindHeader(std::string_view text, std::string_view name)
{
    // The name is compared as a prefix without regard to case, and the first match wins. The
    // result is the whole header, its name and continuation lines included.
    for (std::string_view header : Headers(SplitHeaders(text).headers))
        if (StartsNoCase(header, name)) return std::string(header);
    return {};
}

std::string FindBoundary(std::string_view text)
{
    for (std::string_view header : Headers(SplitHeaders(text).headers)) {
        std::string boundary = BoundaryOf(header);
        if (!boundary.empty()) return boundary;
    }
    return {};
}

std::string FindBody(std::string_view text, std::string_view contentType)
{
    if (contentType.empty()) contentType = "text";
    const HeaderBlock block = SplitHeaders(text);
    if (block.body == std::string_view::npos) return {};
    const std::string boundary = FindBoundary(text);
    const std::string_view body = text.substr(block.body);
    if (boundary.empty()) return std::string(body);

    // The boundary lines: "--" and the boundary at the start of a line.
    const std::string delimiter = "--" + boundary;
    std::vector<Line> delimiters;
    for (std::size_t at = 0; at < body.size();) {
        const Line line = LineAt(body, at);
        // A prefix test, so the closing line "--b--" counts for the boundary "b" as well and gives
        // the last part its end.
        if (body.substr(line.begin, line.end - line.begin).starts_with(delimiter)) delimiters.push_back(line);
        at = line.next;
    }
    // A part lies between two neighbouring boundary lines, so three lines give two parts. Text
    // before the first and after the last is not looked at, and with fewer than two lines the
    // result is empty.
    for (std::size_t i = 0; i + 1 < delimiters.size(); ++i) {
        const std::string_view part = body.substr(delimiters[i].next, delimiters[i + 1].begin - delimiters[i].next);
        const HeaderBlock partBlock = SplitHeaders(part);
        if (partBlock.body == std::string_view::npos) continue;
        // The type may stand anywhere in the part's headers, in the same upper and lower case;
        // "text" takes the first part that has, say, text/plain or text/html.
        if (partBlock.headers.find(contentType) == std::string_view::npos) continue;
        std::string_view content = part.substr(partBlock.body);
        // The line break before the next boundary line belongs to it.
        if (content.ends_with("\r\n")) content.remove_suffix(2);
        else if (content.ends_with("\n")) content.remove_suffix(1);
        // Only base64 is decoded; content in another encoding is returned as it stands.
        for (std::string_view header : Headers(partBlock.headers))
            if (StartsNoCase(header, "Content-Transfer-Encoding") && FindNoCase(header, "base64") != std::string_view::npos)
                return DecodeBase64(content);
        return std::string(content);
    }
    return {};
}

} // namespace mail
